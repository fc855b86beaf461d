/*
 * Gives the cursor position in a widget's own coordinates and remembers which widget holds the
 * mouse. Positions are scaled to 96 units per inch; capture is one process-wide pointer, paired
 * with the window's own capture.
 */
#include "kdsdk/ui/mouse.h"

#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::mouse {

namespace {

// Not owned: release_widget() is what clears it, so the widget must outlive its capture.
widget* captured = nullptr;

// The screen DPI, read once per installed platform.
_vec2<int> screen_dpi() {
    static native_platform* read_from = nullptr;
    static _vec2<int> dpi{96, 96};
    native_platform& p = platform();
    if (read_from != &p) {
        dpi = p.screen_dpi();
        // get_position() divides by these, so they must never be zero.
        if (dpi.x <= 0) dpi.x = 96;
        if (dpi.y <= 0) dpi.y = 96;
        read_from = &p;
    }
    return dpi;
}

}  // namespace

_vec2<int> get_position(const widget* w) {
    const _vec2<int> dpi = screen_dpi();
    _vec2<int> p = platform().cursor_position();
    window* win = w ? w->get_window() : nullptr;
    if (win) p = win->native().screen_to_client(p);
    // At 144 DPI, 300 becomes 200. Window conversion comes first because it takes the unscaled
    // position.
    p = {p.x * 96 / dpi.x, p.y * 96 / dpi.y};
    if (win) {
        for (const widget* a = w; a && a != &win->root(); a = a->parent()) {
            p.x -= a->rect().x;
            p.y -= a->rect().y;
        }
    }
    return p;
}

void set_cursor(cursor shape) { platform().set_cursor(shape); }

void capture_widget(widget& w) {
    // Replaces an earlier holder, whose own release_widget() then does nothing.
    captured = &w;
    if (window* win = w.get_window()) win->capture_mouse();
}

void release_widget(widget& w) {
    // Another widget's capture is not this widget's to end: nothing happens, in every build.
    if (captured != &w) return;
    if (window* win = w.get_window()) win->release_mouse();
    captured = nullptr;
}

widget* get_captured_widget() { return captured; }

}  // namespace kdsdk::ui::mouse
