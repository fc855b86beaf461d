// The simulated host's own parts: property lists, project files, step scripts, suite service
// and its bookkeeping.

#include <gtest/gtest.h>

#include <sstream>

#include <windows.h>
#include <commdlg.h>

#include "tools/aesim/host.h"
#include "tools/aesim/plugin_props.h"
#include "tools/aesim/project_file.h"
#include "tools/aesim/step_script.h"
#include "tools/aesim/text.h"

namespace {

TEST(PluginProps, ReadsAWellFormedList) {
    std::string error;
    // The list mixes CRLF and LF line ends. A line is split at its first equals sign, so
    // "future=x=y" has the value "x=y", and a key the reader does not know is kept rather than
    // refused.
    auto props = aesim::parse_plugin_props(
        "AEPROPS 1\r\nkind=general\nname=Quorix\ncategory=Keldane\nentry_point=PluginMain\nfuture=x=y\n", error);
    ASSERT_TRUE(props) << error;
    EXPECT_EQ(props->get("kind"), "general");
    EXPECT_EQ(props->get("entry_point"), "PluginMain");
    EXPECT_EQ(props->get("future"), "x=y");
}

TEST(PluginProps, RefusesMalformedLists) {
    // This body is complete, so a case that adds one bad line to it is refused for that line and
    // not for a missing entry.
    const std::string full = "kind=general\nname=Q\ncategory=K\nentry_point=E\n";
    const struct {
        // The bytes are a std::string because one case holds a zero byte. Its literal is given the
        // length 5, as it would otherwise end after "x=".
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
        // A refusal has two parts: no list comes back, and the error says something. The error
        // string is new for each case, so an earlier message cannot stand in.
        EXPECT_FALSE(aesim::parse_plugin_props(c.bytes, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(ProjectFile, ReadsEveryMember) {
    std::string error;
    auto config = aesim::parse_project(R"({
        "aesim_project": 1,
        "host": {"major_version": 113, "minor_version": 4, "plugin_id": 9,
                 "suppress_interactive_ui": true, "failing_calls": {"AEGP_GetMainHWND": 2, "X 1": null}},
        "project": {"name": "Shot 12.aep", "bits_per_channel": 16}})",
                                       error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->major_version, 113);
    EXPECT_EQ(config->minor_version, 4);
    EXPECT_EQ(config->plugin_id, 9);
    EXPECT_TRUE(config->suppress_interactive_ui);
    // A failing call has either a count or, for null in the file, an entry without a value. at()
    // throws if the entry is missing, so the next line also proves that the null entry was kept.
    EXPECT_EQ(config->failing_calls.at("AEGP_GetMainHWND"), 2);
    EXPECT_FALSE(config->failing_calls.at("X 1").has_value());
    EXPECT_TRUE(config->has_project);
    EXPECT_EQ(config->project_name, "Shot 12.aep");
    EXPECT_EQ(config->bits_per_channel, 16);
}

TEST(ProjectFile, DefaultsAndNoProject) {
    std::string error;
    auto config = aesim::parse_project(R"({"aesim_project": 1, "project": null})", error);
    ASSERT_TRUE(config) << error;
    // The expected version is read from a default host_config, so the test stays true when that
    // default changes.
    EXPECT_EQ(config->major_version, aesim::host_config{}.major_version);
    // A null project means that the host runs with no project open, which differs from leaving the
    // member out of the file.
    EXPECT_FALSE(config->has_project);
}

TEST(ProjectFile, RefusesBadFiles) {
    // Types are taken strictly: "1" is no number, 1 is no boolean and a list is no object. Numbers
    // must also fit, which rules out a negative version, 1e30, a negative failure count and a
    // depth of 12 bits.
    const char* cases[] = {
        "",
        "{\"aesim_project\": 1",   // truncated
        "[1, 2]",                  // not an object
        "{}",                      // no format version
        "{\"aesim_project\": 2}",  // a later format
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

TEST(ProjectFile, RefusesUnknownAndRepeatedMembersByName) {
    // The error has to name the member and where it stands, so that a typing mistake is not
    // silently ignored. Effects are counted from 1 in messages: the second in the list is
    // "installed effect 2".
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"aesim_project": 1, "host": {"major_verison": 111}})", "unknown member \"major_verison\" in \"host\""},
        {R"({"aesim_project": 1, "comment": "x"})", "unknown member \"comment\" at the top level"},
        {R"({"aesim_project": 1, "project": {"nmae": "A.aep"}})", "unknown member \"nmae\" in \"project\""},
        {R"({"aesim_project": 1, "installed_effects": [{"name": "A"}, {"name": "B", "catgory": "C"}]})",
         "unknown member \"catgory\" in installed effect 2"},
        {R"({"aesim_project": 1, "host": {"major_version": 113, "major_version": 115}})",
         "member \"major_version\" is given twice"},
        // A later format is refused as such, not for the members it added.
        {R"({"aesim_project": 2, "layers": []})", "lacks \"aesim_project\": 1"},
    };
    // For the repeated member, a reader that keeps the last of two values would quietly take 115,
    // hence the refusal by name.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_project(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ProjectFile, MalformedJsonIsReportedWithLineAndColumn) {
    const struct {
        const char* text;
        const char* position;
    } cases[] = {
        {"{\n  \"aesim_project\": 1,\n  \"host\": {\"major_version\": 11x}\n}", "line 3, column 31"},
        // Columns count characters (the two bytes of the accented letter are one column); the
        // position is the last character read, here the end of the unexpected "host".
        {"{\"project\": {\"name\": \"Caf\xc3\xa9\"} \"host\": {}}", "line 1, column 35"},
        {"{\"aesim_project\": 1,\n", "line 2, column 1"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_project(c.text, error)) << c.text;
        EXPECT_NE(error.find(std::string("not valid JSON at ") + c.position + ": "), std::string::npos)
            << c.text << " -> " << error;
        // The JSON library puts its exception names into its messages; the reader of a project
        // file should not see them.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
}

TEST(StepScript, ParsesEveryStep) {
    std::string error;
    // Ten lines give nine steps: the blank line makes none, while a lone # counts as a comment
    // step with no text.
    auto steps = aesim::parse_steps(
        "# demo\n\nidle\nidle 10000\nkeys ctrl Shift space 0x4B f5\nkeys\n"
        "foreground tool   # comment  \n#\ncatalogue\nquit\n",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 9u);
    EXPECT_EQ((*steps)[0].what, aesim::step::kind::comment);
    EXPECT_EQ((*steps)[0].comment, "demo");
    // An idle step without a number means one tick. The 10000 on the next line is the largest
    // count accepted, as 10001 is refused in the test below.
    EXPECT_EQ((*steps)[1].count, 1);
    EXPECT_EQ((*steps)[2].count, 10000);
    // Key names ignore case, and ctrl and shift stand for the left-hand keys. Any other key can be
    // given by its hexadecimal code, as 0x4B is here.
    EXPECT_EQ((*steps)[3].keys, (std::vector<int>{VK_LCONTROL, VK_LSHIFT, VK_SPACE, 0x4B, VK_F5}));
    // A keys step without names parses to an empty list, not to an error.
    EXPECT_TRUE((*steps)[4].keys.empty());
    EXPECT_EQ((*steps)[5].window, aesim::window_role::tool);
    // The step's text and its comment are kept apart, both without the blanks around them, since
    // the transcript prints them separately.
    EXPECT_EQ((*steps)[5].text, "foreground tool");
    EXPECT_EQ((*steps)[5].comment, "comment");
    EXPECT_EQ((*steps)[6].what, aesim::step::kind::comment);
    EXPECT_EQ((*steps)[7].what, aesim::step::kind::catalogue);
    EXPECT_EQ((*steps)[8].what, aesim::step::kind::quit);
}

TEST(StepScript, NamesTheBadLine) {
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"idle\njump\n", "line 2"},
        {"idle 0\n", "line 1"},
        {"idle x\n", "line 1"},
        {"idle 1 2\n", "line 1"},
        {"keys ctrl hyper\n", "line 1"},
        {"keys 0x100\n", "line 1"},
        {"foreground\n", "line 1"},
        {"foreground desk\n", "line 1"},
        {"\n\nquit now\n", "line 3"},
        {"idle 10001\n", "line 1"},
        {"# c\ncatalogue all\n", "line 2"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(aesim::parse_steps(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.script << " -> " << error;
    }
}

// The transcript of steps run on a host without a plug-in: what the script and the host say.
std::string transcript_of(aesim::host& h, const char* script) {
    std::string error;
    auto steps = aesim::parse_steps(script, error);
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // string. The check therefore goes on after a failure, and the if below keeps a missing script
    // from being run.
    EXPECT_TRUE(steps) << error;
    std::ostringstream out;
    if (steps) aesim::run_steps(h, *steps, out);
    return out.str();
}

TEST(Transcript, EchoesEachStepWithItsComment) {
    aesim::host h(aesim::host_config{});
    // Comments are printed as they are, steps after "> ". The gap before a step's comment is the
    // transcript's own: three blanks in the script become four.
    EXPECT_EQ(transcript_of(h, "# what this run shows\n#\nkeys ctrl   # hold Ctrl\nkeys\n"),
              "# what this run shows\n#\n> keys ctrl    # hold Ctrl\n> keys\n");
}

TEST(Transcript, LongIdleRunsReportTheirProgress) {
    aesim::host h(aesim::host_config{});
    // 2500 ticks are reported at 1000, at 2000 and at the end; 999 ticks stay below the first
    // report and give no progress line.
    const std::string t = transcript_of(h, "idle 2500\nidle 999\n");
    EXPECT_NE(t.find("> idle 2500\n  (1000 of 2500 idle ticks done)\n  (2000 of 2500 idle ticks done)\n"
                     "  (2500 of 2500 idle ticks done)\n> idle 999\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("of 999"), std::string::npos) << t;
}

TEST(Transcript, LongCatalogueTraceIsShortenedAndTheCatalogueStepListsItAll) {
    aesim::host h(aesim::host_config{});
    // This stands in for the plug-in's trace: a line with the count, then one line for each entry.
    // The host takes debug output into its log, so no plug-in is needed.
    const auto trace_catalogue = [](int n) {
        OutputDebugStringW((L"Quorix: catalogue: " + std::to_wstring(n) + L" entries\n").c_str());
        for (int i = 0; i < n; ++i) {
            const std::wstring line = L"Quorix: catalogue entry " + std::to_wstring(i) + L": e" + std::to_wstring(i);
            OutputDebugStringW(line.c_str());
        }
    };
    // Two catalogues are traced, so that the test can tell the records, which show both, from the
    // catalogue step, which lists the last.
    trace_catalogue(3);   // an earlier build
    trace_catalogue(10);  // the last one
    OutputDebugStringW(L"Quorix: set-up done");
    std::ostringstream records;
    aesim::write_records(h, 0, records);
    const std::string r = records.str();
    EXPECT_NE(r.find("entry 2: e2\n  trace   Quorix: catalogue: 10"), std::string::npos) << r;  // three in full
    // Of ten entries, those up to number 4 are shown, then 5, 6 and 7 are counted as left out, and
    // the trace goes on with 8. That leaves the last two visible.
    EXPECT_NE(r.find("entry 4: e4\n  (3 catalogue entries not shown here; the catalogue step lists them all)\n"
                     "  trace   Quorix: catalogue entry 8: e8\n"),
              std::string::npos)
        << r;
    EXPECT_EQ(r.find("entry 5:"), std::string::npos) << r;

    std::ostringstream all;
    aesim::write_catalogue(h, all);
    // The listing starts with the count 10, so the three entries of the earlier catalogue must not
    // be in it.
    std::string expected = "  catalogue: 10 entries\n";
    for (int i = 0; i < 10; ++i) expected += "    " + std::to_string(i) + ": e" + std::to_string(i) + "\n";
    EXPECT_EQ(all.str(), expected);
}

TEST(Transcript, CatalogueStepBeforeAnyCatalogueSaysSo) {
    aesim::host h(aesim::host_config{});
    EXPECT_EQ(transcript_of(h, "catalogue\n"), "> catalogue\n  the plug-in has traced no catalogue yet\n");
}

TEST(HostSuites, ServesExactlyTheListedSuites) {
    aesim::host h(aesim::host_config{});
    const AE_BasicSuite* basic = h.basic_suite();
    for (const std::string& key : aesim::served_suites()) {
        // A key is the suite's name, a space and the version. Names contain spaces themselves, so
        // the cut is at the last one: "AEGP Proj Suite 8" gives "AEGP Proj Suite" and 8.
        const std::size_t space = key.rfind(' ');
        const std::string name = key.substr(0, space);
        const int version = std::stoi(key.substr(space + 1));
        const void* table = nullptr;
        EXPECT_EQ(basic->AcquireSuite(name.c_str(), version, &table), AE_Err_NONE) << key;
        EXPECT_NE(table, nullptr) << key;
        // Each suite is given back at once, which the check for unreleased suites at the end
        // relies on.
        EXPECT_EQ(basic->ReleaseSuite(name.c_str(), version), AE_Err_NONE) << key;
    }
    // The number is fixed on purpose: whoever adds or removes a served suite has to change it here
    // as well.
    EXPECT_EQ(aesim::served_suites().size(), 18u);
    // Name and version must both match exactly. The cases try versions next to served ones (12 and
    // 9 where 11 is served), a name in lower case, an empty name and a null one.
    const struct {
        const char* name;
        int version;
    } missing[] = {
        {"AEGP Utility Suite", 12},
        {"AEGP Utility Suite", 9},
        {"AEGP Register Suite", 5},
        {"AEGP Layer Suite", 6},
        {"AEGP Proj Suite", 9},
        {"aegp utility suite", 11},
        {"AEGP Command Suite", 1},
        {"", 1},
        {nullptr, 11},
    };
    for (const auto& m : missing) {
        const void* table = nullptr;
        EXPECT_EQ(basic->AcquireSuite(m.name, m.version, &table), AE_Err_MISSING_SUITE) << m.version;
        // A refused suite leaves the caller's pointer null, and the last check shows that it is
        // not counted as acquired either.
        EXPECT_EQ(table, nullptr);
    }
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(HostSuites, KeepsTrackOfUnreleasedAndUnbalancedSuites) {
    aesim::host h(aesim::host_config{});
    const AE_BasicSuite* basic = h.basic_suite();
    const void* table = nullptr;
    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    // The host counts acquisitions by name and version, so two of the same suite need two
    // releases.
    EXPECT_EQ(h.unreleased(), (std::map<std::string, int>{{"AEGP Proj Suite 8", 2}}));
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_NONE);
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_NONE);
    // Both acquisitions are already given back, so the third release is refused. The next one is
    // refused because that suite was never acquired.
    EXPECT_EQ(basic->ReleaseSuite("AEGP Proj Suite", 8), AE_Err_PARAMETER);
    EXPECT_EQ(basic->ReleaseSuite("AEGP Item Suite", 10), AE_Err_PARAMETER);
    EXPECT_TRUE(h.unreleased().empty());
    // The log counts the refused release too: two that succeeded and one that did not make three.
    EXPECT_EQ(h.count("release", "AEGP Proj Suite 8"), 3u);
}

TEST(HostSuites, AnswersConfiguredErrorsAndProjectQuestions) {
    aesim::host_config config;
    config.project_name = "Edit.aep";
    config.bits_per_channel = 32;
    // A failing call is named by its function, or by suite and version as on the next line. The
    // count 1 makes the first call fail and lets the second through; the entry without a count
    // makes the suite unavailable when it is asked for below.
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
    // A failing call must leave the caller's variable as it was.
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(utility->AEGP_GetMainHWND(&main), AE_Err_NONE);
    EXPECT_EQ(main, h.window(aesim::window_role::main));
    basic->ReleaseSuite("AEGP Utility Suite", 11);

    ASSERT_EQ(basic->AcquireSuite("AEGP Proj Suite", 8, &table), AE_Err_NONE);
    auto* proj = static_cast<const AEGP_ProjSuite8*>(table);
    AEGP_ProjectH project = nullptr;
    // The host has one project, at index 0, so index 1 is not found.
    EXPECT_EQ(proj->AEGP_GetProjectByIndex(1, &project), AE_Err_NOT_FOUND);
    ASSERT_EQ(proj->AEGP_GetProjectByIndex(0, &project), AE_Err_NONE);
    AE_char name[AEGP_MAX_NAME_SIZE] = {};
    EXPECT_EQ(proj->AEGP_GetProjectName(project, name), AE_Err_NONE);
    EXPECT_STREQ(name, "Edit.aep");
    // The start value -1 is no bit depth, so the check shows that the suite wrote the answer.
    AEGP_ProjBitDepth depth = -1;
    EXPECT_EQ(proj->AEGP_GetProjectBitDepth(project, &depth), AE_Err_NONE);
    EXPECT_EQ(depth, AEGP_ProjBitDepth_32);
    // The pointer to the name buffer is not a project handle. The suite compares handles with its
    // own and answers with an error.
    EXPECT_EQ(proj->AEGP_GetProjectName(reinterpret_cast<AEGP_ProjectH>(name), name), AE_Err_STRUCT);
    basic->ReleaseSuite("AEGP Proj Suite", 8);
    EXPECT_TRUE(h.unreleased().empty());
}

TEST(HostWindows, ToolWindowIsOwnedAndOtherIsNot) {
    aesim::host h(aesim::host_config{});
    HWND main = h.window(aesim::window_role::main);
    // An owned window is a separate top-level window tied to its owner, so code that looks for the
    // application's windows has to follow GW_OWNER. The other window stands for one without that
    // tie.
    EXPECT_EQ(GetWindow(h.window(aesim::window_role::tool), GW_OWNER), main);
    EXPECT_EQ(GetWindow(h.window(aesim::window_role::other), GW_OWNER), nullptr);
    EXPECT_EQ(GetAncestor(main, GA_ROOT), main);
    EXPECT_TRUE(IsWindowVisible(main));
}

TEST(HostWindowsOnDesktop, ForegroundFollowsTheHost) {
    aesim::host h(aesim::host_config{});
    // The main window comes last, so it has to regain the foreground from the tool window rather
    // than hold it from the start.
    for (auto role : {aesim::window_role::other, aesim::window_role::tool, aesim::window_role::main}) {
        EXPECT_TRUE(h.set_foreground(role));
        EXPECT_EQ(GetForegroundWindow(), h.window(role));
    }
}

TEST(HostBoxesOnDesktop, CapturesAMessageBoxAndAnswersOk) {
    aesim::host h(aesim::host_config{});
    // MessageBoxW does not return until the box is answered, so the host has to press OK while
    // this call is still waiting.
    const int answer =
        MessageBoxW(h.window(aesim::window_role::main), L"Body text \u00e9", L"Title", MB_OK | MB_ICONERROR);
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].title, "Title");
    // Captured texts are kept as UTF-8: U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(h.boxes()[0].text, "Body text \xc3\xa9");
    EXPECT_EQ(h.boxes()[0].owner, h.window(aesim::window_role::main));
}

TEST(HostTrace, TakesDebugOutputIntoTheLog) {
    aesim::host h(aesim::host_config{});
    // The wide line ends in a line break and the narrow one does not; the log holds both without
    // it.
    OutputDebugStringW(L"wide line\n");
    OutputDebugStringA("narrow line");
    EXPECT_EQ(h.traces(), (std::vector<std::string>{"wide line", "narrow line"}));
}

// Lines in the plug-in's trace form come through whole, also where the system turns wide debug
// output into the ANSI code page on the way (as Wine does).
TEST(HostTrace, RestoresFrenchAndJapaneseTextOfTraceLines) {
    aesim::host h(aesim::host_config{});
    OutputDebugStringW(L"Quorix: \"Caf\\u{e9}\" and \"\\u{65e5}\\u{672c}\\u{8a9e}\" in C:\\\\Presets\n");
    // Text in the ANSI code page that is not in the trace form is read in that page.
    const char cafe_cp1252[] = "Caf\xe9";
    // The byte E9 is an accented e in code page 1252 and may be something else in others, so this
    // half of the test runs under that page alone.
    if (GetACP() == 1252) OutputDebugStringA(cafe_cp1252);
    const auto t = h.traces();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "Quorix: \"Caf\xc3\xa9\" and \"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\" in C:\\Presets");
    if (GetACP() == 1252) {
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1], "Caf\xc3\xa9");
    }
}

