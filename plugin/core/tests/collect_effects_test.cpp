// The catalogue and the settings of the first-time set-up, built through the simulated host:
// installed effects from its effect suite, presets from a host installation laid out on disk
// and from the user presets folder of each host version.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "plugin/core/effect_catalogue.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/version_gate.h"
#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"

using namespace qx_test;
using quorix::EffectEntry;

namespace {

// The trace of one palette request while there is no palette window.
const std::string palette_request = "Quorix: shortcut: the palette is asked for";

std::string describe(const std::vector<EffectEntry>& entries) {
    std::string out;
    for (const auto& e : entries)
        out += (out.empty() ? "" : " | ") + std::to_string(e.key) + " " + e.name + " [" + e.category + "]";
    return out;
}

std::string dump(const aesim::host& h) {
    std::string out;
    for (const auto& r : h.log()) out += r.to_string() + "\n";
    return out;
}

// Keeps the plug-in's folders inside a scratch folder: Documents, both application-data
// folders and the host's executable, installed as ...\Adobe After Effects 2020\Support Files.
class HostCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, dir_.path("docs"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, dir_.path("local"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, dir_.path("common"));
        install("Adobe After Effects 2020");
    }
    void TearDown() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
        quorix::testing_override_host_executable({});
    }

    // Moves the host's executable into install_folder\Support Files.
    void install(const std::string& install_folder) {
        executable_ = dir_.at("programs/" + install_folder + "/Support Files/host.exe");
        std::filesystem::create_directories(executable_.parent_path());
        quorix::testing_override_host_executable(kd(executable_));
    }
    void host_presets(const std::vector<std::string>& files) {
        aesim::lay_out_files(executable_.parent_path() / "Presets", files);
    }
    void user_presets(const std::string& version_folder, const std::vector<std::string>& files) {
        aesim::lay_out_files(dir_.at("docs/Adobe/" + version_folder + "/User Presets"), files);
    }

    // The user's own settings file, with the capture folder inside the scratch folder.
    void save_user_settings(quorix::EffectsSettings s) {
        s.capture_folder = kd(dir_.at("captures")).to_string();
        std::filesystem::create_directories(dir_.at("local/Keldane"));
        quorix::save_settings_file(s, {}, {}, {}, dir_.path("local/Keldane"), false);
    }
    // Holds the keys for one idle call and lets go for the next: how often the palette was
    // asked for in between.
    static long palette_requests(aesim::host& h, quorix::EffectsPopup& popup, const std::vector<int>& keys) {
        const std::size_t before = h.traces().size();
        h.set_keys(keys);
        popup.on_idle();
        h.set_keys({});
        popup.on_idle();
        // Each press on its own: a palette left open would make the next press hide it.
        if (popup.palette() && popup.palette()->is_shown()) popup.palette()->show(false);
        const auto t = h.traces();
        return static_cast<long>(std::count(t.begin() + static_cast<std::ptrdiff_t>(before), t.end(), palette_request));
    }

    scratch_folder dir_;
    std::filesystem::path executable_;
};

aesim::host_config with_effects() {
    aesim::host_config c;
    c.installed_effects = {
        {"Gaussian Blur", "Blur & Sharpen"},
        {"Old Blur", "_Obsolete"},
        {"Fade In", ""},  // a host preset of this name exists
        {"Wiggle", ""},   // listed as an animation preset
        {"Tint", "Color Correction"},
        {"Kept", "_Obsolete Stuff"},
    };
    return c;
}

}  // namespace

