/*
 * Opens a file and maps a window of it into memory with open, ftruncate, fstat and mmap. The
 * constructor settles the mapping's size, then maps the whole of it unless no_view leaves that to
 * a later map call. An object holds one view at a time, since map drops the old one before making
 * another. A failure after the open in the constructor, or in mmap itself, ends in close, which
 * puts the object back in its unopened state.
 */
#include "kdsdk/mapped_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kdsdk {

namespace {

constexpr std::intptr_t no_file = -1;

int as_fd(std::intptr_t f) { return static_cast<int>(f); }

}  // namespace

mapped_file::mapped_file(const file_path& path, bool writable, std::uint64_t size, bool no_view, bool truncate) {
    if (path.empty()) return;
    int fd;
    // A signal can interrupt open before it finishes; that is no failure, so EINTR tries again.
    do {
        fd = ::open(path.c_str(), (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    file_ = fd;
    opened_ = true;
    mode_ = writable ? writable_mode : read_only;

    if (writable && truncate && ::ftruncate(fd, 0) != 0) {
        close();
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        close();
        return;
    }
    const auto current = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) size = current;
    // mmap refuses a length of 0, so an empty file with no size asked for ends up closed.
    if (size == 0) {
        close();
        return;
    }
    if (size > current) {
        // A mapping larger than the file grows it, as on Windows; a read-only one cannot.
        if (!writable || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close();
            return;
        }
    }
    size_ = size;
    if (!no_view) map(0, size_);
}

void mapped_file::unmap() {
    if (base_ != nullptr) ::munmap(base_, view_size_);
    base_ = nullptr;
    view_size_ = 0;
}

std::uint64_t mapped_file::map(std::uint64_t offset, std::uint64_t length) {
    if (file_ == no_file || size_ == 0) return 0;
    unmap();
    // A length of 0 means the rest of the mapping. The window must lie inside the mapping:
    // beyond it there is no file behind the pages.
    if (offset < size_ && length == 0) length = size_ - offset;
    // Written as a subtraction because offset + length could wrap around and pass the check.
    if (offset >= size_ || length > size_ - offset) return 0;
    const auto granularity = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // mmap takes page-aligned offsets, so the view begins at the page boundary at or below offset
    // and is longer by the difference. With 4096-byte pages, offset 5000 and length 100 give start
    // 4096 and covered 1004. The caller needs the returned start to find its byte, at base_ +
    // (offset - start).
    const std::uint64_t start = offset - offset % granularity;
    const std::uint64_t covered = length + (offset - start);
    const int protection = mode_ == read_only ? PROT_READ : PROT_READ | PROT_WRITE;
    void* view = ::mmap(nullptr, covered, protection, MAP_SHARED, as_fd(file_), static_cast<off_t>(start));
    if (view == MAP_FAILED) {
        close();
        return 0;
    }
    base_ = static_cast<std::uint8_t*>(view);
    view_size_ = covered;
    return start;
}

void mapped_file::close() {
    unmap();
    if (file_ != no_file) ::close(as_fd(file_));
    file_ = no_file;
    mapping_ = 0;
    size_ = 0;
    opened_ = false;
    mode_ = read_only;
}

}  // namespace kdsdk
