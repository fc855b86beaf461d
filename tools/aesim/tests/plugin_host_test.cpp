// The plug-in library loaded through the simulated host: the version gate, hook registration,
// shortcut polling, error boxes and suite balance, all observed in the host's call log.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kdsdk/tests/support/scratch_folder.h"
#include "plugin/host/es_extension.h"
#include "tools/aesim/host.h"
#include "tools/aesim/install_layout.h"
#include "tools/aesim/tests/road_support.h"
#include "tools/aesim/text.h"

namespace {

using aesim::window_role;
using road::dump;
using road::plugin_path;

// The plug-in's trace of one palette request, and of the shortcut hiding the shown palette.
const std::string palette_request = "shortcut: the palette is asked for";
// count_trace compares whole lines after adding the prefix, so both texts must match the plug-in's
// wording exactly; a changed word would turn the counts into 0.
const std::string palette_hidden = "shortcut: palette hidden";

// The plug-in's own diagnostics lines, as it writes them to the debug output.
std::size_t count_trace(const aesim::host& h, const std::string& line) {
    // The traces are kept in a local so that both iterators passed to std::count come from the
    // same container.
    const auto t = h.traces();
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), "Quorix: " + line));
}

// Loads the plug-in; at the end checks that it left no suite acquired and released none twice.
class PluginSession : public ::testing::Test {
protected:
    // Assigning to host_ would construct the new host before destroying the old one, so tests that
    // use several hosts call TearDown() in between. A failed ASSERT_TRUE here leaves only start(),
    // not the calling test.
    void start(aesim::host_config config = {}) {
        host_ = std::make_unique<aesim::host>(std::move(config));
        ASSERT_TRUE(host_->load(plugin_path())) << dump(*host_);
    }
    // Tests that loop over hosts call this by hand and the framework calls it again at the end;
    // the null check makes that second call do nothing.
    void TearDown() override {
        if (!host_) return;
        // Quitting comes before the checks, so suites released during shutdown count as released
        // and a bad release during shutdown is in the log.
        host_->quit();
        EXPECT_TRUE(host_->unreleased().empty()) << dump(*host_);
        for (const auto& r : host_->log()) EXPECT_NE(r.detail, "-> not acquired") << r.to_string();
        host_.reset();
    }
    aesim::host& h() { return *host_; }

    std::unique_ptr<aesim::host> host_;
};

// -- version gate -----------------------------------------------------------------------------

TEST_F(PluginSession, VersionGateMapsHostVersions) {
    // In these rows the minor number decides only within 113: 113.4 gives index 3, while 113.5 and
    // 113.9 give 2. Both 116 and 18 give 7, so the index does not follow the order of the major
    // numbers.
    const struct {
        int major, minor, index;
    } cases[] = {
        {115, 0, 0}, {114, 2, 1}, {113, 4, 3}, {113, 5, 2}, {113, 9, 2}, {112, 0, 4}, {116, 0, 7}, {18, 0, 7},
    };
    for (const auto& c : cases) {
        aesim::host_config config;
        config.major_version = c.major;
        config.minor_version = c.minor;
        start(config);
        EXPECT_EQ(count_trace(h(), "host version index " + std::to_string(c.index)), 1u)
            << c.major << "." << c.minor << "\n"
            << dump(h());
        EXPECT_EQ(h().idle_hook_count(), 1);
        // Ending the session inside the loop gives each version its own log and runs the suite
        // balance checks for each one.
        TearDown();
    }
}

TEST_F(PluginSession, OldestHostsLeaveThePluginInert) {
    // Loading must still succeed, since start() asserts it. Being inert means no suite acquired
    // for registration, no trace line (not even the version index) and no hooks.
    for (int major : {111, 17}) {
        aesim::host_config config;
        config.major_version = major;
        start(config);
        EXPECT_EQ(h().count("acquire", "AEGP Register Suite 6"), 0u) << major;
        EXPECT_EQ(h().count("acquire", "AEGP Utility Suite 11"), 0u) << major;
        EXPECT_TRUE(h().traces().empty()) << dump(h());
        EXPECT_EQ(h().idle_hook_count(), 0);
        EXPECT_EQ(h().death_hook_count(), 0);
        TearDown();
    }
}

