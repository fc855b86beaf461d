// The capture's pixel conversion: the direct path against the two steps through the float
// image, over every 8- and 16-bit value and over floats of every kind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "plugin/core/pixel_convert.h"

namespace {

using quorix::frame_pixels;

// A frame of width x height pixels whose rows are row_bytes apart, padding filled with 0xEE.
struct test_frame {
    // The view points into this vector, so a copied test_frame would still view the original's
    // buffer. The tests build frames in place and pass on only the view.
    std::vector<std::uint8_t> bytes;
    frame_pixels view;

    test_frame(int width, int height, int bytes_per_channel, std::size_t padding = 0) {
        view.width = width;
        view.height = height;
        view.bytes_per_channel = bytes_per_channel;
        // Needs width and bytes_per_channel set first, since the size of a pixel depends on the
        // latter. For 128 pixels of 16-bit channels and 24 bytes of padding, a row takes 128 * 8 +
        // 24 = 1048 bytes.
        view.row_bytes = static_cast<std::size_t>(width) * view.pixel_bytes() + padding;
        bytes.assign(view.row_bytes * static_cast<std::size_t>(height), 0xEE);
        // Taken after assign, which allocates the buffer.
        view.data = bytes.data();
    }
    // Channel c (0 alpha .. 3 blue) of pixel (x, y).
    void set(int x, int y, int c, std::uint32_t value) {
        // Rows are stepped by row_bytes, so padding is skipped. In a 16-bit frame, channel 3 of
        // pixel (2, 1) lies at row_bytes + (2 * 4 + 3) * 2, that is row_bytes + 22.
        std::uint8_t* at = bytes.data() + static_cast<std::size_t>(y) * view.row_bytes +
                           (static_cast<std::size_t>(x) * 4 + c) * view.bytes_per_channel;
        // Copies only the low bytes_per_channel bytes, so a value too large for the channel loses
        // its upper bits without notice.
        std::memcpy(at, &value, static_cast<std::size_t>(view.bytes_per_channel));  // little-endian
    }
    void set_float(int x, int y, int c, float value) {
        // Passes the exact bit pattern on, NaNs included; the frame must have 4-byte channels, or
        // set would store only part of it.
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        set(x, y, c, bits);
    }
};

// The two steps through the float image, reordered to blue, green, red, alpha.
std::vector<std::uint8_t> reference_bgra(const frame_pixels& f, kdsdk::thread_pool& pool) {
    std::vector<std::uint8_t> argb =
        quorix::float_image_to_8bit(quorix::convert_to_float(f, pool), f.width, f.height, pool);
    // The first swap turns A R G B into B R G A, the second into B G R A.
    for (std::size_t i = 0; i + 4 <= argb.size(); i += 4)
        std::swap(argb[i], argb[i + 3]), std::swap(argb[i + 1], argb[i + 2]);
    return argb;
}

std::vector<std::uint8_t> direct_bgra(const frame_pixels& f, kdsdk::thread_pool& pool) {
    // The fill value makes a byte that the conversion failed to write likely to show up in the
    // comparison. Rows are packed without padding, to match the layout of the reference.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f.width) * f.height * 4, 0x5A);
    quorix::convert_frame(f, out.data(), static_cast<std::size_t>(f.width) * 4, pool);
    return out;
}

kdsdk::thread_pool& pool() {
    // Created on first use and shared by all the tests here, so threads are not started anew for
    // each conversion.
    static kdsdk::thread_pool p(3);  // uneven slices
    return p;
}

TEST(PixelConversion, TheCasesOfTheFrameCapture) {
    struct pixel_case {
        const char* what;
        int bytes_per_channel;
        std::uint32_t a, r, g, b;  // host order; floats as their bits
        std::uint8_t out_b, out_g, out_r, out_a;
    };
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // The 16-bit rows agree with one byte step per 128: 16384 / 128 = 128, while 32768 / 128 = 256
    // is clamped to 255. The float 0.5 gives 127.5, a tie that goes to the even 128. NaN becomes
    // 0, and 3.0e38 ends at 255 although its product with 255 is beyond the float range.
    const pixel_case cases[] = {
        {"8-bit white", 1, 255, 255, 255, 255, 255, 255, 255, 255},
        {"8-bit channels keep their values, reordered", 1, 10, 20, 30, 40, 40, 30, 20, 10},
        {"16-bit 16384 is 128, 32768 clamps to 255", 2, 32768, 16384, 0, 32767, 255, 0, 128, 255},
        {"16-bit values above 32768 clamp too", 2, 65535, 40000, 1, 64, 0, 0, 255, 255},
        {"floats above 1 and below 0", 4, bits(1.5f), bits(-0.25f), bits(1.0f), bits(0.5f), 128, 255, 0, 255},
        {"NaN and infinities", 4, bits(std::numeric_limits<float>::quiet_NaN()),
         bits(std::numeric_limits<float>::infinity()), bits(-std::numeric_limits<float>::infinity()), bits(3.0e38f),
         255, 0, 255, 0},
    };
    for (const pixel_case& c : cases) {
        test_frame f(1, 1, c.bytes_per_channel, 8);
        f.set(0, 0, 0, c.a);
        f.set(0, 0, 1, c.r);
        f.set(0, 0, 2, c.g);
        f.set(0, 0, 3, c.b);
        const std::vector<std::uint8_t> expected = {c.out_b, c.out_g, c.out_r, c.out_a};
        // Both paths are held to the written bytes, so an error they shared could not pass as
        // agreement.
        EXPECT_EQ(direct_bgra(f.view, pool()), expected) << c.what;
        EXPECT_EQ(reference_bgra(f.view, pool()), expected) << c.what;
    }
}

TEST(PixelConversion, EveryEightBitValueComesBackUnchanged) {
    for (std::uint32_t v = 0; v < 256; ++v) ASSERT_EQ(quorix::float_to_byte(quorix::channel_to_float(v, 1)), v);
    test_frame f(64, 1, 1, 12);  // 256 channels
    // Four values fill a pixel, so 0 to 255 fill the 64 pixels exactly; value 6 is channel 2 of
    // pixel 1.
    for (int i = 0; i < 256; ++i) f.set(i / 4, 0, i % 4, static_cast<std::uint32_t>(i));
    EXPECT_EQ(direct_bgra(f.view, pool()), reference_bgra(f.view, pool()));
}

TEST(PixelConversion, EverySixteenBitValueGivesTheBytesOfTheTwoSteps) {
    // All 65,536 values, each in every channel position, over rows with padding.
    test_frame f(128, 128, 2, 24);
    for (int i = 0; i < 65536; ++i) {
        const int pixel = i / 4, c = i % 4;
        // The 65,536 values fill the 128 * 128 pixels of four channels exactly. Adding the pixel
        // number rotates the channels, so neighbouring pixels do not put the same remainder in the
        // same channel: value 5 is c 1 of pixel 1 and goes to channel 2.
        f.set(pixel % 128, pixel / 128, (c + pixel) % 4, static_cast<std::uint32_t>(i));
    }
    const std::vector<std::uint8_t> direct = direct_bgra(f.view, pool());
    EXPECT_EQ(direct, reference_bgra(f.view, pool()));
    // The table against the multiply-based shortcut v * 255 / 32768, which differs on some
    // values: the table must follow the two steps, not the shortcut.
    int shortcut_differs = 0;
    // The bound is inclusive: the table needs an entry for 32768 itself, 32,769 in all.
    for (std::uint32_t v = 0; v <= 32768; ++v) {
        const std::uint8_t exact = quorix::float_to_byte(quorix::channel_to_float(v, 2));
        ASSERT_EQ(quorix::sixteen_bit_bytes()[v], exact) << v;
        shortcut_differs += exact != static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + 16384) / 32768));
    }
    // Shows that the comparison has force: if the shortcut agreed everywhere, the loop could not
    // tell the two apart.
    EXPECT_GT(shortcut_differs, 0);
}

