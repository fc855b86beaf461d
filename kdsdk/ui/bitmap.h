#pragma once
// The toolkit's image: a facade over the platform's native_bitmap (native_bitmap.h documents
// each operation). Needs an installed platform (native_platform.h).

#include <memory>
#include <vector>

#include "kdsdk/ui/native_bitmap.h"

namespace kdsdk::ui {

class bitmap {
public:
    bitmap();
    ~bitmap();
    bitmap(const bitmap&) = delete;
    bitmap& operator=(const bitmap&) = delete;

    native_bitmap& native() { return *impl_; }

    // False for a stream without bytes.
    bool load_image(const image_stream& stream);
    bool load_image(const std::uint8_t* data, std::size_t size, float scale);
    bool load_image(const file_path& path) { return impl_->load_image(path); }
    bool is_loaded() const { return impl_->is_loaded(); }
    // Size in 96-DPI units: trunc(pixels / scale).
    _vec2<int> get_size() const;
    void unload() { impl_->unload(); }
    void create(_vec2<int> size, int format) { impl_->create(size, format); }
    pixel_lock lock_pixels() { return impl_->lock_pixels(); }
    void unlock_pixels(const pixel_lock& lock) { impl_->unlock_pixels(lock); }
    bool save_to_file(const file_path& path, int format) { return impl_->save_to_file(path, format); }
    std::vector<std::uint8_t> encode_png() { return impl_->encode_png_to_memory(); }
    bool copy_to_clipboard() { return impl_->copy_to_clipboard(); }
    void scale_to(_vec2<int> size) { impl_->scale_to(size); }

private:
    std::unique_ptr<native_bitmap> impl_;
};

}  // namespace kdsdk::ui
