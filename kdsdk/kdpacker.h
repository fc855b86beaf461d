#pragma once
// The package container: a folder tree in one file. Layout (little-endian, no padding):
//   "kd^\x1a" | folder count | folders: name length, name | file count |
//   files: name length, name, size, packed size, data offset, creation and modification time
//   (signed 64-bit Unix seconds) | each file's bytes as one zlib stream (level 9), in table order.
// Names are relative UTF-8 paths with backslash separators on every platform.
//
// Every operation answers one of the codes below and ends at the first failure. Packing
// writes under a temporary name and moves the package into place only when it is complete.
// Unpacking treats the package as outside input: every count, name and data range is checked
// against the input before use, and names that could reach outside the destination are refused.

#include <cstddef>

#include "kdsdk/file_path.h"

namespace kdsdk::kdpacker {

enum : int {
    success = 0,
    package_unavailable = 10,   // unpack: cannot be opened; pack: cannot be created
    bad_magic = 11,
    bad_file_record = 12,       // a file record is cut off or cannot be read
    file_unavailable = 20,      // unpack: output cannot be created (or its name is refused);
                                // pack: an input file cannot be opened
    data_unreadable = 21,       // input ends inside a file's data, or reading it failed
    stream_error = 22,          // inflate failed or went past the recorded size; pack:
                                // writing the package failed or a size passed 4 GiB
    output_write_failed = 23,
    stream_truncated = 24,      // the packed bytes, or the stream, end before the file does
    bad_folder_record = 30,
    folder_unavailable = 31,    // a folder cannot be created (or its name is refused)
    zlib_init_failed = 100,
};

int pack_files(const file_path& folder, const file_path& package);
int unpack_files(const file_path& package, const file_path& destination);
// The package read from a memory block of byte_count bytes; nothing outside it is read.
int unpack_files(const void* bytes, std::size_t byte_count, const file_path& destination);

}  // namespace kdsdk::kdpacker
