// The WIC bitmap: decoding, encoding by decoded pixels (encoders differ between systems),
// pixel locks, the clipboard's DIB layout and the Direct2D copies per render target.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kdsdk/kd_exception.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/system_services_fixture.h"
#include "kdsdk/ui/win32/bitmap_win32.h"

namespace kdsdk::ui::testing {
namespace {

using win32::device_bitmap_cache;
using win32::win32_bitmap;

// Every pixel, B, G, R, A packed, rows top to bottom.
std::vector<std::uint32_t> pixels_of(win32_bitmap& b) {
    const pixel_lock lock = b.lock_pixels();
    std::vector<std::uint32_t> out;
    for (int y = 0; y < lock.height; ++y) {
        // Rows are found through the stride, because a locked row may be longer than width * 4
        // bytes; stepping by the width alone would drift into the padding from the second row on.
        const std::uint8_t* row = lock.data + static_cast<std::size_t>(y) * lock.stride;
        for (int x = 0; x < lock.width; ++x) {
            const std::uint8_t* p = row + x * 4;
            out.push_back(bgra(p[0], p[1], p[2], p[3]));
        }
    }
    // Everything is copied out before the unlock, so the returned vector does not depend on
    // lock.data.
    b.unlock_pixels(lock);
    return out;
}

// `values` is row-major without padding and must hold at least width * height entries: in a 3 x 2
// bitmap, pixel (1, 1) comes from values[1 * 3 + 1], the fifth entry. The layout matches what
// pixels_of returns.
void write_pixels(win32_bitmap& b, const std::vector<std::uint32_t>& values) {
    const pixel_lock lock = b.lock_pixels();
    for (int y = 0; y < lock.height; ++y) {
        for (int x = 0; x < lock.width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * lock.width + x];
            std::uint8_t* p = lock.data + static_cast<std::size_t>(y) * lock.stride + x * 4;
            // The lowest byte is blue and the highest is alpha, the same order pixels_of reads
            // back.
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = (v >> 16) & 0xFF;
            p[3] = v >> 24;
        }
    }
    // The unlock ends the write: the tests below expect it to mark the bitmap modified and to
    // bring existing device bitmaps up to date.
    b.unlock_pixels(lock);
}

// Each channel within the tolerance.
::testing::AssertionResult near_pixel(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    // Channels are compared one byte at a time, as signed ints so that the difference may be
    // negative. Comparing whole words would turn an alpha difference of 1 into one of 0x01000000.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            // The message takes 32 characters and a terminator, so 64 bytes are enough. The hex
            // digits read alpha, red, green, blue from left to right.
            char text[64];
            std::snprintf(text, sizeof text, "pixel %08X expected %08X", static_cast<unsigned>(actual),
                          static_cast<unsigned>(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Opaque red, half-transparent green, transparent, opaque white.
const std::vector<rgba> quad = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}};
// The same four pixels as `quad`, but in blue, green, red order with the colour scaled by alpha:
// green 255 at alpha 128 becomes 255 * 128 / 255 = 128. Opaque pixels keep their values.
const std::vector<std::uint32_t> quad_premultiplied = {bgra(0, 0, 255, 255), bgra(0, 128, 0, 128), bgra(0, 0, 0, 0),
                                                       bgra(255, 255, 255, 255)};

class bitmap_test : public ::testing::Test {
protected:
    file_path path(const char* name) const { return file_path((folder_ / name).wstring()); }
    // Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives
    // an empty vector, not an error.
    std::vector<std::uint8_t> file_bytes(const char* name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is closed when the function returns, so a test can load the file straight
    // afterwards.
    void write_file(const char* name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Must stay declared before folder_, which is initialised from it: members are constructed in
    // declaration order.
    qx_test::scratch_folder scratch_;
    const std::filesystem::path folder_ = scratch_.root();
};

using Win32Bitmap = bitmap_test;

TEST_F(Win32Bitmap, DecodesPngIntoPremultipliedPixels) {
    const auto png = png_of(2, 2, quad);
    win32_bitmap b;
    EXPECT_FALSE(b.is_loaded());
    ASSERT_TRUE(b.load_image(png.data(), png.size(), 2.0f));
    EXPECT_TRUE(b.is_loaded());
    // The size is in real pixels, so a scale of 2 does not halve it.
    EXPECT_EQ(b.pixel_size(), (_vec2<int>{2, 2}));
    EXPECT_EQ(b.scale(), 2.0f);
    EXPECT_TRUE(b.premultiplied());
    const auto pixels = pixels_of(b);
    ASSERT_EQ(pixels.size(), 4u);
    // A tolerance of 1 leaves room for rounding when colour is multiplied by alpha.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near_pixel(pixels[i], quad_premultiplied[i], 1)) << i;
}

TEST_F(Win32Bitmap, BytesThatAreNoImageLeaveTheLoadedOne) {
    const auto png = png_of(2, 2, quad);
    win32_bitmap b;
    ASSERT_TRUE(b.load_image(png.data(), png.size(), 1.0f));
    const std::uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // The refused loads mostly pass scale 3 while the loaded image has scale 1, so the scale check
    // at the end catches a load that stores its scale before decoding has succeeded.
    EXPECT_FALSE(b.load_image(garbage, sizeof garbage, 3.0f));
    EXPECT_FALSE(b.load_image(nullptr, 10, 1.0f));
    // A PNG cut short after its header: refused one way or the other, never half loaded.
    try {
        // A PNG signature takes 8 bytes and the IHDR chunk 25, so 40 bytes carry a readable image
        // size but no complete pixel data. Both a false result and a kd_exception are accepted
        // here.
        EXPECT_FALSE(b.load_image(png.data(), 40, 3.0f));
    } catch (const kd_exception&) {
    }
    EXPECT_TRUE(b.is_loaded());
    EXPECT_EQ(b.pixel_size(), (_vec2<int>{2, 2}));
    EXPECT_EQ(b.scale(), 1.0f);
    // Pixel 1 is the half-transparent green one, the pixel where a change in alpha handling would
    // show.
    EXPECT_TRUE(near_pixel(pixels_of(b)[1], quad_premultiplied[1], 1));
}

TEST_F(Win32Bitmap, FileLoadingAnswersFalseOnEveryFailure) {
    write_file("quad.png", png_of(2, 2, quad));
    write_file("garbage.png", {1, 2, 3, 4, 5, 6, 7, 8});
    write_file("cut.png", [] {
        auto bytes = png_of(2, 2, quad);
        // Past the signature and IHDR (33 bytes) only 12 bytes remain, too few for a chunk with
        // pixel data.
        bytes.resize(45);
        return bytes;
    }());
    win32_bitmap b;
    EXPECT_FALSE(b.load_image(path("missing.png")));
    EXPECT_FALSE(b.load_image(path("garbage.png")));
    // Unlike the in-memory load of a cut PNG, this one has no catch around it: an exception from
    // the file overload fails the test.
    EXPECT_FALSE(b.load_image(path("cut.png")));
    EXPECT_FALSE(b.is_loaded());
    ASSERT_TRUE(b.load_image(path("quad.png")));
    // The file overload takes no scale, and the image ends up with scale 1.
    EXPECT_EQ(b.scale(), 1.0f);
    EXPECT_EQ(b.pixel_size(), (_vec2<int>{2, 2}));
}

// Encoding writes straight alpha, whatever the memory holds: a decoded (premultiplied) image
// comes back unchanged instead of darkened, and a frame written straight stays as written.
TEST_F(Win32Bitmap, PngRoundTripKeepsHalfTransparentColours) {
    struct case_t {
        const char* name;
        int create_format;  // -1: decoded from PNG
        std::uint32_t written;
        std::uint32_t decoded_back;  // premultiplied
    };
    // Format 1 creates a straight frame and format 0 a premultiplied one. For the straight frame,
    // red 200 at alpha 128 decodes to 200 * 128 / 255, about 100. For the premultiplied one, red
    // 100 is written as about 199 and decodes to 100 again, so both rows expect the same result.
    const case_t cases[] = {
        {"decoded", -1, 0, 0},
        {"straight frame", 1, bgra(40, 80, 200, 128), bgra(20, 40, 100, 128)},
        {"premultiplied frame", 0, bgra(20, 40, 100, 128), bgra(20, 40, 100, 128)},
        {"opaque frame", 1, bgra(1, 2, 3, 255), bgra(1, 2, 3, 255)},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        win32_bitmap source;
        std::vector<std::uint32_t> expected;
        if (c.create_format < 0) {
            const auto png = png_of(2, 2, quad);
            ASSERT_TRUE(source.load_image(png.data(), png.size(), 1.0f));
            expected = quad_premultiplied;
        } else {
            source.create({2, 2}, c.create_format);
            ASSERT_TRUE(source.is_loaded());
            write_pixels(source, std::vector<std::uint32_t>(4, c.written));
            expected.assign(4, c.decoded_back);
        }
        const auto encoded = source.encode_png_to_memory();
        ASSERT_GT(encoded.size(), 8u);
        // A PNG signature is 8 bytes long and has the letters P, N, G from its second byte on.
        EXPECT_EQ(encoded[1], 'P');
        // Decoding into a second bitmap always gives premultiplied pixels, which is why the
        // expected values are premultiplied even for the straight frame.
        win32_bitmap back;
        ASSERT_TRUE(back.load_image(encoded.data(), encoded.size(), 1.0f));
        const auto pixels = pixels_of(back);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near_pixel(pixels[i], expected[i], 1)) << i;
    }
}

TEST_F(Win32Bitmap, JpegDropsAlphaForEveryFormatButPng) {
    // Four colour blocks of 16 x 16, so the encoder's blocks (and its halved colour planes)
    // stay flat.
    std::vector<rgba> pixels;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Blocks are numbered left to right, then down: x = 24, y = 8 gives 0 * 2 + 1 = 1, the
            // green block, and x = 8, y = 24 gives 1 * 2 + 0 = 2, the blue one.
            const int block = (y / 16) * 2 + x / 16;
            const rgba colours[] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {240, 0, 0, 128}};
            pixels.push_back(colours[block]);
        }
    }
    const auto png = png_of(32, 32, pixels);
    // Each of these format values must give a JPEG; the tests that save a PNG pass 1.
    for (int format : {0, 7, -1}) {
        SCOPED_TRACE(format);
        win32_bitmap b;
        ASSERT_TRUE(b.load_image(png.data(), png.size(), 1.0f));
        ASSERT_TRUE(b.save_to_file(path("out.jpg"), format));
        const auto bytes = file_bytes("out.jpg");
        ASSERT_GE(bytes.size(), 2u);
        // FF D8 is the marker that starts every JPEG stream.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        win32_bitmap back;
        ASSERT_TRUE(back.load_image(path("out.jpg")));
        ASSERT_EQ(back.pixel_size(), (_vec2<int>{32, 32}));
        const auto decoded = pixels_of(back);
        // Samples are taken at the middle of each block (row 8 or 24, column 8 or 24), away from
        // the edges where neighbouring colours bleed together. The tolerance of 12 allows for
        // lossy compression.
        EXPECT_TRUE(near_pixel(decoded[8 * 32 + 8], bgra(30, 30, 200, 255), 12));
        EXPECT_TRUE(near_pixel(decoded[8 * 32 + 24], bgra(30, 200, 30, 255), 12));
        EXPECT_TRUE(near_pixel(decoded[24 * 32 + 8], bgra(200, 30, 30, 255), 12));
        // The half-transparent block keeps its own colour, opaque, not a darkened one.
        EXPECT_TRUE(near_pixel(decoded[24 * 32 + 24], bgra(0, 0, 240, 255), 12));
    }
}

