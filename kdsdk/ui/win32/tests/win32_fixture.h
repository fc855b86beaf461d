#pragma once
// Shared pieces of the Win32 backend tests: the installed platform with a recording error
// handler, a message pump, an off-screen canvas whose pixels are read back, and a capture of
// a real window from the screen.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wincodec.h>

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/win32/native_drawer_win32.h"
#include "kdsdk/ui/win32/native_window_win32.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32::testing {

// B, G, R, A of one pixel.
struct pixel {
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
};

// Dispatches every message of the thread that is waiting or arrives within `ms`.
inline void pump(DWORD ms = 0) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (GetTickCount64() >= end) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

class platform_test : public ::testing::Test {
protected:
    platform_test() {
        set_error_handler([this](const std::exception* e) { errors.push_back(e ? e->what() : "(unknown)"); });
    }
    ~platform_test() override { set_error_handler(nullptr); }

    std::unique_ptr<window> make_window(ivec4 rect = {100, 100, 200, 100}, std::uint16_t flags = style_popup) {
        auto w = std::make_unique<window>();
        w->create("test", rect, flags);
        return w;
    }
    static win32_window& native(window& w) { return static_cast<win32_window&>(w.native()); }
    static HWND hwnd(window& w) { return native(w).hwnd(); }
    // Puts the pointer on a client point (device pixels) of the window.
    static void point_at(window& w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd(w), &p);
        SetCursorPos(p.x, p.y);
    }

    platform host;
    std::vector<std::string> errors;
};

// A 32bpp PBGRA WIC bitmap with a drawer on it. Pixels read back after the draw pass ends.
class canvas {
public:
    canvas(int width, int height) : width_(width), height_(height) {
        com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory_.put()))) ||
            FAILED(factory_->CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                          bitmap_.put()))) {
            ADD_FAILURE() << "no WIC bitmap";
            return;
        }
        drawer_ = std::make_unique<win32_drawer>(bitmap_.get());
        area_.set_rect({0, 0, width, height});
    }
    ~canvas() {
        drawer_.reset();
        bitmap_.reset();
        factory_.reset();
        if (SUCCEEDED(com_)) CoUninitialize();
    }

    win32_drawer& drawer() { return *drawer_; }
    IWICImagingFactory* factory() const { return factory_.get(); }

    // One draw pass over the whole canvas, as the window's paint brackets its root widget.
    template <typename F>
    void paint(F&& body) {
        drawer_->start_draw(area_, {0, 0, width_, height_});
        body(*drawer_);
        drawer_->end_draw();
    }
    // A pass bracketing a nested widget as well: body runs inside the inner widget.
    template <typename F>
    void paint_in(widget& inner, const ivec4& update_ltrb, F&& body) {
        drawer_->start_draw(area_, update_ltrb);
        drawer_->start_draw(inner, update_ltrb);
        body(*drawer_);
        drawer_->end_draw();
        drawer_->end_draw();
    }

    pixel at(int x, int y) const {
        WICRect r{x, y, 1, 1};
        com_ptr<IWICBitmapLock> lock;
        pixel p;
        if (FAILED(bitmap_->Lock(&r, WICBitmapLockRead, lock.put()))) return p;
        UINT size = 0;
        BYTE* data = nullptr;
        if (SUCCEEDED(lock->GetDataPointer(&size, &data)) && data && size >= 4) p = {data[0], data[1], data[2], data[3]};
        return p;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    HRESULT com_ = E_FAIL;
    int width_, height_;
    com_ptr<IWICImagingFactory> factory_;
    com_ptr<IWICBitmap> bitmap_;
    std::unique_ptr<win32_drawer> drawer_;
    widget area_;
};

// The screen's pixels of a rectangle (device pixels), as the display shows them.
class screen_capture {
public:
    explicit screen_capture(const RECT& r) : left_(r.left), top_(r.top), w_(r.right - r.left), h_(r.bottom - r.top) {
        bits_.assign(static_cast<std::size_t>(w_) * h_, 0);
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w_;
        bi.bmiHeader.biHeight = -h_;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* data = nullptr;
        HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &data, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(mem, 0, 0, w_, h_, screen, left_, top_, SRCCOPY);
        GdiFlush();
        if (data) std::memcpy(bits_.data(), data, bits_.size() * 4);
        SelectObject(mem, old);
        DeleteObject(dib);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
    // 0x00RRGGBB of a screen point.
    std::uint32_t at(int screen_x, int screen_y) const {
        const int x = screen_x - left_, y = screen_y - top_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0xFFFFFFFFu;
        return bits_[static_cast<std::size_t>(y) * w_ + x] & 0x00FFFFFFu;
    }

private:
    int left_, top_, w_, h_;
    std::vector<std::uint32_t> bits_;
};

// Pumps messages and reads the screen until `ready` accepts what it shows or `timeout_ms` pass
// (a first present can take a while in a fresh session); answers the last capture.
template <typename F>
screen_capture capture_when(const RECT& r, F&& ready, DWORD timeout_ms = 3000) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        pump(50);
        screen_capture shot(r);
        if (ready(shot) || GetTickCount64() >= end) return shot;
    }
}

}  // namespace kdsdk::ui::win32::testing
