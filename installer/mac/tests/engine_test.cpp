// The macOS install engine over stand-ins for the system: a scratch folder stands in for "/",
// the privileged tools run unprivileged below it, property lists are read by Foundation, and
// the application bundle is the one the build laid out.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "installer/mac/system.h"
#include "installer/mac/tests/scratch_services.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace {

using namespace installer;
using namespace installer::testing;

// The path as the engine sees it. Tests write the file through below_root, and
// rooted_property_lists puts the scratch root in front again when the engine reads it.
const std::string paths_file = "/Library/Preferences/com.Adobe.After Effects.paths.plist";

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission,
// set-id and sticky bits and drops the file type; -1 stands for an entry that cannot be examined
// and equals no real mode.
int mode_of(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Cuts each recorded line at its first space. That works because the tool paths hold no spaces,
// while the folders after them may; a line without a space is kept whole.
std::vector<std::string> tools_run(const std::vector<std::string>& commands) {
    std::vector<std::string> tools;
    for (const std::string& c : commands) tools.push_back(c.substr(0, c.find(' ')));
    return tools;
}

class MacEngine : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = base_ / "root";
        user_tmp_ = base_ / "user-tmp";
        outside_ = base_ / "outside";
        // The engine makes its shared folder here with a plain mkdir, which fails when the parent
        // does not exist.
        fs::create_directories(root_ / "Library/Application Support");
        fs::create_directories(user_tmp_);
        // Sets 0700 whatever the umask was when the folder was created.
        fs::permissions(user_tmp_, fs::perms::owner_all);
        write_text(outside_ / "victim/settings.txt", "keep me");
        // The mode differs from the 775 and 0755 that the engine sets, so a chmod that went
        // through a link would show in the listing taken next.
        fs::permissions(outside_ / "victim", fs::perms(0700));
        // Taken after the last change to the folder, because TearDown compares against it exactly.
        outside_before_ = listing_with_modes(outside_);

        // The real bundle lies behind the filter, so a test can hide single resources by name
        // without touching what the build laid out.
        bundle_ = std::make_unique<filtered_resources>(detail::make_bundle_resources(kdsdk::file_path(QX_APP_BUNDLE)));
        ASSERT_TRUE(bundle_ != nullptr);
        plists_ = std::make_unique<rooted_property_lists>(root_);
        // The application bundle and the user's temporary folder are real paths, so the runner
        // must leave them as they are. Other absolute paths in a command are moved below root_.
        runner_ = std::make_unique<scratch_runner>(root_, std::vector<fs::path>{QX_APP_BUNDLE, user_tmp_});
        services_ = scratch_services(*bundle_, finder_, *plists_, *runner_, paths_file, user_tmp_);
        fresh_engine();
    }
    // The engine takes its services when it is made.
    void fresh_engine() { engine_ = std::make_unique<System>(services_); }
    // Runs after each test, so each one also proves that names, contents and modes in outside_
    // stayed as they were, even when its own checks look elsewhere.
    void TearDown() override {
        EXPECT_EQ(listing_with_modes(outside_), outside_before_) << "something outside the scratch root changed";
    }

    // tree_listing gives names and contents; the loop adds a mode line for each entry. The walk
    // does not go through links, and the folder's own mode is not included.
    static std::vector<std::string> listing_with_modes(const fs::path& folder) {
        std::vector<std::string> out = tree_listing(folder);
        for (fs::recursive_directory_iterator walk(folder), end; walk != end; ++walk)
            out.push_back(walk->path().string() + " mode " + std::to_string(mode_of(walk->path())));
        return out;
    }

    // An application bundle below the root with its signature and version.
    void add_application(const std::string& path, const std::string& signature, const std::string& version) {
        write_text(root_ / path.substr(1) / "Contents/Info.plist",
                   plist_xml({{"CFBundleSignature", signature}, {"CFBundleVersion", version}}));
        // The finder gets the path without the scratch root, as the real system would report it.
        // The order of calls is the order in the list, which decides between two applications for
        // one slot.
        finder_.applications.push_back(kdsdk::file_path(path));
    }
    // Drops the leading slash first, since joining an absolute path with the / operator would
    // discard root_ and point at the real system. The path must therefore begin with a slash.
    fs::path below_root(const std::string& path) const { return root_ / path.substr(1); }

    // The job run to its end with these folders (index = slot).
    void install(std::map<int, std::pair<std::string, std::string>> folders, bool custom_is_current = true) {
        // Slots that the map does not name keep two empty strings, and the engine leaves such
        // slots at status 0.
        std::vector<std::string> plugins(slot_count), scripts(slot_count);
        for (const auto& [slot, pair] : folders) {
            plugins[slot] = pair.first;
            scripts[slot] = pair.second;
        }
        engine_->install(plugins, scripts, custom_is_current);
        EXPECT_TRUE(engine_->done.load());
        // A session counts itself as ended in its destructor, so equal counts mean that the engine
        // let go of each session it was given. With another runner in services_ both counts stay
        // 0.
        EXPECT_EQ(runner_->sessions, runner_->sessions_ended) << "the rights were not given up";
    }
    std::vector<int> codes() const {
        // The status entries are atomics, which cannot be copied, so their values are loaded into
        // plain integers that can be compared as one vector.
        std::vector<int> out;
        for (const auto& code : engine_->status) out.push_back(code.load());
        return out;
    }
    std::vector<std::string> bundle_listing() const {
        // Names in the listing are relative to the bundle, so it can be compared directly with the
        // listing of an installed copy.
        return tree_listing(fs::path(QX_APP_BUNDLE) / "Contents/Resources/Quorix.plugin");
    }

    // Must stay declared before base_, whose initializer calls it; members are initialized in the
    // order of declaration.
    qx_test::scratch_folder scratch_;
    const fs::path base_ = scratch_.root();
    fs::path root_, user_tmp_, outside_;
    std::vector<std::string> outside_before_;
    std::unique_ptr<filtered_resources> bundle_;
    std::unique_ptr<rooted_property_lists> plists_;
    std::unique_ptr<scratch_runner> runner_;
    listed_finder finder_;
    // Holds plain pointers to the finder and to the objects owned above. It and engine_ are
    // declared after them, so the engine is destroyed first.
    mac_services services_;
    std::unique_ptr<System> engine_;
};