TEST_F(Win32Bitmap, SavingReplacesAFileAndAFailureKeepsIt) {
    write_file("out.png", {'o', 'l', 'd'});
    win32_bitmap empty;
    // A bitmap without pixels is refused before the existing file is touched, so its three bytes
    // must still be there.
    EXPECT_FALSE(empty.save_to_file(path("out.png"), 1));
    EXPECT_EQ(file_bytes("out.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(empty.encode_png_to_memory().empty());

    win32_bitmap b;
    const auto png = png_of(2, 2, quad);
    ASSERT_TRUE(b.load_image(png.data(), png.size(), 1.0f));
    // A missing folder is not created; the save answers false.
    EXPECT_FALSE(b.save_to_file(path("no such folder\\out.png"), 1));
    ASSERT_TRUE(b.save_to_file(path("out.png"), 1));
    win32_bitmap back;
    ASSERT_TRUE(back.load_image(path("out.png")));
    EXPECT_TRUE(near_pixel(pixels_of(back)[1], quad_premultiplied[1], 1));
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

TEST_F(Win32Bitmap, LocksWholeRowsAndASecondLockReplacesTheFirst) {
    win32_bitmap never;
    try {
        never.lock_pixels();
        // ADD_FAILURE records the failure without leaving the test, so the checks further down
        // still run.
        ADD_FAILURE() << "locking a bitmap without pixels must throw";
    } catch (const kd_exception& e) {
        EXPECT_STREQ(e.what(), "unable to lock the bitmap data");
    }

    win32_bitmap b;
    b.create({5, 3}, 0);
    ASSERT_TRUE(b.is_loaded());
    const pixel_lock first = b.lock_pixels();
    EXPECT_TRUE(b.locked());
    // Taken without unlocking the first. From here on only `second` is used, and a single unlock
    // must leave the bitmap unlocked.
    const pixel_lock second = b.lock_pixels();
    EXPECT_EQ(second.width, 5);
    EXPECT_EQ(second.height, 3);
    EXPECT_EQ(second.bits_per_pixel, 32u);
    EXPECT_GE(second.stride, 20u);
    // The last row needs only its 5 * 4 = 20 pixel bytes, not a full stride, so the smallest valid
    // buffer is two strides plus 20.
    EXPECT_GE(second.buffer_size, second.stride * 2 + 20);
    second.data[second.stride * 2 + 4 * 4 + 2] = 0x77;  // red of the last pixel
    second.data[second.stride * 2 + 4 * 4 + 3] = 0xFF;
    // Writing through the lock is not noticed by itself; the bitmap counts as modified only once
    // it is unlocked.
    EXPECT_FALSE(b.modified());
    b.unlock_pixels(second);
    EXPECT_FALSE(b.locked());
    EXPECT_TRUE(b.modified());
    (void)first;
    // Index 14 is row 2, column 4 (2 * 5 + 4), the pixel written above.
    EXPECT_EQ(pixels_of(b)[14], bgra(0, 0, 0x77, 0xFF));
    b.unload();
    EXPECT_FALSE(b.is_loaded());
    EXPECT_FALSE(b.modified());
}

TEST_F(Win32Bitmap, CreateRefusesBadSizes) {
    win32_bitmap b;
    // create returns nothing, so a refused size shows only in is_loaded and in the empty or false
    // answers of the other calls.
    for (const _vec2<int> size : {_vec2<int>{0, 4}, _vec2<int>{4, -1}, _vec2<int>{-3, -3}}) {
        b.create(size, 1);
        EXPECT_FALSE(b.is_loaded());
        EXPECT_TRUE(b.to_dib().empty());
        EXPECT_FALSE(b.save_to_file(file_path(L"never.png"), 1));
    }
    // The same object is used again: refused sizes must not stop a later valid create.
    b.create({3, 3}, 1);
    EXPECT_TRUE(b.is_loaded());
    EXPECT_FALSE(b.premultiplied());
}

TEST_F(Win32Bitmap, DibIsBottomUpAndSizedFromThePixels) {
    win32_bitmap b;
    b.create({3, 2}, 0);
    const std::vector<std::uint32_t> values = {bgra(1, 2, 3, 4),     bgra(5, 6, 7, 8),     bgra(9, 10, 11, 12),
                                               bgra(13, 14, 15, 16), bgra(17, 18, 19, 20), bgra(21, 22, 23, 24)};
    write_pixels(b, values);
    const auto dib = b.to_dib();
    // A 40-byte BITMAPINFOHEADER and 3 * 2 * 4 = 24 bytes of pixels; 32-bit rows need no padding.
    ASSERT_EQ(dib.size(), 64u);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (dib[at + 3] << 24));
    };
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(dib[at] | (dib[at + 1] << 8)); };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(u32(4), 3u);
    // A positive height is what marks a DIB as bottom-up.
    EXPECT_EQ(u32(8), 2u);
    EXPECT_EQ(u16(12), 1u);
    EXPECT_EQ(u16(14), 32u);
    // Compression 0 is BI_RGB, for which the image size in the next field may be left 0.
    EXPECT_EQ(u32(16), 0u);
    EXPECT_EQ(u32(20), 0u);
    // The resolution is given in pixels per metre; 3000 is about 76 DPI.
    EXPECT_EQ(u32(24), 3000u);
    EXPECT_EQ(u32(28), 3000u);
    EXPECT_EQ(u32(32), 0u);
    EXPECT_EQ(u32(36), 0u);
    // The last image row first, bytes unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(u32(40 + i * 4), values[3 + i]) << i;
    // Each row takes 12 bytes, so the first image row is stored second, at 40 + 12 = 52.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(u32(52 + i * 4), values[i]) << i;

    // A scale-2 image: 4 x 2 pixels are 2 x 1 units, but the DIB carries every pixel.
    const auto png = png_of(4, 2, std::vector<rgba>(8, rgba{9, 8, 7, 255}));
    win32_bitmap scaled;
    ASSERT_TRUE(scaled.load_image(png.data(), png.size(), 2.0f));
    const auto scaled_dib = scaled.to_dib();
    // 40 + 32 = 72 bytes; sizing from the scaled 2 x 1 units would give only 48.
    ASSERT_EQ(scaled_dib.size(), 40u + 4 * 2 * 4);
    EXPECT_EQ(scaled_dib[4], 4);
    EXPECT_EQ(scaled_dib[8], 2);
}

