/*
 * Turns Win32 window messages into toolkit events and toolkit window calls into Win32 calls.
 * Creating a window registers the shared class on first use, converts the client size to device
 * pixels, adds the frame and stores the object pointer in the window's user data. The window
 * procedure reads that pointer back, gives the input method first look at a message, then
 * dispatches it to the owning window or to the system default. Sizes cross the boundary between
 * 96-DPI units and device pixels here, so the DPI must be known before any of them is converted.
 * Modal runs disable the system owner and must enable it again before the window goes away.
 */
#include "kdsdk/ui/win32/native_window_win32.h"

#include <windowsx.h>

#include "kdsdk/text.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/win32/drop_target_win32.h"
#include "kdsdk/ui/win32/ime_win32.h"
#include "kdsdk/ui/win32/native_drawer_win32.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32 {

namespace {

// Counts the terminating null, so the longest name free_class_name can build has 255 characters.
constexpr std::size_t class_name_capacity = 256;
const wchar_t* const class_base_name = L"KDSDK_WINDOW_CLASS";

struct class_state {
    std::wstring name = class_base_name;
    bool registered = false;
};

// One state for the whole module: registration writes it, and window creation and
// window_class_name read it.
class_state& window_class() {
    static class_state state;
    return state;
}

void register_window_class() {
    class_state& cls = window_class();
    if (cls.registered) return;
    // The host executable's module: a second copy of the toolkit in the same process
    // registers there too and must pick another name.
    HINSTANCE module = GetModuleHandleW(nullptr);
    // The name must be settled before lpszClassName takes its pointer; window creation later reads
    // the same string.
    cls.name = free_class_name(module, class_base_name);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the system sends no double-click messages. The two redraw flags
    // invalidate the whole client area when its size changes.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &win32_window::window_proc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = cls.name.c_str();
    RegisterClassExW(&wc);
    cls.registered = true;
}

// Frame margins of a client area for the styles (left and top negative).
RECT frame_of(DWORD style, DWORD ex_style) {
    // Growing an empty rectangle leaves just the margins: a frame of 8 pixels at the sides and
    // bottom and 31 at the top gives {-8, -31, 8, 8}, so right - left is the 16 pixels it adds to
    // the width.
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    return r;
}

// Null when there is no owner, it has no drawer yet, or the drawer is of another kind; callers
// must test the result.
win32_drawer* drawer_of(window* owner) {
    if (!owner || !owner->drawer()) return nullptr;
    return dynamic_cast<win32_drawer*>(&owner->drawer()->native());
}

win32_ime* ime_of(window* owner) {
    if (!owner || !owner->input_method()) return nullptr;
    return dynamic_cast<win32_ime*>(&owner->input_method()->native());
}

// Left is 0 and comes from the default branch, middle is 1 and right is 2.
std::uint64_t button_of(UINT message) {
    switch (message) {
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 2;
    default: return 0;
    }
}

}  // namespace

// The order of the tests decides conflicts, because some assign and others add. style_caption
// replaces the styles gathered so far, so with style_minimize_box and style_resizable the result
// is WS_CAPTION, WS_THICKFRAME and WS_CLIPCHILDREN. style_frameless comes last and also drops the
// topmost style.
window_styles styles_from_flags(std::uint16_t flags) {
    window_styles s{WS_CAPTION | WS_SYSMENU, 0, false};
    if (flags & style_popup) s = {WS_POPUP, 0, false};
    if (flags & style_minimize_box) s.style |= WS_MINIMIZEBOX;
    if (flags & style_maximize_box) s.style |= WS_MAXIMIZEBOX;
    if (flags & style_caption) s.style = WS_CAPTION;
    if (flags & style_resizable) s.style |= WS_THICKFRAME;
    if (flags & style_topmost) s.ex_style = WS_EX_TOPMOST;
    if (flags & style_frameless) {
        s.style = WS_POPUP;
        s.ex_style = 0;
        // A frameless window has no system sizing border, so WM_NCHITTEST imitates one when this
        // is set.
        s.edge_resize = (flags & style_resizable) != 0;
    }
    s.style |= WS_CLIPCHILDREN;
    return s;
}

