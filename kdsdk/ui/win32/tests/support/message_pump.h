#pragma once
// The test thread's message loop, run for a while or until a window has painted.

#include <windows.h>

namespace kdsdk::ui::win32::testing {

// Dispatches every message of the thread that is waiting or arrives within `ms`.
void pump(DWORD ms = 0);

// Dispatches messages until none is waiting and the window has nothing left to paint.
void pump_until_painted(HWND w);

}  // namespace kdsdk::ui::win32::testing
