#pragma once
// The platform seam, image half: pixels in memory, always 32 bits per pixel in B, G, R, A
// order. Decoded images are premultiplied; `create` with format 1 (PNG) makes straight BGRA.

#include <cstdint>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

// Pixels locked for writing.
struct pixel_lock {
    std::uint32_t buffer_size = 0;
    std::uint32_t stride = 0;
    std::uint32_t bits_per_pixel = 32;
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
};

class native_bitmap {
public:
    native_bitmap() = default;
    native_bitmap(const native_bitmap&) = delete;
    native_bitmap& operator=(const native_bitmap&) = delete;
    virtual ~native_bitmap() = default;

    // Empty pixels of that size; straight BGRA for format 1, else premultiplied. Scale kept.
    // Nothing thrown on failure: the bitmap is then left without pixels.
    virtual void create(_vec2<int> size, int format) = 0;
    // Decodes encoded bytes (borrowed for the call). False for bytes that are no image, and
    // the bitmap is then unchanged.
    virtual bool load_image(const std::uint8_t* data, std::size_t size, float scale) = 0;
    // Decodes an image file with scale 1. False on any failure; never throws.
    virtual bool load_image(const file_path& path) = 0;
    virtual bool is_loaded() const = 0;
    // Pixels.
    virtual _vec2<int> pixel_size() const = 0;
    // Pixels per 96-DPI unit.
    virtual float scale() const = 0;
    // Drops device copies; not loaded afterwards.
    virtual void unload() = 0;
    // A second lock without unlock releases the first. Throws kd_exception on failure.
    virtual pixel_lock lock_pixels() = 0;
    // Written pixels reach the screen at the next paint.
    virtual void unlock_pixels(const pixel_lock& lock) = 0;
    // Format 1 PNG, anything else JPEG; an existing file is replaced. False on failure.
    virtual bool save_to_file(const file_path& path, int format) = 0;
    // Empty on failure.
    virtual std::vector<std::uint8_t> encode_png_to_memory() = 0;
    // The image on the system clipboard as a bottom-up 32-bit DIB. False on failure.
    virtual bool copy_to_clipboard() = 0;
    // Replaces the pixels by a copy scaled to size (the system's Fant interpolation on
    // Windows), keeping the pixel format. Throws kd_exception "unable to create a bitmap from
    // the format converter" on failure, the pixels then unchanged; the portable fallback has
    // no scaler and always throws.
    virtual void scale_to(_vec2<int> size);
};

}  // namespace kdsdk::ui
