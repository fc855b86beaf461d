// The shared popups and the themed drop-down on the headless platform: places and sizes, the
// modal results of posted keys and clicks, and what each paints in both schemes.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/palette/effects_drop_down.h"
#include "plugin/palette/effects_message_popup.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using quorix::EffectsColorScheme;
using quorix::EffectsDropDown;
using quorix::EffectsMessagePopup;
using quorix::EffectsWarningPopup;

// Windows virtual-key codes, as the headless key events carry them.
constexpr int vk_return = 0x0D, vk_escape = 0x1B;

// Must print as the headless drawer does, because the log is compared as text. With %g a whole
// channel has no decimals, so opaque black is "0 0 0 1".
std::string colour(const vec4& c) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", c.r, c.g, c.b, c.a);
    return buf;
}

// The log line of a filled rectangle: x, y, width, height and then the colour.
std::string rect(const ivec4& r, const vec4& c) {
    return "rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h) + " " + colour(c);
}

// Compares whole lines, so a differing coordinate or colour is a miss. Neither the place in the
// log nor the number of matches counts.
bool has(const std::vector<std::string>& log, const std::string& line) {
    for (const std::string& l : log) {
        if (l == line) return true;
    }
    return false;
}

// Posted input for a popup: keys, the Tab character, clicks at client points.
struct input {
    // The kind decides which of the other members run() reads: vk for a key, at for a click,
    // neither for a tab.
    enum kind { key, tab, click } what;
    kdsdk::_vec2<int> at{0, 0};
    int vk = 0;
};
input key(int vk) { return {input::key, {0, 0}, vk}; }
input tab() { return {input::tab}; }
input click(kdsdk::_vec2<int> at) { return {input::click, at}; }

// Each test gets its own platform, a visible owner window and the built schemes. Tests queue input
// on the host, let it be dispatched, then read the drawer's log or the window's state.
class SharedPopups : public ::testing::Test {
protected:
    SharedPopups() {
        // Reports each key as up, so that the state of a real keyboard cannot change a result. The
        // source outlives the fixture unless it is reset, which the destructor does.
        ui::keyboard::set_key_source([](int) { return false; });
        // The frame matters: the centred popup's expected place is worked out from these four
        // numbers.
        owner.create("owner", {100, 100, 800, 600}, 0);
        owner.show(true);
    }
    ~SharedPopups() override { ui::keyboard::set_key_source(nullptr); }

    // The cast holds because host is the headless platform, and the same goes for the drawer
    // below.
    ui::headless::headless_window& native(ui::window& w) {
        return static_cast<ui::headless::headless_window&>(w.native());
    }
    ui::headless::headless_drawer& drawer(ui::window& w) {
        return static_cast<ui::headless::headless_drawer&>(w.drawer()->native());
    }
    // The system activates a shown popup: its focus gained comes first, then the input.
    int run(ui::window& popup, std::initializer_list<input> inputs) {
        // Everything is queued before show_modal(), because that call comes back only with the
        // popup's result and nothing could be posted from here meanwhile.
        host.post_event(popup, ui::event_type::focus_gained);
        for (const input& i : inputs) {
            switch (i.what) {
            case input::key: host.post_key(popup, i.vk); break;
            case input::tab: host.post_char(popup, u'\t'); break;
            case input::click:
                // A click is a move, a press and a release at one point, so the button is under
                // the mouse before it is pressed.
                host.post_mouse_move(popup, i.at);
                host.post_mouse_down(popup, i.at);
                host.post_mouse_up(popup, i.at);
                break;
            }
        }
        return popup.show_modal();
    }
    // Clears the log first, so that it holds this one pass and nothing from showing the window or
    // from earlier paints. The result is a copy, which later paints leave alone.
    std::vector<std::string> painted(ui::window& w) {
        drawer(w).log.clear();
        w.root().update(true);
        return drawer(w).log;
    }

    // Declared before the owner, so the platform exists when the window is built and is still
    // there when it is destroyed.
    ui::headless::platform host;
    ui::window owner;
    // Popups and boxes are given the addresses of these elements, so the vector must not be
    // resized during a test.
    std::vector<EffectsColorScheme> schemes = quorix::build_color_schemes();
};

