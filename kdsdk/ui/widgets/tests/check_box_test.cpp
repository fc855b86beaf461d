/*
 * Checks where a check box puts its sprite and text, how it toggles a bound bool, and what it
 * paints. The fixture creates the box in a window with a sprite of stacked 14 x 14 frames and
 * records value_changed together with the bool at that moment. Tests send mouse and key input in
 * window coordinates, then compare the recorded events or the drawer calls of a fresh paint. A box
 * starts unbound and disabled, so tests that need a toggle call set_pointer first.
 */
#include "kdsdk/ui/widgets/check_box.h"

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// "<state>/<agent>" of each value_changed, with the bound bool as the handler saw it.
class CheckBoxTest : public widget_test {
protected:
    void make(int frames = 4, std::string text = "Option", ivec4 r = {10, 10, 200, 30}) {
        sprite = frames_png(14, 14, frames);
        // The sprite style is set before create, so the box has its image from the start. The
        // bytes live in a member declared before the box and so outlast it.
        box.theme().set_style("checkbox_image",
                              image_stream{sprite.data(), sprite.size(), static_cast<std::int32_t>(frames), 1.0f});
        box.create(win->root(), r);
        if (!text.empty()) box.set_text(std::move(text));
        event_manager::instance()->add_event(&box, &rec, event_type::value_changed, [this](const event_info& e) {
            events.push_back(std::to_string(e.state) + "/" + std::to_string(e.agent) + (flag ? " on" : " off"));
        });
    }
    // The sprite call of a fresh paint, e.g. "image 10 8 14 14 from 0 14 14 14".
    std::string sprite_call() {
        for (const std::string& line : paint("check_box")) {
            if (line.rfind("image ", 0) == 0) return line;
        }
        return "none";
    }
    // The row is a pixel offset into the sprite, not a frame number: 0, 14, 28 and 42 are frames 0
    // to 3.
    std::string frame_at(int row) {
        const ivec4 b = box.box_rect();
        return "image " + std::to_string(b.x) + " " + std::to_string(b.y) + " 14 14 from 0 " + std::to_string(row) +
               " 14 14";
    }

    std::vector<std::uint8_t> sprite;
    check_box box;
    bool flag = false;
    recorder rec;
    std::vector<std::string> events;
};

// Box, spacing and text together take 14 + 5 + 60 = 79. Right alignment therefore starts at 200 -
// 79 = 121 and centring at 121 / 2 = 60, rounded down. The two split types push box and text to
// opposite edges and don't use the spacing.
TEST(CheckBoxLayout, EveryTypePlacesBoxAndText) {
    // W 200, frame 14, text 60, spacing 5.
    struct row {
        check_box_type type;
        int box_x, text_x;
    };
    const row rows[] = {
        {check_box_box_text_left, 0, 19},     {check_box_box_text_right, 121, 140},
        {check_box_box_text_centre, 60, 79},  {check_box_box_left_text_right, 0, 140},
        {check_box_text_box_left, 65, 0},     {check_box_text_box_right, 186, 121},
        {check_box_text_box_centre, 125, 60}, {check_box_text_left_box_right, 186, 0},
    };
    for (const row& r : rows) {
        const check_box_layout at = layout_check_box(r.type, 200, 14, 60, 5);
        EXPECT_EQ(at.box_x, r.box_x) << "type " << r.type;
        EXPECT_EQ(at.text_x, r.text_x) << "type " << r.type;
    }
}

TEST_F(CheckBoxTest, CreatedBoxIsCentredDisabledAndCentredVertically) {
    make();
    EXPECT_EQ(box.type(), check_box_box_text_centre);
    EXPECT_FALSE(box.is_enabled());
    EXPECT_EQ(box.frame_size(), (_vec2<int>{14, 14}));
    const int e = box.text_rect().w;
    ASSERT_GT(e, 0);
    // The text width depends on the font, so it is read from the box and the expected start is
    // worked out from it. The text follows 14 + 5 = 19 further on.
    const int o = (200 - 14 - 5 - e) / 2;
    EXPECT_EQ(box.box_rect(), (ivec4{o, 8, 14, 14}));
    EXPECT_EQ(box.text_rect().x, o + 19);
    EXPECT_EQ(box.text_rect().y, (30 - box.text_rect().h) / 2);
}

TEST_F(CheckBoxTest, EmptyTextMakesTheSpacingZero) {
    make(4, "");
    box.set_type(check_box_box_text_left, 5);
    // The text starts right after the sprite at 14, not at 19, although a spacing of 5 was asked
    // for. Its height is 0, so its y is the middle, 30 / 2.
    EXPECT_EQ(box.text_rect(), (ivec4{14, 15, 0, 0}));
    box.set_type(check_box_text_box_right, 5);
    EXPECT_EQ(box.box_rect().x, 186);
    EXPECT_EQ(box.text_rect().x, 186);
}

TEST_F(CheckBoxTest, UnboundBoxCannotBeToggled) {
    make();
    move({20, 20});
    up({20, 20});
    key(32);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(box.is_selected());
}

// Each click gives a pair: state 0 while the bool still has its old value, then state 2 with the
// new one. Three clicks, one per button, take the bool from off to on, off and on again.
TEST_F(CheckBoxTest, AnyButtonReleaseTogglesWithEventsAroundTheChange) {
    make();
    box.set_pointer(&flag);
    EXPECT_TRUE(box.is_enabled());
    // The box widget sits at (10, 10) in the window, so this point is 5 pixels into the sprite
    // across and 2 down.
    const _vec2<int> p{box.box_rect().x + 15, 20};
    for (int button : {0, 2, 1}) {
        down(p, button);
        up(p, button);
    }
    EXPECT_TRUE(flag);
    EXPECT_EQ(events, (std::vector<std::string>{"0/0 off", "2/0 on", "0/0 on", "2/0 off", "0/0 off", "2/0 on"}));
}

