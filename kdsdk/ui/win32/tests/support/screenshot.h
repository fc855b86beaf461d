#pragma once
// A capture saved as a PNG file, for a look at what the screen showed.

#include <windows.h>

#include "kdsdk/ui/win32/tests/support/screen_capture.h"

namespace kdsdk::ui::win32::testing {

// The rectangle (screen pixels) of the capture, opaque; nothing is written when the file
// cannot be made.
void save_png(const screen_capture& shot, const RECT& r, const char* file);

}  // namespace kdsdk::ui::win32::testing
