/*
 * Wraps the OLE start-up that drag and drop needs, and window changes that quietly do nothing
 * without a Win32 window handle.
 */
#include "plugin/gallery/gallery_platform.h"

#include <windows.h>

#include <ole2.h>

#include "kdsdk/ui/win32/native_window_win32.h"

namespace quorix {

// S_FALSE, for a thread already initialised, also counts as success and needs its own
// OleUninitialize.
ole_session::ole_session() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}

ole_session::~ole_session() {
    if (initialised_) OleUninitialize();
}

void system_maximize(kdsdk::ui::native_window& window, bool maximize) {
    auto* w = dynamic_cast<kdsdk::ui::win32::win32_window*>(&window);
    if (!w || !w->hwnd()) return;
    SendMessageW(w->hwnd(), WM_SYSCOMMAND, maximize ? SC_MAXIMIZE : SC_RESTORE, 0);
}

void set_window_opacity(kdsdk::ui::native_window& window, std::uint8_t alpha) {
    auto* w = dynamic_cast<kdsdk::ui::win32::win32_window*>(&window);
    if (!w || !w->hwnd()) return;
    // SetLayeredWindowAttributes works only on a layered window, so the style goes on first.
    SetWindowLongPtrW(w->hwnd(), GWL_EXSTYLE, GetWindowLongPtrW(w->hwnd(), GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(w->hwnd(), 0, alpha, LWA_ALPHA);
}

}  // namespace quorix
