#pragma once
// The palette's user lists and their two hand-editable text files:
//
//   "effects_search.txt"     favourites and blacklist, one per line (lower-cased before parsing):
//       name                  a favourite
//       name # other          a favourite whose choice applies `other` instead
//       -name                 blacklisted (no blank after the dash)
//       alias = name          a favourite found by typing the alias
//       alias = name # other  both
//   "effects_shortcuts.txt"  up to nine lines "label = name"; labels keep their case.
//
// Names match a catalogue entry's lower-case name exactly (shortcut names after trimming both);
// the first such entry in catalogue order is taken. Lines that fit no form or name nothing in
// the catalogue are dropped without a word, so the next save writes the lists without them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/file_path.h"
#include "plugin/core/effect_entry.h"

namespace quorix {

struct EffectListEntry {
    // Favourites: the alias, or the effect's lower-case name when there is none. Blacklist:
    // the effect's lower-case name. Shortcuts: the label on the shortcut button.
    std::string key;
    // Into the palette's catalogue; null only for an empty shortcut slot.
    const EffectEntry* effect = nullptr;
    // Favourites only: sent instead of effect when the favourite is chosen.
    const EffectEntry* override_effect = nullptr;
};

inline constexpr const char* search_file_name = "effects_search.txt";
inline constexpr const char* shortcuts_file_name = "effects_shortcuts.txt";
inline constexpr std::size_t shortcut_slot_count = 9;

// Clears both lists, then fills them from folder's search file (a missing file leaves them
// empty). The pointers point into effects.
void load_search_file(std::vector<EffectListEntry>& blacklist, std::vector<EffectListEntry>& favourites,
                      const std::vector<EffectEntry>& effects, const kdsdk::file_path& folder);
// Resets slots to nine empty slots, then fills them in order from folder's shortcuts file.
void load_shortcuts_file(std::vector<EffectListEntry>& slots, const std::vector<EffectEntry>& effects,
                         const kdsdk::file_path& folder);
// Writes both files into folder. Each file is replaced whole or not at all: a failed write
// leaves the old file. Aliases and labels are written with blanks at their ends trimmed, as
// the reader takes them. An entry whose line would still read back as something else (see
// search_line_carries) is left out rather than written wrong.
void save_effect_lists(const std::vector<EffectListEntry>& blacklist, const std::vector<EffectListEntry>& favourites,
                       const std::vector<EffectListEntry>& slots, const kdsdk::file_path& folder);

// -- the grammars, for the readers, the writers and their tests

void parse_search_text(std::string_view text, const std::vector<EffectEntry>& effects,
                       std::vector<EffectListEntry>& blacklist, std::vector<EffectListEntry>& favourites);
void parse_shortcuts_text(std::string_view text, const std::vector<EffectEntry>& effects,
                          std::vector<EffectListEntry>& slots);
std::string search_file_text(const std::vector<EffectListEntry>& blacklist,
                             const std::vector<EffectListEntry>& favourites);
std::string shortcuts_file_text(const std::vector<EffectListEntry>& slots);

// True when the line written for the entry reads back as the same entry, its alias or label
// trimmed: display names with "=", "#", a leading "-", a line break, a zero byte or blanks at
// either end can break the line's form (which of them do depends on where in the line the
// name stands), and an empty name reads as no name at all.
bool search_line_carries(const EffectListEntry& entry, bool blacklisted);
bool shortcut_line_carries(const EffectListEntry& slot);

}  // namespace quorix