TEST_F(PluginSession, SuppressedInterfaceRegistersNothing) {
    aesim::host_config config;
    config.suppress_interactive_ui = true;
    start(config);
    // The question is asked exactly once, and its answer stops the plug-in before it acquires the
    // register suite.
    EXPECT_EQ(h().count("call", "AEGP_GetSuppressInteractiveUI"), 1u);
    EXPECT_EQ(h().count("acquire", "AEGP Register Suite 6"), 0u);
    EXPECT_EQ(h().idle_hook_count(), 0);
    EXPECT_EQ(h().death_hook_count(), 0);
    // With no idle hook registered, ticks must leave no hook record in the log.
    h().idle(3);
    EXPECT_EQ(h().count("hook", "idle"), 0u);
}

// -- hooks --------------------------------------------------------------------------------------

TEST_F(PluginSession, RegistersIdleThenDeathHookAndNothingElse) {
    aesim::host_config config;
    // A distinctive id shows in the log that the plug-in registers its hooks under the id the host
    // gave it.
    config.plugin_id = 42;
    start(config);
    std::vector<std::string> calls;
    for (const auto& r : h().log()) {
        // Only suite function calls are kept; acquisitions and hook runs are logged under other
        // kinds. An empty detail still leaves the joining space, hence the trailing blank in the
        // first expected entry.
        if (r.kind == "call") calls.push_back(r.name + " " + r.detail);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"AEGP_GetSuppressInteractiveUI ",
                                               "AEGP_RegisterIdleHook plug-in 42, reference 0",
                                               "AEGP_RegisterDeathHook plug-in 42, reference 0"}));
    EXPECT_EQ(h().idle_hook_count(), 1);
    EXPECT_EQ(h().death_hook_count(), 1);
}

TEST_F(PluginSession, EntryPointLeavesTheReferenceSlotAlone) {
    // A null slot and a made-up non-null value are both tried, so both filling an empty slot and
    // overwriting a used one would be noticed. The value is only compared here.
    for (void* slot : {static_cast<void*>(nullptr), reinterpret_cast<void*>(std::uintptr_t{0x5107})}) {
        aesim::host_config config;
        config.global_refcon = slot;
        start(config);
        EXPECT_EQ(h().global_refcon(), slot);
        EXPECT_EQ(h().idle_hook_count(), 1);
        TearDown();
    }
}

TEST_F(PluginSession, FirstIdleSetsUpOnceAndQuitCallsDeathBeforeUnload) {
    start();
    h().idle(4);
    EXPECT_EQ(h().count("hook", "idle"), 4u);
    EXPECT_EQ(count_trace(h(), "set-up done"), 1u) << dump(h());
    // The log size before quitting marks where the shutdown records begin, so front() below is the
    // first thing that quitting caused.
    const std::size_t before = h().log().size();
    h().quit();
    std::vector<std::string> tail;
    for (std::size_t i = before; i < h().log().size(); ++i) tail.push_back(h().log()[i].to_string());
    ASSERT_GE(tail.size(), 4u) << dump(h());
    // Expected records are built and printed through call_record, so the comparison does not
    // depend on how to_string lays out its text.
    EXPECT_EQ(tail.front(), aesim::call_record({"hook", "death", ""}).to_string());
    // Unload has to be the last record: releases and traces by the plug-in need its code still
    // loaded.
    EXPECT_EQ(tail.back(), aesim::call_record({"host", "unload", ""}).to_string());
    EXPECT_EQ(count_trace(h(), "shut down"), 1u);
}

// -- shortcut polling ---------------------------------------------------------------------------

struct key_step {
    // This is the full set of keys held down, not a change. Going from {ctrl, space} to {ctrl}
    // therefore releases Space, and an empty set releases everything.
    std::vector<int> keys;
};

struct shortcut_case {
    const char* name;
    window_role foreground;
    std::vector<key_step> steps;  // each: set exactly these keys, then one idle tick
    std::size_t opened;           // perform_action(0) calls expected
    // The default lets rows in which no shown palette gets hidden leave this out.
    std::size_t hidden = 0;       // shown palettes the shortcut hid
};

