/*
 * Translates Input Method Manager messages into composition text, a cursor and staged events for
 * the window's text input. handle_message drives it: a start message makes the caret and places
 * the candidate list, each change goes through read_composition, and the end message fetches the
 * result string. Keys reported through note_key_down feed back into this, because last_key_ and
 * key_char_ decide how the cursor moves and when a converted clause is closed. The input context
 * is fetched for each operation and given back at the end of its scope.
 */
#include "kdsdk/ui/win32/ime_win32.h"

#include <algorithm>
#include <vector>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/native_window.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32 {

namespace {

class system_imm_api final : public imm_api {
public:
    HIMC get_context(HWND window) override { return ImmGetContext(window); }
    void release_context(HWND window, HIMC context) override { ImmReleaseContext(window, context); }
    LONG get_composition_string(HIMC context, DWORD index, void* buffer, DWORD bytes) override {
        return ImmGetCompositionStringW(context, index, buffer, bytes);
    }
    void notify(HIMC context, DWORD action, DWORD index, DWORD value) override {
        ImmNotifyIME(context, action, index, value);
    }
    void set_candidate_window(HIMC context, const CANDIDATEFORM& form) override {
        // ImmSetCandidateWindow takes a non-const pointer, so it gets a copy of the caller's form.
        CANDIDATEFORM copy = form;
        ImmSetCandidateWindow(context, &copy);
    }
    void attach_default_context(HWND window) override { ImmAssociateContextEx(window, nullptr, IACE_DEFAULT); }
    void detach_context(HWND window) override { ImmAssociateContext(window, nullptr); }
    HKL keyboard_layout() override { return GetKeyboardLayout(0); }
    bool is_ime(HKL layout) override { return ImmIsIME(layout) != FALSE; }
    UINT virtual_key(HWND window) override { return ImmGetVirtualKey(window); }
};

// The input context of a window, released when the scope ends.
class context_scope {
public:
    context_scope(imm_api& imm, HWND window) : imm_(imm), window_(window), context_(imm.get_context(window)) {}
    ~context_scope() {
        // A window whose context is detached yields null, and then there is nothing to give back.
        // Users of the scope test get() for the same reason.
        if (context_ != nullptr) imm_.release_context(window_, context_);
    }
    context_scope(const context_scope&) = delete;
    context_scope& operator=(const context_scope&) = delete;
    HIMC get() const { return context_; }

private:
    imm_api& imm_;
    HWND window_;
    HIMC context_;
};

}  // namespace

imm_api& system_imm() {
    static system_imm_api imm;
    return imm;
}

win32_ime::win32_ime(HWND window, native_window& target, imm_api& imm) : hwnd_(window), target_(target), imm_(imm) {
    // Input methods stay off until a text input takes the focus.
    imm_.detach_context(hwnd_);
}

std::unique_ptr<native_ime> make_win32_ime(HWND window, native_window& target) {
    return std::make_unique<win32_ime>(window, target);
}

void note_modal_key_down(native_ime* ime) {
    // The cast gives null for a null pointer and for other kinds of native_ime, so both are
    // ignored.
    if (auto* w = dynamic_cast<win32_ime*>(ime)) w->note_key_down();
}

void win32_ime::raise(std::uint64_t stage) {
    if (window* w = target_.owner()) w->process_event(event_type::ime_composition, stage);
}

void win32_ime::attach_context() { imm_.attach_default_context(hwnd_); }

void win32_ime::detach_context() { imm_.detach_context(hwnd_); }

