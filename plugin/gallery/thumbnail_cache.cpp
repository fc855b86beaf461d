/*
 * Packs a thumbnail with its file's time and unpacks it again, so that a stale entry reads the
 * same as a missing one.
 */
#include "plugin/gallery/thumbnail_cache.h"

#include "kdsdk/files.h"

namespace quorix {

kdsdk::file_path thumbnail_cache_path() {
    const kdsdk::file_path local = kdsdk::get_local_data_path();
    if (local.empty()) return {};
    return local.append("Keldane").append("effects_cache");
}

std::vector<std::uint8_t> make_thumbnail_value(std::int64_t time, std::span<const std::uint8_t> png) {
    std::vector<std::uint8_t> value(8 + png.size());
    const auto t = static_cast<std::uint64_t>(time);
    // Shifts fix the byte order on every machine: time 258 becomes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) value[i] = static_cast<std::uint8_t>(t >> (8 * i));
    std::copy(png.begin(), png.end(), value.begin() + 8);
    return value;
}

std::span<const std::uint8_t> thumbnail_png(std::span<const std::uint8_t> value, std::int64_t time) {
    if (value.size() < 8) return {};
    std::uint64_t t = 0;
    for (int i = 0; i < 8; ++i) t |= static_cast<std::uint64_t>(value[i]) << (8 * i);
    if (static_cast<std::int64_t>(t) != time) return {};
    // A view into the caller's bytes, valid only while they are.
    return value.subspan(8);
}

int thumbnail_height(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    // Dividing as doubles keeps the fraction: 1920 x 1080 gives 0.5625 * 512 = 288.
    return static_cast<int>(static_cast<double>(h) / static_cast<double>(w) * static_cast<double>(thumbnail_width));
}

}  // namespace quorix
