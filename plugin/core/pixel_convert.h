#pragma once
// The captured frame's pixels, from the host's format (8 or 16 bits per channel, or 32-bit
// float; alpha, red, green, blue) to the 8-bit blue, green, red, alpha of a bitmap.
//
// The bytes are defined by two steps: each channel to a float (8 bits times 1/255, 16 bits
// times 1/32767, floats as they are), then each float times 255, rounded to the nearest
// integer (ties to even) and clamped to 0..255; NaN gives 0. The reference functions below
// do exactly that through a float image. convert_frame gives the same bytes without the float
// image: for 8 and 16 bits a table from channel value to byte (for 8 bits the two steps give
// every value back, so it only reorders the channels), for floats the same multiply, clamp
// and rounding four pixels at a time. Both split the rows over the pool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kdsdk/thread_pool.h"

namespace quorix {

// A rendered frame as the host lays it out: rows of width pixels, row_bytes apart (row_bytes
// may be larger than width times the pixel size, never smaller).
struct frame_pixels {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t row_bytes = 0;
    int bytes_per_channel = 1;  // 1, 2 or 4 (float)

    std::size_t pixel_bytes() const { return 4u * static_cast<std::size_t>(bytes_per_channel); }
};

// The two steps, one value at a time.
float channel_to_float(std::uint32_t value, int bytes_per_channel);
std::uint8_t float_to_byte(float value);

// The byte the two steps give for every 16-bit value (values above 32767 clamp to 255).
const std::array<std::uint8_t, 65536>& sixteen_bit_bytes();

// Reference: the float image (width x height x 4 floats in the host's channel order, rows
// without padding), then the 8-bit image from it (width x 4 bytes a row, host order).
std::vector<float> convert_to_float(const frame_pixels& frame, kdsdk::thread_pool& pool);
std::vector<std::uint8_t> float_image_to_8bit(const std::vector<float>& image, int width, int height,
                                              kdsdk::thread_pool& pool);

// The frame into out as blue, green, red, alpha, rows out_stride bytes apart (at least
// width x 4), with the bytes of the two steps. A frame without pixels writes nothing.
void convert_frame(const frame_pixels& frame, std::uint8_t* out, std::size_t out_stride, kdsdk::thread_pool& pool);

// Runs job(begin_row, end_row) over [0, rows) on the pool, one slice per worker, and waits.
template <typename Job>
void for_each_row_slice(kdsdk::thread_pool& pool, int rows, Job job) {
    pool.set_job(rows, [&job](const kdsdk::thread_worker_data& slice) {
        if (slice.begin < slice.end) job(slice.begin, slice.end);
    });
    pool.run();
}

}  // namespace quorix