TEST(MacEngineRules, VersionPrefixesAndPreferenceKeysChooseSlots) {
    // A result of -1 means that no slot takes the version. The match is on a prefix: 12.2.1 goes
    // to slot 5 like 12, and 13.0.2 to slot 6 like 13.0. A bare 13 lacks the .0 and gets -1, as
    // does 13.5.1.
    const std::vector<std::pair<std::string, int>> versions = {
        {"8.0.1", -1}, {"9.0", -1},   {"10.0.2", -1}, {"10.5", -1},   {"11.0.4", -1}, {"12", 5}, {"12.2.1", 5},
        {"13.0", 6},   {"13.0.2", 6}, {"13", -1},     {"13.5.1", -1}, {"14.0", -1},   {"", -1},
    };
    for (const auto& [version, slot] : versions)
        EXPECT_EQ(detail::slot_for_application_version(version), slot) << version;
    // Preference keys are compared whole, unlike versions. 13.5 gives slot 7, but 13.5.1 falls to
    // slot 11 together with 12, 16.0 and the empty key.
    const std::vector<std::pair<std::string, int>> keys = {
        {"13.5", 7}, {"13.8", 8}, {"14.0", 9}, {"15.0", 10}, {"16.0", 11}, {"13.5.1", 11}, {"12", 11}, {"", 11},
    };
    for (const auto& [key, slot] : keys) EXPECT_EQ(detail::slot_for_preference_key(key), slot) << key;
}

TEST(MacEngineRules, OnlyPlainAbsoluteFoldersBelowARootFolderAreTakenToTheTools) {
    // An empty result means refused. A folder must be absolute, have at least two components and
    // contain no component that is exactly . or .., so "My ..Folder" passes. Doubled and trailing
    // slashes are dropped: //Applications//AE becomes /Applications/AE.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"Plug-ins", ""},
        {"./Plug-ins", ""},
        {"/", ""},
        {"//", ""},
        {"/Applications", ""},
        {"/Applications/", ""},
        {"/Applications/../etc", ""},
        {"/Applications/./x", ""},
        {"/Applications/AE/..", ""},
        {"/Applications/AE/Plug-ins", "/Applications/AE/Plug-ins"},
        {"/Applications/AE/Plug-ins/", "/Applications/AE/Plug-ins"},
        {"//Applications//AE", "/Applications/AE"},
        {"/Users/me/My ..Folder", "/Users/me/My ..Folder"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(detail::checked_folder(folder), expected) << "'" << folder << "'";
}

TEST_F(MacEngine, PrivateFoldersAreFreshOwnAndClosedToOthers) {
    // Two calls with the same prefix must give two different folders, so one job never meets the
    // files of another.
    const std::string first = detail::make_private_folder(kdsdk::file_path(user_tmp_.string()), "keldane_scripts_");
    const std::string second = detail::make_private_folder(kdsdk::file_path(user_tmp_.string()), "keldane_scripts_");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), user_tmp_);
    // A search that may only start at position 0 is a test for the beginning of the name.
    EXPECT_EQ(fs::path(first).filename().string().rfind("keldane_scripts_", 0), 0u);
    EXPECT_EQ(mode_of(first), 0700);
    // A base folder that does not exist, or an empty one, is reported by an empty string and not
    // by an exception.
    EXPECT_TRUE(detail::make_private_folder(kdsdk::file_path((base_ / "no-such-folder").string()), "x_").empty());
    EXPECT_TRUE(detail::make_private_folder(kdsdk::file_path(), "x_").empty());
}

