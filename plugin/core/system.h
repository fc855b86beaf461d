#pragma once
// The few system services the core calls directly; bodies per platform (win32/).

#include <memory>
#include <string>

namespace kdsdk::ui {
class native_platform;
}

namespace quorix {

using native_window = void*;  // HWND on Windows

// True when the foreground window is the host's main window or a window the main window
// owns (owner, not parent: the host's floating panels and dialogs are owned windows).
bool is_host_in_foreground(native_window main_window);

// A modal system message box with the error icon and an OK button, owned by owner (may be
// null). Texts are UTF-8.
void show_error_box(native_window owner, const std::string& title, const std::string& text);

// The toolkit's backend for this system, installed while it lives: the plug-in's windows and
// the key state that the shortcut polling reads come from it.
std::unique_ptr<kdsdk::ui::native_platform> make_ui_platform();

// One line of diagnostics for a debugger or a host that listens (the simulated host does),
// in the form of trace_line.h.
void debug_trace(const std::string& line);

}  // namespace quorix
