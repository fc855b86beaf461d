#pragma once
// Frame capture: the active composition's current frame rendered through the host, turned
// into an 8-bit image and copied to the clipboard, saved through a save dialog or saved into
// the capture folder (EffectsPopup::on_capture, capture.cpp).

#include <ctime>
#include <functional>

namespace quorix {

// The value of the palette's capture request (event 44).
enum CaptureAction : int {
    capture_to_clipboard = 0,
    capture_to_jpg = 1,
    capture_to_png = 2,
    capture_to_folder = 3,
    capture_rebuild_catalogue = 5,
    // Any other value renders the frame and does nothing with it.
};

// The local time a capture into the folder is named after. Tests set a clock of their own;
// an empty function restores the system's.
using capture_clock = std::function<std::tm()>;
void set_capture_clock(capture_clock clock);

// Stops the worker pool when a capture started it: at shut-down, while the pool's threads can
// still run to their end (never at library unload).
void stop_capture_pool();

}  // namespace quorix
