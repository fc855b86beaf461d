// What a user does with the host: choosing what is active in the project, moving and clicking
// the mouse, typing, pressing keys, letting time pass, and looking at the screen.

#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"
#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

// Carries the wanted title into the EnumThreadWindows callback and the match back out. The title
// is borrowed and must outlive the enumeration.
struct window_search {
    const std::wstring* title;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first visible window with exactly this title wins.
BOOL CALLBACK match_title(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<window_search*>(param);
    if (!IsWindowVisible(hwnd)) return TRUE;
    const int n = GetWindowTextLengthW(hwnd);
    // The extra element holds the terminating zero that GetWindowTextW writes; the resize then
    // trims to the characters actually copied.
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), n + 1)));
    if (text == *search->title) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Compositions and footage share one index range, compositions first: with two compositions, index
// 2 is the first footage item. A name used by both therefore finds the composition. An empty name
// clears the item and the layer; an unknown one changes nothing.
bool host::activate_item(const std::string& name) {
    if (name.empty()) {
        config_.active_item = -1;
        config_.selected_layer = -1;
        return true;
    }
    const std::size_t comps = config_.compositions.size();
    for (std::size_t i = 0; i < comps + config_.footage.size(); ++i) {
        const std::string& item = i < comps ? config_.compositions[i].name : config_.footage[i - comps];
        if (item == name) {
            // A layer is selected inside its composition: another item leaves none selected.
            if (config_.active_item != static_cast<int>(i)) config_.selected_layer = -1;
            config_.active_item = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool host::select_layer(const std::string& name) {
    if (name.empty()) {
        config_.selected_layer = -1;
        return true;
    }
    // Indexes from compositions.size() upwards are footage, which has no layers to select. The
    // earlier selection stays as it was on this and every other failure.
    if (config_.active_item < 0 || static_cast<std::size_t>(config_.active_item) >= config_.compositions.size())
        return false;
    const auto& layers = config_.compositions[static_cast<std::size_t>(config_.active_item)].layers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) {
            config_.selected_layer = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void host::move_mouse(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    pump();
}

// The click goes to whatever window is under the point, so a window covering the intended one
// receives it.
void host::click(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    HWND target = WindowFromPoint(screen);
    if (!target) {
        pump();
        return;
    }
    HWND top = GetAncestor(target, GA_ROOT);
    // Clicking a window activates it: whatever had the focus loses it.
    if (top && GetForegroundWindow() != top) SetForegroundWindow(top);
    // SetFocus works only on windows attached to the calling thread's message queue, hence the
    // thread check.
    if (GetFocus() != target && GetWindowThreadProcessId(target, nullptr) == thread_id_) SetFocus(target);
    POINT client = screen;
    ScreenToClient(target, &client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    // Both messages are queued before pumping, so a handler that runs its own message loop on the
    // press finds the release waiting.
    PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(target, WM_LBUTTONUP, 0, at);
    pump();
}

// Sends one WM_CHAR per UTF-16 unit, so a character outside the basic plane arrives as two
// messages. The focus is read afresh each time because handling a character may move it; with no
// focus, the character is dropped.
void host::type_text(const std::wstring& text) {
    for (wchar_t c : text) {
        if (HWND focus = GetFocus()) PostMessageW(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
        pump();
    }
}

void host::press_keys(const std::vector<int>& virtual_keys) {
    for (int vk : virtual_keys) {
        // The loop's TranslateMessage makes the key's character (Escape's, Enter's) as the
        // system does for a real key.
        if (HWND focus = GetFocus()) PostMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        pump();
        // The key press may have moved the focus or closed the window, so it is looked up again.
        // Bits 30 and 31 mark the key as previously down and now being released, as in a real
        // WM_KEYUP.
        if (HWND focus = GetFocus()) PostMessageW(focus, WM_KEYUP, static_cast<WPARAM>(vk), 1 | (3u << 30));
        pump();
    }
}

// The body runs at least once, even for zero or negative ms. The wait ends on input or after 10
// ms, so idle keeps being called until the time is up.
void host::wait(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms > 0 ? ms : 0);
    do {
        idle(1);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount64() < end);
}

bool host::write_user_file(const std::string& relative, const std::string& text) {
    // The check comes before any folder is created, so a refused path leaves the disk untouched.
    if (!is_contained_relative_path(relative)) return false;
    PWSTR folder = nullptr;
    std::filesystem::path root;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) root = folder;
    // The string is freed whether or not the call succeeded, after root has taken its own copy;
    // CoTaskMemFree accepts null.
    CoTaskMemFree(folder);
    if (root.empty()) return false;
    const std::filesystem::path file = root / std::filesystem::path(to_wide(relative)).make_preferred();
    std::error_code ec;
    // An error here is not tested: without the folder the stream fails to open, and the function
    // returns false.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

HWND host::find_window(const std::wstring& title) const {
    window_search search{&title, nullptr};
    // The enumeration finishes before this call returns, so the callback can safely use the
    // address of a local.
    EnumThreadWindows(thread_id_, &match_title, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Copies from the screen rather than from the window, so anything overlapping the window is in the
// picture. A null window means the whole primary screen.
bool host::save_screenshot(const std::wstring& path, HWND window) const {
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (window && !GetWindowRect(window, &r)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so its rows are in the same order as those of
    // rgba.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool read = false;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        read = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != 0;
        // GDI may batch drawing calls; flushing makes the copied pixels complete before bits is
        // read directly.
        GdiFlush();
        const auto* bgra = static_cast<const std::uint8_t*>(bits);
        // Swaps blue and red, and sets alpha to opaque because BitBlt leaves no meaningful value
        // there. Rows of 32-bit pixels have no padding, so one flat loop covers the image.
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = bgra[i + 2];
            rgba[i + 1] = bgra[i + 1];
            rgba[i + 2] = bgra[i];
            rgba[i + 3] = 255;
        }
        // A bitmap cannot be deleted while selected into a device context, so the old one goes
        // back first.
        SelectObject(mem, old);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (!read) return false;
    const std::vector<std::uint8_t> png = kdsdk::ui::encode_png(w, h, false, rgba.data());
    // Returning before the stream opens keeps an existing file at path intact when encoding gives
    // nothing.
    if (png.empty()) return false;
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace aesim