using PluginSessionOnDesktop = PluginSession;

TEST_F(PluginSessionOnDesktop, ShortcutPollingCases) {
    const int ctrl = VK_LCONTROL, shift = VK_LSHIFT, space = VK_SPACE;
    // The shortcut fires when Space goes down with Ctrl held, not whenever both are down. In the
    // steps {space}, {ctrl, space}, {ctrl}, {ctrl, space} the second does nothing because Space
    // was already down; the third releases it, and the fourth is a fresh press that opens the
    // palette once.
    const shortcut_case cases[] = {
        {"Ctrl+Space", window_role::main, {{{ctrl, space}}}, 1},
        {"held down for many ticks fires once",
         window_role::main,
         {{{ctrl, space}}, {{ctrl, space}}, {{ctrl, space}}},
         1},
        {"right Ctrl counts", window_role::main, {{{VK_RCONTROL, space}}}, 1},
        {"Ctrl+Shift+Space also fires", window_role::main, {{{ctrl, shift, space}}}, 1},
        {"Shift+Space is another choice", window_role::main, {{{shift, space}}}, 0},
        {"Space alone", window_role::main, {{{space}}}, 0},
        {"holding Space then adding Ctrl", window_role::main, {{{space}}, {{ctrl, space}}}, 0},
        {"then releasing and pressing Space again",
         window_role::main,
         {{{space}}, {{ctrl, space}}, {{ctrl}}, {{ctrl, space}}},
         1},
        {"press, release, press: the second press hides the palette",
         window_role::main,
         {{{ctrl, space}}, {{}}, {{ctrl, space}}},
         1,
         1},
        {"over a panel the main window owns", window_role::tool, {{{ctrl, space}}}, 1},
        {"over a window the host does not own", window_role::other, {{{ctrl, space}}}, 0},
    };
    for (const auto& c : cases) {
        // The default shortcut: nothing an earlier run in this prefix chose.
        road::clear_user_files();
        start();
        // Set-up runs on the first idle tick, so it is done before the first key step is polled.
        h().idle(1);  // first-time set-up
        ASSERT_TRUE(h().set_foreground(c.foreground)) << c.name;
        for (const auto& s : c.steps) {
            h().set_keys(s.keys);
            // Keys are read from the idle hook, so a step without its own tick would go unseen.
            h().idle(1);
        }
        // A last tick with no keys is included before counting, so a release that opened or hid
        // the palette would show up.
        h().set_keys({});
        h().idle(1);
        EXPECT_EQ(count_trace(h(), palette_request), c.opened) << c.name << "\n" << dump(h());
        EXPECT_EQ(count_trace(h(), palette_hidden), c.hidden) << c.name;
        // The keys over a foreign window are noticed and refused with a trace, which tells this
        // case apart from keys that were never seen.
        if (c.foreground == window_role::other) {
            EXPECT_EQ(count_trace(h(), "shortcut ignored: the host is not in the foreground"), 1u) << c.name;
        }
        EXPECT_TRUE(h().boxes().empty()) << c.name;
        TearDown();
    }
}

// -- failures -----------------------------------------------------------------------------------

TEST_F(PluginSessionOnDesktop, SetUpFailureIsShownOnceOverTheMainWindowAndRetried) {
    aesim::host_config config;
    // The value is how many times the call is refused before it works again; std::nullopt, used in
    // other tests, refuses it until it is cleared.
    config.failing_calls["AEGP_GetMainHWND"] = 1;  // refused once, during the set-up
    start(config);
    h().idle(1);
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    EXPECT_EQ(h().boxes()[0].title, "Quorix exception");
    EXPECT_EQ(h().boxes()[0].text, "the host answered error 1 to AEGP_GetMainHWND");
    // Only one refusal is configured, so the main window can be found again for the box. In the
    // next test the refusal stays, and the box has no owner.
    EXPECT_EQ(h().boxes()[0].owner, h().window(window_role::main));
    EXPECT_EQ(count_trace(h(), "set-up done"), 0u);
    // A refused call does not end the set-up for good: a later tick tries again and succeeds,
    // without a second box.
    h().idle(2);
    EXPECT_EQ(count_trace(h(), "set-up done"), 1u);
    EXPECT_EQ(h().boxes().size(), 1u);
}

