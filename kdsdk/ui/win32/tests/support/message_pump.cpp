/*
 * Both loops drain the thread's whole queue, whichever window a message is for, and differ in when
 * they stop.
 */
#include "kdsdk/ui/win32/tests/support/message_pump.h"

namespace kdsdk::ui::win32::testing {

void pump(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Checked only after a drain, so pump(0) still dispatches what is waiting.
        if (GetTickCount64() >= end) return;
        // Sleeps until input or 5 ms pass, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void pump_until_painted(HWND w) {
    for (;;) {
        MSG msg;
        bool any = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!any && !GetUpdateRect(w, nullptr, FALSE)) return;
    }
}

}  // namespace kdsdk::ui::win32::testing