TEST(PixelConversion, FloatsOfEveryKindGiveTheBytesOfTheTwoSteps) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 2.0f,
                                 1e-45f,
                                 -1e-45f,
                                 1e-38f,
                                 0.5f / 255.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    // Exact ties: floats whose product with 255 lands on k + 0.5 round to the even neighbour.
    int ties = 0;
    for (int k = 0; k < 255; ++k) {
        // The division is rounded, so its product with 255 may miss k + 0.5. The loop then moves
        // one float at a time towards the tie, at most 64 steps, because for some k no float hits
        // it.
        float f = (static_cast<float>(k) + 0.5f) / 255.0f;
        for (int step = 0; step < 64 && f * 255.0f != static_cast<float>(k) + 0.5f; ++step)
            f = std::nextafter(f, f * 255.0f < static_cast<float>(k) + 0.5f ? 2.0f : -2.0f);
        if (f * 255.0f == static_cast<float>(k) + 0.5f) {
            ++ties;
            values.push_back(f);
            // An even k stays and an odd one moves up: 2.5 gives 2, 3.5 gives 4.
            EXPECT_EQ(quorix::float_to_byte(f), (k % 2 == 0) ? k : k + 1) << k;
        }
    }
    // Keeps the tie check from passing merely because no ties were found.
    EXPECT_GT(ties, 50);
    // The step is a power of two, so the sum stays exact and the loop reaches 1.5 itself, after
    // 8,193 values.
    for (float f = -0.5f; f <= 1.5f; f += 1.0f / 4096.0f) values.push_back(f);
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(2018);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = random();
        float f;
        // Random bits, not random numbers, so that NaNs, denormals and huge values of both signs
        // turn up too.
        std::memcpy(&f, &bits, 4);
        values.push_back(f);
    }
    for (float nan_bits : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::signaling_NaN()})
        EXPECT_EQ(quorix::float_to_byte(nan_bits), 0);
    while (values.size() % 28 != 0) values.push_back(0.25f);
    // Rows of 7 pixels: one group of four, one pair and one single pixel each.
    const int rows = static_cast<int>(values.size() / 28);
    // A row holds 7 * 4 = 28 channels; the list was filled up to a multiple of that, so no value
    // is cut off. Value 30 goes to row 1, pixel 0, channel 2.
    test_frame f(7, rows, 4, 16);
    for (std::size_t i = 0; i < values.size(); ++i)
        f.set_float(static_cast<int>(i / 4) % 7, static_cast<int>(i / 28), static_cast<int>(i % 4), values[i]);
    EXPECT_EQ(direct_bgra(f.view, pool()), reference_bgra(f.view, pool()));
}