TEST_F(SharedPopups, MessagePopupStandsAtItsPositionOrCentredOverItsParent) {
    // A position other than zero is the popup's top left corner, taken as it is.
    EffectsMessagePopup at(owner, {300, 200}, &schemes[0], "Reset Settings", "Are you sure?");
    EXPECT_EQ(native(at).get_frame_rect(), (ivec4{300, 200, 320, 90}));
    EXPECT_EQ(native(at).flags(), 0x47);
    EXPECT_EQ(native(at).title(), "Reset Settings");
    EXPECT_EQ(native(at).parent(), &native(owner));
    // The two 40-wide buttons and the gap of 10 take 90 together, and (320 - 90) / 2 = 115 puts
    // the pair in the middle.
    EXPECT_EQ(at.yes_button.rect(), (ivec4{115, 50, 40, 15}));
    EXPECT_EQ(at.no_button.rect(), (ivec4{165, 50, 40, 15}));
    EXPECT_EQ(at.yes_button.text(), "Yes");
    EXPECT_EQ(at.no_button.text(), "No");

    // A position of {0, 0} asks for centring over the parent, here at 340, 355.
    EffectsMessagePopup centred(owner, {0, 0}, &schemes[0], "Delete", "Delete 3 images?");
    EXPECT_EQ(native(centred).get_frame_rect(), (ivec4{100 + (800 - 320) / 2, 100 + (600 - 90) / 2, 320, 90}));
}

TEST_F(SharedPopups, MessagePopupAnswersYesNoAndEscape) {
    struct row {
        const char* what;
        // The list only refers to its inputs, which live as long as rows does. A row copied out of
        // this function would be left without them.
        std::initializer_list<input> inputs;
        int result;
    };
    // Yes gives 1, while No and Escape both give 0, so a caller cannot tell these two apart. The
    // click points are the middles of the buttons: 115 + 20 and 165 + 20 across, 50 + 7 down.
    const row rows[] = {
        {"Enter on Yes, focused on activation", {key(vk_return)}, 1},
        {"Tab to No, Enter", {tab(), key(vk_return)}, 0},
        {"Escape", {key(vk_escape)}, 0},
        {"Escape after Tab", {tab(), key(vk_escape)}, 0},
        {"a click on Yes", {click({135, 57})}, 1},
        {"a click on No", {click({185, 57})}, 0},
    };
    for (const row& r : rows) {
        EffectsMessagePopup p(owner, {300, 200}, &schemes[1], "Question", "Are you sure?");
        EXPECT_EQ(run(p, r.inputs), r.result) << r.what;
        EXPECT_FALSE(native(p).visible()) << r.what;
        // Once the modal run is over, the owner must accept input again, whichever way the popup
        // was answered.
        EXPECT_TRUE(native(owner).system_enabled()) << r.what;
    }
}

TEST_F(SharedPopups, MessagePopupPaintsInEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        EffectsMessagePopup p(owner, {300, 200}, &s, "Question", "Are you sure?");
        // Focus gained is what puts the focus on Yes, and the focus is asserted before painting.
        host.post_event(p, ui::event_type::focus_gained);
        p.show(true);
        host.dispatch_all();
        ASSERT_EQ(p.focused_widget(), &p.yes_button);
        const std::vector<std::string> log = painted(p);
        EXPECT_TRUE(has(log, rect({0, 0, 320, 90}, s.popup_back_color))) << s.id;
        // Frame lines give the right and bottom edges instead of a size, each set in by half a
        // pixel: 320 - 0.5 and 90 - 0.5.
        EXPECT_TRUE(has(log, "frame 0.5 0.5 319.5 89.5 " + colour(s.prefs_border_color))) << s.id;
        EXPECT_TRUE(has(log, "text 20 10 280 30 Are you sure?")) << s.id;
        // Each button fills itself with the popup's face and centres its caption.
        EXPECT_TRUE(has(log, rect({0, 0, 40, 15}, s.popup_back_color))) << s.id;
        // Widgets log in their own coordinates, so both buttons start at 0 0 and only the captions
        // tell them apart.
        EXPECT_TRUE(has(log, "text 0 0 40 15 Yes")) << s.id;
        EXPECT_TRUE(has(log, "text 0 0 40 15 No")) << s.id;
        // The text lines of the log carry no colour, so the caption colours are checked in the
        // buttons' themes.
        EXPECT_EQ(p.yes_button.theme().get_style<vec4>("button_font_color_focus"), s.popup_button_hover_text_color);
        EXPECT_EQ(p.no_button.theme().get_style<vec4>("button_font_color"), s.button_text_color);
    }
}

