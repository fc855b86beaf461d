#include <windows.h>

#include <string>

#include "kdsdk/file_path.h"

namespace quorix {

kdsdk::file_path system_executable_path() {
    // The main module of the process, not this library: inside the host that is the host's
    // own executable. Paths may exceed MAX_PATH, so the buffer grows until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return kdsdk::file_path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace quorix
