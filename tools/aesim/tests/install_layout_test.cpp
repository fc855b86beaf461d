// The simulated host's installation: installed effects served by the effect suite, preset
// files laid out from the project file, and the user presets folder of each host version.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kdsdk/tests/support/scratch_folder.h"
#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"
#include "tools/aesim/project_file.h"

namespace {

TEST(HostEffects, WalkNamesAndCategoriesByKey) {
    aesim::host_config config;
    config.installed_effects = {
        {"Gaussian Blur", "Blur & Sharpen"}, {"Wiggle", ""}, {std::string(300, 'x'), "_Obsolete"}};
    aesim::host h(config);
    const void* table = nullptr;
    ASSERT_EQ(h.basic_suite()->AcquireSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion3, &table), AE_Err_NONE);
    const auto* fx = static_cast<const AEGP_EffectSuite3*>(table);
    AE_long n = 0;
    ASSERT_EQ(fx->AEGP_GetNumInstalledEffects(&n), AE_Err_NONE);
    EXPECT_EQ(n, 3);
    // Zero starts the walk. Each call passes the previous key and writes the next one into the
    // same variable, so after the loop key holds the last effect's key, which the end-of-walk
    // check below depends on.
    AEGP_InstalledEffectKey key = 0;
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(fx->AEGP_GetNextInstalledEffect(key, &key), AE_Err_NONE);
        // installed_effect_key turns a zero-based position into the key the suite hands out, so
        // code that passes a loop index as a key fails here.
        EXPECT_EQ(key, aesim::installed_effect_key(static_cast<std::size_t>(i)));
        EXPECT_NE(key, i);  // keys are not positions
        AE_char name[AEGP_MAX_NAME_SIZE], category[AEGP_MAX_NAME_SIZE];
        ASSERT_EQ(fx->AEGP_GetEffectName(key, name), AE_Err_NONE);
        ASSERT_EQ(fx->AEGP_GetEffectCategory(key, category), AE_Err_NONE);
        seen.push_back(std::string(name) + "|" + category);
    }
    EXPECT_EQ(seen[0], "Gaussian Blur|Blur & Sharpen");
    EXPECT_EQ(seen[1], "Wiggle|");
    EXPECT_EQ(seen[2], std::string(AEGP_MAX_NAME_SIZE - 1, 'x') + "|_Obsolete");  // cut to the buffer
    // 77 is a marker: stepping past the last effect must return an error and leave the output
    // untouched, not reset it to 0 or repeat a key.
    AEGP_InstalledEffectKey after = 77;
    EXPECT_EQ(fx->AEGP_GetNextInstalledEffect(key, &after), AE_Err_NOT_FOUND);
    EXPECT_EQ(after, 77);
    AE_char name[AEGP_MAX_NAME_SIZE];
    // A number that is no key gets AE_Err_PARAMETER, which keeps a bad argument apart from the
    // normal end of the walk.
    EXPECT_EQ(fx->AEGP_GetEffectName(1, name), AE_Err_PARAMETER);
    EXPECT_EQ(fx->AEGP_GetNextInstalledEffect(5, &after), AE_Err_PARAMETER);
    h.basic_suite()->ReleaseSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion3);
    EXPECT_TRUE(h.unreleased().empty());
}

// What a UTF-8 name becomes in the system code page, as the system converts it.
std::string in_code_page(const std::wstring& wide) {
    // The length is passed explicitly, so no terminator is converted or counted. An empty input
    // gives n = 0 and an empty string.
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    // The null default-character arguments leave the replacement to the system, and UTF-8 as the
    // code page requires them to be null.
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}

