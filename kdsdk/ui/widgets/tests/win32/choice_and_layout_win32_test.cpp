// The check box, drop-down box, split panel, image panel and message popup on the Win32
// backend: each painted on the screen and read back, the drop-down's list as a real popup
// menu driven by posted keys, and the message popup's modal results with posted keys.

#include <initializer_list>
#include <string>
#include <vector>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/win32/tests/win32_fixture.h"
#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/drop_down_box.h"
#include "kdsdk/ui/widgets/image_panel.h"
#include "kdsdk/ui/widgets/message_popup.h"
#include "kdsdk/ui/widgets/split_panel.h"

namespace kdsdk::ui::win32::testing {
namespace {

using kdsdk::ui::events;

// Written as 0xRRGGBB, the form in which captured pixels are compared.
constexpr std::uint32_t red = 0xFF0000u, green = 0x00FF00u, blue = 0x0000FFu, yellow = 0xFFFF00u, black = 0;

// A picture of `colours.size()` frames of w x h pixels stacked top to bottom, each one colour.
std::vector<std::uint8_t> solid_frames(int w, int h, std::initializer_list<std::uint32_t> colours) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t c : colours) {
        for (int i = 0; i < w * h; ++i) {
            // The casts keep the low eight bits of each shift, giving red, green, blue and then an
            // opaque alpha: yellow becomes 255, 255, 0, 255.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), 255});
        }
    }
    // Frames are stacked vertically, so four 14 x 14 frames make a picture 14 wide and 56 high.
    return encode_png(w, h * static_cast<int>(colours.size()), true, rgba.data());
}

vec4 colour_of(std::uint32_t c) {
    // Maps each 0..255 channel to 0..1, so a style set from a constant can be compared on the
    // screen with that same constant.
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f};
}

// Tests build a window with shown_window, move the pointer with hover and compare pixels through
// EXPECT_SHOWS. Coordinates in the tests are 96-DPI client units; the helpers scale them to the
// device, so the expectations do not depend on the monitor's scaling.
class ChoiceAndLayoutWidgetsOnWin32 : public platform_test {
protected:
    // A shown popup window whose root is filled black.
    std::unique_ptr<window> shown_window(ivec4 rect) {
        auto w = make_window(rect, style_popup);
        // The handler outlives this function's unique_ptr, which is moved out on return, so it
        // captures the window's plain address.
        window* raw = w.get();
        events().add_event(&w->root(), &listener, event_type::draw, [raw](const event_info&) {
            raw->drawer()->set_brush_color({0, 0, 0, 1});
            raw->drawer()->draw_rect({0, 0, raw->root().rect().w, raw->root().rect().h});
        });
        // Shown only after the draw handler is attached, so the first paint is already black.
        w->show(true);
        return w;
    }
    // A client point in 96-DPI units on the screen, in device pixels.
    static POINT on_screen(window& w, int x, int y) {
        // Scaled before ClientToScreen, which works in device pixels: at 144 DPI, x = 20 becomes
        // 30.
        POINT p{MulDiv(x, native(w).dpi_x(), 96), MulDiv(y, native(w).dpi_y(), 96)};
        ClientToScreen(hwnd(w), &p);
        return p;
    }
    static void hover(window& w, int x, int y) {
        // The messages below carry zero coordinates, so the position has to come from this call.
        point_at(w, MulDiv(x, native(w).dpi_x(), 96), MulDiv(y, native(w).dpi_y(), 96));
        // The first move only starts tracking; the second is seen by the widgets.
        SendMessageW(hwnd(w), WM_MOUSEMOVE, 0, 0);
        SendMessageW(hwnd(w), WM_MOUSEMOVE, 0, 0);
    }
    // Waits until every (x, y) of the window shows its colour; answers what the last capture
    // showed at each point, for the messages.
    std::vector<std::uint32_t> shows(window& w, std::initializer_list<std::tuple<int, int, std::uint32_t>> points) {
        RECT wr{};
        GetWindowRect(hwnd(w), &wr);
        std::vector<std::uint32_t> seen;
        capture_when(wr, [&](const screen_capture& s) {
            // The predicate can run for several captures; clearing here leaves exactly one colour
            // per point, from the latest one.
            seen.clear();
            bool all = true;
            for (const auto& [x, y, c] : points) {
                const POINT p = on_screen(w, x, y);
                seen.push_back(s.at(p.x, p.y));
                // The loop goes on after a mismatch, so a failure message lists the colours of all
                // the points.
                all = all && seen.back() == c;
            }
            return all;
        });
        return seen;
    }
    static std::vector<std::uint32_t> wanted(std::initializer_list<std::tuple<int, int, std::uint32_t>> points) {
        std::vector<std::uint32_t> out;
        // Keeps the order of the points, so the result lines up with that of shows().
        for (const auto& p : points) out.push_back(std::get<2>(p));
        return out;
    }

