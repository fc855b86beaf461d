#pragma once
// The Win32 drawer: Direct2D primitives and DirectWrite text in 96-DPI units. It paints a
// window's client area through an HWND render target (Direct2D scales to the system DPI), or
// any WIC bitmap, which is how off-screen pictures are drawn and how tests read pixels back.
//
// The render target and the resources made on it (brushes, gradient stops, device copies of
// bitmaps) are device resources: when Direct2D reports the device lost at the end of a paint,
// all of them are made again and the window repainted.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include "kdsdk/ui/native_drawer.h"
#include "kdsdk/ui/win32/bitmap_win32.h"
#include "kdsdk/win32/com_ptr.h"

namespace kdsdk::ui::win32 {

using kdsdk::win32::com_ptr;

class win32_drawer : public native_drawer {
public:
    // Paints the client area of a window. Throws kd_exception when Direct2D or DirectWrite
    // cannot start.
    explicit win32_drawer(HWND hwnd);
    // Paints a 32bpp PBGRA WIC bitmap, one unit per pixel.
    explicit win32_drawer(IWICBitmap* target);
    ~win32_drawer() override;

    void set_brush_color(const vec4& colour) override;
    void set_pen_color(const vec4& colour, float width) override;
    void set_pen_style(pen_style style, draw_aliasing aliasing) override;
    void set_text_color(const vec4& colour) override;
    void set_text_font(std::string_view family_utf8, float size, font_weight weight, font_style style, bool underline,
                       draw_aliasing aliasing) override;
    void set_text_format(text_align align, text_valign valign) override;

    void draw_rect(const ivec4& rect) override;
    void draw_rect_border(const ivec4& rect) override;
    void draw_line(_vec2<int> from, _vec2<int> to) override;
    void draw_gradient(const ivec4& rect, const vec4& top, const vec4& bottom) override;
    void draw_image(_vec2<int> at, native_bitmap& image) override;
    void draw_image(const ivec4& rect, native_bitmap& image, bool stretch) override;
    void draw_image(_vec2<int> at, native_bitmap& image, const ivec4& source) override;
    void draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>& ranges) override;
    _vec2<int> calc_text_size(std::string_view utf8, _vec2<int> maximum,
                              const std::vector<text_full_format>& ranges) override;
    void draw_text_clipped(const ivec4& layout, const ivec4& clip, std::string_view utf8) override;
    std::vector<float> get_caret_positions(std::string_view utf8) override;
    void draw_shadow(const ivec4& rect, _vec2<int> offset, std::uint32_t size) override;

    void start_draw(widget& w, const ivec4& update_ltrb) override;
    // Never throws: it runs while a paint unwinds.
    void end_draw() override;

    // The window's client area changed to this many device pixels.
    void resize(UINT width, UINT height);
    // What EndDraw answered. D2DERR_RECREATE_TARGET makes the render target and every device
    // resource anew (bitmaps make their device copies again on use) and invalidates the whole window so it is painted
    // again. Never throws: if the target cannot be made now, the next start_draw tries again.
    void handle_end_draw_result(HRESULT result) noexcept;

    // Null while a lost device could not be replaced yet.
    ID2D1RenderTarget* render_target() const { return target_.get(); }
    ID2D1Factory* d2d_factory() const { return d2d_factory_.get(); }
    IDWriteFactory* write_factory() const { return write_factory_.get(); }
    // How many render targets this drawer has made (1 until a device is lost).
    int target_generation() const { return target_generation_; }
    bool drawing() const { return !draw_stack_.empty(); }

    // The bitmaps holding a device copy for the current render target.
    const device_bitmap_cache& bitmap_cache() const { return bitmaps_; }

private:
    void create_factory_resources();
    // Render target, brushes in their current colours, the shadow's stops. Throws kd_exception.
    void create_device_resources();
    void release_device_resources() noexcept;
    ID2D1RenderTarget& target() const;
    ID2D1Bitmap* device_bitmap(native_bitmap& image);
    // A text layout with the whole-text font of the drawer; null when it cannot be made.
    com_ptr<IDWriteTextLayout> make_layout(const std::wstring& text, float max_width, float max_height,
                                           bool with_underline);
    // Fonts (and, for drawing, colours) of the ranges; the brushes must live until drawn.
    void apply_ranges(IDWriteTextLayout& layout, const std::vector<text_full_format>& ranges, bool colours,
                      std::vector<com_ptr<ID2D1SolidColorBrush>>& brushes);
    ID2D1StrokeStyle* pen_stroke() const;
    void begin_pen();
    void end_pen();
    void fill_with_gradient(const D2D1_RECT_F& area, ID2D1Brush* brush);

    HWND hwnd_ = nullptr;
    // Makes the render target, for the window or the bitmap.
    std::function<HRESULT(ID2D1Factory&, com_ptr<ID2D1RenderTarget>&)> make_target_;
    com_ptr<ID2D1Factory> d2d_factory_;
    com_ptr<IDWriteFactory> write_factory_;
    com_ptr<ID2D1RenderTarget> target_;
    // The same target as an HWND target, for resizing; null for a bitmap's target.
    com_ptr<ID2D1HwndRenderTarget> hwnd_target_;
    com_ptr<ID2D1SolidColorBrush> fill_brush_;
    com_ptr<ID2D1SolidColorBrush> text_brush_;
    com_ptr<ID2D1SolidColorBrush> pen_brush_;
    com_ptr<ID2D1SolidColorBrush> shadow_fill_brush_;
    com_ptr<ID2D1GradientStopCollection> shadow_stops_;
    com_ptr<ID2D1StrokeStyle> dotted_stroke_;
    com_ptr<ID2D1StrokeStyle> dashed_stroke_;
    com_ptr<IDWriteTextFormat> text_format_;
    PAINTSTRUCT paint_{};
    bool painting_ = false;
    int target_generation_ = 0;

    vec4 fill_colour_{0, 0, 0, 1};
    vec4 text_colour_{1, 1, 1, 1};
    vec4 pen_colour_{1, 1, 1, 1};
    DWRITE_FONT_WEIGHT font_weight_ = DWRITE_FONT_WEIGHT_NORMAL;
    DWRITE_FONT_STYLE font_style_ = DWRITE_FONT_STYLE_NORMAL;
    std::wstring font_family_;
    float font_size_ = 12.0f;
    bool underline_ = false;
    float pen_width_ = 1.0f;
    pen_style pen_style_ = pen_style_solid;
    draw_aliasing pen_aliasing_ = draw_aliased;
    draw_aliasing text_aliasing_ = draw_aliased;

    std::vector<widget*> draw_stack_;
    _vec2<int> offset_{0, 0};
    // After target_: the copies go before the target they were made on.
    device_bitmap_cache bitmaps_;
};

}  // namespace kdsdk::ui::win32
