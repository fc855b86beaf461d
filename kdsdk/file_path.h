#pragma once
// A path value: the system's native string with the platform's separator. Paths built from
// outside text get their separators fixed; nothing else is normalised.

#include <compare>
#include <string>
#include <string_view>

#include "kdsdk/platform.h"

namespace kdsdk {

class file_path {
public:
    file_path() = default;
    file_path(std::wstring_view wide);                                           // NOLINT(google-explicit-constructor)
    file_path(const wchar_t* wide);                                              // NOLINT(google-explicit-constructor)
    file_path(std::string_view utf8);                                            // NOLINT(google-explicit-constructor)
    file_path(const char* utf8);                                                 // NOLINT(google-explicit-constructor)
    file_path(const std::string& utf8) : file_path(std::string_view(utf8)) {}    // NOLINT
    file_path(const std::wstring& wide) : file_path(std::wstring_view(wide)) {}  // NOLINT

    // Native text taken as it is, separators untouched: for names the system itself listed
    // (on POSIX a name may hold a backslash, which must not become a separator).
    static file_path from_native(path_string native);

    // The path in UTF-8.
    std::string to_string() const;
    // The path in UTF-8 added to the end of out, without a string of its own on POSIX.
    void append_to_string(std::string& out) const;
    // The path as the system takes it.
    const path_string& native() const { return value_; }
    const path_char* c_str() const { return value_.c_str(); }
    bool empty() const { return value_.empty(); }

    // This path joined with another by exactly one separator.
    file_path append(const file_path& other) const;
    // Becomes folder.append(name) in the storage this path already has: a walk joins a path
    // for every entry it meets, and most of them fit where the last one was. name must not
    // point into this path.
    void assign_joined(const file_path& folder, std::basic_string_view<path_char> name);
    // The containing folder (one trailing separator ignored); empty when there is none.
    file_path stem() const;
    // The last component, with or without its extension.
    file_path filename(bool with_extension = true) const;
    // The text after the last "." of the last component, in UTF-8.
    std::string extension() const;
    file_path add_extension(std::string_view extension) const;

    // Turns the foreign separator into the platform's, in place.
    void fix_separator();

    friend bool operator==(const file_path&, const file_path&) = default;
    friend auto operator<=>(const file_path&, const file_path&) = default;

private:
    path_string value_;
};

}  // namespace kdsdk
