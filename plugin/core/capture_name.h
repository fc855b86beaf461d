#pragma once
// The names of frames saved into the capture folder: "Project_Composition_2018-07-01_14.05.09.png".

#include <functional>
#include <string>
#include <string_view>

#include "kdsdk/file_path.h"

namespace quorix {

// The name as one file-name component: path separators, the other characters Windows does
// not allow in a file name and control characters become "_", so the file always lands
// directly in the capture folder whatever the project or composition is called.
std::string safe_name_component(std::string_view name);

// project + "_" (both left out when the project name is empty), composition + "_" (likewise),
// the time stamp, ".png"; both names made safe first.
std::string capture_file_name(std::string_view project_name, std::string_view comp_name, std::string_view timestamp);

// folder joined with name, or, when a file of that name is there already, the first of
// "name (2).png", "name (3).png", ... that is free: two captures in the same second must not
// overwrite each other. taken answers whether a path is in use (the file system by default).
// Throws kd_exception when no free name is found.
kdsdk::file_path free_capture_path(const kdsdk::file_path& folder, const std::string& name,
                                   const std::function<bool(const kdsdk::file_path&)>& taken = {});

}  // namespace quorix