TEST_F(PluginSessionOnDesktop, RepeatedSetUpFailureRaisesOneBoxPerDistinctMessage) {
    start();
    // The failure is set after loading, so the hooks are already registered and only the set-up on
    // the idle ticks is affected.
    h().set_failing("AEGP_GetMainHWND", std::nullopt);
    h().idle(5);
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    EXPECT_EQ(h().boxes()[0].owner, nullptr);  // the host cannot name its main window
    // Five ticks make five failed attempts: the first raises the box and the other four only leave
    // this trace.
    EXPECT_EQ(count_trace(h(), "set-up failed again: the host answered error 1 to AEGP_GetMainHWND"), 4u);

    // A different failure is news: shown once more.
    h().clear_failing("AEGP_GetMainHWND");
    // Naming a suite instead of a function makes its acquisition fail, which is reported as error
    // 6 where a refused call gives error 1.
    h().set_failing("AEGP Utility Suite 11", std::nullopt);
    // Three ticks with the new failure add one box, not three, bringing the total to 2.
    h().idle(3);
    ASSERT_EQ(h().boxes().size(), 2u) << dump(h());
    EXPECT_EQ(h().boxes()[1].text, "the host answered error 6 to AEGP Utility Suite");

    h().clear_failing("AEGP Utility Suite 11");
    h().idle(2);
    EXPECT_EQ(count_trace(h(), "set-up done"), 1u);
    EXPECT_EQ(h().boxes().size(), 2u);
}

TEST_F(PluginSessionOnDesktop, EntryPointFailureIsShownAndLeavesThePluginInert) {
    aesim::host_config config;
    // The idle hook is registered first, so refusing it also keeps the death hook from being
    // registered.
    config.failing_calls["AEGP_RegisterIdleHook"] = std::nullopt;
    start(config);
    // The entry point still returns no error to the host; the user learns of the failure from the
    // box instead.
    EXPECT_EQ(h().log()[h().log().size() - 1].to_string(),
              aesim::call_record({"hook", "entry", "-> no error"}).to_string());
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    EXPECT_EQ(h().boxes()[0].text, "the host answered error 1 to AEGP_RegisterIdleHook");
    EXPECT_EQ(h().boxes()[0].owner, h().window(window_role::main));
    EXPECT_EQ(h().idle_hook_count(), 0);
    EXPECT_EQ(h().death_hook_count(), 0);
}

TEST_F(PluginSession, UnansweredSuppressQueryCountsAsAnInterface) {
    aesim::host_config config;
    // When the host cannot answer, the plug-in goes on as if there were an interface: both hooks
    // are registered and no box is shown.
    config.failing_calls["AEGP_GetSuppressInteractiveUI"] = std::nullopt;
    start(config);
    EXPECT_TRUE(h().boxes().empty()) << dump(h());
    EXPECT_EQ(h().idle_hook_count(), 1);
    EXPECT_EQ(h().death_hook_count(), 1);
}

TEST_F(PluginSessionOnDesktop, MissingRegisterSuiteIsReportedNotCrashed) {
    aesim::host_config config;
    // The suite itself is refused, so no hook can be registered. start() still expects the load to
    // succeed.
    config.failing_calls["AEGP Register Suite 6"] = std::nullopt;
    start(config);
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    EXPECT_EQ(h().boxes()[0].text, "the host answered error 6 to AEGP Register Suite");
    EXPECT_EQ(h().idle_hook_count(), 0);
}