TEST_F(MacEngine, APlainOwnTreeHasNoLinkNoStrangeFileAndNothingOpenToAll) {
    const fs::path tree = base_ / "tree";
    // Builds the tree anew, so that each spoiler is the only thing wrong with it. The mode 0775 is
    // deliberate: writing by the group is accepted, writing by everyone is not.
    auto fresh = [&] {
        fs::remove_all(tree);
        write_text(tree / "ScriptUI Panels/Quorix.jsx", "x");
        fs::permissions(tree / "ScriptUI Panels", fs::perms(0775));
    };
    fresh();
    EXPECT_TRUE(detail::is_plain_own_tree(tree.string()));
    // The install job works with the unpacked scripts folder under a name that ends in a slash, so
    // that form has to be accepted too.
    EXPECT_TRUE(detail::is_plain_own_tree(tree.string() + "/"));

    // Each entry breaks one rule alone. The fifo has mode 0600, so only its kind can fail it, and
    // the two modes 0666 and 0777 differ from accepted ones by the write bit for others.
    const std::vector<std::pair<std::string, std::function<void()>>> spoilers = {
        {"link to a file",
         [&] { fs::create_symlink(outside_ / "victim/settings.txt", tree / "ScriptUI Panels/a.jsx"); }},
        {"link to a folder", [&] { fs::create_directory_symlink(outside_ / "victim", tree / "Panels"); }},
        {"fifo", [&] { mkfifo((tree / "pipe").c_str(), 0600); }},
        {"world-writable file", [&] { fs::permissions(tree / "ScriptUI Panels/Quorix.jsx", fs::perms(0666)); }},
        {"world-writable folder", [&] { fs::permissions(tree / "ScriptUI Panels", fs::perms(0777)); }},
    };
    for (const auto& [name, spoil] : spoilers) {
        fresh();
        spoil();
        EXPECT_FALSE(detail::is_plain_own_tree(tree.string())) << name;
    }
    fresh();
    // The tree behind the link is in order again, so the refusal can only come from the root of
    // the check being a link itself.
    fs::create_directory_symlink(tree, base_ / "tree-link");
    EXPECT_FALSE(detail::is_plain_own_tree((base_ / "tree-link").string()));
    EXPECT_FALSE(detail::is_plain_own_tree((base_ / "no-such-tree").string()));
}

TEST_F(MacEngine, TheBuiltBundleHoldsItsResourcesWhereFoundationLooks) {
    const fs::path resources = fs::path(QX_APP_BUNDLE) / "Contents/Resources";
    EXPECT_EQ(bundle_->path_for("AEFile", "aep").to_string(), (resources / "AEFile.aep").string());
    EXPECT_EQ(bundle_->path_for("Quorix", "plugin").to_string(), (resources / "Quorix.plugin").string());
    EXPECT_EQ(bundle_->path_for("scripts", "kdpack").to_string(), (resources / "scripts.kdpack").string());
    // An empty path is the answer for a resource that the bundle does not hold. filtered_resources
    // gives the same answer for the names a test hides.
    EXPECT_TRUE(bundle_->path_for("Quorix32", "plugin").empty());
    EXPECT_TRUE(fs::is_regular_file(resources / "../MacOS/kdinstaller_mac"));
    EXPECT_TRUE(fs::is_regular_file(resources / "Quorix.plugin/Contents/Info.plist"));
}

