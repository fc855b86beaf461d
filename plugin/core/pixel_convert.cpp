#include "plugin/core/pixel_convert.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorix {

namespace {

// 1/255 and 1/32767 as single-precision floats.
constexpr float eight_bit_factor = 0.0039215689f;
constexpr float sixteen_bit_factor = 0.000030518509f;

std::uint16_t load16(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

#if defined(__SSE2__)
// Sixteen output bytes. Where the destination is aligned they bypass the cache: the frame is
// far larger than any cache, and a plain store would first read every line it writes.
inline void store16(std::uint8_t* d, __m128i v) {
    if ((reinterpret_cast<std::uintptr_t>(d) & 15) == 0)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
}
#endif

[[maybe_unused]] float load_float(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void convert_rows_8(const frame_pixels& f, std::uint8_t* out, std::size_t out_stride, int begin, int end) {
    // Alpha, red, green, blue to blue, green, red, alpha: the four bytes reversed. The two
    // steps give every 8-bit value back unchanged (the tests prove it for all 256).
    const std::size_t w = static_cast<std::size_t>(f.width);
    for (int y = begin; y < end; ++y) {
        const std::uint8_t* s = f.data + static_cast<std::size_t>(y) * f.row_bytes;
        std::uint8_t* d = out + static_cast<std::size_t>(y) * out_stride;
        std::size_t x = 0;
#if defined(__SSE2__)
        // Four pixels a step: the 16-bit halves of each pixel swapped, then the bytes of each half.
        for (; x + 4 <= w; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            store16(d + 4 * x, v);
        }
#endif
        for (; x < w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, s + 4 * x, 4);
            p = (p >> 24) | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24);
            std::memcpy(d + 4 * x, &p, 4);
        }
    }
}

#if defined(__SSE2__)
// Four 16-bit channels in blue, green, red, alpha order, unpacked to 32 bits, through the two
// steps in registers: the same single-precision multiplies as channel_to_float and
// float_to_byte and the same rounding. No clamp is needed here: the products lie between 0
// and 511, and the packing to bytes saturates above 255 exactly as the clamp would.
inline __m128i sixteen_to_ints(__m128i channels) {
    const __m128 factor = _mm_set1_ps(sixteen_bit_factor);
    const __m128 scale = _mm_set1_ps(255.0f);
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(channels), factor), scale));
}

// Two pixels (alpha, red, green, blue each) as eight bytes, blue, green, red, alpha each.
inline __m128i two_sixteen_bit_pixels(const std::uint8_t* at) {
    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    raw = _mm_shufflehi_epi16(_mm_shufflelo_epi16(raw, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    const __m128i zero = _mm_setzero_si128();
    return _mm_packs_epi32(sixteen_to_ints(_mm_unpacklo_epi16(raw, zero)),
                           sixteen_to_ints(_mm_unpackhi_epi16(raw, zero)));
}
#endif

void convert_rows_16(const frame_pixels& f, std::uint8_t* out, std::size_t out_stride, int begin, int end) {
    const std::uint8_t* table = sixteen_bit_bytes().data();
    const std::size_t w = static_cast<std::size_t>(f.width);
    for (int y = begin; y < end; ++y) {
        const std::uint8_t* s = f.data + static_cast<std::size_t>(y) * f.row_bytes;
        std::uint8_t* d = out + static_cast<std::size_t>(y) * out_stride;
        std::size_t x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4, s += 32, d += 16) {
            store16(d, _mm_packus_epi16(two_sixteen_bit_pixels(s), two_sixteen_bit_pixels(s + 16)));
        }
#endif
        // The last pixels of a row, and every pixel without packed arithmetic: the table.
        for (; x < w; ++x, s += 8, d += 4) {
            std::uint64_t p;
            std::memcpy(&p, s, 8);
            const std::uint32_t a = table[p & 0xFFFFu], r = table[(p >> 16) & 0xFFFFu], g = table[(p >> 32) & 0xFFFFu],
                                b = table[p >> 48];
            const std::uint32_t q = b | (g << 8) | (r << 16) | (a << 24);
            std::memcpy(d, &q, 4);
        }
    }
}

#if defined(__SSE2__)
// One pixel's four floats (alpha, red, green, blue) as four 32-bit integers in blue, green,
// red, alpha order, each x 255 clamped to 0..255 and rounded to the nearest (ties to even, the
// rounding every thread starts with). max with zero first: it answers zero for NaN.
inline __m128i pixel_to_ints(const std::uint8_t* at) {
    const __m128 scale = _mm_set1_ps(255.0f);
    __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(at));
    v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_mul_ps(v, scale);
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), scale);
    return _mm_cvtps_epi32(v);
}
#endif

