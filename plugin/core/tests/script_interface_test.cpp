// The panel script's `execute`: its arguments, its command table against a running plug-in in
// the simulated host, the status text, and failures handed back to the script engine.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/headless/png_reader.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/script_interface.h"
#include "plugin/palette/effects_settings.h"
#include "tools/aesim/host.h"

namespace {

using qx_test::scratch_folder;

// A result the command must leave alone.
constexpr std::uint64_t untouched_raw = 0x5EEDF00DULL;
constexpr std::int32_t untouched_type = 999;

// A result filled with the two markers. A zero-initialised ES_TaggedData already reads as
// undefined with no data, so a command that wrote nothing could not be told from one that answered
// undefined.
ES_TaggedData untouched() {
    ES_TaggedData r{};
    r.data.raw = untouched_raw;
    r.type = untouched_type;
    return r;
}

// "preferences" runs the modal preferences window: a thread timer, which the modal loop
// dispatches, presses Escape in it once it is up.
void CALLBACK escape_preferences(HWND, UINT, UINT_PTR id, DWORD) {
    HWND prefs = FindWindowW(nullptr, L"Preferences");
    // Returning without stopping the timer leaves it running, so the next tick looks again until
    // the window is visible.
    if (!prefs || !IsWindowVisible(prefs)) return;
    // The timer was set without a window, so it is known only by the id Windows hands to this
    // callback. Stopping it before posting means one Escape per timer and no stray key for a later
    // window.
    KillTimer(nullptr, id);
    // The low word of the last argument is the repeat count, and bits 16 to 23 carry the scan
    // code: Escape has scan code 1, which gives 0x10001. Posting rather than sending lets the
    // modal loop take the key up after this callback has returned.
    PostMessageW(prefs, WM_KEYDOWN, VK_ESCAPE, 1 | (MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16));
}

// Arguments built from literals; strings point into the case's own storage.
struct call {
    // Owns the characters of the string arguments in the order they were added. The test tables
    // copy these objects, and a copy has its own strings, so no pointer into them is kept until
    // run.
    std::vector<std::string> texts;
    std::vector<ES_TaggedData> argv;

    // Leaves the string pointer null; run fills it in just before the command is called.
    call& word(const char* w) {
        texts.reserve(8);
        texts.emplace_back(w);
        ES_TaggedData v{};
        v.type = ES_TYPE_STRING;
        argv.push_back(v);
        return *this;
    }
    call& number(double d) {
        ES_TaggedData v{};
        v.data.number = d;
        v.type = ES_TYPE_DOUBLE;
        argv.push_back(v);
        return *this;
    }
    call& integer(int i) {
        ES_TaggedData v{};
        v.data.integer = i;
        v.type = ES_TYPE_INTEGER;
        argv.push_back(v);
        return *this;
    }
    call& undefined() {
        argv.push_back(ES_TaggedData{});
        return *this;
    }
    // Joins strings and arguments, then runs the command. The index moves on only at string
    // arguments, so with a word, a number and another word, the third argument gets the second
    // text. The pointers are set afresh on each run, which keeps copied calls valid.
    int32_t run(quorix::EffectsPopup* popup, ES_TaggedData& result) {
        std::size_t t = 0;
        for (ES_TaggedData& v : argv)
            if (v.type == ES_TYPE_STRING) v.data.string = texts[t++].data();
        // With no arguments the command gets a null array and a count of zero.
        return quorix::run_script_command(popup, argv.empty() ? nullptr : argv.data(),
                                          static_cast<int32_t>(argv.size()), &result);
    }
};

// Dialogs answer at once with an empty result, so a command that asks for a file or folder does
// not wait for a person.
class recording_shell final : public kdsdk::shell_backend {
public:
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle, int, std::string_view,
                                              const std::vector<kdsdk::file_filter>&, int, std::string_view) override {
        return {};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view, const kdsdk::file_path&) override {
        return {};
    }
    // The view may not outlive the call, so the target is copied into a string.
    void shell_open(std::string_view target) override { opened.emplace_back(target); }
    void shell_reveal(const kdsdk::file_path&) override {}
    std::vector<std::string> opened;
};

