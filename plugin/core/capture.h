#pragma once
// Frame capture: the active composition's current frame rendered through the host, turned
// into an 8-bit image and copied to the clipboard, saved through a save dialog or saved into
// the capture folder (EffectsPopup::on_capture, capture.cpp). What to do with the frame is
// the palette's capture request (palette_capture_request in effects_popup_window.h).

#include <ctime>
#include <functional>

namespace quorix {

// The local time a capture into the folder is named after. Tests set a clock of their own;
// an empty function restores the system's.
using capture_clock = std::function<std::tm()>;
void set_capture_clock(capture_clock clock);

// Stops the worker pool when a capture started it: at shut-down, while the pool's threads can
// still run to their end (never at library unload).
void stop_capture_pool();

}  // namespace quorix
