#pragma once
// The Win32 bitmap: pixels in a Windows Imaging Component bitmap in memory, decoded from PNG
// or JPEG bytes or files, encoded as PNG or JPEG, put on the clipboard as a DIB, and copied to
// Direct2D once per render target that paints it.
//
// Device bitmaps: a drawer owns one device_bitmap_cache per render target. A bitmap painted
// through the cache keeps one ID2D1Bitmap for that target and refreshes it when a pixel lock
// ends; the cache and the bitmap know each other, so whichever goes first makes the other
// forget it (the cache's reset or destructor, the bitmap's unload or destructor).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <windows.h>

#include <d2d1.h>
#include <wincodec.h>

#include "kdsdk/ui/native_bitmap.h"
#include "kdsdk/win32/com_ptr.h"

namespace kdsdk::ui::win32 {

class win32_bitmap;

class device_bitmap_cache {
public:
    explicit device_bitmap_cache(ID2D1RenderTarget* target = nullptr) : target_(target) {}
    device_bitmap_cache(const device_bitmap_cache&) = delete;
    device_bitmap_cache& operator=(const device_bitmap_cache&) = delete;
    // Every bitmap drops the device bitmap it holds for this target.
    ~device_bitmap_cache() { reset(nullptr); }

    // Drops every device bitmap made for the current target (call it before the target is
    // released or replaced) and continues with the new one.
    void reset(ID2D1RenderTarget* target);
    ID2D1RenderTarget* target() const { return target_; }
    // The bitmaps holding a device bitmap for this target.
    std::size_t size() const { return bitmaps_.size(); }

private:
    friend class win32_bitmap;

    ID2D1RenderTarget* target_;
    std::vector<win32_bitmap*> bitmaps_;
};

class win32_bitmap : public native_bitmap {
public:
    // Throws kd_exception when the imaging factory cannot be made.
    win32_bitmap();
    ~win32_bitmap() override;

    void create(_vec2<int> size, int format) override;
    bool load_image(const std::uint8_t* data, std::size_t size, float scale) override;
    bool load_image(const file_path& path) override;
    bool is_loaded() const override { return loaded_; }
    _vec2<int> pixel_size() const override { return size_; }
    float scale() const override { return scale_; }
    void unload() override;
    pixel_lock lock_pixels() override;
    void unlock_pixels(const pixel_lock& lock) override;
    bool save_to_file(const file_path& path, int format) override;
    std::vector<std::uint8_t> encode_png_to_memory() override;
    bool copy_to_clipboard() override;
    void scale_to(_vec2<int> size) override;

    // Encodes into a stream: format 1 PNG (32-bit BGRA), anything else JPEG (24-bit BGR).
    // Colours are written with straight alpha whatever the memory holds. False on failure.
    bool encode(IStream* stream, int format);

    // The Direct2D copy of the pixels for the cache's render target, made on first use.
    // Throws kd_exception when it cannot be made; null for a bitmap without pixels.
    ID2D1Bitmap* device_bitmap(device_bitmap_cache& cache);
    // How many render targets hold a copy.
    std::size_t device_bitmap_count() const { return device_bitmaps_.size(); }

    // The bitmap as a bottom-up 32-bit DIB (BITMAPINFOHEADER and rows, no palette), as the
    // clipboard takes it; empty without pixels.
    std::vector<std::uint8_t> to_dib();

    bool locked() const { return static_cast<bool>(lock_); }
    bool modified() const { return modified_; }
    bool premultiplied() const { return premultiplied_; }

private:
    friend class device_bitmap_cache;

    // The pixels readable for the call: the caller's own lock while one is held, else a read
    // lock of this call. False when there are no pixels or they cannot be locked.
    template <typename F>
    bool read_pixels(F&& use);
    bool convert_and_keep(IWICBitmapDecoder* decoder);
    void drop_device_bitmaps();

    bool loaded_ = false;
    bool modified_ = false;
    // Whether the memory holds premultiplied alpha (decoded images, create with format != 1).
    bool premultiplied_ = true;
    HRESULT com_result_ = E_FAIL;
    kdsdk::win32::com_ptr<IWICImagingFactory> factory_;
    kdsdk::win32::com_ptr<IWICBitmap> wic_bitmap_;
    kdsdk::win32::com_ptr<IWICBitmapLock> lock_;
    // What lock_pixels answered for lock_.
    pixel_lock lock_record_;
    std::unordered_map<device_bitmap_cache*, kdsdk::win32::com_ptr<ID2D1Bitmap>> device_bitmaps_;
    _vec2<int> size_{0, 0};
    float scale_ = 1.0f;
};

std::unique_ptr<native_bitmap> make_win32_bitmap();

// Premultiplied B, G, R, A to straight, in place (a fully transparent pixel becomes 0, 0, 0, 0).
void unpremultiply_bgra(std::uint8_t* pixels, std::size_t count);
// Straight to premultiplied, in place.
void premultiply_bgra(std::uint8_t* pixels, std::size_t count);

}  // namespace kdsdk::ui::win32
