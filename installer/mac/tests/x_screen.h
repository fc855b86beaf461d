#pragma once
// The test display seen from outside a program: its top-level windows found by title, and
// their pixels read back from the X server (and saved as PNG files for looking at).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installer::testing {

struct screen_rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct pixel {
    int r = 0, g = 0, b = 0;
};

class screen_image {
public:
    screen_image() = default;
    screen_image(int w, int h, std::vector<std::uint8_t> rgba) : w_(w), h_(h), rgba_(std::move(rgba)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return rgba_.empty(); }
    pixel at(int x, int y) const;
    // Pixels of the rectangle within `tolerance` of the colour in every channel.
    int count_near(const screen_rect& r, pixel colour, int tolerance = 12) const;
    // Pixels of the rectangle that differ from the colour by more than 60 in some channel.
    int count_ink(const screen_rect& r, pixel background) const;
    bool save_png(const std::string& path) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> rgba_;
};

class x_screen {
public:
    x_screen();
    ~x_screen();
    x_screen(const x_screen&) = delete;
    x_screen& operator=(const x_screen&) = delete;

    bool available() const { return display_ != nullptr; }
    // A mapped top-level window with this title (and this size, when given), in screen pixels.
    std::optional<screen_rect> find_window(const std::string& title, int w = 0, int h = 0);
    // Waits up to `seconds` for it.
    std::optional<screen_rect> wait_for_window(const std::string& title, int w, int h, double seconds);
    screen_image grab(const screen_rect& r);

private:
    void* display_ = nullptr;
};

}  // namespace installer::testing
