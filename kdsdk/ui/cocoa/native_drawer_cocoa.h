#pragma once
// The Cocoa drawer: draws into the current graphics context of the view's drawRect:, which
// AppKit has flipped (top-down) and clipped to the dirty area. Text goes through string drawing
// and, for formatted ranges, the text system. Drop shadows, gradients, clipped text and caret
// positions exist only on Windows and stop with an assertion. Include from .mm files only.

#import <AppKit/AppKit.h>

#include <vector>

#include "kdsdk/ui/native_drawer.h"

namespace kdsdk::ui::cocoa {

// A font of the shared font manager: weight 5 for normal, 8 for bold, 2 for light; italic
// style adds the italic trait. A family the machine does not have gives the system font of
// that size with the same traits. Autoreleased.
NSFont* font_of(std::string_view family_utf8, float size, font_weight weight, font_style style);

class cocoa_drawer : public native_drawer {
public:
    cocoa_drawer();
    ~cocoa_drawer() override;

    void set_brush_color(const vec4& colour) override { brush_color_ = colour; }
    void set_pen_color(const vec4& colour, float width) override;
    void set_pen_style(pen_style style, draw_aliasing aliasing) override;
    void set_text_color(const vec4& colour) override { text_color_ = colour; }
    void set_text_font(std::string_view family_utf8, float size, font_weight weight, font_style style, bool underline,
                       draw_aliasing aliasing) override;
    void set_text_format(text_align align, text_valign valign) override;

    void draw_rect(const ivec4& rect) override;
    // The frame lies inside the rect, as on Windows.
    void draw_rect_border(const ivec4& rect) override;
    // Dotted for pen style 1, solid otherwise (there is no dashed style here).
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
    // The update rect is not used: AppKit has clipped the context to the dirty area already.
    void start_draw(widget& w, const ivec4& update_ltrb) override;
    void end_draw() override;

    NSFont* font() const { return font_; }

private:
    // Paragraph style, text colour, font and underline: the attributes of every text.
    NSDictionary* text_attributes() const;
    // The text system over the text, the base attributes and each range's font and underline.
    NSTextStorage* formatted_storage(NSString* text, const std::vector<text_full_format>& ranges) const;
    void draw_rep(native_bitmap& image, NSRect destination, NSRect from);

    std::vector<widget*> draw_stack_;
    vec4 text_color_;
    NSFont* font_ = nil;  // retained
    int underline_ = 0;
    vec4 brush_color_;
    vec4 pen_color_;
    float pen_width_ = 0;
    text_align text_align_ = text_align_left;
    text_valign text_valign_ = text_valign_top;
    pen_style pen_style_ = pen_style_solid;
    draw_aliasing pen_aliasing_ = draw_aliased;
    draw_aliasing text_aliasing_ = draw_aliased;
};

}  // namespace kdsdk::ui::cocoa