// The user's folders in a scratch folder, the shell recorded instead of opened.
class ScriptCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, dir_.path("docs"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, dir_.path("local"));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, dir_.path("common"));
        // The toolkit is given a pointer to a member of the fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        kdsdk::set_shell_backend(&shell_);
    }
    // These overrides are global to the process. Empty paths end them, so later tests do not look
    // into a deleted scratch folder.
    void TearDown() override {
        kdsdk::set_shell_backend(nullptr);
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }
    // Saves a settings file with the given shortcut choice. The folder is "local" or "common",
    // matching the names SetUp gave to the known folders, so the plug-in finds the file by its
    // ordinary lookup.
    void write_settings(const std::string& folder, int choice) {
        quorix::EffectsSettings s;
        s.shortcut = choice;
        s.capture_folder = qx_test::utf8_of(dir_.at("captures"));
        // Creates missing parents too and accepts a folder that already exists, so it works after
        // the status test has removed the whole tree.
        std::filesystem::create_directories(dir_.at(folder + "/Keldane"));
        quorix::save_settings_file(s, {}, {}, {}, dir_.path(folder + "/Keldane"), false);
    }
    // The palette command codes the plug-in ran since `from`, from its trace.
    static std::vector<int> commands_since(const aesim::host& h, std::size_t from) {
        std::vector<int> codes;
        const auto traces = h.traces();
        // Only traces starting with this text count, and the number right behind it is the code:
        // "Quorix: palette command 3" adds 3. A change to the wording of the trace has to be made
        // here as well, or the list stays empty.
        const std::string head = "Quorix: palette command ";
        for (std::size_t i = from; i < traces.size(); ++i)
            if (traces[i].rfind(head, 0) == 0) codes.push_back(std::stoi(traces[i].substr(head.size())));
        return codes;
    }

    scratch_folder dir_;
    recording_shell shell_;
};

TEST_F(ScriptCommands, ArgumentsThatAreNoCommandAnswer20AndLeaveTheResult) {
    struct bad_case {
        const char* name;
        call c;
    };
    std::vector<bad_case> cases;
    cases.push_back({"no argument", call{}});
    cases.push_back({"an integer first", call{}.integer(1)});
    cases.push_back({"a double first", call{}.number(1.0)});
    cases.push_back({"undefined first", call{}.undefined()});
    cases.push_back({"shortcut alone", call{}.word("shortcut")});
    // "shortcut" takes exactly one further argument, so both none and two are refused.
    cases.push_back({"shortcut with two more", call{}.word("shortcut").integer(1).integer(2)});
    for (bad_case& b : cases) {
        // Each case gets fresh markers, so a result written by one case cannot affect the next.
        ES_TaggedData r = untouched();
        EXPECT_EQ(b.c.run(nullptr, r), ES_ERR_BAD_ARGUMENT) << b.name;
        EXPECT_EQ(r.type, untouched_type) << b.name;
        EXPECT_EQ(r.data.raw, untouched_raw) << b.name;
    }
    ES_TaggedData r = untouched();
    // These calls go past the helper, which fills in every string pointer and passes a null array
    // only with a count of zero. Here a string argument has a null pointer, then a null array
    // comes with a count of one.
    ES_TaggedData null_string{};
    null_string.type = ES_TYPE_STRING;
    EXPECT_EQ(quorix::run_script_command(nullptr, &null_string, 1, &r), ES_ERR_BAD_ARGUMENT);
    EXPECT_EQ(quorix::run_script_command(nullptr, nullptr, 1, &r), ES_ERR_BAD_ARGUMENT);
    EXPECT_EQ(r.type, untouched_type);
}

// Commands compared exactly; the plug-in's commands answer -1 while it has no object.
TEST_F(ScriptCommands, UnknownWordsAndCommandsWithoutThePlugInAnswerMinusOne) {
    // The words up to "RequestStatus" are near misses: other case, a space before or after, one
    // letter too many or too few. From "news" on they are real commands that need the plug-in
    // object, which is null here.
    const char* words[] = {"Screenshot", "screenshot ", " news",       "NEWS",          "gallerys", "galler",
                           "",           "execute",     "shortcut2",   "RequestStatus", "news",     "screenshot",
                           "export",     "gallery",     "preferences", "logo"};
    for (const char* w : words) {
        ES_TaggedData r = untouched();
        EXPECT_EQ(call{}.word(w).run(nullptr, r), ES_ERR_OK) << '"' << w << '"';
        EXPECT_EQ(r.type, ES_TYPE_INTEGER) << '"' << w << '"';
        EXPECT_EQ(r.data.integer, -1) << '"' << w << '"';
    }
    // "shortcut" needs its argument to get past the argument check, so it is tried apart from the
    // single words.
    ES_TaggedData r = untouched();
    EXPECT_EQ(call{}.word("shortcut").number(2).run(nullptr, r), ES_ERR_OK);
    EXPECT_EQ(r.type, ES_TYPE_INTEGER);
    EXPECT_EQ(r.data.integer, -1);
}

