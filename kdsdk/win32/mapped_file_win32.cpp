/*
 * Opens a file and exposes it, or a window of it, as memory through Win32 file and mapping
 * handles. The constructor opens the file, can empty it, creates a mapping of the requested size
 * and, unless told not to, maps all of it; map() can later move the window. Failing system calls
 * end in close(), which leaves the object in its closed state.
 */
#include "kdsdk/mapped_file.h"

#include <utility>

#include <windows.h>

namespace kdsdk {

namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t from_handle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// The two "none" values differ because CreateFileW reports failure with -1 and CreateFileMappingW
// with null.
constexpr std::intptr_t no_file = -1;  // INVALID_HANDLE_VALUE
constexpr std::intptr_t no_mapping = 0;

}  // namespace

mapped_file::mapped_file(const file_path& path, bool writable, std::uint64_t size, bool no_view, bool truncate) {
    if (path.empty()) return;
    const HANDLE file =
        CreateFileW(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                    writable ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    file_ = from_handle(file);
    opened_ = true;
    mode_ = writable ? writable_mode : read_only;

    if (writable && truncate) {
        LARGE_INTEGER zero{};
        // SetEndOfFile cuts at the current file position, so the pointer goes to the start first.
        if (SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0) {
            close();
            return;
        }
    }
    // Size 0 stands for the file's current length. After a truncation that length is 0 too, so a
    // truncating caller must pass a size to get a mapping.
    if (size == 0) {
        LARGE_INTEGER current{};
        if (GetFileSizeEx(file, &current) == 0) {
            close();
            return;
        }
        size = static_cast<std::uint64_t>(current.QuadPart);
    }
    // An empty file cannot be mapped; a larger size grows a writable file.
    if (size == 0) {
        close();
        return;
    }
    // The size travels as two 32-bit halves: 0x140000000 (5 GiB) becomes high 1 and low
    // 0x40000000.
    const HANDLE mapping =
        CreateFileMappingW(file, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, static_cast<DWORD>(size >> 32),
                           static_cast<DWORD>(size & 0xFFFFFFFFu), nullptr);
    if (mapping == nullptr) {
        close();
        return;
    }
    mapping_ = from_handle(mapping);
    size_ = size;
    if (!no_view) map(0, size_);
}

void mapped_file::unmap() {
    if (base_ != nullptr) UnmapViewOfFile(base_);
    base_ = nullptr;
    view_size_ = 0;
}

std::uint64_t mapped_file::map(std::uint64_t offset, std::uint64_t length) {
    if (file_ == no_file || mapping_ == no_mapping) return 0;
    // The old view goes before the range check, so a rejected request leaves no view at all.
    unmap();
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::uint64_t granularity = info.dwAllocationGranularity;
    // Views must start on a multiple of the allocation granularity. With 65536, offset 100000 and
    // length 1000 give start 65536 and 35464 bytes covered; the caller finds its data at offset
    // minus the returned start.
    const std::uint64_t start = offset - offset % granularity;
    // A length of 0 means the rest of the mapping. The window must lie inside the mapping:
    // beyond it there is no file behind the pages.
    if (offset < size_ && length == 0) length = size_ - offset;
    // Comparing with size_ - offset avoids the overflow that offset + length could have.
    if (offset >= size_ || length > size_ - offset) return 0;
    const std::uint64_t covered = length + (offset - start);
    const DWORD access = mode_ == read_only       ? FILE_MAP_READ
                         : mode_ == writable_mode ? FILE_MAP_WRITE
                                                  : FILE_MAP_ALL_ACCESS;
    void* view = MapViewOfFile(as_handle(mapping_), access, static_cast<DWORD>(start >> 32),
                               static_cast<DWORD>(start & 0xFFFFFFFFu), static_cast<SIZE_T>(covered));
    if (view == nullptr) {
        close();
        return 0;
    }
    base_ = static_cast<std::uint8_t*>(view);
    view_size_ = covered;
    return start;
}

// Each handle is tested and then reset, so this works on a half-opened object and may be called
// again.
void mapped_file::close() {
    unmap();
    if (mapping_ != no_mapping) CloseHandle(as_handle(mapping_));
    if (file_ != no_file) CloseHandle(as_handle(file_));
    mapping_ = no_mapping;
    file_ = no_file;
    size_ = 0;
    opened_ = false;
    mode_ = read_only;
}

}  // namespace kdsdk
