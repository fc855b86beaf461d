// The two file calls whose bodies differ between Linux and macOS (where Foundation answers
// them); every other POSIX file body serves both.
#include <fcntl.h>
#include <sys/stat.h>

#include "kdsdk/detail/files_platform.h"
#include "kdsdk/files.h"

namespace kdsdk {

file_path detail::system_common_data_path() { return file_path::from_native("/usr/local/share"); }

void set_file_dates(const file_path& path, std::int64_t creation_time, std::int64_t modification_time) {
    // Linux file systems keep no settable creation time; the access time is left alone.
    (void)creation_time;
    if (path.empty()) return;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(modification_time);
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace kdsdk