TEST_F(SharedPopups, MessagePopupButtonTakesTheColourOfItsLatestState) {
    EffectsMessagePopup p(owner, {300, 200}, &schemes[0], "Question", "Are you sure?");
    // Four different greys, so that the colour read back names exactly one state.
    const vec4 normal{0.1f, 0.1f, 0.1f, 1}, hover{0.2f, 0.2f, 0.2f, 1}, pressed{0.3f, 0.3f, 0.3f, 1},
        focus{0.4f, 0.4f, 0.4f, 1};
    p.no_button.theme().set_style("button_font_color", normal);
    p.no_button.theme().set_style("button_font_color_hover", hover);
    p.no_button.theme().set_style("button_font_color_pressed", pressed);
    p.no_button.theme().set_style("button_font_color_focus", focus);
    p.show(true);
    host.dispatch_all();
    // Repaints at each call, so events must have been dispatched before it for their state to
    // show.
    auto text_colour_of_no = [&] {
        // The No button paints last: its caption colour is the drawer's after the pass.
        painted(p);
        return drawer(p).text_colour;
    };
    EXPECT_EQ(text_colour_of_no(), normal);
    host.post_mouse_move(p, {185, 57});
    host.dispatch_all();
    EXPECT_EQ(text_colour_of_no(), hover);
    // A press of the mouse focuses the button too, and the focus colour wins over the pressed.
    host.post_mouse_down(p, {185, 57});
    host.dispatch_all();
    EXPECT_EQ(p.focused_widget(), &p.no_button);
    // The button is pressed and focused at once here, which is what makes the next check one of
    // precedence.
    EXPECT_TRUE(p.no_button.is_pressed());
    EXPECT_EQ(text_colour_of_no(), focus);
}

TEST_F(SharedPopups, WarningPopupGrowsWithItsTextAndStaysCentred) {
    // The headless metrics: Arial 12 advances 6 per character, a line is 15 high (+1).
    struct row {
        std::string text;
        int text_height;
    };
    // A height is 15 for each line plus 1. In the last row each word is 240 wide and two with a
    // space would need 486, so each of the four takes its own line: 4 * 15 + 1 = 61.
    const row rows[] = {
        {"Settings exported.", 16},
        // 306 wide: one line in the popup's 320, two in the 300 it is drawn in (measured there).
        {std::string(25, 'a') + " " + std::string(25, 'b'), 31},
        {std::string(40, 'a') + " " + std::string(40, 'b') + " " + std::string(40, 'c') + " " + std::string(40, 'd'),
         61},
    };
    for (const row& r : rows) {
        EffectsWarningPopup p(owner, {500, 400}, &schemes[0], "Export", r.text);
        // The 50 is made up of 10 above the text, 10 between text and button, the button's 20 and
        // 10 below it.
        const int h = r.text_height + 50;
        // Here the position is the popup's centre, not its corner as for the message popup: 500 -
        // 160 = 340 across. The halving drops the remainder, so a height of 81 starts at 400 - 40
        // = 360.
        EXPECT_EQ(native(p).get_frame_rect(), (ivec4{340, 400 - h / 2, 320, h})) << r.text;
        EXPECT_EQ(p.ok_button.rect(), (ivec4{110, h - 30, 100, 20})) << r.text;
        EXPECT_EQ(native(p).flags(), 0);
        EXPECT_EQ(p.ok_button.text(), "OK");
    }
}