void win32_ime::end_composition() {
    const HKL layout = imm_.keyboard_layout();
    // The low word of a layout handle is its language identifier. korean() masks off the
    // sublanguage: 0x0412 & 0x3FF is 0x12.
    language_ = LOWORD(reinterpret_cast<ULONG_PTR>(layout));
    is_ime_ = imm_.is_ime(layout);
    if (!composing_) return;
    context_scope context(imm_, hwnd_);
    // CPS_COMPLETE commits the text typed so far instead of dropping it. The state is not reset
    // here: composing_ stays set until WM_IME_ENDCOMPOSITION arrives.
    if (context.get() != nullptr) imm_.notify(context.get(), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
}

void win32_ime::set_candidate_pos() {
    context_scope context(imm_, hwnd_);
    if (context.get() == nullptr) return;
    // The caret is kept in 96-DPI units; the input method places its window in device pixels.
    const int x = MulDiv(caret_rect_.x, target_.dpi_x(), 96);
    const int y = MulDiv(caret_rect_.y, target_.dpi_y(), 96);
    // The far edges are scaled as positions, not as a scaled width added to x, so rounding matches
    // that of neighbouring edges. At 144 DPI a caret at x 10 with width 1 spans 15 to 17 (16.5
    // rounded up).
    const int right = MulDiv(caret_rect_.x + caret_rect_.w, target_.dpi_x(), 96);
    const int bottom = MulDiv(caret_rect_.y + caret_rect_.h, target_.dpi_y(), 96);
    CANDIDATEFORM form{};
    form.dwIndex = 0;
    // With CFS_EXCLUDE the candidate window keeps clear of rcArea, so it does not cover the caret.
    form.dwStyle = CFS_EXCLUDE;
    form.ptCurrentPos = POINT{x, y};
    form.rcArea = RECT{x, y, right, bottom};
    imm_.set_candidate_window(context.get(), form);
}

bool win32_ime::read_composition(LPARAM flags, DWORD which) {
    context_scope context(imm_, hwnd_);
    if (context.get() == nullptr) return false;
    const bool result = which == GCS_RESULTSTR;
    // Only a change message announces its strings in the flags. The result string is also read at
    // the end message, whose lparam carries no such flags, so it skips this test.
    if (!result && (static_cast<DWORD>(flags) & which) == 0) return false;

    const LONG bytes = imm_.get_composition_string(context.get(), which, nullptr, 0);
    // Zero is an empty string and a negative value an error; both leave the composition empty and
    // still count as read.
    if (bytes <= 0) {
        composition_.clear();
    } else {
        std::vector<char16_t> buffer(static_cast<std::size_t>(bytes) / sizeof(char16_t) + 1, u'\0');
        const LONG got = imm_.get_composition_string(context.get(), which, buffer.data(), static_cast<DWORD>(bytes));
        // Sizes are in bytes and the string may differ between the two calls, so the copied size
        // is capped by the buffer: 6 bytes give 3 units.
        const std::size_t units =
            got > 0 ? std::min(static_cast<std::size_t>(got), static_cast<std::size_t>(bytes)) / sizeof(char16_t) : 0;
        composition_.assign(buffer.data(), units);
    }

    if (!result && (static_cast<DWORD>(flags) & GCS_COMPATTR) != 0) {
        const LONG count = imm_.get_composition_string(context.get(), GCS_COMPATTR, nullptr, 0);
        if (count > 0) {
            std::vector<std::uint8_t> attributes(static_cast<std::size_t>(count), 0);
            const LONG got =
                imm_.get_composition_string(context.get(), GCS_COMPATTR, attributes.data(), static_cast<DWORD>(count));
            if (got > 0)
                attributes.resize(std::min(attributes.size(), static_cast<std::size_t>(got)));
            else
                attributes.clear();
            // One attribute byte belongs to each character. A single target-converted one marks
            // the whole composition; when none is found the flag keeps its value, which
            // handle_message has cleared beforehand.
            if (std::find(attributes.begin(), attributes.end(), ATTR_TARGET_CONVERTED) != attributes.end()) {
                target_converted_ = true;
            }
        }
    } else {
        target_converted_ = false;
    }

    const int length = static_cast<int>(composition_.size());
    if (result || korean()) {
        cursor_ = length;
    } else if (target_converted_) {
        // Inside a converted clause the input method reports no useful cursor: follow the keys.
        switch (last_key_) {
        case VK_END: cursor_ = length; break;
        case VK_HOME: cursor_ = 0; break;
        // With length 5 and cursor 3, Left gives 2 and Right gives 4; at the ends the cursor stays
        // where it is.
        case VK_LEFT: cursor_ = std::max(0, cursor_ - 1); break;
        case VK_RIGHT: cursor_ = std::min(length, cursor_ + 1); break;
        default: break;
        }
    } else {
        // For GCS_CURSORPOS the return value is the position itself. An error is negative and
        // becomes 0 in the clamp below.
        cursor_ = static_cast<int>(imm_.get_composition_string(context.get(), GCS_CURSORPOS, nullptr, 0));
    }
    // The text input indexes the composition with it.
    cursor_ = std::clamp(cursor_, 0, length);
    return true;
}

bool win32_ime::handle_message(UINT message, WPARAM, LPARAM& lparam) {
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        // A repeated start message makes no second caret and raises no second stage 0.
        if (!composing_) {
            // A system caret for the input method to follow.
            CreateCaret(hwnd_, nullptr, 1, 1);
            set_candidate_pos();
            composing_ = true;
            raise(0);
        }
        return true;
    case WM_IME_COMPOSITION:
        // These fields still hold the state left by the previous message, so the test must come
        // before target_converted_ is cleared and the new string is read. Backspace, Return and
        // Space edit or convert the clause and so do not close it.
        if (target_converted_ && cursor_ == static_cast<int>(composition_.size()) && key_char_ != 0 &&
            last_key_ != VK_BACK && last_key_ != VK_RETURN && last_key_ != VK_SPACE) {
            // Typing on after a converted clause: the text so far is committed and a new
            // composition starts.
            raise(2);
            raise(0);
        }
        target_converted_ = false;
        // A Korean syllable can be completed by the same message that brings the next one, so
        // stage 0 comes first and the new text follows as stage 1.
        if (korean() && (static_cast<DWORD>(lparam) & GCS_RESULTSTR) != 0 && key_char_ != 0) raise(0);
        if (read_composition(lparam, GCS_COMPSTR)) raise(1);
        return true;
    case WM_IME_ENDCOMPOSITION:
        if (composing_) {
            // Stage 2 needs the result string in composition_ first. Without an input context the
            // event is skipped, but the caret and the flag are still cleaned up.
            if (read_composition(lparam, GCS_RESULTSTR)) raise(2);
            DestroyCaret();
            composing_ = false;
        }
        return true;
    case WM_IME_SETCONTEXT:
        // We draw the composition inline; the system must never draw its own window.
        lparam &= ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW);
        return false;
    case WM_INPUTLANGCHANGE: end_composition(); return true;
    default: return false;
    }
}

void win32_ime::note_key_down() {
    if (!composing_) return;
    // While an input method handles a key, the key-down message carries only VK_PROCESSKEY;
    // ImmGetVirtualKey gives the real key, and must be asked while that message is being handled.
    last_key_ = imm_.virtual_key(hwnd_);
    // Keys without a character map to 0, so for the Left arrow key_char_ is 0 and handle_message
    // does not take it for typing.
    key_char_ = static_cast<std::uint8_t>(MapVirtualKeyW(last_key_, MAPVK_VK_TO_CHAR) & 0xFF);
}

}  // namespace kdsdk::ui::win32
