/*
 * Turns a PNG held in memory into RGBA pixels in three passes. The chunk loop checks each chunk it
 * walks, takes size and channel count from the header and joins the IDAT bodies; zlib then
 * inflates them into rows that each start with a filter byte; the last loop undoes the filters and
 * widens the samples to four channels. Rows have to be rebuilt from top to bottom, because a row
 * is predicted from the one above it. A failed check in any pass returns no value, so no partly
 * decoded picture gets out.
 */
#include "kdsdk/ui/headless/png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace kdsdk::ui::headless {

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Far beyond any picture of this program, small enough that a hostile header cannot make us
// allocate much.
constexpr std::uint32_t max_side = 16384;
constexpr std::uint64_t max_pixels = 64ull * 1024 * 1024;

std::uint32_t be32(const std::uint8_t* p) {
    // Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Picks whichever neighbour lies nearest to a + b - c. With a = 10, b = 20, c = 30 the estimate is
// 0, the distances are 10, 20 and 30, and a wins. Ties go to a, then b; that order is part of the
// format, and another one would decode wrong pixels.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::optional<decoded_png> decode_png(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 8 || std::memcmp(data, signature, 8) != 0) return std::nullopt;
    std::size_t pos = 8;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    bool have_header = false, have_end = false;
    std::vector<std::uint8_t> packed;

    while (pos < size && !have_end) {
        // A chunk takes at least 12 bytes: length, type and CRC of 4 each. Checking this first
        // keeps the subtraction in the next test from wrapping below zero.
        if (size - pos < 12) return std::nullopt;
        const std::uint32_t length = be32(data + pos);
        if (length > size - pos - 12) return std::nullopt;
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        const std::uint32_t crc = be32(body + length);
        // The CRC covers type and body but not the length field, hence length + 4 bytes starting
        // at type.
        if (crc32(crc32(0L, nullptr, 0), type, length + 4) != crc) return std::nullopt;

        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (have_header || length != 13) return std::nullopt;
            width = be32(body);
            height = be32(body + 4);
            const std::uint8_t depth = body[8], colour = body[9];
            if (body[10] != 0 || body[11] != 0 || body[12] != 0 || depth != 8) return std::nullopt;
            switch (colour) {
            case 0: channels = 1; break;
            case 2: channels = 3; break;
            case 4: channels = 2; break;
            case 6: channels = 4; break;
            default: return std::nullopt;
            }
            // The product is taken in 64 bits. 16384 x 4096 is exactly max_pixels and passes; one
            // more row fails.
            if (width == 0 || height == 0 || width > max_side || height > max_side ||
                std::uint64_t{width} * height > max_pixels) {
                return std::nullopt;
            }
            have_header = true;
        } else if (!have_header) {
            // The header has to be the first chunk, so size and channels are known before any data
            // is collected.
            return std::nullopt;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            have_end = true;
        } else if ((type[0] & 0x20) == 0) {
            // Bit 0x20 is the lower-case bit of the first letter: PLTE has it clear and ends the
            // decode, tEXt has it set and is skipped.
            return std::nullopt;  // an unknown critical chunk (palettes included)
        }
        pos += std::size_t{length} + 12;
    }
    if (!have_header || !have_end || packed.empty()) return std::nullopt;

    const std::size_t row_bytes = std::size_t{width} * channels;
    const std::size_t expected = (row_bytes + 1) * height;
    // The spare byte exposes streams that are too long. A 2 x 2 RGB picture expects 2 * (6 + 1) =
    // 14 bytes and gets room for 15, so a 15th byte makes produced differ from expected.
    std::vector<std::uint8_t> raw(expected + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = raw.size() - z.avail_out;
    // Runs before the result is judged, so zlib's state is freed on failure too.
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != expected) return std::nullopt;

    decoded_png out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.has_alpha = channels == 2 || channels == 4;
    out.rgba.resize(std::size_t{width} * height * 4);
    // The row above the first one counts as all zeros.
    std::vector<std::uint8_t> previous(row_bytes, 0), current(row_bytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = raw.data() + y * (row_bytes + 1);
        const std::uint8_t filter = src[0];
        if (filter > 4) return std::nullopt;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // With 8-bit samples, channels is also the distance in bytes to the same sample of the
            // pixel on the left. a is left, b above, c above left; left of the first pixel they
            // are 0.
            const int a = i >= static_cast<std::size_t>(channels) ? current[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            // The sum is an int, so 200 + 100 gives 150 instead of wrapping at 256 first.
            case 3: predictor = (a + b) / 2; break;
            case 4: predictor = paeth(a, b, c); break;
            default: break;
            }
            // Filters work modulo 256: 250 + 10 is stored as 4.
            current[i] = static_cast<std::uint8_t>(src[1 + i] + predictor);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &current[std::size_t{x} * channels];
            std::uint8_t* d = &out.rgba[(std::size_t{y} * width + x) * 4];
            switch (channels) {
            case 1:
                d[0] = d[1] = d[2] = p[0];
                d[3] = 255;
                break;
            case 2:
                d[0] = d[1] = d[2] = p[0];
                d[3] = p[1];
                break;
            case 3:
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                d[3] = 255;
                break;
            default: std::memcpy(d, p, 4); break;
            }
        }
        // The finished row becomes the one above. The old bytes now in current are harmless, since
        // each is overwritten before it is read.
        previous.swap(current);
    }
    return out;
}

}  // namespace kdsdk::ui::headless
