// Real pointer and key input through the X server reaching widgets on the Cocoa backend, and
// the text-input client's calls as an input method makes them.

#include "cocoa_fixture.h"

#include "kdsdk/ui/mouse.h"

namespace kdsdk::ui::cocoa::testing {
namespace {

class input_cocoa : public cocoa_test {
protected:
    input_cocoa() {
        // Outside the window to be: entering it is a crossing.
        input.move_to(5, 5);
        w = make_window({150, 120, 300, 200});
        target.create(w->root(), {50, 40, 100, 60});
        show(*w);
        [native(*w).ns_window() makeFirstResponder:native(*w).view()];
        pump(0.1);
    }
    ~input_cocoa() override {
        if (mouse::get_captured_widget()) mouse::release_widget(*mouse::get_captured_widget());
    }

    std::unique_ptr<window> w;
    widget target;
    recorder r;
};

using CocoaInput = input_cocoa;

TEST_F(CocoaInput, PressesReachTheWidgetUnderThePointerAtItsCoordinates) {
    r.watch(&target, "t", {event_type::mouse_enter, event_type::mouse_down, event_type::mouse_up}, true);
    point_at(*w, {10, 10});
    point_at(*w, {60, 50});
    EXPECT_EQ(mouse::get_position(&target), (_vec2<int>{10, 10}));
    EXPECT_EQ(mouse::get_position(&w->root()), (_vec2<int>{60, 50}));
    EXPECT_TRUE(w->mouse_tracked());
    click(1);
    pump_until([&] { return r.count("t:1=0") == 1; });
    click(3);
    pump_until([&] { return r.count("t:1=2") == 1; });
    click(2);
    pump_until([&] { return r.count("t:1=1") == 1; });
    pump(0.1);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"t:5=0", "t:2=0", "t:1=0", "t:2=2", "t:1=2", "t:2=1", "t:1=1"}));
    EXPECT_TRUE(target.has_focus());
}

TEST_F(CocoaInput, LeavingTheWindowEndsTracking) {
    r.watch(&target, "t", {event_type::mouse_leave});
    point_at(*w, {60, 50});
    EXPECT_TRUE(w->mouse_tracked());
    input.move_to(5, 5);
    pump_until([&] { return !w->mouse_tracked(); });
    EXPECT_FALSE(w->mouse_tracked());
    EXPECT_EQ(r.count("t:6"), 1u);
}

TEST_F(CocoaInput, WheelStepIsSixtyLikeAWindowsNotch) {
    std::vector<double> distances;
    event_manager::instance()->add_event(&target, &target, event_type::mouse_wheel,
                                         [&](const event_info& e) { distances.push_back(unpack_double(e.parameter)); });
    point_at(*w, {60, 50});
    click(4);
    pump_until([&] { return !distances.empty(); });
    ASSERT_EQ(distances.size(), 1u);
    // GNUstep reports one step of the wheel as a delta of 1.5 lines, macOS as 1 or more.
    EXPECT_GT(distances[0], 0.0);
    EXPECT_EQ(std::fmod(distances[0], 20.0), 0.0) << distances[0];
}

TEST_F(CocoaInput, DoubleClickIsAPressForAWidgetWithoutDoubleClickHandler) {
    r.watch(&target, "t", {event_type::mouse_down}, true);
    point_at(*w, {60, 50});
    click(1);
    click(1);
    pump(0.3);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"t:2=0", "t:2=0"}));
    r.watch(&target, "t", {event_type::mouse_double_click}, true);
    pump(0.5);  // the next click is no longer a double click of the last one
    click(1);
    click(1);
    pump(0.3);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"t:2=0", "t:3=0"}));
}

TEST_F(CocoaInput, CapturedWidgetGetsTheDragOutsideItself) {
    r.watch(&target, "t", {event_type::mouse_move, event_type::mouse_up});
    event_manager::instance()->add_event(&target, &target, event_type::mouse_down,
                                         [&](const event_info&) { mouse::capture_widget(target); });
    point_at(*w, {60, 50});
    input.button(1, true);
    pump(0.1);
    EXPECT_EQ(mouse::get_captured_widget(), &target);
    r.take();
    point_at(*w, {250, 180});
    input.button(1, false);
    pump_until([&] { return r.count("t:1") == 1; });
    EXPECT_GE(r.count("t:7"), 1u);
    EXPECT_EQ(mouse::get_position(&target), (_vec2<int>{200, 140}));
}

