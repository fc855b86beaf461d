#pragma once
// The gallery's thumbnail cache: a blob cache in the user's local data folder
// ("Keldane/effects_cache", its index beside it with ".header" appended). A value is the
// image file's last-write time (8 bytes, signed, little-endian, whole seconds since 1970)
// followed by the PNG of the thumbnail, 512 pixels wide. A value is good only while its time
// equals the file's current one.

#include <cstdint>
#include <span>
#include <vector>

#include "kdsdk/file_path.h"

namespace quorix {

inline constexpr int thumbnail_width = 512;

// Empty when the system names no local data folder.
kdsdk::file_path thumbnail_cache_path();

std::vector<std::uint8_t> make_thumbnail_value(std::int64_t time, std::span<const std::uint8_t> png);
// The PNG bytes of a value stored for that time; empty for a shorter value or another time.
std::span<const std::uint8_t> thumbnail_png(std::span<const std::uint8_t> value, std::int64_t time);

// The thumbnail's height for an image of w x h units: the image scaled to 512 wide, the
// height truncated.
int thumbnail_height(int w, int h);

}  // namespace quorix
