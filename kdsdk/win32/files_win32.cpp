/*
 * Carries out file operations with Win32 and C runtime calls on wide paths, and reports failure as
 * false, an empty value or an enum value. The attribute word is the base of is_folder, is_link and
 * kind_of, and remove_link chooses its call by the first two. File times pass through a pair of
 * helpers that convert between FILETIME ticks and Unix seconds.
 */
#include "kdsdk/files.h"

#include <cerrno>
#include <cwchar>
#include <direct.h>
#include <stdio.h>

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "kdsdk/detail/files_platform.h"
#include "kdsdk/text.h"

namespace kdsdk {

namespace {

// FILETIME counts steps of 100 ns from 1601. The distance to 1970 below is a whole number of
// seconds, 11,644,473,600.
constexpr std::int64_t ticks_per_second = 10'000'000;
constexpr std::int64_t ticks_1601_to_1970 = 116'444'736'000'000'000;

std::int64_t to_unix_seconds(const FILETIME& t) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    // Dividing before subtracting rounds down on both sides of 1970: 1.5 s after it gives 1, and
    // 0.5 s before it gives -1, where subtracting first would give 0.
    return ticks / ticks_per_second - ticks_1601_to_1970 / ticks_per_second;
}

FILETIME to_file_time(std::int64_t seconds) {
    const auto ticks = static_cast<std::uint64_t>(seconds * ticks_per_second + ticks_1601_to_1970);
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return t;
}

DWORD attributes_of(const file_path& path) { return GetFileAttributesW(path.c_str()); }

file_path folder_path(int csidl) {
    // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH characters.
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    return file_path(std::wstring_view(buffer));
}

struct handle_closer {
    HANDLE h;
    ~handle_closer() {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, hence this
        // test.
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

namespace detail {

// Creates one level only. missing_parent is told apart from other failures so that a caller can
// make the parent first; exists may also mean that a file has the name.
make_result make_one_dir(const file_path& path) {
    if (_wmkdir(path.c_str()) == 0) return make_result::created;
    switch (errno) {
    case EEXIST: return make_result::exists;
    case ENOENT: return make_result::missing_parent;
    default: return make_result::failed;
    }
}

bool is_folder(const file_path& path) {
    const DWORD a = attributes_of(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_link(const file_path& path) {
    const DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

entry_kind kind_of(const file_path& path) {
    const DWORD a = attributes_of(path);
    if (a == INVALID_FILE_ATTRIBUTES) return entry_kind::missing;
    // Tested before the folder bit, since a junction carries both and would otherwise be reported
    // as a plain folder.
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return entry_kind::link;
    return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? entry_kind::folder : entry_kind::file;
}

bool remove_link(const file_path& path) {
    // A folder junction or folder link is removed as a folder entry; RemoveDirectoryW never
    // touches what it points at.
    if (is_folder(path)) return is_link(path) && RemoveDirectoryW(path.c_str()) != 0;
    return _wremove(path.c_str()) == 0;
}

bool remove_empty_dir(const file_path& path) { return RemoveDirectoryW(path.c_str()) != 0; }

void sleep_ms(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

unique_file open_file(const file_path& path, const char* mode) {
    if (path.empty()) return nullptr;
    const std::wstring wide_mode = utf8_to_wstring(mode);
    return unique_file(_wfopen(path.c_str(), wide_mode.c_str()));
}

bool same_file(const file_path& a, const file_path& b) {
    auto identify = [](const file_path& p, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 asks for metadata only, which works even while others have the file open for
        // themselves. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
        handle_closer h{CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
        return h.h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h.h, &info) != 0;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identify(a, ia) || !identify(b, ib)) return false;
    // Volume serial number and file index name the file itself, so two hard links or two spellings
    // of one path compare equal.
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

bool read_environment(std::string_view name, file_path& value) {
    if (name.empty()) return false;
    const std::wstring wide_name = utf8_to_wstring(name);
    wchar_t buffer[500] = {};
    const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), buffer, 500);
    // An answer of 500 or more is the size the value would need: the buffer was not filled.
    if (got == 0 || got >= 500) return false;
    // On success got leaves out the terminating null, so 499 characters is the longest value that
    // fits. On failure value is left untouched.
    value = file_path(std::wstring_view(buffer, got));
    return true;
}

bool read_maker_registry_value(std::string_view value_name, file_path& value) {
    HKEY key = nullptr;
    // KEY_WOW64_64KEY selects the 64-bit registry view, so 32-bit and 64-bit processes read the
    // same key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Keldane", 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring wide_name = utf8_to_wstring(value_name);
    // A null name reads the key's default value.
    const wchar_t* name = value_name.empty() ? nullptr : wide_name.c_str();
    wchar_t buffer[250] = {};  // 500 bytes
    DWORD bytes = sizeof(buffer);
    // Only string values are accepted, and SHRegGetValueW makes sure of the terminating null that
    // the view below relies on.
    const LSTATUS status = SHRegGetValueW(key, nullptr, name, SRRF_RT_REG_SZ, nullptr, buffer, &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    value = file_path(std::wstring_view(buffer));
    return true;
}

file_path system_common_data_path() { return folder_path(CSIDL_COMMON_APPDATA); }
file_path system_local_data_path() { return folder_path(CSIDL_LOCAL_APPDATA); }
file_path system_documents_path() { return folder_path(CSIDL_PERSONAL); }

}  // namespace detail

file_info get_file_info(const file_path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) == 0) return {};
    file_info info;
    info.exists = true;
    info.size = data.nFileSizeLow;
    info.creation_time = to_unix_seconds(data.ftCreationTime);
    info.modification_time = to_unix_seconds(data.ftLastWriteTime);
    return info;
}

void set_file_dates(const file_path& path, std::int64_t creation_time, std::int64_t modification_time) {
    if (path.empty()) return;
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime; no access to the contents is requested.
    handle_closer h{CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (h.h == INVALID_HANDLE_VALUE) return;
    const FILETIME created = to_file_time(creation_time);
    const FILETIME modified = to_file_time(modification_time);
    // The null in the middle leaves the last access time as it is.
    SetFileTime(h.h, &created, nullptr, &modified);
}

}  // namespace kdsdk
