/*
 * Builds the path a captured frame is saved under. The project, composition and time texts are
 * cleaned one by one and joined into a file name, which is then tried in the folder, numbered if
 * need be, until a path not in use turns up.
 */
#include "plugin/core/capture_name.h"

#include <string>

#include "kdsdk/files.h"
#include "kdsdk/kd_exception.h"

namespace quorix {

std::string safe_name_component(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Where plain char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
        // test for control characters; the cast keeps accented names whole.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' || c == '?' ||
            c == '*')
            c = '_';
    }
    return out;
}

std::string capture_file_name(std::string_view project_name, std::string_view comp_name, std::string_view timestamp) {
    std::string name;
    if (!project_name.empty()) name += safe_name_component(project_name) + "_";
    if (!comp_name.empty()) name += safe_name_component(comp_name) + "_";
    name += safe_name_component(timestamp);
    return kdsdk::file_path(name).add_extension("png").to_string();
}

kdsdk::file_path free_capture_path(const kdsdk::file_path& folder, const std::string& name,
                                   const std::function<bool(const kdsdk::file_path&)>& taken) {
    auto in_use = [&](const kdsdk::file_path& p) { return taken ? taken(p) : kdsdk::get_file_info(p).exists; };
    kdsdk::file_path path = folder.append(kdsdk::file_path(name));
    if (!in_use(path)) return path;
    // The last dot counts, since the time has dots too: "A_14.05.09.png" splits into "A_14.05.09"
    // and ".png", giving "A_14.05.09 (2).png".
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 2; n < 10000; ++n) {
        path = folder.append(kdsdk::file_path(stem + " (" + std::to_string(n) + ")" + extension));
        if (!in_use(path)) return path;
    }
    throw kd_exception("no free name for the capture " + name);
}

}  // namespace quorix