// ---------------------------------------------------------------- device bitmaps

TEST_F(Win32Bitmap, OneDeviceBitmapPerRenderTarget) {
    // The targets are declared before the caches built on them and so outlive them.
    wic_target screen_a(4, 4);
    wic_target screen_b(4, 4);
    const auto png = png_of(2, 2, quad);
    win32_bitmap b;
    ASSERT_TRUE(b.load_image(png.data(), png.size(), 1.0f));
    // Held by pointer so that the test can destroy this cache while the bitmap is still alive.
    auto cache_a = std::make_unique<device_bitmap_cache>(screen_a.get());
    device_bitmap_cache cache_b(screen_b.get());

    ID2D1Bitmap* first = b.device_bitmap(*cache_a);
    ASSERT_NE(first, nullptr);
    // Asking again with the same cache must reuse the copy, not add one.
    EXPECT_EQ(b.device_bitmap(*cache_a), first);
    EXPECT_EQ(b.device_bitmap_count(), 1u);
    EXPECT_EQ(cache_a->size(), 1u);
    ID2D1Bitmap* other = b.device_bitmap(cache_b);
    EXPECT_NE(other, first);
    EXPECT_EQ(b.device_bitmap_count(), 2u);

    screen_a.paint(first);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near_pixel(screen_a.pixel(i % 2, i / 2), quad_premultiplied[i], 1)) << i;

    // The drawer goes first: the bitmap forgets its target.
    cache_a.reset();
    EXPECT_EQ(b.device_bitmap_count(), 1u);
    // The bitmap goes first: the drawer forgets the bitmap.
    b.unload();
    EXPECT_EQ(b.device_bitmap_count(), 0u);
    EXPECT_EQ(cache_b.size(), 0u);
    // After unload there are no pixels to copy, so the answer is null.
    EXPECT_EQ(b.device_bitmap(cache_b), nullptr);
    {
        win32_bitmap short_lived;
        ASSERT_TRUE(short_lived.load_image(png.data(), png.size(), 1.0f));
        // The destructor at the end of this scope has to remove the entry from cache_b just as
        // unload does; otherwise the cache would keep an entry for a bitmap that is gone.
        short_lived.device_bitmap(cache_b);
        EXPECT_EQ(cache_b.size(), 1u);
    }
    EXPECT_EQ(cache_b.size(), 0u);
}

