// The fuzz build's platform steps of kdsdk::atomic_file: the same rename into place, without
// forcing anything to the disk. A fuzzer saves thousands of files a second into a scratch
// folder on tmpfs; what it checks is the bytes and the rename, never that they survive a
// power cut; with a sync per save on a disk the fuzzers ran at under a hundred inputs a second.

#include "kdsdk/atomic_file.h"

#include <cstdio>
#include <unistd.h>

namespace kdsdk::atomic_file_platform {

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

// Answers as the real step does for a file that is missing, so the commit's error path is
// still taken when the temporary file has gone.
bool flush_to_disk(const file_path& path) { return ::access(path.c_str(), F_OK) == 0; }

bool replace(const file_path& source, const file_path& target, bool /*durable*/) {
    return ::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace kdsdk::atomic_file_platform
