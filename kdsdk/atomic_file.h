#pragma once
// Saving a file so that a crash, a kill or a failed write at any moment leaves either the old
// file or the complete new one under the target name, never a partial one:
//
//   kdsdk::atomic_file out(target);
//   ... write everything to out.temporary() and close it ...
//   if (!out.commit()) ...   // the old target is untouched
//
// The temporary file sits beside the target (same folder, hence the same volume, so the final
// step is a rename) under a name unique to this process and object. An object destroyed
// without a successful commit removes its temporary file. A process killed before commit
// leaves its temporary file behind; the target is still the old one.

#include "kdsdk/file_path.h"

namespace kdsdk {

class atomic_file {
public:
    explicit atomic_file(const file_path& target);
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;
    ~atomic_file();

    const file_path& target() const { return target_; }
    const file_path& temporary() const { return temporary_; }

    // How far a commit goes before it answers.
    enum class durability {
        on_disk,        // the bytes, then the new name, are forced to the disk
        system_cached,  // left to the system's write-back: a failed move is still seen, but a
                        // power cut soon after may lose the new file (for many files written
                        // at once, where a forced flush each would cost more than the writing)
    };

    // Forces the temporary file's bytes to disk (unless told otherwise), then moves it over
    // the target in one step. The temporary file must be closed by then. False (and the
    // temporary file removed, the target untouched) when either step fails; true once, after
    // which the object is done.
    bool commit(durability wanted = durability::on_disk);
    // Removes the temporary file; the target is untouched.
    void discard();
    bool committed() const { return committed_; }

private:
    file_path target_;
    file_path temporary_;
    bool committed_ = false;
    bool done_ = false;
};

// The platform steps, in kdsdk/win32/atomic_file_win32.cpp and kdsdk/posix/atomic_file_posix.cpp.
namespace atomic_file_platform {
// A number that differs between processes running at the same time.
unsigned long process_id();
// Flushes the file's data to the disk; false when the file cannot be opened or flushed.
bool flush_to_disk(const file_path& path);
// Replaces target by source in one step (the name points at the old or the new file at every
// moment); when asked, also makes the rename itself durable where the system allows.
bool replace(const file_path& source, const file_path& target, bool durable);
}  // namespace atomic_file_platform

}  // namespace kdsdk
