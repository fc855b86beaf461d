#pragma once
// One image that the user zooms with the wheel around the point under the mouse and pans by
// dragging. It never becomes smaller than "fit" (filling the panel along one axis), is centred
// along an axis where it is smaller than the panel, and cannot be dragged away from the
// panel's edges where it is larger. Every change of view by the user raises value_changed
// (37) with the address of four floats {offset x, offset y, zoom, 0}, so panels can be kept
// in step.

#include <array>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class image_panel : public widget {
public:
    // The largest zoom: a displayed image is at most this many times its own size (unless
    // fitting the panel needs more), so its displayed size stays far inside int.
    static constexpr float max_zoom = 64.0f;

    image_panel();
    ~image_panel() override;

    // Recomputes zoom, displayed size and draw position from the image size, zoom and offset,
    // then repaints at once. Call it after loading an image or setting zoom or offset.
    void update_view();
    void notify_view_changed();

    // The user loads the picture and then sets image_size to its size in points.
    bitmap& image() { return image_; }
    _vec2<int> image_size{0, 0};
    // Displayed size / image size; raised to fit by update_view.
    float zoom = 0;
    float zoom_step = 1.1f;
    // Pan offset of the image's centre from the panel's centre.
    _vec2<int> offset{0, 0};

    _vec2<int> draw_position() const { return draw_position_; }
    _vec2<int> displayed_size() const { return displayed_; }
    bool is_dragging() const { return dragging_; }

private:
    bool has_image() const;
    float fit_zoom() const;
    void draw();
    void wheel(double distance);
    void press(std::uint64_t button);
    void drag();
    void release(std::uint64_t button);

    bitmap image_;
    _vec2<int> draw_position_{0, 0};
    _vec2<int> displayed_{0, 0};
    _vec2<int> drag_start_mouse_{0, 0};
    _vec2<int> drag_start_offset_{0, 0};
    bool dragging_ = false;
    std::array<float, 4> view_{};
};

}  // namespace kdsdk::ui
