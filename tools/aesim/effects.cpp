// The layers' effects: the main window's menu bar with its Effect menu, the menu's commands,
// and effects added to layers (by the menu or by the effect suite).

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/aesim/host.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

// Command ids of the Effect menu: one per installed effect, from here on.
constexpr UINT first_effect_command = 0x4000;
// One below the per-effect ids, so it can't collide with an index added to first_effect_command.
// The window procedure passes on only the low word of a command, so every id has to stay below
// 0x10000.
constexpr UINT effect_controls_command = 0x3FFF;

// A menu takes a single & as the mark of the next letter's shortcut, so each one is doubled: "Blur
// & Sharpen" goes in as "Blur && Sharpen" and shows as written.
std::wstring menu_text(const std::string& utf8) {
    std::wstring out;
    for (wchar_t c : to_wide(utf8)) {
        out += c;
        if (c == L'&') out += L'&';
    }
    return out;
}

bool takes_effects(AEGP_ObjectType type) {
    return type == AEGP_ObjectType_AV || type == AEGP_ObjectType_TEXT || type == AEGP_ObjectType_VECTOR;
}

std::string shown_layer_name(const host_config::layer& l) {
    if (!l.name.empty()) return l.name;
    return l.source.empty() ? "(unnamed)" : l.source;
}

}  // namespace

// Ids are positions in config_.installed_effects, so a change to that list needs this run again,
// or old items would name the wrong effects.
void host::build_menu_bar() {
    // The menu is taken off the window first, since DestroyMenu would leave the window holding a
    // dead handle. Destroying the bar takes its submenus with it.
    if (menu_bar_) {
        SetMenu(main_, nullptr);
        DestroyMenu(menu_bar_);
    }
    effect_commands_.clear();
    menu_bar_ = CreateMenu();
    const wchar_t* const menus[] = {L"&File",      L"&Edit", L"&Composition", L"&Layer", L"Effe&ct",
                                    L"&Animation", L"&View", L"&Window",      L"&Help"};
    for (const wchar_t* title : menus) {
        HMENU popup = CreatePopupMenu();
        // Compares pointers, not text: title is a copy of the array's own element. Only this popup
        // gets items; the others stay empty.
        if (title == menus[4]) {
            AppendMenuW(popup, MF_STRING, effect_controls_command, L"Effect &Controls");
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            std::vector<std::string> categories;
            for (const auto& e : config_.installed_effects) {
                // Effects with no category or in "_Obsolete" get no item and no id, though
                // add_effect still accepts them.
                if (!e.category.empty() && e.category != "_Obsolete" &&
                    std::find(categories.begin(), categories.end(), e.category) == categories.end())
                    categories.push_back(e.category);
            }
            std::sort(categories.begin(), categories.end());
            for (const std::string& category : categories) {
                HMENU sub = CreatePopupMenu();
                for (std::size_t i = 0; i < config_.installed_effects.size(); ++i) {
                    if (config_.installed_effects[i].category != category) continue;
                    // The id follows the effect's place in the configured list, not its place in
                    // the sorted menu: the effect at index 2 is 0x4002 under whichever category it
                    // falls.
                    const UINT id = first_effect_command + static_cast<UINT>(i);
                    AppendMenuW(sub, MF_STRING, id, menu_text(config_.installed_effects[i].name).c_str());
                    effect_commands_[id] = i;
                }
                const UINT state = config_.greyed_categories.count(category) ? MF_GRAYED : MF_ENABLED;
                AppendMenuW(popup, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), menu_text(category).c_str());
            }
        }
        AppendMenuW(menu_bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
    }
    SetMenu(main_, menu_bar_);
    DrawMenuBar(main_);
    pump();
}

// 0 means the effect has no menu item; it can't be mistaken for a real id, as those start at
// 0x4000.
UINT host::effect_command(std::size_t effect) const {
    for (const auto& [id, at] : effect_commands_) {
        if (at == effect) return id;
    }
    return 0;
}

// Reached from main_window_proc. Every outcome is logged, and the checks run from the item itself
// to the selected layer, so the log gives the first reason that nothing was done.
void host::menu_command(UINT id) {
    if (id == effect_controls_command) {
        record("host", "menu", "\"Effect > Effect Controls\"");
        return;
    }
    auto it = effect_commands_.find(id);
    if (it == effect_commands_.end()) {
        record("host", "menu", "command " + std::to_string(id) + " -> no such item");
        return;
    }
    const host_config::installed_effect& e = config_.installed_effects[it->second];
    const std::string item = "\"Effect > " + e.category + " > " + e.name + "\"";
    // Greying stops a user's click but not a WM_COMMAND posted straight to the window, so the
    // category is checked again here.
    if (config_.greyed_categories.count(e.category)) {
        record("host", "menu", item + " -> its category is greyed out: nothing done");
        return;
    }
    if (e.menu_adds_nothing) {
        record("host", "menu", item + " -> adds nothing (as the project says)");
        return;
    }
    const int comp = config_.active_item, layer = config_.selected_layer;
    // The composition index is proved good before it is used to reach the layers; the order of
    // these tests matters.
    if (comp < 0 || static_cast<std::size_t>(comp) >= config_.compositions.size() || layer < 0 ||
        static_cast<std::size_t>(layer) >= config_.compositions[static_cast<std::size_t>(comp)].layers.size()) {
        record("host", "menu", item + " -> no layer is selected: nothing done");
        return;
    }
    // The indices were checked above, so a refusal here comes down to the layer's type.
    if (!add_effect(static_cast<std::size_t>(comp), static_cast<std::size_t>(layer), it->second, "the Effect menu"))
        record("host", "menu", item + " -> the selected layer takes no effects: nothing done");
}

// Stores the effect's index, not a copy, and does not look for duplicates: adding the same effect
// twice lists it twice. Returns false, with nothing logged, for a bad index or a layer type that
// takes no effects.
bool host::add_effect(std::size_t comp, std::size_t layer, std::size_t effect, const std::string& how) {
    if (comp >= config_.compositions.size() || layer >= config_.compositions[comp].layers.size() ||
        effect >= config_.installed_effects.size())
        return false;
    host_config::layer& l = config_.compositions[comp].layers[layer];
    if (!takes_effects(l.type)) return false;
    l.effects.push_back(effect);
    record("host", "effect",
           "\"" + config_.installed_effects[effect].name + "\" added to \"" + shown_layer_name(l) + "\" by " + how);
    return true;
}

// One line per composition, for example "Main": Title: Blur, Glow; Camera: none
std::vector<std::string> host::layer_effects() const {
    std::vector<std::string> lines;
    for (const auto& c : config_.compositions) {
        std::string line = "\"" + c.name + "\":";
        if (c.layers.empty()) line += " no layers";
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            const host_config::layer& l = c.layers[i];
            line += (i ? "; " : " ") + shown_layer_name(l) + ": ";
            if (l.effects.empty()) line += "none";
            for (std::size_t k = 0; k < l.effects.size(); ++k)
                line += (k ? ", " : "") + config_.installed_effects[l.effects[k]].name;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace aesim
