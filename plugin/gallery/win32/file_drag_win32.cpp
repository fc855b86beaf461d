#include <windows.h>

#include <ole2.h>

#include "plugin/gallery/gallery_platform.h"
#include "plugin/gallery/win32/kd_data_object.h"
#include "plugin/gallery/win32/kd_drop_source.h"

namespace quorix {

bool start_file_drag(const std::vector<kdsdk::file_path>& paths) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    kdsdk::win32::com_ptr<IDataObject> data = make_file_list_object(paths, cursor);
    if (!data) return false;
    auto source = kdsdk::win32::com_ptr<IDropSource>::attach(new KDDropSource());
    DWORD effect = DROPEFFECT_NONE;
    // What the target did with the copy is its own affair.
    DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect);
    return true;
}

}  // namespace quorix
