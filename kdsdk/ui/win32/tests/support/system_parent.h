#pragma once
// A shown top-level system window with a toolkit window attached to it, standing for the
// host's main window that owns the plug-in's popups.

#include <windows.h>

#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32::testing {

class system_parent {
public:
    // A popup of the system's static class at the screen's top left corner.
    system_parent(int width, int height);
    // The system window goes before the toolkit window attached to it.
    ~system_parent();
    system_parent(const system_parent&) = delete;
    system_parent& operator=(const system_parent&) = delete;

    HWND hwnd() const { return hwnd_; }

    window parent;

private:
    HWND hwnd_ = nullptr;
};

}  // namespace kdsdk::ui::win32::testing
