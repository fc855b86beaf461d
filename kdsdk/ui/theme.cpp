/*
 * Resolves style keys to values and reports changes to the owning object. A lookup may be
 * redirected by one link and then takes the first hit among three tables. Both writers, store()
 * and link(), update the map before they fire, so a handler that reads the style back gets the new
 * value; with no owner they change the theme silently.
 */
#include "kdsdk/ui/theme.h"

namespace kdsdk::ui {

style_map theme::plugin_map;

theme& theme::operator=(const theme& other) {
    if (&other != this) {
        styles_ = other.styles_;
        links_ = other.links_;
    }
    return *this;
}

style_value theme::get_theme_style(std::string_view key) const {
    std::string_view looked_up = key;
    // Given links a to b and b to c, asking for a looks for style b and never reaches c.
    if (auto link = links_.find(key); link != links_.end()) looked_up = link->second;
    if (auto it = styles_.find(looked_up); it != styles_.end()) return it->second;
    if (auto it = plugin_map.find(looked_up); it != plugin_map.end()) return it->second;
    if (auto it = default_map.find(looked_up); it != default_map.end()) return it->second;
    return {};
}

void theme::store(std::string_view key, style_value value) {
    auto it = styles_.find(key);
    if (it == styles_.end()) it = styles_.emplace(std::string(key), style_value{}).first;
    it->second = std::move(value);
    if (owner_) {
        // The parameter points at the key inside the map node, which is zero-terminated, unlike
        // the caller's view, and stays put when the map rehashes.
        event_manager::instance()->fire_event(owner_, event_type::theme_changed,
                                              reinterpret_cast<std::uintptr_t>(it->first.c_str()));
    }
}

void theme::link(std::string_view key, std::string_view target) {
    auto it = links_.find(key);
    bool changed = true;
    if (it == links_.end()) {
        it = links_.emplace(std::string(key), std::string(target)).first;
    } else {
        changed = it->second != target;
        it->second = std::string(target);
    }
    if (owner_ && changed) {
        event_manager::instance()->fire_event(owner_, event_type::theme_changed,
                                              reinterpret_cast<std::uintptr_t>(it->first.c_str()));
    }
}

}  // namespace kdsdk::ui