TEST_F(HostCatalogue, OrderKeysAndPathsOfOneBuildAndTheNext) {
    host_presets({"Fade In.ffx", "Decoy.FFX", "readme.txt", "Text/Deep/Typewriter.ffx"});
    user_presets("After Effects CC 2018", {"Fade In.ffx", "Mine/Glow.ffx"});
    user_presets("After Effects CC 2017", {"Elsewhere.ffx"});
    aesim::host h(with_effects());
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);

    std::vector<EffectEntry> first;
    popup.collect_effects(first);
    const auto key = [](std::size_t i) { return std::to_string(aesim::installed_effect_key(i)); };
    EXPECT_EQ(describe(first), "-1 Fade In [Animation Preset] | -2 Typewriter [Animation Preset] | " + key(0) +
                                   " Gaussian Blur [Blur & Sharpen] | " + key(3) + " Wiggle [Animation Preset] | " +
                                   key(4) + " Tint [Color Correction] | " + key(5) +
                                   " Kept [_Obsolete Stuff] | "
                                   "-3 Fade In [Animation Preset] | -4 Glow [Animation Preset]");
    const auto& paths = popup.preset_paths();
    ASSERT_EQ(paths.size(), 4u);
    const std::filesystem::path presets = executable_.parent_path() / "Presets";
    const std::filesystem::path mine = dir_.at("docs/Adobe/After Effects CC 2018/User Presets");
    EXPECT_EQ(paths[0], kd(presets / "Fade In.ffx").to_string());
    EXPECT_EQ(paths[1], kd(presets / "Text" / "Deep" / "Typewriter.ffx").to_string());
    EXPECT_EQ(paths[2], kd(mine / "Fade In.ffx").to_string());
    EXPECT_EQ(paths[3], kd(mine / "Mine" / "Glow.ffx").to_string());
    for (const auto& e : first) {
        if (e.applies_as_preset()) {
            EXPECT_EQ(kdsdk::file_path(paths[e.preset_index()]).filename(false).to_string(), e.name);
        }
    }

    // A second build appends its own copies; the first build's keys still name theirs.
    std::vector<EffectEntry> second;
    popup.collect_effects(second);
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(second.front().key, -5);
    EXPECT_EQ(second.back().key, -8);
    EXPECT_EQ(paths[second.back().preset_index()], paths[3]);
    EXPECT_EQ(h.count("acquire", "AEGP Effect Suite 3"), 2u);
    EXPECT_EQ(h.count("call", "AEGP_GetNumInstalledEffects"), 2u);
    EXPECT_TRUE(h.unreleased().empty()) << dump(h);
}

TEST_F(HostCatalogue, EachVersionIndexReadsItsOwnUserPresetsFolder) {
    const char* folders[] = {"After Effects CC 2018", "After Effects CC 2017", "After Effects CC 2015",
                             "After Effects CC 2014", "After Effects CC",      "After Effects CS6",
                             "After Effects CS5",     "After Effects 2020"};
    for (int i = 0; i < 8; ++i) user_presets(folders[i], {std::string("Only In ") + std::to_string(i) + ".ffx"});
    aesim::host h(aesim::host_config{});
    for (int index = 0; index < 8; ++index) {
        quorix::EffectsPopup popup(h.basic_suite(), 3, index);
        std::vector<EffectEntry> entries;
        popup.collect_effects(entries);
        EXPECT_EQ(describe(entries), std::string("-1 Only In ") + std::to_string(index) + " [Animation Preset]")
            << index;
    }
    EXPECT_TRUE(h.unreleased().empty());
}

TEST_F(HostCatalogue, AVersionFolderNameTooShortFailsTheBuildAndAppendsNothing) {
    install("Ae");
    host_presets({"Fade In.ffx"});
    aesim::host h(with_effects());
    quorix::EffectsPopup popup(h.basic_suite(), 3, quorix::version_index_other);
    std::vector<EffectEntry> entries{EffectEntry{}};
    EXPECT_THROW(popup.collect_effects(entries), std::runtime_error);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(popup.preset_paths().empty());
    EXPECT_TRUE(h.unreleased().empty()) << dump(h);
    // The same host at a known version needs no installation name.
    quorix::EffectsPopup known(h.basic_suite(), 3, 1);
    known.collect_effects(entries);
    EXPECT_EQ(entries.size(), 5u) << describe(entries);
}