TEST(HostEffects, NamesAreHandedOutInTheSystemCodePage) {
    aesim::host_config config;
    // The configuration holds UTF-8 bytes. Expected values below go through in_code_page instead
    // of being spelled out, because the bytes depend on the machine's code page.
    config.installed_effects = {{"Caf\xc3\xa9", "Fl\xc3\xbb"}, {"\xe6\x97\xa5\xe6\x9c\xac", ""}};
    config.project_name = "R\xc3\xa9sum\xc3\xa9.aep";
    aesim::host h(config);
    const void* table = nullptr;
    ASSERT_EQ(h.basic_suite()->AcquireSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion3, &table), AE_Err_NONE);
    const auto* fx = static_cast<const AEGP_EffectSuite3*>(table);
    AE_char name[AEGP_MAX_NAME_SIZE], category[AEGP_MAX_NAME_SIZE];
    ASSERT_EQ(fx->AEGP_GetEffectName(aesim::installed_effect_key(0), name), AE_Err_NONE);
    ASSERT_EQ(fx->AEGP_GetEffectCategory(aesim::installed_effect_key(0), category), AE_Err_NONE);
    EXPECT_EQ(std::string(name), in_code_page(L"Caf\u00e9"));
    EXPECT_EQ(std::string(category), in_code_page(L"Fl\u00fb"));
    // This count covers the whole log, so it has to be checked before the second effect's name is
    // asked for.
    EXPECT_EQ(h.count("host", "code page"), 0u);
    // A name the code page cannot hold arrives as the system replaces it, and the log says so.
    ASSERT_EQ(fx->AEGP_GetEffectName(aesim::installed_effect_key(1), name), AE_Err_NONE);
    EXPECT_EQ(std::string(name), in_code_page(L"\u65e5\u672c"));
    // Code pages 932 (Shift-JIS) and 65001 (UTF-8) can encode both characters, so nothing is
    // replaced there and no log entry is expected.
    if (GetACP() != 932 && GetACP() != 65001) EXPECT_EQ(h.count("host", "code page"), 1u);
    h.basic_suite()->ReleaseSuite(kAEGPEffectSuite, kAEGPEffectSuiteVersion3);

    // The project name takes the same conversion. The table variable is reused, so fx must not be
    // called from here on: its suite has been released.
    ASSERT_EQ(h.basic_suite()->AcquireSuite(kAEGPProjSuite, kAEGPProjSuiteVersion8, &table), AE_Err_NONE);
    const auto* proj = static_cast<const AEGP_ProjSuite8*>(table);
    AEGP_ProjectH project = nullptr;
    ASSERT_EQ(proj->AEGP_GetProjectByIndex(0, &project), AE_Err_NONE);
    ASSERT_EQ(proj->AEGP_GetProjectName(project, name), AE_Err_NONE);
    EXPECT_EQ(std::string(name), in_code_page(L"R\u00e9sum\u00e9.aep"));
    h.basic_suite()->ReleaseSuite(kAEGPProjSuite, kAEGPProjSuiteVersion8);
}

TEST(HostInstall, ProjectFileCarriesEffectsAndPresetFiles) {
    std::string error;
    // In the raw string the JSON parser sees an escaped backslash, so the stored preset path holds
    // a single one, the same as the ordinary C++ literal it is compared with below.
    auto config = aesim::parse_project(R"({"aesim_project": 1,
        "installed_effects": [{"name": "Tint", "category": "Color Correction"}, {"name": "Wiggle"}],
        "host_presets": ["Backgrounds/Grid.ffx", "Top.ffx"],
        "user_presets": ["Mine\\Glow.ffx"]})",
                                       error);
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->installed_effects.size(), 2u);
    EXPECT_EQ(config->installed_effects[1].name, "Wiggle");
    EXPECT_EQ(config->installed_effects[1].category, "");
    // The parser keeps separators as written: a slash stays a slash and a backslash stays a
    // backslash.
    EXPECT_EQ(config->host_presets, (std::vector<std::string>{"Backgrounds/Grid.ffx", "Top.ffx"}));
    EXPECT_EQ(config->user_presets, (std::vector<std::string>{"Mine\\Glow.ffx"}));

    // The rejected projects cover a path that climbs out, a drive path, a rooted path, an empty
    // path component, a number in place of a path, an object in place of the effects array and a
    // number as an effect name.
    for (const char* bad :
         {R"({"aesim_project": 1, "host_presets": ["../escape.ffx"]})",
          R"({"aesim_project": 1, "host_presets": ["C:/abs.ffx"]})",
          R"({"aesim_project": 1, "user_presets": ["/abs.ffx"]})",
          R"({"aesim_project": 1, "user_presets": ["a//b.ffx"]})", R"({"aesim_project": 1, "user_presets": [3]})",
          R"({"aesim_project": 1, "installed_effects": {"name": "x"}})",
          R"({"aesim_project": 1, "installed_effects": [{"name": 5}]})"}) {
        EXPECT_FALSE(aesim::parse_project(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostInstall, UserPresetsFolderOfEachRelease) {
    // The install folder says 2020, yet 115 must still give "After Effects CC 2018": a version
    // with a fixed folder name is not overruled by the path.
    const std::filesystem::path exe = L"C:\\Program Files\\Adobe\\Adobe After Effects 2020\\Support Files\\AfterFX.exe";
    // Major 113 is the one that needs its minor number here: 113.5 is CC 2015 and 113.4 is CC
    // 2014.
    const struct {
        int major, minor;
        const char* folder;
    } cases[] = {
        {115, 0, "After Effects CC 2018"}, {114, 0, "After Effects CC 2017"}, {113, 5, "After Effects CC 2015"},
        {113, 4, "After Effects CC 2014"}, {112, 0, "After Effects CC"},      {111, 0, "After Effects CS6"},
        {17, 0, "After Effects CS5"},      {116, 0, "After Effects 2020"},
    };
    for (const auto& c : cases) {
        aesim::host_config config;
        config.major_version = c.major;
        config.minor_version = c.minor;
        EXPECT_EQ(aesim::user_presets_version_folder(config, exe).value_or("(none)"), c.folder) << c.major;
    }
    // Version 120 run from a folder that names no release has no presets folder, and the answer is
    // empty instead of a guess.
    aesim::host_config newer;
    newer.major_version = 120;
    EXPECT_FALSE(aesim::user_presets_version_folder(newer, L"C:\\tools\\aesim\\aesim.exe"));
}

TEST(HostInstall, LaysOutOnlyFilesInsideItsFolder) {
    const qx_test::scratch_folder dir;
    const auto& root = dir.root();
    // The result counts files made, not names given: of these four, the path that climbs out and
    // the empty name are skipped, which leaves 2. Missing folders such as Deep/er are created on
    // the way.
    const std::size_t made = aesim::lay_out_files(root / "Presets", {"Top.ffx", "Deep/er/Grid.ffx", "../out.ffx", ""});
    EXPECT_EQ(made, 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "Presets" / "Deep" / "er" / "Grid.ffx"));
    // This is where "../out.ffx" would land if it were resolved from Presets.
    EXPECT_FALSE(std::filesystem::exists(root / "out.ffx"));
}

}  // namespace