TEST_F(ScriptCommands, EachWordRunsItsPaletteCommandInTheRunningPlugIn) {
    // Written before the plug-in object exists, because the check on "preferences" further down
    // expects this choice of 1 to come back.
    write_settings("local", 1);
    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up());

    // Code 6 is missing from the table because it belongs to "shortcut", which takes an argument
    // and is tested separately below.
    struct word_case {
        const char* word;
        int code;
        int type;  // of the result
    };
    // Before any message loop has run (the preferences' modal one lets the check answer).
    {
        ES_TaggedData n = untouched();
        call{}.word("news").run(&popup, n);
        EXPECT_EQ(n.data.integer, -1) << "no news check has answered";
    }
    // Every word is seen reaching the palette's command with its code.
    const word_case cases[] = {
        {"screenshot", 1, ES_TYPE_UNDEFINED}, {"export", 2, ES_TYPE_UNDEFINED}, {"gallery", 3, ES_TYPE_UNDEFINED},
        {"preferences", 4, ES_TYPE_INTEGER},  {"logo", 5, ES_TYPE_UNDEFINED},   {"news", 7, ES_TYPE_INTEGER},
    };
    for (const word_case& c : cases) {
        // The number of traces before the command; only those added after it are searched for
        // codes.
        const std::size_t from = h.traces().size();
        ES_TaggedData r = untouched();
        // Set before the command, because "preferences" does not return until its window closes
        // and nothing after the call could close it.
        if (c.code == 4) SetTimer(nullptr, 0, 50, escape_preferences);
        EXPECT_EQ(call{}.word(c.word).run(&popup, r), ES_ERR_OK) << c.word;
        // Comparing with a list of one also catches a command that runs twice or brings another
        // one along.
        EXPECT_EQ(commands_since(h, from), std::vector<int>{c.code}) << c.word;
        EXPECT_EQ(r.type, c.type) << c.word;
        // An undefined answer must also clear the data, so the marker may not be left behind in
        // it.
        if (c.type == ES_TYPE_UNDEFINED) EXPECT_EQ(r.data.raw, 0u) << c.word;
    }
    ES_TaggedData r = untouched();
    SetTimer(nullptr, 0, 50, escape_preferences);
    call{}.word("preferences").run(&popup, r);
    // Escape leaves the settings as they were, so the answer is the choice from the file.
    EXPECT_EQ(r.data.integer, 1) << "preferences answers the shortcut choice afterwards";

    // "shortcut": the choice, then the save command.
    const struct {
        const char* name;
        call c;
        int choice;
    } shortcut_cases[] = {
        {"2.9", call{}.word("shortcut").number(2.9), 2},
        {"integer 3", call{}.word("shortcut").integer(3), 3},
        {"a string", call{}.word("shortcut").word("1"), 0},
        {"NaN", call{}.word("shortcut").number(std::nan("")), 0},
        {"1e12", call{}.word("shortcut").number(1e12), 2147483647},
    };
    // Copied because run changes the arguments and the table is const.
    for (auto sc : shortcut_cases) {
        // None of the cases expects 1, so a command that leaves the setting alone fails each of
        // them.
        popup.settings().shortcut = 1;
        const std::size_t from = h.traces().size();
        ES_TaggedData sr = untouched();
        EXPECT_EQ(sc.c.run(&popup, sr), ES_ERR_OK) << sc.name;
        EXPECT_EQ(sr.type, ES_TYPE_UNDEFINED) << sc.name;
        EXPECT_EQ(popup.settings().shortcut, sc.choice) << sc.name;
        EXPECT_EQ(commands_since(h, from), std::vector<int>{6}) << sc.name;
    }
    EXPECT_TRUE(h.boxes().empty());

    // After the death hook the object stays but runs nothing.
    popup.on_death();
    const std::size_t from = h.traces().size();
    // No Escape timer is set for "preferences" here: after the death hook it must answer without
    // opening its window.
    for (const char* w : {"news", "preferences"}) {
        ES_TaggedData dr = untouched();
        EXPECT_EQ(call{}.word(w).run(&popup, dr), ES_ERR_OK);
        EXPECT_EQ(dr.type, ES_TYPE_INTEGER) << w;
    }
    ES_TaggedData dr = untouched();
    call{}.word("news").run(&popup, dr);
    EXPECT_EQ(dr.data.integer, -1);
    EXPECT_TRUE(commands_since(h, from).empty());
}