TEST_F(MacEngine, LaunchServicesFindsCurrentHostsFirstComeFirstServed) {
    struct application {
        std::string path, signature, version;
    };
    struct finder_case {
        std::string name;
        std::vector<application> applications;
        // Names only the slots that should be filled; the loop below expects an empty path for the
        // rest.
        std::map<int, std::string> folders;
    };
    // The expected folder is Plug-ins beside the application: /Applications/AE CC/AE.app gives
    // /Applications/AE CC/Plug-ins. Versions 12.2 and 12.0 both belong to slot 5, so the first one
    // listed keeps it. In the last case the version is an integer, not a string, and counts as
    // none.
    const std::vector<finder_case> cases = {
        {"two CC versions: the first one returned wins",
         {{"/Applications/AE CC 2/AE.app", "FXTC", "12.2"}, {"/Applications/AE CC/AE.app", "FXTC", "12.0"}},
         {{5, "/Applications/AE CC 2/Plug-ins"}}},
        {"CC 2014 and CC side by side",
         {{"/Applications/AE 2014/AE.app", "FXTC", "13.0.2"}, {"/Applications/AE CC/AE.app", "FXTC", "12.1"}},
         {{5, "/Applications/AE CC/Plug-ins"}, {6, "/Applications/AE 2014/Plug-ins"}}},
        {"13.5.1 and newer only come from the preference file",
         {{"/Applications/AE 2015/AE.app", "FXTC", "13.5.1"}, {"/Applications/AE 2017/AE.app", "FXTC", "14.0"}},
         {}},
        {"old versions are skipped",
         {{"/Applications/AE CS6/AE.app", "FXTC", "11.0.2"},
          {"/Applications/AE CS5/AE.app", "FXTC", "10.5"},
          {"/Applications/AE CS3/AE.app", "FXTC", "8.0.2"}},
         {}},
        {"another program that opens the file",
         {{"/Applications/Viewer.app", "VIEW", "12.0"}, {"/Applications/AE CC/AE.app", "FXTC", "12.0"}},
         {{5, "/Applications/AE CC/Plug-ins"}}},
        {"a signature that only starts alike", {{"/Applications/X/X.app", "FXTCX", "12.0"}}, {}},
        {"no version", {{"/Applications/X/X.app", "FXTC", "<integer>12</integer>"}}, {}},
    };
    for (const finder_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the list and the files have to go, or applications of the previous case would fill
        // slots in this one.
        finder_.applications.clear();
        fs::remove_all(root_ / "Applications");
        for (const application& a : c.applications) add_application(a.path, a.signature, a.version);
        // A new engine for each case, so no folder or label carries over from the search before.
        System engine(services_);
        const std::vector<kdsdk::file_path> found = engine.find_installations();
        ASSERT_EQ(found.size(), 13u);
        for (int slot = 0; slot < slot_count; ++slot) {
            const auto expected = c.folders.find(slot);
            EXPECT_EQ(found[slot].to_string(), expected == c.folders.end() ? "" : expected->second) << "slot " << slot;
        }
        EXPECT_EQ(engine.labels[other_slot], "Other");
    }
    // The search asks for the applications that open the project file inside the bundle, not for
    // an application by name.
    EXPECT_EQ(finder_.asked_for.back(), (fs::path(QX_APP_BUNDLE) / "Contents/Resources/AEFile.aep").string());
}

