#pragma once
// Helpers of the widget tests: a shown headless window, a full repaint, and the drawer calls
// one widget made in the last paint.

#include <cstdio>
#include <string>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/tests/ui_fixture.h"

namespace kdsdk::ui::testing {

class widget_test : public ui_test {
protected:
    widget_test() : win(make_window({100, 100, 400, 400})) { win->show(true); }

    // Repaints the whole window and answers the calls the named widget made (its children's
    // calls left out).
    std::vector<std::string> paint(const std::string& name) {
        headless::headless_drawer& d = drawer_of(*win);
        d.log.clear();
        win->root().update(true);
        std::vector<std::string> out;
        int depth = 0;
        bool inside = false;
        for (const std::string& line : d.log) {
            if (line.rfind("start ", 0) == 0) {
                if (inside)
                    ++depth;
                else if (line.rfind("start " + name + " ", 0) == 0)
                    inside = true;
                continue;
            }
            if (line.rfind("end ", 0) == 0) {
                if (inside && depth == 0) return out;
                if (inside) --depth;
                continue;
            }
            if (inside && depth == 0) out.push_back(line);
        }
        return out;
    }

    static std::string colour(const vec4& c) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%g %g %g %g", c.r, c.g, c.b, c.a);
        return buf;
    }

    void move(_vec2<int> p) { host.post_mouse_move(*win, p), host.dispatch_all(); }
    void down(_vec2<int> p, int button = 0) { host.post_mouse_down(*win, p, button), host.dispatch_all(); }
    void up(_vec2<int> p, int button = 0) { host.post_mouse_up(*win, p, button), host.dispatch_all(); }
    void key(int vk) { host.post_key(*win, vk), host.dispatch_all(); }
    void wheel(_vec2<int> p, double distance) { host.post_wheel(*win, p, distance), host.dispatch_all(); }

    std::unique_ptr<window> win;
};

// A PNG of width x (height * frames) pixels, frame f filled with grey value 10 * (f + 1).
inline std::vector<std::uint8_t> frames_png(int width, int height, int frames) {
    std::vector<std::uint8_t> rgba;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < width * height; ++i) {
            const auto v = static_cast<std::uint8_t>(10 * (f + 1));
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    }
    return encode_png(width, height * frames, true, rgba.data());
}

}  // namespace kdsdk::ui::testing
