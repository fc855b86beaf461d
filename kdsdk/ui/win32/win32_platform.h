#pragma once
// The Win32 backend of the platform seam: system windows with their window procedure,
// Direct2D drawers, the cursor table, the thread's key state and the modal loop's message
// pump. The plug-in and the
// installer construct one platform on their UI thread before their first window;
// construction installs it, destruction uninstalls it.
//
// An exception thrown by toolkit code while the system calls the window procedure must never
// unwind into the system: the procedure catches it and hands it to the process-wide error
// handler below.

#include <exception>
#include <functional>

#include <windows.h>

#include "kdsdk/ui/native_platform.h"

namespace kdsdk::ui::win32 {

// Receives an exception caught at the window procedure: the exception, or null for one that
// is not a std::exception. Runs on the UI thread, inside the procedure's call.
using error_handler = std::function<void(const std::exception* error)>;

// Process-wide. An empty handler restores the default, a message box with the text.
void set_error_handler(error_handler handler);
// Hands the exception being handled to the error handler; call inside a catch block. An
// exception thrown by the handler itself is swallowed.
void report_current_exception() noexcept;

// The system cursor of a toolkit cursor (the arrow for an unknown value).
HCURSOR cursor_handle(cursor shape);

// Construction also makes the thread a single-threaded OLE apartment, as the host's thread
// already is, so that no bitmap can make it multithreaded first.
class platform : public native_platform {
public:
    platform();
    ~platform() override;

    std::unique_ptr<native_window> make_window() override;
    std::unique_ptr<native_drawer> make_drawer(native_window& target) override;
    std::unique_ptr<native_ime> make_ime(native_window& target) override;
    std::unique_ptr<native_bitmap> make_bitmap() override;
    std::unique_ptr<native_menu> make_menu() override;

    _vec2<int> cursor_position() override;
    _vec2<int> screen_dpi() override;
    ivec4 monitor_rect(const ivec4& device_rect) override;
    void set_cursor(cursor shape) override;
    bool is_key_down(int virtual_key) override;
    std::string key_name(std::uint32_t key_data) override;

    bool set_clipboard_text(std::u16string_view text) override;
    std::optional<std::u16string> get_clipboard_text() override;
    void beep() override;

    bool pump_message(native_ime* ime) override;

private:
    HRESULT ole_result_ = E_FAIL;
    native_platform* previous_ = nullptr;
};

}  // namespace kdsdk::ui::win32
