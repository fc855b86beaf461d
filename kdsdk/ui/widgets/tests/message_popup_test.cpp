/*
 * These tests build a message popup over the fixture's window, then check the layout it computes,
 * the controls it creates and the value its modal loop returns. Styles go into the popup's theme
 * before create, and the expected rectangles follow from them and from the measured content. Input
 * tests queue keys or mouse messages first and only then enter show_modal, which works through the
 * queue and returns 1 or 0. Layout tests read the height back from the root, since the popup
 * replaces the height it was constructed with.
 */
#include "kdsdk/ui/widgets/message_popup.h"

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

class MessagePopupTest : public widget_test {
protected:
    // A 360-wide popup over the test window; margins (10, 10), c 10 unless the caller's
    // styles say otherwise.
    std::unique_ptr<message_popup> make(msg_button_type type, std::int32_t align = text_align_right,
                                        std::string text = "Are you sure?", bool image = true) {
        // The height 200 is only a starting value. With the default picture and one line of text,
        // create brings it to 94.
        auto p = std::make_unique<message_popup>(_vec2<int>{360, 200});
        ui::theme& t = p->root().theme();
        t.set_style("message_popup_window_margins", _vec2<int>{10, 10});
        t.set_style("message_popup_component_margins", std::int32_t{10});
        t.set_style("message_popup_button_align", align);
        if (!image) t.set_style("message_popup_image", image_stream{});
        p->create(win.get(), "Question", std::move(text), type);
        return p;
    }
    static int height_of(message_popup& p) { return p.root().rect().h; }
    // Posts the keys, then runs the popup's modal loop.
    int run(message_popup& p, std::initializer_list<int> keys) {
        // The keys must be queued before show_modal, because that call returns only when the loop
        // has ended. Tab goes in as a character message, the others as key messages.
        for (int k : keys) {
            if (k == 9) {
                host.post_char(p, u'\t');
            } else {
                host.post_key(p, k);
            }
        }
        return p.show_modal();
    }
};

// With two buttons the pair is 100 + 10 + 100 = 210 wide, so centred it starts at (360 - 210) / 2
// = 75 and the second button stands at 75 + 110 = 185. Right aligned, the last button starts at
// 360 - 10 - 100 = 250. A single centred button starts at (360 - 100) / 2 = 130.
TEST_F(MessagePopupTest, ButtonPlacesForEveryAlignment) {
    struct row {
        msg_button_type type;
        std::int32_t align;
        int first_x, second_x;
    };
    const row rows[] = {
        {msg_buttons_ok, text_align_left, 10, -1},           {msg_buttons_ok, text_align_center, 130, -1},
        {msg_buttons_ok, text_align_right, 250, -1},         {msg_buttons_ok_cancel, text_align_left, 10, 120},
        {msg_buttons_ok_cancel, text_align_center, 75, 185}, {msg_buttons_ok_cancel, text_align_right, 140, 250},
        {msg_buttons_yes_no, text_align_right, 140, 250},    {msg_buttons_yes_cancel_no, text_align_left, 10, 120},
    };
    for (const row& r : rows) {
        auto p = make(r.type, r.align);
        // Buttons hang from the bottom edge: 30 high above a margin of 10 gives y = H - 40,
        // whatever height the content produced.
        const int H = height_of(*p);
        EXPECT_EQ(p->first_button().rect(), (ivec4{r.first_x, H - 40, 100, 30})) << r.type << "/" << r.align;
        if (r.second_x >= 0) {
            EXPECT_TRUE(p->second_button().is_created());
            EXPECT_EQ(p->second_button().rect(), (ivec4{r.second_x, H - 40, 100, 30})) << r.type << "/" << r.align;
        } else {
            // A one-button popup still has a second button object, but it is never created as a
            // widget, and its caption stays empty.
            EXPECT_FALSE(p->second_button().is_created());
        }
    }
}

TEST_F(MessagePopupTest, CaptionsOfEachButtonSet) {
    struct row {
        msg_button_type type;
        const char* first;
        const char* second;
    };
    const row rows[] = {{msg_buttons_ok, "OK", ""},
                        {msg_buttons_ok_cancel, "OK", "CANCEL"},
                        {msg_buttons_yes_no, "YES", "NO"},
                        {msg_buttons_yes_cancel_no, "YES (CANCEL)", "NO"}};
    for (const row& r : rows) {
        auto p = make(r.type);
        EXPECT_EQ(p->first_button().text(), r.first);
        EXPECT_EQ(p->second_button().text(), r.second);
        // The first button has the focus straight after create, so the Tab counts in the keyboard
        // tests start from there.
        EXPECT_EQ(p->focused_widget(), &p->first_button());
    }
}

