// The settings record: defaults, the text of the custom shortcut, the file's exact records,
// reading by tag (short, long, unknown and repeated records) and the fallback rules.

#include <gtest/gtest.h>

#include <filesystem>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/timestamp.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/palette/tests/palette_fixture.h"

using namespace qx_test;
using quorix::EffectsSettings;

namespace {

// The eight bytes that open a settings file. The reader takes nothing from a file that is shorter
// or has a different first byte.
bytes header() { return bytes{'K', 'D', 'C', 'H', 'F', 0, 0, 1}; }

// Appends one record: the tag, the payload's length, then the payload. The length leaves out the
// eight bytes before it, so record(b, 2, i32(3)) adds 12 bytes and states a length of 4.
void record(bytes& b, std::uint32_t tag, const bytes& payload) {
    put32(b, tag);
    put32(b, static_cast<std::uint32_t>(payload.size()));
    append(b, payload);
}

// The cast to unsigned keeps the bits, so -1, the value for no custom key, becomes four bytes of
// 0xFF.
bytes i32(std::int32_t v) {
    bytes b;
    put32(b, static_cast<std::uint32_t>(v));
    return b;
}

bytes i64(std::int64_t v) {
    bytes b;
    put64(b, v);
    return b;
}

// Checks field by field, so a failure names the setting that was lost. A setting added to the file
// needs a line here too, or the round trip would not notice it missing.
void expect_same(const EffectsSettings& a, const EffectsSettings& b) {
    EXPECT_EQ(a.color_scheme, b.color_scheme);
    EXPECT_EQ(a.shortcut, b.shortcut);
    EXPECT_EQ(a.capture_folder, b.capture_folder);
    EXPECT_EQ(a.full_resolution, b.full_resolution);
    EXPECT_EQ(a.last_news_time, b.last_news_time);
    EXPECT_EQ(a.custom_key, b.custom_key);
    EXPECT_EQ(a.custom_ctrl, b.custom_ctrl);
    EXPECT_EQ(a.custom_alt, b.custom_alt);
    EXPECT_EQ(a.custom_shift, b.custom_shift);
    EXPECT_EQ(a.custom_win, b.custom_win);
    EXPECT_EQ(a.custom_key_name, b.custom_key_name);
}

}  // namespace

TEST(EffectsSettingsInRegistry, DefaultsAreTheDocumentedOnes) {
    // The default time is taken from the clock during construction. Reading the clock before and
    // after gives a range that holds even if the value moves on in between.
    const std::int64_t before = kdsdk::timer::get_current_microseconds() / 10'000'000;
    const EffectsSettings s;
    const std::int64_t after = kdsdk::timer::get_current_microseconds() / 10'000'000;
    EXPECT_EQ(s.color_scheme, 0);
    EXPECT_EQ(s.shortcut, 0);
    const kdsdk::file_path root = kdsdk::get_registry_path("", "");
    // Stops the test here, because comparing with a folder built on an empty root would prove
    // nothing.
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(s.capture_folder, root.append("Keldane/Quorix/Capture").to_string());
    EXPECT_FALSE(s.full_resolution);
    EXPECT_GE(s.last_news_time, before);
    EXPECT_LE(s.last_news_time, after);
    EXPECT_EQ(s.custom_key, -1);
    // The OR is 0 only if all four flags are 0.
    EXPECT_EQ(s.custom_ctrl | s.custom_alt | s.custom_shift | s.custom_win, 0);
    EXPECT_EQ(s.custom_key_name, "");
}

