#pragma once
// A small PNG encoder: 8-bit RGB or RGBA, one zlib stream, no ancillary chunks. The output
// depends only on the pixels and the zlib in use.

#include <cstdint>
#include <vector>

namespace kdsdk::ui {

// rgba: width * height pixels of R, G, B, A, rows top to bottom. With has_alpha false the
// alpha bytes are dropped and the file is RGB. Empty on a bad size or a zlib failure.
std::vector<std::uint8_t> encode_png(int width, int height, bool has_alpha, const std::uint8_t* rgba);

}  // namespace kdsdk::ui