TEST(PixelConversion, EveryRowWidthAndThePaddingOnBothSides) {
    for (int bpc : {1, 2, 4}) {
        for (int width = 1; width <= 9; ++width) {
            test_frame f(width, 3, bpc, 20);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // Varies with column, row and channel, so a mix-up of any of them changes
                        // bytes. For 16 bits, v * 128 is at most 32640, below the clamped range.
                        const std::uint32_t v = static_cast<std::uint32_t>(x * 29 + y * 7 + c * 53) % 256;
                        if (bpc == 4)
                            f.set_float(x, y, c, static_cast<float>(v) / 255.0f);
                        else
                            f.set(x, y, c, bpc == 1 ? v : v * 128);
                    }
            // Destination rows wider than the image: what lies beyond each row stays.
            const std::size_t stride = static_cast<std::size_t>(width) * 4 + 12;
            // Source and destination strides differ, so using one for the other shows: 3 pixels of
            // 16 bits take 44 bytes a row in the source and 24 here.
            std::vector<std::uint8_t> out(stride * 3, 0x77);
            quorix::convert_frame(f.view, out.data(), stride, pool());
            const std::vector<std::uint8_t> expected = reference_bgra(f.view, pool());
            for (int y = 0; y < 3; ++y) {
                const std::uint8_t* row = out.data() + y * stride;
                // The reference has no padding, so its row y starts at y * width * 4 while the
                // output's starts at y * stride.
                EXPECT_TRUE(std::equal(row, row + width * 4, expected.begin() + y * width * 4))
                    << bpc << " bytes, width " << width << ", row " << y;
                for (std::size_t i = static_cast<std::size_t>(width) * 4; i < stride; ++i)
                    ASSERT_EQ(row[i], 0x77) << bpc << " bytes, width " << width;
            }
        }
    }
}

TEST(PixelConversion, AFrameWithoutPixelsWritesNothing) {
    std::vector<std::uint8_t> out(64, 0x33);
    frame_pixels empty;
    quorix::convert_frame(empty, out.data(), 16, pool());
    test_frame zero_width(0, 4, 1);
    quorix::convert_frame(zero_width.view, out.data(), 16, pool());
    test_frame short_rows(4, 2, 2);
    // Four 16-bit pixels need 32 bytes. The frame must be refused as a whole, since reading full
    // rows at this spacing would mix up neighbouring rows.
    short_rows.view.row_bytes = 8;  // smaller than a row: not a frame the host can give
    quorix::convert_frame(short_rows.view, out.data(), 16, pool());
    // One check after all three calls; the buffer has room for four rows of 16 bytes, so a stray
    // write by these small frames would land inside it and be seen.
    EXPECT_EQ(out, std::vector<std::uint8_t>(64, 0x33));
    EXPECT_TRUE(quorix::convert_to_float(empty, pool()).empty());
}

}  // namespace
