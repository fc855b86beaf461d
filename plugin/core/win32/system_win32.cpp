/*
 * Windows versions of a few services: a foreground test, an error box, the interface platform and
 * the debug trace. Texts come in as UTF-8 and are widened just before the system call that takes
 * them. The one lasting effect is the toolkit's error handler, which is set and cleared along with
 * the platform object.
 */
#include "plugin/core/system.h"

#include <windows.h>

#include "kdsdk/text.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "plugin/core/trace_line.h"

namespace quorix {

bool is_host_in_foreground(native_window main_window) {
    HWND main = static_cast<HWND>(main_window);
    if (!main) return false;
    HWND foreground = GetForegroundWindow();
    if (!foreground) return false;
    // A window owned directly by the main one, such as a dialog, counts as the host too. Only one
    // level is looked at: a dialog owned by that dialog does not count.
    return foreground == main || GetWindow(foreground, GW_OWNER) == main;
}

void show_error_box(native_window owner, const std::string& title, const std::string& text) {
    const std::wstring wide_title = kdsdk::utf8_to_wstring(title);
    const std::wstring wide_text = kdsdk::utf8_to_wstring(text);
    MessageBoxW(static_cast<HWND>(owner), wide_text.c_str(), wide_title.c_str(), MB_OK | MB_ICONERROR);
}

namespace {

// The handler belongs to the platform's life: after it the toolkit's own default applies again.
class host_ui_platform : public kdsdk::ui::win32::platform {
public:
    explicit host_ui_platform(std::function<void(const std::exception*)> on_error) {
        kdsdk::ui::win32::set_error_handler(std::move(on_error));
    }
    ~host_ui_platform() override { kdsdk::ui::win32::set_error_handler(nullptr); }
};

}  // namespace

std::unique_ptr<kdsdk::ui::native_platform> make_ui_platform(
    std::function<void(const std::exception* error)> on_error) {
    return std::make_unique<host_ui_platform>(std::move(on_error));
}

void debug_trace(const std::string& line) {
    const std::wstring wide = kdsdk::utf8_to_wstring(trace_line_text("Quorix: " + line) + "\n");
    OutputDebugStringW(wide.c_str());
}

}  // namespace quorix