TEST_F(Win32Bitmap, UnlockRefreshesDeviceBitmapsInPlace) {
    wic_target screen(2, 2);
    device_bitmap_cache cache(screen.get());
    win32_bitmap b;
    b.create({2, 2}, 0);
    write_pixels(b, std::vector<std::uint32_t>(4, bgra(0, 0, 255, 255)));
    // This pointer is kept across the next write to show that the same device bitmap gets the new
    // pixels.
    ID2D1Bitmap* device = b.device_bitmap(cache);
    screen.paint(device);
    EXPECT_EQ(screen.pixel(1, 1), bgra(0, 0, 255, 255));

    // Only the first and last pixels change colour, and those two corners are the ones sampled
    // below.
    write_pixels(b, {bgra(255, 0, 0, 255), bgra(0, 0, 255, 255), bgra(0, 0, 255, 255), bgra(0, 255, 0, 255)});
    EXPECT_EQ(b.device_bitmap(cache), device);
    screen.paint(device);
    EXPECT_EQ(screen.pixel(0, 0), bgra(255, 0, 0, 255));
    EXPECT_EQ(screen.pixel(1, 1), bgra(0, 255, 0, 255));

    // New pixels of another size: the old copy is dropped, not drawn stale.
    b.create({1, 1}, 0);
    // The link is cut on both sides at once, before any new device bitmap is asked for.
    EXPECT_EQ(b.device_bitmap_count(), 0u);
    EXPECT_EQ(cache.size(), 0u);
}

