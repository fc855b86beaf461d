/*
 * Turns the bytes of a property list into a map in one pass over its lines, signature first and
 * key=value lines after it, and then checks that the required keys have values.
 */
#include "tools/aesim/plugin_props.h"

#include "plugin/host/ae_general.h"

namespace aesim {

// An absent key and an empty value both answer an empty string, so the required-key check at the
// end of parsing refuses them alike.
std::string plugin_props::get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

std::optional<plugin_props> parse_plugin_props(std::string_view bytes, std::string& error) {
    if (bytes.size() > AE_PROPS_MAX_BYTES) {
        error = "property list too long";
        return std::nullopt;
    }
    plugin_props props;
    bool first = true;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        // Must come before the byte check, which would refuse the "\r" of a "\r\n" line end.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u > 0x7e) {
                error = "property list holds a byte that is not printable ASCII";
                return std::nullopt;
            }
        }
        if (first) {
            if (line != AE_PROPS_SIGNATURE) {
                error = "property list has no signature";
                return std::nullopt;
            }
            first = false;
            continue;
        }
        if (line.empty()) continue;
        // The first "=" splits the line: "name=a=b" gives key "name" and value "a=b", while "=b"
        // is refused for its empty key.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            error = "property list line without key=value: " + std::string(line);
            return std::nullopt;
        }
        // A repeated key keeps its last value.
        props.values[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    // Still true only when there were no bytes at all, since any line either passes as the
    // signature or ends the parse.
    if (first) {
        error = "property list is empty";
        return std::nullopt;
    }
    for (const char* key : {"kind", "name", "category", "entry_point"}) {
        if (props.get(key).empty()) {
            error = std::string("property list lacks ") + key;
            return std::nullopt;
        }
    }
    return props;
}

}  // namespace aesim
