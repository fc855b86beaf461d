#pragma once
// The plug-in's one record of user settings and its file "effects_settings", a chunk file of
// these records (in the writer's order):
//   1 colour scheme (int32)       2 palette shortcut choice (int32)   3 capture folder (text)
//   4 full resolution (one byte)  5 last news visit (int64 seconds)   7 custom key name (text)
//   8 custom virtual key (int32)  9-12 custom Ctrl, Alt, Shift, Win flags (int32)
// Texts carry no terminating zero; readers stop at the first zero byte. Tag 6 is never
// written and, like any unknown tag, skipped by readers.

#include <cstdint>
#include <string>
#include <vector>

#include "kdsdk/file_path.h"
#include "plugin/palette/effect_lists.h"

namespace quorix {

inline constexpr const char* settings_file_name = "effects_settings";

enum settings_tag : std::uint32_t {
    tag_color_scheme = 1,
    tag_shortcut = 2,
    tag_capture_folder = 3,
    tag_full_resolution = 4,
    tag_last_news_time = 5,
    tag_custom_key_name = 7,
    tag_custom_key = 8,
    tag_custom_ctrl = 9,
    tag_custom_alt = 10,
    tag_custom_shift = 11,
    tag_custom_win = 12,
};

struct EffectsSettings {
    std::int32_t color_scheme = 0;  // 0 Dark, 1 Light
    // 0 Ctrl+Space, 1 Shift+Space, 2 Ctrl+Tab, 3 Shift+Tab, 4 the custom shortcut below.
    std::int32_t shortcut = 0;
    std::string capture_folder;  // UTF-8
    bool full_resolution = false;
    std::int64_t last_news_time = 0;  // seconds since 1970-01-01 UTC
    std::int32_t custom_key = -1;     // virtual-key code; -1 when none was recorded
    std::int32_t custom_ctrl = 0;
    std::int32_t custom_alt = 0;
    std::int32_t custom_shift = 0;
    std::int32_t custom_win = 0;
    std::string custom_key_name;

    // The defaults: the default capture folder, the news time set to now.
    EffectsSettings();

    // The custom shortcut as the user reads it: "CTRL + ALT + SHIFT + WIN + " (each when set)
    // followed by the key's name.
    std::string shortcut_text() const;
};

// The maker's machine-wide folder (else Documents) with Keldane/Quorix/Capture appended;
// empty when the system names neither.
std::string default_capture_folder();

// Writes folder/effects_settings with every record, creates the capture folder and, with
// write_lists, also writes both list files into folder. The file is replaced only when it was
// written whole; the answer says whether it was (nothing is shown to the user). The capture
// folder and the list files do not change the answer.
bool save_settings_file(const EffectsSettings& settings, const std::vector<EffectListEntry>& blacklist,
                        const std::vector<EffectListEntry>& favourites, const std::vector<EffectListEntry>& shortcuts,
                        const kdsdk::file_path& folder, bool write_lists);

// The settings file to read at start-up: the user's when it exists, else the machine-wide one
// (fallback set), else none (empty path).
struct settings_file_choice {
    kdsdk::file_path path;
    bool fallback = false;
};
settings_file_choice choose_settings_file(const kdsdk::file_path& user_folder, const kdsdk::file_path& common_folder);

// Reads the file record by record into settings by tag; a record too short for its field's
// type is taken as absent. From the fallback file a capture folder is taken only when that
// folder exists. A missing or foreign file leaves settings as they are.
void read_settings_file(const kdsdk::file_path& path, EffectsSettings& settings, bool from_fallback);

}  // namespace quorix
