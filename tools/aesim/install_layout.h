#pragma once
// The files a host installation and its user have: preset files under "Presets" beside the
// host's executable, and the user's own presets under
//   Documents\Adobe\<version folder>\User Presets
// where the version folder is the host release's name ("After Effects CC 2018"), or for a
// release aesim has no name for, the installation folder's name without its "Adobe " prefix
// (...\Adobe After Effects 2020\Support Files\host.exe gives "After Effects 2020").

#include <filesystem>
#include <optional>
#include <ostream>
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

// What replace_laid_out_files did.
struct layout_change {
    std::size_t made = 0;     // files laid out now
    std::size_t removed = 0;  // files an earlier layout had made
    std::size_t kept = 0;     // files nobody laid out (the user's own): left alone
};

// Makes the laid-out files under root exactly files: the files an earlier layout made (told
// by their content, which is aesim's own) are removed with the folders they leave empty, then
// the new ones are made. Anything else under root is kept and counted, never touched: the
// folder may be a real installation's or the user's.
layout_change replace_laid_out_files(const std::filesystem::path& root, const std::vector<std::string>& files);

// Lays out the project's preset files for one run, in "Presets" beside executable and in the
// user presets folder of the host version under documents, and writes what it did to out
// (lines starting "aesim: "). Run before the host loads the plug-in, so no run sees another
// project's presets.
void lay_out_presets(const host_config& config, const std::filesystem::path& executable,
                     const std::filesystem::path& documents, std::ostream& out);

// The user's Documents folder as the system names it; empty when it cannot.
std::filesystem::path documents_folder();

}  // namespace aesim