TEST_F(HostCatalogue, HostAnswersThatFailAreTakenAsTheyCome) {
    aesim::host_config config = with_effects();
    config.failing_calls["AEGP_GetEffectName"] = 1;  // the first name cannot be read
    config.failing_calls["AEGP_GetEffectCategory"] = 1;
    aesim::host h(config);
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    std::vector<EffectEntry> entries;
    popup.collect_effects(entries);
    // The first effect comes back nameless, in no category, hence as a preset.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].key, aesim::installed_effect_key(0));
    EXPECT_EQ(entries[0].name, "");
    EXPECT_TRUE(entries[0].is_preset);
    EXPECT_EQ(entries.size(), 5u) << describe(entries);

    // A walk that cannot go on stops instead of repeating the first effect.
    h.set_failing("AEGP_GetNextInstalledEffect", 1);
    popup.collect_effects(entries);
    EXPECT_TRUE(entries.empty()) << describe(entries);

    // Without the effect suite there is no catalogue: the build fails as a whole.
    h.set_failing("AEGP Effect Suite 3", std::nullopt);
    EXPECT_THROW(popup.collect_effects(entries), std::exception);
    EXPECT_TRUE(h.unreleased().empty()) << dump(h);
}

TEST_F(HostCatalogue, SetUpReadsTheUsersSettingsAndHoldsTheCatalogue) {
    host_presets({"Grid.ffx"});
    const std::string capture = kd(dir_.at("my captures/frames")).to_string();
    {
        quorix::EffectsSettings s;
        s.shortcut = 2;
        s.color_scheme = 1;
        s.capture_folder = capture;
        std::filesystem::create_directories(dir_.at("local/Keldane"));
        quorix::save_settings_file(s, {}, {}, {}, dir_.path("local/Keldane"), false);
        std::filesystem::remove_all(dir_.at("my captures"));
    }
    aesim::host h(with_effects());
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    EXPECT_EQ(popup.settings().shortcut, 2);
    EXPECT_EQ(popup.settings().color_scheme, 1);
    EXPECT_EQ(popup.settings().capture_folder, capture);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.at("my captures/frames")));
    EXPECT_EQ(popup.effects().size(), 6u) << describe(popup.effects());
    EXPECT_EQ(popup.effects().front().name, "Grid");
    EXPECT_TRUE(h.boxes().empty());
    EXPECT_TRUE(h.unreleased().empty());
}

using HostCatalogueInRegistry = HostCatalogue;

TEST_F(HostCatalogueInRegistry, SetUpFallsBackToTheMachineWideSettings) {
    const std::string gone = kd(dir_.at("nowhere/captures")).to_string();
    quorix::EffectsSettings s;
    s.shortcut = 3;
    s.capture_folder = gone;
    std::filesystem::create_directories(dir_.at("common/Keldane"));
    quorix::save_settings_file(s, {}, {}, {}, dir_.path("common/Keldane"), false);
    std::filesystem::remove_all(dir_.at("nowhere"));

    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    EXPECT_EQ(popup.settings().shortcut, 3);
    // The machine-wide file names a folder that does not exist here: the default stays.
    EXPECT_EQ(popup.settings().capture_folder, quorix::EffectsSettings{}.capture_folder);
    EXPECT_FALSE(std::filesystem::exists(dir_.at("nowhere")));
    EXPECT_TRUE(std::filesystem::is_directory(fs(kdsdk::file_path(popup.settings().capture_folder))));
    // The user's folder is made, and the palette leaves a file of the user's own holding the
    // record as it was loaded.
    EXPECT_TRUE(std::filesystem::is_directory(dir_.at("local/Keldane")));
    quorix::EffectsSettings written;
    quorix::read_settings_file(dir_.path("local/Keldane/effects_settings"), written, false);
    EXPECT_EQ(written.shortcut, 3);
    EXPECT_EQ(written.capture_folder, quorix::EffectsSettings{}.capture_folder);
}

using HostCatalogueOnDesktop = HostCatalogue;

TEST_F(HostCatalogueOnDesktop, FailedSetUpIsShownOnceAndRetriedWithoutGrowingThePresetPaths) {
    install("Ae");
    host_presets({"Fade In.ffx", "Grid.ffx"});
    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, quorix::version_index_other);
    popup.on_idle();
    popup.on_idle();
    popup.on_idle();
    EXPECT_FALSE(popup.set_up());
    ASSERT_EQ(h.boxes().size(), 1u) << dump(h);
    EXPECT_EQ(h.boxes()[0].title, "Quorix exception");
    EXPECT_NE(h.boxes()[0].text.find("\"Ae\""), std::string::npos) << h.boxes()[0].text;
    EXPECT_TRUE(popup.preset_paths().empty());
    EXPECT_TRUE(popup.effects().empty());
    EXPECT_TRUE(h.unreleased().empty());
}

