/*
 * The popup must exist before its handle is attached; the destructor body destroys it while
 * `parent` is still alive, since members go afterwards.
 */
#include "kdsdk/ui/win32/tests/support/system_parent.h"

namespace kdsdk::ui::win32::testing {

system_parent::system_parent(int width, int height) {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    parent.attach_system_window(hwnd_);
}

system_parent::~system_parent() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

}  // namespace kdsdk::ui::win32::testing
