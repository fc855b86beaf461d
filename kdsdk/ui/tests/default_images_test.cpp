/*
 * Checks the theme's built-in images and the PNG reader that decodes them. The image tests fetch a
 * style by key, decode it and probe single pixels or alpha sums per row, then compare the decoded
 * bytes with the drawings they come from. The reader tests use the PNG writer for a round trip,
 * build a file by hand to cover the row filters, and feed in damaged data that has to be refused.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "kdsdk/ui/headless/png_reader.h"
#include "kdsdk/ui/images/default_art.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/theme.h"

namespace kdsdk::ui {
namespace {

using headless::decode_png;
using headless::decoded_png;

// Fetches a style's image and decodes it. The checks are non-fatal because gtest's ASSERT macros
// need a function returning void; a failed decode yields an empty picture, which the size
// assertions in the calling tests then stop on.
decoded_png decode_style(const char* key, int expected_frames) {
    const image_stream s = theme().get_style<image_stream>(key);
    EXPECT_FALSE(s.empty()) << key;
    EXPECT_EQ(s.frame_count, expected_frames) << key;
    EXPECT_EQ(s.scale, 1.0f) << key;
    auto png = decode_png(s.data, s.size);
    EXPECT_TRUE(png.has_value()) << key;
    return png.value_or(decoded_png{});
}

// Four bytes per pixel, R, G, B, A, rows from the top. Nothing checks the range, so callers assert
// the picture's size first.
const std::uint8_t* px(const decoded_png& p, int x, int y) { return &p.rgba[(std::size_t(y) * p.width + x) * 4]; }

// Every pixel that is not fully transparent has exactly the picture's colour (straight alpha).
void expect_one_colour(const decoded_png& p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* c = px(p, x, y);
            // A fully transparent pixel shows no colour, so its colour bytes are left unchecked.
            if (c[3] == 0) continue;
            // A fatal failure leaves only this helper; the calling test carries on.
            ASSERT_EQ(c[0], r) << x << "," << y;
            ASSERT_EQ(c[1], g) << x << "," << y;
            ASSERT_EQ(c[2], b) << x << "," << y;
        }
    }
}

// The summed alpha measures how wide the shape is in a row, with soft edge pixels counted in part.
// A solid row of 8 pixels gives 8 * 255 = 2040.
int row_alpha(const decoded_png& p, int y) {
    int sum = 0;
    for (int x = 0; x < p.width; ++x) sum += px(p, x, y)[3];
    return sum;
}

TEST(DefaultImages, CheckBoxIsTwoSoftSquaresOnANearBlackGround) {
    const decoded_png p = decode_style("checkbox_image", 2);
    ASSERT_EQ(p.width, 14);
    ASSERT_EQ(p.height, 28);
    EXPECT_FALSE(p.has_alpha);
    for (int frame = 0; frame < 2; ++frame) {
        // The frames are stacked vertically, 14 rows each, so the second one starts at row 14 and
        // its centre is row 21.
        const int top = frame * 14;
        const std::uint8_t* ground = px(p, 0, top);
        const std::uint8_t* centre = px(p, 7, top + 7);
        const std::uint8_t* corner = px(p, 1, top + 1);
        EXPECT_LT(ground[0], 0x30);
        if (frame == 0) {
            EXPECT_GT(centre[0], 0x60);
            EXPECT_LT(centre[0], 0xA0);  // mid-grey
        } else {
            EXPECT_GT(centre[0], 0xE0);  // nearly white
        }
        // Soft corners: the corner pixel lies between the ground and the square.
        EXPECT_GT(corner[0], ground[0]);
        EXPECT_LT(corner[0], centre[0]);
    }
}

TEST(DefaultImages, WarningIsAGreyTriangleWithATransparentMark) {
    const decoded_png p = decode_style("message_popup_image", 1);
    ASSERT_EQ(p.width, 28);
    ASSERT_EQ(p.height, 24);
    EXPECT_TRUE(p.has_alpha);
    expect_one_colour(p, 0x71, 0x71, 0x72);
    EXPECT_EQ(px(p, 0, 0)[3], 0);  // outside, beside the apex
    EXPECT_EQ(px(p, 27, 0)[3], 0);
    EXPECT_EQ(px(p, 6, 21)[3], 255);  // inside, near the base
    EXPECT_EQ(px(p, 14, 12)[3], 0);   // the exclamation mark's bar
    EXPECT_EQ(px(p, 14, 20)[3], 0);   // and its dot
    // The opaque gap between bar and dot shows that they are two separate holes.
    EXPECT_EQ(px(p, 14, 17)[3], 255);
}

TEST(DefaultImages, DropDownArrowPointsDown) {
    const decoded_png p = decode_style("dropdown_button_image", 1);
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 5);
    EXPECT_TRUE(p.has_alpha);
    expect_one_colour(p, 0xD8, 0xD9, 0xD9);
    // Each row must cover strictly less than the one above, which makes the shape narrow
    // downwards.
    for (int y = 1; y < 5; ++y) EXPECT_LT(row_alpha(p, y), row_alpha(p, y - 1)) << y;
    EXPECT_EQ(px(p, 0, 4)[3], 0);
    EXPECT_EQ(px(p, 4, 0)[3], 255);
}

TEST(DefaultImages, ScrollArrowIsADiamond) {
    const decoded_png p = decode_style("scroll_button_arrow_image", 1);
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 8);
    EXPECT_TRUE(p.has_alpha);
    expect_one_colour(p, 0xDE, 0xDE, 0xDE);
    // An upward triangle above a downward one: rows widen to the middle, then narrow.
    for (int y = 1; y < 4; ++y) EXPECT_GT(row_alpha(p, y), row_alpha(p, y - 1));
    // The lower half mirrors the upper one: row 4 is compared with row 3, and row 7 with row 0.
    for (int y = 4; y < 8; ++y) EXPECT_EQ(row_alpha(p, y), row_alpha(p, 7 - y));
    EXPECT_EQ(px(p, 0, 0)[3], 0);
    EXPECT_EQ(px(p, 3, 3)[3], 255);
}

// The committed bytes are what the generator makes from the drawings.
TEST(DefaultImages, CommittedBytesDecodeToTheDrawings) {
    const std::pair<const char*, default_art::picture> cases[] = {
        {"checkbox_image", default_art::checkbox()},
        {"message_popup_image", default_art::warning()},
        {"dropdown_button_image", default_art::dropdown_arrow()},
        {"scroll_button_arrow_image", default_art::scroll_arrow()},
    };
    for (const auto& [key, drawn] : cases) {
        const image_stream s = theme().get_style<image_stream>(key);
        auto png = decode_png(s.data, s.size);
        // Fatal, because the lines below dereference the decoded picture.
        ASSERT_TRUE(png) << key;
        EXPECT_EQ(png->width, drawn.width) << key;
        EXPECT_EQ(png->height, drawn.height) << key;
        EXPECT_EQ(png->has_alpha, drawn.has_alpha) << key;
        // Compared inside EXPECT_TRUE so that a mismatch prints the hint instead of dumping both
        // pixel arrays.
        EXPECT_TRUE(png->rgba == drawn.rgba) << key << ": regenerate default_images.inc with make_default_images";
    }
}

TEST(PngReader, RoundTripsTheWriter) {
    std::vector<std::uint8_t> rgba(5 * 3 * 4);
    // 37 is odd, so the 60 bytes are all different modulo 256 and a swapped channel or pixel would
    // show. Alpha varies as well.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37);
    const auto bytes = encode_png(5, 3, true, rgba.data());
    auto png = decode_png(bytes.data(), bytes.size());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->rgba, rgba);
}

// Rows with each of the five filter types, built by hand.
TEST(PngReader, UndoesEveryFilterType) {
    // Five rows, one for each filter type, since the row number doubles as the filter number.
    const int w = 3, h = 5;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 53 + 11);
    std::vector<std::uint8_t> raw;
    // Neighbours left of or above the picture count as 0, as PNG filtering defines. Returning int
    // keeps the sum a + b from wrapping at 256.
    auto at = [&](int x, int y, int c) -> int { return (x < 0 || y < 0) ? 0 : rgb[(y * w + x) * 3 + c]; };
    for (int y = 0; y < h; ++y) {
        const int filter = y;  // 0 none, 1 sub, 2 up, 3 average, 4 paeth
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int a = at(x - 1, y, c), b = at(x, y - 1, c), cc = at(x - 1, y - 1, c);
                int pred = 0;
                if (filter == 1) pred = a;
                if (filter == 2) pred = b;
                if (filter == 3) pred = (a + b) / 2;
                if (filter == 4) {
                    // Paeth picks the neighbour closest to a + b - cc. Ties go to left, then up,
                    // then upper left; another order would encode different bytes than the decoder
                    // expects.
                    const int p = a + b - cc, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - cc);
                    pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : cc);
                }
                // The difference is stored modulo 256. In row 1, the red of pixel 1 is 135 and its
                // left neighbour 232, so -97 is stored as 159; decoding adds 232 and wraps back to
                // 135.
                raw.push_back(static_cast<std::uint8_t>(at(x, y, c) - pred));
            }
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    ASSERT_EQ(compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    // compress has replaced the upper bound in packed_size with the length actually written, so
    // the unused tail is cut off.
    packed.resize(packed_size);
    // Reuse the writer's framing: replace its IDAT with ours.
    std::vector<std::uint8_t> blank(w * h * 4);
    auto file = encode_png(w, h, false, blank.data());
    // The IHDR chunk takes 4 length, 4 type, 13 data and 4 CRC bytes. It can be kept because the
    // blank picture has the same size and also lacks alpha.
    const std::size_t idat = 8 + 25;  // signature + IHDR chunk
    std::vector<std::uint8_t> out(file.begin(), file.begin() + idat);
    // PNG stores its integers with the high byte first.
    auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    put32(static_cast<std::uint32_t>(packed.size()));
    // Marks the chunk type, after the length field: a PNG chunk's CRC covers type and data but not
    // the length.
    const std::size_t start = out.size();
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    out.insert(out.end(), packed.begin(), packed.end());
    put32(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    // IEND carries no data, so the whole chunk is 12 bytes.
    out.insert(out.end(), file.end() - 12, file.end());  // IEND
    auto png = decode_png(out.data(), out.size());
    ASSERT_TRUE(png);
    // The decoder answers four channels even for an RGB file, hence the different strides and the
    // alpha of 255.
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(png->rgba[i * 4 + 0], rgb[i * 3 + 0]);
        EXPECT_EQ(png->rgba[i * 4 + 2], rgb[i * 3 + 2]);
        EXPECT_EQ(png->rgba[i * 4 + 3], 255);
    }
}

TEST(PngReader, RejectsTruncatedAndDamagedFilesWithoutCrashing) {
    const image_stream s = theme().get_style<image_stream>("message_popup_image");
    const std::vector<std::uint8_t> good(s.data, s.data + s.size);
    // Tries every proper prefix, from no bytes at all up to a file lacking just its last byte.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(decode_png(good.data(), n)) << n;
    for (std::size_t i = 8; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        // Flips a single bit in a fresh copy, so each pass tests one damaged byte alone.
        bad[i] ^= 0x40;
        EXPECT_FALSE(decode_png(bad.data(), bad.size())) << i;  // every byte is under a CRC
    }
    EXPECT_FALSE(decode_png(nullptr, 100));
    // A header claiming a huge picture is refused before anything is allocated.
    std::vector<std::uint8_t> huge = good;
    // Byte 16 is the high byte of the width, after the signature, chunk length and type. The width
    // of 28 becomes 0x7F00001C, over two thousand million pixels.
    huge[16] = 0x7F;
    // The CRC over type and header data (4 + 13 bytes) is recomputed and stored at byte 29;
    // otherwise the checksum would reject the file and the size check would go untested.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    EXPECT_FALSE(decode_png(huge.data(), huge.size()));
}

}  // namespace
}  // namespace kdsdk::ui
