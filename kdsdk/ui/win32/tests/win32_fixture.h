#pragma once
// Shared pieces of the Win32 backend tests: the window tests' support (the installed platform
// with a recording error handler, the message pump, the screen read back) and an off-screen
// canvas whose pixels are read back.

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
#include "kdsdk/ui/win32/tests/support/message_pump.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screen_capture.h"
#include "kdsdk/ui/win32/win32_platform.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui::win32::testing {

// B, G, R, A of one pixel.
struct pixel {
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
};

// A 32bpp PBGRA WIC bitmap with a drawer on it. Pixels read back after the draw pass ends.
class canvas {
public:
    canvas(int width, int height) : width_(width), height_(height) {
        com_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory_.put()))) ||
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
        if (SUCCEEDED(lock->GetDataPointer(&size, &data)) && data && size >= 4)
            p = {data[0], data[1], data[2], data[3]};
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

}  // namespace kdsdk::ui::win32::testing
