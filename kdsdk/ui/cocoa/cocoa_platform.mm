#include "kdsdk/ui/cocoa/cocoa_platform.h"

#import <AppKit/AppKit.h>

#include <algorithm>
#include <utility>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/ui/cocoa/appkit_seam.h"
#include "kdsdk/ui/cocoa/bitmap_cocoa.h"
#include "kdsdk/ui/cocoa/key_state_cocoa.h"
#include "kdsdk/ui/cocoa/native_drawer_cocoa.h"
#include "kdsdk/ui/cocoa/native_window_cocoa.h"
#include "kdsdk/ui/native_menu.h"

namespace kdsdk::ui::cocoa {

namespace {

error_handler& installed_handler() {
    static error_handler handler;
    return handler;
}

void log_error(const std::exception* error) {
    NSLog(@"%s", error ? error->what() : "An unexpected error has occurred.");
}

// The installer shows no popup menus; a menu shown here is dismissed at once, as if the user
// had pressed Escape, so a caller takes its "nothing chosen" path.
class cocoa_menu final : public native_menu {
public:
    void add_item(int, int, std::string_view) override {}
    void add_separator(int) override {}
    void enable_item(int, bool) override {}
    void check_item(int) override {}
    void set_max_height(int) override {}
    int show(native_window&, _vec2<int>) override { return -1; }
};

}  // namespace

void set_error_handler(error_handler handler) { installed_handler() = std::move(handler); }

void report_current_exception() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            if (installed_handler()) {
                installed_handler()(&e);
            } else {
                log_error(&e);
            }
        } catch (...) {
            if (installed_handler()) {
                installed_handler()(nullptr);
            } else {
                log_error(nullptr);
            }
        }
    } catch (...) {
        // The handler failed as well; nothing is left to tell.
    }
}

double first_screen_height() {
    NSArray* screens = [NSScreen screens];
    if ([screens count] == 0) return 0;
    return [[screens objectAtIndex:0] frame].size.height;
}

_vec2<int> get_dpi() {
    kdsdk::cocoa::autorelease_scope pool;
    NSWindow* probe = [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, 0, 0)
                                                  styleMask:NSClosableWindowMask
                                                    backing:NSBackingStoreBuffered
                                                      defer:NO];
    const NSSize resolution = [[[probe deviceDescription] objectForKey:NSDeviceResolution] sizeValue];
    [probe release];
    return {static_cast<int>(resolution.width), static_cast<int>(resolution.height)};
}

platform::platform() {
    [NSApplication sharedApplication];
    previous_ = set_platform(this);
}

platform::~platform() {
    if (installed_platform() == this) set_platform(previous_);
}

std::unique_ptr<native_window> platform::make_window() { return std::make_unique<cocoa_window>(*this); }

std::unique_ptr<native_drawer> platform::make_drawer(native_window&) { return std::make_unique<cocoa_drawer>(); }

std::unique_ptr<native_ime> platform::make_ime(native_window& target) {
    return std::make_unique<cocoa_ime>(static_cast<cocoa_window&>(target));
}

std::unique_ptr<native_bitmap> platform::make_bitmap() { return std::make_unique<cocoa_bitmap>(); }

std::unique_ptr<native_menu> platform::make_menu() { return std::make_unique<cocoa_menu>(); }

_vec2<int> platform::cursor_position() {
    const NSPoint at = [NSEvent mouseLocation];
    return {static_cast<int>(at.x), static_cast<int>(first_screen_height() - at.y)};
}

_vec2<int> platform::screen_dpi() { return {96, 96}; }

void platform::set_cursor(cursor shape) {
    NSCursor* c = nil;
    switch (shape) {
    case cursor_arrow: c = [NSCursor arrowCursor]; break;
    case cursor_cross: c = [NSCursor closedHandCursor]; break;
    case cursor_size_we: c = [NSCursor resizeLeftRightCursor]; break;
    case cursor_size_ns: c = [NSCursor resizeUpDownCursor]; break;
    case cursor_ibeam: c = [NSCursor IBeamCursor]; break;
    case cursor_hand: c = [NSCursor pointingHandCursor]; break;
    default: return;  // no diagonal cursors on macOS
    }
    [c set];
}

bool platform::set_clipboard_text(std::u16string_view) { return false; }

std::optional<std::u16string> platform::get_clipboard_text() { return std::nullopt; }

void platform::beep() { NSBeep(); }

bool platform::pump_message(native_ime*) {
    kdsdk::cocoa::autorelease_scope pool;
    cocoa_window* w = modal_windows_.empty() ? nullptr : modal_windows_.back();
    if (w) {
        // A handler may start a nested run inside this call (a question over a modal window)
        // and end it there: the outer call's state comes back afterwards.
        NSModalSession session = w->modal_session();
        void* outer = running_session_;
        const bool outer_ended = running_session_ended_;
        running_session_ = session;
        running_session_ended_ = false;
        [NSApp runModalSession:session];
        const bool ended = running_session_ended_;
        running_session_ = outer;
        running_session_ended_ = outer_ended;
        if (ended) [NSApp endModalSession:session];
    }
    // An event just handled may have ended the run (the window may even be gone): then
    // nothing is waited for.
    if (w && std::find(modal_windows_.begin(), modal_windows_.end(), w) == modal_windows_.end()) return true;
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantFuture]];
    return true;
}

bool platform::is_key_down(int virtual_key) { return windows_key_down(virtual_key, &seam::mac_key_down); }

bool platform::end_after_run(void* session) {
    if (!session || session != running_session_) return false;
    running_session_ended_ = true;
    return true;
}

void platform::leave_modal(cocoa_window& w) {
    modal_windows_.erase(std::remove(modal_windows_.begin(), modal_windows_.end(), &w), modal_windows_.end());
}

}  // namespace kdsdk::ui::cocoa
