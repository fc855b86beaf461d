/*
 * Forwards painting calls to the backend it owns and answers some empty-text cases itself.
 * Colours, pens, fonts and text format are not cached here, so a setter repeated with the same
 * value still reaches the backend. draw_rect and draw_line take no colour, so it has to be set
 * beforehand. start_draw and end_draw are passed on without tracking, which leaves pairing them to
 * the caller.
 */
#pragma once
// Everything a widget paints goes through its window's drawer, a thin facade over the
// platform's native_drawer (native_drawer.h documents each operation).

#include <memory>
#include <string_view>
#include <vector>

#include "kdsdk/ui/native_drawer.h"

namespace kdsdk::ui {

class bitmap;

class drawer {
public:
    // Takes ownership; the pointer must not be null, since the methods dereference it unchecked.
    explicit drawer(std::unique_ptr<native_drawer> impl) : impl_(std::move(impl)) {}

    // The reference is valid only while this drawer lives.
    native_drawer& native() { return *impl_; }

    void set_brush_color(const vec4& c) { impl_->set_brush_color(c); }
    void set_pen_color(const vec4& c, float width) { impl_->set_pen_color(c, width); }
    void set_pen_style(pen_style s, draw_aliasing a) { impl_->set_pen_style(s, a); }
    void set_text_color(const vec4& c) { impl_->set_text_color(c); }
    void set_text_font(std::string_view family, float size, font_weight weight, font_style style,
                       bool underline = false, draw_aliasing aliasing = draw_aliased) {
        impl_->set_text_font(family, size, weight, style, underline, aliasing);
    }
    void set_text_format(text_align a, text_valign v) { impl_->set_text_format(a, v); }
    void draw_rect(const ivec4& r) { impl_->draw_rect(r); }
    void draw_rect_border(const ivec4& r) { impl_->draw_rect_border(r); }
    void draw_line(_vec2<int> from, _vec2<int> to) { impl_->draw_line(from, to); }
    void draw_gradient(const ivec4& r, const vec4& top, const vec4& bottom) { impl_->draw_gradient(r, top, bottom); }
    // The image forms draw nothing for a bitmap that is not loaded.
    void draw_image(_vec2<int> at, bitmap& image);
    void draw_image(const ivec4& rect, bitmap& image, bool stretch);
    void draw_image(_vec2<int> at, bitmap& image, const ivec4& source);
    void draw_text(const ivec4& rect, std::string_view text, const std::vector<text_full_format>& ranges = {}) {
        if (!text.empty()) impl_->draw_text(rect, text, ranges);
    }
    _vec2<int> calc_text_size(std::string_view text, _vec2<int> maximum = {0, 0},
                              const std::vector<text_full_format>& ranges = {}) {
        // Empty text measures {0, 0} without asking the backend, so it has no line height either;
        // a caller that needs the height of a blank line must measure some non-empty text.
        return text.empty() ? _vec2<int>{0, 0} : impl_->calc_text_size(text, maximum, ranges);
    }
    void draw_text_clipped(const ivec4& layout, const ivec4& clip, std::string_view text) {
        if (!text.empty()) impl_->draw_text_clipped(layout, clip, text);
    }
    // Empty text is not filtered here, unlike in the drawing and measuring calls: the backend
    // decides what positions it yields.
    std::vector<float> get_caret_positions(std::string_view text) { return impl_->get_caret_positions(text); }
    void draw_shadow(const ivec4& rect, _vec2<int> offset, std::uint32_t size) {
        impl_->draw_shadow(rect, offset, size);
    }
    void start_draw(widget& w, const ivec4& update_ltrb) { impl_->start_draw(w, update_ltrb); }
    void end_draw() { impl_->end_draw(); }

private:
    std::unique_ptr<native_drawer> impl_;
};

}  // namespace kdsdk::ui