// Two runs in one installation: the second project has no presets of its own and must see
// none of the first one's; files aesim did not make are left alone and counted.
TEST(HostInstall, EachRunLaysOutExactlyItsProjectsPresets) {
    const qx_test::scratch_folder dir;
    const auto& root = dir.root();
    // No file is created at this path; it serves to locate the Presets folder beside it.
    const auto exe = root / "Adobe After Effects 2020" / "Support Files" / "aesim.exe";
    const auto docs = root / "docs";
    const auto presets = exe.parent_path() / "Presets";
    const auto user = docs / "Adobe" / "After Effects CC 2018" / "User Presets";
    // The folder has to exist first because std::ofstream creates no directories. The stream's own
    // block then closes the file before the first run looks at it.
    std::filesystem::create_directories(presets / "Mine");
    { std::ofstream(presets / "Mine" / "Own.ffx") << "a real preset"; }

    aesim::host_config first;
    first.host_presets = {"Backgrounds/Grid.ffx", "Top.ffx"};
    first.user_presets = {"Client/Logo.ffx"};
    std::ostringstream out1;
    aesim::lay_out_presets(first, exe, docs, out1);
    EXPECT_EQ(qx_test::tree(presets),
              (std::vector<std::string>{"Backgrounds/", "Backgrounds/Grid.ffx", "Mine/", "Mine/Own.ffx", "Top.ffx"}));
    EXPECT_EQ(qx_test::tree(user), (std::vector<std::string>{"Client/", "Client/Logo.ffx"}));

    // With no host presets, this run must delete both files of the first run and the emptied
    // Backgrounds folder, while Mine/Own.ffx survives. In the user folder Client/Logo.ffx gives
    // way to Other.ffx.
    aesim::host_config second;
    second.user_presets = {"Other.ffx"};
    std::ostringstream out2;
    aesim::lay_out_presets(second, exe, docs, out2);
    EXPECT_EQ(qx_test::tree(presets), (std::vector<std::string>{"Mine/", "Mine/Own.ffx"}));
    EXPECT_EQ(qx_test::tree(user), (std::vector<std::string>{"Other.ffx"}));
    // The clause about files left in place appears only where there are some: Own.ffx counts as 1
    // beside the host, and the user folder's line ends without it.
    EXPECT_EQ(out2.str(),
              "aesim: Presets beside the host: 0 preset file(s) laid out, 2 from an earlier run removed, "
              "1 file(s) aesim did not make left in place\n"
              "aesim: Documents\\Adobe\\After Effects CC 2018\\User Presets: 1 preset file(s) laid out, "
              "1 from an earlier run removed\n");
}
