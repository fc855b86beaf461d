#pragma once
// The platform seam's entry: the backend in use makes the native objects behind the
// toolkit's facades and answers the few process-wide services (cursor, key state, clipboard,
// sound, the modal loop's message pump). The application installs one before it constructs its first
// window or bitmap: the Win32 backend in the plug-in and installer, the headless one in tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class native_bitmap;
class native_drawer;
class native_ime;
class native_menu;
class native_window;

class native_platform {
public:
    virtual ~native_platform() = default;

    // No system window exists until native_window::create.
    virtual std::unique_ptr<native_window> make_window() = 0;
    // For a created window. Throws kd_exception when the platform's drawing cannot start.
    virtual std::unique_ptr<native_drawer> make_drawer(native_window& target) = 0;
    // For a created window; input methods start detached from it.
    virtual std::unique_ptr<native_ime> make_ime(native_window& target) = 0;
    virtual std::unique_ptr<native_bitmap> make_bitmap() = 0;
    virtual std::unique_ptr<native_menu> make_menu() = 0;

    // The mouse pointer on the screen in device pixels.
    virtual _vec2<int> cursor_position() = 0;
    // The screen's DPI (x, y).
    virtual _vec2<int> screen_dpi() = 0;
    // The whole rectangle (taskbars included) of the monitor nearest to a screen rectangle,
    // both in device pixels; an empty rectangle where the platform knows no monitors.
    virtual ivec4 monitor_rect(const ivec4& device_rect) { return {}; }
    virtual void set_cursor(cursor shape) = 0;

    // Whether a key (a Windows virtual-key code, 0..255) is held, as of the last message the
    // thread took from its queue.
    virtual bool is_key_down(int virtual_key) = 0;
    // The name the system gives the key a key message's platform data describes (on Windows
    // the message's lParam, scan code and extended flag); empty when the system knows none.
    virtual std::string key_name(std::uint32_t key_data) { return {}; }

    // UTF-16 text on the clipboard; false when the clipboard could not be opened or written.
    virtual bool set_clipboard_text(std::u16string_view text) = 0;
    // No value when the clipboard could not be opened or holds no text.
    virtual std::optional<std::u16string> get_clipboard_text() = 0;
    // The default system sound.
    virtual void beep() = 0;

    // One step of a modal loop, serving every window of the thread: waits for a message, takes
    // it and dispatches it. A key-down taken while `ime` is composing first records the
    // input method's real key in it. Answers false on the thread's quit message, which is
    // posted again for the loop outside.
    virtual bool pump_message(native_ime* ime) = 0;
};

// The installed backend; throws kd_exception when none is installed.
native_platform& platform();
// The installed backend, or null.
native_platform* installed_platform();
// Installs a backend (not owned; it must outlive every toolkit object) and answers the one it
// replaces; nullptr uninstalls. Backends install themselves on construction and put the one
// they replaced back on destruction.
native_platform* set_platform(native_platform* backend);

// The default system sound.
void beep();

namespace clipboard {
bool set_text(std::u16string_view text);
std::optional<std::u16string> get_text();
}  // namespace clipboard

}  // namespace kdsdk::ui