TEST_F(MacEngine, ApplicationsWithoutAReadableInfoListAreSkipped) {
    // Three entries fail in different ways: a list that cannot be parsed, a list that does not
    // exist, and a valid list whose top is an array. The good application comes last, so it is
    // found only if the search goes on after each of them.
    write_text(below_root("/Applications/Broken/AE.app/Contents/Info.plist"), "\x01\x02 not a list <<<");
    finder_.applications.push_back(kdsdk::file_path("/Applications/Broken/AE.app"));
    finder_.applications.push_back(kdsdk::file_path("/Applications/Missing/AE.app"));
    write_text(below_root("/Applications/Array/AE.app/Contents/Info.plist"),
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>FXTC</string></array></plist>");
    finder_.applications.push_back(kdsdk::file_path("/Applications/Array/AE.app"));
    add_application("/Applications/AE CC/AE.app", "FXTC", "12.0");
    const auto found = engine_->find_installations();
    EXPECT_EQ(found[5].to_string(), "/Applications/AE CC/Plug-ins");
}

TEST_F(MacEngine, ThePreferenceFileFillsTheNewerSlots) {
    struct preference_case {
        std::string name;
        std::string file;  // empty: no file
        std::map<int, std::string> folders;
        std::string other_label;
    };
    // The result begins with "<", so plist_xml puts it in as a nested dictionary and does not wrap
    // it in a string element.
    auto version = [](const std::string& path) {
        return "<dict><key>PluginInstallPath</key><string>" + path + "</string></dict>";
    };
    // The known keys 13.5, 13.8, 14.0 and 15.0 fill slots 7 to 10. The key 16.0 goes to slot 11
    // and also becomes the label of other_slot. In the third case three entries of the wrong shape
    // are passed over, the unusable 16.0 leaves the label at Other, and 13.5 still fills slot 7.
    const std::vector<preference_case> cases = {
        {"every known key and one newer",
         plist_xml({{"13.5", version("/Applications/AE 2015/Plug-ins")},
                    {"13.8", version("/Applications/AE 2015.3/Plug-ins")},
                    {"14.0", version("/Applications/AE 2017/Plug-ins")},
                    {"15.0", version("/Applications/AE 2018/Plug-ins")},
                    {"16.0", version("/Applications/AE 2019/Plug-ins")}}),
         {{7, "/Applications/AE 2015/Plug-ins"},
          {8, "/Applications/AE 2015.3/Plug-ins"},
          {9, "/Applications/AE 2017/Plug-ins"},
          {10, "/Applications/AE 2018/Plug-ins"},
          {11, "/Applications/AE 2019/Plug-ins"}},
         "16.0"},
        {"backslashes become separators",
         plist_xml({{"14.0", version("\\Applications\\AE 2017\\Plug-ins")}}),
         {{9, "/Applications/AE 2017/Plug-ins"}},
         "Other"},
        {"keys without the value, values that are no dictionary",
         plist_xml({{"14.0", "<dict><key>Other</key><string>/x/y</string></dict>"},
                    {"15.0", "/Applications/AE 2018/Plug-ins"},
                    {"16.0", "<dict><key>PluginInstallPath</key><integer>3</integer></dict>"},
                    {"13.5", version("/Applications/AE 2015/Plug-ins")}}),
         {{7, "/Applications/AE 2015/Plug-ins"}},
         "Other"},
        {"an unreadable file", "bplist00\xff\xff garbage", {}, "Other"},
        {"a list that is no dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", {}, "Other"},
        {"no file", "", {}, "Other"},
    };
    // One application has to be found, because the preference file is not read otherwise. It adds
    // slot 5 to the expected folders of each case.
    add_application("/Applications/AE CC/AE.app", "FXTC", "12.0");
    for (const preference_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case; when there is none, as in the first round, this
        // does nothing.
        fs::remove(below_root(paths_file));
        if (!c.file.empty()) write_text(below_root(paths_file), c.file);
        System engine(services_);
        const auto found = engine.find_installations();
        std::map<int, std::string> expected = c.folders;
        expected[5] = "/Applications/AE CC/Plug-ins";
        for (int slot = 0; slot < slot_count; ++slot) {
            const auto e = expected.find(slot);
            EXPECT_EQ(found[slot].to_string(), e == expected.end() ? "" : e->second) << "slot " << slot;
        }
        EXPECT_EQ(engine.labels[other_slot], c.other_label);
    }
}

TEST_F(MacEngine, NothingIsSearchedWithoutTheProjectFileOrAnApplicationThatOpensIt) {
    // The list is valid and would fill slot 9, so empty results show that it was not used.
    write_text(below_root(paths_file),
               plist_xml({{"14.0", "<dict><key>PluginInstallPath</key><string>/A/B/Plug-ins</string></dict>"}}));
    // No application opens the project: the preference file is not read either.
    auto found = engine_->find_installations();
    // A default path is empty, and 13 is the number of slots, so this says that none was filled.
    EXPECT_EQ(std::count(found.begin(), found.end(), kdsdk::file_path()), 13);
    EXPECT_TRUE(plists_->asked_for.empty());

    // Now an application exists but the project file does not. The search must stop before it asks
    // the finder, which is why the finder's record is cleared first.
    bundle_->missing = {"AEFile"};
    finder_.asked_for.clear();
    add_application("/Applications/AE CC/AE.app", "FXTC", "12.0");
    found = System(services_).find_installations();
    EXPECT_EQ(std::count(found.begin(), found.end(), kdsdk::file_path()), 13);
    EXPECT_TRUE(finder_.asked_for.empty());
    EXPECT_TRUE(plists_->asked_for.empty());
}

TEST_F(MacEngine, InstallsTwoSlotsWithTheirBundleAndScripts) {
    // The folders contain spaces, so a tool that received them split into several arguments would
    // fail here.
    const std::string cc = "/Applications/Adobe After Effects CC/Plug-ins";
    const std::string v2017 = "/Applications/Adobe After Effects CC 2017/Plug-ins";
    fs::create_directories(below_root(cc));
    fs::create_directories(below_root(v2017));
    // An older install of the bundle is replaced whole.
    write_text(below_root(v2017) / "Keldane/Quorix.plugin/Contents/old.txt", "old");
    install({{5, {cc, "/Applications/Adobe After Effects CC/Scripts"}},
             {9, {v2017, "/Applications/Adobe After Effects CC 2017/Scripts"}}});

    // Status 2 marks a finished slot and 0 one that had nothing to do.
    std::vector<int> expected(13, 0);
    expected[5] = expected[9] = 2;
    EXPECT_EQ(codes(), expected);
    const std::string panel = read_text(QX_PANEL_SCRIPT);
    ASSERT_FALSE(panel.empty());
    for (const std::string& plugins : {cc, v2017}) {
        SCOPED_TRACE(plugins);
        const fs::path keldane = below_root(plugins) / "Keldane";
        // Equal listings also prove that old.txt is gone from the second slot; a copy over the old
        // bundle without removing it first would have left the file there.
        EXPECT_EQ(tree_listing(keldane / "Quorix.plugin"), bundle_listing());
        EXPECT_EQ(mode_of(keldane), 0775);
        EXPECT_EQ(mode_of(keldane / "Quorix.plugin"), 0775);
        // Even a plain file gets 0775, since the recursive chmod sets one mode for files and
        // folders alike.
        EXPECT_EQ(mode_of(keldane / "Quorix.plugin/Contents/Info.plist"), 0775);
        const fs::path scripts = below_root(plugins).parent_path() / "Scripts";
        EXPECT_EQ(tree_listing(scripts),
                  (std::vector<std::string>{"ScriptUI Panels/", "ScriptUI Panels/Quorix.jsx = " + panel}));
    }
    const fs::path data = below_root("/Library/Application Support/Keldane");
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(mode_of(data), 0755);

    // The first slot's runs in order, the scripts copied from a private folder of the user's.
    ASSERT_EQ(runner_->commands.size(), 7u + 6u + 2u);
    const std::string bundle = (fs::path(QX_APP_BUNDLE) / "Contents/Resources/Quorix.plugin").string();
    // The private folder has a new name on each run, so it is taken from the sixth command by
    // cutting off the fixed beginning. The count checked above makes the index valid.
    const std::string unpacked = runner_->commands[5].substr(std::string("/bin/chmod -R 775 ").size());
    // The name ends in a slash, so the first parent_path only drops that slash and the second one
    // reaches the temporary folder.
    EXPECT_EQ(fs::path(unpacked).parent_path().parent_path(), user_tmp_) << unpacked;
    EXPECT_EQ(unpacked.back(), '/');
    // The order matters: rm comes before ditto so that the bundle is replaced and not merged, and
    // chmod -R follows ditto so that it covers the copied files. The scripts get their mode in the
    // private folder before they are copied.
    const std::vector<std::string> first = {
        "/bin/mkdir " + cc + "/Keldane",
        "/bin/chmod 775 " + cc + "/Keldane",
        "/bin/rm -rf " + cc + "/Keldane/Quorix.plugin",
        "/usr/bin/ditto " + bundle + " " + cc + "/Keldane/Quorix.plugin",
        "/bin/chmod -R 775 " + cc + "/Keldane/Quorix.plugin",
        "/bin/chmod -R 775 " + unpacked,
        "/usr/bin/ditto " + unpacked + " /Applications/Adobe After Effects CC/Scripts",
    };
    EXPECT_EQ(std::vector<std::string>(runner_->commands.begin(), runner_->commands.begin() + 7), first);
    // The second slot's maker folder existed already: no mkdir.
    EXPECT_EQ(runner_->commands[7], "/bin/chmod 775 " + v2017 + "/Keldane");
    // The shared folder is made once for the whole job, after the last slot.
    EXPECT_EQ(std::vector<std::string>(runner_->commands.end() - 2, runner_->commands.end()),
              (std::vector<std::string>{"/bin/mkdir /Library/Application Support/Keldane",
                                        "/bin/chmod 0755 /Library/Application Support/Keldane"}));
}

TEST_F(MacEngine, AnEmptyHalfIsLeftOutAndTheOtherInstalls) {
    fs::create_directories(below_root("/Custom/Plug-ins"));
    install({{12, {"/Custom/Plug-ins", ""}}});
    EXPECT_EQ(codes()[12], 2);
    EXPECT_EQ(tree_listing(below_root("/Custom/Plug-ins/Keldane/Quorix.plugin")), bundle_listing());
    // A ditto line that does not mention the bundle would be a copy of scripts, and none may run
    // when that half is empty.
    for (const std::string& c : runner_->commands)
        EXPECT_EQ(c.find("ditto ") != std::string::npos && c.find("Quorix.plugin") == std::string::npos, false) << c;

    // The second job needs an empty command record and a new engine, or the checks would also see
    // what the first one left.
    runner_->commands.clear();
    fresh_engine();
    install({{12, {"", "/Custom/Scripts"}}});
    EXPECT_EQ(codes()[12], 2);
    EXPECT_TRUE(fs::is_regular_file(below_root("/Custom/Scripts/ScriptUI Panels/Quorix.jsx")));
    for (const std::string& c : runner_->commands) EXPECT_EQ(c.find("Quorix.plugin"), std::string::npos) << c;
}

TEST_F(MacEngine, HostileFoldersAreRefusedWithoutRunningATool) {
    // Links are planted at three depths: the chosen folder itself, the Keldane folder in it, and
    // the bundle in that one. Each points at the folder that TearDown watches.
    fs::create_directories(below_root("/Custom"));
    fs::create_directory_symlink(outside_ / "victim", below_root("/Custom/Link"));
    fs::create_directories(below_root("/Custom/Plug-ins"));
    fs::create_directory_symlink(outside_ / "victim", below_root("/Custom/Plug-ins/Keldane"));
    fs::create_directories(below_root("/Custom/Other/Keldane"));
    fs::create_directory_symlink(outside_ / "victim", below_root("/Custom/Other/Keldane/Quorix.plugin"));
    write_text(below_root("/Custom/File"), "a file");
    struct hostile {
        std::string plugin, script;
        int code;
    };
    // The plug-in half fails with 401 and the scripts half with 125. A plug-in folder that does
    // not exist is refused, while other tests install into a scripts folder that is not there yet.
    // In /Custom/Link/Scripts the link is not the last component, so the folders on the way must
    // be checked as well.
    const std::vector<hostile> cases = {
        {"/", "", 401},
        {"/Applications", "", 401},
        {"Plug-ins", "", 401},
        {"/Custom/../../../etc", "", 401},
        {"/Custom/Link", "", 401},
        {"/Custom/Plug-ins", "", 401},
        {"/Custom/Other", "", 401},
        {"/Custom/File", "", 401},
        {"/Custom/Missing", "", 401},
        {"", "/", 125},
        {"", "Scripts", 125},
        {"", "/Custom/Link", 125},
        {"", "/Custom/File", 125},
        {"", "/Custom/Link/Scripts", 125},
    };
    // Taken after the links are planted, so the comparison at the end covers them too.
    const auto root_before = tree_listing(root_);
    for (const hostile& h : cases) {
        SCOPED_TRACE("'" + h.plugin + "' '" + h.script + "'");
        runner_->commands.clear();
        fresh_engine();
        install({{12, {h.plugin, h.script}}});
        EXPECT_EQ(codes()[12], h.code);
        // The message is evaluated only when the check fails, and then the list has a first
        // element.
        EXPECT_TRUE(runner_->commands.empty()) << runner_->commands.front();
    }
    EXPECT_EQ(tree_listing(root_), root_before);
}

TEST_F(MacEngine, ALinkPlantedInTheScriptsFolderStopsTheCopy) {
    fs::create_directories(below_root("/Custom/Plug-ins"));
    // The runner calls this after recording a command and before starting the tool. Only the
    // recursive chmod has three arguments, and the prefix tells the scripts folder from the
    // bundle, so the link appears between unpacking and copying.
    runner_->before_run = [this](const std::string& tool, const std::vector<std::string>& arguments) {
        if (tool == "/bin/chmod" && arguments.size() == 3 && arguments[2].rfind(user_tmp_.string(), 0) == 0)
            fs::create_directory_symlink(outside_ / "victim", fs::path(arguments[2]) / "ScriptUI Panels/Presets");
    };
    install({{12, {"/Custom/Plug-ins", "/Custom/Scripts"}}});
    EXPECT_EQ(codes()[12], 125);
    // symlink_status looks at the entry itself, so a copied link would count even if its target
    // did not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(below_root("/Custom/Scripts/ScriptUI Panels/Presets"))));
    // The chmod during which the link appeared is the last tool: neither the scripts copy nor the
    // shared folder's mkdir follows.
    EXPECT_EQ(tools_run(runner_->commands).back(), "/bin/chmod");
    EXPECT_TRUE(engine_->done.load());
}

TEST_F(MacEngine, AFailingToolEndsTheJobWithItsStepsCode) {
    // Runs of a fresh two-slot job: slot 5 is 0 mkdir, 1 chmod, 2 rm, 3 ditto, 4 chmod -R,
    // 5 chmod -R (scripts), 6 ditto (scripts); slot 9 is 7 to 13; 14 mkdir and 15 chmod of the
    // shared folder.
    struct failing {
        // Counted from 0, as the runner numbers its commands.
        int run;
        int slot5, slot9;
        // The failing run is recorded too, so this is always one more than run.
        std::size_t runs;
    };
    // Run 10 is the fourth of slot 9, its ditto: slot 5 is already at 2, slot 9 gets 401, and 11
    // commands are recorded. Runs 14 and 15 belong to no slot, so both slots keep their 2 although
    // the job ends there.
    const std::vector<failing> cases = {
        {0, 401, 0, 1}, {1, 401, 0, 2},   {2, 401, 0, 3},   {3, 401, 0, 4}, {4, 401, 0, 5}, {5, 125, 0, 6},
        {6, 125, 0, 7}, {10, 2, 401, 11}, {13, 2, 125, 14}, {14, 2, 2, 15}, {15, 2, 2, 16},
    };
    for (const failing& f : cases) {
        SCOPED_TRACE("run " + std::to_string(f.run));
        // A Keldane folder left from the previous case would make the engine skip a mkdir, and all
        // later run numbers would shift by one.
        fs::remove_all(root_ / "Applications");
        fs::remove_all(root_ / "Library/Application Support/Keldane");
        fs::create_directories(below_root("/Applications/AE CC/Plug-ins"));
        fs::create_directories(below_root("/Applications/AE 2017/Plug-ins"));
        // The runner takes the number of a run from the size of this list, so it must be empty
        // before failing_run can mean anything.
        runner_->commands.clear();
        runner_->failing_run = f.run;
        fresh_engine();
        install({{5, {"/Applications/AE CC/Plug-ins", "/Applications/AE CC/Scripts"}},
                 {9, {"/Applications/AE 2017/Plug-ins", "/Applications/AE 2017/Scripts"}}});
        EXPECT_EQ(codes()[5], f.slot5);
        EXPECT_EQ(codes()[9], f.slot9);
        EXPECT_EQ(runner_->commands.size(), f.runs);
    }
}

TEST_F(MacEngine, ABundleTheApplicationDoesNotHoldIsAFailedCopy) {
    fs::create_directories(below_root("/Custom/Plug-ins"));
    // With false, slot 12 asks for a bundle that the application does not hold. The job ends
    // before the first tool, so the scripts half is not installed either.
    install({{12, {"/Custom/Plug-ins", "/Custom/Scripts"}}}, false);
    EXPECT_EQ(codes()[12], 401);
    EXPECT_TRUE(runner_->commands.empty());
    EXPECT_FALSE(fs::exists(below_root("/Custom/Plug-ins/Keldane")));

    // Slots 0 and 1 take the same bundle.
    runner_->commands.clear();
    fresh_engine();
    // Slot 1 fails first and ends the job, so slot 5 stays at 0 although its own folder and bundle
    // are in order.
    install({{1, {"/Custom/Plug-ins", ""}}, {5, {"/Custom/Plug-ins", ""}}});
    EXPECT_EQ(codes()[1], 401);
    EXPECT_EQ(codes()[5], 0);
}

TEST_F(MacEngine, AMissingScriptsPackageGivesTheUnpackersCode) {
    fs::create_directories(below_root("/Custom/Plug-ins"));
    // Only the package is hidden; the folders are valid. The slot therefore reports 110 and not
    // the 125 that a refused scripts folder or failed copy gives.
    bundle_->missing = {"scripts"};
    install({{12, {"/Custom/Plug-ins", "/Custom/Scripts"}}});
    EXPECT_EQ(codes()[12], 110);
    EXPECT_FALSE(fs::exists(below_root("/Custom/Scripts")));
}

TEST_F(MacEngine, ARefusedRightGives400ForEverySlotWithFolders) {
    refusing_runner refusing;
    // Has to be replaced before the engine is made, since an existing engine would keep the runner
    // it was given.
    services_.runner = &refusing;
    fresh_engine();
    install({{5, {"/Applications/AE CC/Plug-ins", "/Applications/AE CC/Scripts"}},
             {9, {"/Applications/AE 2017/Plug-ins", "/Applications/AE 2017/Scripts"}},
             {12, {"", "/Custom/Scripts"}}});
    // Slot 12 has only a scripts folder and still gets 400: one filled half is enough.
    std::vector<int> expected(13, 0);
    expected[5] = expected[9] = expected[12] = 400;
    EXPECT_EQ(codes(), expected);
    // Three slots wait for the right, but the user is asked once for the whole job.
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_TRUE(fs::is_empty(root_ / "Library/Application Support"));
}

}  // namespace
