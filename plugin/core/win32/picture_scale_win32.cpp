#include "plugin/core/picture_scale.h"

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/win32/bitmap_win32.h"

namespace quorix {

std::vector<std::uint8_t> quarter_size_png(const std::uint8_t* data, std::size_t size) {
    // Made directly on the imaging component, not through the toolkit's platform: the panel
    // asks for its pictures also when the plug-in never built its interface.
    kdsdk::ui::win32::win32_bitmap picture;
    if (!picture.load_image(data, size, 1.0f))
        throw kd_exception("unable to create a bitmap from the format converter");
    const kdsdk::_vec2<int> stored = picture.pixel_size();
    const kdsdk::_vec2<int> sent{stored.x / 4, stored.y / 4};
    if (sent.x != stored.x || sent.y != stored.y) picture.scale_to(sent);
    std::vector<std::uint8_t> png = picture.encode_png_to_memory();
    if (png.empty()) throw kd_exception("unable to create a bitmap from the format converter");
    return png;
}

}  // namespace quorix
