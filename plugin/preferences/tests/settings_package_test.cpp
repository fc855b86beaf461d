// The settings package through real package files: export then import, cancelled dialogs,
// failures of each step, damaged, foreign and hostile packages, the capture folder reset, and
// the staging folder gone before every message. The dialogs and messages are scripted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/package_fixture.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/timestamp.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/palette/tests/palette_fixture.h"
#include "plugin/preferences/settings_package.h"

namespace {

namespace stdfs = std::filesystem;
using namespace qx_test;
using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::EffectsSettings;
using quorix::package_outcome;

// Runs the export and import of a settings package on real files in a scratch folder, with
// scripted dialogs and a recording host in place of the window. The fixture points the known
// folders into the scratch folder and prepares two sets of copies: exports read `source`, imports
// write `target`. A test queues the answer of a dialog, runs one side, and then compares the
// outcome, the messages, the copies and what lies on disk. The answer has to be queued before the
// call, as an empty queue counts as Cancel. The host also counts staging folders at each message,
// which lets a test prove they were removed before the user was told anything.
struct dialog_call {
    kdsdk::os_window_handle owner;
    int kind;
    std::string title;
    std::vector<kdsdk::file_filter> filters;
    int default_filter;
    std::string default_name;
};

// The file dialogs: each answers the next scripted list of paths (an empty list is Cancel).
class scripted_shell final : public kdsdk::shell_backend {
public:
    // The call is recorded before an answer is chosen, so a cancelled dialog is counted as well.
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle owner, int kind, std::string_view title,
                                              const std::vector<kdsdk::file_filter>& filters, int default_filter,
                                              std::string_view default_name) override {
        calls.push_back({owner, kind, std::string(title), filters, default_filter, std::string(default_name)});
        if (answers.empty()) return {};
        // Moved out first, because pop_front destroys the element at the front.
        std::vector<kdsdk::file_path> a = std::move(answers.front());
        answers.pop_front();
        return a;
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view, const kdsdk::file_path&) override {
        return {};
    }
    void shell_open(std::string_view) override {}
    void shell_reveal(const kdsdk::file_path&) override {}

    std::deque<std::vector<kdsdk::file_path>> answers;
    std::vector<dialog_call> calls;
};

