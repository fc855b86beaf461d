/*
 * Sends synthetic pointer, button and key input to the X server over a display connection of its
 * own, held from construction to destruction. Each request is followed by a sync, so input takes
 * effect in call order.
 */
#include "x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kdsdk::ui::cocoa::testing {

namespace {
Display* as_display(void* d) { return static_cast<Display*>(d); }
}  // namespace

// A null name selects the display from the DISPLAY environment variable; failure leaves null,
// which available() reports.
x_input::x_input() : display_(XOpenDisplay(nullptr)) {}

x_input::~x_input() {
    if (display_) XCloseDisplay(as_display(display_));
}

void x_input::move_to(int x, int y) {
    // Screen -1 means the one the pointer is on; CurrentTime is zero, so no delay.
    XTestFakeMotionEvent(as_display(display_), -1, x, y, CurrentTime);
    sync();
}

void x_input::button(int x_button, bool down) {
    XTestFakeButtonEvent(as_display(display_), static_cast<unsigned>(x_button), down ? True : False, CurrentTime);
    sync();
}

void x_input::click(int x_button) {
    button(x_button, true);
    button(x_button, false);
}

void x_input::key(unsigned long keysym, bool down) {
    // Modifiers are not derived: XK_A presses the same key as XK_a, without Shift.
    const KeyCode code = XKeysymToKeycode(as_display(display_), keysym);
    XTestFakeKeyEvent(as_display(display_), code, down ? True : False, CurrentTime);
    sync();
}

void x_input::tap(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

void x_input::sync() { XSync(as_display(display_), False); }

}  // namespace kdsdk::ui::cocoa::testing
