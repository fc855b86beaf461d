/*
 * Keeps the user's settings in a chunk file and chooses which copy of it to read. Saving writes
 * one tagged record per field, commits, then makes the capture folder and, on request, writes the
 * effect lists. Loading takes two calls: choose_settings_file picks a path and says whether it is
 * the fallback, and read_settings_file needs both answers. Reading overlays records on the
 * settings passed in, so a freshly constructed EffectsSettings supplies the value of a field whose
 * record is absent.
 */
#include "plugin/palette/effects_settings.h"

#include <cstring>

#include "kdsdk/chunk_file.h"
#include "kdsdk/files.h"
#include "kdsdk/timestamp.h"

namespace quorix {

namespace {

constexpr std::int64_t ticks_per_second = 10'000'000;  // the SDK clock counts 100-ns ticks

// Starts at the last byte and shifts each earlier one in below it, so the result does not depend
// on the host's byte order: 2C 01 00 00 gives 0x012C, 300. The result holds at most 8 bytes.
std::uint64_t load_le(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
    return v;
}

std::int32_t load_i32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(load_le(at, 4)));
}

// A zero byte ends the text early, so the 4 bytes 'A' 'B' 0 'C' give "AB"; without one the whole
// record is taken. An empty record skips the search and gives an empty string.
std::string load_text(const std::uint8_t* at, std::uint32_t length) {
    const char* bytes = reinterpret_cast<const char*>(at);
    const void* zero = length ? std::memchr(bytes, 0, length) : nullptr;
    return std::string(bytes, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : length);
}

bool write_int(kdsdk::chunk_file& file, std::uint32_t tag, std::int32_t value) {
    int v = value;
    return file.value(tag, v);
}

bool write_text(kdsdk::chunk_file& file, std::uint32_t tag, const std::string& value) {
    std::string v = value;
    return file.value(tag, v);
}

}  // namespace

// The clock value is divided as 100-ns ticks, whatever the function's name says: 25,000,000 ticks
// become 2 seconds, the fraction dropped.
EffectsSettings::EffectsSettings()
    : capture_folder(default_capture_folder()),
      last_news_time(kdsdk::timer::get_current_microseconds() / ticks_per_second) {}

// Each modifier brings its own " + ", so Ctrl and Shift with the key name F5 give "CTRL + SHIFT +
// F5", and no modifiers give the bare key name.
std::string EffectsSettings::shortcut_text() const {
    std::string text;
    if (custom_ctrl) text += "CTRL + ";
    if (custom_alt) text += "ALT + ";
    if (custom_shift) text += "SHIFT + ";
    if (custom_win) text += "WIN + ";
    return text + custom_key_name;
}

std::string default_capture_folder() {
    const kdsdk::file_path root = kdsdk::get_registry_path("", "");
    // A relative folder would land wherever the host's current folder is.
    if (root.empty()) return {};
    return root.append("Keldane/Quorix/Capture").to_string();
}

bool save_settings_file(const EffectsSettings& settings, const std::vector<EffectListEntry>& blacklist,
                        const std::vector<EffectListEntry>& favourites, const std::vector<EffectListEntry>& shortcuts,
                        const kdsdk::file_path& folder, bool write_lists) {
    if (folder.empty()) return false;
    bool saved = false;
    {
        // The chunk file replaces the old file on commit, and only when every record was
        // written: a failed or killed save leaves the previous file.
        kdsdk::chunk_file file(folder.append(settings_file_name), kdsdk::chunk_file::write_mode);
        write_int(file, tag_color_scheme, settings.color_scheme);
        write_int(file, tag_shortcut, settings.shortcut);
        write_text(file, tag_capture_folder, settings.capture_folder);
        const std::uint8_t flag = settings.full_resolution ? 1 : 0;
        file.write_chunk(tag_full_resolution, &flag, 1);
        std::uint8_t time[8];
        const auto news = static_cast<std::uint64_t>(settings.last_news_time);
        // Lowest byte first, the order load_le expects: 0x0102 is stored as 02 01 followed by six
        // zeros. Going through the unsigned type keeps a negative time's bits intact for the cast
        // back on reading.
        for (int i = 0; i < 8; ++i) time[i] = static_cast<std::uint8_t>(news >> (8 * i));
        file.write_chunk(tag_last_news_time, time, sizeof time);
        write_text(file, tag_custom_key_name, settings.custom_key_name);
        write_int(file, tag_custom_key, settings.custom_key);
        write_int(file, tag_custom_ctrl, settings.custom_ctrl);
        write_int(file, tag_custom_alt, settings.custom_alt);
        write_int(file, tag_custom_shift, settings.custom_shift);
        write_int(file, tag_custom_win, settings.custom_win);
        saved = file.commit();
    }
    kdsdk::make_dir(kdsdk::file_path(settings.capture_folder));
    // Runs after the block above has closed the settings file, and also when the commit failed, so
    // the lists are still written then.
    if (write_lists) save_effect_lists(blacklist, favourites, shortcuts, folder);
    return saved;
}

// The two files are never merged: once the user's file exists the machine-wide one is not looked
// at. An empty folder is skipped, since appending to it would give a relative path.
settings_file_choice choose_settings_file(const kdsdk::file_path& user_folder, const kdsdk::file_path& common_folder) {
    settings_file_choice choice;
    if (!user_folder.empty()) {
        const kdsdk::file_path user = user_folder.append(settings_file_name);
        if (kdsdk::get_file_info(user).exists) {
            choice.path = user;
            return choice;
        }
    }
    if (!common_folder.empty()) {
        const kdsdk::file_path common = common_folder.append(settings_file_name);
        if (kdsdk::get_file_info(common).exists) {
            choice.path = common;
            choice.fallback = true;
        }
    }
    return choice;
}

void read_settings_file(const kdsdk::file_path& path, EffectsSettings& settings, bool from_fallback) {
    if (path.empty()) return;
    kdsdk::chunk_file file(path, kdsdk::chunk_file::read_mode);
    // Tag 0 ends the loop, so it can't serve as a record's tag. Records may come in any order, and
    // if a tag occurs twice the later record wins.
    while (const std::uint32_t tag = file.read_next()) {
        const std::uint8_t* d = file.data();
        const std::uint32_t n = file.length();
        // A record shorter than its field is taken as absent, never read past its end.
        auto int_field = [&](std::int32_t& field) {
            // A longer record is accepted and its first 4 bytes are used.
            if (n >= 4) field = load_i32(d);
        };
        switch (tag) {
        case tag_color_scheme: int_field(settings.color_scheme); break;
        case tag_shortcut: int_field(settings.shortcut); break;
        case tag_capture_folder: {
            std::string folder = load_text(d, n);
            // The machine-wide file may name a folder of another machine or user.
            if (!from_fallback || kdsdk::get_file_info(kdsdk::file_path(folder)).exists)
                settings.capture_folder = std::move(folder);
            break;
        }
        case tag_full_resolution:
            if (n >= 1) settings.full_resolution = d[0] != 0;
            break;
        case tag_last_news_time:
            if (n >= 8) settings.last_news_time = static_cast<std::int64_t>(load_le(d, 8));
            break;
        case tag_custom_key_name: settings.custom_key_name = load_text(d, n); break;
        case tag_custom_key: int_field(settings.custom_key); break;
        case tag_custom_ctrl: int_field(settings.custom_ctrl); break;
        case tag_custom_alt: int_field(settings.custom_alt); break;
        case tag_custom_shift: int_field(settings.custom_shift); break;
        case tag_custom_win: int_field(settings.custom_win); break;
        default: break;  // tag 6 and anything newer
        }
    }
}

}  // namespace quorix
