/*
 * Checks which entries a folder walk reports, in what order, and what it says of links. The walk
 * helper runs a kdsdk::directory to its end and stores order, kind and link flag by relative path,
 * so most tests build a small tree, walk it once and compare. Since the system may list a folder's
 * entries in a different order each time, names are compared sorted, and order is tested only
 * between depths. The dot entries are filtered out by the helper; the tests that count them use
 * the iterator directly.
 */
#include "kdsdk/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation_fixture.h"
#include "kdsdk/files.h"

namespace {

using kdsdk::file_path;

// The order vector answers questions of sequence and count, the maps questions about one entry. A
// kind of 1 means a folder; files and the file links tested here have 0.
struct walked {
    std::vector<std::string> order;     // relative paths in walk order, "." and ".." left out
    std::map<std::string, int> kinds;   // relative path -> kind
    std::map<std::string, bool> links;  // relative path -> link
};

// Relative paths are reported with "/" so expectations read the same in both flavours.
walked walk(const file_path& folder, int recursive) {
    walked w;
    for (const kdsdk::directory_entry& e : kdsdk::directory{folder, recursive}) {
        // Only the last component is compared, so the dot entries of sub-folders, such as B/..,
        // are dropped as well.
        const std::string name = e.path.filename().to_string();
        if (name == "." || name == "..") continue;
        std::string rel = e.path.to_string();
        std::replace(rel.begin(), rel.end(), '\\', '/');
        w.order.push_back(rel);
        w.kinds[rel] = e.kind;
        w.links[rel] = e.link;
    }
    return w;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A name that was not met gives w.order.size(), which is larger than the position of an entry that
// was.
std::size_t position(const walked& w, const std::string& rel) {
    return static_cast<std::size_t>(std::find(w.order.begin(), w.order.end(), rel) - w.order.begin());
}

class DirectoryWalk : public qx_found::temp_folder_test {
protected:
    // A holding B holding C, with a file at each level and a second sub-folder D in A.
    void make_tree() {
        ASSERT_TRUE(kdsdk::make_dir(at("A/B/C")));
        ASSERT_TRUE(kdsdk::make_dir(at("A/D")));
        write(at("A/a.txt"), "a");
        write(at("A/B/b.txt"), "b");
        write(at("A/B/C/c.txt"), "c");
        write(at("A/D/d.txt"), "d");
    }
};

TEST_F(DirectoryWalk, FlatWalkListsSubFoldersButNotTheirContents) {
    make_tree();
    const walked w = walk(at("A"), 0);
    EXPECT_EQ(sorted(w.order), (std::vector<std::string>{"B", "D", "a.txt"}));
    EXPECT_EQ(w.kinds.at("B"), 1);
    EXPECT_EQ(w.kinds.at("D"), 1);
    EXPECT_EQ(w.kinds.at("a.txt"), 0);
}

TEST_F(DirectoryWalk, RecursiveWalkIsBreadthFirstWithRelativePaths) {
    make_tree();
    const walked w = walk(at("A"), 1);
    EXPECT_EQ(sorted(w.order), (std::vector<std::string>{"B", "B/C", "B/C/c.txt", "B/b.txt", "D", "D/d.txt", "a.txt"}));
    // Every entry of A before any entry of a sub-folder; B's before C's, which was met in B.
    const std::size_t last_of_a = std::max({position(w, "B"), position(w, "D"), position(w, "a.txt")});
    const std::size_t first_below = std::min({position(w, "B/C"), position(w, "B/b.txt"), position(w, "D/d.txt")});
    EXPECT_LT(last_of_a, first_below);
    EXPECT_LT(std::max(position(w, "B/C"), position(w, "B/b.txt")), position(w, "B/C/c.txt"));
    // D/d.txt lies two levels down and c.txt three, so a walk that finished B with its sub-folders
    // before turning to D could put them the wrong way round.
    EXPECT_LT(position(w, "D/d.txt"), position(w, "B/C/c.txt"));
}

TEST_F(DirectoryWalk, ManySubFoldersAreAllWalked) {
    // Whichever record the system lists first, every sub-folder's contents must appear.
    for (int i = 0; i < 12; ++i) {
        const std::string sub = "S/f" + std::to_string(i);
        ASSERT_TRUE(kdsdk::make_dir(at(sub)));
        write(at(sub + "/inner"), "i");
    }
    const walked w = walk(at("S"), 1);
    // Twelve folders and one file in each make 24; a folder walked twice would raise the number.
    EXPECT_EQ(w.order.size(), 24u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(w.kinds.count("f" + std::to_string(i) + "/inner"), 1u) << i;
}

// A folder that cannot be opened gives an empty walk, not an exception, so callers cannot tell it
// from a walk without entries.
TEST_F(DirectoryWalk, MissingFolderEndsAtOnce) {
    kdsdk::directory dir{at("missing"), 1};
    EXPECT_TRUE(dir.begin() == dir.end());
    EXPECT_TRUE(dir.begin().ended());
}

TEST_F(DirectoryWalk, DotEntriesAreListedWhereTheSystemListsThem) {
    ASSERT_TRUE(kdsdk::make_dir(at("E")));
    int dots = 0, others = 0;
    // The walk is recursive on purpose: the dot entries are folders too, and entering them would
    // lead back to E or up to its parent without end.
    for (const auto& e : kdsdk::directory{at("E"), 1}) {
        const std::string name = e.path.to_string();
        (name == "." || name == ".." ? dots : others)++;
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(others, 0);
}

// Following a link could leave the tree or run in a circle. The link itself must still be
// reported, as a folder and as a link, so that callers can decide what to do with it.
TEST_F(DirectoryWalk, LinkToAFolderIsListedButNeverEntered) {
    ASSERT_TRUE(kdsdk::make_dir(at("outside/deep")));
    write(at("outside/secret.txt"), "s");
    ASSERT_TRUE(kdsdk::make_dir(at("W")));
    std::error_code ec;
    std::filesystem::create_directory_symlink(qx_found::fs(at("outside")), qx_found::fs(at("W/link")), ec);
    // Creating links may need a right the user running the tests lacks, so a refusal skips the
    // test and does not fail it.
    if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();

    const walked w = walk(at("W"), 1);
    // Comparing the whole order proves that neither secret.txt nor deep was reached through the
    // link.
    EXPECT_EQ(w.order, (std::vector<std::string>{"link"}));
    EXPECT_EQ(w.kinds.at("link"), 1);
    EXPECT_TRUE(w.links.at("link"));
}

TEST_F(DirectoryWalk, FileLinksAndDanglingLinksAreListedAsLinksOfKindZero) {
    ASSERT_TRUE(kdsdk::make_dir(at("L/sub")));
    write(at("target.txt"), "t");
    write(at("L/plain.txt"), "p");
    std::error_code ec;
    std::filesystem::create_symlink(qx_found::fs(at("target.txt")), qx_found::fs(at("L/file_link")), ec);
    if (ec) GTEST_SKIP() << "no file links here: " << ec.message();
    // The target does not exist, so the kind cannot come from it; the entry has to be listed all
    // the same.
    std::filesystem::create_symlink(qx_found::fs(at("gone")), qx_found::fs(at("L/dangling")), ec);
    ASSERT_FALSE(ec) << ec.message();

    const walked w = walk(at("L"), 1);
    const struct {
        const char* path;
        int kind;
        bool link;
    } expected[] = {
        {"plain.txt", 0, false},
        {"sub", 1, false},
        {"file_link", 0, true},
        {"dangling", 0, true},
    };
    EXPECT_EQ(w.order.size(), std::size(expected));
    for (const auto& e : expected) {
        // The count is asserted first because at would throw for a missing name and hide which one
        // it was.
        ASSERT_EQ(w.kinds.count(e.path), 1u) << e.path;
        EXPECT_EQ(w.kinds.at(e.path), e.kind) << e.path;
        EXPECT_EQ(w.links.at(e.path), e.link) << e.path;
    }
}

TEST_F(DirectoryWalk, MovedIteratorCarriesTheWalk) {
    make_tree();
    kdsdk::directory dir{at("A"), 0};
    kdsdk::directory_iterator first = dir.begin();
    ASSERT_FALSE(first.ended());
    // The new iterator takes over at the entry the old one stood on, so that entry is still
    // counted below and none is skipped.
    kdsdk::directory_iterator moved = std::move(first);
    int count = 0;
    for (; moved != dir.end(); ++moved) ++count;
    EXPECT_EQ(count, 5);  // ".", "..", B, D, a.txt
}

}  // namespace
