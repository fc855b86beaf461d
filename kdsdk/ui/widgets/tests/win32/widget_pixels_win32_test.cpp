// Widgets drawn by the Direct2D drawer into a WIC bitmap whose pixels are read back. The
// windows are real Win32 windows fed real mouse messages; only the drawing target (the bitmap,
// not the screen) and the pointer position (the test's, not the session's) are the test's.

#include <gtest/gtest.h>

#include <windows.h>

#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/widgets/flow_panel.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/scroll_bar.h"
#include "kdsdk/ui/widgets/text_label.h"
#include "kdsdk/ui/win32/bitmap_win32.h"
#include "kdsdk/ui/win32/native_drawer_win32.h"
#include "kdsdk/ui/win32/native_window_win32.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"
#include "kdsdk/win32/com_ptr.h"

namespace kdsdk::ui::testing {
namespace {

using kdsdk::win32::com_ptr;

struct rgb {
    int r, g, b;
};

// The Win32 platform with every window drawing into one 400 x 400 WIC bitmap, and a pointer
// the test places.
class wic_platform : public win32::platform {
public:
    wic_platform() {
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory_.put()))) ||
            FAILED(
                factory_->CreateBitmap(400, 400, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, canvas_.put()))) {
            ADD_FAILURE() << "no WIC bitmap";
        }
    }
    ~wic_platform() override {
        canvas_.reset();
        factory_.reset();
    }
    std::unique_ptr<native_drawer> make_drawer(native_window&) override {
        return std::make_unique<win32::win32_drawer>(canvas_.get());
    }
    _vec2<int> cursor_position() override { return pointer_; }
    void place_pointer(_vec2<int> screen) { pointer_ = screen; }

    // The brightest red channel in a rect: white text on black shows where it was drawn.
    int brightest(int x, int y, int w, int h) const {
        int best = 0;
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) best = std::max(best, at(i, j).r);
        }
        return best;
    }

    rgb at(int x, int y) const {
        WICRect r{x, y, 1, 1};
        com_ptr<IWICBitmapLock> lock;
        if (FAILED(canvas_->Lock(&r, WICBitmapLockRead, lock.put()))) return {-1, -1, -1};
        UINT size = 0;
        BYTE* data = nullptr;
        if (FAILED(lock->GetDataPointer(&size, &data)) || !data || size < 4) return {-1, -1, -1};
        return {data[2], data[1], data[0]};
    }

private:
    _vec2<int> pointer_{0, 0};
    com_ptr<IWICImagingFactory> factory_;
    com_ptr<IWICBitmap> canvas_;
};

::testing::AssertionResult close_to(rgb got, rgb want) {
    if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

vec4 colour_of(rgb c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

class WidgetPixels : public ::testing::Test {
protected:
    WidgetPixels() {
        win.create("pixels", {0, 0, 400, 400}, 0);
        win.show(true);
    }
    // The window paints its invalid area at once (WM_PAINT through UpdateWindow).
    void repaint() { win.root().update(true); }
    // Mouse messages at a client point in 96-DPI units, the pointer placed there first. The
    // first move only starts the window's tracking.
    void move(_vec2<int> p) {
        if (!win.mouse_tracked()) send(WM_MOUSEMOVE, 0, p);
        send(WM_MOUSEMOVE, 0, p);
    }
    void down(_vec2<int> p) { send(WM_LBUTTONDOWN, MK_LBUTTON, p); }
    void up(_vec2<int> p) { send(WM_LBUTTONUP, 0, p); }
    void send(UINT message, WPARAM keys, _vec2<int> p) {
        auto& native = static_cast<win32::win32_window&>(win.native());
        POINT at{MulDiv(p.x, native.dpi_x(), 96), MulDiv(p.y, native.dpi_y(), 96)};
        const LPARAM client = MAKELPARAM(at.x, at.y);
        ClientToScreen(native.hwnd(), &at);
        host.place_pointer({at.x, at.y});
        SendMessageW(native.hwnd(), message, keys, client);
    }

    wic_platform host;
    window win;
};

// Frame f of the sprite: a distinct colour per state.
rgb frame_colour(int f) { return {20 + 25 * f, 200 - 20 * f, 100}; }

TEST_F(WidgetPixels, ButtonShowsTheFaceAndSpriteFrameOfEachState) {
    std::vector<std::uint8_t> rgba;
    for (int f = 0; f < 8; ++f) {
        for (int i = 0; i < 64; ++i) {
            const rgb c = frame_colour(f);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b), 255});
        }
    }
    const auto png = encode_png(8, 64, true, rgba.data());
    const rgb normal{200, 0, 0}, hover{0, 200, 0}, toggled{0, 0, 200}, hover_frame{255, 255, 0};

    generic_button btn(true);
    btn.create(win.root(), {10, 10, 40, 20});
    auto& t = btn.theme();
    t.set_style("button_back_image", image_stream{png.data(), png.size(), 8, 1.0f});
    t.set_style("button_color_normal", colour_of(normal));
    t.set_style("button_color_hover", colour_of(hover));
    t.set_style("button_color_toggle", colour_of(toggled));
    t.set_style("button_border_color_hover", colour_of(hover_frame));
    // The sprite sits centred: (10 + 16, 10 + 6) to (34, 24); the face shows at (12, 12).
    auto check = [&](rgb face, int frame, const char* state) {
        repaint();
        EXPECT_TRUE(close_to(host.at(12, 12), face)) << state;
        EXPECT_TRUE(close_to(host.at(30, 20), frame_colour(frame))) << state;
        EXPECT_TRUE(close_to(host.at(26, 16), frame_colour(frame))) << state;
        EXPECT_TRUE(close_to(host.at(25, 20), face)) << state;  // just left of the sprite
    };
    check(normal, 0, "normal");
    move({30, 20});
    check(hover, 1, "hover");
    EXPECT_TRUE(close_to(host.at(10, 10), hover_frame));
    EXPECT_TRUE(close_to(host.at(49, 29), hover_frame));
    down({30, 20});
    check(hover, 3, "pressed");
    up({30, 20});
    check(toggled, 5, "toggled, hover");
    move({200, 200});
    check(toggled, 4, "toggled");
    btn.enable(false);
    check(toggled, 6, "toggled, disabled");
}