    // Owner of the handlers the tests attach. As a fixture member it outlives the windows and
    // widgets local to a test body.
    event_object listener;
};

// Variadic because the preprocessor splits P{x, y, c} at its commas. The list gets a name because
// it is used twice, and a macro rather than a function makes a failure report the line of the
// calling test.
#define EXPECT_SHOWS(w, ...)                           \
    do {                                               \
        const auto points_ = {__VA_ARGS__};            \
        EXPECT_EQ(shows(w, points_), wanted(points_)); \
    } while (0)

using ChoiceAndLayoutWidgetsOnDesktop = ChoiceAndLayoutWidgetsOnWin32;

TEST_F(ChoiceAndLayoutWidgetsOnDesktop, CheckBoxShowsTheFrameOfEachState) {
    auto w = shown_window({100, 100, 200, 100});
    // The checks below show the frame order: clear, ticked, clear under the pointer, ticked under
    // the pointer.
    const auto sprite = solid_frames(14, 14, {red, green, blue, yellow});
    check_box box;
    box.theme().set_style("checkbox_image", image_stream{sprite.data(), sprite.size(), 4, 1.0f});
    box.theme().set_style("checkbox_back_color", vec4{0, 0, 0, 1});
    box.theme().set_style("checkbox_border_color_normal", vec4{0, 0, 0, 0});
    box.theme().set_style("checkbox_border_color_hover", vec4{0, 0, 0, 0});
    box.create(w->root(), {20, 20, 100, 30});
    box.set_type(check_box_box_text_left, 5);
    // The box at (20, 28), 14 x 14; its middle and a point beside it.
    const int cx = 27, cy = 35;
    using P = std::tuple<int, int, std::uint32_t>;

    // The box is centred in the height of 30: 20 + (30 - 14) / 2 = 28. It covers x 20..33 and y
    // 28..41, so (33, 41) is its last pixel and x = 34 is already outside.
    EXPECT_SHOWS(*w, P{cx, cy, red}, P{20, 28, red}, P{33, 41, red}, P{34, cy, black});  // unbound: clear
    bool value = true;
    // From here the box shows this variable, and a click writes to it.
    box.set_pointer(&value);
    EXPECT_SHOWS(*w, P{cx, cy, green});
    hover(*w, cx, cy);
    ASSERT_TRUE(box.is_hover());
    EXPECT_SHOWS(*w, P{cx, cy, yellow});
    SendMessageW(hwnd(*w), WM_LBUTTONDOWN, 0, 0);
    SendMessageW(hwnd(*w), WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(value);
    // The click cleared the value but the pointer is still over the box, so the hovered clear
    // frame shows, not the plain red one.
    EXPECT_SHOWS(*w, P{cx, cy, blue});
    hover(*w, 150, 80);
    EXPECT_SHOWS(*w, P{cx, cy, red});

    // A one-frame sprite ticked shows its only frame, nothing from outside the picture. The
    // box has the focus now, so its outer ring carries the focus frame.
    const auto single = solid_frames(14, 14, {green});
    box.theme().set_style("checkbox_image", image_stream{single.data(), single.size(), 1, 1.0f});
    value = true;
    // A plain bool cannot tell the box that it was changed, so the repaint is requested here.
    box.update();
    // The corner points lie one pixel further in than before, at 21 and 32 instead of 20 and 33,
    // to avoid the focus frame.
    EXPECT_SHOWS(*w, P{cx, cy, green}, P{21, 29, green}, P{32, 40, green});
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChoiceAndLayoutWidgetsOnDesktop, DropDownPaintsItsPartsAndTakesTheChoiceFromARealMenu) {
    auto w = shown_window({100, 100, 300, 200});
    drop_down_box box;
    // Without the gradient the text part is one flat colour that can be compared exactly. Hover
    // colours equal the normal ones, so the pointer's position does not matter.
    box.theme().set_style("dropdown_gradient_text", false);
    box.theme().set_style("dropdown_text_part_color", colour_of(red));
    box.theme().set_style("dropdown_text_part_color_hover", colour_of(red));
    box.theme().set_style("dropdown_button_part_color", colour_of(blue));
    box.theme().set_style("dropdown_button_part_color_hover", colour_of(blue));
    box.create(w->root(), {20, 30, 160, 24});
    box.add_item(0, "Dark");
    box.add_item(1, "Light");
    box.add_item(2, "__");
    box.add_item(3, "Main|Extra");
    int value = 1;
    box.set_pointer(&value);
    using P = std::tuple<int, int, std::uint32_t>;
    // In the window: text part x 20..151, button part 152..179 (28 wide); the frame on the
    // outer ring.
    EXPECT_SHOWS(*w, P{22, 32, red}, P{155, 32, blue}, P{178, 52, blue}, P{19, 40, black});

    std::vector<std::string> seen;
    events().add_event(&box, &listener, event_type::value_changed, [&](const event_info& e) {
        seen.push_back(std::to_string(e.state) + "/" + std::to_string(e.agent) + " " + std::to_string(value));
    });
    // Down over "Dark" and "Light", over the separator to "MainExtra", then Enter.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(hwnd(*w), WM_KEYDOWN, key, 0);
    // The menu runs its own message loop inside the click below, so the test cannot close it from
    // here. If the posted keys fail to, this timer ends the menu after 3 seconds and the test
    // fails instead of hanging.
    const UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    point_at(*w, MulDiv(60, native(*w).dpi_x(), 96), MulDiv(40, native(*w).dpi_y(), 96));
    // Does not return until the menu has closed, which is why the keys were queued beforehand.
    SendMessageW(hwnd(*w), WM_LBUTTONDOWN, 0, 0);
    KillTimer(nullptr, guard);
    SendMessageW(hwnd(*w), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(value, 3);
    // Each entry is state/agent and then the variable as the handler saw it: the first event comes
    // while it still holds 1, the second after 3 was written.
    EXPECT_EQ(seen, (std::vector<std::string>{"0/0 1", "2/0 3"}));

    // Escape dismisses the list and changes nothing.
    seen.clear();
    // Queued before show_list, which blocks until the menu is gone.
    PostMessageW(hwnd(*w), WM_KEYDOWN, VK_ESCAPE, 0);
    const UINT_PTR guard2 = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    box.show_list();
    KillTimer(nullptr, guard2);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChoiceAndLayoutWidgetsOnDesktop, SplitPanelPaintsItsBarAtTheRatio) {
    auto w = shown_window({100, 100, 300, 200});
    split_panel split;
    split.theme().set_style("splitpanel_split_thickness", std::int32_t{6});
    split.theme().set_style("splitpanel_back_color", colour_of(green));
    split.theme().set_style("splitpanel_border_color_1", vec4{0, 0, 0, 0});
    split.theme().set_style("splitpanel_border_color_2", vec4{0, 0, 0, 0});
    // Set on the split panel only; the first pane, which gets no background of its own, takes its
    // red from here.
    split.theme().set_style("default_back_color", colour_of(red));
    split.create(w->root(), {0, 0, 300, 200});
    // Each pane's border matches its background, so the pixels right beside the bar, at x = 71 and
    // 78, have the pane's colour.
    split.first_pane->theme().set_style("default_border_color", colour_of(red));
    split.second_pane->theme().set_style("default_border_color", colour_of(blue));
    split.second_pane->theme().set_style("default_back_color", colour_of(blue));
    split.set_split_ratio(0.25f);
    // The bar is centred on the ratio: 300 * 0.25 = 75, less half its thickness of 6, gives 72, so
    // it covers x 72..77.
    ASSERT_EQ(split.splitter_rect(), (ivec4{72, 0, 6, 200}));
    using P = std::tuple<int, int, std::uint32_t>;
    EXPECT_SHOWS(*w, P{71, 20, red}, P{72, 20, green}, P{77, 20, green}, P{78, 20, blue}, P{299, 199, blue});
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChoiceAndLayoutWidgetsOnDesktop, ImagePanelPlacesTheFittedAndTheZoomedImage) {
    auto w = shown_window({100, 100, 400, 400});
    image_panel panel;
    panel.theme().set_style("default_back_color", colour_of(blue));
    panel.create(w->root(), {0, 0, 400, 400});
    const auto png = solid_frames(1000, 500, {red});
    ASSERT_TRUE(panel.image().load_image(png.data(), png.size(), 1.0f));
    panel.image_size = panel.image().get_size();
    panel.update_view();
    using P = std::tuple<int, int, std::uint32_t>;
    // The 1000 x 500 picture is scaled by 0.4 to 400 x 200 and centred, so it fills rows 100..299
    // and the full width.
    EXPECT_SHOWS(*w, P{200, 99, blue}, P{200, 100, red}, P{200, 299, red}, P{200, 300, blue}, P{0, 200, red},
                 P{399, 200, red});

    // One notch forward at the centre: 440 x 220 at (-20, 90).
    point_at(*w, MulDiv(200, native(*w).dpi_x(), 96), MulDiv(200, native(*w).dpi_y(), 96));
    // 120 in the high word is one wheel notch. It enlarges 400 x 200 by a tenth about the centre,
    // which puts the picture in rows 90..309.
    SendMessageW(hwnd(*w), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(panel.displayed_size(), (_vec2<int>{440, 220}));
    EXPECT_SHOWS(*w, P{200, 89, blue}, P{200, 90, red}, P{200, 309, red}, P{200, 310, blue});
    EXPECT_TRUE(errors.empty());
}

// Adds the means to build a message popup and to run its modal loop to an end with keys queued in
// advance.
class MessagePopupOnWin32 : public ChoiceAndLayoutWidgetsOnWin32 {
protected:
    std::unique_ptr<message_popup> make(window& owner, msg_button_type type) {
        auto p = std::make_unique<message_popup>(_vec2<int>{360, 200});
        p->create(&owner, "Exit Installer", "Are you sure you want to cancel?", type);
        return p;
    }
    // Posts the keys (9 as the Tab character) and runs the modal loop; a loop still running
    // after 3 s ends with -1.
    int run(message_popup& p, std::initializer_list<int> keys) {
        // Posted, not sent, so the keys wait in the queue until show_modal starts to read
        // messages.
        for (int k : keys) {
            if (k == 9) {
                PostMessageW(hwnd(p), WM_CHAR, 9, 0);
            } else {
                PostMessageW(hwnd(p), WM_KEYDOWN, static_cast<WPARAM>(k), 0);
            }
        }
        message_popup* raw = &p;
        // -1 is none of the results the tests expect, so a popup that ignores its keys shows up as
        // a failed comparison.
        events().add_event(&p.root(), &listener, event_type::timer, [raw](const event_info&) { raw->end_modal(-1); });
        p.root().add_timer(1, 3000, true);
        const int result = p.show_modal();
        // Reached only once the modal loop has ended; the timer must not stay behind on the popup.
        p.root().remove_timer(1);
        return result;
    }
};

using MessagePopupOnDesktop = MessagePopupOnWin32;

TEST_F(MessagePopupOnDesktop, PostedKeysGiveTheModalResults) {
    auto owner = shown_window({100, 100, 500, 400});
    struct row {
        msg_button_type type;
        std::initializer_list<int> keys;
        int result;
    };
    // Results do not follow the number of Tabs: with two buttons one Tab and Enter give 0, with
    // yes_cancel_no two Tabs and Enter give 1. Escape gives 0 even when OK is the only button.
    const row rows[] = {
        {msg_buttons_ok, {VK_RETURN}, 1},           {msg_buttons_ok_cancel, {VK_RETURN}, 1},
        {msg_buttons_ok_cancel, {9, VK_RETURN}, 0}, {msg_buttons_yes_no, {9, VK_RETURN}, 0},
        {msg_buttons_yes_no, {VK_ESCAPE}, 0},       {msg_buttons_yes_cancel_no, {9, 9, VK_RETURN}, 1},
        {msg_buttons_ok, {VK_ESCAPE}, 0},
    };
    for (const row& r : rows) {
        // A new popup for each row, so no focus or timer carries over from the row before.
        auto p = make(*owner, r.type);
        EXPECT_EQ(run(*p, r.keys), r.result) << r.type << " after " << r.keys.size() << " keys";
        // The owner must accept input again after the modal loop, and the popup must be hidden
        // although its object still exists.
        EXPECT_TRUE(IsWindowEnabled(hwnd(*owner)));
        EXPECT_FALSE(IsWindowVisible(hwnd(*p)));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(MessagePopupOnDesktop, PaintsBackgroundAndButtonsWhereTheLayoutPutsThem) {
    auto owner = shown_window({100, 100, 500, 400});
    auto p = std::make_unique<message_popup>(_vec2<int>{360, 200});
    ui::theme& t = p->root().theme();
    // Styles are set before create, and the button rectangles are read right after it, before the
    // popup is shown.
    t.set_style("message_popup_back_color", colour_of(blue));
    t.set_style("button_color_normal", colour_of(red));
    t.set_style("message_popup_button_align", std::int32_t{text_align_right});
    p->create(owner.get(), "Failed to install", "Do you want to retry?", msg_buttons_yes_no);
    const ivec4 yes = p->first_button().rect(), no = p->second_button().rect();
    // Counted from the right edge: a margin of 20, the second button 100 wide, a gap of 10 and the
    // first button, also 100. That gives x = 130 and x = 240.
    ASSERT_EQ(yes.x, 360 - 200 - 10 - 20);
    ASSERT_EQ(no.x, 360 - 100 - 20);
    // Shown without a modal loop, so the test can go on to capture the screen.
    p->show(true);
    using P = std::tuple<int, int, std::uint32_t>;
    // yes.x + 104 falls in the gap between the buttons. Below the second button's top, 26 is still
    // red and 31 is background, which pins its lower edge between them.
    EXPECT_SHOWS(*p, P{5, 5, blue}, P{yes.x + 4, yes.y + 4, red}, P{no.x + 4, no.y + 26, red},
                 P{yes.x + 104, yes.y + 4, blue}, P{no.x + 4, no.y + 31, blue});
    p->show(false);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