TEST_F(MessagePopupTest, HeightComesFromTheTallerOfImageAndText) {
    // The default picture is 28 x 24; one line of 11-point text is 14 high.
    auto short_text = make(msg_buttons_ok_cancel);
    // Content height, two outer margins, a component margin above and below the (hidden) check
    // box's place, and the button row: 24 + 20 + 20 + 30 = 94. The picture wins here because 24 is
    // more than the 14 of the text.
    EXPECT_EQ(height_of(*short_text), 24 + 20 + 20 + 30);
    // The text starts after the margin, the picture and a gap, 10 + 28 + 10 = 48, and runs to the
    // right margin: 360 - 48 - 10 = 302.
    EXPECT_EQ(short_text->text_rect(), (ivec4{48, 10, 302, 14}));

    // Ten words of 10 characters wrap at 302 - 10 = 292 units: 5 per line, two lines of 13.75.
    std::string long_text;
    for (int i = 0; i < 10; ++i) long_text += (i ? " " : "") + std::string(10, 'w');
    auto tall = make(msg_buttons_ok_cancel, text_align_right, long_text);
    const int th = tall->text_rect().h;
    EXPECT_GT(th, 24);
    EXPECT_EQ(height_of(*tall), th + 20 + 20 + 30);

    // Without a picture neither its width nor the gap beside it is reserved, so the text starts at
    // 10 and is 360 - 20 = 340 wide, and its own 14 decides the height.
    auto no_image = make(msg_buttons_ok, text_align_right, "Hi", false);
    EXPECT_EQ(no_image->text_rect(), (ivec4{10, 10, 340, 14}));
    EXPECT_EQ(height_of(*no_image), 14 + 20 + 20 + 30);
}

TEST_F(MessagePopupTest, ShownCheckBoxSitsAboveTheButtons) {
    auto p = make(msg_buttons_yes_no);
    check_box& box = p->do_not_show_box();
    EXPECT_FALSE(box.is_visible(false));
    EXPECT_EQ(box.text(), "Do not show this again");
    EXPECT_TRUE(box.is_enabled());
    const int H = height_of(*p);
    box.show(true);
    // The new layout makes room for the box. The popup grows by the box's height of 20 and by no
    // further margin: from 94 to 114, with the box at y 114 - 70 = 44 and the buttons at 74.
    p->update_layout();
    EXPECT_EQ(height_of(*p), H + 20);
    EXPECT_EQ(box.rect(), (ivec4{10, H + 20 - 10 - 10 - 30 - 20, 340, 20}));
    EXPECT_EQ(p->first_button().rect().y, H + 20 - 40);
}

// Changing the style is enough to run the layout again; the test calls no update_layout. The x of
// 48 shows that the picture is still counted, and the height now follows the text, as 51 is more
// than 24.
TEST_F(MessagePopupTest, FontChangeAfterCreateKeepsTheImageInTheLayout) {
    auto p = make(msg_buttons_ok);
    p->root().theme().set_style("message_popup_font_size", 40.0f);
    EXPECT_EQ(p->text_rect().x, 48);
    EXPECT_EQ(p->text_rect().h, 51);
    EXPECT_EQ(height_of(*p), 51 + 20 + 20 + 30);
}

// Keys set on the popup's root theme after create must be passed on to the themes of the button
// and the check box, which are separate objects.
TEST_F(MessagePopupTest, ButtonAndCheckBoxKeysReachTheirControls) {
    auto p = make(msg_buttons_ok_cancel);
    p->root().theme().set_style("button_color_normal", vec4{0.5f, 0.25f, 0, 1});
    EXPECT_EQ(p->second_button().theme().get_style<vec4>("button_color_normal"), (vec4{0.5f, 0.25f, 0, 1}));
    p->root().theme().set_style("checkbox_font_color", vec4{0, 1, 0, 1});
    EXPECT_EQ(p->do_not_show_box().theme().get_style<vec4>("checkbox_font_color"), (vec4{0, 1, 0, 1}));
}

TEST_F(MessagePopupTest, DrawsBackgroundImageAndText) {
    auto p = make(msg_buttons_ok);
    p->show(true);
    headless::headless_drawer& d = drawer_of(*p);
    // Clearing the log here leaves only what the forced update below draws.
    d.log.clear();
    p->root().update(true);
    std::vector<std::string> own;
    for (const std::string& line : d.log) {
        // Child widgets log into the same drawer, so collecting stops at the first start line of
        // another kind of widget. What was gathered up to then is the popup's own background,
        // picture and text, in drawing order.
        if (line.rfind("start ", 0) == 0 && line.rfind("start BaseWidget", 0) != 0) break;
        if (line.rfind("rect", 0) == 0 || line.rfind("image", 0) == 0 || line.rfind("text", 0) == 0)
            own.push_back(line);
    }
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0].rfind("rect 0 0 360 94 ", 0), 0u);
    EXPECT_EQ(own[1], "image 10 10 28 24");
    EXPECT_EQ(own[2], "text 48 10 302 14 Are you sure?");
}

