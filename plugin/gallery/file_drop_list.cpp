/*
 * Builds the list in two passes: the first converts the names and adds up the exact size, the
 * second writes into a block of that size already filled with zeros.
 */
#include "plugin/gallery/file_drop_list.h"

#include <string>

#include "kdsdk/text.h"

namespace quorix {

namespace {

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> file_drop_block(const std::vector<kdsdk::file_path>& paths, kdsdk::_vec2<int> cursor) {
    std::vector<std::u16string> names;
    // The extra 2 bytes are the 0 that ends the whole list, so no paths give 22 bytes.
    std::size_t size = file_drop_header_size + 2;
    for (const kdsdk::file_path& p : paths) {
        names.push_back(kdsdk::utf8_to_utf16(p.to_string()));
        // Counted in UTF-16 units of two bytes: a name of 4 units adds 10 with its closing 0.
        size += 2 * (names.back().size() + 1);
    }
    std::vector<std::uint8_t> block(size, 0);
    put32(block, 0, file_drop_header_size);
    // A negative position, as on a screen left of the main one, keeps its bits: -1 is stored as FF
    // FF FF FF.
    put32(block, 4, static_cast<std::uint32_t>(cursor.x));
    put32(block, 8, static_cast<std::uint32_t>(cursor.y));
    put32(block, 12, 1);
    put32(block, 16, 1);
    std::size_t at = file_drop_header_size;
    for (const std::u16string& name : names) {
        for (char16_t c : name) {
            block[at++] = static_cast<std::uint8_t>(c);
            block[at++] = static_cast<std::uint8_t>(c >> 8);
        }
        at += 2;  // the name's closing 0, already there
    }
    return block;
}

}  // namespace quorix