// Corners are tested before plain edges, or a corner would resize in one direction. In a 200 by
// 100 window with g = 5, the point (2, 97) has x < 5 and y > 95 and gives HTBOTTOMLEFT, while (2,
// 50) gives HTLEFT. Both rectangle and point are in screen pixels.
LRESULT edge_hit_test(const RECT& wr, POINT screen, int g) {
    const int x = screen.x - wr.left, y = screen.y - wr.top;
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    if (x < g && y < g) return HTTOPLEFT;
    if (x > w - g && y < g) return HTTOPRIGHT;
    if (x > w - g && y > h - g) return HTBOTTOMRIGHT;
    if (x < g) return y > h - g ? HTBOTTOMLEFT : HTLEFT;
    if (y < g) return HTTOP;
    if (x > w - g) return HTRIGHT;
    if (y > h - g) return HTBOTTOM;
    return HTCLIENT;
}

// Appends a zero for each name already taken: KDSDK_WINDOW_CLASS, then KDSDK_WINDOW_CLASS0, then
// KDSDK_WINDOW_CLASS00. The length test ends the search at the capacity even if that name is taken
// too.
std::wstring free_class_name(HINSTANCE module, std::wstring name) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    while (name.size() + 1 < class_name_capacity && GetClassInfoExW(module, name.c_str(), &info)) name += L'0';
    return name;
}

// Empty until the first window has been created.
std::wstring window_class_name() {
    const class_state& cls = window_class();
    return cls.registered ? cls.name : std::wstring();
}

win32_window::win32_window() : drop_target_(make_win32_drop_target(*this)) {}

win32_window::~win32_window() {
    // Revoked while the window handle still exists, and for attached windows too.
    if (drop_target_) drop_target_->revoke();
    // A window of another program part stays as it is.
    if (!hwnd_ || attached_) return;
    // Messages sent while the window is destroyed must not reach the toolkit window, which
    // is being destroyed itself.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // The owner is enabled before the window goes, since the system cannot activate a disabled
    // owner and would pick another window.
    release_owner();
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

// The size in rect is the client area's, while its position places the outer corner of the frame.
void win32_window::create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) {
    register_window_class();
    owner_ = owner;
    styles_ = styles_from_flags(flags);
    HDC screen = GetDC(nullptr);
    dpi_x_ = GetDeviceCaps(screen, LOGPIXELSX);
    dpi_y_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A usable DPI is needed even if the query fails, because the conversions back to 96-DPI units
    // divide by it.
    if (dpi_x_ <= 0) dpi_x_ = 96;
    if (dpi_y_ <= 0) dpi_y_ = 96;

    RECT outer{0, 0, to_device_x(rect.w), to_device_y(rect.h)};
    AdjustWindowRectEx(&outer, styles_.style, FALSE, styles_.ex_style);
    HWND parent_hwnd = parent ? static_cast<win32_window*>(parent)->hwnd() : nullptr;
    hwnd_ = CreateWindowExW(styles_.ex_style, window_class().name.c_str(), L"", styles_.style, to_device_x(rect.x),
                            to_device_y(rect.y), outer.right - outer.left, outer.bottom - outer.top, parent_hwnd,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    // Messages sent during CreateWindowExW arrive before this pointer is stored, so window_proc
    // hands them to DefWindowProcW.
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (hwnd_ && drop_target_) drop_target_->register_window(hwnd_);
}

// Takes over the handle without changing its window procedure or user data, so its messages do not
// come through window_proc. attached_ keeps the destructor, set_constant_alpha and bring_to_front
// from altering a window owned elsewhere.
void win32_window::attach_system_window(void* handle) {
    hwnd_ = static_cast<HWND>(handle);
    attached_ = true;
    HDC screen = GetDC(nullptr);
    dpi_x_ = GetDeviceCaps(screen, LOGPIXELSX);
    dpi_y_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_x_ <= 0) dpi_x_ = 96;
    if (dpi_y_ <= 0) dpi_y_ = 96;
}