// Direct2D takes premultiplied alpha only: a straight frame is drawn from a premultiplied copy,
// also after its pixels change.
TEST_F(Win32Bitmap, StraightBitmapsAreDrawnPremultiplied) {
    wic_target screen(2, 1);
    device_bitmap_cache cache(screen.get());
    win32_bitmap b;
    b.create({2, 1}, 1);
    write_pixels(b, {bgra(40, 80, 200, 128), bgra(10, 20, 30, 255)});
    screen.paint(b.device_bitmap(cache));
    // 200 * 128 / 255 is about 100, 80 gives 40 and 40 gives 20. The opaque neighbour must come
    // through exactly, hence its tolerance of 0.
    EXPECT_TRUE(near_pixel(screen.pixel(0, 0), bgra(20, 40, 100, 128), 1));
    EXPECT_TRUE(near_pixel(screen.pixel(1, 0), bgra(10, 20, 30, 255), 0));
    write_pixels(b, {bgra(200, 100, 0, 64), bgra(0, 0, 0, 0)});
    screen.paint(b.device_bitmap(cache));
    // The new alpha counts: 200 * 64 / 255 is about 50 and 100 * 64 / 255 about 25.
    EXPECT_TRUE(near_pixel(screen.pixel(0, 0), bgra(50, 25, 0, 64), 1));
    // The memory itself stays straight.
    EXPECT_EQ(pixels_of(b)[0], bgra(200, 100, 0, 64));
}

}  // namespace
}  // namespace kdsdk::ui::testing
