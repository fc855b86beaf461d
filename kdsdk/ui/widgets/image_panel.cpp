/*
 * Turns wheel and drag input into a zoom and a pan offset; update_view then derives displayed_ and
 * draw_position_, with which draw paints. wheel and drag only propose values: update_view clamps
 * the zoom and pulls the offset back before notify_view_changed publishes them, so that order must
 * stay. update_view itself raises no event, so a listener can copy a view into another panel
 * without starting a loop.
 */
#include "kdsdk/ui/widgets/image_panel.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// One axis of update_view: centred when the image fits, else kept against the panel's edges.
void place_axis(int panel, int shown, int& offset, int& position) {
    // u is the position that centres the image, negative when it is larger than the panel. Panel
    // 100 and shown 40 give u = 30 and offset 0. Shown 300 gives u = -100: an offset of 120 would
    // put the left edge at 20, so position becomes 0 and offset 100; an offset of -150 would end
    // the image at 50, so position becomes -200 and offset -100.
    const int u = (panel - shown) / 2;
    position = offset + u;
    if (shown <= panel) {
        position = u;
        offset = 0;
    } else if (position > 0) {
        position = 0;
        offset = -u;
    } else if (position + shown < panel) {
        offset = u;
        position = panel - shown;
    }
}

}  // namespace

image_panel::image_panel() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::mouse_wheel,
                 [this](const event_info& e) { wheel(unpack_double(e.parameter)); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info& e) { press(e.parameter); });
    ev.add_event(this, this, event_type::mouse_move, [this](const event_info&) { drag(); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info& e) { release(e.parameter); });
    ev.add_event(this, this, event_type::resized, [this](const event_info& e) {
        const _vec2<int> old = unpack_point(e.parameter);
        if (old.x != rect().w || old.y != rect().h) update_view();
    });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) {
        const char* key = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.parameter));
        if (key && std::string_view(key) == "default_back_color") update();
    });
}

image_panel::~image_panel() { image_.unload(); }

// A picture without a size cannot be fitted: it is treated as no picture.
bool image_panel::has_image() const { return image_.is_loaded() && image_size.x > 0 && image_size.y > 0; }

// Divides by image_size, so callers check has_image first. The smaller ratio wins: a 400 x 100
// image in a 200 x 100 panel gives min(1, 0.5) = 0.5.
float image_panel::fit_zoom() const {
    return std::min(static_cast<float>(rect().h) / static_cast<float>(image_size.y),
                    static_cast<float>(rect().w) / static_cast<float>(image_size.x));
}

void image_panel::update_view() {
    if (has_image()) {
        const float fit = fit_zoom();
        // The inner max keeps the clamp's bounds in order when a tiny image needs more than
        // max_zoom to fit. The initial zoom of 0 becomes fit here.
        zoom = std::clamp(zoom, fit, std::max(fit, max_zoom));
        displayed_ = {static_cast<int>(std::lround(image_size.x * zoom)),
                      static_cast<int>(std::lround(image_size.y * zoom))};
        place_axis(rect().w, displayed_.x, offset.x, draw_position_.x);
        place_axis(rect().h, displayed_.y, offset.y, draw_position_.y);
    }
    update(true);
}

void image_panel::notify_view_changed() {
    view_ = {static_cast<float>(offset.x), static_cast<float>(offset.y), zoom, 0.0f};
    event_manager::instance()->fire_event(this, event_type::value_changed, event_state_done, default_agent,
                                          reinterpret_cast<std::uintptr_t>(view_.data()));
}

void image_panel::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, rect().w, rect().h});
    if (image_.is_loaded()) {
        d->draw_image({draw_position_.x, draw_position_.y, displayed_.x, displayed_.y}, image_, true);
    }
}

void image_panel::wheel(double distance) {
    if (distance == 0 || !has_image()) return;
    float f = distance > 0 ? zoom_step : 1.0f / zoom_step;
    const float fit = fit_zoom();
    const float before = std::max(zoom, fit);
    const float cap = std::max(fit, max_zoom);
    // At the cap the zoom stops; the factor shrinks with it so the point under the mouse
    // stays put instead of the image drifting.
    if (before * f > cap) f = before > 0 ? cap / before : 1.0f;
    zoom = before * f;
    const _vec2<int> m = mouse::get_position(this);
    // gx and gy run from the image's centre in the view still on screen, so they are taken before
    // update_view. A point at distance 50 moves to 55 with f = 1.1, and the offset takes -5 to
    // hold it under the mouse.
    const int gx = m.x - displayed_.x / 2 - draw_position_.x;
    const int gy = m.y - displayed_.y / 2 - draw_position_.y;
    offset.x += gx - static_cast<int>(std::lround(gx * f));
    offset.y += gy - static_cast<int>(std::lround(gy * f));
    update_view();
    notify_view_changed();
}

void image_panel::press(std::uint64_t button) {
    if (button != 0) return;
    drag_start_mouse_ = mouse::get_position(this);
    drag_start_offset_ = offset;
    mouse::capture_widget(*this);
    dragging_ = true;
}

void image_panel::drag() {
    if (!dragging_) return;
    const _vec2<int> m = mouse::get_position(this);
    // Measured from the press, not from the last move, so clamping loses nothing: after a pull
    // past an edge the image stays until the mouse has come back the same way.
    offset = {drag_start_offset_.x + m.x - drag_start_mouse_.x, drag_start_offset_.y + m.y - drag_start_mouse_.y};
    update_view();
    notify_view_changed();
}

void image_panel::release(std::uint64_t button) {
    if (button != 0 || !dragging_) return;
    if (mouse::get_captured_widget() == this) mouse::release_widget(*this);
    dragging_ = false;
}

}  // namespace kdsdk::ui
