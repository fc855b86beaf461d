#pragma once
// The screen's pixels as the display shows them, read back once a window has painted, and the
// rectangles (screen pixels) the checks look at.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "kdsdk/ui/win32/tests/support/message_pump.h"

namespace kdsdk::ui::win32::testing {

// The screen's pixels of a rectangle (device pixels), as the display shows them.
class screen_capture {
public:
    explicit screen_capture(const RECT& r);
    // 0x00RRGGBB of a screen point; all ones outside the rectangle.
    std::uint32_t at(int screen_x, int screen_y) const {
        const int x = screen_x - left_, y = screen_y - top_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0xFFFFFFFFu;
        return bits_[static_cast<std::size_t>(y) * w_ + x] & 0x00FFFFFFu;
    }

private:
    int left_, top_, w_, h_;
    std::vector<std::uint32_t> bits_;
};

// Pumps messages and reads the screen until `ready` accepts what it shows or `timeout_ms` pass
// (a first present can take a while in a fresh session); answers the last capture.
template <typename F>
screen_capture capture_when(const RECT& r, F&& ready, DWORD timeout_ms = 3000) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        pump(50);
        screen_capture shot(r);
        if (ready(shot) || GetTickCount64() >= end) return shot;
    }
}

// A window's client area on the screen.
RECT client_on_screen(HWND w);

// The part of a rectangle at (x, y) from its top left corner, w x h, in the same pixels.
inline RECT inside(const RECT& r, int x, int y, int w, int h) {
    return {r.left + x, r.top + y, r.left + x + w, r.top + y + h};
}

}  // namespace kdsdk::ui::win32::testing
