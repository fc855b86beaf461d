#include "plugin/palette/settings_folders.h"

#include "kdsdk/files.h"

namespace quorix {

namespace {

// Without a base folder the maker's name alone would be a path relative to whatever the
// host's current folder happens to be.
kdsdk::file_path maker_folder_in(const kdsdk::file_path& base) {
    return base.empty() ? kdsdk::file_path() : base.append(maker_folder_name);
}

}  // namespace

kdsdk::file_path user_settings_folder() { return maker_folder_in(kdsdk::get_local_data_path()); }

kdsdk::file_path common_settings_folder() { return maker_folder_in(kdsdk::get_common_data_path()); }

kdsdk::file_path choose_read_folder(std::string_view file_name, const kdsdk::file_path& user_folder,
                                    const kdsdk::file_path& common_folder) {
    if (!user_folder.empty() && kdsdk::get_file_info(user_folder.append(file_name)).exists) return user_folder;
    return common_folder;
}

}  // namespace quorix