TEST_F(HostCatalogueOnDesktop, SetUpPollsTheShortcutChosenInTheSettings) {
    quorix::EffectsSettings s;
    s.shortcut = 1;  // Shift+Space
    save_user_settings(s);

    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    ASSERT_TRUE(h.set_foreground(aesim::window_role::main));
    const auto press = [&](std::vector<int> keys) { return palette_requests(h, popup, keys); };
    EXPECT_EQ(press({VK_LCONTROL, VK_SPACE}), 0);
    EXPECT_EQ(press({VK_LSHIFT, VK_SPACE}), 1);
}

TEST_F(HostCatalogueOnDesktop, CustomShortcutFiresOnItsExactModifiersOnly) {
    quorix::EffectsSettings s;
    s.shortcut = 4;  // the custom shortcut: Ctrl+K
    s.custom_key = 'K';
    s.custom_ctrl = 1;
    s.custom_key_name = "K";
    save_user_settings(s);

    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    ASSERT_TRUE(h.set_foreground(aesim::window_role::main));
    const auto press = [&](std::vector<int> keys) { return palette_requests(h, popup, keys); };
    EXPECT_EQ(press({VK_LCONTROL, 'K'}), 1);
    EXPECT_EQ(press({VK_LCONTROL, VK_LSHIFT, 'K'}), 0);
    EXPECT_EQ(press({VK_LCONTROL, VK_SPACE}), 0);
    EXPECT_EQ(press({VK_RCONTROL, 'K'}), 1);
}

TEST_F(HostCatalogueOnDesktop, AChangedShortcutTakesEffectOnTheNextIdleCall) {
    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    ASSERT_TRUE(h.set_foreground(aesim::window_role::main));
    const auto press = [&](std::vector<int> keys) { return palette_requests(h, popup, keys); };
    EXPECT_EQ(press({VK_LCONTROL, VK_SPACE}), 1);
    // As the preferences or the panel's "shortcut" command change the live record.
    popup.settings().shortcut = 1;
    EXPECT_EQ(press({VK_LCONTROL, VK_SPACE}), 0);
    EXPECT_EQ(press({VK_LSHIFT, VK_SPACE}), 1);
    popup.settings().shortcut = 4;
    popup.settings().custom_key = 'K';
    popup.settings().custom_alt = 1;
    EXPECT_EQ(press({VK_LSHIFT, VK_SPACE}), 0);
    EXPECT_EQ(press({VK_LMENU, 'K'}), 1);
}

// Names reach the catalogue and its trace with every character: an effect's name comes in the
// host's code page, a preset's from its file name, and the trace carries both to the host.
TEST_F(HostCatalogue, FrenchAndJapaneseNamesKeepTheirCharactersToTheTrace) {
    const std::string cafe = "Caf\xc3\xa9", japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
    host_presets({cafe + ".ffx"});
    user_presets("After Effects CC 2018", {japanese + ".ffx"});
    aesim::host_config config;
    config.installed_effects = {{cafe, ""}, {cafe + " Noir", "Stylize"}};
    aesim::host h(config);
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up()) << dump(h);
    // The effect without a category has the preset's name: one entry, not two.
    const std::string noir_key = std::to_string(aesim::installed_effect_key(1));
    EXPECT_EQ(describe(popup.effects()), "-1 " + cafe + " [Animation Preset] | " + noir_key + " " + cafe +
                                             " Noir [Stylize] | -2 " + japanese + " [Animation Preset]");
    const auto t = h.traces();
    for (const std::string& line : {"Quorix: catalogue entry 0: key -1, \"" + cafe + "\" in \"Animation Preset\"",
                                    "Quorix: catalogue entry 2: key -2, \"" + japanese + "\" in \"Animation Preset\""})
        EXPECT_EQ(std::count(t.begin(), t.end(), line), 1) << line << "\n" << dump(h);
}
