#pragma once
// The Cocoa backend of the platform seam: AppKit windows with a flipped content view, drawers
// on the view's graphics context, NSImage bitmaps, the cursor table, key state and the modal
// loop's step. Coordinates above the seam are AppKit points with the origin at the top left of
// the first screen: the toolkit's units, so the seam's "device" unit is the point and the
// screen answers 96 DPI (no conversion). Only the macOS installer uses this backend; it builds
// with Apple's compiler and with GNUstep (see appkit_seam.h for what differs).
//
// Construct one on the main thread before the first window; construction installs it (and
// makes the shared NSApplication), destruction puts back the backend it replaced.
//
// An exception thrown by toolkit code inside an AppKit callback must never unwind into AppKit:
// every callback catches it and hands it to the error handler below.

#include <exception>
#include <functional>
#include <vector>

#include "kdsdk/ui/native_platform.h"

namespace kdsdk::ui::cocoa {

class cocoa_window;

// Receives an exception caught at an AppKit callback (null for one that is not a
// std::exception). Process-wide; an empty handler restores the default, which logs the text.
using error_handler = std::function<void(const std::exception* error)>;
void set_error_handler(error_handler handler);
// Hands the exception being handled to the error handler; call inside a catch block.
void report_current_exception() noexcept;

// The height of the first screen in points (0 without one): AppKit's screen coordinates grow
// upwards from its bottom edge, the toolkit's downwards from its top.
double first_screen_height();
// The screen resolution AppKit reports (NSDeviceResolution), read from a temporary window.
_vec2<int> get_dpi();

class platform : public native_platform {
public:
    platform();
    ~platform() override;

    std::unique_ptr<native_window> make_window() override;
    std::unique_ptr<native_drawer> make_drawer(native_window& target) override;
    std::unique_ptr<native_ime> make_ime(native_window& target) override;
    std::unique_ptr<native_bitmap> make_bitmap() override;
    std::unique_ptr<native_menu> make_menu() override;

    // Top-down screen points.
    _vec2<int> cursor_position() override;
    // Always 96: points are the toolkit's units (get_dpi has AppKit's own figure).
    _vec2<int> screen_dpi() override;
    void set_cursor(cursor shape) override;

    // This backend has no clipboard: nothing is written and nothing read.
    bool set_clipboard_text(std::u16string_view text) override;
    std::optional<std::u16string> get_clipboard_text() override;
    void beep() override;

    // One step of the innermost modal session: its pending events, then one pass of the run
    // loop (which fires timers and waits for input). There is no quit message: always true.
    bool pump_message(native_ime* ime) override;

    // A Windows virtual-key code, answered from the keyboard's state now (macOS keeps no
    // per-thread state to ask instead).
    bool is_key_down(int virtual_key) override;

    // Kept by the windows: the modal sessions running, innermost last.
    void enter_modal(cocoa_window& w) { modal_windows_.push_back(&w); }
    void leave_modal(cocoa_window& w);
    // A session may only be ended once AppKit's runModalSession: for it has returned (GNUstep
    // asserts that the session is unchanged when it returns, and Cocoa's own loops end theirs
    // after the call). True when the session (an NSModalSession) is in that call now: the call
    // is then stopped and the session ended as soon as it returns.
    bool end_after_run(void* session);

private:
    native_platform* previous_ = nullptr;
    std::vector<cocoa_window*> modal_windows_;
    // The session whose runModalSession: call dispatches events now, and whether it was ended
    // meanwhile.
    void* running_session_ = nullptr;
    bool running_session_ended_ = false;
};

}  // namespace kdsdk::ui::cocoa
