/*
 * Answers file questions through POSIX calls, folding errno and stat results into an enum, a bool
 * or an empty value. The checks differ in whether they follow symbolic links: stat describes the
 * target, lstat the entry itself. Nothing is cached, so an answer holds only for the moment of the
 * call.
 */
#include "kdsdk/files.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kdsdk/detail/files_platform.h"

namespace kdsdk {

namespace {

file_path home_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return file_path::from_native(home);
}

file_path under_home(const char* relative) {
    const file_path home = home_folder();
    // Without a home the answer is empty, as the relative part alone would resolve against the
    // current directory.
    return home.empty() ? file_path() : home.append(file_path::from_native(relative));
}

}  // namespace

namespace detail {

make_result make_one_dir(const file_path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return make_result::created;
    switch (errno) {
    // A file of that name also gives EEXIST, so this does not prove a folder; is_folder does.
    case EEXIST: return make_result::exists;
    case ENOENT: return make_result::missing_parent;
    default: return make_result::failed;  // ENOTDIR: a component is a file
    }
}

bool is_folder(const file_path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_link(const file_path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link to a folder is link here but true in is_folder. Sockets and devices count as file, and
// any lstat failure as missing.
entry_kind kind_of(const file_path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return entry_kind::missing;
    if (S_ISLNK(st.st_mode)) return entry_kind::link;
    return S_ISDIR(st.st_mode) ? entry_kind::folder : entry_kind::file;
}

bool remove_link(const file_path& path) { return ::unlink(path.c_str()) == 0; }

bool remove_empty_dir(const file_path& path) { return ::rmdir(path.c_str()) == 0; }

void sleep_ms(int milliseconds) {
    // 1500 ms becomes 1 s and 500,000,000 ns; nanosleep rejects a nanosecond part of a full second
    // or more.
    timespec t{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    // An interrupted sleep writes the remaining time back to t, so the retry waits only for the
    // rest.
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

unique_file open_file(const file_path& path, const char* mode) {
    if (path.empty()) return nullptr;
    return unique_file(std::fopen(path.c_str(), mode));
}

bool same_file(const file_path& a, const file_path& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool read_environment(std::string_view name, file_path& value) {
    if (name.empty()) return false;
    // The copy supplies the terminating zero that getenv needs and a string_view may lack.
    const char* text = std::getenv(std::string(name).c_str());
    if (text == nullptr || *text == '\0') return false;
    value = file_path(text);
    return true;
}

// There is no registry here.
bool read_maker_registry_value(std::string_view, file_path&) { return false; }

file_path system_local_data_path() { return under_home(".local/share"); }
file_path system_documents_path() { return under_home("Documents"); }

}  // namespace detail

file_info get_file_info(const file_path& path) {
    if (path.empty()) return {};
    struct stat st;
    // A dangling link still exists as an entry, as it does on Windows.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return {};
    file_info info;
    info.exists = true;
    info.size = static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu;
    info.modification_time = st.st_mtime;
    info.creation_time = st.st_mtime;
#if defined(STATX_BTIME)
    struct statx sx;
    // The call can succeed without a birth time, hence the mask test; otherwise the modification
    // time stands in.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
        info.creation_time = sx.stx_btime.tv_sec;
    }
#endif
    return info;
}

}  // namespace kdsdk
