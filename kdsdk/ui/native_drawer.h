#pragma once
// The platform seam, drawing half: what a window's drawer does on one platform. Coordinates
// are 96-DPI units; the backend scales. The drawer keeps pen, brush, text colour, font and
// alignment as state; primitives use the current state.

#include <cstdint>
#include <string_view>
#include <vector>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class native_bitmap;
class widget;

class native_drawer {
public:
    native_drawer() = default;
    native_drawer(const native_drawer&) = delete;
    native_drawer& operator=(const native_drawer&) = delete;
    // Drops the device bitmaps this drawer made in every bitmap that holds one.
    virtual ~native_drawer() = default;

    virtual void set_brush_color(const vec4& colour) = 0;
    virtual void set_pen_color(const vec4& colour, float width) = 0;
    virtual void set_pen_style(pen_style style, draw_aliasing aliasing) = 0;
    virtual void set_text_color(const vec4& colour) = 0;
    virtual void set_text_font(std::string_view family_utf8, float size, font_weight weight, font_style style,
                               bool underline, draw_aliasing aliasing) = 0;
    // Out-of-range values centre.
    virtual void set_text_format(text_align align, text_valign valign) = 0;

    // Fills (x, y, x + w, y + h).
    virtual void draw_rect(const ivec4& rect) = 0;
    // Outline inset by half the pen width: a 1-unit pen lights the outermost pixel ring.
    virtual void draw_rect_border(const ivec4& rect) = 0;
    // Offset by the fractional part of half the pen width so 1-unit lines are crisp.
    virtual void draw_line(_vec2<int> from, _vec2<int> to) = 0;
    // Vertical two-colour gradient over the rect.
    virtual void draw_gradient(const ivec4& rect, const vec4& top, const vec4& bottom) = 0;
    // The bitmap at its natural size (pixels / scale). Only called for loaded bitmaps.
    virtual void draw_image(_vec2<int> at, native_bitmap& image) = 0;
    // Stretched into the rect, or fitted and centred (integer halves) when stretch is false.
    virtual void draw_image(const ivec4& rect, native_bitmap& image, bool stretch) = 0;
    // The source rect (96-DPI units of the bitmap) drawn at its size.
    virtual void draw_image(_vec2<int> at, native_bitmap& image, const ivec4& source) = 0;
    // Laid out in the rect with the current font, colour and alignment, wrapped at words;
    // ranges override font and colour. Nothing for an empty text.
    virtual void draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>& ranges) = 0;
    // (trunc(width including trailing spaces + 1), trunc(height + 1)); a maximum of 0 means
    // unbounded on that axis; (0, 0) for an empty text.
    virtual _vec2<int> calc_text_size(std::string_view utf8, _vec2<int> maximum,
                                      const std::vector<text_full_format>& ranges) = 0;
    // Text laid out in one rect and drawn clipped to another.
    virtual void draw_text_clipped(const ivec4& layout, const ivec4& clip, std::string_view utf8) = 0;
    // 0.0 followed by the advance width of each UTF-16 unit of the text (a unit inside a
    // cluster, such as the second half of a surrogate pair, has width 0).
    virtual std::vector<float> get_caret_positions(std::string_view utf8) = 0;
    // Soft drop shadow of a widget rect: opaque 0.3 size inside its edge, fading out to 0.7
    // size outside it.
    virtual void draw_shadow(const ivec4& rect, _vec2<int> offset, std::uint32_t size) = 0;

    // The window's draw pass brackets each widget. The outermost start_draw begins the
    // platform paint; each clips to the update rect (left, top, right, bottom in client
    // coordinates) and to the widget's area and moves the origin to the widget's absolute
    // position. The outermost end_draw ends the paint.
    virtual void start_draw(widget& w, const ivec4& update_ltrb) = 0;
    virtual void end_draw() = 0;
};

}  // namespace kdsdk::ui
