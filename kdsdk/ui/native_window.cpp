/*
 * Implements the window behaviour that needs no particular system: unit conversion, the close
 * request, the double-click choice and a table from native timer ids to widget and id pairs.
 * Backends feed ticks and double clicks in, and these leave as events on a widget or the owner
 * window. System work goes through virtual hooks, so each table change stays paired with a start
 * or stop call.
 */
#include "kdsdk/ui/native_window.h"

#include <vector>

#include "kdsdk/kd_exception.h"

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// The system's MulDiv: the product over the divisor, rounded half away from zero.
int mul_div(int v, int num, int den) {
    if (den == 0) return -1;
    // The 64-bit product keeps large coordinates from overflowing. At 120 DPI, 15 units give (1800
    // + 48) / 96 = 19, and -15 gives -19.
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

}  // namespace

ivec4 native_window::get_frame_rect() const {
    const ivec4 c = get_client_rect();
    // The client origin is already in device pixels, so only the size is scaled.
    return {c.x, c.y, mul_div(c.w, dpi_x_, 96), mul_div(c.h, dpi_y_, 96)};
}

void native_window::move_frame_to(_vec2<int> device_top_left) {
    const ivec4 c = get_client_rect();
    // set_rect takes units, so the device point is converted back, truncating: 100 at 144 DPI
    // becomes 66. The size is in units already.
    set_rect({device_top_left.x * 96 / dpi_x_, device_top_left.y * 96 / dpi_y_, c.w, c.h});
}

void native_window::attach_system_window(void*) {
    throw kd_exception("this platform cannot stand for a window of another program part");
}

_vec2<int> native_window::to_device(_vec2<int> units) const {
    return {mul_div(units.x, dpi_x_, 96), mul_div(units.y, dpi_y_, 96)};
}

void native_window::close(bool forced) {
    if (!forced && owner_) {
        event_manager& events = *event_manager::instance();
        events.fire_event(owner_, event_type::close, event_state_done, default_agent, 0);
        // Asked after firing, so a handler that was removed while the event ran no longer vetoes.
        if (events.has_event(owner_, event_type::close)) return;
    }
    modal_ = false;
    release_owner();
    hide_if_visible();
}

void native_window::set_timer_event(widget& w, std::uint32_t id, std::uint32_t interval, bool one_shot) {
    for (const auto& [native_id, entry] : timers_) {
        if (entry.target == &w && entry.id == id) return;
    }
    // 0 means "no timer" to some systems and the all-ones id belongs to the tooltip.
    do {
        ++timer_counter_;
    } while (timer_counter_ == 0 || timer_counter_ == tooltip_timer_id);
    // Entered before the system timer starts, so that even the first tick finds its entry.
    timers_[timer_counter_] = timer_entry{id, &w, one_shot};
    start_system_timer(timer_counter_, interval);
}

void native_window::unset_timer_event(widget& w, std::uint32_t id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.target == &w && it->second.id == id) {
            // Copied out because erasing invalidates the iterator.
            const std::uint32_t native_id = it->first;
            timers_.erase(it);
            stop_system_timer(native_id);
            return;
        }
    }
}

void native_window::unset_timer_events(widget& w) {
    // Ids are collected first, since erasing inside the range loop would invalidate its iterator.
    std::vector<std::uint32_t> ids;
    for (const auto& [native_id, entry] : timers_) {
        if (entry.target == &w) ids.push_back(native_id);
    }
    for (std::uint32_t native_id : ids) {
        timers_.erase(native_id);
        stop_system_timer(native_id);
    }
}

void native_window::process_timer_event(std::uint32_t native_id) {
    if (native_id == tooltip_timer_id) {
        if (owner_) owner_->process_tooltip_timer();
        return;
    }
    auto it = timers_.find(native_id);
    // A tick can still arrive for a timer that was stopped meanwhile; it is dropped.
    if (it == timers_.end()) return;
    // Taken before the handlers run: they may stop the timer or destroy the widget.
    const timer_entry entry = it->second;
    event_manager::instance()->fire_event(entry.target, event_type::timer, event_state_done, default_agent, entry.id);
    if (entry.one_shot) {
        // Looked up again because a handler may have stopped the timer. If it stopped and set it
        // anew, the new timer has another native id and survives this cleanup.
        auto again = timers_.find(native_id);
        if (again != timers_.end() && again->second.target == entry.target && again->second.id == entry.id) {
            timers_.erase(again);
            stop_system_timer(native_id);
        }
    }
}

void native_window::deliver_double_click(std::uint64_t button) {
    if (!owner_) return;
    // Without a double-click handler the second click counts as an ordinary press, so fast
    // clicking loses none.
    owner_->process_event(owner_->has_event_at_mouse(event_type::mouse_double_click) ? event_type::mouse_double_click
                                                                                     : event_type::mouse_down,
                          button);
}

}  // namespace kdsdk::ui