TEST_F(CheckBoxTest, SpaceTogglesOnReleaseOnly) {
    make();
    box.set_pointer(&flag);
    box.focus();
    // The two halves of the key press are posted separately to show that the key down alone
    // changes nothing.
    host.post_event(*win, event_type::key_down, 32);
    host.dispatch_all();
    EXPECT_FALSE(flag);
    host.post_event(*win, event_type::key_up, 13);
    host.dispatch_all();
    EXPECT_FALSE(flag);
    host.post_event(*win, event_type::key_up, 32);
    host.dispatch_all();
    EXPECT_TRUE(flag);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(CheckBoxTest, BindingTakesTheBoolAndSetSelectedWritesItSilently) {
    flag = true;
    make();
    box.set_pointer(&flag);
    EXPECT_TRUE(box.is_selected());
    // Writes through to the bound bool but raises no value_changed, as the empty event list at the
    // end confirms.
    box.set_selected(false);
    EXPECT_FALSE(flag);
    box.set_pointer(nullptr);  // ignored
    EXPECT_TRUE(box.is_enabled());
    EXPECT_TRUE(events.empty());
}

// The frames are clear, selected, hovered clear and hovered selected, in that order. The bool is
// read again at each paint, so a change made elsewhere needs no call to the box.
TEST_F(CheckBoxTest, FourFrameSpriteShowsStateHoverAndDisabled) {
    make(4);
    flag = true;
    EXPECT_EQ(sprite_call(), frame_at(0));  // unbound: disabled shows clear
    box.set_pointer(&flag);
    EXPECT_EQ(sprite_call(), frame_at(14));
    move({box.box_rect().x + 15, 20});
    ASSERT_TRUE(box.is_hover());
    EXPECT_EQ(sprite_call(), frame_at(42));
    flag = false;  // changed elsewhere: shown at the next paint, no event
    EXPECT_EQ(sprite_call(), frame_at(28));
    EXPECT_FALSE(box.is_selected());
    EXPECT_TRUE(events.empty());
}

TEST_F(CheckBoxTest, TwoFrameSpriteIgnoresHover) {
    make(2);
    flag = true;
    box.set_pointer(&flag);
    move({box.box_rect().x + 15, 20});
    // Row 14 is the selected frame; with two frames there is none for hover, so the plain state
    // shows.
    EXPECT_EQ(sprite_call(), frame_at(14));
}

TEST_F(CheckBoxTest, OneFrameSpriteAlwaysDrawsItsOnlyFrame) {
    make(1);
    flag = true;
    box.set_pointer(&flag);
    EXPECT_EQ(sprite_call(), frame_at(0));
    move({box.box_rect().x + 15, 20});
    EXPECT_EQ(sprite_call(), frame_at(0));
}

// Creates the box directly, because make() would install a readable sprite. The style promises two
// frames, yet the frame size is zero when the bytes can't be decoded.
TEST_F(CheckBoxTest, UndecodableSpriteDrawsNoBox) {
    static const std::uint8_t junk[] = {1, 2, 3, 4};
    box.theme().set_style("checkbox_image", image_stream{junk, sizeof junk, 2, 1.0f});
    box.create(win->root(), {10, 10, 200, 30});
    EXPECT_EQ(box.frame_size(), (_vec2<int>{0, 0}));
    EXPECT_EQ(sprite_call(), "none");
}

TEST_F(CheckBoxTest, NewSpriteInTheThemeIsReloadedAndLaidOut) {
    make(2);
    const auto bigger = frames_png(20, 20, 2);
    box.theme().set_style("checkbox_image", image_stream{bigger.data(), bigger.size(), 2, 1.0f});
    EXPECT_EQ(box.frame_size(), (_vec2<int>{20, 20}));
    // The layout is redone without a paint in between: (30 - 20) / 2 = 5.
    EXPECT_EQ(box.box_rect().y, 5);
}

TEST_F(CheckBoxTest, TextColourIsHalfTransparentWhileDisabled) {
    make();
    auto text_alpha = [this] {
        // The drawer holds the colour of the last paint, so a paint has to come before it is read.
        paint("check_box");
        return drawer_of(*win).text_colour.a;
    };
    EXPECT_FLOAT_EQ(text_alpha(), 0.5f);
    box.set_pointer(&flag);
    EXPECT_FLOAT_EQ(text_alpha(), 1.0f);
}

TEST_F(CheckBoxTest, FocusFrameOnlyWhileFocusedAndNotHovered) {
    make();
    box.set_pointer(&flag);
    auto frames = [this] {
        int n = 0;
        // The comparison adds 1 for each line with the prefix. One frame is the box's border,
        // which is there in all three cases; the second marks focus and goes away under the mouse.
        for (const std::string& line : paint("check_box")) n += line.rfind("frame ", 0) == 0;
        return n;
    };
    EXPECT_EQ(frames(), 1);
    box.focus();
    EXPECT_EQ(frames(), 2);
    move({box.box_rect().x + 15, 20});
    EXPECT_EQ(frames(), 1);
}

}  // namespace
}  // namespace kdsdk::ui::testing
