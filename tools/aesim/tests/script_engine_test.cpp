// The host's script engine as aesim plays it: the execute and serve steps, step arguments, and
// one call of an external object's function on libraries that can and cannot take it.

#include <windows.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plugin/host/es_extension.h"
#include "tools/aesim/script_engine.h"
#include "tools/aesim/step_script.h"

namespace {

// Gives the full path of a file in the running test program's own folder, whatever the current
// directory is: a null module handle names the program itself, and its file name is swapped for
// the one asked for.
std::wstring beside_tests(const wchar_t* name) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    return (std::filesystem::path(self).parent_path() / name).wstring();
}

TEST(ScriptSteps, ExecuteAndServeParseAndBadOnesAreNamed) {
    std::string error;
    // The words of an execute step stay text here, "2.9" included; a word gets its type only in
    // step_argument. A serve step without a time takes default_serve_ms.
    auto steps =
        aesim::parse_steps("execute requeststatus\nexecute shortcut 2.9\nserve port.txt\nserve p.txt 5000\n", error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[0].what, aesim::step::kind::execute);
    EXPECT_EQ((*steps)[1].words, (std::vector<std::string>{"shortcut", "2.9"}));
    EXPECT_EQ((*steps)[2].what, aesim::step::kind::serve);
    EXPECT_EQ((*steps)[2].count, aesim::default_serve_ms);
    EXPECT_EQ((*steps)[3].argument, "p.txt");
    EXPECT_EQ((*steps)[3].count, 5000);
    for (const char* bad : {"execute", "execute a b c", "serve", "serve f 0", "serve f 600001", "serve f x"}) {
        EXPECT_FALSE(aesim::parse_steps(std::string("idle\n") + bad + "\n", error)) << bad;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

// A word is a number only when all of it reads as one, so "2x" stays a string. Whole numbers are
// integers while they fit 32 bits: -2147483648 just does, 2147483648 is one too many and becomes a
// double.
TEST(ScriptSteps, ArgumentTypes) {
    const struct {
        const char* word;
        int type;
    } cases[] = {
        {"2", ES_TYPE_INTEGER},  {"-2147483648", ES_TYPE_INTEGER}, {"2147483648", ES_TYPE_DOUBLE},
        {"2.9", ES_TYPE_DOUBLE}, {"1e3", ES_TYPE_DOUBLE},          {"nan", ES_TYPE_DOUBLE},
        {"2x", ES_TYPE_STRING},  {"Space", ES_TYPE_STRING},
    };
    for (const auto& c : cases) EXPECT_EQ(aesim::step_argument(c.word).type, c.type) << c.word;
    EXPECT_EQ(aesim::step_argument("-7").integer, -7);
    EXPECT_DOUBLE_EQ(aesim::step_argument("2.9").number, 2.9);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(aesim::step_argument("nan").number));
    EXPECT_EQ(aesim::step_argument("2x").text, "2x");
}

// Each call gets one stage further before it fails: the load, then the exports, then the look-up
// of the function's name.
TEST(ScriptEngine, LibrariesThatCannotTakeTheCall) {
    aesim::script_value word;
    word.type = ES_TYPE_STRING;
    word.text = "news";
    const aesim::script_answer missing = aesim::call_external(L"C:\\nowhere\\Quorix.aex", "execute", {word});
    EXPECT_EQ(missing.failure.rfind("the engine cannot load C:\\nowhere\\Quorix.aex", 0), 0u) << missing.failure;
    const aesim::script_answer foreign = aesim::call_external(L"kernel32.dll", "execute", {word});
    EXPECT_EQ(foreign.failure, "the library lacks an ES export");
    const aesim::script_answer unlisted = aesim::call_external(beside_tests(L"Quorix.aex"), "run", {word});
    EXPECT_EQ(unlisted.failure, "the library has no function \"run\"");
}

// Without the host's load the library has no plug-in object: its commands answer -1, the
// status text comes all the same and goes back to ESFreeMem.
TEST(ScriptEngine, OneCallOfThePlugInsExecute) {
    aesim::script_value word;
    word.type = ES_TYPE_STRING;
    word.text = "news";
    const std::wstring plugin = beside_tests(L"Quorix.aex");
    aesim::script_answer a = aesim::call_external(plugin, "execute", {word});
    EXPECT_TRUE(a.failure.empty()) << a.failure;
    // The 0 is the call's own result and -1 the value the command handed back, so a command that
    // fails still counts as a call that worked.
    EXPECT_EQ(a.describe(), "-> 0, integer -1");
    word.text = "requeststatus";
    a = aesim::call_external(plugin, "execute", {word});
    EXPECT_EQ(a.result.type, ES_TYPE_SCRIPT);
    EXPECT_EQ(a.result.text.rfind("var shortcutValue = ", 0), 0u);
    EXPECT_EQ(aesim::call_external(plugin, "execute", {}).describe(), "-> 20, undefined");
    // The engine's own load is gone again afterwards.
    EXPECT_EQ(GetModuleHandleW(plugin.c_str()), nullptr);
}

}  // namespace
