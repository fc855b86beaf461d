#pragma once
// A file mapped into memory, used by the chunk file, the blob cache and the list files.
// A failed opening shows only as the closed state: callers test base().

#include <cstdint>

#include "kdsdk/file_path.h"

namespace kdsdk {

class mapped_file {
public:
    enum : int { read_only = 0, writable_mode = 1, full_access = 2 };

    mapped_file() = default;
    // writable: open or create for reading and writing, else open an existing file read-only.
    // size 0 maps the file's current size; a larger size grows the file. no_view maps nothing
    // yet (call map). truncate (writable only) cuts the file to 0 bytes first.
    mapped_file(const file_path& path, bool writable, std::uint64_t size = 0, bool no_view = false,
                bool truncate = false);
    // The common openings by name.
    // An existing file, read-only, viewed whole.
    static mapped_file open_read_only(const file_path& path);
    // Opened or created for reading and writing, viewed whole; a size beyond the file's
    // grows it, 0 keeps its current size.
    static mapped_file open_writable(const file_path& path, std::uint64_t size = 0);
    // Created or cut to size bytes of zeros, viewed whole.
    static mapped_file create_zeroed(const file_path& path, std::uint64_t size);

    mapped_file(mapped_file&& other) noexcept;
    mapped_file& operator=(mapped_file&& other) noexcept;
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;
    ~mapped_file();

    // Maps [offset, offset + length) in place of any earlier view and answers the offset
    // lowered to the allocation granularity; the data sits at base() + (offset - answer).
    // 0 with base() null on failure. A range outside the mapping leaves the file open, so a
    // caller's mistake costs only the view; a view the system refuses closes the file.
    std::uint64_t map(std::uint64_t offset, std::uint64_t length);
    void close();

    std::uint8_t* base() const { return base_; }
    std::uint64_t size() const { return size_; }
    bool opened() const { return opened_; }
    int mode() const { return mode_; }

private:
    void unmap();

    std::uint8_t* base_ = nullptr;
    std::uint64_t size_ = 0;       // bytes covered by the mapping
    std::uint64_t view_size_ = 0;  // bytes covered by the current view
    bool opened_ = false;
    int mode_ = read_only;
    std::intptr_t file_ = -1;    // HANDLE or file descriptor; -1 when absent
    std::intptr_t mapping_ = 0;  // mapping HANDLE on Windows; unused on POSIX
};

}  // namespace kdsdk
