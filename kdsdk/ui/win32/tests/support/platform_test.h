#pragma once
// The fixture of the Win32 window tests: the installed platform with a recording error
// handler, toolkit windows made on it, and points and clicks on them.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/win32/native_window_win32.h"
#include "kdsdk/ui/win32/tests/support/message_pump.h"
#include "kdsdk/ui/win32/tests/support/screen_capture.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32::testing {

class platform_test : public ::testing::Test {
protected:
    platform_test() {
        set_error_handler([this](const std::exception* e) { errors.push_back(e ? e->what() : "(unknown)"); });
    }
    ~platform_test() override { set_error_handler(nullptr); }

    std::unique_ptr<window> make_window(ivec4 rect = {100, 100, 200, 100}, std::uint16_t flags = style_popup) {
        auto w = std::make_unique<window>();
        w->create("test", rect, flags);
        return w;
    }
    static win32_window& native(window& w) { return static_cast<win32_window&>(w.native()); }
    static HWND hwnd(window& w) { return native(w).hwnd(); }
    // Puts the pointer on a client point (device pixels) of the window.
    static void point_at(window& w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd(w), &p);
        SetCursorPos(p.x, p.y);
    }
    static RECT client_on_screen(window& w) { return kdsdk::ui::win32::testing::client_on_screen(hwnd(w)); }
    // A left click posted at a client point in 96-DPI units, the pointer put there first.
    static void post_click(window& w, int x, int y) {
        const int px = MulDiv(x, w.native().dpi_x(), 96), py = MulDiv(y, w.native().dpi_y(), 96);
        point_at(w, px, py);
        PostMessageW(hwnd(w), WM_MOUSEMOVE, 0, MAKELPARAM(px, py));
        PostMessageW(hwnd(w), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py));
        PostMessageW(hwnd(w), WM_LBUTTONUP, 0, MAKELPARAM(px, py));
    }

    platform host;
    std::vector<std::string> errors;
};

}  // namespace kdsdk::ui::win32::testing