TEST(HostTrace, DecodesOnlyWellFormedPrintableEscapes) {
    // An escape that cannot be decoded stays in the text as written, and the line is not refused.
    // That holds for no digits, wrong digits, seven digits, a missing brace and a backslash at the
    // end.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"plain", "plain"},
        {"a\\\\b", "a\\b"},
        {"\\u{e9}\\u{1F600}", "\xc3\xa9\xf0\x9f\x98\x80"},
        {"tab\\u{9}stays", "tab\\u{9}stays"},              // a control character would break the line
        {"\\u{d800}\\u{110000}", "\\u{d800}\\u{110000}"},  // no surrogates, nothing past U+10FFFF
        {"\\x{e9} byte", "\\x{e9} byte"},                  // a byte that was not UTF-8 stays named
        {"\\u{}\\u{zz}\\u{1234567}\\u{41", "\\u{}\\u{zz}\\u{1234567}\\u{41"},
        {"ends in \\", "ends in \\"},
    };
    for (const auto& c : cases) EXPECT_EQ(aesim::decode_trace_line(c.line), c.text) << c.line;
}

// A dialog that holds an edit box (as a file dialog does) is not a message box: the host must
// leave it open for whoever opened it.
INT_PTR CALLBACK close_on_timer(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Half a second gives the host time to act on the dialog, if it were going to, before the
        // timer closes it.
        SetTimer(dialog, 1, 500, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER) {
        // 77 is the result of none of the dialog's buttons, so the caller can tell the timer's
        // closing from an OK pressed by the host, which ends the dialog with IDOK below.
        EndDialog(dialog, 77);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST(HostBoxesOnDesktop, LeavesOtherDialogsOpen) {
    aesim::host h(aesim::host_config{});
    // A dialog with a static text (id 0xFFFF), an edit box and an OK button, built in memory.
    alignas(4) WORD buffer[256] = {};
    // The template is one packed run of 16-bit words that p walks through. The order of the writes
    // below is the layout the system reads, so none can be moved or left out.
    WORD* p = buffer;
    auto* dlg = reinterpret_cast<DLGTEMPLATE*>(p);
    // DS_SETFONT promises a font size and a typeface name after the title; they are written below
    // as 8 and "MS Shell Dlg".
    dlg->style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    // This has to equal the number of item calls below, since the system reads that many items.
    dlg->cdit = 3;
    dlg->cx = 200;
    dlg->cy = 80;
    p = reinterpret_cast<WORD*>(dlg + 1);
    *p++ = 0;  // no menu
    *p++ = 0;  // the system's dialog class
    // The loop's condition copies the character and then tests it, so the closing zero is written
    // as well before the loop stops.
    for (const wchar_t* c = L"Save As"; (*p++ = *c); ++c) {
    }
    *p++ = 8;
    for (const wchar_t* c = L"MS Shell Dlg"; (*p++ = *c); ++c) {
    }
    const auto item = [&](WORD klass, WORD id, short y, DWORD style, const wchar_t* text) {
        // Each item must start on a 4-byte boundary, while the texts before it may end between
        // two. Adding 3 and clearing the low two bits rounds up: an address ending in 6 becomes
        // one ending in 8.
        p = reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~ULONG_PTR{3});
        auto* it = reinterpret_cast<DLGITEMTEMPLATE*>(p);
        it->style = WS_CHILD | WS_VISIBLE | style;
        it->x = 10;
        it->y = y;
        it->cx = 150;
        it->cy = 14;
        it->id = id;
        // What follows an item's fixed part is its class, its text and its creation data. The word
        // 0xFFFF says that a number for one of the system's own classes comes next instead of a
        // class name.
        p = reinterpret_cast<WORD*>(it + 1);
        *p++ = 0xFFFF;
        *p++ = klass;
        for (const wchar_t* c = text; (*p++ = *c); ++c) {
        }
        *p++ = 0;  // no creation data
    };
    item(0x0082, 0xFFFF, 5, 0, L"File name:");          // static
    item(0x0081, 100, 22, WS_BORDER, L"frame.png");     // edit
    item(0x0080, IDOK, 45, BS_DEFPUSHBUTTON, L"Save");  // button
    // The call runs the dialog's own message loop and returns the value given to EndDialog, so the
    // host has its chance to interfere while the test waits here.
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dlg, h.window(aesim::window_role::main), &close_on_timer, 0);
    EXPECT_EQ(answer, 77);  // closed by its own timer, not answered by the host
    EXPECT_TRUE(h.boxes().empty());
    // The host leaves the dialog alone but still notes it in its log, so a run that hangs on a
    // dialog can be explained.
    EXPECT_GE(h.count("host", "dialog"), 1u);
}

