// The catalogue's portable parts: the preset scan, the installed-effect rules, the key and path
// bookkeeping across builds, and the folder rules for the host and user presets.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/text.h"
#include "plugin/core/effect_catalogue.h"

using namespace qx_test;
using quorix::EffectEntry;

namespace {

void touch(const scratch_folder& dir, const std::string& relative) {
    const auto p = dir.at(relative);
    std::filesystem::create_directories(p.parent_path());
    write_bytes(p, text_bytes("preset"));
}

std::string names(const std::vector<EffectEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += (out.empty() ? "" : ",") + e.name;
    return out;
}

}  // namespace

TEST(PresetScan, FindsLowerCaseFfxFilesInEveryFolderBreadthFirst) {
    scratch_folder dir;
    touch(dir, "Presets/Top.ffx");
    touch(dir, "Presets/Decoy.FFX");  // capital extension: not a preset
    touch(dir, "Presets/Backup.ffx.bak");
    touch(dir, "Presets/notes.txt");
    touch(dir, "Presets/Dotted.Name.ffx");
    touch(dir, "Presets/Backgrounds/Grid.ffx");
    touch(dir, "Presets/Backgrounds/Deep/Deeper/Stars.ffx");
    touch(dir, "Presets/Text/Typewriter.ffx");
    std::filesystem::create_directories(dir.at("Presets/Folder.ffx"));  // a folder, not a file
    std::filesystem::create_directories(dir.at("Presets/Empty"));

    std::vector<EffectEntry> entries;
    std::vector<std::string> paths;
    quorix::catalogue_builder builder(entries, paths);
    builder.add_preset_folder(dir.path("Presets"));

    ASSERT_EQ(entries.size(), 5u) << names(entries);
    ASSERT_EQ(paths.size(), 5u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EffectEntry& e = entries[i];
        EXPECT_EQ(e.key, -static_cast<int>(i + 1));
        EXPECT_TRUE(e.is_preset);
        EXPECT_TRUE(e.applies_as_preset());
        EXPECT_EQ(e.preset_index(), i);
        EXPECT_EQ(e.category, "Animation Preset");
        EXPECT_EQ(e.lower_name, kdsdk::to_lower(e.name));
        // The path names the file the entry was made from.
        EXPECT_EQ(kdsdk::file_path(paths[i]).filename(false).to_string(), e.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(fs(kdsdk::file_path(paths[i])))) << paths[i];
    }
    // Breadth-first: the folder's own files, then each level below in turn.
    const auto depth = [&](const std::string& name) {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const EffectEntry& e) { return e.name == name; });
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    };
    EXPECT_LT(std::max(depth("Top"), depth("Dotted.Name")), std::min(depth("Grid"), depth("Typewriter")));
    EXPECT_LT(std::max(depth("Grid"), depth("Typewriter")), depth("Stars"));

    // A folder that does not exist adds nothing.
    builder.add_preset_folder(dir.path("Missing"));
    builder.add_preset_folder(kdsdk::file_path());
    EXPECT_EQ(entries.size(), 5u);
}

TEST(PresetScan, PathsOnlyGrowSoEveryKeyKeepsItsPath) {
    scratch_folder dir;
    touch(dir, "a/One.ffx");
    touch(dir, "b/One.ffx");  // the same name in two folders: two entries
    std::vector<std::string> paths;
    std::vector<EffectEntry> first, second;
    {
        quorix::catalogue_builder b(first, paths);
        b.add_preset_folder(dir.path("a"));
        b.add_preset_folder(dir.path("b"));
    }
    {
        quorix::catalogue_builder b(second, paths);
        b.add_preset_folder(dir.path("a"));
        b.add_preset_folder(dir.path("b"));
    }
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(names(first), "One,One");
    EXPECT_EQ(first[0].key, -1);
    EXPECT_EQ(first[1].key, -2);
    EXPECT_EQ(second[0].key, -3);
    EXPECT_EQ(second[1].key, -4);
    EXPECT_EQ(paths[0], paths[2]);
    EXPECT_EQ(paths[1], paths[3]);
    EXPECT_NE(paths[0], paths[1]);
    for (const auto& e : second) EXPECT_EQ(paths[e.preset_index()], paths[e.preset_index() - 2]);
}