TEST_F(SharedPopups, WarningPopupAnswersOkAndEscape) {
    const std::string text = "The file could not be read.";
    struct row {
        const char* what;
        std::initializer_list<input> inputs;
        int result;
    };
    // The click point assumes a text of one line. The popup is then 66 high and the button spans
    // 110 to 210 and 36 to 56, with its middle at 160, 46. A text that wraps would move the button
    // down by 15 for each further line.
    const row rows[] = {
        {"Enter on OK", {key(vk_return)}, 1},
        {"Escape", {key(vk_escape)}, 0},
        {"a click on OK", {click({160, 46})}, 1},
    };
    for (const row& r : rows) {
        EffectsWarningPopup p(owner, {500, 400}, &schemes[0], "Import", text);
        EXPECT_EQ(run(p, r.inputs), r.result) << r.what;
        EXPECT_FALSE(native(p).visible()) << r.what;
        EXPECT_TRUE(native(owner).system_enabled()) << r.what;
    }
}

TEST_F(SharedPopups, WarningPopupPaintsInEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        EffectsWarningPopup p(owner, {500, 400}, &s, "Import", "The file could not be read.");
        p.show(true);
        host.dispatch_all();
        const std::vector<std::string> log = painted(p);
        // One line of text makes the popup 16 + 50 = 66 high, and the frame below ends at 65.5 for
        // the same reason.
        EXPECT_TRUE(has(log, rect({0, 0, 320, 66}, s.popup_back_color))) << s.id;
        EXPECT_TRUE(has(log, "frame 0.5 0.5 319.5 65.5 " + colour(s.prefs_border_color))) << s.id;
        EXPECT_TRUE(has(log, "text 10 10 300 16 The file could not be read.")) << s.id;
        // The OK button: the scheme's hover face always, its border in the OK colour.
        EXPECT_TRUE(has(log, rect({0, 0, 100, 20}, s.button_hover_color))) << s.id;
        EXPECT_TRUE(has(log, "frame 0.5 0.5 99.5 19.5 " + colour(s.ok_border_color))) << s.id;
        EXPECT_TRUE(has(log, "text 0 0 100 20 OK")) << s.id;
    }
}

// A null scheme is accepted: both popups can still be shown and painted, but without their outer
// frame and their message.
TEST_F(SharedPopups, PopupsWithoutASchemePaintNoFaceAndNoMessage) {
    EffectsMessagePopup m(owner, {300, 200}, nullptr, "Question", "Are you sure?");
    EffectsWarningPopup w(owner, {500, 400}, nullptr, "Import", "Nothing.");
    for (ui::window* p : {static_cast<ui::window*>(&m), static_cast<ui::window*>(&w)}) {
        p->show(true);
        host.dispatch_all();
        for (const std::string& line : painted(*p)) {
            // Matches at the start of the line and stops after the right edge, so it covers both
            // popups, whose bottom edges differ.
            EXPECT_NE(line.rfind("frame 0.5 0.5 319.5", 0), 0u) << line;
            EXPECT_EQ(line.find("Are you sure?"), std::string::npos) << line;
            EXPECT_EQ(line.find("Nothing."), std::string::npos) << line;
        }
    }
}

// Adds a drop-down inside the owner window. The base constructor has run by then, so the owner's
// root is ready to take the box.
class SchemeDropDown : public SharedPopups {
protected:
    SchemeDropDown() {
        // The drawer's log marks a widget's calls with its name, and box_painted() looks for
        // exactly this one.
        box.set_name("box");
        box.create(owner.root(), {10, 10, 200, 20});
        box.add_item(0, "Dark");
        // The bar splits the item into its main text and the extra text, which are drawn
        // separately.
        box.add_item(1, "Ctrl + Space|(default)");
        // The bound value is 0 at this point, the id of "Dark", so that is the text the paint
        // tests find without selecting anything.
        box.set_pointer(&value);
    }
    // The calls the box made in a full repaint.
    std::vector<std::string> box_painted() {
        // Keeps the lines between the box's start and end marks and drops the marks themselves, so
        // index 0 is the first thing the box paints.
        std::vector<std::string> out;
        bool inside = false;
        for (const std::string& line : painted(owner)) {
            if (line.rfind("start box", 0) == 0)
                inside = true;
            else if (line == "end box")
                inside = false;
            else if (inside)
                out.push_back(line);
        }
        return out;
    }

