/*
 * Puts marker files where a host finds its presets and clears away those of an earlier run.
 * lay_out_presets works on two roots, one beside the executable and one under the documents
 * folder, and prints a line of counts for each that it handles. For each root,
 * replace_laid_out_files sweeps first and writes afterwards. No list of written files is kept: the
 * fixed content of a file is what marks it as removable, so changing that content orphans files
 * from earlier runs.
 */
#include "tools/aesim/install_layout.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace aesim {

namespace {

// What every laid-out file holds: how a later layout knows the files it may remove.
constexpr std::string_view laid_out_content = "aesim preset\n";

// Going through char8_t makes the path constructor decode UTF-8; on Windows a plain char string
// would be read in the active code page.
std::filesystem::path utf8_path(std::string_view s) { return std::filesystem::path(std::u8string(s.begin(), s.end())); }

bool is_laid_out_file(const std::filesystem::directory_entry& e) {
    std::error_code ec;
    // Comparing sizes first means only files of exactly 13 bytes are opened. Reading and writing
    // are both binary, since text mode would store the newline as two bytes and the size would no
    // longer match.
    if (e.is_symlink(ec) || !e.is_regular_file(ec) || e.file_size(ec) != laid_out_content.size() || ec) return false;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes(laid_out_content.size(), '\0');
    return in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) && bytes == laid_out_content;
}

void report(std::ostream& out, const std::string& where, const layout_change& c) {
    out << "aesim: " << where << ": " << c.made << " preset file(s) laid out";
    if (c.removed) out << ", " << c.removed << " from an earlier run removed";
    if (c.kept) out << ", " << c.kept << " file(s) aesim did not make left in place";
    out << '\n';
}

}  // namespace

std::optional<std::string> user_presets_version_folder(const host_config& config,
                                                       const std::filesystem::path& executable) {
    switch (config.major_version) {
    case 115: return "After Effects CC 2018";
    case 114: return "After Effects CC 2017";
    // 13.0 gives the 2014 folder, 13.5 the 2015 one.
    case 113: return config.minor_version >= 5 ? "After Effects CC 2015" : "After Effects CC 2014";
    case 112: return "After Effects CC";
    case 111: return "After Effects CS6";
    case 17: return "After Effects CS5";
    default: break;
    }
    // Other versions take the name from the folder two levels above the executable: "Adobe After
    // Effects 2020/Support Files/x.exe" gives "After Effects 2020". A folder without the prefix,
    // or with nothing after it, gives nullopt.
    const std::u8string install = executable.parent_path().parent_path().filename().u8string();
    const std::u8string prefix = u8"Adobe ";
    if (install.size() <= prefix.size() || install.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::u8string name = install.substr(prefix.size());
    return std::string(name.begin(), name.end());
}

bool is_contained_relative_path(std::string_view path) {
    // A colon could introduce a drive or an alternate data stream.
    if (path.empty() || path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t pos = 0;
    // Running once more at pos == size lets a trailing separator yield an empty part: "a/" is
    // refused, as is "/a" for its empty first part.
    while (pos <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", pos);
        const std::string_view part =
            path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return true;
}

std::size_t lay_out_files(const std::filesystem::path& root, const std::vector<std::string>& files) {
    std::size_t made = 0;
    for (const std::string& f : files) {
        if (!is_contained_relative_path(f)) continue;
        const std::filesystem::path target = (root / utf8_path(f)).make_preferred();
        std::error_code ec;
        // The error is not examined here: if the folder is missing, opening the file fails and it
        // is not counted.
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << laid_out_content;
        if (out) ++made;
    }
    return made;
}

layout_change replace_laid_out_files(const std::filesystem::path& root, const std::vector<std::string>& files) {
    layout_change change;
    std::error_code ec;
    std::vector<std::filesystem::path> emptied;
    if (std::filesystem::is_directory(root, ec)) {
        // Links are not followed: the sweep stays inside root.
        std::vector<std::filesystem::path> removable;
        // Paths are collected first and deleted afterwards, so the tree does not change under the
        // iterator.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_symlink(ec))
                ++change.kept;
            else if (it->is_directory(ec))
                continue;
            else if (is_laid_out_file(*it))
                removable.push_back(it->path());
            else
                ++change.kept;
        }
        for (const auto& path : removable) {
            if (std::filesystem::remove(path, ec)) {
                ++change.removed;
                emptied.push_back(path.parent_path());
            }
        }
    }
    // Folders left empty by the removal go too, up to root; the deepest first.
    std::sort(emptied.begin(), emptied.end(),
              [](const auto& a, const auto& b) { return a.native().size() > b.native().size(); });
    // Climbs from each emptied folder: after root/a/b/x is removed, b goes, then a if nothing else
    // is in it. A folder listed twice is already gone the second time, so is_empty reports an
    // error and the climb ends.
    for (std::filesystem::path folder : emptied) {
        while (folder != root && folder.native().size() > root.native().size() &&
               std::filesystem::is_empty(folder, ec) && !ec) {
            std::filesystem::remove(folder, ec);
            folder = folder.parent_path();
        }
    }
    change.made = lay_out_files(root, files);
    return change;
}

void lay_out_presets(const host_config& config, const std::filesystem::path& executable,
                     const std::filesystem::path& documents, std::ostream& out) {
    // An empty preset list still runs the sweep, which removes what an earlier project left.
    report(out, "Presets beside the host",
           replace_laid_out_files(executable.parent_path() / L"Presets", config.host_presets));
    const auto version = user_presets_version_folder(config, executable);
    if (!version || documents.empty()) {
        if (!config.user_presets.empty())
            out << "aesim: this installation has no user presets folder: the project's user presets are not laid out\n";
        return;
    }
    const std::filesystem::path folder = documents / L"Adobe" / utf8_path(*version) / L"User Presets";
    report(out, "Documents\\Adobe\\" + *version + "\\User Presets",
           replace_laid_out_files(folder, config.user_presets));
}

std::filesystem::path documents_folder() {
    wchar_t buffer[MAX_PATH] = {};
    // On failure the empty path is what lay_out_presets takes as having no user presets folder.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    return std::filesystem::path(buffer);
}

}  // namespace aesim