// What the panel evaluates: the choice from the settings file and six PNGs at a quarter size.
TEST_F(ScriptCommands, RequestStatusAnswersTheChoiceAndTheQuarterSizePictures) {
    const struct {
        const char* name;
        const char* user_folder;  // where a settings file is written, or null
        const char* common_folder;
        int choice;
    } cases[] = {
        {"no settings file", nullptr, nullptr, 0},
        {"the user's file", "local", "common", 3},
        {"the machine-wide file", nullptr, "common", 2},
    };
    for (const auto& c : cases) {
        // Both folders go in each round, so a file from the case before cannot supply the answer.
        std::filesystem::remove_all(dir_.at("local"));
        std::filesystem::remove_all(dir_.at("common"));
        // The two files hold different choices, 2 and 3, so the number shows which was read. With
        // both present, the user's file wins.
        if (c.common_folder) write_settings(c.common_folder, 2);
        if (c.user_folder) write_settings(c.user_folder, 3);
        ES_TaggedData r = untouched();
        // Answered without any plug-in object.
        ASSERT_EQ(call{}.word("requeststatus").run(nullptr, r), ES_ERR_OK) << c.name;
        ASSERT_EQ(r.type, ES_TYPE_SCRIPT) << c.name;
        ASSERT_NE(r.data.string, nullptr);
        // The text is copied first because the next line frees the buffer the result points to.
        const std::string text = r.data.string;
        quorix::free_script_text(r.data.string);
        const std::string first = "var shortcutValue = " + std::to_string(c.choice) + ";\n";
        EXPECT_EQ(text.substr(0, first.size()), first) << c.name;
    }

    const std::string text = quorix::request_status_text();
    // A quarter of the stored sizes: 112 by 448 becomes 28 by 112, 112 by 336 becomes 28 by 84,
    // and 72 by 72 becomes 18 by 18.
    const struct { int width, height; } sent[] = {{28, 112}, {28, 84}, {28, 84}, {28, 84}, {28, 84}, {18, 18}};
    std::size_t pos = text.find('\n') + 1;
    for (int i = 0; i < 6; ++i) {
        const std::string head = "var button" + std::to_string(i) + "Hex = \"";
        ASSERT_EQ(text.compare(pos, head.size(), head), 0) << i;
        // Every byte is written as an escape, so a quote in the picture data cannot end the search
        // early.
        const std::size_t end = text.find("\";\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string body = text.substr(pos + head.size(), end - pos - head.size());
        // One byte takes four characters, such as \x89, so any remainder means a broken literal.
        ASSERT_EQ(body.size() % 4, 0u) << i;
        std::vector<std::uint8_t> png;
        for (std::size_t k = 0; k < body.size(); k += 4) {
            ASSERT_EQ(body.compare(k, 2, "\\x"), 0) << i;
            png.push_back(static_cast<std::uint8_t>(std::stoi(body.substr(k + 2, 2), nullptr, 16)));
        }
        const auto decoded = kdsdk::ui::headless::decode_png(png.data(), png.size());
        ASSERT_TRUE(decoded) << "picture " << i << " is no PNG the reader takes";
        EXPECT_EQ(decoded->width, sent[i].width) << i;
        EXPECT_EQ(decoded->height, sent[i].height) << i;
        // Steps over the quote, the semicolon and the line feed to the start of the next variable.
        pos = end + 3;
    }
    // Nothing may follow the sixth picture.
    EXPECT_EQ(pos, text.size());
}

// A command failing inside the plug-in reaches the script as an error with the message, and no
// fatal-error box comes up besides.
TEST_F(ScriptCommands, AFailingCommandGoesBackToTheScriptEngineWithoutABox) {
    aesim::host h(aesim::host_config{});
    quorix::EffectsPopup popup(h.basic_suite(), 3, 0);
    popup.on_idle();
    ASSERT_TRUE(popup.set_up());
    // Set after the plug-in is up, so that its own start does not meet the failure and only the
    // command does.
    h.set_failing("AEGP Proj Suite 8", std::nullopt);
    call c;
    c.word("gallery");
    c.texts.reserve(1);
    // The test calls execute_script directly rather than through the helper, so the string pointer
    // has to be set by hand.
    c.argv[0].data.string = c.texts[0].data();
    ES_TaggedData r = untouched();
    EXPECT_EQ(quorix::execute_script(&popup, c.argv.data(), 1, &r), ES_ERR_GENERAL);
    ASSERT_EQ(r.type, ES_TYPE_STRING);
    EXPECT_NE(std::string(r.data.string).find("Proj"), std::string::npos) << r.data.string;
    // An error message is handed over like the status text and freed the same way, after its last
    // use.
    quorix::free_script_text(r.data.string);
    EXPECT_TRUE(h.boxes().empty());
}

}  // namespace
