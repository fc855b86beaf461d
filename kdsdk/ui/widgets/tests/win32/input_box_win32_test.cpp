// The text input on the real Win32 backend: the system clipboard, the caret's system timer
// and the native context menu, driven by posted messages.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/win32/tests/win32_fixture.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/win32/ime_win32.h"

namespace kdsdk::ui::win32::testing {
namespace {

// What another program reads from the clipboard as CF_UNICODETEXT.
std::optional<std::u16string> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(block))) {
            text = std::u16string(p);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// What another program puts there.
bool put_clipboard_text(std::u16string_view text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    bool ok = false;
    if (block) {
        auto* p = static_cast<char16_t*>(GlobalLock(block));
        std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
        p[text.size()] = 0;
        GlobalUnlock(block);
        ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

class InputBoxWin32 : public platform_test {
protected:
    InputBoxWin32() {
        // Posted key messages do not change the system's key state: Ctrl comes from here.
        keyboard::set_key_source([this](int vk) { return ctrl && (vk == VK_CONTROL || vk == VK_LCONTROL); });
        win = make_window({120, 120, 300, 80}, style_popup);
        box.create(win->root(), {20, 20, 200, 26});
        win->show(true);
        SetForegroundWindow(hwnd(*win));
        pump(50);
        box.focus();
        pump();
    }
    ~InputBoxWin32() override { keyboard::set_key_source(nullptr); }

    void post_key(WPARAM vk) { PostMessageW(hwnd(*win), WM_KEYDOWN, vk, 0); }
    void ctrl_key(WPARAM vk) {
        ctrl = true;
        post_key(vk);
        // TranslateMessage makes a plain letter of the posted key; the field ignores it while
        // Ctrl is held, as it ignores the control character a real Ctrl+key gives.
        pump(20);
        ctrl = false;
    }
    // Right-clicks the editor with the menu keys queued behind the click; a menu that stays
    // open is ended after two seconds.
    void context_menu(std::initializer_list<WPARAM> keys) {
        point_at(*win, MulDiv(20 + 3 + 5, native(*win).dpi_x(), 96), MulDiv(20 + 13, native(*win).dpi_y(), 96));
        PostMessageW(hwnd(*win), WM_RBUTTONDOWN, MK_RBUTTON, 0);
        for (WPARAM k : keys) post_key(k);
        const UINT_PTR guard = SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        pump(50);
        KillTimer(nullptr, guard);
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
    }

    std::unique_ptr<window> win;
    input_box box;
    bool ctrl = false;
};

using InputBoxOnDesktop = InputBoxWin32;

TEST_F(InputBoxOnDesktop, ClipboardRoundTripWithOtherPrograms) {
    ASSERT_TRUE(box.inside.focused());
    box.inside.set_text(
        "Gl\xC3\xBC"
        "hen \xE5\x85\x89 \xF0\x9F\x98\x80");
    ctrl_key('A');
    ctrl_key('C');
    EXPECT_EQ(clipboard_text(), std::u16string(u"Gl\u00fchen \u5149 \U0001F600"));

    // Another program's text, line breaks included, pasted over the selection.
    ASSERT_TRUE(put_clipboard_text(u"one\r\ntwo"));
    ctrl_key('V');
    EXPECT_EQ(box.get_text(), "onetwo");

    // Cut leaves the text on the clipboard and the field empty.
    ctrl_key('A');
    ctrl_key('X');
    EXPECT_EQ(box.get_text(), "");
    EXPECT_EQ(clipboard_text(), std::u16string(u"onetwo"));

    // A clipboard without text changes nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    box.inside.set_text("kept");
    ctrl_key('A');
    ctrl_key('V');
    EXPECT_EQ(box.get_text(), "kept");
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputBoxOnDesktop, CaretBlinksOnTheSystemTimer) {
    ASSERT_TRUE(box.inside.focused());
    ASSERT_EQ(native(*win).timer_count(), 1u);
    const bool first = box.inside.caret_phase();
    EXPECT_TRUE(first);
    // A 500 ms timer: nothing changes well before it is due...
    pump(250);
    EXPECT_EQ(box.inside.caret_phase(), first);
    // ...and it toggles once it has fired, and again after the next tick.
    const ULONGLONG end = GetTickCount64() + 3000;
    while (box.inside.caret_phase() == first && GetTickCount64() < end) pump(20);
    EXPECT_NE(box.inside.caret_phase(), first);
    while (box.inside.caret_phase() != first && GetTickCount64() < end) pump(20);
    EXPECT_EQ(box.inside.caret_phase(), first);

    // Losing the focus stops the timer.
    win->set_focus(&win->root(), focus_program);
    EXPECT_EQ(native(*win).timer_count(), 0u);
    EXPECT_FALSE(box.inside.caret_phase());
}

TEST_F(InputBoxOnDesktop, ContextMenuDrivenByPostedKeys) {
    box.inside.set_text("abc");
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    // Up from nothing highlighted wraps to the last item, "Select All".
    context_menu({VK_UP, VK_RETURN});
    EXPECT_EQ(box.inside.get_selected_text(), "abc");
    // Cut, Copy, Paste, Delete, -, Select All: the second item copies.
    context_menu({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(clipboard_text(), std::u16string(u"abc"));
    EXPECT_EQ(box.get_text(), "abc");
    // The first item cuts.
    context_menu({VK_DOWN, VK_RETURN});
    EXPECT_EQ(box.get_text(), "");
    // The third pastes back, over a selection so that every item is enabled.
    box.inside.set_text("xyz");
    ctrl_key('A');
    context_menu({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(box.get_text(), "abc");
    // Escape dismisses the menu with nothing done.
    context_menu({VK_ESCAPE});
    EXPECT_EQ(box.get_text(), "abc");
    EXPECT_TRUE(box.inside.focused());
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputBoxOnDesktop, SelectionAndCaretReachTheScreen) {
    box.inside.set_text("abcd");
    ctrl_key('A');
    // A client point of the window (96-DPI units) on the screen, in device pixels.
    auto screen_at = [&](int x, int y) {
        POINT p{MulDiv(x, native(*win).dpi_x(), 96), MulDiv(y, native(*win).dpi_y(), 96)};
        ClientToScreen(hwnd(*win), &p);
        return p;
    };
    RECT client{};
    GetClientRect(hwnd(*win), &client);
    const POINT origin = screen_at(0, 0);
    const RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    // The editor starts at (23, 23); its top row is above the glyphs.
    const POINT selected = screen_at(24, 23), back = screen_at(215, 23), border = screen_at(20, 33);
    const screen_capture shot =
        capture_when(area, [&](const screen_capture& s) { return s.at(selected.x, selected.y) == 0x3399FFu; });
    EXPECT_EQ(shot.at(selected.x, selected.y), 0x3399FFu);  // "input_selection_color"
    EXPECT_EQ(shot.at(back.x, back.y), 0x1A1A1Au);          // the box's own (0.1, 0.1, 0.1)
    EXPECT_EQ(shot.at(border.x, border.y), 0xFFFFFFu);      // "input_border_color"

    // Without a selection the caret shows in the inverse of the background.
    post_key(VK_LEFT);
    pump(20);
    ASSERT_EQ(box.inside.selection(), 0);
    const POINT caret = screen_at(23 + box.inside.rect().x + box.inside.caret_x(), 23);
    const screen_capture blink =
        capture_when(area, [&](const screen_capture& s) { return s.at(caret.x, caret.y) == 0xE6E6E6u; });
    EXPECT_EQ(blink.at(caret.x, caret.y), 0xE6E6E6u);
    EXPECT_EQ(blink.at(selected.x, selected.y), 0x1A1A1Au);
}

// A Japanese input method whose composition the test sets (a headless display has none).
class fed_imm final : public imm_api {
public:
    HIMC get_context(HWND) override { return reinterpret_cast<HIMC>(0x1234); }
    void release_context(HWND, HIMC) override {}
    LONG get_composition_string(HIMC, DWORD index, void* buffer, DWORD bytes) override {
        if (index == GCS_CURSORPOS) return cursor;
        if (index == GCS_COMPATTR) return 0;
        const std::u16string& s = index == GCS_RESULTSTR ? result : text;
        const auto size = static_cast<DWORD>(s.size() * sizeof(char16_t));
        if (buffer == nullptr) return static_cast<LONG>(size);
        std::memcpy(buffer, s.data(), std::min(bytes, size));
        return static_cast<LONG>(std::min(bytes, size));
    }
    void notify(HIMC, DWORD action, DWORD index, DWORD) override {
        if (action == NI_COMPOSITIONSTR && index == CPS_COMPLETE) ++completions;
    }
    void set_candidate_window(HIMC, const CANDIDATEFORM& form) override { candidate = form; }
    void attach_default_context(HWND) override { attached = true; }
    void detach_context(HWND) override { attached = false; }
    HKL keyboard_layout() override { return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04110411)); }
    bool is_ime(HKL) override { return true; }
    UINT virtual_key(HWND) override { return 0; }

    std::u16string text, result;
    LONG cursor = 0;
    int completions = 0;
    bool attached = false;
    CANDIDATEFORM candidate{};
};

// The Win32 backend with the input method fed through its IMM seam.
class fed_platform final : public platform {
public:
    std::unique_ptr<native_ime> make_ime(native_window& target) override {
        return std::make_unique<win32_ime>(static_cast<win32_window&>(target).hwnd(), target, imm);
    }
    fed_imm imm;
};

TEST(InputBoxImeOnDesktop, CompositionMessagesAreShownInlineAndCommitted) {
    fed_platform host;
    window win;
    win.create("ime", {120, 120, 300, 80}, style_popup);
    input_box box;
    box.create(win.root(), {20, 20, 200, 26});
    box.inside.set_text("ab");
    int changes = 0;
    event_manager::instance()->add_event(&box, &box, event_type::value_changed, [&](const event_info&) { ++changes; });
    win.show(true);
    box.focus();
    pump();
    EXPECT_TRUE(host.imm.attached);
    changes = 0;
    const HWND h = static_cast<win32_window&>(win.native()).hwnd();

    SendMessageW(h, WM_IME_STARTCOMPOSITION, 0, 0);
    host.imm.text = u"\u304B";
    host.imm.cursor = 1;
    SendMessageW(h, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
    host.imm.text = u"\u304B\u3093";
    host.imm.cursor = 2;
    SendMessageW(h, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_EQ(box.inside.text(), u"ab\u304B\u3093");
    EXPECT_EQ(box.inside.caret(), 4);
    EXPECT_EQ(box.inside.language(), text_composition::language_japanese);
    EXPECT_EQ(changes, 0);

    host.imm.result = u"\u6F22";
    SendMessageW(h, WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(box.get_text(), "ab\xE6\xBC\xA2");
    EXPECT_EQ(box.inside.caret(), 3);
    EXPECT_EQ(changes, 1);

    // Leaving the field with a composition open completes it and detaches the input method.
    SendMessageW(h, WM_IME_STARTCOMPOSITION, 0, 0);
    win.set_focus(&win.root(), focus_program);
    EXPECT_EQ(host.imm.completions, 1);
    EXPECT_FALSE(host.imm.attached);
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
