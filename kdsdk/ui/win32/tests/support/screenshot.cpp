/*
 * The pixels are read through at(), repacked row by row from the top as RGBA bytes, encoded in
 * memory and then written out. Points outside the capture come out white, because at() answers all
 * ones there.
 */
#include "kdsdk/ui/win32/tests/support/screenshot.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"

namespace kdsdk::ui::win32::testing {

void save_png(const screen_capture& shot, const RECT& r, const char* file) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t c = shot.at(x, y);
            // Each cast keeps the low byte: 0x112233 gives 0x11, 0x22, 0x33.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), 255});
        }
    }
    const auto png = encode_png(w, h, false, rgba.data());
    if (std::FILE* f = std::fopen(file, "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

}  // namespace kdsdk::ui::win32::testing