TEST(InstalledEffects, CategoryRules) {
    std::vector<EffectEntry> entries;
    std::vector<std::string> paths;
    scratch_folder dir;
    touch(dir, "p/Fade In.ffx");
    quorix::catalogue_builder b(entries, paths);
    b.add_preset_folder(dir.path("p"));
    b.add_installed_effect(5, "Old Blur", "_Obsolete");      // retired: left out
    b.add_installed_effect(6, "Kept", "_Obsolete Effects");  // merely starts so: listed
    b.add_installed_effect(7, "FADE IN", "");                // a preset of that name exists
    b.add_installed_effect(8, "Wiggle", "");                 // listed as an animation preset
    b.add_installed_effect(9, "wiggle", "");                 // a second one of that name
    b.add_installed_effect(10, "Fade In", "Transition");     // with a category: never a duplicate
    b.add_installed_effect(11, "Wiggle", "Distort");
    b.add_installed_effect(12, "Caf\xE9", "Stylize");  // ANSI text becomes UTF-8

    ASSERT_EQ(names(entries), "Fade In,Kept,Wiggle,Fade In,Wiggle," + kdsdk::ansi_to_utf8("Caf\xE9"));
    EXPECT_EQ(entries[1].key, 6);
    EXPECT_EQ(entries[1].category, "_Obsolete Effects");
    EXPECT_EQ(entries[2].key, 8);
    EXPECT_EQ(entries[2].category, "Animation Preset");
    EXPECT_TRUE(entries[2].is_preset);
    EXPECT_FALSE(entries[2].applies_as_preset());  // applied through its host key
    EXPECT_EQ(entries[3].key, 10);
    EXPECT_FALSE(entries[3].is_preset);
    EXPECT_EQ(entries[4].category, "Distort");
    EXPECT_EQ(entries[5].lower_name, kdsdk::to_lower(entries[5].name));
}

TEST(PresetFolders, HostPresetsSitBesideTheExecutable) {
    const kdsdk::file_path exe("C:/Program Files/Adobe/Adobe After Effects CC 2018/Support Files/AfterFX.exe");
    EXPECT_EQ(quorix::presets_folder_beside(exe),
              kdsdk::file_path("C:/Program Files/Adobe/Adobe After Effects CC 2018/Support Files/Presets"));
}

TEST(PresetFolders, UserPresetsFolderByVersionIndex) {
    const kdsdk::file_path exe("C:/Program Files/Adobe/Adobe After Effects 2020/Support Files/AfterFX.exe");
    const char* expected[] = {"After Effects CC 2018", "After Effects CC 2017", "After Effects CC 2015",
                              "After Effects CC 2014", "After Effects CC",      "After Effects CS6",
                              "After Effects CS5",     "After Effects 2020"};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(quorix::user_presets_version_folder(index, exe), expected[index]) << index;
    EXPECT_EQ(quorix::user_presets_folder(kdsdk::file_path("D:/Docs"), 0, exe),
              kdsdk::file_path("D:/Docs/Adobe/After Effects CC 2018/User Presets"));

    // Any name is cut by six characters; one shorter than that cannot be.
    EXPECT_EQ(quorix::user_presets_version_folder(7, kdsdk::file_path("C:/x/Beta 7 Test/bin/host.exe")), " Test");
    EXPECT_EQ(quorix::user_presets_version_folder(7, kdsdk::file_path("C:/x/Adobe!/bin/host.exe")), "");
    EXPECT_THROW(quorix::user_presets_version_folder(7, kdsdk::file_path("C:/x/Ae/bin/host.exe")), std::runtime_error);
    EXPECT_THROW(quorix::user_presets_version_folder(7, kdsdk::file_path("host.exe")), std::runtime_error);
    // Known versions never look at the installation.
    EXPECT_EQ(quorix::user_presets_version_folder(4, kdsdk::file_path("host.exe")), "After Effects CC");
}

// The catalogue is built by several builders in turn (host presets, installed effects, user
// presets); the duplicate test sees every preset already listed, and keeps seeing the presets
// its own builder scans after its first test.
TEST(InstalledEffects, DuplicateTestSeesPresetsOfEarlierBuildersAndLaterScans) {
    std::vector<EffectEntry> entries;
    std::vector<std::string> paths;
    scratch_folder dir;
    touch(dir, "host/Fade In.ffx");
    touch(dir, "user/Sub/Slide.ffx");
    quorix::catalogue_builder(entries, paths).add_preset_folder(dir.path("host"));

    quorix::catalogue_builder b(entries, paths);
    b.add_installed_effect(1, "fade in", "");  // listed by the host scan's builder
    b.add_installed_effect(2, "Glow", "");
    b.add_preset_folder(dir.path("user"));
    b.add_installed_effect(3, "SLIDE", "");  // scanned after the first test
    b.add_installed_effect(4, "glow", "");

    EXPECT_EQ(names(entries), "Fade In,Glow,Slide");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(entries[2].key, -2);
    EXPECT_EQ(kdsdk::file_path(paths[1]), dir.path("user/Sub/Slide.ffx"));
}
