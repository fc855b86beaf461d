#include "kdsdk/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kdsdk::atomic_file_platform {

namespace {

bool sync_descriptor_of(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

bool flush_to_disk(const file_path& path) { return sync_descriptor_of(path.c_str(), O_RDONLY); }

bool replace(const file_path& source, const file_path& target, bool durable) {
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    if (!durable) return true;
    // The new name reaches the disk with the folder's own entry; some file systems refuse to
    // sync a folder, and the rename has happened either way.
    const file_path folder = target.stem();
    sync_descriptor_of(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace kdsdk::atomic_file_platform
