// Widgets drawn by the Direct2D drawer into a WIC bitmap whose pixels are read back. Windows,
// input and time stay headless; only drawing and bitmaps are the real backend.

#include <gtest/gtest.h>

#include <windows.h>

#include <wincodec.h>

#include <cstdlib>
#include <memory>

#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/scroll_bar.h"
#include "kdsdk/ui/win32/bitmap_win32.h"
#include "kdsdk/ui/win32/native_drawer_win32.h"
#include "kdsdk/win32/com_ptr.h"

namespace kdsdk::ui::testing {
namespace {

using kdsdk::win32::com_ptr;

struct rgb {
    int r, g, b;
};

// The headless platform with every window drawing into one 400 x 400 WIC bitmap.
class wic_platform : public headless::platform {
public:
    wic_platform() {
        com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory_.put()))) ||
            FAILED(factory_->CreateBitmap(400, 400, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, canvas_.put()))) {
            ADD_FAILURE() << "no WIC bitmap";
        }
    }
    ~wic_platform() override {
        canvas_.reset();
        factory_.reset();
        if (SUCCEEDED(com_)) CoUninitialize();
    }
    std::unique_ptr<native_drawer> make_drawer(native_window&) override {
        return std::make_unique<win32::win32_drawer>(canvas_.get());
    }
    std::unique_ptr<native_bitmap> make_bitmap() override { return win32::make_win32_bitmap(); }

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
    HRESULT com_ = E_FAIL;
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
    void repaint() {
        win.root().update(true);
        host.dispatch_all();
    }
    void move(_vec2<int> p) { host.post_mouse_move(win, p), host.dispatch_all(); }
    void down(_vec2<int> p) { host.post_mouse_down(win, p), host.dispatch_all(); }
    void up(_vec2<int> p) { host.post_mouse_up(win, p), host.dispatch_all(); }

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
    for (auto [x, y] : {std::pair{12, 12}, {30, 20}, {47, 27}}) EXPECT_TRUE(close_to(host.at(x, y), frame_colour(0))) << x;
    move({30, 20});
    repaint();
    for (auto [x, y] : {std::pair{12, 12}, {30, 20}, {47, 27}}) EXPECT_TRUE(close_to(host.at(x, y), frame_colour(1))) << x;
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
