#pragma once
// The package container: a folder tree in one file. Layout (little-endian, no padding):
//   "kd^\x1a" | folder count | folders: name length, name | file count |
//   files: name length, name, size, packed size, data offset, creation and modification time
//   (signed 64-bit Unix seconds) | each file's bytes as one zlib stream (level 9), in table order.
// Names are relative UTF-8 paths with backslash separators on every platform.
//
// Every operation answers one of the results below and ends at the first failure. Packing
// writes under a temporary name and moves the package into place only when it is complete.
// Unpacking treats the package as outside input: every count, name and data range is checked
// against the input before use, names that could reach outside the destination are refused,
// and so is any name that would pass through a link or junction already in the destination.
// An unpack is all or nothing: every file is written under a temporary name beside its target
// and moved into place only when the whole package has checked out; on failure the
// temporaries and the folders the unpack made are removed again and the destination is left
// as it was.

#include <cstddef>

#include "kdsdk/file_path.h"

namespace kdsdk::kdpacker {

// Callers turn the numbers into their messages: the values stay as they are.
enum class result : int {
    success = 0,
    package_unavailable = 10,  // unpack: cannot be opened; pack: cannot be created
    bad_magic = 11,
    bad_file_record = 12,      // a file record is cut off or cannot be read
    file_unavailable = 20,     // unpack: output cannot be created (or its name is refused);
                               // pack: an input file cannot be opened
    data_unreadable = 21,      // input ends inside a file's data, or reading it failed
    stream_error = 22,         // inflate failed or went past the recorded size; pack:
                               // writing the package failed or a size passed 4 GiB
    output_write_failed = 23,  // unpack: writing a file, or moving it into place, failed
    stream_truncated = 24,     // the packed bytes, or the stream, end before the file does
    bad_folder_record = 30,
    folder_unavailable = 31,  // a folder cannot be created (or its name is refused)
    zlib_init_failed = 100,
};

result pack_files(const file_path& folder, const file_path& package);
result unpack_files(const file_path& package, const file_path& destination);
// The package read from a memory block of byte_count bytes; nothing outside it is read.
result unpack_files(const void* bytes, std::size_t byte_count, const file_path& destination);

}  // namespace kdsdk::kdpacker
