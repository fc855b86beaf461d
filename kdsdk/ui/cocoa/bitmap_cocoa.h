#pragma once
// The Cocoa bitmap: an NSImage decoded from encoded bytes and its first representation, which
// the drawer draws. Pixel access, encoding, files and the clipboard exist only on Windows and
// stop with an assertion here. Include from .mm files only.

#import <AppKit/AppKit.h>

#include "kdsdk/ui/native_bitmap.h"

namespace kdsdk::ui::cocoa {

class cocoa_bitmap : public native_bitmap {
public:
    cocoa_bitmap() = default;
    ~cocoa_bitmap() override;

    void create(_vec2<int> size, int format) override;
    bool load_image(const std::uint8_t* data, std::size_t size, float scale) override;
    bool load_image(const file_path& path) override;
    bool is_loaded() const override { return loaded_; }
    _vec2<int> pixel_size() const override { return {pixel_width_, pixel_height_}; }
    float scale() const override { return scale_; }
    void unload() override;
    pixel_lock lock_pixels() override;
    void unlock_pixels(const pixel_lock& lock) override;
    bool save_to_file(const file_path& path, int format) override;
    std::vector<std::uint8_t> encode_png_to_memory() override;
    bool copy_to_clipboard() override;

    NSImageRep* image_rep() const { return image_rep_; }

private:
    NSImage* image_ = nil;
    NSImageRep* image_rep_ = nil;  // owned by image_
    bool loaded_ = false;
    int pixel_width_ = 0;
    int pixel_height_ = 0;
    float scale_ = 1.0f;
};

}  // namespace kdsdk::ui::cocoa
