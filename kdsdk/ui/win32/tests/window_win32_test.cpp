// The Win32 native window under a real window system: styles, geometry and DPI conversion,
// the message mapping of the window procedure, timers, the close request, cursors, the error
// handler, and one window painted on the screen and read back.

#include <windowsx.h>

#include <ole2.h>

#include <thread>

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/tooltip.h"
#include "kdsdk/ui/win32/drop_target_win32.h"
#include "win32_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using kdsdk::ui::events;

// Base of the window tests. Handlers capture this and write into log, so a test watches a few
// event types, sends real messages and compares the whole list, which checks order and absence as
// well as content.
class NativeWindow : public platform_test {
protected:
    // Records "<type>=<parameter>" of events fired on an object.
    void watch(event_object* source, std::initializer_list<event_type> types) {
        // The type is captured by value, one handler per type, so an entry names the event that
        // fired: key_up for 'A' is logged as "10=65".
        for (event_type t : types) {
            events().add_event(source, &listener, t, [this, t](const event_info& e) {
                log.push_back(std::to_string(static_cast<int>(t)) + "=" + std::to_string(e.parameter));
            });
        }
    }
    // Declared before listener and therefore destroyed after it, so a handler still registered at
    // teardown never writes into a dead vector.
    std::vector<std::string> log;
    // Listener of every handler a test registers; its destructor removes them.
    event_object listener;
};

// One row of the style table: the creation flags and the three results styles_from_flags must give
// for them.
struct style_case {
    std::uint16_t flags;
    DWORD style;
    DWORD ex_style;
    bool edge_resize;
};