void win32_window::set_constant_alpha(std::uint8_t alpha) {
    native_window::set_constant_alpha(alpha);
    if (!hwnd_ || attached_) return;
    if (alpha == 255) {
        styles_.ex_style &= ~static_cast<DWORD>(WS_EX_LAYERED);
    } else {
        styles_.ex_style |= WS_EX_LAYERED;
    }
    // The layered style must be on the window before SetLayeredWindowAttributes can work. At 255
    // the style is removed, which makes the window an ordinary opaque one again.
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(styles_.ex_style));
    if (alpha != 255) SetLayeredWindowAttributes(hwnd_, 0, alpha, LWA_ALPHA);
}

void win32_window::bring_to_front() {
    if (hwnd_ && !attached_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Position and size are both in device pixels, unlike the size from get_client_rect.
ivec4 win32_window::get_frame_rect() const {
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    return {wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top};
}

void win32_window::move_frame_to(_vec2<int> p) {
    SetWindowPos(hwnd_, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    maximized = false;
}

void win32_window::set_title(std::string_view utf8) { SetWindowTextW(hwnd_, utf8_to_wstring(utf8).c_str()); }

void win32_window::set_rect(const ivec4& rect) {
    RECT outer{0, 0, to_device_x(rect.w), to_device_y(rect.h)};
    AdjustWindowRectEx(&outer, styles_.style, FALSE, styles_.ex_style);
    SetWindowPos(hwnd_, nullptr, to_device_x(rect.x), to_device_y(rect.y), outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    maximized = false;
}

// Mixed units: the position is the client corner in screen pixels, the size is in 96-DPI units.
// With an outer left of 100, an outer width of 316 and side margins of 8 at 144 DPI, x is 108 and
// the width is 316 - 16 = 300 pixels, returned as 200.
ivec4 win32_window::get_client_rect() const {
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    const RECT f = frame_of(styles_.style, styles_.ex_style);
    const int w = (wr.right - wr.left) - (f.right - f.left);
    const int h = (wr.bottom - wr.top) - (f.bottom - f.top);
    return {wr.left - f.left, wr.top - f.top, MulDiv(w, 96, dpi_x_), MulDiv(h, 96, dpi_y_)};
}

// The desktop does not count as an owner, so a modal run cannot disable it.
HWND win32_window::system_owner() const {
    HWND o = hwnd_ ? GetWindow(hwnd_, GW_OWNER) : nullptr;
    return o && o != GetDesktopWindow() ? o : nullptr;
}

// Centres on the owner, or on the primary screen without one, then pushes the framed window into
// the monitor's work area. For an owner from 200 to 1200 and a client width of 400, x is 200 +
// (1200 - 400 - 200) / 2 = 500.
void win32_window::center_window() {
    const ivec4 client = get_client_rect();
    const int cw = to_device_x(client.w), ch = to_device_y(client.h);
    HWND o = system_owner();
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (o) GetWindowRect(o, &area);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    RECT work = area;
    if (GetMonitorInfoW(MonitorFromWindow(o, MONITOR_DEFAULTTONEAREST), &mi)) work = mi.rcWork;

    int x = area.left + (area.right - cw - area.left) / 2;
    int y = area.top + (area.bottom - ch - area.top) / 2;
    RECT framed{0, 0, cw, ch};
    AdjustWindowRectEx(&framed, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    const int fw = framed.right - framed.left, fh = framed.bottom - framed.top;
    // Right and bottom are corrected before left and top, so a window larger than the work area
    // keeps its upper left corner visible. With a work area from 0 to 1000 and a width of 1200, x
    // becomes -200 and then 1.
    if (x + fw > work.right) x = work.right - fw;
    if (x < work.left) x = work.left + 1;
    if (y + fh > work.bottom) y = work.bottom - fh;
    if (y < work.top) y = work.top + 1;
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void win32_window::show(bool visible) {
    shown_ = visible;
    if (visible) {
        if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOW);
        // Paints the invalid area before returning instead of waiting for the message loop.
        UpdateWindow(hwnd_);
    } else {
        ShowWindow(hwnd_, SW_HIDE);
    }
}

void win32_window::show_no_focus() {
    shown_ = true;
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
}

// modal_run_ stays true until end_modal or hide_if_visible clears it.
void win32_window::begin_modal() {
    if (HWND o = system_owner()) EnableWindow(o, FALSE);
    if (!IsWindowVisible(hwnd_)) {
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    modal_ = true;
    modal_run_ = true;
}

void win32_window::end_modal() {
    modal_ = false;
    modal_run_ = false;
    // Must come before hiding: with the owner still disabled, the system would activate some other
    // window.
    release_owner();
    if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

void win32_window::release_owner() {
    if (HWND o = system_owner()) {
        EnableWindow(o, TRUE);
        SetFocus(o);
    }
}

void win32_window::hide_if_visible() {
    // The close request hides through window::show(false), so is_shown and the hidden event
    // agree with what is on the screen. A modal run reports its own end.
    if (shown_ && !modal_run_ && owner_) {
        owner_->show(false);
        return;
    }
    // Reached in a modal run, or when the window is not marked as shown. The owner stays disabled
    // here; end_modal enables it.
    modal_run_ = false;
    shown_ = false;
    if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

void win32_window::capture_mouse() { SetCapture(hwnd_); }

void win32_window::release_mouse() { ReleaseCapture(); }

// The w and h members carry the right and bottom edges here, not a size. The area is in client
// device pixels and is queued for painting without erasing the background.
void win32_window::update_rect(const ivec4& ltrb) {
    const RECT r{ltrb.x, ltrb.y, ltrb.w, ltrb.h};
    InvalidateRect(hwnd_, &r, FALSE);
}

void win32_window::flush_updates() { UpdateWindow(hwnd_); }

_vec2<int> win32_window::screen_to_client(_vec2<int> screen) const {
    POINT p{screen.x, screen.y};
    ScreenToClient(hwnd_, &p);
    return {p.x, p.y};
}

// The id returns as the wparam of WM_TIMER, as no callback is given. Starting an id already
// running on this window replaces that timer.
void win32_window::start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) {
    SetTimer(hwnd_, native_id, interval_ms, nullptr);
}

void win32_window::stop_system_timer(std::uint32_t native_id) { KillTimer(hwnd_, native_id); }

// The system limits the whole window, so the frame is added to the client limits after their
// conversion to pixels.
void win32_window::fill_min_max_info(MINMAXINFO& info) const {
    const RECT f = frame_of(styles_.style, styles_.ex_style);
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    info.ptMinTrackSize = {to_device_x(min_client_size.x) + fw, to_device_y(min_client_size.y) + fh};
    info.ptMaxTrackSize = {to_device_x(max_client_size.x) + fw, to_device_y(max_client_size.y) + fh};
}

// Does nothing when no area is invalid. Otherwise the bounding rectangle of the invalid area is
// drawn from the root widget down.
void win32_window::paint() {
    RECT r{};
    if (!GetUpdateRect(hwnd_, &r, FALSE)) return;
    // Validated also when drawing throws, or the system would ask for the same paint again
    // at once, for ever.
    struct validate_guard {
        HWND hwnd;
        RECT r;
        ~validate_guard() { ValidateRect(hwnd, &r); }
    } validate{hwnd_, r};
    owner_->process_draw(&owner_->root(), {r.left, r.top, r.right, r.bottom});
}

// Needs a non-null owner_, which window_proc has checked. A case that breaks out of the switch
// gets the system's default handling.
LRESULT win32_window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    window& w = *owner_;
    // The input method sees every message first and may change WM_IME_SETCONTEXT's flags.
    if (win32_ime* ime = ime_of(owner_); ime && ime->handle_message(message, wparam, lparam)) return 0;
    switch (message) {
    case WM_SIZE: {
        const UINT width = LOWORD(lparam), height = HIWORD(lparam);
        // The render target is resized in device pixels before the event, so anything painted in
        // response already has the new size. The event carries 96-DPI units: 300 by 150 pixels at
        // 144 DPI arrive as 200 by 100.
        if (win32_drawer* d = drawer_of(owner_)) d->resize(width, height);
        w.process_event(event_type::resized, pack_point({MulDiv(static_cast<int>(width), 96, dpi_x_),
                                                         MulDiv(static_cast<int>(height), 96, dpi_y_)}));
        return 0;
    }
    case WM_SETFOCUS: w.process_event(event_type::focus_gained, 0); return 0;
    case WM_KILLFOCUS: w.process_event(event_type::focus_lost, 0); return 0;
    case WM_PAINT: paint(); return 0;
    // Not passed on to DefWindowProcW, which would destroy the window.
    case WM_CLOSE: close(false); return 1;
    case WM_SETCURSOR:
        // While the pointer is tracked the widgets own the cursor shape.
        if (!w.mouse_tracked()) DefWindowProcW(hwnd_, message, wparam, lparam);
        return 0;
    case WM_GETMINMAXINFO: fill_min_max_info(*reinterpret_cast<MINMAXINFO*>(lparam)); return 0;
    case WM_INPUTLANGCHANGE:
        if (win32_ime* ime = ime_of(owner_)) ime->end_composition();
        return 0;
    case WM_NCHITTEST: {
        if (!styles_.edge_resize) break;
        // The band is scaled to the DPI: a border_width of 4 at 144 DPI gives 6 pixels.
        const int band = MulDiv(border_width, dpi_x_, 96);
        if (band == 0) break;
        RECT wr{};
        GetWindowRect(hwnd_, &wr);
        // The macros keep the sign, which matters on monitors left of or above the primary one,
        // where screen coordinates are negative.
        return edge_hit_test(wr, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, band);
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        w.process_event(event_type::key_down, static_cast<std::uint64_t>(wparam));
        // Packs the key code into the low 32 bits and the message's key data into the high 32. Key
        // 0x41 with data 0x001E0001 becomes 0x001E000100000041.
        w.process_event(event_type::key_down_raw,
                        (static_cast<std::uint64_t>(wparam) & 0xFFFFFFFFu) |
                            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lparam)) << 32));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: w.process_event(event_type::key_up, static_cast<std::uint64_t>(wparam)); return 0;
    case WM_CHAR: w.process_event(event_type::char_input, static_cast<std::uint64_t>(wparam)); return 0;
    case WM_IME_SETCONTEXT:
        // The text input draws the composition itself.
        return DefWindowProcW(hwnd_, message, wparam, lparam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
    case WM_COMMAND: return 0;
    case WM_TIMER: process_timer_event(static_cast<std::uint32_t>(wparam)); return 0;
    case WM_MOUSEMOVE:
        if (w.mouse_tracked()) {
            w.process_event(event_type::mouse_move, 0);
            return 0;
        } else {
            // The first move after entering only starts tracking, so the leave arrives.
            w.set_mouse_tracked(true);
            // A leave request is used up by one WM_MOUSELEAVE. That message clears the tracked
            // flag, so the next move asks again.
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd_;
            track.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&track);
            return 1;
        }
    case WM_MOUSELEAVE:
        w.set_mouse_tracked(false);
        w.process_event(event_type::mouse_leave, 0);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: w.process_event(event_type::mouse_down, button_of(message)); return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: w.process_event(event_type::mouse_up, button_of(message)); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: deliver_double_click(button_of(message)); return 0;
    case WM_MOUSEWHEEL:
        // The wheel delta is a signed 16-bit value: one notch of 120 gives 60, and one the other
        // way gives -60. Without the cast to short, -120 would be read as 65416.
        w.process_event(event_type::mouse_wheel, pack_double(static_cast<short>(HIWORD(wparam)) * 0.5));
        return 0;
    case WM_USER: w.on_user_message(static_cast<std::uint32_t>(lparam)); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK win32_window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<win32_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Covers messages during creation, and those during destruction after the destructor has
    // cleared the user data.
    if (!self || !self->owner_ || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wparam, lparam);
    try {
        return self->handle_message(message, wparam, lparam);
    } catch (...) {
        // Unwinding into the system is undefined; the application decides what the user sees.
        report_current_exception();
        return 0;
    }
}

}  // namespace kdsdk::ui::win32
