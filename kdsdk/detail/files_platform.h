#pragma once
// The few primitives the portable file operations need from each platform.

#include <cstdio>
#include <memory>
#include <string>

#include "kdsdk/file_path.h"

namespace kdsdk::detail {

enum class make_result { created, exists, missing_parent, failed };

// Creates one folder whose parent must exist.
make_result make_one_dir(const file_path& path);
// A folder (or a link or junction to one, which counts as what it points at here).
bool is_folder(const file_path& path);
// A symbolic link or other reparse point, not followed.
bool is_link(const file_path& path);
enum class entry_kind { missing, file, folder, link };
// What stands at path itself, not followed: one look for what is_link, is_folder and
// get_file_info would each ask again. Anything that cannot be looked at counts as missing.
entry_kind kind_of(const file_path& path);
// Removes a link or junction itself, whatever it points at.
bool remove_link(const file_path& path);
// Removes an empty folder.
bool remove_empty_dir(const file_path& path);
void sleep_ms(int milliseconds);

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using unique_file = std::unique_ptr<std::FILE, file_closer>;
// fopen with a path of the platform's own text.
unique_file open_file(const file_path& path, const char* mode);
// Whether both paths name the same existing file (by identity, not by spelling).
bool same_file(const file_path& a, const file_path& b);

// An environment variable's value; false when it is unset or cannot be read whole.
bool read_environment(std::string_view name, file_path& value);
// The default (empty name) or named string value of the maker's key; false when absent.
bool read_maker_registry_value(std::string_view value_name, file_path& value);

file_path system_common_data_path();
file_path system_local_data_path();
file_path system_documents_path();

}  // namespace kdsdk::detail
