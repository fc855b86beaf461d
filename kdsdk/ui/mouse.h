#pragma once
// The mouse outside the event flow: its position, the cursor shape and the widget capture.

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {
class widget;
}

namespace kdsdk::ui::mouse {

// With a widget: the pointer relative to the widget's top-left corner; without: the screen
// position. 96-DPI units, converted with the screen DPI read once per process (truncating).
_vec2<int> get_position(const widget* w = nullptr);
void set_cursor(cursor shape);
// The captured widget gets mouse events first; the window takes the platform capture.
void capture_widget(widget& w);
// Releasing a widget that does not hold the capture does nothing.
void release_widget(widget& w);
widget* get_captured_widget();

}  // namespace kdsdk::ui::mouse
