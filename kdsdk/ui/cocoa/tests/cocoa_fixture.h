#pragma once
// Shared pieces of the Cocoa tests: the backend installed per test, windows placed on the
// test display, AppKit's event loop run until something has happened, real input, and the
// pixels a view draws read back (and saved for looking at).

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/ui/cocoa/cocoa_platform.h"
#include "kdsdk/ui/cocoa/native_window_cocoa.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/window.h"
#include "x_input.h"

#include <X11/keysym.h>

namespace kdsdk::ui::cocoa::testing {

// Records "<name>:<event number>[=<parameter>]" for chosen (object, type) pairs.
class recorder : public event_object {
    // A handler object rather than a lambda: GCC's Objective-C++ reads a capture list with
    // commas as a message send.
    struct entry {
        recorder* self;
        std::string name;
        event_type type;
        bool with_parameter;
        void operator()(const event_info& e) const {
            std::string s = name;
            s.append(":").append(std::to_string(static_cast<int>(type)));
            if (with_parameter) s.append("=").append(std::to_string(e.parameter));
            self->log.push_back(std::move(s));
        }
    };

public:
    void watch(event_object* source, const std::string& name, std::initializer_list<event_type> types,
               bool with_parameter = false) {
        for (event_type t : types)
            event_manager::instance()->add_event(source, this, t, entry{this, name, t, with_parameter});
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& s : log) n += s == line;
        return n;
    }
    std::vector<std::string> log;
};

struct rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// What a view draws, read back through AppKit's own caching draw.
class view_pixels {
public:
    explicit view_pixels(NSView* view) {
        const NSRect bounds = [view bounds];
        rep_ = [[view bitmapImageRepForCachingDisplayInRect:bounds] retain];
        [view cacheDisplayInRect:bounds toBitmapImageRep:rep_];
    }
    ~view_pixels() { [rep_ release]; }
    view_pixels(const view_pixels&) = delete;
    view_pixels& operator=(const view_pixels&) = delete;

    int width() const { return static_cast<int>([rep_ pixelsWide]); }
    int height() const { return static_cast<int>([rep_ pixelsHigh]); }
    // Top-down pixel coordinates.
    rgba at(int x, int y) const {
        const unsigned char* p = [rep_ bitmapData] + y * [rep_ bytesPerRow] + x * ([rep_ bitsPerPixel] / 8);
        const int n = static_cast<int>([rep_ samplesPerPixel]);
        return {p[0], p[1], p[2], n > 3 ? p[3] : 255};
    }
    // Pixels of (x, y, w, h) where the colour is near `c` (each channel within 40).
    int count_near(const ivec4& r, rgba c) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                const rgba p = at(x, y);
                n += std::abs(p.r - c.r) < 40 && std::abs(p.g - c.g) < 40 && std::abs(p.b - c.b) < 40;
            }
        }
        return n;
    }
    // Pixels of (x, y, w, h) darker than mid-grey.
    int count_dark(const ivec4& r) const {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                const rgba p = at(x, y);
                n += p.r + p.g + p.b < 3 * 128;
            }
        }
        return n;
    }
    // The bounding box of the pixels that differ from `background` by more than 60 in a
    // channel; w = 0 when there are none.
    ivec4 ink_box(const ivec4& r, rgba background) const {
        int l = r.x + r.w, t = r.y + r.h, rt = -1, b = -1;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                const rgba p = at(x, y);
                if (std::abs(p.r - background.r) > 60 || std::abs(p.g - background.g) > 60 ||
                    std::abs(p.b - background.b) > 60) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    rt = std::max(rt, x);
                    b = std::max(b, y);
                }
            }
        }
        if (rt < 0) return {0, 0, 0, 0};
        return {l, t, rt - l + 1, b - t + 1};
    }
    // A PNG beside the test executable's working folder, for looking at.
    void save(const std::string& name) const {
        [[NSFileManager defaultManager] createDirectoryAtPath:@"screenshots"
                                  withIntermediateDirectories:YES
                                                   attributes:nil
                                                        error:NULL];
        NSData* png = [rep_ representationUsingType:NSPNGFileType properties:[NSDictionary dictionary]];
        [png writeToFile:kdsdk::cocoa::to_ns_string("screenshots/" + name + ".png") atomically:YES];
    }

private:
    NSBitmapImageRep* rep_;
};

// What [NSApp run] does before its loop, once per process: among other things AppKit starts
// following which window is key, without which no key event reaches a window.
inline void finish_launching() {
    static bool launched = false;
    if (launched) return;
    launched = true;
    [NSApplication sharedApplication];
    [NSApp finishLaunching];
}

class cocoa_test : public ::testing::Test {
protected:
    cocoa_test() {
        finish_launching();
        keyboard_clear();
    }
    ~cocoa_test() override { keyboard_clear(); }

    std::unique_ptr<window> make_window(ivec4 rect = {100, 100, 300, 200}, std::uint16_t flags = style_popup) {
        auto w = std::make_unique<window>();
        w->create("test", rect, flags);
        return w;
    }
    cocoa_window& native(window& w) { return static_cast<cocoa_window&>(w.native()); }

    // Shows the window and waits until AppKit has mapped and drawn it.
    void show(window& w) {
        w.show(true);
        pump(0.2);
    }

    // Runs AppKit's event loop for a while: events are dispatched, timers fire.
    void pump(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) step(0.01);
    }
    template <typename Done>
    bool pump_until(Done done, double timeout = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            step(0.01);
        }
        return true;
    }
    void step(double wait) {
        kdsdk::cocoa::autorelease_scope step_pool;
        NSEvent* e = [NSApp nextEventMatchingMask:NSAnyEventMask
                                        untilDate:[NSDate dateWithTimeIntervalSinceNow:wait]
                                           inMode:NSDefaultRunLoopMode
                                          dequeue:YES];
        if (e) [NSApp sendEvent:e];
    }

    // A click as a hand makes it: the button is held for a moment.
    void click(int x_button = 1) {
        input.button(x_button, true);
        pump(0.05);
        input.button(x_button, false);
        pump(0.05);
    }

    // The pointer at a point of the window's client area.
    void point_at(window& w, _vec2<int> client) {
        const ivec4 c = w.get_client_rect();
        input.move_to(c.x + client.x, c.y + client.y);
        pump(0.1);
    }

    // Lets go of every key the tests press, so a failed test leaves none held.
    void keyboard_clear() {
        for (unsigned long k : {XK_Shift_L, XK_Control_L, XK_Control_R, XK_a, XK_Return}) input.key(k, false);
    }

    kdsdk::cocoa::autorelease_scope pool;
    platform host;
    x_input input;
};

}  // namespace kdsdk::ui::cocoa::testing
