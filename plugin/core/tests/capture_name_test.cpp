// Names of captures saved into the capture folder.

#include <gtest/gtest.h>

#include <set>

#include "kdsdk/file_path.h"
#include "plugin/core/capture_name.h"

namespace {

// Checks how a capture's file name is put together and how a clash with an existing name is
// resolved. The first test passes project, composition and a fixed stamp to capture_file_name; the
// second passes one such name to free_capture_path, with a set in place of a real folder listing.
// Both also hold the result to the given folder, whatever characters the names contain.
TEST(CaptureName, ProjectCompositionAndTimeStamp) {
    const struct {
        const char* project;
        const char* comp;
        const char* name;
    } cases[] = {
        {"Shot", "Main", "Shot_Main_2018-07-01_14.05.09.png"},
        {"", "Main", "Main_2018-07-01_14.05.09.png"},
        {"Shot", "", "Shot_2018-07-01_14.05.09.png"},
        {"", "", "2018-07-01_14.05.09.png"},
        {"Unknown", "Main", "Unknown_Main_2018-07-01_14.05.09.png"},
        {"..\\..\\Windows/evil", "a:b*c?\"d\"<e>|f", ".._.._Windows_evil_a_b_c__d__e__f_2018-07-01_14.05.09.png"},
        {"Tab\there", "Générique", "Tab_here_Générique_2018-07-01_14.05.09.png"},
    };
    for (const auto& c : cases) {
        // An empty project or composition drops out together with its underscore, so two empty
        // ones leave the bare stamp. Separators, wildcards, quotes and the tab become one
        // underscore each while dots stay: ?"d" gives __d_.
        const std::string name = quorix::capture_file_name(c.project, c.comp, "2018-07-01_14.05.09");
        EXPECT_EQ(name, c.name);
        // One component: the folder joined with it has the folder as its containing folder.
        const kdsdk::file_path folder("/captures");
        EXPECT_EQ(folder.append(kdsdk::file_path(name)).stem(), folder) << name;
    }
}

TEST(CaptureName, ASuffixOnlyWhenTheNameIsTaken) {
    std::set<std::string> taken;
    // Compares the last path component alone, so the set holds bare names without the folder.
    auto in_use = [&](const kdsdk::file_path& p) { return taken.count(p.filename().to_string()) != 0; };
    const kdsdk::file_path folder("/captures");
    const std::string name = "Shot_Main_2018-07-01_14.05.09.png";
    EXPECT_EQ(quorix::free_capture_path(folder, name, in_use).filename().to_string(), name);
    taken.insert(name);
    EXPECT_EQ(quorix::free_capture_path(folder, name, in_use).filename().to_string(),
              "Shot_Main_2018-07-01_14.05.09 (2).png");
    // With the plain name and (2) both taken, the search goes on to (3).
    taken.insert("Shot_Main_2018-07-01_14.05.09 (2).png");
    EXPECT_EQ(quorix::free_capture_path(folder, name, in_use).filename().to_string(),
              "Shot_Main_2018-07-01_14.05.09 (3).png");
    EXPECT_EQ(quorix::free_capture_path(folder, name, in_use).stem(), folder);
}

}  // namespace