struct message {
    std::string title;
    std::string text;
    // Lets a whole vector of messages be compared at once, so one check covers their number,
    // order, titles and texts.
    friend bool operator==(const message&, const message&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `message`. Without it a failed comparison would print the raw bytes of the object.
void PrintTo(const message& m, std::ostream* out) { *out << "(" << m.title << ": " << m.text << ")"; }

// The window side: records the messages, and how many staging folders stood when each came.
class recording_host final : public quorix::settings_package_host {
public:
    explicit recording_host(stdfs::path maker) : maker_(std::move(maker)) {}

    kdsdk::os_window_handle dialog_owner() override { return owner; }
    void show_message(std::string_view title, std::string_view text) override {
        messages.push_back({std::string(title), std::string(text)});
        // Counted at the moment of the message, because a folder removed just afterwards would no
        // longer be seen. Tests clear `messages` between cases but not this list, so the two match
        // index by index only until the first clear.
        staging_at_message.push_back(staging_folders().size());
    }
    // Tells a completed import from one that stopped: the tests expect one call per import that
    // ends as done, even a partial one, and none after a failure or a cancel.
    void copies_imported() override { ++imports; }

    // Folders made by this code in the maker's folder (a squatter a test made is not counted).
    std::vector<std::string> staging_folders() const {
        std::vector<std::string> out;
        // With an error code, a folder that cannot be opened gives an empty range here instead of
        // an exception.
        std::error_code ec;
        for (const auto& e : stdfs::directory_iterator(maker_, ec)) {
            const std::string name = utf8_of(e.path().filename());
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The default empty `squatter` excludes nothing, since a name with the prefix is
            // never empty.
            if (name.rfind("quorix_settings_", 0) == 0 && name != squatter) out.push_back(name);
        }
        return out;
    }

    // An arbitrary non-null value that is only compared with the owner each dialog receives; it
    // does not stand for a real window.
    kdsdk::os_window_handle owner = reinterpret_cast<kdsdk::os_window_handle>(std::uintptr_t{0x5150});
    std::vector<message> messages;
    std::vector<std::size_t> staging_at_message;
    int imports = 0;
    std::string squatter;

private:
    stdfs::path maker_;
};

// Built once and kept for the whole run, because the lists hold plain pointers to its entries.
// Copies of a state, such as `before`, share those pointers, so the vector must not be changed or
// rebuilt.
const std::vector<EffectEntry>& catalogue() {
    static const std::vector<EffectEntry> c = qx_palette::sample_catalogue();
    return c;
}

const EffectEntry* by_key(int key) { return &qx_palette::named(catalogue(), key); }

// "key>effect#override" per entry, "(empty)" for an empty slot.
std::string describe(const std::vector<EffectListEntry>& list) {
    std::string out;
    for (const EffectListEntry& e : list) {
        if (!out.empty()) out += " | ";
        // Tested before anything else, since an empty slot has no effect to read a key from.
        if (!e.effect) {
            out += "(empty)";
            continue;
        }
        // Effects are written by their key, not their address, so a failure is readable. The
        // favourite "fbb" on effect 13 with override 12 becomes "fbb>13#12".
        out += e.key + ">" + std::to_string(e.effect->key);
        if (e.override_effect) out += "#" + std::to_string(e.override_effect->key);
    }
    return out;
}

struct copies_state {
    EffectsSettings settings;
    // Filled to the full slot count from the start, so slots are assigned by index and an unused
    // one shows as "(empty)". The other two lists start with no entries and grow.
    std::vector<EffectListEntry> slots = std::vector<EffectListEntry>(quorix::shortcut_slot_count);
    std::vector<EffectListEntry> favourites;
    std::vector<EffectListEntry> blacklist;

    // The view refers to the members of this object: an import given `target.view()` changes
    // `target` itself. The object therefore has to outlive the call that uses the view.
    quorix::settings_copies view() { return {settings, slots, favourites, blacklist, catalogue()}; }
    std::string lists() const {
        return "slots[" + describe(slots) + "] favourites[" + describe(favourites) + "] blacklist[" +
               describe(blacklist) + "]";
    }
};

// Compares field by field so that a failure names the field. A field added to the settings is not
// covered until it gets a line here.
void expect_settings(const EffectsSettings& got, const EffectsSettings& want) {
    EXPECT_EQ(got.color_scheme, want.color_scheme);
    EXPECT_EQ(got.shortcut, want.shortcut);
    EXPECT_EQ(got.capture_folder, want.capture_folder);
    EXPECT_EQ(got.full_resolution, want.full_resolution);
    EXPECT_EQ(got.last_news_time, want.last_news_time);
    EXPECT_EQ(got.custom_key, want.custom_key);
    EXPECT_EQ(got.custom_ctrl, want.custom_ctrl);
    EXPECT_EQ(got.custom_alt, want.custom_alt);
    EXPECT_EQ(got.custom_shift, want.custom_shift);
    EXPECT_EQ(got.custom_win, want.custom_win);
    EXPECT_EQ(got.custom_key_name, want.custom_key_name);
}

const message exported{"Export Successful", "Preferences exported successfully."};
const message imported{"Import Successful", "Preferences imported successfully."};
const message unreadable{"Failed to Load", "Unable read from the preferences file you selected."};
const message not_all_imported{
    "Import Info",
    "There was a problem with the preferences file, some preferences may have not been imported correctly."};
const message folder_reset{"Import Info",
                           "The imported gallery path was not found in the local machine, so it was reset to default."};

class SettingsPackage : public ::testing::Test {
protected:
    SettingsPackage() {
        // These overrides and the shell backend are global to the process, so they are set for
        // every test and cleared in the destructor. They keep the code under test out of the
        // user's real folders.
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, kd(dir.at("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, kd(dir.at("documents")));
        kdsdk::set_shell_backend(&shell);
        dir.folder("local/Keldane");
        // Both capture folders must exist. An import replaces a capture path it cannot find with
        // the default, and the round trip would then report a reset instead of a plain success.
        dir.folder("capture/here");
        dir.folder("capture/there");

        // The user's edits: every field away from its default, all three lists in use.
        source.settings = qx_palette::settings_version(1, utf8_of(dir.at("capture/there")));
        source.settings.custom_alt = 1;
        source.settings.custom_win = 1;
        source.settings.custom_key_name = "K";
        // One entry without an override and two with, so that both forms pass through the files.
        source.favourites = {{"gaussian blur", by_key(10), nullptr},
                             {"fbb", by_key(13), by_key(12)},
                             {"curves", by_key(15), by_key(16)}};
        source.blacklist = {{"echo", by_key(20), nullptr}, {"noise", by_key(19), nullptr}};
        // The labels mix upper and lower case and are compared exactly, so a change of case on the
        // way through the files would fail the round trip.
        source.slots[0] = {"Blur", by_key(13), nullptr};
        source.slots[1] = {"tint", by_key(16), nullptr};
        source.slots[2] = {"FILL", by_key(17), nullptr};

        // What the window holds before an import: other values, other lists.
        target.settings = qx_palette::settings_version(0, utf8_of(dir.at("capture/here")));
        target.settings.last_news_time = 1'700'000'042;
        // Each list of the target holds something the source does not. An import that merged
        // instead of replacing would leave "stroke" or "grid" behind and fail the comparison.
        target.favourites = {{"stroke", by_key(18), nullptr}};
        target.blacklist = {{"grid", by_key(-2), nullptr}};
        target.slots[0] = {"Dr", by_key(12), nullptr};
    }
    // The global backend points at the member `shell`, so it is detached in this body, which runs
    // before the members are destroyed.
    ~SettingsPackage() override {
        kdsdk::set_shell_backend(nullptr);
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, {});
    }

    // Queues exactly one answer for the one dialog the export opens, which keeps the queue in step
    // when a test makes several calls.
    package_outcome export_to(const kdsdk::file_path& path) {
        shell.answers.push_back({path});
        return quorix::export_settings_package(host, source.view());
    }
    quorix::import_result import_from(const kdsdk::file_path& path) {
        shell.answers.push_back({path});
        return quorix::import_settings_package(host, target.view());
    }

    // The three files as the plug-in writes them for `settings` and the source lists.
    struct staged_files {
        bytes settings, search, shortcuts;
    };
    // Uses the plug-in's own writer, so the contents follow the real format, and hands back bytes
    // that a test can pack with additions, omissions or damage. Each call writes to a fresh
    // folder, made/0, then made/1, so two sets never mix. Only the settings vary; the lists are
    // always those of `source`.
    staged_files files_for(const EffectsSettings& settings) {
        const stdfs::path at = dir.folder("made/" + std::to_string(made_++));
        quorix::save_settings_file(settings, source.blacklist, source.favourites, source.slots, kd(at), true);
        // The order has to match the members of `staged_files`: all three have the same type, so a
        // swap would compile.
        return {read_bytes(at / quorix::settings_file_name), read_bytes(at / quorix::search_file_name),
                read_bytes(at / quorix::shortcuts_file_name)};
    }
    kdsdk::file_path write_package(const std::string& name, const bytes& content) {
        const stdfs::path p = dir.folder("packages") / name;
        write_bytes(p, content);
        return kd(p);
    }

    // Compares against a copy taken before the call, so the caller has to make that copy first.
    void expect_target_untouched(const copies_state& before) {
        expect_settings(target.settings, before.settings);
        EXPECT_EQ(target.lists(), before.lists());
    }
    // Looks at the folder now and at every message since the fixture was built, including those of
    // earlier cases in a loop. A failure can thus come from a case before the one named in the
    // trace.
    void expect_no_staging_left() {
        EXPECT_TRUE(host.staging_folders().empty());
        for (std::size_t n : host.staging_at_message)
            EXPECT_EQ(n, 0u) << "a staging folder stood while a message showed";
    }

    scratch_folder dir;
    scripted_shell shell;
    // Declared after `dir`, because members are built in order of declaration and this initialiser
    // already asks `dir` for a path.
    recording_host host{dir.at("local/Keldane")};
    copies_state source, target;
    int made_ = 0;
};

TEST_F(SettingsPackage, ExportThenImportRestoresEverySettingAndListButTheNewsTime) {
    const kdsdk::file_path package = kd(dir.at("out/mine.qxs"));
    // The target folder has to exist: an export does not create a missing parent but fails.
    dir.folder("out");
    ASSERT_EQ(export_to(package), package_outcome::done);
    EXPECT_EQ(host.messages, (std::vector<message>{exported}));

    ASSERT_EQ(shell.calls.size(), 1u);
    const dialog_call& save = shell.calls[0];
    EXPECT_EQ(save.owner, host.owner);
    // Kind 0 is the save dialog; the import further down asks for kind 1, the open dialog.
    EXPECT_EQ(save.kind, 0);
    EXPECT_EQ(save.title, "Select a file to save to");
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].name, "Quorix Settings File");
    EXPECT_EQ(save.filters[0].pattern, "*.qxs");
    EXPECT_EQ(save.default_filter, 0);
    EXPECT_EQ(save.default_name, "quorix_settings.qxs");

    // Exactly the three files, no folders.
    const parsed_package table = parse_package(read_bytes(fs(package)));
    ASSERT_TRUE(table.ok);
    EXPECT_TRUE(table.folders.empty());
    std::vector<std::string> names;
    for (const auto& f : table.files) names.push_back(f.name);
    // Sorted because the order of the files inside the package is not part of what is promised
    // here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"effects_search.txt", "effects_settings", "effects_shortcuts.txt"}));

    const quorix::import_result r = import_from(package);
    EXPECT_EQ(r.outcome, package_outcome::done);
    EXPECT_TRUE(r.settings_read);
    EXPECT_FALSE(r.capture_folder_reset);
    // The export's message is still in the list, so only the last one belongs to the import.
    EXPECT_EQ(host.messages.back(), imported);
    EXPECT_EQ(host.imports, 1);
    ASSERT_EQ(shell.calls.size(), 2u);
    const dialog_call& open = shell.calls[1];
    EXPECT_EQ(open.owner, host.owner);
    EXPECT_EQ(open.kind, 1);
    EXPECT_EQ(open.title, "Select a file to load from");
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].name, "Quorix Settings File");
    EXPECT_EQ(open.filters[0].pattern, "*.qxs");
    EXPECT_EQ(open.default_filter, 0);
    EXPECT_EQ(open.default_name, "");

    EffectsSettings want = source.settings;
    want.last_news_time = 1'700'000'042;  // this machine's, never the package's
    expect_settings(target.settings, want);
    EXPECT_EQ(target.lists(), source.lists());
    EXPECT_EQ(target.slots.size(), quorix::shortcut_slot_count);
    expect_no_staging_left();
}

