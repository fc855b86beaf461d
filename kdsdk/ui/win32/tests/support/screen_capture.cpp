/*
 * The screen is copied into a DIB section and from there into bits_, so a capture outlives the GDI
 * objects made for it.
 */
#include "kdsdk/ui/win32/tests/support/screen_capture.h"

#include <cstring>

namespace kdsdk::ui::win32::testing {

screen_capture::screen_capture(const RECT& r) : left_(r.left), top_(r.top), w_(r.right - r.left), h_(r.bottom - r.top) {
    bits_.assign(static_cast<std::size_t>(w_) * h_, 0);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w_;
    // A negative height stores rows top down, matching the indexing in at().
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* data = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &data, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w_, h_, screen, left_, top_, SRCCOPY);
    // GDI may batch the copy; it must finish before the memory is read directly.
    GdiFlush();
    if (data) std::memcpy(bits_.data(), data, bits_.size() * 4);
    // A bitmap still selected into a device context cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

RECT client_on_screen(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    POINT tl{0, 0};
    ClientToScreen(w, &tl);
    return {tl.x, tl.y, tl.x + r.right, tl.y + r.bottom};
}

}  // namespace kdsdk::ui::win32::testing