// The system's own file dialog, as export and import will show it: the host leaves it to the
// user (here the test, which cancels it); answering it with OK would save "frame.png".
HWND g_file_dialog = nullptr;

// With the Explorer style the hook is given a child of the file dialog, so the dialog itself is
// its parent. Returning 0 leaves every message to the default handling.
UINT_PTR CALLBACK note_file_dialog(HWND child, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) g_file_dialog = GetParent(child);
    return 0;
}

// A timer callback gets no pointer of the caller's, so the dialog's handle reaches it through the
// global. If the timer fires before the dialog exists, the handle is null and the next tick tries
// again.
VOID CALLBACK cancel_file_dialog(HWND, UINT, UINT_PTR, DWORD) {
    if (g_file_dialog) PostMessageW(g_file_dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(HostBoxesOnDesktop, LeavesTheFileDialogOpen) {
    aesim::host h(aesim::host_config{});
    g_file_dialog = nullptr;
    wchar_t file[MAX_PATH] = L"frame.png";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = h.window(aesim::window_role::main);
    // The filter is a list of pairs that ends with two zeros: one is written in the text, the
    // other is the literal's own.
    ofn.lpstrFilter = L"PNG\0*.png\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // The hook below is ignored without OFN_ENABLEHOOK. OFN_NOCHANGEDIR keeps the dialog from
    // changing the current folder for the tests that follow.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
    ofn.lpfnHook = &note_file_dialog;
    // The timer belongs to no window, so its ticks are delivered by the message loop that the file
    // dialog runs on this thread. The system chooses the id, and KillTimer needs that returned
    // value.
    const UINT_PTR timer = SetTimer(nullptr, 0, 1000, &cancel_file_dialog);
    const BOOL saved = GetSaveFileNameW(&ofn);
    KillTimer(nullptr, timer);
    // The handle shows that the dialog really opened; without this check, a call that failed at
    // once would look like a cancelled one.
    EXPECT_NE(g_file_dialog, nullptr);
    EXPECT_FALSE(saved);
    // GetSaveFileNameW returns false for a cancelled dialog and for an error alike; 0 here means
    // that it was cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