// A dialog can report a cancel in two forms, as no path at all or as one empty path, and both
// sides have to treat the two alike.
TEST_F(SettingsPackage, CancellingEitherDialogShowsNothingAndChangesNothing) {
    const copies_state before = target;
    const struct {
        const char* what;
        bool export_side;
        std::vector<kdsdk::file_path> answer;
    } cases[] = {
        {"save dialog cancelled", true, {}},
        {"save dialog answers an empty path", true, {kdsdk::file_path()}},
        {"open dialog cancelled", false, {}},
        {"open dialog answers an empty path", false, {kdsdk::file_path()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Queued directly instead of through the fixture's helpers, which always wrap one path and
        // so could not script an empty list.
        shell.answers.push_back(c.answer);
        if (c.export_side) {
            EXPECT_EQ(quorix::export_settings_package(host, source.view()), package_outcome::cancelled);
        } else {
            EXPECT_EQ(quorix::import_settings_package(host, target.view()).outcome, package_outcome::cancelled);
        }
        // The messages are not cleared between cases, so this covers every case run so far.
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.imports, 0);
        expect_target_untouched(before);
        expect_no_staging_left();
    }
    EXPECT_EQ(shell.calls.size(), 4u);
    // Wider than the staging check: it also catches files and folders under other names.
    EXPECT_TRUE(tree(dir.at("local/Keldane")).empty());
}

// Every damaged package is a sound one with a single change, so a failure can only come from that
// change. The expected result is the same throughout: one message, no import reported and the
// target as it was, even though the other files in the package are good.
TEST_F(SettingsPackage, PackagesThatCannotBeUnpackedStopWithTheCopiesAsTheyWere) {
    const staged_files good = files_for(source.settings);
    fixture_package whole;
    whole.add_file("effects_settings", good.settings);
    whole.add_file("effects_search.txt", good.search);
    whole.add_file("effects_shortcuts.txt", good.shortcuts);
    const bytes whole_bytes = whole.build();

    bytes cut = whole_bytes;
    cut.resize(cut.size() - 20);
    fixture_package climbing = whole;
    // Unpacked as written, this name would climb out of the staging folder into the folder that
    // holds it. The checks after the loop look there and one level further up.
    climbing.add_file("..\\escaped.txt", text_bytes("out of the staging folder"));
    fixture_package rooted = whole;
    rooted.add_file("\\rooted.txt", text_bytes("at the root"));
    fixture_package bad_stream = whole;
    // Keeps the length and replaces only the bytes, so the sizes still agree and the fault shows
    // only when the stream is decoded. Index 1 is the search file, the second one added.
    bad_stream.files[1].stream.assign(bad_stream.files[1].stream.size(), 0xEE);

    const struct {
        const char* what;
        kdsdk::file_path path;
    } cases[] = {
        {"a text file", write_package("notes.qxs", text_bytes("favourites: blur, glow\n"))},
        {"an empty file", write_package("empty.qxs", {})},
        {"a missing file", kd(dir.at("packages/gone.qxs"))},
        {"a package cut short in its last file", write_package("cut.qxs", cut)},
        {"a package naming a file above its folder", write_package("climbing.qxs", climbing.build())},
        {"a package naming a file at the root", write_package("rooted.qxs", rooted.build())},
        {"a package with a damaged stream", write_package("bad_stream.qxs", bad_stream.build())},
    };
    const copies_state before = target;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one message, so those of the previous case have to go first.
        host.messages.clear();
        const quorix::import_result r = import_from(c.path);
        EXPECT_EQ(r.outcome, package_outcome::failed);
        EXPECT_EQ(host.messages, (std::vector<message>{unreadable}));
        EXPECT_EQ(host.imports, 0);
        expect_target_untouched(before);
        expect_no_staging_left();
    }
    EXPECT_FALSE(stdfs::exists(dir.at("local/escaped.txt")));
    EXPECT_FALSE(stdfs::exists(dir.at("local/Keldane/escaped.txt")));
    EXPECT_TRUE(tree(dir.at("local/Keldane")).empty());
}

