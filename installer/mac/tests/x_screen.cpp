/*
 * Looks at an X display from outside the programs under test: it opens a connection, finds a
 * window by title among the root window's direct children and copies screen pixels into an RGBA
 * buffer. The usual path runs from wait_for_window, which polls find_window, through grab with the
 * rectangle found, to the counting methods or save_png. Without a display the searches give
 * nothing and grab gives an empty image.
 */
#include "installer/mac/tests/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "kdsdk/ui/images/png_writer.h"

namespace installer::testing {

// Rows follow each other with four bytes a pixel: in an image 100 wide, (3, 2) starts at byte (2 *
// 100 + 3) * 4 = 812. Nothing is range-checked, so the point must lie inside the image.
pixel screen_image::at(int x, int y) const {
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * w_ + x) * 4];
    return {p[0], p[1], p[2]};
}

int screen_image::count_near(const screen_rect& r, pixel c, int tolerance) const {
    int n = 0;
    // The rectangle is clipped at the right and bottom edges only; its x and y must not be
    // negative.
    for (int y = r.y; y < r.y + r.h && y < h_; ++y)
        for (int x = r.x; x < r.x + r.w && x < w_; ++x) {
            const pixel p = at(x, y);
            n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                 std::abs(p.b - c.b) <= tolerance;
        }
    return n;
}

int screen_image::count_ink(const screen_rect& r, pixel c) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h && y < h_; ++y)
        for (int x = r.x; x < r.x + r.w && x < w_; ++x) {
            const pixel p = at(x, y);
            n += std::abs(p.r - c.r) > 60 || std::abs(p.g - c.g) > 60 || std::abs(p.b - c.b) > 60;
        }
    return n;
}

bool screen_image::save_png(const std::string& path) const {
    const std::vector<std::uint8_t> png = kdsdk::ui::encode_png(w_, h_, false, rgba_.data());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && out.good();
}

x_screen::x_screen() : display_(XOpenDisplay(nullptr)) {}

x_screen::~x_screen() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::optional<screen_rect> x_screen::find_window(const std::string& title, int w, int h) {
    Display* d = static_cast<Display*>(display_);
    if (!d) return std::nullopt;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<screen_rect> found;
    // The last match is the one on top.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        // The title may be held as UTF8_STRING, which XFetchName does not answer; ours are ASCII.
        XTextProperty name{};
        if (!XGetWMName(d, children[i], &name) || !name.value) continue;
        const bool same = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
        // A wanted width or height of 0 matches any size.
        if (!same || (w && attributes.width != w) || (h && attributes.height != h)) continue;
        int x = 0, y = 0;
        Window child = 0;
        // The attributes place the window's outer corner relative to its parent; translating (0,
        // 0) gives the corner of its contents on the screen.
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        found = screen_rect{x, y, attributes.width, attributes.height};
    }
    if (children) XFree(children);
    return found;
}

std::optional<screen_rect> x_screen::wait_for_window(const std::string& title, int w, int h, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Searching before looking at the clock gives one full try even when seconds is 0.
        if (auto r = find_window(title, w, h)) return r;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

screen_image x_screen::grab(const screen_rect& r) {
    Display* d = static_cast<Display*>(display_);
    if (!d) return {};
    XSync(d, False);
    // The rectangle must lie wholly on the screen, or the server answers with a BadMatch error.
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(r.w) * r.h * 4);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * r.w + x) * 4];
            // Takes pixel values laid out as 0xRRGGBB: 0x3366CC becomes 51, 102, 204.
            p[0] = (v >> 16) & 0xff;
            p[1] = (v >> 8) & 0xff;
            p[2] = v & 0xff;
            p[3] = 255;
        }
    XDestroyImage(image);
    return {r.w, r.h, std::move(rgba)};
}

}  // namespace installer::testing
