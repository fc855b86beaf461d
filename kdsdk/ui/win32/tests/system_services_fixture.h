#pragma once
// Shared pieces of the Win32 image, clipboard, menu, drop and input-method tests: OLE for the
// test thread (a single-threaded apartment, as the host's UI thread has), the Win32 platform
// with a pointer the test places, PNG bytes made from pixels, Direct2D render targets that
// paint into WIC bitmaps, and plain system windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <windows.h>

#include <d2d1.h>
#include <ole2.h>
#include <wincodec.h>

#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/types.h"
#include "kdsdk/ui/win32/native_window_win32.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"
#include "kdsdk/win32/com_ptr.h"

namespace kdsdk::ui::testing {

using kdsdk::win32::com_ptr;

// OLE first: a bitmap that initialised COM as multithreaded would make it fail.
class ole_environment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

// The Win32 backend with a pointer of the test's own: where the mouse is for the toolkit, set
// without moving the session's real pointer (which other tests may be using).
class pointer_platform : public win32::platform {
public:
    _vec2<int> cursor_position() override { return pointer_; }
    // The pointer at a point of a window's client area, given in 96-DPI units.
    void place_cursor(window& w, _vec2<int> client) {
        auto& native = static_cast<win32::win32_window&>(w.native());
        POINT p{MulDiv(client.x, native.dpi_x(), 96), MulDiv(client.y, native.dpi_y(), 96)};
        ClientToScreen(native.hwnd(), &p);
        pointer_ = {p.x, p.y};
    }

private:
    _vec2<int> pointer_{0, 0};
};

struct rgba {
    std::uint8_t r, g, b, a;
};

// PNG bytes of w x h pixels given row by row.
inline std::vector<std::uint8_t> png_of(int w, int h, const std::vector<rgba>& pixels) {
    std::vector<std::uint8_t> bytes;
    for (const rgba& p : pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return encode_png(w, h, true, bytes.data());
}

// A Direct2D render target painting into a premultiplied WIC bitmap, whose pixels the test
// reads back.
class wic_target {
public:
    wic_target(int w, int h) : w_(w), h_(h) {
        EXPECT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(wic_.put()))));
        EXPECT_TRUE(
            SUCCEEDED(wic_->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, pixels_.put())));
        EXPECT_TRUE(SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                                reinterpret_cast<void**>(d2d_.put()))));
        D2D1_RENDER_TARGET_PROPERTIES props{};
        props.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
        props.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        props.pixelFormat.alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
        EXPECT_TRUE(SUCCEEDED(d2d_->CreateWicBitmapRenderTarget(pixels_.get(), &props, target_.put())));
    }

    ID2D1RenderTarget* get() const { return target_.get(); }

    // Clears to transparent black, draws the bitmap at its pixel size at the origin.
    void paint(ID2D1Bitmap* image) {
        target_->BeginDraw();
        target_->Clear(D2D1_COLOR_F{0, 0, 0, 0});
        if (image != nullptr) {
            const D2D1_SIZE_U size = image->GetPixelSize();
            const D2D1_RECT_F to{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
            target_->DrawBitmap(image, &to, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        }
        EXPECT_TRUE(SUCCEEDED(target_->EndDraw()));
    }

    // Premultiplied B, G, R, A of one pixel.
    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(w_) * 4);
        const WICRect line{0, y, w_, 1};
        EXPECT_TRUE(SUCCEEDED(pixels_->CopyPixels(&line, w_ * 4, static_cast<UINT>(row.size()), row.data())));
        const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
        return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    int w_;
    int h_;
    com_ptr<IWICImagingFactory> wic_;
    com_ptr<IWICBitmap> pixels_;
    com_ptr<ID2D1Factory> d2d_;
    com_ptr<ID2D1RenderTarget> target_;
};

// B, G, R, A packed as the memory holds them (B in the low byte).
constexpr std::uint32_t bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(a) << 24);
}

// A plain hidden top-level system window of the system's static class.
class system_window {
public:
    system_window() {
        hwnd_ = CreateWindowExW(0, L"STATIC", L"test", WS_POPUP, 100, 100, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~system_window() {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    }
    system_window(const system_window&) = delete;
    system_window& operator=(const system_window&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace kdsdk::ui::testing
