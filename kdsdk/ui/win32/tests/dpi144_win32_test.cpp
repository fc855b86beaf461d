// The native window at 144 DPI. These tests need a screen set to 144 DPI, which is a setting
// of the whole Wine prefix: run_dpi144.sh runs them in a copy of the test prefix (the CTest
// test kdsdk_ui_win32_dpi144); anywhere else they skip.

#include <cstdlib>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/mouse.h"
#include "win32_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

class Dpi144 : public platform_test {
protected:
    void SetUp() override {
        if (!std::getenv("QX_DPI144")) GTEST_SKIP() << "needs the 144-DPI prefix of run_dpi144.sh";
        // A process that is not DPI-aware is shown a virtual 96 DPI.
        SetProcessDPIAware();
        HDC screen = GetDC(nullptr);
        ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
        ReleaseDC(nullptr, screen);
    }
    event_object listener;
};

TEST_F(Dpi144, FrameAndClientAreScaled) {
    auto w = make_window({100, 100, 200, 100}, 0);
    EXPECT_EQ(native(*w).dpi_x(), 144);
    RECT wr{}, cr{};
    GetWindowRect(hwnd(*w), &wr);
    GetClientRect(hwnd(*w), &cr);
    EXPECT_EQ(wr.left, 150);
    EXPECT_EQ(wr.top, 150);
    EXPECT_EQ(cr.right, 300);
    EXPECT_EQ(cr.bottom, 150);
    POINT corner{0, 0};
    ClientToScreen(hwnd(*w), &corner);
    EXPECT_EQ(w->get_client_rect(), (ivec4{corner.x, corner.y, 200, 100}));

    w->set_rect({100, 100, 300, 200});
    GetClientRect(hwnd(*w), &cr);
    EXPECT_EQ(cr.right, 450);
    EXPECT_EQ(cr.bottom, 300);
    EXPECT_EQ(w->root().rect(), (ivec4{0, 0, 300, 200}));
}

TEST_F(Dpi144, MousePositionAndBandsInUnits) {
    auto w = make_window({100, 100, 200, 100}, 0x6F);
    point_at(*w, 30, 15);
    EXPECT_EQ(mouse::get_position(&w->root()), (_vec2<int>{20, 10}));
    // The 8-unit band is 12 device pixels.
    RECT wr{};
    GetWindowRect(hwnd(*w), &wr);
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_NCHITTEST, 0, MAKELPARAM(wr.left + 11, wr.top + 50)), HTLEFT);
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_NCHITTEST, 0, MAKELPARAM(wr.left + 12, wr.top + 50)), HTCLIENT);
    native(*w).min_client_size = {100, 60};
    MINMAXINFO info{};
    SendMessageW(hwnd(*w), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 150);
    EXPECT_EQ(info.ptMinTrackSize.y, 90);
}

TEST_F(Dpi144, DrawingScalesToTheScreen) {
    auto w = make_window({100, 100, 40, 40}, style_popup);
    event_manager::instance()->add_event(&w->root(), &listener, event_type::draw, [&](const event_info&) {
        ui::drawer& d = *w->drawer();
        d.set_brush_color({0, 0, 1, 1});
        d.draw_rect({0, 0, 40, 40});
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({0, 0, 10, 10});
    });
    w->show(true);
    RECT wr{};
    GetWindowRect(hwnd(*w), &wr);
    const screen_capture shot =
        capture_when(wr, [&](const screen_capture& s) { return s.at(wr.left + 59, wr.top + 59) == 0x0000FFu; });
    EXPECT_EQ(shot.at(wr.left + 14, wr.top + 14), 0xFF0000u);
    EXPECT_EQ(shot.at(wr.left + 15, wr.top + 15), 0x0000FFu);
    EXPECT_EQ(shot.at(wr.left + 59, wr.top + 59), 0x0000FFu);
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
