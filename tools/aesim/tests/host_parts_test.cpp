// The simulated host's own parts: property lists, project files, step scripts, suite service
// and its bookkeeping.

#include <gtest/gtest.h>

#include "tools/aesim/host.h"
#include "tools/aesim/plugin_props.h"
#include "tools/aesim/project_file.h"
#include "tools/aesim/step_script.h"

namespace {

TEST(PluginProps, ReadsAWellFormedList)
{
    std::string error;
    auto props = aesim::parse_plugin_props(
        "AEPROPS 1\r\nkind=general\nname=Quorix\ncategory=Keldane\nentry_point=PluginMain\nfuture=x=y\n", error);
    ASSERT_TRUE(props) << error;
    EXPECT_EQ(props->get("kind"), "general");
    EXPECT_EQ(props->get("entry_point"), "PluginMain");
    EXPECT_EQ(props->get("future"), "x=y");
}

TEST(PluginProps, RefusesMalformedLists)
{
    const std::string full = "kind=general\nname=Q\ncategory=K\nentry_point=E\n";
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {full, "no signature"},
        {"AEPROPS 2\n" + full, "other version"},
        {"AEPROPS 1\nkind=general\nname=Q\ncategory=K\n", "no entry point"},
        {"AEPROPS 1\n" + full + "junk\n", "line without ="},
        {"AEPROPS 1\n" + full + "=value\n", "empty key"},
        {"AEPROPS 1\n" + full + std::string("x=\0y\n", 5), "zero byte"},
        {"AEPROPS 1\n" + full + "name=\xc3\xa9\n", "non-ASCII"},
        {"AEPROPS 1\n" + full + std::string(5000, 'a'), "too long"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_plugin_props(c.bytes, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(ProjectFile, ReadsEveryMemberAndIgnoresUnknownOnes)
{
    std::string error;
    auto config = aesim::parse_project(R"({
        "aesim_project": 1, "comment": "later members are ignored",
        "host": {"major_version": 113, "minor_version": 4, "plugin_id": 9,
                 "suppress_interactive_ui": true, "failing_calls": {"AEGP_GetMainHWND": 2, "X 1": null},
                 "installed_effects": []},
        "project": {"name": "Shot 12.aep", "bits_per_channel": 16}})",
                                       error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->major_version, 113);
    EXPECT_EQ(config->minor_version, 4);
    EXPECT_EQ(config->plugin_id, 9);
    EXPECT_TRUE(config->suppress_interactive_ui);
    EXPECT_EQ(config->failing_calls.at("AEGP_GetMainHWND"), 2);
    EXPECT_FALSE(config->failing_calls.at("X 1").has_value());
    EXPECT_TRUE(config->has_project);
    EXPECT_EQ(config->project_name, "Shot 12.aep");
    EXPECT_EQ(config->bits_per_channel, 16);
}

TEST(ProjectFile, DefaultsAndNoProject)
{
    std::string error;
    auto config = aesim::parse_project(R"({"aesim_project": 1, "project": null})", error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->major_version, aesim::host_config{}.major_version);
    EXPECT_FALSE(config->has_project);
}

TEST(ProjectFile, RefusesBadFiles)
{
    const char* cases[] = {
        "",
        "{\"aesim_project\": 1",                                  // truncated
        "[1, 2]",                                                 // not an object
        "{}",                                                     // no format version
        "{\"aesim_project\": 2}",                                 // a later format
        "{\"aesim_project\": \"1\"}",
        "{\"aesim_project\": 1, \"host\": []}",
        "{\"aesim_project\": 1, \"host\": {\"major_version\": \"115\"}}",
        "{\"aesim_project\": 1, \"host\": {\"major_version\": -1}}",
        "{\"aesim_project\": 1, \"host\": {\"major_version\": 1e30}}",
        "{\"aesim_project\": 1, \"host\": {\"suppress_interactive_ui\": 1}}",
        "{\"aesim_project\": 1, \"host\": {\"failing_calls\": [\"AEGP_GetMainHWND\"]}}",
        "{\"aesim_project\": 1, \"host\": {\"failing_calls\": {\"A\": -3}}}",
        "{\"aesim_project\": 1, \"project\": 5}",
        "{\"aesim_project\": 1, \"project\": {\"name\": 5}}",
        "{\"aesim_project\": 1, \"project\": {\"bits_per_channel\": 12}}",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_project(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(StepScript, ParsesEveryStep)
{
    std::string error;
    auto steps = aesim::parse_steps("# demo\n\nidle\nidle 20\nkeys ctrl Shift space 0x4B f5\nkeys\n"
                                    "foreground tool   # comment\nquit\n",
                                    error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 6u);
    EXPECT_EQ((*steps)[0].count, 1);
    EXPECT_EQ((*steps)[1].count, 20);
    EXPECT_EQ((*steps)[2].keys, (std::vector<int>{VK_LCONTROL, VK_LSHIFT, VK_SPACE, 0x4B, VK_F5}));
    EXPECT_TRUE((*steps)[3].keys.empty());
    EXPECT_EQ((*steps)[4].window, aesim::window_role::tool);
    EXPECT_EQ((*steps)[4].text, "foreground tool");
    EXPECT_EQ((*steps)[5].what, aesim::step::kind::quit);
}

TEST(StepScript, NamesTheBadLine)
{
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"idle\njump\n", "line 2"},        {"idle 0\n", "line 1"},      {"idle x\n", "line 1"},
        {"idle 1 2\n", "line 1"},          {"keys ctrl hyper\n", "line 1"},
        {"keys 0x100\n", "line 1"},        {"foreground\n", "line 1"},  {"foreground desk\n", "line 1"},
        {"\n\nquit now\n", "line 3"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_steps(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.script << " -> " << error;
    }
}

TEST(HostSuites, ServesExactlyTheListedSuites)
{
    aesim::host h(aesim::host_config{});
    const AE_BasicSuite* basic = h.basic_suite();
    for (const std::string& key : aesim::served_suites()) {
        const std::size_t space = key.rfind(' ');
        const std::string name = key.substr(0, space);
        const int version = std::stoi(key.substr(space + 1));
        const void* table = nullptr;
        EXPECT_EQ(basic->AcquireSuite(name.c_str(), version, &table), AE_Err_NONE) << key;
        EXPECT_NE(table, nullptr) << key;
        EXPECT_EQ(basic->ReleaseSuite(name.c_str(), version), AE_Err_NONE) << key;
    }
    EXPECT_EQ(aesim::served_suites().size(), 18u);
    const struct {
        const char* name;
        int version;
    } missing[] = {
        {"AEGP Utility Suite", 12}, {"AEGP Utility Suite", 9}, {"AEGP Register Suite", 5},
        {"AEGP Layer Suite", 6},    {"AEGP Proj Suite", 9},    {"aegp utility suite", 11},
        {"AEGP Command Suite", 1},  {"", 1},                   {nullptr, 11},
    };
    for (const auto& m : missing) {
        const void* table = nullptr;
        EXPECT_EQ(basic->AcquireSuite(m.name, m.version, &table), AE_Err_MISSING_SUITE) << m.version;
        EXPECT_EQ(table, nullptr);
    }
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(HostSuites, KeepsTrackOfUnreleasedAndUnbalancedSuites)
{
    aesim::host h(aesim::host_config{});
    const AE_BasicSuite* basic = h.basic_suite();
    const void* table = nullptr;
    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    EXPECT_EQ(h.unreleased(), (std::map<std::string, int>{{"AEGP Proj Suite 8", 2}}));
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_NONE);
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_NONE);
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_PARAMETER);
    EXPECT_EQ(basic->ReleaseSuite("AEGP Item Suite", 10), AE_Err_PARAMETER);
    EXPECT_TRUE(h.unreleased().empty());
    EXPECT_EQ(h.count("release", "AEGP Proj Suite 8"), 3u);
}

TEST(HostSuites, AnswersConfiguredErrorsAndProjectQuestions)
{
    aesim::host_config config;
    config.project_name = "Edit.aep";
    config.bits_per_channel = 32;
    config.failing_calls["AEGP_GetMainHWND"] = 1;
    config.failing_calls["AEGP Render Suite 3"] = std::nullopt;
    aesim::host h(config);
    const AE_BasicSuite* basic = h.basic_suite();

    const void* table = nullptr;
    EXPECT_EQ(basic->AcquireSuite("AEGP Render Suite", 3, &table), AE_Err_MISSING_SUITE);

    ASSERT_EQ(basic->AcquireSuite("AEGP Utility Suite", 11, &table), AE_Err_NONE);
    auto* utility = static_cast<const AEGP_UtilitySuite11*>(table);
    void* main = nullptr;
    EXPECT_EQ(utility->AEGP_GetMainHWND(&main), AE_Err_GENERIC);  // the one configured failure
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(utility->AEGP_GetMainHWND(&main), AE_Err_NONE);
    EXPECT_EQ(main, h.window(aesim::window_role::main));
    basic->ReleaseSuite("AEGP Utility Suite", 11);

    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    auto* proj = static_cast<const AEGP_ProjSuite8*>(table);
    AEGP_ProjectH project = nullptr;
    EXPECT_EQ(proj->AEGP_GetProjectByIndex(1, &project), AE_Err_NOT_FOUND);
    ASSERT_EQ(proj->AEGP_GetProjectByIndex(0, &project), AE_Err_NONE);
    AE_char name[AEGP_MAX_NAME_SIZE] = {};
    EXPECT_EQ(proj->AEGP_GetProjectName(project, name), AE_Err_NONE);
    EXPECT_STREQ(name, "Edit.aep");
    AEGP_ProjBitDepth depth = -1;
    EXPECT_EQ(proj->AEGP_GetProjectBitDepth(project, &depth), AE_Err_NONE);
    EXPECT_EQ(depth, AEGP_ProjBitDepth_32);
    EXPECT_EQ(proj->AEGP_GetProjectName(reinterpret_cast<AEGP_ProjectH>(name), name), AE_Err_STRUCT);
    basic->ReleaseSuite("AEGP Proj Suite", 8);
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(HostWindows, ToolWindowIsOwnedAndOtherIsNot)
{
    aesim::host h(aesim::host_config{});
    HWND main = h.window(aesim::window_role::main);
    EXPECT_EQ(GetWindow(h.window(aesim::window_role::tool), GW_OWNER), main);
    EXPECT_EQ(GetWindow(h.window(aesim::window_role::other), GW_OWNER), nullptr);
    EXPECT_EQ(GetAncestor(main, GA_ROOT), main);
    EXPECT_TRUE(IsWindowVisible(main));
}

TEST(HostWindows, ForegroundFollowsTheHost)
{
    aesim::host h(aesim::host_config{});
    for (auto role : {aesim::window_role::other, aesim::window_role::tool, aesim::window_role::main}) {
        EXPECT_TRUE(h.set_foreground(role));
        EXPECT_EQ(GetForegroundWindow(), h.window(role));
    }
}

TEST(HostBoxes, CapturesAMessageBoxAndAnswersOk)
{
    aesim::host h(aesim::host_config{});
    const int answer = MessageBoxW(h.window(aesim::window_role::main), L"Body text \u00e9", L"Title",
                                   MB_OK | MB_ICONERROR);
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].title, "Title");
    EXPECT_EQ(h.boxes()[0].text, "Body text \xc3\xa9");
    EXPECT_EQ(h.boxes()[0].owner, h.window(aesim::window_role::main));
}

TEST(HostTrace, TakesDebugOutputIntoTheLog)
{
    aesim::host h(aesim::host_config{});
    OutputDebugStringW(L"wide line\n");
    OutputDebugStringA("narrow line");
    EXPECT_EQ(h.traces(), (std::vector<std::string>{"wide line", "narrow line"}));
}

}  // namespace