TEST_F(WidgetPixels, StretchedSpriteFrameCoversTheWholeButton) {
    std::vector<std::uint8_t> rgba;
    for (int f = 0; f < 2; ++f) {
        const rgb c = frame_colour(f);
        for (int i = 0; i < 64; ++i) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b), 255});
        }
    }
    const auto png = encode_png(8, 16, true, rgba.data());
    generic_button btn(false);
    btn.create(win.root(), {10, 10, 40, 20});
    btn.theme().set_style("button_back_image", image_stream{png.data(), png.size(), 2, 1.0f});
    btn.theme().set_style("button_back_image_strech", true);
    btn.theme().set_style("button_border_color_hover", vec4{0, 0, 0, 0});
    repaint();
    for (auto [x, y] : {std::pair{12, 12}, {30, 20}, {47, 27}})
        EXPECT_TRUE(close_to(host.at(x, y), frame_colour(0))) << x;
    move({30, 20});
    repaint();
    for (auto [x, y] : {std::pair{12, 12}, {30, 20}, {47, 27}})
        EXPECT_TRUE(close_to(host.at(x, y), frame_colour(1))) << x;
}

TEST_F(WidgetPixels, FocusedButtonFramesInTheFocusColourAndADisabledOneShowsItsFrame) {
    std::vector<std::uint8_t> rgba;
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 64; ++i) {
            const rgb c = frame_colour(f);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b), 255});
        }
    }
    const auto png = encode_png(8, 32, true, rgba.data());
    const rgb face{200, 0, 0}, normal_frame{0, 0, 255}, focus_frame{255, 255, 0};
    generic_button btn(false);
    btn.create(win.root(), {10, 10, 40, 20});
    auto& t = btn.theme();
    t.set_style("button_back_image", image_stream{png.data(), png.size(), 4, 1.0f});
    t.set_style("button_color_normal", colour_of(face));
    t.set_style("button_border_color_normal", colour_of(normal_frame));
    t.set_style("button_border_color_focus", colour_of(focus_frame));
    repaint();
    for (int x = 10; x < 50; ++x) EXPECT_TRUE(close_to(host.at(x, 10), normal_frame)) << x;

    // Focused: the frame takes the focus colour. Wine draws dotted strokes solid, so the row
    // may show no gaps between the dots; where it has them, they show the face.
    btn.focus();
    repaint();
    int dots = 0;
    for (int x = 10; x < 50; ++x) {
        const rgb c = host.at(x, 10);
        if (close_to(c, focus_frame)) {
            ++dots;
        } else {
            EXPECT_TRUE(close_to(c, face)) << x;
        }
    }
    EXPECT_GE(dots, 20);
    EXPECT_TRUE(close_to(host.at(30, 20), frame_colour(0)));

    btn.enable(false);
    repaint();
    EXPECT_TRUE(close_to(host.at(30, 20), frame_colour(2)));
}

