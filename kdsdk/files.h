#pragma once
// Folder and file operations, well-known folders, file information and times.
// Every operation answers true/false or an empty path; none throws.

#include <cstdint>
#include <string_view>

#include "kdsdk/file_path.h"

namespace kdsdk {

// Creates the folder and every missing parent. False when a component exists as a file.
bool make_dir(const file_path& path);
// Deletes a folder with everything in it. Links and junctions inside are removed as links,
// never followed.
bool remove_dir(const file_path& path);
bool remove_file(const file_path& path);
// Creates a new, empty folder inside parent (parent made first when missing), named prefix
// followed by a suffix unique to this process and call. The answer is never a folder that
// was there before, whoever made it; empty when no such folder could be made.
file_path make_fresh_dir(const file_path& parent, std::string_view prefix);
// Copies a whole file; true only when every byte reached the target.
bool copy_file(const file_path& source, const file_path& target);

// Well-known folders; empty when the system cannot tell.
file_path get_common_data_path();  // machine-wide application data
file_path get_local_data_path();   // the user's local application data
file_path get_documents_path();    // the user's Documents
// A folder named by a value of the maker's key under HKEY_LOCAL_MACHINE ("" = the default
// value), else by an environment variable, else Documents.
file_path get_registry_path(std::string_view value_name, std::string_view variable_name);

// Tests only: makes a well-known folder query answer `path` instead of the system's folder
// (an empty path restores the system's answer). Lets tests keep out of real user folders.
enum class known_folder { common_data, local_data, documents };
void testing_override_known_folder(known_folder which, const file_path& path);

struct file_info {
    bool exists = false;
    std::uint64_t size = 0;          // the low 32 bits of the size
    std::int64_t creation_time = 0;  // Unix seconds
    std::int64_t modification_time = 0;
};

file_info get_file_info(const file_path& path);
// Sets creation and modification times (Unix seconds). Where the file system keeps no
// creation time the modification time is still set. A file that cannot be opened is left alone.
void set_file_dates(const file_path& path, std::int64_t creation_time, std::int64_t modification_time);

}  // namespace kdsdk
