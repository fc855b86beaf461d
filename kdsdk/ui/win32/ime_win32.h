#pragma once
// The bridge to the Input Method Manager: follows the composition of East Asian text input
// for the focused text input, places the candidate list by its caret, and turns the system's
// composition messages into event 42 on the window (0 start, 1 changed, 2 ended).
//
// Every IMM32 call goes through imm_api, so tests can feed a composition (a headless display
// has no input method).

#include <cstdint>
#include <memory>

#include <windows.h>

#include <imm.h>

#include "kdsdk/ui/native_ime.h"

namespace kdsdk::ui {
class native_window;
}

namespace kdsdk::ui::win32 {

class imm_api {
public:
    virtual ~imm_api() = default;
    // ImmGetContext / ImmReleaseContext.
    virtual HIMC get_context(HWND window) = 0;
    virtual void release_context(HWND window, HIMC context) = 0;
    // ImmGetCompositionStringW: with no buffer the size in bytes (or the value, for
    // GCS_CURSORPOS).
    virtual LONG get_composition_string(HIMC context, DWORD index, void* buffer, DWORD bytes) = 0;
    // ImmNotifyIME.
    virtual void notify(HIMC context, DWORD action, DWORD index, DWORD value) = 0;
    // ImmSetCandidateWindow.
    virtual void set_candidate_window(HIMC context, const CANDIDATEFORM& form) = 0;
    // Gives the window its default input context back / leaves it with none.
    virtual void attach_default_context(HWND window) = 0;
    virtual void detach_context(HWND window) = 0;
    // GetKeyboardLayout of this thread, ImmIsIME, ImmGetVirtualKey.
    virtual HKL keyboard_layout() = 0;
    virtual bool is_ime(HKL layout) = 0;
    virtual UINT virtual_key(HWND window) = 0;
};

// The system's IMM32.
imm_api& system_imm();

class win32_ime : public native_ime {
public:
    // `target` raises the events through its toolkit window and gives the DPI; input
    // methods start detached from the window.
    win32_ime(HWND window, native_window& target, imm_api& imm = system_imm());

    void end_composition() override;
    void set_candidate_pos() override;
    void attach_context() override;
    void detach_context() override;

    // The window procedure hands every message here first. True when it was handled and
    // answers 0 without reaching the default procedure. For WM_IME_SETCONTEXT the flag of the
    // system's composition window is cleared in `lparam` and the answer is false: the caller
    // passes the changed value on to the default procedure.
    bool handle_message(UINT message, WPARAM wparam, LPARAM& lparam);
    // A modal loop took a key-down while composing: records the key the input method
    // consumed and the character it makes.
    void note_key_down();

    // Reads one composition string (GCS_COMPSTR or GCS_RESULTSTR) with the message's change
    // flags; false when there is no input context or the flags do not announce it.
    bool read_composition(LPARAM flags, DWORD which);

    bool target_converted() const { return target_converted_; }
    bool is_ime() const { return is_ime_; }
    UINT last_key() const { return last_key_; }
    std::uint8_t key_char() const { return key_char_; }

private:
    void raise(std::uint64_t stage);
    bool korean() const { return (language_ & 0x3FF) == 0x12; }

    HWND hwnd_;
    native_window& target_;
    imm_api& imm_;
    bool target_converted_ = false;
    bool is_ime_ = false;
    UINT last_key_ = 0;
    std::uint8_t key_char_ = 0;
};

std::unique_ptr<native_ime> make_win32_ime(HWND window, native_window& target);

// For the modal loop's pump: note_key_down on a Win32 input method that is composing.
void note_modal_key_down(native_ime* ime);

}  // namespace kdsdk::ui::win32