// Each set modifier puts its name and " + " in front of the key name. With no key name the
// separator stays at the end, as in "CTRL + SHIFT + ".
TEST(EffectsSettings, ShortcutTextListsTheSetModifiersInOrder) {
    const struct {
        int ctrl, alt, shift, win;
        const char* name;
        const char* text;
    } cases[] = {
        {1, 1, 1, 1, "K", "CTRL + ALT + SHIFT + WIN + K"},
        {0, 0, 0, 0, "K", "K"},
        {0, 0, 0, 0, "", ""},
        {0, 7, 0, -1, "F5", "ALT + WIN + F5"},  // any non-zero flag counts
        {1, 0, 1, 0, "", "CTRL + SHIFT + "},
    };
    for (const auto& c : cases) {
        // custom_key keeps its default of -1 in every case: the text depends on the key's name,
        // not on its code.
        EffectsSettings s;
        s.custom_ctrl = c.ctrl;
        s.custom_alt = c.alt;
        s.custom_shift = c.shift;
        s.custom_win = c.win;
        s.custom_key_name = c.name;
        EXPECT_EQ(s.shortcut_text(), c.text) << c.name;
    }
}

TEST(EffectsSettingsFile, FirstRunFileHoldsExactlyTheDefaultRecordsInOrder) {
    scratch_folder dir;
    EffectsSettings s;
    // Neither level of this folder exists yet, so finding it afterwards shows that the save
    // created the whole path.
    s.capture_folder = dir.path("not yet/Capture").to_string();
    s.last_news_time = 1'700'000'123;
    EXPECT_TRUE(quorix::save_settings_file(s, {}, {}, {}, dir.path(""), false));

    // The expected file is put together by hand and compared byte for byte, so a record that is
    // added, dropped, moved or resized fails the test.
    bytes expected = header();
    record(expected, 1, i32(0));
    record(expected, 2, i32(0));
    record(expected, 3, text_bytes(s.capture_folder));
    // The flag takes a single byte, unlike the four-byte numbers around it.
    record(expected, 4, bytes{0});
    record(expected, 5, i64(1'700'000'123));
    // An empty key name is still written, as a record of length 0. Tag 6 is left out of the
    // sequence.
    record(expected, 7, bytes{});
    record(expected, 8, i32(-1));
    // Tags 9 to 12 are the four modifier flags, from Ctrl at 9 to Win at 12.
    for (std::uint32_t tag = 9; tag <= 12; ++tag) record(expected, tag, i32(0));
    EXPECT_EQ(read_bytes(dir.at("effects_settings")), expected);
    // The capture folder is made with the settings, before any capture.
    EXPECT_TRUE(std::filesystem::is_directory(fs(kdsdk::file_path(s.capture_folder))));
    // Without write-lists no list file appears.
    EXPECT_FALSE(std::filesystem::exists(dir.at("effects_search.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.at("effects_shortcuts.txt")));
}

TEST(EffectsSettingsFile, WhatIsWrittenIsReadBack) {
    scratch_folder dir;
    for (int version : {0, 1}) {
        const EffectsSettings written = qx_palette::settings_version(version, dir.path("cap").to_string());
        quorix::save_settings_file(written, {}, {}, {}, dir.path(""), false);
        // Starts from the defaults on each round, so a value from the previous version cannot hide
        // a record that was not read.
        EffectsSettings read;
        quorix::read_settings_file(dir.path("effects_settings"), read, false);
        expect_same(read, written);
    }
}

TEST(EffectsSettingsFile, WriteListsAlsoWritesBothListFiles) {
    scratch_folder dir;
    const auto catalogue = qx_palette::sample_catalogue();
    std::vector<quorix::EffectListEntry> favourites{{"glow", &qx_palette::named(catalogue, 11), nullptr}};
    // Nine slots with only the first one filled. The empty ones add no lines to the shortcuts
    // file.
    std::vector<quorix::EffectListEntry> slots(9);
    slots[0] = {"B", &qx_palette::named(catalogue, 10), nullptr};
    quorix::save_settings_file(EffectsSettings{}, {}, favourites, slots, dir.path(""), true);
    // The entry's key is "glow", but the file gets the effect's own name, "Glow".
    EXPECT_EQ(read_bytes(dir.at("effects_search.txt")), text_bytes("Glow\n"));
    EXPECT_EQ(read_bytes(dir.at("effects_shortcuts.txt")), text_bytes("B = Gaussian Blur\n"));
}

TEST(EffectsSettingsFile, SaveAnswersWhetherTheFileWasWritten) {
    scratch_folder dir;
    EffectsSettings s;
    s.capture_folder = dir.path("cap").to_string();
    EXPECT_FALSE(quorix::save_settings_file(s, {}, {}, {}, kdsdk::file_path(), false)) << "no folder";
    // Saving does not create the folder it is given, though it does create the capture folder.
    EXPECT_FALSE(quorix::save_settings_file(s, {}, {}, {}, dir.path("absent"), false));
    // A folder in the way of the file: the save fails and the folder keeps what it holds.
    write_bytes(dir.folder("busy/effects_settings") / "inside", text_bytes("kept"));
    EXPECT_FALSE(quorix::save_settings_file(s, {}, {}, {}, dir.path("busy"), false));
    EXPECT_EQ(read_bytes(dir.at("busy/effects_settings/inside")), text_bytes("kept"));
    // Lists the whole folder, so a partly written or temporary file left by the failed save would
    // show up as well.
    EXPECT_EQ(tree(dir.at("busy")), (std::vector<std::string>{"effects_settings/", "effects_settings/inside"}));
}

TEST(EffectsSettingsFile, RecordsAreReadByTagWhateverTheirOrderAndLength) {
    scratch_folder dir;
    bytes file = header();
    record(file, 6, i32(99));                // never written, skipped
    record(file, 99, text_bytes("future"));  // unknown, skipped
    record(file, 1, bytes{1, 0});            // too short for an int: absent
    record(file, 2, i32(3));
    record(file, 2, i32(2));                                   // a later record of a tag wins
    record(file, 4, bytes{});                                  // too short for the flag: absent
    record(file, 5, bytes{1, 2, 3, 4, 5, 6, 7});               // too short for 64 bits: absent
    // The length is given because the string would otherwise end at the zero: 3 + 1 + 4 = 8
    // characters go into the file and only "Num" is read.
    record(file, 7, text_bytes(std::string("Num\0Lock", 8)));  // text up to the first zero
    // Numbers are stored with the lowest byte first, so 4B 00 00 00 reads as 0x4B and the two
    // bytes after it are ignored.
    record(file, 8, bytes{0x4B, 0, 0, 0, 0xEE, 0xEE});         // longer: its first four bytes
    record(file, 9, i32(1));
    record(file, 12, bytes{5, 0, 0});  // too short: absent
    // Placed last on purpose for the check: it is reached only if the reader steps over each odd
    // record by its stated length.
    record(file, 3, text_bytes("C:/Captures"));
    write_bytes(dir.at("effects_settings"), file);

    EffectsSettings s;
    // These values differ from the defaults, so a record treated as absent must leave them
    // standing; a reset to the default would be seen.
    s.color_scheme = 7;
    s.full_resolution = true;
    s.last_news_time = 42;
    s.custom_win = 3;
    quorix::read_settings_file(dir.path("effects_settings"), s, false);
    EXPECT_EQ(s.color_scheme, 7);
    EXPECT_EQ(s.shortcut, 2);
    EXPECT_TRUE(s.full_resolution);
    EXPECT_EQ(s.last_news_time, 42);
    EXPECT_EQ(s.custom_key_name, "Num");
    EXPECT_EQ(s.custom_key, 0x4B);
    EXPECT_EQ(s.custom_ctrl, 1);
    EXPECT_EQ(s.custom_win, 3);
    EXPECT_EQ(s.capture_folder, "C:/Captures");  // the user's own file: taken as it is
}

// Records that come before the damage are still taken and not rolled back; a header that does not
// match means nothing is taken.
TEST(EffectsSettingsFile, DamagedOrForeignFilesLeaveTheRecordAlone) {
    scratch_folder dir;
    bytes good = header();
    record(good, 2, i32(3));
    bytes cut = good;
    record(cut, 1, i32(1));
    // The file shrinks from 8 + 12 + 12 = 32 bytes to 30. The last record still claims 4 bytes of
    // payload but has 2, so the scheme stays 0 while the shortcut before it is read as 3.
    cut.resize(cut.size() - 2);  // the last record runs past the end
    bytes foreign = good;
    // One changed header byte in front of a valid record: the shortcut must stay 0.
    foreign[0] = 'X';
    const struct {
        const char* name;
        bytes content;
        int shortcut;
        int scheme;
    } cases[] = {
        {"empty", bytes{}, 0, 0},          {"header only", header(), 0, 0},         {"cut in a record", cut, 3, 0},
        {"foreign header", foreign, 0, 0}, {"short header", bytes{'K', 'D'}, 0, 0},
    };
    for (const auto& c : cases) {
        write_bytes(dir.at("effects_settings"), c.content);
        EffectsSettings s;
        // A copy of the same object, so the capture folder is compared with exactly what it held
        // before the read.
        const EffectsSettings defaults = s;
        quorix::read_settings_file(dir.path("effects_settings"), s, false);
        EXPECT_EQ(s.shortcut, c.shortcut) << c.name;
        EXPECT_EQ(s.color_scheme, c.scheme) << c.name;
        EXPECT_EQ(s.capture_folder, defaults.capture_folder) << c.name;
    }
    EffectsSettings s;
    quorix::read_settings_file(dir.path("missing"), s, false);
    EXPECT_EQ(s.shortcut, 0);
}

TEST(EffectsSettingsFile, UsersFileFirstThenTheMachineWideOne) {
    scratch_folder dir;
    const kdsdk::file_path user = dir.path("user"), common = dir.path("common");
    dir.folder("user");
    dir.folder("common");
    const auto put = [&](const char* folder) {
        // A header without records is enough, since the choice between the two files does not need
        // any settings in them.
        write_bytes(dir.at(std::string(folder) + "/effects_settings"), header());
    };

    auto c = quorix::choose_settings_file(user, common);
    // With neither file present the empty path is the answer, so a caller has to check for it
    // before reading.
    EXPECT_TRUE(c.path.empty());
    put("common");
    c = quorix::choose_settings_file(user, common);
    EXPECT_EQ(c.path, common.append("effects_settings"));
    EXPECT_TRUE(c.fallback);
    // Both files exist from here on, so this shows that the user's file wins and is not just the
    // only one found.
    put("user");
    c = quorix::choose_settings_file(user, common);
    EXPECT_EQ(c.path, user.append("effects_settings"));
    EXPECT_FALSE(c.fallback);
    // A system that names no user folder still finds the machine-wide file.
    c = quorix::choose_settings_file(kdsdk::file_path(), common);
    EXPECT_TRUE(c.fallback);
}

// The last argument of read_settings_file says that the file is the machine-wide one. Only then
// must the capture folder exist to be accepted; otherwise the reader's default stays.
TEST(EffectsSettingsFile, MachineWideCaptureFolderIsTakenOnlyWhenItExists) {
    scratch_folder dir;
    const std::string existing = dir.folder("shared captures").string();
    const std::string missing = dir.at("elsewhere/captures").string();
    for (const std::string& folder : {existing, missing}) {
        bytes file = header();
        record(file, 2, i32(1));
        // The path goes through file_path in the same way as wanted below, so both have the same
        // spelling and can be compared as text.
        record(file, 3, text_bytes(kdsdk::file_path(std::filesystem::path(folder).native()).to_string()));
        write_bytes(dir.at("effects_settings"), file);
        const std::string wanted = kdsdk::file_path(std::filesystem::path(folder).native()).to_string();

        EffectsSettings from_common;
        // Kept before the read, because the read may replace it.
        const std::string default_folder = from_common.capture_folder;
        quorix::read_settings_file(dir.path("effects_settings"), from_common, true);
        EXPECT_EQ(from_common.shortcut, 1);  // the other records are taken either way
        EXPECT_EQ(from_common.capture_folder, folder == existing ? wanted : default_folder);

        EffectsSettings from_user;
        quorix::read_settings_file(dir.path("effects_settings"), from_user, false);
        // The user's own file is believed even for the missing folder, where the machine-wide read
        // kept the default.
        EXPECT_EQ(from_user.capture_folder, wanted);
    }
}
