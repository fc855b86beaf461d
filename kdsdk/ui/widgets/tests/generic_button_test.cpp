/*
 * Checks how a generic button turns mouse, keyboard, focus and enabling into its hover, pressed
 * and toggled states, when it raises clicked, and how each state is painted. The fixture creates
 * an 80 x 30 button at (10, 10) and records its clicks. Tests send input in window coordinates,
 * then read the state, the recorded clicks or the drawer calls of a fresh paint.
 * button_frame_index, which picks a sprite frame from the states, is also tested by itself with a
 * table.
 */
#include "kdsdk/ui/widgets/generic_button.h"

#include <algorithm>

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

class GenericButtonTest : public widget_test {
protected:
    void make(bool toggle = false) {
        btn = std::make_unique<generic_button>(toggle);
        btn->set_name("btn");
        btn->create(win->root(), {10, 10, 80, 30});
        // A recorded click reads "b:38=0": the label, the event number and the toggle state after
        // the click, which stays 0 for a plain button.
        rec.watch(btn.get(), "b", {event_type::clicked}, true);
    }
    // The fill colour of the button's face in a fresh paint.
    std::string face() { return paint("btn").at(0); }
    std::string face_of(const char* key) { return "rect 0 0 80 30 " + colour(btn->theme().get_style<vec4>(key)); }

    std::unique_ptr<generic_button> btn;
    recorder rec;
};

TEST_F(GenericButtonTest, LeftReleaseOverTheButtonClicks) {
    make();
    // The move comes first because hover is set by mouse movement. The press then also gives the
    // button focus, and the click comes with the release.
    move({20, 20});
    EXPECT_TRUE(btn->is_hover());
    EXPECT_EQ(face(), face_of("button_color_hover"));
    down({20, 20});
    EXPECT_TRUE(btn->is_pressed());
    EXPECT_TRUE(btn->has_focus());
    up({20, 20});
    EXPECT_FALSE(btn->is_pressed());
    EXPECT_TRUE(btn->is_hover());
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:38=0"}));
}

TEST_F(GenericButtonTest, PressMoveOutAndReleaseGivesNoClickAndDrawsNormal) {
    make();
    move({20, 20});
    down({20, 20});
    move({200, 200});
    // Leaving the button drops both hover and pressed, so the later release has no press left to
    // complete.
    EXPECT_FALSE(btn->is_hover());
    EXPECT_FALSE(btn->is_pressed());
    up({200, 200});
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(face(), face_of("button_color_normal"));
}

TEST_F(GenericButtonTest, ToggleButtonFlipsOnEveryClickAndDrawsToggled) {
    make(true);
    move({20, 20});
    // Two clicks bring the toggle back to where it began. The face is checked after the first,
    // with the mouse still over the button.
    for (int i = 0; i < 2; ++i) {
        down({20, 20});
        up({20, 20});
        if (i == 0) {
            EXPECT_EQ(face(), face_of("button_color_toggle"));  // toggled wins over hover
        }
    }
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:38=1", "b:38=0"}));
    EXPECT_FALSE(btn->is_toggled());
}

TEST_F(GenericButtonTest, OtherButtonsPressButOnlyTheLeftReleaseClicks) {
    make();
    move({20, 20});
    down({20, 20}, 2);
    EXPECT_TRUE(btn->is_pressed());
    up({20, 20}, 2);
    // The release of button 2 neither clicks nor ends the press; the left release that follows
    // does both, although no left press came before it.
    EXPECT_TRUE(btn->is_pressed());  // still drawn pressed
    EXPECT_TRUE(rec.take().empty());
    up({20, 20}, 0);
    EXPECT_FALSE(btn->is_pressed());
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:38=0"}));
}

// Enter acts like a click, so it also flips a toggle button and reports the new state.
TEST_F(GenericButtonTest, EnterClicksTheFocusedButtonAndSpaceDoesNothing) {
    make();
    btn->focus();
    key(32);
    EXPECT_TRUE(rec.take().empty());
    key(13);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:38=0"}));

    generic_button toggle(true);
    toggle.create(win->root(), {10, 50, 80, 30});
    rec.watch(&toggle, "t", {event_type::clicked}, true);
    toggle.focus();
    key(13);
    EXPECT_TRUE(toggle.is_toggled());
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"t:38=1"}));
}

