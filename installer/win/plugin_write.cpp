#include "installer/win/plugin_write.h"

#include <windows.h>

#include "kdsdk/atomic_file.h"

namespace installer::detail {

bool write_whole(void* file, const void* bytes, unsigned long size) {
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(file), bytes, size, &written, nullptr) && written == size;
}

int write_plugin_file(const std::wstring& target, const void* bytes, unsigned long size) {
    kdsdk::atomic_file out{kdsdk::file_path(target)};
    HANDLE file =
        CreateFileW(out.temporary().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 40;
    const bool written = write_whole(file, bytes, size);
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed) return 50;  // the temporary file goes with `out`
    // The replace fails while the host has the old plug-in loaded.
    if (!out.commit()) return 40;
    return 0;
}

}  // namespace installer::detail
