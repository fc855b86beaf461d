// The macOS platform helpers of the toolkit on GNUstep: key state, the pointer, cursors, the
// capture, the screen resolution.

#include "cocoa_fixture.h"

#include "kdsdk/ui/cocoa/appkit_seam.h"
#include "kdsdk/ui/cocoa/key_state_cocoa.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/popup_menu.h"

namespace kdsdk::ui::cocoa::testing {
namespace {

TEST(CocoaKeyTable, WindowsKeysFindTheirMacKeys) {
    struct key_case {
        int windows;
        std::uint16_t first;
        std::uint16_t second;
    };
    const key_case cases[] = {
        {'A', 0, 0xFFFF},       {'Z', 6, 0xFFFF},     {'0', 29, 0xFFFF},        {'9', 25, 0xFFFF},
        {0x70, 122, 0xFFFF},    {0x7B, 111, 0xFFFF},  {0x0D, 36, 0xFFFF},       {0x1B, 53, 0xFFFF},
        {0x10, 56, 60},         {0x11, 59, 62},       {0x12, 58, 61},           {0xA2, 59, 0xFFFF},
        {0xA3, 62, 0xFFFF},     {0x5B, 55, 0xFFFF},   {0x25, 123, 0xFFFF},      {0x28, 125, 0xFFFF},
        {0x07, 0xFFFF, 0xFFFF}, {-5, 0xFFFF, 0xFFFF}, {0x1000, 0xFFFF, 0xFFFF},
    };
    for (const key_case& c : cases) {
        const mac_keys k = mac_keys_of(c.windows);
        EXPECT_EQ(k.first, c.first) << c.windows;
        EXPECT_EQ(k.second, c.second) << c.windows;
    }
}

using CocoaHelpers = cocoa_test;

TEST_F(CocoaHelpers, KeyStateIsTheKeyboardsNotTheEventStream) {
    // No window needed: the state is the session's.
    EXPECT_FALSE(host.is_key_down(0xA2));
    input.key(XK_Control_L, true);
    EXPECT_TRUE(host.is_key_down(0xA2));   // left Control
    EXPECT_TRUE(host.is_key_down(0x11));   // either Control
    EXPECT_FALSE(host.is_key_down(0xA3));  // right Control
    input.key(XK_Control_R, true);
    EXPECT_TRUE(host.is_key_down(0xA3));
    EXPECT_TRUE(host.is_key_down(0xA2));  // still held: left is left whatever the right does
    input.key(XK_Control_L, false);
    input.key(XK_Control_R, false);
    EXPECT_FALSE(host.is_key_down(0x11));
    input.key(XK_a, true);
    EXPECT_TRUE(host.is_key_down('A'));
    EXPECT_TRUE(seam::mac_key_down(0));
    input.key(XK_a, false);
    EXPECT_FALSE(host.is_key_down('A'));
    EXPECT_FALSE(host.is_key_down(0x07));  // no such key on a Mac
}

TEST_F(CocoaHelpers, PointerPositionIsInTopDownScreenPoints) {
    input.move_to(0, 0);
    pump(0.05);
    EXPECT_EQ(mouse::get_position(), (_vec2<int>{0, 0}));
    input.move_to(321, 234);
    pump(0.05);
    EXPECT_EQ(mouse::get_position(), (_vec2<int>{321, 234}));
    EXPECT_EQ(host.cursor_position(), (_vec2<int>{321, 234}));
}

TEST_F(CocoaHelpers, CursorsWithoutAMacShapeLeaveTheCursorAlone) {
    mouse::set_cursor(cursor_ibeam);
    EXPECT_EQ([NSCursor currentCursor], [NSCursor IBeamCursor]);
    for (cursor c : {cursor_size_nwse, cursor_size_nwse_2, cursor_size_nesw, static_cast<cursor>(42)}) {
        mouse::set_cursor(c);
        EXPECT_EQ([NSCursor currentCursor], [NSCursor IBeamCursor]) << c;
    }
    struct shape_case {
        cursor c;
        NSCursor* expected;
    };
    const shape_case shapes[] = {
        {cursor_arrow, [NSCursor arrowCursor]},
        {cursor_cross, [NSCursor closedHandCursor]},
        {cursor_size_we, [NSCursor resizeLeftRightCursor]},
        {cursor_size_ns, [NSCursor resizeUpDownCursor]},
        {cursor_hand, [NSCursor pointingHandCursor]},
    };
    for (const shape_case& s : shapes) {
        mouse::set_cursor(s.c);
        EXPECT_EQ([NSCursor currentCursor], s.expected) << s.c;
    }
}

TEST_F(CocoaHelpers, CaptureTurnsCursorRectanglesOffUntilReleased) {
    auto w = make_window();
    widget a, b;
    a.create(w->root(), {0, 0, 10, 10});
    b.create(w->root(), {10, 0, 10, 10});
    mouse::capture_widget(a);
    EXPECT_EQ(mouse::get_captured_widget(), &a);
    // Releasing a widget that does not hold the capture does nothing (and never aborts).
    mouse::release_widget(b);
    EXPECT_EQ(mouse::get_captured_widget(), &a);
    mouse::release_widget(a);
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
}

TEST_F(CocoaHelpers, ScreenResolutionIsAppKitsAndPointsNeedNoConversion) {
    const _vec2<int> dpi = get_dpi();
    EXPECT_GT(dpi.x, 0);
    EXPECT_GT(dpi.y, 0);
    EXPECT_EQ(host.screen_dpi(), (_vec2<int>{96, 96}));
    auto w = make_window();
    EXPECT_EQ(native(*w).device_resolution(), dpi);
    EXPECT_EQ(w->native().dpi_x(), 96);
}

TEST_F(CocoaHelpers, MenusAreDismissedAndTheClipboardIsUnavailable) {
    auto w = make_window();
    auto menu = popup_menu::create();
    menu->add_item(0, -1, "One");
    EXPECT_EQ(menu->show(*w, {10, 10}), -1);
    EXPECT_FALSE(clipboard::set_text(u"x"));
    EXPECT_FALSE(clipboard::get_text().has_value());
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