    // Destroyed before the owner it was created in, since a derived class's members go before
    // those of its base.
    EffectsDropDown box;
    int value = 0;
};

TEST_F(SchemeDropDown, TakesTheSchemesColoursAndPaintsNothingWithoutOne) {
    EXPECT_TRUE(box_painted().empty());
    for (const EffectsColorScheme& s : schemes) {
        // One box goes through all the schemes, so each call has to replace the colours of the one
        // before.
        box.set_colors(&s);
        EXPECT_EQ(box.theme().get_style<vec4>("default_back_color"), s.button_back_color);
        EXPECT_EQ(box.hover_color(), s.button_hover_color);
        EXPECT_EQ(box.text_color(), s.button_text_color);
        // The extra text keeps the hue of the main text and only loses 0.3 of its alpha.
        vec4 fainter = s.button_text_color;
        fainter.a -= 0.3f;
        EXPECT_EQ(box.extra_text_color(), fainter);
        const std::vector<std::string> log = box_painted();
        ASSERT_FALSE(log.empty());
        // The face has to come first, or it would cover the arrow and the text.
        EXPECT_EQ(log[0], rect({0, 0, 200, 20}, s.button_back_color));
        // The arrow image centred in the 24-wide area at the right end.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1].rfind("image ", 0), 0u) << log[1];
        // The clip is the text area: 200 less the arrow's 24 and 5 on either side leaves 166. The
        // text itself is laid out 1000 wide, so it is cut off at the clip and not wrapped.
        EXPECT_TRUE(has(log, "clipped_text 5 1 1000 18 clip 5 1 166 18 Dark")) << s.id;
    }
    // The point is in the owner's coordinates and falls inside the box, which starts at 10, 10.
    host.post_mouse_move(owner, {20, 15});
    host.dispatch_all();
    // The loop has left its last scheme set, so index 1 is right only while there are two schemes.
    EXPECT_EQ(box_painted()[0], rect({0, 0, 200, 20}, schemes[1].button_hover_color));
}

TEST_F(SchemeDropDown, ExtraTextStandsBeforeTheArrowOrJustAfterTheMainText) {
    box.set_colors(&schemes[0]);
    // Selects the item with an extra text, which "Dark" does not have.
    box.select_index(1, true, 0);
    // "Ctrl + Space" is 12 characters (73 wide), "(default)" 9 (55 wide); the arrow area is 24.
    EXPECT_TRUE(has(box_painted(), "clipped_text 116 1 1000 18 clip 116 1 93 18 (default)"));
    EXPECT_TRUE(has(box_painted(), "clipped_text 5 1 1000 18 clip 5 1 166 18 Ctrl + Space"));
    // Right-aligned, the extra text would now start at 120 - 24 - 5 - 55 = 36, on top of the main
    // text. It starts where that ends instead, at 5 + 73 = 78, and is clipped to the 13 left
    // before the arrow area.
    box.set_rect({10, 10, 120, 20});
    EXPECT_TRUE(has(box_painted(), "clipped_text 78 1 1000 18 clip 78 1 13 18 (default)"));
}

// Aligning moves the 1000-wide layout box while the clip stays put. Centred it starts at 5 + (166
// - 1000) / 2 = -412, right-aligned at 5 + 166 - 1000 = -829.
TEST_F(SchemeDropDown, CentredAndRightAlignedTextsLandInsideTheTextArea) {
    box.set_colors(&schemes[0]);
    box.theme().set_style("dropdown_text_align", std::int32_t{ui::text_align_center});
    EXPECT_TRUE(has(box_painted(), "clipped_text -412 1 1000 18 clip 5 1 166 18 Dark"));
    box.theme().set_style("dropdown_text_align", std::int32_t{ui::text_align_right});
    EXPECT_TRUE(has(box_painted(), "clipped_text -829 1 1000 18 clip 5 1 166 18 Dark"));
    // An alignment of 7 lands where the centred text does.
    box.theme().set_style("dropdown_text_align", std::int32_t{7});
    EXPECT_TRUE(has(box_painted(), "clipped_text -412 1 1000 18 clip 5 1 166 18 Dark"));
}

}  // namespace