TEST_F(GenericButtonTest, FocusChangeAndDisablingCancelThePress) {
    make();
    widget other;
    other.create(win->root(), {200, 200, 10, 10});
    move({20, 20});
    down({20, 20});
    // Losing the focus ends the press but not the hover, because the mouse hasn't moved.
    // Disabling, further down, clears both.
    other.focus();
    EXPECT_FALSE(btn->is_pressed());
    EXPECT_TRUE(btn->is_hover());

    btn->focus();
    down({20, 20});
    btn->enable(false);
    EXPECT_FALSE(btn->is_pressed());
    EXPECT_FALSE(btn->is_hover());
    // A disabled button receives no input at all.
    down({20, 20});
    up({20, 20});
    EXPECT_FALSE(btn->is_pressed());
    EXPECT_TRUE(rec.take().empty());
}

TEST_F(GenericButtonTest, FrameAndCaptionColoursFollowFocusHoverAndPress) {
    make();
    btn->set_text("OK");
    auto& t = btn->theme();
    // Each style gets a value of its own, reds for the border and greens for the caption, so the
    // recorded colour tells which style was used.
    t.set_style("button_border_color_normal", vec4{0.1f, 0, 0, 1});
    t.set_style("button_border_color_focus", vec4{0.2f, 0, 0, 1});
    t.set_style("button_border_color_hover", vec4{0.3f, 0, 0, 1});
    t.set_style("button_font_color", vec4{0, 0.1f, 0, 1});
    t.set_style("button_font_color_hover", vec4{0, 0.2f, 0, 1});
    t.set_style("button_font_color_pressed", vec4{0, 0.3f, 0, 1});
    auto frame_and_text = [&] {
        const auto calls = paint("btn");
        const auto frame =
            std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("frame", 0) == 0; });
        // The caption is painted last, over the face and the border.
        EXPECT_EQ(calls.back(), "text 0 0 80 30 OK");
        return std::pair{frame == calls.end() ? "" : *frame, drawer_of(*win).text_colour};
    };
    auto [frame, text] = frame_and_text();
    // The border is inset by half a pixel, from 0.5 to 79.5 and 29.5, which puts a line one pixel
    // wide on the centres of the edge pixels.
    EXPECT_EQ(frame, "frame 0.5 0.5 79.5 29.5 0.1 0 0 1");
    EXPECT_EQ(text, (vec4{0, 0.1f, 0, 1}));
    EXPECT_EQ(drawer_of(*win).align, text_align_center);
    EXPECT_EQ(drawer_of(*win).valign, text_valign_center);

    btn->focus();
    std::tie(frame, text) = frame_and_text();
    EXPECT_EQ(frame, "frame 0.5 0.5 79.5 29.5 0.2 0 0 1");

    move({20, 20});
    std::tie(frame, text) = frame_and_text();
    // The button still has the focus here, so this also shows that the hover colour wins over the
    // focus colour.
    EXPECT_EQ(frame, "frame 0.5 0.5 79.5 29.5 0.3 0 0 1");
    EXPECT_EQ(text, (vec4{0, 0.2f, 0, 1}));

    down({20, 20});
    std::tie(frame, text) = frame_and_text();
    EXPECT_EQ(text, (vec4{0, 0.3f, 0, 1}));
}

struct frame_case {
    bool toggled, hover, disabled, pressed;
    int frames;
    int expected;
};

// Frames 0 to 3 are normal, hover, disabled and pressed, and the highest state that applies and
// has a frame wins: hover, disabled and pressed together give 3 with four frames but 2 with three.
// Toggled adds 4 if that frame exists and otherwise keeps the plain one, so toggled with hover is
// 5 with six frames but 1 with five. A count of zero or less gives 0.
TEST(ButtonFrameIndex, ChoosesTheStateFrameForOneToEightFrames) {
    // (toggled, hover, disabled, pressed, frame count) -> frame
    const frame_case cases[] = {
        {false, false, false, false, 1, 0}, {false, true, true, true, 1, 0},   {false, true, false, false, 2, 1},
        {false, true, true, false, 2, 1},   {false, true, true, true, 3, 2},   {false, false, false, true, 3, 0},
        {false, true, true, true, 4, 3},    {false, true, true, false, 8, 2},  {false, false, false, false, 8, 0},
        {true, false, false, false, 1, 0},  {true, true, true, true, 1, 0},    {true, true, false, false, 2, 1},
        {true, false, true, true, 2, 0},    {true, false, false, false, 4, 0}, {true, true, false, false, 4, 1},
        {true, false, true, false, 3, 2},   {true, false, false, true, 4, 3},  {true, false, false, false, 5, 4},
        {true, true, false, false, 5, 1},   {true, true, false, false, 6, 5},  {true, false, true, false, 6, 2},
        {true, false, true, false, 7, 6},   {true, false, false, true, 7, 3},  {true, true, true, true, 8, 7},
        {true, true, true, false, 8, 6},    {true, false, false, false, 0, 0}, {false, true, false, false, -3, 0},
    };
    for (const frame_case& c : cases) {
        EXPECT_EQ(button_frame_index(c.toggled, c.hover, c.disabled, c.pressed, c.frames), c.expected)
            << "toggled " << c.toggled << " hover " << c.hover << " disabled " << c.disabled << " pressed " << c.pressed
            << " frames " << c.frames;
    }
}

