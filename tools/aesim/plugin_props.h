#pragma once
// Reading a plug-in library's property list (format: plugin/host/ae_general.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace aesim {

struct plugin_props {
    std::map<std::string, std::string> values;
    std::string get(const std::string& key) const;
};

// Parses the resource bytes; nullopt with error set when the list is malformed (no signature,
// too long, a line without "=", a control or non-ASCII byte) or lacks a required key.
std::optional<plugin_props> parse_plugin_props(std::string_view bytes, std::string& error);

}  // namespace aesim
