#include "tools/aesim/install_layout.h"

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <system_error>

namespace aesim {

namespace {

std::filesystem::path utf8_path(std::string_view s)
{
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

}  // namespace

std::optional<std::string> user_presets_version_folder(const host_config& config,
                                                       const std::filesystem::path& executable)
{
    switch (config.major_version) {
    case 115: return "After Effects CC 2018";
    case 114: return "After Effects CC 2017";
    case 113: return config.minor_version >= 5 ? "After Effects CC 2015" : "After Effects CC 2014";
    case 112: return "After Effects CC";
    case 111: return "After Effects CS6";
    case 17: return "After Effects CS5";
    default: break;
    }
    const std::u8string install = executable.parent_path().parent_path().filename().u8string();
    const std::u8string prefix = u8"Adobe ";
    if (install.size() <= prefix.size() || install.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::u8string name = install.substr(prefix.size());
    return std::string(name.begin(), name.end());
}

bool is_contained_relative_path(std::string_view path)
{
    if (path.empty() || path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", pos);
        const std::string_view part = path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return true;
}

std::size_t lay_out_files(const std::filesystem::path& root, const std::vector<std::string>& files)
{
    std::size_t made = 0;
    for (const std::string& f : files) {
        if (!is_contained_relative_path(f))
            continue;
        const std::filesystem::path target = (root / utf8_path(f)).make_preferred();
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << "aesim preset\n";
        if (out)
            ++made;
    }
    return made;
}

std::filesystem::path documents_folder()
{
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return std::filesystem::path(buffer);
}

}  // namespace aesim
