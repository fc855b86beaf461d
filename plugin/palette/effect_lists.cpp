/*
 * Turns the two text files of favourites, blacklist and shortcuts into entry lists and back.
 * Loading parses the text line by line and looks the names up in an index of the catalogue; the
 * entries then point into that catalogue, which must stay in place while they are used. Saving
 * runs each line through the same parser first and leaves out one that would not come back as the
 * same entry. A change to a line's form therefore has to be made in the parser and the writer
 * together.
 */
#include "plugin/palette/effect_lists.h"

#include <cstring>
#include <unordered_map>

#include "kdsdk/atomic_file.h"
#include "kdsdk/files.h"
#include "kdsdk/mapped_file.h"
#include "kdsdk/text.h"

namespace quorix {

namespace {

// One line of the search file, parsed but not yet matched.
struct search_line {
    enum class form { none, favourite, blacklist } kind = form::none;
    bool has_alias = false;
    std::string alias;
    std::string name;
    std::string override_name;
};

// Cuts at the first '=', then at the first '#' after it. "GB = Gaussian Blur # Glow" gives alias
// "gb", name "gaussian blur" and override "glow"; "a = b = c" gives alias "a" and name "b = c".
search_line parse_search_line(std::string_view raw) {
    const std::string line = kdsdk::to_lower(raw);
    search_line out;
    std::string_view rest = line;
    if (const auto eq = rest.find('='); eq != std::string_view::npos) {
        out.has_alias = true;
        out.alias = kdsdk::trim(rest.substr(0, eq));
        rest = rest.substr(eq + 1);
    }
    std::string_view name_part = rest;
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        out.override_name = kdsdk::trim(rest.substr(hash + 1));
        name_part = rest.substr(0, hash);
    }
    out.name = kdsdk::trim(name_part);
    // Blank lines and lines such as "alias =" end here with kind none, which the caller skips.
    if (out.name.empty()) return out;
    // After an alias, a leading dash belongs to the name: "x = -blur" is a favourite of an effect
    // named "-blur".
    if (!out.has_alias && out.name.front() == '-') {
        out.kind = search_line::form::blacklist;
        out.name.erase(0, 1);  // no second trim: "- name" names " name"
        out.override_name.clear();
    } else {
        out.kind = search_line::form::favourite;
    }
    return out;
}

struct shortcut_line {
    bool valid = false;
    std::string label;
    std::string name;
};

// Only the name is lower-cased. The first '=' ends the label, so "My = A=B" gives label "My" and
// name "a=b". An empty label is accepted, an empty name is not.
shortcut_line parse_shortcut_line(std::string_view line) {
    shortcut_line out;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return out;
    out.name = kdsdk::trim(kdsdk::to_lower(line.substr(eq + 1)));
    if (out.name.empty()) return out;
    out.label = kdsdk::trim(line.substr(0, eq));
    out.valid = true;
    return out;
}

// Name -> first entry of that name in catalogue order.
using name_index = std::unordered_map<std::string, const EffectEntry*>;

name_index index_by_lower_name(const std::vector<EffectEntry>& effects, bool trimmed) {
    name_index index;
    index.reserve(effects.size());
    // emplace leaves an existing key alone, which is what makes the first of several equal names
    // win.
    for (const EffectEntry& e : effects) index.emplace(trimmed ? kdsdk::trim(e.lower_name) : e.lower_name, &e);
    return index;
}

const EffectEntry* find(const name_index& index, const std::string& name) {
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

template <typename Line>
void for_each_line(std::string_view text, Line&& line) {
    std::size_t pos = 0;
    // With <=, a text ending in a line break yields one last empty line, and an empty text yields
    // one too; both parsers drop such lines.
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        line(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
}

// The file's bytes up to its end or its first zero byte; empty when it cannot be read.
std::string read_list_file(const kdsdk::file_path& path) {
    std::string text;
    {
        kdsdk::mapped_file file(path, false);
        if (!file.base()) return text;
        const char* bytes = reinterpret_cast<const char*>(file.base());
        const std::size_t size = static_cast<std::size_t>(file.size());
        const void* zero = std::memchr(bytes, 0, size);
        text.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : size);
    }  // closed before parsing
    return text;
}

// Replaces the file by the text, or leaves the old file when any step fails.
bool write_list_file(const kdsdk::file_path& path, const std::string& text) {
    kdsdk::atomic_file out(path);
    {
        kdsdk::mapped_file file(out.temporary(), true, text.size(), false, true);
        if (!text.empty()) {
            if (!file.base() || file.size() < text.size()) return false;
            std::memcpy(file.base(), text.data(), text.size());
        }
    }
    // An empty text cannot be mapped: the file is created and cut, then closed unmapped.
    if (text.empty()) {
        // With no mapped bytes to test, the temporary itself must show that it exists and has been
        // cut to zero.
        const kdsdk::file_info made = kdsdk::get_file_info(out.temporary());
        if (!made.exists || made.size != 0) return false;
    }
    return out.commit();
}

// A line break would split the entry in two; a zero byte would end the file for the reader and
// lose the lines after it.
bool no_line_break_or_zero(const std::string& line) {
    return line.find('\n') == std::string::npos && line.find('\0') == std::string::npos;
}

// The key as its line carries it. The reader trims an alias or a label, so blanks at their
// ends cannot be kept; writing the key trimmed keeps the entry, which is what the user made.
std::string written_key(const EffectListEntry& entry) {
    // A key equal to the lower-case name means no alias. It stays untrimmed, or a name with blanks
    // at its ends would no longer compare equal in search_line_for and would be written as an
    // alias.
    return entry.key == entry.effect->lower_name ? entry.key : kdsdk::trim(entry.key);
}

// Key "gb" for "Gaussian Blur" with override "Glow" gives "gb = Gaussian Blur # Glow"; key
// "gaussian blur" without an override gives just "Gaussian Blur".
std::string search_line_for(const EffectListEntry& entry, bool blacklisted) {
    if (blacklisted) return "-" + entry.effect->name;
    const std::string key = written_key(entry);
    std::string line = key != entry.effect->lower_name ? key + " = " + entry.effect->name : entry.effect->name;
    if (entry.override_effect) line += " # " + entry.override_effect->name;
    return line;
}

std::string shortcut_line_for(const EffectListEntry& slot) { return kdsdk::trim(slot.key) + " = " + slot.effect->name; }

}  // namespace

void parse_search_text(std::string_view text, const std::vector<EffectEntry>& effects,
                       std::vector<EffectListEntry>& blacklist, std::vector<EffectListEntry>& favourites) {
    const name_index index = index_by_lower_name(effects, false);
    for_each_line(text, [&](std::string_view raw) {
        const search_line line = parse_search_line(raw);
        if (line.kind == search_line::form::none) return;
        const EffectEntry* effect = find(index, line.name);
        if (!effect) return;
        EffectListEntry entry;
        entry.effect = effect;
        if (line.kind == search_line::form::blacklist) {
            entry.key = effect->lower_name;
            blacklist.push_back(std::move(entry));
            return;
        }
        entry.key = line.has_alias ? line.alias : effect->lower_name;
        // An override that names nothing in the catalogue leaves the pointer null, and the
        // favourite stays as a plain one.
        if (!line.override_name.empty()) entry.override_effect = find(index, line.override_name);
        favourites.push_back(std::move(entry));
    });
}

void parse_shortcuts_text(std::string_view text, const std::vector<EffectEntry>& effects,
                          std::vector<EffectListEntry>& slots) {
    const name_index index = index_by_lower_name(effects, true);
    std::size_t next = 0;
    for_each_line(text, [&](std::string_view raw) {
        if (next >= slots.size()) return;
        const shortcut_line line = parse_shortcut_line(raw);
        if (!line.valid) return;
        const EffectEntry* effect = find(index, line.name);
        if (!effect) return;
        slots[next].key = line.label;
        slots[next].effect = effect;
        slots[next].override_effect = nullptr;
        // Advances only for an accepted line, so dropped lines leave no gap: if the second of
        // three lines names an unknown effect, the third fills slot 1, counted from 0.
        ++next;
    });
}

// Writes the line, parses it and compares the parts. An effect named "-Blur" passes with the alias
// "b", but without one its line reads as a blacklist entry and fails.
bool search_line_carries(const EffectListEntry& entry, bool blacklisted) {
    if (!entry.effect) return false;
    const std::string text = search_line_for(entry, blacklisted);
    if (!no_line_break_or_zero(text)) return false;
    const search_line back = parse_search_line(text);
    if (blacklisted) return back.kind == search_line::form::blacklist && back.name == entry.effect->lower_name;
    if (back.kind != search_line::form::favourite || back.name != entry.effect->lower_name) return false;
    const std::string key_back = back.has_alias ? back.alias : entry.effect->lower_name;
    // The reader lower-cases aliases, so a key in mixed case still passes and comes back in lower
    // case.
    if (key_back != kdsdk::to_lower(written_key(entry))) return false;
    // The reader takes an empty override name as no override, so an override whose name is
    // empty would come back missing.
    if (entry.override_effect && back.override_name.empty()) return false;
    // An override named "Glow " with a blank at its end fails here, as it reads back as "glow".
    const std::string override_back = entry.override_effect ? entry.override_effect->lower_name : std::string();
    return back.override_name == override_back;
}

bool shortcut_line_carries(const EffectListEntry& slot) {
    if (!slot.effect) return false;
    const std::string text = shortcut_line_for(slot);
    if (!no_line_break_or_zero(text)) return false;
    const shortcut_line back = parse_shortcut_line(text);
    // Both names are trimmed because the shortcuts index is too, so blanks at their ends do no
    // harm. The label "a=b" fails, because it comes back as "a".
    return back.valid && back.label == kdsdk::trim(slot.key) && back.name == kdsdk::trim(slot.effect->lower_name);
}

std::string search_file_text(const std::vector<EffectListEntry>& blacklist,
                             const std::vector<EffectListEntry>& favourites) {
    std::string text;
    for (const EffectListEntry& e : blacklist) {
        if (search_line_carries(e, true)) text += search_line_for(e, true) + "\n";
    }
    for (const EffectListEntry& e : favourites) {
        if (search_line_carries(e, false)) text += search_line_for(e, false) + "\n";
    }
    return text;
}

std::string shortcuts_file_text(const std::vector<EffectListEntry>& slots) {
    std::string text;
    for (const EffectListEntry& s : slots) {
        // An empty slot writes no line, so gaps close on reload: entries in slots 0 and 2 come
        // back in slots 0 and 1.
        if (s.effect && shortcut_line_carries(s)) text += shortcut_line_for(s) + "\n";
    }
    return text;
}

void load_search_file(std::vector<EffectListEntry>& blacklist, std::vector<EffectListEntry>& favourites,
                      const std::vector<EffectEntry>& effects, const kdsdk::file_path& folder) {
    // Cleared before the folder is tested, so an empty path gives empty lists rather than the old
    // ones.
    blacklist.clear();
    favourites.clear();
    if (folder.empty()) return;
    parse_search_text(read_list_file(folder.append(search_file_name)), effects, blacklist, favourites);
}

void load_shortcuts_file(std::vector<EffectListEntry>& slots, const std::vector<EffectEntry>& effects,
                         const kdsdk::file_path& folder) {
    // The size set here is the limit parse_shortcuts_text fills up to; lines beyond it are
    // ignored.
    slots.assign(shortcut_slot_count, EffectListEntry{});
    if (folder.empty()) return;
    parse_shortcuts_text(read_list_file(folder.append(shortcuts_file_name)), effects, slots);
}

void save_effect_lists(const std::vector<EffectListEntry>& blacklist, const std::vector<EffectListEntry>& favourites,
                       const std::vector<EffectListEntry>& slots, const kdsdk::file_path& folder) {
    if (folder.empty()) return;
    write_list_file(folder.append(search_file_name), search_file_text(blacklist, favourites));
    write_list_file(folder.append(shortcuts_file_name), shortcuts_file_text(slots));
}

}  // namespace quorix