TEST_F(MessagePopupTest, EscapeAnswersZeroForEveryType) {
    for (auto type : {msg_buttons_ok, msg_buttons_ok_cancel, msg_buttons_yes_no, msg_buttons_yes_cancel_no}) {
        auto p = make(type);
        EXPECT_EQ(run(*p, {27}), 0) << type;
        // The owner window must be enabled again once the loop has ended, or the user could not
        // get back to it.
        EXPECT_TRUE(native(*win).system_enabled());
    }
}

// Enter answers for the button that has the focus: the first gives 1, the second 0. Tab goes round
// the two buttons, so {9, 9, 13} moves to "NO", back to "YES" and answers 1.
TEST_F(MessagePopupTest, EnterOnAFocusedButtonGivesThatButtonsResult) {
    struct row {
        msg_button_type type;
        std::initializer_list<int> keys;
        int result;
    };
    const row rows[] = {
        {msg_buttons_ok, {13}, 1},           {msg_buttons_ok_cancel, {13}, 1},
        {msg_buttons_ok_cancel, {9, 13}, 0},  // "CANCEL" focused: must not answer yes
        {msg_buttons_yes_no, {9, 13}, 0},    {msg_buttons_yes_cancel_no, {9, 13}, 0},
        {msg_buttons_yes_no, {9, 9, 13}, 1},  // wrapped round to "YES"
    };
    for (const row& r : rows) {
        auto p = make(r.type);
        EXPECT_EQ(run(*p, r.keys), r.result) << r.type << " after " << r.keys.size() << " keys";
    }
}

TEST_F(MessagePopupTest, EnterWithoutAFocusedButtonFollowsTheButtonSet) {
    for (auto type : {msg_buttons_ok, msg_buttons_ok_cancel, msg_buttons_yes_no, msg_buttons_yes_cancel_no}) {
        auto p = make(type);
        // Moving the focus to the root takes it off the first button, so Enter reaches the popup
        // itself. A popup with only "OK" then answers 0, although the focused "OK" answers 1; the
        // two-button sets answer 1.
        p->set_focus(&p->root(), focus_program);
        EXPECT_EQ(run(*p, {13}), type == msg_buttons_ok ? 0 : 1) << type;
    }
}

TEST_F(MessagePopupTest, ClickingAButtonEndsWithItsResult) {
    for (bool first : {true, false}) {
        auto p = make(msg_buttons_yes_no);
        const ivec4 b = (first ? p->first_button() : p->second_button()).rect();
        const _vec2<int> at{b.x + 10, b.y + 10};
        // All three mouse messages are queued before the loop runs. The point lies 10 units inside
        // the button, in the popup's own coordinates.
        host.post_mouse_move(*p, at);
        host.post_mouse_down(*p, at);
        host.post_mouse_up(*p, at);
        EXPECT_EQ(p->show_modal(), first ? 1 : 0);
    }
    auto ok = make(msg_buttons_ok);
    const ivec4 b = ok->first_button().rect();
    host.post_mouse_move(*ok, {b.x + 5, b.y + 5});
    host.post_mouse_down(*ok, {b.x + 5, b.y + 5});
    host.post_mouse_up(*ok, {b.x + 5, b.y + 5});
    EXPECT_EQ(ok->show_modal(), 1);
}

// The click ticks the box without ending the loop, and Escape then ends it with 0. The tick must
// still be readable afterwards, whatever the answer was.
TEST_F(MessagePopupTest, CheckBoxValueOutlivesTheLoop) {
    auto p = make(msg_buttons_ok_cancel);
    p->do_not_show_box().show(true);
    p->update_layout();
    const ivec4 r = p->do_not_show_box().rect();
    const _vec2<int> at{r.x + r.w / 2, r.y + r.h / 2};
    host.post_mouse_move(*p, at);
    host.post_mouse_down(*p, at);
    host.post_mouse_up(*p, at);
    host.post_key(*p, 27);
    EXPECT_EQ(p->show_modal(), 0);
    EXPECT_TRUE(p->do_not_show_again());
}

}  // namespace
}  // namespace kdsdk::ui::testing
