#include "kdsdk/atomic_file.h"

#include <windows.h>

namespace kdsdk::atomic_file_platform {

namespace {

// Virus scanners and indexers open freshly written files for a moment; a replace that meets
// one of them succeeds when tried again shortly after.
constexpr int replace_attempts = 10;
constexpr DWORD replace_pause_ms = 10;

}  // namespace

unsigned long process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

bool flush_to_disk(const file_path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return ok;
}

bool replace(const file_path& source, const file_path& target, bool durable) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    for (int attempt = 0; attempt < replace_attempts; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            return false;
        Sleep(replace_pause_ms);
    }
    return false;
}

}  // namespace kdsdk::atomic_file_platform