// The panels and the label on the real drawer: fills, a 2-unit frame, a column's layout over
// its parent, and label text where its alignment and opacity put it.
TEST_F(WidgetPixels, PanelsAndLabelDrawWhereTheirLayoutPutsThem) {
    const rgb red{220, 0, 0}, blue{0, 0, 220}, green{0, 160, 0}, white{255, 255, 255}, black{0, 0, 0};
    generic_panel framed;
    framed.theme().set_style("default_back_color", colour_of(blue));
    framed.theme().set_style("default_border_color", colour_of(red));
    framed.theme().set_style("default_border_width", 2.0f);
    framed.create(win.root(), {10, 200, 100, 50});

    // A column that follows its 60 x 150 holder and fits its children, which keep their width.
    generic_panel holder, a, b, c;
    holder.theme().set_style("default_back_color", colour_of(green));
    holder.create(win.root(), {150, 200, 60, 150});
    flow_panel column(scroll_vertical, true, true, false);
    column.create(holder, {0, 0, 0, 0});
    for (auto [child, colour, length] : {std::tuple{&a, red, 20}, {&b, blue, 30}, {&c, white, 40}}) {
        child->theme().set_style("default_back_color", colour_of(colour));
        child->create(column, {0, 0, 20, length});
    }
    column.update_layout();

    text_label label;
    label.theme().set_style("default_back_color", colour_of(black));
    label.theme().set_style("label_font_size", 20.0f);
    label.theme().set_style("label_text_valign", std::int32_t{text_valign_top});
    label.create(win.root(), {10, 300, 120, 60});
    label.set_text("MM");

    repaint();
    EXPECT_TRUE(close_to(host.at(10, 200), red));
    EXPECT_TRUE(close_to(host.at(11, 201), red));
    EXPECT_TRUE(close_to(host.at(12, 202), blue));
    EXPECT_TRUE(close_to(host.at(108, 248), red));
    EXPECT_TRUE(close_to(host.at(109, 249), red));
    EXPECT_TRUE(close_to(host.at(107, 247), blue));

    EXPECT_TRUE(close_to(host.at(155, 219), red));
    EXPECT_TRUE(close_to(host.at(155, 220), blue));
    EXPECT_TRUE(close_to(host.at(155, 249), blue));
    EXPECT_TRUE(close_to(host.at(155, 250), white));
    EXPECT_TRUE(close_to(host.at(155, 289), white));
    EXPECT_TRUE(close_to(host.at(155, 290), green));  // the column ends at 90
    EXPECT_TRUE(close_to(host.at(175, 210), green));  // and shows its parent beside the children

    // Left and top: the text in the label's top-left part only.
    EXPECT_GT(host.brightest(12, 302, 58, 28), 200);
    EXPECT_EQ(host.brightest(72, 302, 56, 56), 0);
    EXPECT_EQ(host.brightest(12, 335, 116, 23), 0);
    // An alignment out of range centres; bottom moves it down.
    label.theme().set_style("label_text_align", std::int32_t{7});
    label.theme().set_style("label_text_valign", std::int32_t{text_valign_bottom});
    repaint();
    EXPECT_EQ(host.brightest(12, 302, 20, 56), 0);
    EXPECT_EQ(host.brightest(108, 302, 20, 56), 0);
    EXPECT_EQ(host.brightest(12, 302, 116, 23), 0);
    EXPECT_GT(host.brightest(32, 332, 76, 26), 200);
    // Disabled: half opacity, whatever the colour's own alpha.
    label.enable(false);
    repaint();
    const int half = host.brightest(32, 332, 76, 26);
    EXPECT_GT(half, 100);
    EXPECT_LT(half, 160);
}

TEST_F(WidgetPixels, ScrollThumbSitsWhereTheValuePutsIt) {
    const rgb track{10, 10, 10}, thumb{0, 220, 0};
    widget viewport, panel;
    viewport.create(win.root(), {0, 0, 50, 300});
    panel.create(viewport, {0, 0, 50, 1000});
    scroll_bar bar(scroll_vertical, false);
    bar.theme().set_style("scroll_min_size", 20);
    bar.theme().set_style("scroll_back_color", colour_of(track));
    bar.theme().set_style("scroll_bar_back_color", colour_of(thumb));
    bar.create(win.root(), {60, 0, 12, 300});
    bar.set_scroll_panel(&panel);

    auto thumb_rows = [&](int first, int last) {
        repaint();
        EXPECT_TRUE(close_to(host.at(61, first - 1), track)) << first;
        EXPECT_TRUE(close_to(host.at(61, first), thumb)) << first;
        EXPECT_TRUE(close_to(host.at(70, last), thumb)) << last;
        EXPECT_TRUE(close_to(host.at(70, last + 1), track)) << last;
    };
    repaint();
    EXPECT_TRUE(close_to(host.at(61, 0), thumb));
    EXPECT_TRUE(close_to(host.at(61, 19), thumb));
    EXPECT_TRUE(close_to(host.at(61, 20), track));
    bar.set_value(350, false);  // thumb at 140
    thumb_rows(140, 159);
    // Dragging it by 50 units moves the panel by 125 (snapped to 470) and the thumb to 188.
    down({66, 150});
    move({66, 200});
    up({66, 200});
    EXPECT_EQ(panel.rect().y, -470);
    thumb_rows(188, 207);
}

}  // namespace
}  // namespace kdsdk::ui::testing
