#pragma once
// The file list that a drag out of the gallery offers other programs, laid out as the
// system's shell reads a dropped file list: a 20-byte header (offset of the list 20, the
// cursor's screen position in pixels, a flag saying that position is in screen coordinates,
// a flag saying the names are UTF-16), then each full path in UTF-16 followed by one 0
// character, and one more 0 character after the last. Little-endian.

#include <cstdint>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/types.h"

namespace quorix {

inline constexpr std::size_t file_drop_header_size = 20;

std::vector<std::uint8_t> file_drop_block(const std::vector<kdsdk::file_path>& paths, kdsdk::_vec2<int> cursor);

}  // namespace quorix
