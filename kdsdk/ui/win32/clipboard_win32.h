#pragma once
// The system clipboard, opened with a hidden message-only window of the toolkit's own: with
// no owner window EmptyClipboard leaves the clipboard without an owner, and some programs
// then refuse to read it. The window lives for one operation only, so nothing of ours stays
// behind when the module is unloaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace kdsdk::ui::win32 {

// The clipboard held open for the life of the object.
class clipboard_session {
public:
    // Another program may hold the clipboard for a moment: a few short retries.
    clipboard_session();
    ~clipboard_session();
    clipboard_session(const clipboard_session&) = delete;
    clipboard_session& operator=(const clipboard_session&) = delete;

    bool is_open() const { return open_; }
    // Empties the clipboard and makes our window its owner.
    bool empty();
    // Copies the bytes into a movable block and hands it to the system; the block is freed
    // when the system does not take it.
    bool set_data(UINT format, const void* bytes, std::size_t size);
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
    bool open_ = false;
};

// CF_UNICODETEXT. False when the clipboard cannot be opened or written.
bool set_clipboard_text(std::u16string_view text);
// The text up to its first terminator, never read beyond the block. No value when the
// clipboard cannot be opened or holds no text.
std::optional<std::u16string> get_clipboard_text();
// Replaces the clipboard's contents with one block of the format.
bool set_clipboard_data(UINT format, const void* bytes, std::size_t size);

}  // namespace kdsdk::ui::win32