TEST_F(NativeWindow, StyleFlagsGiveWin32Styles) {
    const style_case cases[] = {
        {0x47, WS_POPUP | WS_CLIPCHILDREN, 0, false},
        {0x42, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST, false},
        {0x6F, WS_POPUP | WS_CLIPCHILDREN, 0, true},
        {0x07, WS_POPUP | WS_CLIPCHILDREN, 0, false},
        {0x00, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, false},
        // Caption drops what came before it; minimise box then caption keeps only the caption.
        {0x14, WS_CAPTION | WS_CLIPCHILDREN, 0, false},
        {0x38, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN, 0, false},
    };
    // The flags are repeated in each message because the loop shares its three source lines
    // between all rows.
    for (const style_case& c : cases) {
        const window_styles s = styles_from_flags(c.flags);
        EXPECT_EQ(s.style, c.style) << "flags " << c.flags;
        EXPECT_EQ(s.ex_style, c.ex_style) << "flags " << c.flags;
        EXPECT_EQ(s.edge_resize, c.edge_resize) << "flags " << c.flags;
    }
    // What the system window really carries.
    auto tip = make_window({10, 10, 50, 20}, 0x42);
    // Single bits are tested here instead of the whole value, because the system adds bits of its
    // own to a top-level window, such as WS_CLIPSIBLINGS.
    EXPECT_TRUE(GetWindowLongPtrW(hwnd(*tip), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd(*tip), GWL_STYLE) & WS_POPUP);
    auto palette = make_window({10, 10, 50, 20}, 0x47);
    EXPECT_FALSE(GetWindowLongPtrW(hwnd(*palette), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Handles nothing itself. It only gives the foreign classes a valid procedure that is not the
// toolkit's.
LRESULT CALLBACK foreign_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Registers name in the executable's module, the same module free_class_name is asked about; class
// names clash per module. Returns false when the name is already taken there. The class is not
// unregistered afterwards, so callers use names of their own.
bool register_foreign_class(const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = foreign_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

TEST_F(NativeWindow, ClassNameClashAppendsZeros) {
    ASSERT_TRUE(register_foreign_class(L"QX_CLASH_TEST"));
    ASSERT_TRUE(register_foreign_class(L"QX_CLASH_TEST0"));
    // One zero is added per clash: the plain name and the name with "0" are both taken, so "00" is
    // the first free one. A name without a clash comes back unchanged.
    EXPECT_EQ(free_class_name(GetModuleHandleW(nullptr), L"QX_CLASH_TEST"), L"QX_CLASH_TEST00");
    EXPECT_EQ(free_class_name(GetModuleHandleW(nullptr), L"QX_FREE_NAME"), L"QX_FREE_NAME");
}

TEST_F(NativeWindow, SecondToolkitCopyRegistersUnderSuffixedNameAndWorks) {
    // The toolkit's class name is empty until its first registration and is then kept for the
    // process, so the clash can be staged only before any window has been made.
    if (!window_class_name().empty()) GTEST_SKIP() << "the class was registered earlier in this process";
    // Another copy of the toolkit in the process holds the plain name.
    ASSERT_TRUE(register_foreign_class(L"KDSDK_WINDOW_CLASS"));
    // The first window triggers the registration, so the foreign class has to be in place before
    // this line.
    auto w = make_window();
    EXPECT_EQ(window_class_name(), L"KDSDK_WINDOW_CLASS0");
    wchar_t name[64] = {};
    GetClassNameW(hwnd(*w), name, 64);
    EXPECT_STREQ(name, L"KDSDK_WINDOW_CLASS0");
    // A key message that comes out as an event shows that the suffixed class runs the toolkit's
    // procedure and not foreign_proc. 10 is key_up and 65 is 'A'.
    watch(w.get(), {event_type::key_up});
    SendMessageW(hwnd(*w), WM_KEYUP, 'A', 0);
    EXPECT_EQ(log, std::vector<std::string>{"10=65"});
}

TEST_F(NativeWindow, GeometryConvertsWithTheDpiOfCreation) {
    auto w = make_window({100, 120, 200, 100}, 0);
    // At 96 DPI a toolkit unit is one pixel, so the numbers below can be compared with the
    // system's rectangles directly.
    EXPECT_EQ(native(*w).dpi_x(), 96);
    RECT wr{}, cr{};
    GetWindowRect(hwnd(*w), &wr);
    GetClientRect(hwnd(*w), &cr);
    // Position and size refer to different rectangles: 100, 120 is the corner of the outer frame,
    // while 200 x 100 is the client area inside it.
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.top, 120);
    EXPECT_EQ(cr.right, 200);
    EXPECT_EQ(cr.bottom, 100);
    // Flags 0 give a caption, so the client corner lies below the window's top. It is asked from
    // the system because the caption height depends on the settings.
    POINT corner{0, 0};
    ClientToScreen(hwnd(*w), &corner);
    EXPECT_EQ(w->get_client_rect(), (ivec4{corner.x, corner.y, 200, 100}));
    EXPECT_FALSE(IsWindowVisible(hwnd(*w)));

    // The flag is set by hand without maximising anything, so only set_rect can be what clears it.
    native(*w).maximized = true;
    w->set_rect({50, 60, 300, 150});
    EXPECT_FALSE(native(*w).maximized);
    GetClientRect(hwnd(*w), &cr);
    EXPECT_EQ(cr.right, 300);
    EXPECT_EQ(cr.bottom, 150);
    // The size came back as the resize event.
    EXPECT_EQ(w->root().rect(), (ivec4{0, 0, 300, 150}));
}

TEST_F(NativeWindow, CentresTheClientAreaOnTheScreen) {
    auto w = make_window({0, 0, 200, 100}, style_popup);
    w->center_window();
    RECT wr{};
    GetWindowRect(hwnd(*w), &wr);
    // A popup has no frame, so its window rectangle equals its client area. On a 1920 x 1080
    // screen the corner lands at (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490.
    EXPECT_EQ(wr.left, (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
    EXPECT_EQ(wr.top, (GetSystemMetrics(SM_CYSCREEN) - 100) / 2);
}

TEST_F(NativeWindow, EdgeBandsOfAResizableFramelessWindow) {
    auto w = make_window({100, 100, 200, 100}, 0x6F);
    ASSERT_TRUE(native(*w).edge_resize());
    struct hit {
        int x, y;
        LRESULT code;
    };
    // The band is 8 pixels at 96 DPI; the window spans 100..300 x 100..200.
    const hit cases[] = {
        {101, 101, HTTOPLEFT}, {298, 101, HTTOPRIGHT}, {298, 198, HTBOTTOMRIGHT}, {101, 198, HTBOTTOMLEFT},
        {101, 150, HTLEFT},    {200, 101, HTTOP},      {298, 150, HTRIGHT},       {200, 198, HTBOTTOM},
        {200, 150, HTCLIENT},  {108, 150, HTCLIENT},   {107, 150, HTLEFT},        {200, 193, HTBOTTOM},
        {200, 192, HTCLIENT},
    };
    // WM_NCHITTEST carries screen coordinates, so the points include the window's offset of 100.
    // The later rows pin the limits: x 107 is still the left band and 108 is not; y 193 is the
    // bottom band and 192, exactly 200 - 8, is not. Where two bands meet, the corner code wins.
    for (const hit& h : cases) {
        EXPECT_EQ(SendMessageW(hwnd(*w), WM_NCHITTEST, 0, MAKELPARAM(h.x, h.y)), h.code) << h.x << "," << h.y;
    }
    // Without edge resizing the system answers: a plain client area.
    auto plain = make_window({100, 100, 200, 100}, 0x47);
    // The same point gave HTTOPLEFT in the resizable window.
    EXPECT_EQ(SendMessageW(hwnd(*plain), WM_NCHITTEST, 0, MAKELPARAM(101, 101)), HTCLIENT);
}

TEST_F(NativeWindow, TrackSizesAreTheClientLimitsPlusTheFrame) {
    auto gallery = make_window({100, 100, 600, 500}, 0x6F);
    native(*gallery).min_client_size = {480, 400};
    // WM_GETMINMAXINFO is sent directly with a zeroed structure, so a nonzero field afterwards was
    // written by the window procedure.
    MINMAXINFO info{};
    EXPECT_EQ(SendMessageW(hwnd(*gallery), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    // This window has no frame, so the client minimum is the track minimum. Only the minimum was
    // set, and the width limit reported for the maximum is then 100000.
    EXPECT_EQ(info.ptMinTrackSize.x, 480);
    EXPECT_EQ(info.ptMinTrackSize.y, 400);
    EXPECT_EQ(info.ptMaxTrackSize.x, 100000);

    auto framed = make_window({100, 100, 200, 100}, 0);
    native(*framed).min_client_size = {50, 40};
    // Adjusting an empty rectangle leaves just the frame: left and top turn negative, right and
    // bottom positive. With a frame of -8..8, right - left is 16 and the expected minimum width is
    // 50 + 16 = 66.
    RECT f{0, 0, 0, 0};
    AdjustWindowRectEx(&f, native(*framed).style(), FALSE, native(*framed).ex_style());
    // Cleared so that values from the first window cannot satisfy the checks on the second.
    info = {};
    SendMessageW(hwnd(*framed), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 50 + f.right - f.left);
    EXPECT_EQ(info.ptMinTrackSize.y, 40 + f.bottom - f.top);
}

using NativeWindowOnDesktop = NativeWindow;

TEST_F(NativeWindowOnDesktop, WheelNotchIsHalfItsDelta) {
    auto w = make_window({100, 100, 200, 100});
    std::vector<double> got;
    // The wheel event packs a double into its integer parameter, so watch, which logs the raw
    // integer, would not show the amount.
    events().add_event(&w->root(), &listener, event_type::mouse_wheel,
                       [&](const event_info& e) { got.push_back(unpack_double(e.parameter)); });
    point_at(*w, 50, 50);
    SendMessageW(hwnd(*w), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // The delta is the signed high word of wParam. -120 travels as the word 65416 and must be read
    // back as signed to give -60.
    SendMessageW(hwnd(*w), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(got, (std::vector<double>{60.0, -60.0}));
}

TEST_F(NativeWindowOnDesktop, FirstMoveOnlyStartsTrackingAndLeaveEndsIt) {
    auto w = make_window({100, 100, 200, 100});
    watch(w.get(), {event_type::mouse_move});
    point_at(*w, 20, 20);
    // The system sends WM_MOUSELEAVE only after tracking was requested. The first move makes that
    // request, returns 1 and fires no event; the next one returns 0 and is reported.
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(w->mouse_tracked());
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0), 0);
    EXPECT_EQ(log, std::vector<std::string>{"7=0"});
    SendMessageW(hwnd(*w), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(w->mouse_tracked());
    // A leave uses up the tracking request, so the move after it has to start tracking again and
    // is swallowed like the first.
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0), 1);
}

TEST_F(NativeWindowOnDesktop, ButtonsAndDoubleClicks) {
    auto w = make_window({100, 100, 200, 100});
    watch(&w->root(), {event_type::mouse_down, event_type::mouse_up});
    point_at(*w, 30, 30);
    SendMessageW(hwnd(*w), WM_RBUTTONDOWN, 0, 0);
    SendMessageW(hwnd(*w), WM_RBUTTONUP, 0, 0);
    SendMessageW(hwnd(*w), WM_MBUTTONDOWN, 0, 0);
    // Nobody handles 3 here: the double click is a second button-down.
    SendMessageW(hwnd(*w), WM_LBUTTONDBLCLK, 0, 0);
    // Event 2 is the button going down and 1 going up; the parameter is the button, 0 left, 1
    // middle, 2 right. The last entry is the double click arriving as a plain left press.
    EXPECT_EQ(log, (std::vector<std::string>{"2=2", "1=2", "2=1", "2=0"}));
    log.clear();
    // Registering a handler for the double click changes the mapping: the same message now gives
    // event 3 alone, without a button-down beside it.
    watch(&w->root(), {event_type::mouse_double_click});
    SendMessageW(hwnd(*w), WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(log, std::vector<std::string>{"3=0"});
}

TEST_F(NativeWindow, AltF4IsOnlyKeysAndDoesNotClose) {
    auto w = make_window({100, 100, 200, 100});
    w->show(true);
    watch(w.get(), {event_type::key_down, event_type::key_down_raw, event_type::key_up, event_type::char_input,
                    event_type::close});
    const LPARAM data = 0x203E0001;  // Alt held, scan code of F4
    SendMessageW(hwnd(*w), WM_SYSKEYDOWN, VK_F4, data);
    SendMessageW(hwnd(*w), WM_SYSKEYUP, VK_F4, static_cast<LPARAM>(0xE03E0001u));
    // Half of a surrogate pair. The character event passes UTF-16 units through one by one, so it
    // arrives as 55357, not as an error or a replacement.
    SendMessageW(hwnd(*w), WM_CHAR, 0xD83D, 0);
    // The system's default handling of Alt+F4 leads to a close request. Pumping gives such a
    // request time to arrive before the checks, and the close event is watched as well.
    pump(50);
    // The raw event holds the virtual key in the low 32 bits and the message's lParam in the high
    // 32, here 0x203E000100000073. It follows the plain key_down.
    const std::string raw = std::to_string(static_cast<std::uint64_t>(VK_F4) | (std::uint64_t{0x203E0001} << 32));
    EXPECT_EQ(log, (std::vector<std::string>{"8=115", "9=" + raw, "10=115", "11=55357"}));
    EXPECT_TRUE(IsWindowVisible(hwnd(*w)));
}

TEST_F(NativeWindow, OneShotAndRepeatingTimers) {
    auto w = make_window({100, 100, 200, 100});
    widget& root = w->root();
    int once = 0, repeated = 0;
    events().add_event(&root, &listener, event_type::timer, [&](const event_info& e) {
        if (e.parameter == 1) ++once;
        if (e.parameter == 2) ++repeated;
    });
    // The last argument makes timer 1 fire once; timer 2 repeats until it is removed.
    root.add_timer(1, 15, true);
    root.add_timer(2, 15, false);
    pump(300);
    EXPECT_EQ(once, 1);
    // 300 ms would hold about twenty ticks of 15 ms, but WM_TIMER has low priority and missed
    // ticks merge, so only a few are demanded.
    EXPECT_GE(repeated, 3);
    // The one-shot timer has dropped out of the count by itself, leaving the repeating one.
    EXPECT_EQ(native(*w).timer_count(), 1u);
    root.remove_timer(2);
    // Pumping on after the removal shows that no tick already on its way reaches the handler.
    const int stopped_at = repeated;
    pump(100);
    EXPECT_EQ(repeated, stopped_at);
    EXPECT_EQ(native(*w).timer_count(), 0u);
}

TEST_F(NativeWindow, CloseWithAHandlerIsVetoed) {
    auto w = make_window({100, 100, 200, 100});
    w->show(true);
    int asked = 0;
    // The handler only counts. Its presence on the close event is enough to keep the window on the
    // screen.
    events().add_event(w.get(), &listener, event_type::close, [&](const event_info&) { ++asked; });
    PostMessageW(hwnd(*w), WM_CLOSE, 0, 0);
    pump(50);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindowVisible(hwnd(*w)));
    EXPECT_TRUE(native(*w).is_shown());
}

TEST_F(NativeWindowOnDesktop, CloseWithoutAHandlerHidesThroughShowAndReleasesTheOwner) {
    auto main = make_window({100, 100, 300, 200});
    main->show(true);
    auto popup = std::make_unique<window>();
    popup->create(*main, "popup", {150, 150, 100, 50}, style_popup);
    popup->show(true);
    // Puts the owner in the state a modal run leaves it in, so the close must enable it again.
    EnableWindow(hwnd(*main), FALSE);
    watch(popup.get(), {event_type::hidden});
    PostMessageW(hwnd(*popup), WM_CLOSE, 0, 0);
    pump(50);
    EXPECT_FALSE(IsWindowVisible(hwnd(*popup)));
    // State and events agree with the screen.
    EXPECT_FALSE(native(*popup).is_shown());
    // Exactly one hidden event, 36: the close takes the same path as hiding through show and does
    // not report twice.
    EXPECT_EQ(log, std::vector<std::string>{"36=0"});
    EXPECT_TRUE(IsWindowEnabled(hwnd(*main)));
    // A disabled window cannot take the focus, so this also needs the owner to have been enabled
    // first.
    EXPECT_EQ(GetFocus(), hwnd(*main));
    // Showing again works as after any hide.
    popup->show(true);
    EXPECT_TRUE(IsWindowVisible(hwnd(*popup)));
}

TEST_F(NativeWindow, ModalRunDisablesTheOwnerUntilItEnds) {
    auto main = make_window({100, 100, 300, 200});
    main->show(true);
    auto dialog = std::make_unique<window>();
    dialog->create(*main, "dialog", {150, 150, 100, 50}, style_popup);
    bool owner_disabled = false;
    // show_modal does not return until the run ends, so the look at the owner and the end of the
    // run both happen in a timer handler inside the modal loop.
    events().add_event(&dialog->root(), &listener, event_type::timer, [&](const event_info&) {
        owner_disabled = !IsWindowEnabled(hwnd(*main));
        dialog->end_modal(7);
    });
    // Has to be set before show_modal, since nothing else in this test would end the run.
    dialog->root().add_timer(1, 10, true);
    EXPECT_EQ(dialog->show_modal(), 7);
    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(IsWindowEnabled(hwnd(*main)));
    EXPECT_FALSE(IsWindowVisible(hwnd(*dialog)));
}

TEST_F(NativeWindow, QuitMessageEndsAModalRunAndStaysPosted) {
    auto dialog = make_window({150, 150, 100, 50});
    // Posted before the run starts, so the modal loop meets it at once. pump_message posts it
    // again with the same exit code and returns false.
    PostQuitMessage(3);
    dialog->show_modal();
    MSG msg{};
    // PM_REMOVE also takes the quit message off the queue, where it would otherwise end the
    // message loops of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(NativeWindow, CursorTableAndSetCursor) {
    const LPCWSTR expected[] = {IDC_ARROW, IDC_CROSS, IDC_SIZEWE,   IDC_SIZENS,  IDC_SIZENWSE,
                                IDC_IBEAM, IDC_HAND,  IDC_SIZENWSE, IDC_SIZENESW};
    // System cursors are shared, so loading the same id twice gives the same handle and handles
    // can be compared. The order of expected is the order of the cursor values.
    for (int i = 0; i < cursor_count; ++i) {
        EXPECT_EQ(cursor_handle(static_cast<cursor>(i)), LoadCursorW(nullptr, expected[i])) << i;
    }
    // 42 is outside the table and falls back to entry 0, the arrow.
    EXPECT_EQ(cursor_handle(static_cast<cursor>(42)), LoadCursorW(nullptr, IDC_ARROW));
    mouse::set_cursor(cursor_hand);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    mouse::set_cursor(cursor_ibeam);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
}

TEST_F(NativeWindowOnDesktop, TrackedPointerKeepsTheWidgetsCursor) {
    auto w = make_window({100, 100, 200, 100});
    w->show(true);
    point_at(*w, 20, 20);
    SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0);
    ASSERT_TRUE(w->mouse_tracked());
    mouse::set_cursor(cursor_hand);
    // The system sends this message on pointer moves, and its default handling would put the class
    // cursor back. The hand set a line earlier must survive it while the pointer is tracked.
    SendMessageW(hwnd(*w), WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd(*w)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(NativeWindowOnDesktop, MousePositionIsRelativeToTheWidget) {
    auto w = make_window({100, 100, 200, 100});
    widget child;
    child.create(w->root(), {30, 20, 50, 40});
    point_at(*w, 45, 27);
    // The pointer is at 45, 27 in the client area and the child starts at 30, 20, which leaves 15,
    // 7. With no widget the screen position is returned unchanged.
    EXPECT_EQ(mouse::get_position(&child), (_vec2<int>{15, 7}));
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(mouse::get_position(nullptr), (_vec2<int>{p.x, p.y}));
}

// The tooltip's system timer carries the 32-bit all-ones id in this 64-bit process too, and its
// ticks arrive: the tooltip comes up on the tenth.
TEST_F(NativeWindowOnDesktop, TooltipTicksArriveUnderTheAllOnesId) {
    auto w = make_window({100, 100, 200, 100});
    w->show(true);
    widget target;
    target.create(w->root(), {20, 20, 100, 40});
    target.set_tooltip("Title", "Text");
    ASSERT_NE(w->tooltip_window(), nullptr);
    point_at(*w, 40, 30);
    SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0);  // starts tracking
    // Both messages carry position 0, 0, which lies outside target, so finding target hovered
    // shows that the real pointer position was used.
    SendMessageW(hwnd(*w), WM_MOUSEMOVE, 0, 0);
    ASSERT_EQ(w->hovered_widget(), &target);
    const HWND tip = hwnd(*w->tooltip_window());
    // Bounds the wait, so that ticks that never arrive fail the test after three seconds instead
    // of hanging it.
    const ULONGLONG end = GetTickCount64() + 3000;
    while (!IsWindowVisible(tip) && GetTickCount64() < end) pump(20);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_TRUE(w->tooltip_window()->native().is_shown());
    // KillTimer succeeds only for a timer that exists on this window, which proves the id.
    // UINT_PTR widens it with zero bits, so it differs from a 64-bit -1.
    EXPECT_TRUE(KillTimer(hwnd(*w), UINT_PTR{0xFFFFFFFFu}));
}

// A bitmap made before the thread's first window must not leave the thread a multithreaded
// apartment, or the window's drag and drop could not be registered.
TEST(Win32Platform, ABitmapBeforeTheFirstWindowKeepsTheThreadAnOleApartment) {
    bool single_threaded = false;
    HRESULT second_registration = S_OK;
    // An apartment belongs to a thread, so a new thread gives a clean start. The results go into
    // locals and are checked after the join.
    std::thread ui([&] {
        // Has to come before the bitmap, because its constructor makes the thread an OLE
        // apartment. Being declared first it is also destroyed last, after the window and the
        // bitmap.
        platform host;
        bitmap image;  // asks COM for a multithreaded apartment of its own
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        // The first single-threaded apartment of a process is reported as the main one, so both
        // answers count.
        single_threaded =
            SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        window w;
        w.create("ole", {100, 100, 50, 50}, style_popup);
        drop_target probe(w.native());
        // Creating the window has already registered a drop target if OLE was ready. A second
        // registration refused as a duplicate is the proof that the first succeeded.
        second_registration = probe.register_window(static_cast<win32_window&>(w.native()).hwnd());
    });
    ui.join();
    EXPECT_TRUE(single_threaded);
    EXPECT_EQ(second_registration, DRAGDROP_E_ALREADYREGISTERED);
}

// Keeps the values passed to the user-message hook, so a test can check how many came and what
// they held.
class counting_window : public window {
public:
    void on_user_message(std::uint32_t value) override { values.push_back(value); }
    std::vector<std::uint32_t> values;
};

TEST_F(NativeWindow, UserMessageReachesTheWindowsHook) {
    counting_window w;
    w.create("user", {100, 100, 50, 50}, style_popup);
    // The value travels in lParam; wParam is 0, so a mix-up of the two would show.
    PostMessageW(hwnd(w), WM_USER, 0, 0x1234);
    pump(20);
    EXPECT_EQ(w.values, std::vector<std::uint32_t>{0x1234});
}

TEST_F(NativeWindow, ExceptionsStopAtTheWindowProcedure) {
    auto w = make_window({100, 100, 200, 100});
    events().add_event(w.get(), &listener, event_type::key_down, [](const event_info& e) {
        if (e.parameter == 'A') throw kd_exception("handler failed");
        throw 42;
    });
    // SendMessageW calls the procedure directly on this thread, so an exception that got out would
    // pass through system code. The procedure must return 0 instead.
    EXPECT_EQ(SendMessageW(hwnd(*w), WM_KEYDOWN, 'A', 0), 0);
    SendMessageW(hwnd(*w), WM_KEYDOWN, 'B', 0);
    // The thrown int is not a std::exception; the error handler gets null for it, recorded as
    // "(unknown)".
    EXPECT_EQ(errors, (std::vector<std::string>{"handler failed", "(unknown)"}));
}

TEST_F(NativeWindow, AFailingPaintIsReportedOnceAndNotRepeated) {
    auto w = make_window({100, 100, 200, 100});
    int draws = 0;
    events().add_event(&w->root(), &listener, event_type::draw, [&](const event_info&) {
        ++draws;
        throw kd_exception("draw failed");
    });
    w->show(true);
    pump(100);
    // Windows keeps generating WM_PAINT while a window has an invalid area. The area must
    // therefore be validated even when drawing throws, or the error would repeat without end.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(errors, std::vector<std::string>{"draw failed"});
    RECT r{};
    EXPECT_FALSE(GetUpdateRect(hwnd(*w), &r, FALSE));
}

TEST_F(NativeWindow, DestroyingAWindowReleasesItsOwner) {
    auto main = make_window({100, 100, 300, 200});
    main->show(true);
    auto popup = std::make_unique<window>();
    popup->create(*main, "popup", {150, 150, 100, 50}, style_popup);
    // Saved first, since the window object is gone when the handle is checked.
    const HWND popup_hwnd = hwnd(*popup);
    EnableWindow(hwnd(*main), FALSE);
    popup.reset();
    EXPECT_FALSE(IsWindow(popup_hwnd));
    EXPECT_TRUE(IsWindowEnabled(hwnd(*main)));
}

TEST_F(NativeWindowOnDesktop, PaintsOnTheScreen) {
    auto w = make_window({200, 200, 120, 80}, style_popup);
    events().add_event(&w->root(), &listener, event_type::draw, [&](const event_info&) {
        ui::drawer& d = *w->drawer();
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({0, 0, 120, 80});
        d.set_brush_color({0, 0, 1, 1});
        d.draw_rect({20, 20, 40, 30});
    });
    w->show(true);
    RECT wr{};
    GetWindowRect(hwnd(*w), &wr);
    // The window starts at 200, 200, so 319, 279 is the last pixel of its 120 x 80 client area.
    const screen_capture shot = capture_when(wr, [](const screen_capture& s) { return s.at(319, 279) == 0xFF0000u; });
    EXPECT_EQ(shot.at(205, 205), 0xFF0000u);
    EXPECT_EQ(shot.at(319, 279), 0xFF0000u);
    // The blue rectangle covers x 20..59 and y 20..49, on the screen 220..259 and 220..249. Right
    // and bottom edges are exclusive, so 260, 250 is red again.
    EXPECT_EQ(shot.at(220, 220), 0x0000FFu);
    EXPECT_EQ(shot.at(259, 249), 0x0000FFu);
    EXPECT_EQ(shot.at(260, 250), 0xFF0000u);

    // A later update paints only what it was asked to, through the same render target.
    events().remove_events(&listener);
    events().add_event(&w->root(), &listener, event_type::draw, [&](const event_info&) {
        ui::drawer& d = *w->drawer();
        d.set_brush_color({0, 1, 0, 1});
        d.draw_rect({0, 0, 120, 80});
    });
    // The handler fills the whole client area with green, but only this 10 x 10 corner is updated.
    // Blue at 220, 220 shows that drawing outside it was clipped and the old picture kept.
    w->update_rect({0, 0, 10, 10});
    const screen_capture again = capture_when(wr, [](const screen_capture& s) { return s.at(205, 205) == 0x00FF00u; });
    EXPECT_EQ(again.at(205, 205), 0x00FF00u);
    EXPECT_EQ(again.at(220, 220), 0x0000FFu);

    // After a resize the render target covers the new client area, unstretched.
    events().remove_events(&listener);
    events().add_event(&w->root(), &listener, event_type::draw, [&](const event_info&) {
        ui::drawer& d = *w->drawer();
        d.set_brush_color({0, 1, 0, 1});
        d.draw_rect({0, 0, 200, 120});
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({0, 0, 10, 10});
    });
    w->set_rect({200, 200, 200, 120});
    w->update_rect({0, 0, 200, 120});
    // Read again because the capture must cover the new size.
    GetWindowRect(hwnd(*w), &wr);
    const screen_capture resized =
        capture_when(wr, [](const screen_capture& s) { return s.at(209, 209) == 0xFF0000u; });
    EXPECT_EQ(resized.at(399, 319), 0x00FF00u);
    EXPECT_EQ(resized.at(209, 209), 0xFF0000u);
    // The first pixel past the red square. A 120 x 80 target stretched to 200 x 120 would enlarge
    // the square to about 17 x 15 pixels and turn this one red.
    EXPECT_EQ(resized.at(210, 210), 0x00FF00u);
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