// A hardware fault in the plug-in's own code, provoked by a host whose effect suite table
// cannot be read: the fault becomes a dump and the idle hook's error box, and the host goes on.
TEST_F(PluginSessionOnDesktop, HardwareFaultInTheSetUpIsDumpedShownOnceAndNotRetried) {
    aesim::host_config config;
    // Acquiring this suite works, but reading its table faults. That takes the plug-in down the
    // hardware fault path instead of the path for refused calls.
    config.unreadable_suites = {"AEGP Effect Suite 3"};
    start(config);
    h().idle(1);
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    // A copy is taken so that the box stays usable whatever later ticks add to the list.
    const aesim::captured_box box = h().boxes()[0];
    EXPECT_EQ(box.title, "Quorix exception");
    EXPECT_EQ(box.owner, h().window(window_role::main));
    const std::string head = "Please compress the following file and contact support (support@keldane.com):";
    ASSERT_EQ(box.text.substr(0, head.size()), head) << box.text;
    // The path is the last line of the message. With no line break find_last_of returns npos,
    // adding 1 wraps to 0, and the whole text is taken.
    const std::string path = box.text.substr(box.text.find_last_of('\n') + 1);

    const std::filesystem::path dump_file = std::filesystem::u8path(path);
    const std::filesystem::path folder = aesim::documents_folder() / L"Keldane" / L"Error Logs";
    EXPECT_EQ(dump_file.parent_path(), folder) << path;
    const std::string name = aesim::to_utf8(dump_file.filename().wstring());
    const std::string tag = "Quorix_v1.0.118-";
    std::string ids = "-";
    // The host calls the plug-in on the test's own thread, so the ids in the file name are those
    // of this process and this thread.
    ids += std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId()) + ".dmp";
    // This guards the subtraction below: for a name shorter than ids the unsigned difference would
    // wrap and substr would throw.
    ASSERT_GT(name.size(), tag.size() + ids.size()) << name;
    EXPECT_EQ(name.substr(0, tag.size()), tag) << name;
    EXPECT_EQ(name.substr(name.size() - ids.size()), ids) << name;
    // The time stamp is 8 digits, a hyphen and 6 digits, which makes 15 characters.
    EXPECT_EQ(name.size(), tag.size() + 15 + ids.size()) << name;  // YYYYMMDD-HHMMSS
    EXPECT_TRUE(std::filesystem::is_regular_file(dump_file)) << path;

    // The host keeps running; the faulting set-up is not tried again.
    h().idle(3);
    EXPECT_EQ(h().count("hook", "idle"), 4u);
    EXPECT_EQ(h().boxes().size(), 1u) << dump(h());
    // One acquisition after four ticks shows that the set-up was not tried again, unlike a refused
    // call, which is retried on later ticks. The idle hook itself still runs each time.
    EXPECT_EQ(h().count("acquire", "AEGP Effect Suite 3"), 1u) << dump(h());
    EXPECT_EQ(count_trace(h(), "set-up done"), 0u);
    // The overload with an error code does not throw, so a dump file that cannot be deleted does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove(dump_file, ignored);
}

// -- loading ------------------------------------------------------------------------------------

TEST(HostLoad, AMissingOrBrokenPluginIsSaidInWords) {
    // The host is used directly, without the fixture, whose start() insists that loading succeeds.
    aesim::host h(aesim::host_config{});
    const std::wstring missing = L"C:\\nowhere\\Quorix.aex";
    EXPECT_FALSE(h.load(missing));
    ASSERT_FALSE(h.log().empty());
    EXPECT_EQ(h.log().back().detail, "-> there is no plug-in file at C:\\nowhere\\Quorix.aex");

    const qx_test::scratch_folder dir;
    const std::filesystem::path fake = dir.at("qx-not-a-library.aex");
    { std::ofstream(fake) << "not a library"; }
    EXPECT_FALSE(h.load(fake.wstring()));
    const std::string said = h.log().back().detail;
    // A result of 0 means the text begins with these words. The system's own description varies
    // with its language, so only the parts around it are checked.
    EXPECT_EQ(said.find("-> the system cannot load "), 0u) << said;
    EXPECT_NE(said.find(": "), std::string::npos) << said;
    EXPECT_EQ(said.find("no description"), std::string::npos) << said;
    EXPECT_NE(said.find("(system error "), std::string::npos) << said;
}

