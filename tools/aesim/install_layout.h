#pragma once
// The files a host installation and its user have: preset files under "Presets" beside the
// host's executable, and the user's own presets under
//   Documents\Adobe\<version folder>\User Presets
// where the version folder is the host release's name ("After Effects CC 2018"), or for a
// release aesim has no name for, the installation folder's name without its "Adobe " prefix
// (...\Adobe After Effects 2020\Support Files\host.exe gives "After Effects 2020").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/aesim/host.h"

namespace aesim {

// nullopt when the installation folder's name does not tell the release.
std::optional<std::string> user_presets_version_folder(const host_config& config,
                                                       const std::filesystem::path& executable);

// A preset path from a project file: relative, "/" or "\" between non-empty components, none
// of them "." or "..", no drive or ":" anywhere, so a layout never writes outside its folder.
bool is_contained_relative_path(std::string_view path);

// Creates each file (and its folders) under root with a few bytes of content; answers how
// many were made. Paths that fail is_contained_relative_path are skipped.
std::size_t lay_out_files(const std::filesystem::path& root, const std::vector<std::string>& files);

// The user's Documents folder as the system names it; empty when it cannot.
std::filesystem::path documents_folder();

}  // namespace aesim
