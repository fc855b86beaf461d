#pragma once
// Real input for the tests: pointer moves, buttons and keys sent to the X server through the
// XTest extension, as a user's would arrive. Screen coordinates are top-down pixels (the
// points of the Cocoa backend on this display).

#include <cstdint>

namespace kdsdk::ui::cocoa::testing {

class x_input {
public:
    x_input();
    ~x_input();
    x_input(const x_input&) = delete;
    x_input& operator=(const x_input&) = delete;

    bool available() const { return display_ != nullptr; }
    void move_to(int x, int y);
    // X buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel's up and down steps.
    void button(int x_button, bool down);
    void click(int x_button = 1);
    // An X key symbol (XK_...).
    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    // Waits until the server has taken everything sent so far.
    void sync();

private:
    void* display_ = nullptr;
};

}  // namespace kdsdk::ui::cocoa::testing
