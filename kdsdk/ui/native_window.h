#pragma once
// The platform seam, window half: one native_window per toolkit window, owned by it. Above
// the seam everything is 96-DPI logical units and UTF-8; a backend (win32/, headless/, later
// cocoa/) derives from this class, implements the pure operations and feeds its system's
// messages into window::process_event, window::process_draw and process_timer_event.
//
// The portable pieces every backend shares (the timer table, the close request, the double
// click decision, the state flags) are implemented here once.

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class widget;
class window;

// Window style flags handed to window::create.
inline constexpr std::uint16_t style_frameless = 0x01;
inline constexpr std::uint16_t style_popup = 0x02;
inline constexpr std::uint16_t style_caption = 0x04;
inline constexpr std::uint16_t style_resizable = 0x08;
inline constexpr std::uint16_t style_minimize_box = 0x10;
inline constexpr std::uint16_t style_maximize_box = 0x20;
inline constexpr std::uint16_t style_topmost = 0x40;

// The native id of a window's 100 ms tooltip timer: all 32 bits set on every pointer width,
// never handed out to a widget timer.
inline constexpr std::uint32_t tooltip_timer_id = 0xFFFFFFFFu;
inline constexpr std::uint32_t tooltip_timer_interval = 100;

class native_window {
public:
    native_window() = default;
    native_window(const native_window&) = delete;
    native_window& operator=(const native_window&) = delete;
    // Destroys the system window (which ends its timers) after re-enabling and focusing the
    // platform owner.
    virtual ~native_window() = default;

    // --- Operations each backend implements. Rects are 96-DPI units unless said otherwise.

    // rect x, y: the outer top-left corner on the screen; w, h: the client size. The window
    // is created hidden; with a parent it is owned by it (stays above it, and a modal loop
    // disables the parent). Reads the screen DPI into dpi_x / dpi_y.
    virtual void create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) = 0;
    virtual void set_title(std::string_view utf8) = 0;
    // Moves and resizes without activating or reordering; clears `maximized`. A size change
    // comes back as event 13 through window::process_event.
    virtual void set_rect(const ivec4& rect) = 0;
    // x, y: the client area's top-left corner on the screen in DEVICE pixels; w, h: the client
    // size in 96-DPI units. Popups are placed at x + widget x * dpi / 96.
    virtual ivec4 get_client_rect() const = 0;
    // Centres the client area on the owner (or the screen), kept inside the monitor's work area.
    virtual void center_window() = 0;
    // Shows (activating) or hides; records the requested state for is_shown.
    virtual void show(bool visible) = 0;
    // Shows without taking activation or focus (tooltips); is_shown becomes true.
    virtual void show_no_focus() = 0;
    // Entry of a modal run: disables the platform owner, shows and paints the window when it
    // is not visible, then sets the modal flag.
    virtual void begin_modal() = 0;
    // End of a modal run: clears the modal flag, re-enables and focuses the platform owner,
    // hides the window when visible.
    virtual void end_modal() = 0;
    // The platform mouse capture of this window.
    virtual void capture_mouse() = 0;
    virtual void release_mouse() = 0;
    // Marks an area for a later paint; left, top, right, bottom in client coordinates, passed
    // unconverted. The later paint arrives as window::process_draw.
    virtual void update_rect(const ivec4& ltrb) = 0;
    // Paints pending areas now.
    virtual void flush_updates() = 0;
    // A screen point in device pixels to this window's client area, in device pixels.
    virtual _vec2<int> screen_to_client(_vec2<int> screen) const = 0;

    // --- Operations with a portable fallback, which a backend replaces where its system can do
    // better (the fallbacks assume a window without frame).

    // The whole window, frame included, on the screen in device pixels.
    virtual ivec4 get_frame_rect() const;
    // Moves the whole window so that its top-left corner is at a screen point in device
    // pixels, keeping its size, without activating or reordering it.
    virtual void move_frame_to(_vec2<int> device_top_left);
    // Makes this object stand for a system window that another program part made and keeps
    // (the host's main window), so that toolkit windows can name it as their owner. Such a
    // window is never created, shown or destroyed through this object. Throws kd_exception
    // where the backend cannot do it.
    virtual void attach_system_window(void* handle);
    bool is_attached() const { return attached_; }
    // The system's handle of the window, for the system's own dialogs to name as their owner
    // (an HWND on Windows); null where the backend has none.
    virtual void* native_handle() const { return nullptr; }
    // The whole window drawn with a constant opacity (255 opaque), for see-through copies
    // that follow the mouse. Where the system cannot blend windows it stays opaque; the value
    // is kept either way.
    virtual void set_constant_alpha(std::uint8_t alpha) { constant_alpha_ = alpha; }
    // Puts a shown window above the other windows of its level without activating it: a
    // window shown without focus otherwise keeps its place under the active one.
    virtual void bring_to_front() {}
    std::uint8_t constant_alpha() const { return constant_alpha_; }

    // --- Portable operations.

    bool is_shown() const { return shown_; }
    bool is_modal() const { return modal_; }

    // The close request (the system's close message passes false): unless forced, event 16 is
    // fired on the window and any handler of it vetoes; otherwise the modal flag is cleared,
    // the owner re-enabled and focused, and the window hidden.
    void close(bool forced);

    // Event 15 with `id` reaches the widget every interval (once when one_shot). A timer that
    // already runs for (widget, id) keeps running unchanged.
    void set_timer_event(widget& w, std::uint32_t id, std::uint32_t interval, bool one_shot);
    void unset_timer_event(widget& w, std::uint32_t id);
    // Stops every timer of the widget (a widget that dies takes its timers with it).
    void unset_timer_events(widget& w);
    // A system timer tick: the tooltip tick, or event 15 on the timer's widget.
    void process_timer_event(std::uint32_t native_id);
    void start_tooltip_timer() { start_system_timer(tooltip_timer_id, tooltip_timer_interval); }
    std::size_t timer_count() const { return timers_.size(); }

    window* owner() const { return owner_; }
    int dpi_x() const { return dpi_x_; }
    int dpi_y() const { return dpi_y_; }
    // 96-DPI units to this window's device pixels, rounded as the system's MulDiv rounds.
    _vec2<int> to_device(_vec2<int> units) const;

    // Kept for a window's own maximize and restore commands; set_rect clears it.
    bool maximized = false;
    _vec2<int> min_client_size{0, 0};
    _vec2<int> max_client_size{100000, 100000};
    // Width of the resize band of a frameless resizable window.
    int border_width = 8;

protected:
    virtual void start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) = 0;
    virtual void stop_system_timer(std::uint32_t native_id) = 0;
    // The pieces of the close request: re-enable and focus the platform owner; hide the
    // system window when visible (without touching is_shown or firing events).
    virtual void release_owner() = 0;
    virtual void hide_if_visible() = 0;

    // A system double click: event 3 when the widget under the mouse handles 3, else 2.
    void deliver_double_click(std::uint64_t button);

    window* owner_ = nullptr;
    bool shown_ = false;
    bool modal_ = false;
    bool attached_ = false;
    int dpi_x_ = 96;
    int dpi_y_ = 96;
    std::uint8_t constant_alpha_ = 255;

private:
    struct timer_entry {
        std::uint32_t id;
        widget* target;
        bool one_shot;
    };
    std::uint32_t timer_counter_ = 0;
    std::unordered_map<std::uint32_t, timer_entry> timers_;
};

}  // namespace kdsdk::ui
