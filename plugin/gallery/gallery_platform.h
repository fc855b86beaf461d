#pragma once
// What the gallery needs of the system beyond the toolkit: OLE for the thread (the drag-out
// and the clipboard use it), the system's own maximize and restore of a window, a window made
// see-through, and the system's drag loop that hands a file list to other programs. The
// Windows body works on the Win32 backend's windows and leaves any other backend's alone;
// the posix body does nothing.

#include <cstdint>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/native_window.h"

namespace quorix {

// OLE initialised for the thread while it lives.
class ole_session {
public:
    ole_session();
    ~ole_session();
    ole_session(const ole_session&) = delete;
    ole_session& operator=(const ole_session&) = delete;

private:
    [[maybe_unused]] bool initialised_ = false;
};

// Asks the system to maximize the window, or to restore it.
void system_maximize(kdsdk::ui::native_window& window, bool maximize);

// The whole window drawn with this opacity (255 opaque).
void set_window_opacity(kdsdk::ui::native_window& window, std::uint8_t alpha);

// Runs the system's modal drag loop over a file list of these paths, offering a copy only, and
// returns after the drop or the cancel (timers and paints go on meanwhile). False when
// nothing could be dragged (no memory for the list, or no drag loop on this system).
bool start_file_drag(const std::vector<kdsdk::file_path>& paths);

}  // namespace quorix
