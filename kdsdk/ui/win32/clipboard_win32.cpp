/*
 * Reads and writes the system clipboard through a short-lived session that owns a message-only
 * window. Each free function makes its own session, and the destructor closes the clipboard on
 * every return path. A session that failed to open still exists, but its empty and set_data return
 * false.
 */
#include "kdsdk/ui/win32/clipboard_win32.h"

#include <cstring>

namespace kdsdk::ui::win32 {

namespace {

// The system's own static class: its window procedure lives in user32, not in our module.
HWND make_message_window() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

clipboard_session::clipboard_session() : window_(make_message_window()) {
    if (window_ == nullptr) return;
    // Ten tries with 10 ms pauses can block the calling thread for about a tenth of a second.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(window_)) {
            open_ = true;
            return;
        }
        Sleep(10);
    }
}

clipboard_session::~clipboard_session() {
    // Closed while the window that opened it still exists.
    if (open_) CloseClipboard();
    if (window_ != nullptr) DestroyWindow(window_);
}

bool clipboard_session::empty() { return open_ && EmptyClipboard(); }

bool clipboard_session::set_data(UINT format, const void* bytes, std::size_t size) {
    if (!open_) return false;
    // A movable block of 0 bytes would come back discarded and could not be locked, hence at least
    // 1 byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
    if (block == nullptr) return false;
    void* target = GlobalLock(block);
    if (target == nullptr) {
        GlobalFree(block);
        return false;
    }
    if (size != 0) std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    // On success the system owns the block; on failure it is still ours.
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        return false;
    }
    return true;
}

bool set_clipboard_data(UINT format, const void* bytes, std::size_t size) {
    clipboard_session session;
    // The order matters: emptying makes our window the owner before data is set.
    return session.empty() && session.set_data(format, bytes, size);
}

bool set_clipboard_text(std::u16string_view text) {
    std::u16string terminated(text);
    terminated.push_back(u'\0');
    // The size counts the terminator: "ab" is 3 units, 6 bytes.
    return set_clipboard_data(CF_UNICODETEXT, terminated.data(), terminated.size() * sizeof(char16_t));
}

std::optional<std::u16string> get_clipboard_text() {
    clipboard_session session;
    if (!session.is_open()) return std::nullopt;
    // The block belongs to the clipboard, so it is not freed here, and the text is copied before
    // the session closes.
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (block == nullptr) return std::nullopt;
    const auto* units = static_cast<const char16_t*>(GlobalLock(block));
    if (units == nullptr) return std::nullopt;
    // A block from another program need not be terminated: stop at its end.
    const std::size_t limit = GlobalSize(block) / sizeof(char16_t);
    std::size_t n = 0;
    while (n < limit && units[n] != u'\0') ++n;
    std::u16string text(units, n);
    GlobalUnlock(block);
    return text;
}

}  // namespace kdsdk::ui::win32