void convert_rows_32(const frame_pixels& f, std::uint8_t* out, std::size_t out_stride, int begin, int end) {
    const int w = f.width;
    for (int y = begin; y < end; ++y) {
        const std::uint8_t* s = f.data + static_cast<std::size_t>(y) * f.row_bytes;
        std::uint8_t* d = out + static_cast<std::size_t>(y) * out_stride;
        int x = 0;
#if defined(__SSE2__)
        // Four pixels a step while four remain, then one pair, then one pixel.
        for (; x + 4 <= w; x += 4, s += 64, d += 16) {
            const __m128i lo = _mm_packs_epi32(pixel_to_ints(s), pixel_to_ints(s + 16));
            const __m128i hi = _mm_packs_epi32(pixel_to_ints(s + 32), pixel_to_ints(s + 48));
            store16(d, _mm_packus_epi16(lo, hi));
        }
        if (x + 2 <= w) {
            const __m128i two = _mm_packs_epi32(pixel_to_ints(s), pixel_to_ints(s + 16));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(two, two));
            x += 2;
            s += 32;
            d += 8;
        }
        if (x < w) {
            const __m128i one = _mm_packs_epi32(pixel_to_ints(s), _mm_setzero_si128());
            const int q = _mm_cvtsi128_si32(_mm_packus_epi16(one, one));
            std::memcpy(d, &q, 4);
            ++x;
        }
#else
        for (; x < w; ++x, s += 16, d += 4) {
            d[0] = float_to_byte(load_float(s + 12));
            d[1] = float_to_byte(load_float(s + 8));
            d[2] = float_to_byte(load_float(s + 4));
            d[3] = float_to_byte(load_float(s));
        }
#endif
    }
}

bool has_pixels(const frame_pixels& f) {
    return f.data && f.width > 0 && f.height > 0 &&
           f.row_bytes >= static_cast<std::size_t>(f.width) * f.pixel_bytes() &&
           (f.bytes_per_channel == 1 || f.bytes_per_channel == 2 || f.bytes_per_channel == 4);
}

}  // namespace

float channel_to_float(std::uint32_t value, int bytes_per_channel) {
    if (bytes_per_channel == 1) return static_cast<float>(value) * eight_bit_factor;
    if (bytes_per_channel == 2) return static_cast<float>(value) * sixteen_bit_factor;
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

std::uint8_t float_to_byte(float value) {
    const float p = value * 255.0f;
    if (!(p > 0.0f))  // negative, zero and NaN
        return 0;
    if (!(p < 255.0f)) return 255;
    // Below 256 every float is exact in its integer and fraction parts: ties go to even
    // whatever rounding mode the thread runs in.
    const float whole = std::floor(p);
    const float fraction = p - whole;
    int r = static_cast<int>(whole);
    if (fraction > 0.5f || (fraction == 0.5f && (r & 1))) ++r;
    return static_cast<std::uint8_t>(r);
}

const std::array<std::uint8_t, 65536>& sixteen_bit_bytes() {
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> t{};
        for (std::uint32_t v = 0; v < t.size(); ++v) t[v] = float_to_byte(channel_to_float(v, 2));
        return t;
    }();
    return table;
}

std::vector<float> convert_to_float(const frame_pixels& f, kdsdk::thread_pool& pool) {
    if (!has_pixels(f)) return {};
    const std::size_t w = static_cast<std::size_t>(f.width);
    std::vector<float> image(w * static_cast<std::size_t>(f.height) * 4);
    for_each_row_slice(pool, f.height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* s = f.data + static_cast<std::size_t>(y) * f.row_bytes;
            float* d = image.data() + static_cast<std::size_t>(y) * w * 4;
            if (f.bytes_per_channel == 4) {
                std::memcpy(d, s, w * 16);
                continue;
            }
            for (std::size_t c = 0; c < w * 4; ++c) {
                const std::uint32_t v = f.bytes_per_channel == 1 ? s[c] : load16(s + 2 * c);
                d[c] = channel_to_float(v, f.bytes_per_channel);
            }
        }
    });
    return image;
}

std::vector<std::uint8_t> float_image_to_8bit(const std::vector<float>& image, int width, int height,
                                              kdsdk::thread_pool& pool) {
    if (width <= 0 || height <= 0 || image.size() < static_cast<std::size_t>(width) * height * 4) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    for_each_row_slice(pool, height, [&](int begin, int end) {
        const std::size_t from = static_cast<std::size_t>(begin) * width * 4;
        const std::size_t to = static_cast<std::size_t>(end) * width * 4;
        for (std::size_t i = from; i < to; ++i) out[i] = float_to_byte(image[i]);
    });
    return out;
}

void convert_frame(const frame_pixels& f, std::uint8_t* out, std::size_t out_stride, kdsdk::thread_pool& pool) {
    if (!has_pixels(f) || !out || out_stride < static_cast<std::size_t>(f.width) * 4) return;
    if (f.bytes_per_channel == 2) sixteen_bit_bytes();  // built before the workers start, not by each of them
    for_each_row_slice(pool, f.height, [&](int begin, int end) {
        switch (f.bytes_per_channel) {
        case 1: convert_rows_8(f, out, out_stride, begin, end); break;
        case 2: convert_rows_16(f, out, out_stride, begin, end); break;
        default: convert_rows_32(f, out, out_stride, begin, end); break;
        }
#if defined(__SSE2__)
        // The streamed stores are visible to the caller once run() returns.
        _mm_sfence();
#endif
    });
}

}  // namespace quorix
