#pragma once
// What the gallery needs of the system beyond the toolkit: OLE for the thread (the drag-out
// and the clipboard use it) and the system's own maximize and restore of a window. The
// Windows body works on the Win32 backend's windows and leaves any other backend's alone;
// the posix body does nothing.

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

}  // namespace quorix
