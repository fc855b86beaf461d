/*
 * Builds a PNG in memory: the pixels are laid out as rows with a leading filter byte, compressed
 * in one go, and wrapped in header, data and end chunks. put_chunk() frames each chunk and
 * put_u32() writes its numbers. The chunks are appended straight to the output, so the order of
 * the calls is the order in the file.
 */
#include "kdsdk/ui/images/png_writer.h"

#include <zlib.h>

#include <string_view>

namespace kdsdk::ui {

namespace {

// Most significant byte first, as PNG stores its integers: 28 becomes 0, 0, 0, 28.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// type must be exactly four characters, since its length is not written anywhere. The CRC runs
// from start, which leaves out the length field; with empty data it covers the type alone.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, bool has_alpha, const std::uint8_t* rgba) {
    // The side limit also keeps sizes within 32 bits: at most 16384 * (1 + 16384 * 4) = 1073758208
    // raw bytes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) return {};
    const int channels = has_alpha ? 4 : 3;

    // Filter type 0 (none) on every row keeps the output trivially reproducible.
    std::vector<std::uint8_t> raw;
    // One filter byte plus the samples per row: 14 x 28 in RGB needs 28 * (1 + 42) = 1204 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * channels));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
            raw.insert(raw.end(), p, p + channels);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    // packed_size goes in as the buffer's capacity and comes back as the bytes written, which is
    // why the buffer is cut down afterwards.
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
    packed.resize(packed_size);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.push_back(8);                  // bit depth
    header.push_back(has_alpha ? 6 : 2);  // colour type
    header.push_back(0);                  // deflate
    header.push_back(0);                  // adaptive filtering
    header.push_back(0);                  // not interlaced
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace kdsdk::ui
