#pragma once
// Named style values. A widget's theme holds its own values and links and falls back to the
// application's table (plugin_map) and then the built-in defaults (default_map). Keys are
// stored as copies, so callers may pass any text; event 43 carries the stored key's characters.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

// The type of a value is not stored: the reader decides. A colour lives in `color` with no
// bytes; every other type lives in `bytes` with a zero colour.
struct style_value {
    std::string bytes;
    vec4 color;
};

struct style_key_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using style_map = std::unordered_map<std::string, style_value, style_key_hash, std::equal_to<>>;
using link_map = std::unordered_map<std::string, std::string, style_key_hash, std::equal_to<>>;

class theme {
public:
    explicit theme(event_object* owner = nullptr) : owner_(owner) {}
    theme(const theme&) = delete;
    // Takes the other theme's styles and links; the owner stays and no event fires.
    theme& operator=(const theme& other);

    // Links first (one step), then own styles, plugin_map, default_map; else an empty value.
    style_value get_theme_style(std::string_view key) const;

    template <typename T>
    T get_style(std::string_view key) const {
        return read<T>(get_theme_style(key));
    }

    // Stores the value and fires event 43 on the owner, also when nothing changed.
    template <typename T>
    void set_style(std::string_view key, const T& value) {
        store(key, write(value));
    }
    void set_style(std::string_view key, const char* text) { set_style(key, std::string(text)); }
    void set_style(std::string_view key, std::string_view text) { set_style(key, std::string(text)); }

    // Makes key resolve through target; event 43 only when the link is new or changed.
    void link(std::string_view key, std::string_view target);

    event_object* owner() const { return owner_; }

    // The application's table, replaced as a whole (colour schemes), and the built-in one.
    static style_map plugin_map;
    static style_map default_map;

    template <typename T>
    static T read(const style_value& v) {
        if constexpr (std::is_same_v<T, vec4>) {
            return v.color;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return v.bytes;
        } else if constexpr (std::is_same_v<T, bool>) {
            return !v.bytes.empty() && v.bytes[0] != 0;
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            // Bytes the value lacks read as zero.
            unsigned char raw[sizeof(T)] = {};
            std::memcpy(raw, v.bytes.data(), v.bytes.size() < sizeof(T) ? v.bytes.size() : sizeof(T));
            if constexpr (std::is_same_v<T, image_stream>) {
                image_stream s;
                if (v.bytes.size() >= sizeof(T)) std::memcpy(&s, raw, sizeof(T));
                return s.data
                           ? s
                           : image_stream{nullptr, 0, s.frame_count ? s.frame_count : 1, s.scale > 0 ? s.scale : 1.0f};
            } else {
                T out;
                std::memcpy(&out, raw, sizeof(T));
                return out;
            }
        }
    }

    template <typename T>
    static style_value write(const T& value) {
        style_value v;
        if constexpr (std::is_same_v<T, vec4>) {
            v.color = value;
        } else if constexpr (std::is_same_v<T, std::string>) {
            v.bytes = value;
        } else if constexpr (std::is_same_v<T, bool>) {
            v.bytes.assign(1, value ? '\1' : '\0');
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            v.bytes.assign(reinterpret_cast<const char*>(&value), sizeof(T));
        }
        return v;
    }

private:
    void store(std::string_view key, style_value value);

    style_map styles_;
    link_map links_;
    event_object* owner_;
};

}  // namespace kdsdk::ui
