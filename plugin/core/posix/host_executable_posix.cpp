/*
 * Finds the running program's own path through Linux's /proc link.
 */
#include <unistd.h>

#include <string>

#include "kdsdk/file_path.h"

namespace quorix {

kdsdk::file_path system_executable_path() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink truncates silently, so a completely filled buffer may hold a cut-off path and
    // counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return kdsdk::file_path::from_native(buffer);
}

}  // namespace quorix