TEST_F(GenericButtonTest, SpriteFrameIsCentredAndFollowsTheState) {
    make(true);
    const auto png = frames_png(16, 8, 4);
    btn->theme().set_style("button_back_image", image_stream{png.data(), png.size(), 4, 1.0f});
    move({20, 20});
    down({20, 20});
    up({20, 20});  // toggled, hovered
    ASSERT_TRUE(btn->is_toggled());
    auto image_call = [&] {
        for (const std::string& s : paint("btn")) {
            if (s.rfind("image", 0) == 0) return s;
        }
        return std::string("none");
    };
    // Centring gives (80 - 16) / 2 = 32 and (30 - 8) / 2 = 11. The source row is the frame times
    // its height of 8. Four frames hold none for toggled, so the hover frame is used.
    EXPECT_EQ(image_call(), "image 32 11 16 8 from 0 8 16 8");  // 4 frames, toggled + hover: frame 1
    move({200, 200});
    EXPECT_EQ(image_call(), "image 32 11 16 8 from 0 0 16 8");
    btn->enable(false);
    // Disabled is frame 2, so the source starts at 2 * 8 = 16.
    EXPECT_EQ(image_call(), "image 32 11 16 8 from 0 16 16 8");
}

// Covers a first sprite, a replacement with another size and scale, and bytes that can't be
// decoded, each one set after the button was created.
TEST_F(GenericButtonTest, ChangingTheSpriteShowsTheNewOneAtTheNextPaint) {
    make();
    auto image_call = [&] {
        for (const std::string& s : paint("btn")) {
            if (s.rfind("image", 0) == 0) return s;
        }
        return std::string("none");
    };
    EXPECT_EQ(image_call(), "none");
    const auto small = frames_png(10, 10, 2);
    btn->theme().set_style("button_back_image", image_stream{small.data(), small.size(), 2, 1.0f});
    EXPECT_EQ(image_call(), "image 35 10 10 10 from 0 0 10 10");
    // 40 x 40 pixels at scale 2: a 20 x 20 picture.
    const auto big = frames_png(40, 40, 1);
    btn->theme().set_style("button_back_image", image_stream{big.data(), big.size(), 1, 2.0f});
    // The scale divides the source rectangle as well as the picture on the button, which is why
    // the source is 20 x 20 and not 40 x 40. The place is (80 - 20) / 2 = 30 and (30 - 20) / 2 =
    // 5.
    EXPECT_EQ(image_call(), "image 30 5 20 20 from 0 0 20 20");
    // Bytes that are no image draw no sprite.
    static const std::uint8_t junk[] = {1, 2, 3, 4};
    btn->theme().set_style("button_back_image", image_stream{junk, sizeof junk, 1, 1.0f});
    // The earlier sprite isn't kept when its replacement fails to decode.
    EXPECT_EQ(image_call(), "none");
}

TEST_F(GenericButtonTest, StretchedSpriteCoversTheButton) {
    make();
    const auto png = frames_png(8, 8, 2);
    btn->theme().set_style("button_back_image", image_stream{png.data(), png.size(), 2, 1.0f});
    btn->theme().set_style("button_back_image_strech", true);
    auto images = [&] {
        std::vector<std::string> out;
        for (const std::string& s : paint("btn")) {
            if (s.rfind("image", 0) == 0) out.push_back(s);
        }
        return out;
    };
    // A stretched frame is drawn without a source rectangle, over the full 80 x 30. The whole list
    // is compared, so a second image call left over from the centred drawing would fail the test.
    EXPECT_EQ(images(), (std::vector<std::string>{"image 0 0 80 30"}));
    move({20, 20});  // the hover frame is cut out anew
    EXPECT_EQ(images(), (std::vector<std::string>{"image 0 0 80 30"}));
}

}  // namespace
}  // namespace kdsdk::ui::testing
