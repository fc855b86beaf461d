#pragma once
// The few system services the core calls directly; bodies per platform (win32/).

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "kdsdk/ui/native_platform.h"

namespace quorix {

using native_window = void*;  // HWND on Windows

// True when the foreground window is the host's main window or a window the main window
// owns (owner, not parent: the host's floating panels and dialogs are owned windows).
bool is_host_in_foreground(native_window main_window);

// A modal system message box with the error icon and an OK button, owned by owner (may be
// null). Texts are UTF-8.
void show_error_box(native_window owner, const std::string& title, const std::string& text);

// The UI toolkit's platform for the host's thread, installed while it lives. An exception that
// reaches the system's window procedure goes to on_error instead of the system.
std::unique_ptr<kdsdk::ui::native_platform> make_ui_platform(std::function<void(const std::exception* error)> on_error);

// One line of diagnostics for a debugger or a host that listens (the simulated host does),
// in the form of trace_line.h.
void debug_trace(const std::string& line);

}  // namespace quorix