using SettingsPackageInRegistry = SettingsPackage;

// Shows how an import treats a package that unpacks well but holds more, less or other things than
// expected. A settings file that is absent or unusable does not stop it: the lists are still
// taken, the settings copy keeps its values and the message says that not everything came across.
TEST_F(SettingsPackageInRegistry, OnlyTheThreeKnownFilesAreTakenFromAPackage) {
    const copies_state before = target;
    const staged_files good = files_for(source.settings);
    EffectsSettings elsewhere = source.settings;
    elsewhere.capture_folder = utf8_of(dir.at("no/such/folder"));
    const staged_files moved = files_for(elsewhere);
    // It has to be gone before the import. If it still stood, the path would be found and the last
    // case would end with the plain success message.
    stdfs::remove_all(dir.at("no"));  // the writer made the folder it names

    fixture_package extras;  // a later version's additions beside the three files
    extras.folders = {"later"};
    extras.add_file("readme.txt", text_bytes("made by a newer version"));
    extras.add_file("effects_settings", good.settings);
    // Same file name, one folder down, with different content. If files were matched by name
    // alone, this could replace the real lists and the comparison with the source would fail.
    extras.add_file("later\\effects_search.txt", text_bytes("-gaussian blur\n"));
    extras.add_file("effects_search.txt", good.search);
    extras.add_file("effects_shortcuts.txt", good.shortcuts);

    // Also the base of the next two packages, which put something unsuitable under the missing
    // name.
    fixture_package no_settings;
    no_settings.add_file("effects_search.txt", good.search);
    no_settings.add_file("effects_shortcuts.txt", good.shortcuts);

    fixture_package settings_as_folder = no_settings;  // the name taken by a folder
    settings_as_folder.folders = {"effects_settings"};
    settings_as_folder.add_file("effects_settings\\effects_settings", good.settings);

    fixture_package foreign_settings = no_settings;  // the name taken by a file of some other kind
    foreign_settings.add_file("effects_settings", text_bytes("scheme=1\nshortcut=4\n"));

    fixture_package folder_missing;
    folder_missing.add_file("effects_settings", moved.settings);
    folder_missing.add_file("effects_search.txt", moved.search);
    folder_missing.add_file("effects_shortcuts.txt", moved.shortcuts);

    // The expected result differs from the source in the capture folder alone, so a reset that
    // touched other settings would fail.
    EffectsSettings reset = source.settings;
    reset.capture_folder = quorix::default_capture_folder();

    const struct {
        const char* what;
        fixture_package package;
        message said;
        const EffectsSettings* settings;  // null: the settings copy stays as it was
    } cases[] = {
        {"extra files and folders", extras, imported, &source.settings},
        {"no settings file", no_settings, not_all_imported, nullptr},
        {"a folder named as the settings file", settings_as_folder, not_all_imported, nullptr},
        {"a foreign file named as the settings file", foreign_settings, not_all_imported, nullptr},
        {"a capture folder missing here", folder_missing, folder_reset, &reset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case here changes the target, unlike the failing packages above, so it is put back
        // before each run. Otherwise lists left by the previous case could hide an import that did
        // nothing.
        target = before;
        host.messages.clear();
        host.imports = 0;
        const quorix::import_result r = import_from(write_package("p.qxs", c.package.build()));
        // The outcome is done even when the settings could not be read; only the message tells a
        // partial import from a full one.
        EXPECT_EQ(r.outcome, package_outcome::done);
        EXPECT_EQ(host.messages, (std::vector<message>{c.said}));
        EXPECT_EQ(host.imports, 1);
        EffectsSettings want = c.settings ? *c.settings : before.settings;
        // Applied in both situations, since the news time stays this machine's whether or not the
        // package brought settings.
        want.last_news_time = before.settings.last_news_time;
        expect_settings(target.settings, want);
        // The lists come from the package in every case.
        EXPECT_EQ(target.lists(), source.lists());
        expect_no_staging_left();
    }
    // The default folder that replaced the missing one is there now; the missing one is not.
    EXPECT_TRUE(stdfs::is_directory(fs(kdsdk::file_path(quorix::default_capture_folder()))));
    EXPECT_FALSE(stdfs::exists(dir.at("no/such/folder")));
    EXPECT_TRUE(tree(dir.at("local/Keldane")).empty());
}

// The values 7 and -3 pass through the writer and the reader unchanged, so code that uses these
// fields after an import cannot count on a limited range.
TEST_F(SettingsPackage, ImportedValuesOutOfRangeAreKeptAsStored) {
    EffectsSettings odd = source.settings;
    odd.color_scheme = 7;
    odd.shortcut = -3;
    const staged_files files = files_for(odd);
    fixture_package p;
    // The two list files are left out on purpose. Their absence still gives the plain success
    // message, whereas a missing settings file is reported as a problem.
    p.add_file("effects_settings", files.settings);
    ASSERT_EQ(import_from(write_package("odd.qxs", p.build())).outcome, package_outcome::done);
    EXPECT_EQ(target.settings.color_scheme, 7);
    EXPECT_EQ(target.settings.shortcut, -3);
    // A package with only the settings file: its lists are empty, as the package holds none.
    EXPECT_EQ(target.lists(), copies_state{}.lists());
    EXPECT_EQ(host.messages, (std::vector<message>{imported}));
}

TEST_F(SettingsPackage, ExportFailuresSayWhatFailedAndLeaveNoStaging) {
    dir.folder("out/a_folder");
    // A marker that shows the export neither replaces nor empties a folder standing at its target
    // path.
    write_bytes(dir.at("out/a_folder/inside.txt"), text_bytes("keep"));
    const struct {
        const char* what;
        kdsdk::file_path path;
    } cases[] = {
        {"into a folder that does not exist", kd(dir.at("out/missing/x.qxs"))},
        {"onto a folder", kd(dir.at("out/a_folder"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        // Both targets fail at writing the package, after the staged files were made, so this also
        // proves that the staging folder is removed on the failure path.
        EXPECT_EQ(export_to(c.path), package_outcome::failed);
        EXPECT_EQ(host.messages,
                  (std::vector<message>{
                      {"Failed to Save", "Unable create the export file in the directory you specified."}}));
        expect_no_staging_left();
    }
    EXPECT_EQ(read_bytes(dir.at("out/a_folder/inside.txt")), text_bytes("keep"));
    EXPECT_FALSE(stdfs::exists(dir.at("out/missing")));
}

TEST_F(SettingsPackage, WithoutAStagingFolderNeitherSideGoesOn) {
    // The user's application-data folder is a file: no folder can be made inside it.
    write_bytes(dir.at("blocked"), text_bytes("not a folder"));
    // Replaces the override set by the fixture; the destructor clears this one in the same way.
    kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, kd(dir.at("blocked")));
    const copies_state before = target;
    dir.folder("out");

    EXPECT_EQ(export_to(kd(dir.at("out/x.qxs"))), package_outcome::failed);
    // The text differs from the one for an unwritable target, because the export stops at staging
    // and never gets to create the package.
    EXPECT_EQ(host.messages, (std::vector<message>{{"Failed to Save", "Unable to save current settings to disk."}}));
    EXPECT_FALSE(stdfs::exists(dir.at("out/x.qxs")));

    // A package that would import fine.
    fixture_package p;
    // The helper writes under the scratch folder, not the blocked one, so the package itself is
    // sound and only the missing staging folder can stop the import.
    p.add_file("effects_settings", files_for(source.settings).settings);
    host.messages.clear();
    EXPECT_EQ(import_from(write_package("fine.qxs", p.build())).outcome, package_outcome::failed);
    EXPECT_EQ(host.messages, (std::vector<message>{{"Failed to Load", "Unable to import settings from the file."}}));
    expect_target_untouched(before);
    EXPECT_EQ(read_bytes(dir.at("blocked")), text_bytes("not a folder"));
}

TEST_F(SettingsPackage, AFolderUnderTheOldFixedNameIsLeftToWhoeverHoldsIt) {
    // Another export of the same second once used this very name; it is theirs, not ours.
    const std::string held = "quorix_settings_" + std::to_string(kdsdk::timer::get_current_microseconds() / 10'000'000);
    // Has to be set before any staging check, or the folder this test makes would be counted as
    // one left behind.
    host.squatter = held;
    dir.folder("local/Keldane/" + held);
    // Uses the name of a file the export writes itself, so an export that shared this folder would
    // overwrite the text and be found out at the end.
    write_bytes(dir.at("local/Keldane/" + held + "/effects_settings"), text_bytes("theirs"));
    dir.folder("out");

    EXPECT_EQ(export_to(kd(dir.at("out/x.qxs"))), package_outcome::done);
    EXPECT_EQ(host.messages, (std::vector<message>{exported}));
    // The folder is still held, so the import too has to stage elsewhere and leave it alone when
    // it cleans up.
    EXPECT_EQ(import_from(kd(dir.at("out/x.qxs"))).outcome, package_outcome::done);
    EXPECT_EQ(host.messages.back(), imported);
    EXPECT_EQ(read_bytes(dir.at("local/Keldane/" + held + "/effects_settings")), text_bytes("theirs"));
    expect_no_staging_left();
}

}  // namespace
