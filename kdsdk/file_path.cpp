/*
 * Converts paths between UTF-8, wide text and the system's native string, and joins and splits
 * them as plain text, without asking the file system. The constructors that take text convert it
 * and then replace the foreign separators, while from_native skips both steps. The joining and
 * splitting code therefore looks for path_separator alone. append builds on assign_joined, so both
 * treat separators alike.
 */
#include "kdsdk/file_path.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "kdsdk/text.h"

namespace kdsdk {

namespace {

// The branches not taken are discarded only inside a template, hence the parameter.
template <typename Native>
std::basic_string<Native> native_from_utf8(std::string_view utf8) {
    if constexpr (std::is_same_v<Native, wchar_t>) {
        return utf8_to_wstring(utf8);
    } else {
        // The bytes are copied without conversion or checks, so ill-formed UTF-8 in a name is kept
        // as it is.
        return std::basic_string<Native>(utf8);
    }
}

template <typename Native>
std::basic_string<Native> native_from_wide(std::wstring_view wide) {
    if constexpr (std::is_same_v<Native, wchar_t>) {
        return std::basic_string<Native>(wide);
    } else {
        return wstring_to_utf8(wide);
    }
}

template <typename Native>
std::string native_to_utf8(const std::basic_string<Native>& native) {
    if constexpr (std::is_same_v<Native, wchar_t>) {
        return wstring_to_utf8(native);
    } else {
        return native;
    }
}

template <typename Native>
void append_native_utf8(std::string& out, const std::basic_string<Native>& native) {
    if constexpr (std::is_same_v<Native, wchar_t>) {
        out += wstring_to_utf8(native);
    } else {
        out += native;
    }
}

// The text without one trailing separator.
path_string without_trailing_separator(const path_string& text) {
    if (!text.empty() && text.back() == path_separator) return text.substr(0, text.size() - 1);
    return text;
}

}  // namespace

file_path::file_path(std::wstring_view wide) : value_(native_from_wide<path_char>(wide)) { fix_separator(); }

// A null pointer gives an empty path; it must be caught before the conversion, because a string
// view cannot be built from null.
file_path::file_path(const wchar_t* wide) {
    if (wide != nullptr) value_ = native_from_wide<path_char>(wide);
    fix_separator();
}

file_path::file_path(std::string_view utf8) : value_(native_from_utf8<path_char>(utf8)) { fix_separator(); }

file_path::file_path(const char* utf8) {
    if (utf8 != nullptr) value_ = native_from_utf8<path_char>(utf8);
    fix_separator();
}

file_path file_path::from_native(path_string native) {
    file_path path;
    path.value_ = std::move(native);
    return path;
}

std::string file_path::to_string() const { return native_to_utf8(value_); }

void file_path::fix_separator() { std::replace(value_.begin(), value_.end(), foreign_separator, path_separator); }

void file_path::append_to_string(std::string& out) const { append_native_utf8(out, value_); }

file_path file_path::append(const file_path& other) const {
    // Joining with nothing gives a plain copy, with no separator added at the end.
    if (other.value_.empty()) return *this;
    file_path result;
    // One allocation: walks and scans join a path for every entry they meet.
    result.value_.reserve(value_.size() + 1 + other.value_.size());
    result.assign_joined(*this, other.value_);
    return result;
}

void file_path::assign_joined(const file_path& folder, std::basic_string_view<path_char> name) {
    // The old text is overwritten here, before name is read, which is why name must not point into
    // this path. Assigning reuses the storage when it is large enough.
    value_.assign(folder.value_);
    if (name.empty()) return;
    // An empty folder gets no separator, so the result stays relative. One leading separator of
    // name is dropped in every case: "a" or "a/" joined with "/b" gives "a/b", and an empty folder
    // with "/b" gives "b".
    if (!value_.empty() && value_.back() != path_separator) value_ += path_separator;
    if (name.front() == path_separator) name.remove_prefix(1);
    value_.append(name);
}

// "a/b/" gives "a", and "a" gives an empty path. The result is always shorter than a non-empty
// input, so a loop that climbs by repeated calls comes to an end.
file_path file_path::stem() const {
    const path_string text = without_trailing_separator(value_);
    const auto last = text.rfind(path_separator);
    if (last == path_string::npos) return {};
    return from_native(text.substr(0, last));
}

file_path file_path::filename(bool with_extension) const {
    // Cut out of the whole text in place: only the name itself is copied.
    std::basic_string_view<path_char> name(value_);
    if (!name.empty() && name.back() == path_separator) name.remove_suffix(1);
    const auto last = name.rfind(path_separator);
    if (last != name.npos) name.remove_prefix(last + 1);
    if (!with_extension) {
        // The folders are already cut off, so a dot in one of them is not found. Only the last dot
        // counts: "x.tar.gz" becomes "x.tar", and ".profile" becomes empty.
        const auto dot = name.rfind(path_char('.'));
        if (dot != name.npos) name = name.substr(0, dot);
    }
    return from_native(path_string(name));
}

std::string file_path::extension() const {
    const auto dot = value_.rfind(path_char('.'));
    if (dot == path_string::npos) return {};
    const auto last = value_.rfind(path_separator);
    // The last dot belongs to a folder here, as in "a.b/c". A trailing separator is not ignored as
    // in filename, so "a.b/" has no extension either.
    if (last != path_string::npos && last > dot) return {};
    return from_native(value_.substr(dot + 1)).to_string();
}

file_path file_path::add_extension(std::string_view extension) const {
    file_path result = *this;
    // An extension already there is kept: "a.txt" with "bak" gives "a.txt.bak". The caller passes
    // the extension without its dot.
    result.value_ += path_char('.');
    result.value_ += native_from_utf8<path_char>(extension);
    return result;
}

}  // namespace kdsdk
