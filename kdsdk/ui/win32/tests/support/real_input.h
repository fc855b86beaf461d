#pragma once
// Input as a user's hand gives it, through the system's input queue (SendInput): it moves the
// session's real pointer and reaches whichever window is under it or has the focus.

#include <windows.h>

namespace kdsdk::ui::win32::testing {

// The pointer moved to a screen point as a mouse would move it.
void move_pointer(POINT p);

// Mouse buttons pressed or released where the pointer is (MOUSEEVENTF_LEFTDOWN and so on).
void send_mouse(DWORD flags);

void send_key(WORD vk, bool down);

// A key pressed and released in one go.
void send_key_press(WORD vk);

}  // namespace kdsdk::ui::win32::testing