// A host that loads the plug-in a second time starts a fresh record, and its configured
// failures count from the start again.
TEST_F(PluginSessionOnDesktop, SecondLoadOnOneHostStartsWithFreshCounts) {
    aesim::host_config config;
    config.failing_calls["AEGP_GetMainHWND"] = 1;
    start(config);
    // The first tick meets the one refusal and shows the box; the second completes the set-up.
    h().idle(2);
    ASSERT_EQ(h().boxes().size(), 1u) << dump(h());
    h().quit();
    ASSERT_TRUE(h().load(plugin_path())) << dump(h());
    // A count of 1 instead of 2 shows that the second load began a new log.
    EXPECT_EQ(h().count("host", "load"), 1u) << dump(h());
    EXPECT_EQ(h().count("hook", "idle"), 0u);
    EXPECT_EQ(h().count("host", "unload"), 0u);
    EXPECT_TRUE(h().boxes().empty());
    // The single refusal is available again, so the two ticks repeat the pattern of the first
    // session: one box, then one completed set-up.
    h().idle(2);
    EXPECT_EQ(h().count("hook", "idle"), 2u);
    EXPECT_EQ(h().boxes().size(), 1u) << dump(h());  // the one configured failure, again
    EXPECT_EQ(count_trace(h(), "set-up done"), 1u) << dump(h());
}

// -- script exports -----------------------------------------------------------------------------

TEST_F(PluginSession, ScriptExportsAnswerWithoutThrowing) {
    start();
    h().idle(1);
    // Loading it again only raises the library's reference count, which the FreeLibrary at the end
    // must give back; otherwise the library would stay loaded after the host unloads it.
    HMODULE module = LoadLibraryW(plugin_path().c_str());  // the same, already loaded library
    ASSERT_NE(module, nullptr);
    auto init = reinterpret_cast<ES_InitializeFunc>(reinterpret_cast<void*>(GetProcAddress(module, "ESInitialize")));
    auto version = reinterpret_cast<ES_GetVersionFunc>(reinterpret_cast<void*>(GetProcAddress(module, "ESGetVersion")));
    auto terminate = reinterpret_cast<ES_TerminateFunc>(reinterpret_cast<void*>(GetProcAddress(module, "ESTerminate")));
    auto free_mem = reinterpret_cast<ES_FreeMemFunc>(reinterpret_cast<void*>(GetProcAddress(module, "ESFreeMem")));
    auto execute = reinterpret_cast<ES_ScriptFunc>(reinterpret_cast<void*>(GetProcAddress(module, "execute")));
    ASSERT_TRUE(init && version && terminate && free_mem && execute);
    // ESInitialize answers with the name of the function it offers to scripts, the same export
    // that is looked up above.
    EXPECT_STREQ(init(nullptr, 0), "execute");
    EXPECT_EQ(version(), 1);

    ES_TaggedData result{};
    // 77 is a marker that shows whether a refused call wrote to the result. Both a missing
    // argument and a number in place of a string must leave it as it is.
    result.type = 77;
    EXPECT_EQ(execute(nullptr, 0, &result), ES_ERR_BAD_ARGUMENT);
    ES_TaggedData number{};
    number.type = ES_TYPE_DOUBLE;
    number.data.number = 1.0;
    EXPECT_EQ(execute(&number, 1, &result), ES_ERR_BAD_ARGUMENT);
    EXPECT_EQ(result.type, 77);  // left alone

    // The text sits in a writable array because the string field is a plain char pointer, which a
    // literal cannot initialise.
    char word[] = "Screenshot";
    ES_TaggedData command{};
    command.type = ES_TYPE_STRING;
    command.data.string = word;
    EXPECT_EQ(execute(&command, 1, &result), ES_ERR_OK);
    EXPECT_EQ(result.type, ES_TYPE_INTEGER);
    // A recognised argument type returns ES_ERR_OK, and the answer itself travels in the result,
    // here the integer -1.
    EXPECT_EQ(result.data.integer, -1);
    terminate();
    // A null pointer must be accepted, since there may be nothing to free.
    free_mem(nullptr);
    FreeLibrary(module);
}

}  // namespace