TEST_F(CocoaInput, KeysReachTheFocusedWidgetAsVirtualKeysAndCharacters) {
    target.focus();
    r.watch(&target, "t", {event_type::key_down, event_type::key_down_raw, event_type::key_up, event_type::char_input},
            true);
    input.tap(XK_a);
    pump_until([&] { return r.count("t:10=65") == 1; });
    ASSERT_EQ(r.log.size(), 4u) << ::testing::PrintToString(r.log);
    // The raw event carries the hardware key code in its low half and the key in its high half.
    EXPECT_EQ(r.log[0].rfind("t:9=", 0), 0u);
    const std::uint64_t raw = std::stoull(r.log[0].substr(4));
    EXPECT_EQ(raw >> 32, 65u);
    EXPECT_NE(raw & 0xFFFFFFFFu, 0u);
    EXPECT_EQ(r.log[1], "t:8=65");
    EXPECT_EQ(r.log[2], "t:11=97");
    EXPECT_EQ(r.log[3], "t:10=65");
    r.take();
    input.tap(XK_Return);
    pump_until([&] { return r.count("t:10=13") == 1; });
    EXPECT_EQ(r.count("t:8=13"), 1u);
    EXPECT_EQ(r.count("t:11=13"), 1u);
}

TEST_F(CocoaInput, ShiftArrivesAsAModifierKey) {
    target.focus();
    r.watch(&target, "t", {event_type::key_down, event_type::key_down_raw, event_type::key_up}, true);
    input.key(XK_Shift_L, true);
    pump_until([&] { return r.log.size() >= 2; });
    input.key(XK_Shift_L, false);
    pump_until([&] { return r.log.size() >= 3; });
    pump(0.1);
    const std::uint64_t both = 56 | (std::uint64_t{56} << 32);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"t:8=56", "t:9=" + std::to_string(both), "t:10=56"}));
}

TEST_F(CocoaInput, MarkedTextIsTheCompositionAndInsertTextEndsIt) {
    target.focus();
    recorder events;
    events.watch(&target, "t", {event_type::ime_composition, event_type::char_input}, true);
    cocoa_ime& ime = static_cast<cocoa_ime&>(w->input_method()->native());
    NativeView* view = native(*w).view();
    [view setMarkedText:@"ka" selectedRange:NSMakeRange(2, 0)];
    EXPECT_TRUE([view hasMarkedText]);
    EXPECT_EQ(ime.composition(), u"ka");
    EXPECT_EQ([view markedRange].length, 2u);
    [view setMarkedText:[[[NSAttributedString alloc] initWithString:@"kan"] autorelease]
          selectedRange:NSMakeRange(3, 0)];
    EXPECT_EQ(ime.cursor(), 3);
    // While composing the committed text is the composition's, not sent as characters.
    [view insertText:@"kan"];
    EXPECT_EQ(events.take(), (std::vector<std::string>{"t:42=0", "t:42=1", "t:42=1", "t:42=2"}));
    EXPECT_FALSE(ime.composing());
    EXPECT_FALSE([view hasMarkedText]);
    // Without a composition the inserted text arrives unit by unit (here one beyond the BMP).
    [view insertText:@"x\U0001F600"];
    EXPECT_EQ(events.take(), (std::vector<std::string>{"t:11=120", "t:11=55357", "t:11=56832"}));
}

TEST_F(CocoaInput, CandidateListSitsBelowTheCaret) {
    cocoa_ime& ime = static_cast<cocoa_ime&>(w->input_method()->native());
    ime.set_caret_rect({20, 30, 2, 16});
    EXPECT_EQ(ime.get_candidate_pos(), (_vec2<int>{170, 166}));
    const NSRect r = [native(*w).view() firstRectForCharacterRange:NSMakeRange(0, 0)];
    EXPECT_EQ(r.origin.x, 170);
    EXPECT_EQ(r.origin.y, first_screen_height() - 166);
}

TEST_F(CocoaInput, EditingCommandsBecomeTheirCharacters) {
    target.focus();
    w->set_tab_navigation(false);
    r.watch(&target, "t", {event_type::char_input}, true);
    NativeView* view = native(*w).view();
    for (SEL command : {
             @selector(deleteBackward:), @selector(insertTab:), @selector(insertBacktab:), @selector(insertNewline:),
                 @selector(cancelOperation:), @selector(moveLeft:)
         }) {
        [view doCommandBySelector:command];
    }
    EXPECT_EQ(r.take(), (std::vector<std::string>{"t:11=127", "t:11=9", "t:11=9", "t:11=13", "t:11=27"}));
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
