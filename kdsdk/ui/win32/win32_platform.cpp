/*
 * Connects the toolkit's platform interface to Win32. Constructing a platform prepares COM and the
 * cursors for the thread and installs the object; its factory methods then build windows, and the
 * drawers, input methods and menus that work on those windows' handles. pump_message is one step
 * of a modal loop, while report_current_exception receives what is caught at the window procedure
 * and passes it to a single process-wide handler.
 */
#include "kdsdk/ui/win32/win32_platform.h"

#include <array>
#include <cwchar>
#include <utility>

#include <ole2.h>

#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "kdsdk/ui/win32/bitmap_win32.h"
#include "kdsdk/ui/win32/clipboard_win32.h"
#include "kdsdk/ui/win32/ime_win32.h"
#include "kdsdk/ui/win32/menu_win32.h"
#include "kdsdk/ui/win32/native_drawer_win32.h"
#include "kdsdk/ui/win32/native_window_win32.h"

namespace kdsdk::ui::win32 {

namespace {

// A function-local static exists from its first use, whatever the order of static initialisation.
// It starts empty, which selects the message box.
error_handler& installed_handler() {
    static error_handler handler;
    return handler;
}

// A null error stands for something thrown that is not a std::exception and so has no text. The
// box has no owner; MB_TASKMODAL disables the thread's top-level windows in its place.
void show_error_box(const std::exception* error) {
    const std::wstring text =
        error ? utf8_to_wstring(error->what()) : std::wstring(L"An unexpected error has occurred.");
    MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// Loaded once for the process; shared system cursors are never destroyed.
const std::array<HCURSOR, cursor_count>& cursor_table() {
    static const std::array<HCURSOR, cursor_count> table = [] {
        // Indexed by the cursor value, so the order here must follow that enumeration.
        const LPCWSTR ids[cursor_count] = {IDC_ARROW, IDC_CROSS, IDC_SIZEWE,   IDC_SIZENS,  IDC_SIZENWSE,
                                           IDC_IBEAM, IDC_HAND,  IDC_SIZENWSE, IDC_SIZENESW};
        std::array<HCURSOR, cursor_count> t{};
        for (int i = 0; i < cursor_count; ++i) t[i] = LoadCursorW(nullptr, ids[i]);
        return t;
    }();
    return table;
}

}  // namespace

void set_error_handler(error_handler handler) { installed_handler() = std::move(handler); }

void report_current_exception() noexcept {
    // The outer try catches what the handler itself throws; leaving this noexcept function with an
    // exception would end the process.
    try {
        try {
            // Rethrows the exception being handled so it can be sorted by type. Without one in
            // flight this ends the process, hence the need to call from a catch block.
            throw;
        } catch (const std::exception& e) {
            if (installed_handler()) {
                installed_handler()(&e);
            } else {
                show_error_box(&e);
            }
        } catch (...) {
            if (installed_handler()) {
                installed_handler()(nullptr);
            } else {
                show_error_box(nullptr);
            }
        }
    } catch (...) {
        // The handler failed as well; nothing is left to tell.
    }
}

HCURSOR cursor_handle(cursor shape) {
    const auto& table = cursor_table();
    const int i = static_cast<int>(shape);
    return table[i >= 0 && i < cursor_count ? i : 0];
}

platform::platform() {
    // The UI thread is an OLE apartment before anything else of ours touches COM: a bitmap
    // that came first would make it multithreaded, and drag and drop would then fail for
    // every window of the thread.
    ole_result_ = OleInitialize(nullptr);
    cursor_table();
    // The platform installed before is remembered, so nested ones can be undone in reverse order.
    previous_ = set_platform(this);
}

platform::~platform() {
    // Restores the previous platform only while this one is still installed, so a later
    // installation is not overwritten.
    if (installed_platform() == this) set_platform(previous_);
    // S_FALSE, for an apartment that was already initialised, counts as success and also needs its
    // matching call; a failed start must not be balanced.
    if (SUCCEEDED(ole_result_)) OleUninitialize();
}

std::unique_ptr<native_window> platform::make_window() { return std::make_unique<win32_window>(); }

std::unique_ptr<native_drawer> platform::make_drawer(native_window& target) {
    // The cast holds only for windows of this backend. The handle is read now, so the system
    // window should already exist.
    return std::make_unique<win32_drawer>(static_cast<win32_window&>(target).hwnd());
}

std::unique_ptr<native_ime> platform::make_ime(native_window& target) {
    return make_win32_ime(static_cast<win32_window&>(target).hwnd(), target);
}

std::unique_ptr<native_bitmap> platform::make_bitmap() { return make_win32_bitmap(); }

std::unique_ptr<native_menu> platform::make_menu() {
    // The menu gets a way to look up handles rather than one handle, because its window is not
    // known yet.
    return make_win32_menu([](native_window& w) { return static_cast<win32_window&>(w).hwnd(); });
}

bool platform::set_clipboard_text(std::u16string_view text) { return win32::set_clipboard_text(text); }

std::optional<std::u16string> platform::get_clipboard_text() { return win32::get_clipboard_text(); }

_vec2<int> platform::cursor_position() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

_vec2<int> platform::screen_dpi() {
    HDC dc = GetDC(nullptr);
    const _vec2<int> dpi{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    ReleaseDC(nullptr, dc);
    return dpi;
}

ivec4 platform::monitor_rect(const ivec4& r) {
    // RECT wants edges, not a size: {100, 100, 50, 50} becomes 100, 100, 150, 150. An area off
    // every monitor takes the nearest one, and a failed query gives an empty rectangle.
    const RECT area{r.x, r.y, r.x + r.w, r.y + r.h};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &mi)) return {};
    return {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
            mi.rcMonitor.bottom - mi.rcMonitor.top};
}

void platform::set_cursor(cursor shape) { SetCursor(cursor_handle(shape)); }

// GetKeyState: the state as of the last message this thread took from its queue, not the
// physical state.
bool platform::is_key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

std::string platform::key_name(std::uint32_t key_data) {
    wchar_t name[100] = {};
    // key_data has the layout of a key message's lParam, from which the system reads the scan
    // code. A key without a name gives an empty string.
    if (GetKeyNameTextW(static_cast<LONG>(key_data), name, 100) <= 0) return {};
    name[99] = 0;
    return wstring_to_utf8(std::wstring_view(name, std::wcslen(name)));
}

void platform::beep() { MessageBeep(MB_OK); }

bool platform::pump_message(native_ime* ime) {
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
        // The quit message belongs to the loop outside this one.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (got == -1) throw kd_exception("unable to read the thread's message queue");
    // The input method is told before the key is translated and dispatched, and only during a
    // composition. ime may be null.
    if (msg.message == WM_KEYDOWN && ime && ime->composing()) note_modal_key_down(ime);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

}  // namespace kdsdk::ui::win32
