/*
 * Paints the two kinds of list line and turns mouse events into selection. Each constructor makes
 * the widget a listener to its own draw event, so painting enters through draw(), which asks the
 * window for its drawer and returns when there is none. The header keeps its dot as a cached
 * picture and remakes it when the accent differs. The row paints from its flags and its entry
 * pointer, and tells its owner when the mouse enters.
 */
#include "plugin/palette/result_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

using kdsdk::ui::events;

// The dot: radius 3 around (22.5, 10.5), drawn as a 7 x 7 unit picture at (19, 7). It is made
// at four pixels per unit and sampled four times per pixel each way, so its edge is smooth at
// any DPI.
constexpr int dot_units = 7;
constexpr int dot_pixels_per_unit = 4;
constexpr ivec4 dot_rect{19, 7, dot_units, dot_units};

void paint_dot(ui::bitmap& dot, vec4 c) {
    const int size = dot_units * dot_pixels_per_unit;
    dot.create({size, size}, 0);
    // A failed create leaves the picture unloaded. HeaderSlot::draw tests is_loaded, so its next
    // paint tries again.
    if (!dot.is_loaded()) return;
    const ui::pixel_lock lock = dot.lock_pixels();
    // In the 28-pixel picture the centre is at 14 and the radius is 12, which leaves 2 clear
    // pixels on each side.
    const float centre = 3.5f * dot_pixels_per_unit, radius = 3.0f * dot_pixels_per_unit;
    constexpr int samples = 4;
    for (int y = 0; y < lock.height; ++y) {
        std::uint8_t* row = lock.data + static_cast<std::size_t>(y) * lock.stride;
        for (int x = 0; x < lock.width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Sample points lie at 0.125, 0.375, 0.625 and 0.875 of the pixel, symmetric
                    // about its middle, so the dot is not shifted.
                    const float dx = x + (sx + 0.5f) / samples - centre;
                    const float dy = y + (sy + 0.5f) / samples - centre;
                    inside += dx * dx + dy * dy <= radius * radius;
                }
            }
            // Premultiplied B, G, R, A.
            const float a = c.a * static_cast<float>(inside) / (samples * samples);
            // Clamping comes first because a component outside 0 to 1 would wrap in the 8-bit
            // cast. With an opaque accent and 8 of 16 samples inside, a is 0.5 and the alpha byte
            // 128.
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            row[4 * x + 0] = byte(c.b * a);
            row[4 * x + 1] = byte(c.g * a);
            row[4 * x + 2] = byte(c.r * a);
            row[4 * x + 3] = byte(a);
        }
    }
    dot.unlock_pixels(lock);
}

}  // namespace

HeaderSlot::HeaderSlot(std::string_view title_, vec4 accent) : title(title_), accent_color(accent) {
    set_name("HeaderSlot");
    events().add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
}

HeaderSlot::~HeaderSlot() = default;

void HeaderSlot::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    const int w = rect().w, h = rect().h;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});
    if (accent_color.a > 0) {
        // The colour is the cache key: accent_color is public and may change after the first
        // paint.
        if (!dot_.is_loaded() || !(dot_color_ == accent_color)) {
            paint_dot(dot_, accent_color);
            dot_color_ = accent_color;
        }
        d->draw_image(dot_rect, dot_, true);
    }
    d->set_text_font("Arial", 10, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(text_color);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    d->draw_text({34, 2, w - 4, h - 4}, title);
}

EffectSlot::EffectSlot(EffectsPopupInterface* owner_, bool menu_enabled_) : owner(owner_), menu_enabled(menu_enabled_) {
    set_name("EffectSlot");
    events().add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    events().add_event(this, this, ui::event_type::mouse_enter, [this](const ui::event_info&) { hover(true); });
    events().add_event(this, this, ui::event_type::mouse_leave, [this](const ui::event_info&) { hover(false); });
    events().add_event(this, this, ui::event_type::mouse_up, [this](const ui::event_info& e) { show_menu(e); });
}

EffectSlot::~EffectSlot() = default;

void EffectSlot::hover(bool inside) {
    highlighted = inside;
    update();
    // Leaving keeps the row selected: Enter still chooses it.
    if (inside && owner) owner->select_slot(this);
}

void EffectSlot::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    const int w = rect().w, h = rect().h;
    // Leaving clears highlighted, so menu_open is what keeps the row lit while its menu is up.
    const bool lit = highlighted || menu_open;
    if (lit) {
        d->set_brush_color(effect && effect->is_preset ? preset_highlight_color : effect_highlight_color);
    } else {
        d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    }
    d->draw_rect({0, 0, w, h});
    // Tested after the fill, so a row without an entry still covers its area with a plain ground.
    if (!effect) return;
    d->set_text_font("Arial", 14, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(lit ? vec4{1, 1, 1, 1} : text_color);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    d->draw_text({42, 2, w - 4, h - 4}, effect->name);
}

}  // namespace quorix
