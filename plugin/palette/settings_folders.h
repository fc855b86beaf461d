#pragma once
// Where the settings file and the list files live: the maker's folder under the user's local
// application data, read-only fallback the same folder under the machine-wide application
// data (the installer creates that one). The plug-in writes only into the user's folder.

#include <string_view>

#include "kdsdk/file_path.h"

namespace quorix {

inline constexpr const char* maker_folder_name = "Keldane";

// Empty when the system cannot name the application-data folder.
kdsdk::file_path user_settings_folder();
kdsdk::file_path common_settings_folder();

// The folder to read file_name from: the user's folder when the file exists there, else the
// machine-wide one (which may lack it too; readers treat a missing file as empty).
kdsdk::file_path choose_read_folder(std::string_view file_name, const kdsdk::file_path& user_folder,
                                    const kdsdk::file_path& common_folder);

}  // namespace quorix
