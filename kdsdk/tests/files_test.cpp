/*
 * Exercises the kdsdk functions for folders, files, dates and known folders against the real file
 * system. Tests of Files work below the fixture's temporary folder, name their paths with at, and
 * often confirm a result through std::filesystem or the fixture's own read and exists, not through
 * the function being tested. Failure is an answer and not an exception: false, an empty path, or a
 * file_info whose exists is false. KnownFolders has a fixture of its own because its overrides
 * outlast the test that sets them.
 */
#include "kdsdk/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation_fixture.h"

namespace {

using kdsdk::file_path;
namespace stdfs = std::filesystem;

class Files : public qx_found::temp_folder_test {};

TEST_F(Files, MakeDirCreatesEveryMissingParent) {
    ASSERT_TRUE(kdsdk::make_dir(at("a")));
    EXPECT_TRUE(kdsdk::make_dir(at("a/b/c")));
    EXPECT_TRUE(stdfs::is_directory(qx_found::fs(at("a/b/c"))));
    // Already there is success, and so is a trailing separator.
    EXPECT_TRUE(kdsdk::make_dir(at("a/b/c")));
    // The empty last component after the separator must not be taken for a folder still to be
    // made.
    EXPECT_TRUE(kdsdk::make_dir(at("a/d/")));
    EXPECT_TRUE(stdfs::is_directory(qx_found::fs(at("a/d"))));
}

// Making parents step by step can never succeed here, since b exists but cannot hold c. The file
// itself as the target fails too: success means that a folder is there.
TEST_F(Files, MakeDirFailsWhereAComponentIsAFile) {
    ASSERT_TRUE(kdsdk::make_dir(at("a")));
    write(at("a/b"), "not a folder");
    // Must answer (not loop forever) and leave the file alone.
    EXPECT_FALSE(kdsdk::make_dir(at("a/b/c")));
    EXPECT_FALSE(kdsdk::make_dir(at("a/b/c/d")));
    EXPECT_FALSE(kdsdk::make_dir(at("a/b")));
    EXPECT_EQ(read(at("a/b")), "not a folder");
}

TEST_F(Files, MakeDirOfNothingFails) { EXPECT_FALSE(kdsdk::make_dir(file_path())); }

// Two calls with the same parent and prefix must give different folders, so callers can work side
// by side without sharing files.
TEST_F(Files, MakeFreshDirAnswersANewEmptyFolderEachTime) {
    // The parent is made when missing.
    const file_path first = kdsdk::make_fresh_dir(at("p/q"), "stage_");
    const file_path second = kdsdk::make_fresh_dir(at("p/q"), "stage_");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const file_path& f : {first, second}) {
        EXPECT_EQ(f.stem(), at("p/q"));
        EXPECT_EQ(f.filename().to_string().rfind("stage_", 0), 0u) << f.to_string();
        EXPECT_TRUE(stdfs::is_directory(qx_found::fs(f)));
        EXPECT_TRUE(stdfs::is_empty(qx_found::fs(f)));
    }
}

TEST_F(Files, MakeFreshDirPassesOverFoldersOthersHold) {
    // Squat on the next names the call would try (the suffix counts up): a folder someone
    // else holds, with their file in it, is never answered.
    const file_path probe = kdsdk::make_fresh_dir(root_, "s_");
    ASSERT_FALSE(probe.empty());
    const std::string name = probe.filename().to_string();
    const std::size_t dash = name.rfind('-');
    ASSERT_NE(dash, std::string::npos);
    // The text after the last dash is read as a decimal counter; a change to the naming scheme
    // would have to be followed here.
    const unsigned long serial = std::stoul(name.substr(dash + 1));
    // If the probe ended in 7, the names ending in 8 to 12 would now be taken, and the call below
    // has to get past them.
    for (unsigned long n = serial + 1; n <= serial + 5; ++n) {
        const file_path squat = at(name.substr(0, dash + 1) + std::to_string(n));
        ASSERT_TRUE(kdsdk::make_dir(squat));
        write(squat.append(file_path("theirs.txt")), "theirs");
    }
    const file_path fresh = kdsdk::make_fresh_dir(root_, "s_");
    ASSERT_FALSE(fresh.empty());
    // Each occupied folder contains theirs.txt, so an empty answer cannot be one of them.
    EXPECT_TRUE(stdfs::is_empty(qx_found::fs(fresh))) << fresh.to_string();
}

// A file in the parent's place and an empty parent both give an empty path, which callers must
// test before they use it.
TEST_F(Files, MakeFreshDirFailsWithoutAUsableParent) {
    write(at("plain"), "a file");
    EXPECT_TRUE(kdsdk::make_fresh_dir(at("plain"), "x_").empty());
    EXPECT_TRUE(kdsdk::make_fresh_dir(file_path(), "x_").empty());
    EXPECT_EQ(read(at("plain")), "a file");
}

// A folder can be deleted only when it is empty, so the removal has to work from the deepest level
// up. The tree has files at several depths, one of them empty, and a branch without files.
TEST_F(Files, RemoveDirRemovesNestedFoldersAndFiles) {
    ASSERT_TRUE(kdsdk::make_dir(at("t/x/y/z")));
    ASSERT_TRUE(kdsdk::make_dir(at("t/w")));
    write(at("t/top.txt"), "1");
    write(at("t/x/mid.bin"), std::string(100000, '\x7f'));
    write(at("t/x/y/z/deep"), "");
    EXPECT_TRUE(kdsdk::remove_dir(at("t")));
    EXPECT_FALSE(exists(at("t")));
    // The removal must stop at the folder it was given and leave the parent.
    EXPECT_TRUE(exists(root_));
}

TEST_F(Files, RemoveDirOfAMissingFolderFails) {
    EXPECT_FALSE(kdsdk::remove_dir(at("missing")));
    EXPECT_FALSE(kdsdk::remove_dir(file_path()));
}

// The link has to be deleted as an entry of the tree. Descending through it would wipe out a
// folder that merely happens to be linked.
TEST_F(Files, RemoveDirRemovesALinkInsideAsALinkAndKeepsItsTarget) {
    ASSERT_TRUE(kdsdk::make_dir(at("outside")));
    write(at("outside/precious.txt"), "keep me");
    ASSERT_TRUE(kdsdk::make_dir(at("tree")));
    std::error_code ec;
    stdfs::create_directory_symlink(qx_found::fs(at("outside")), qx_found::fs(at("tree/link")), ec);
    if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();

    EXPECT_TRUE(kdsdk::remove_dir(at("tree")));
    EXPECT_FALSE(exists(at("tree")));
    EXPECT_EQ(read(at("outside/precious.txt")), "keep me");
}

// The same rule holds for the starting path: when it is itself a link, its target's content must
// not be touched.
TEST_F(Files, RemoveDirGivenALinkRemovesOnlyTheLink) {
    ASSERT_TRUE(kdsdk::make_dir(at("outside")));
    write(at("outside/precious.txt"), "keep me");
    std::error_code ec;
    stdfs::create_directory_symlink(qx_found::fs(at("outside")), qx_found::fs(at("link")), ec);
    if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();

    EXPECT_TRUE(kdsdk::remove_dir(at("link")));
    EXPECT_FALSE(exists(at("link")));
    EXPECT_EQ(read(at("outside/precious.txt")), "keep me");
}

TEST_F(Files, RemoveFile) {
    write(at("f.txt"), "x");
    EXPECT_TRUE(kdsdk::remove_file(at("f.txt")));
    EXPECT_FALSE(exists(at("f.txt")));
    // Removing a file that is not there counts as failure, as it does for remove_dir.
    EXPECT_FALSE(kdsdk::remove_file(at("f.txt")));
}

TEST_F(Files, CopyFileCopiesEveryByte) {
    std::string content;
    // Steps of 7 pass through all 256 byte values, because 7 and 256 share no factor. Zero bytes
    // and line ends are therefore among them, which a copy in text mode or one that stops at zero
    // would damage.
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>(i * 7));
    write(at("src.bin"), content);
    write(at("dst.bin"), std::string(1000000, 'o'));  // longer: must be truncated
    EXPECT_TRUE(kdsdk::copy_file(at("src.bin"), at("dst.bin")));
    EXPECT_EQ(read(at("dst.bin")), content);
}

TEST_F(Files, CopyFileOfAnEmptySourceMakesAnEmptyTarget) {
    write(at("empty"), "");
    EXPECT_TRUE(kdsdk::copy_file(at("empty"), at("copy")));
    EXPECT_TRUE(exists(at("copy")));
    EXPECT_EQ(read(at("copy")), "");
}

TEST_F(Files, CopyFileFailures) {
    write(at("src"), "data");
    EXPECT_FALSE(kdsdk::copy_file(at("missing"), at("dst")));
    // A source that cannot be opened must be noticed before the target is created, or an empty
    // file would be left.
    EXPECT_FALSE(exists(at("dst")));
    // Unlike make_dir and make_fresh_dir, the copy does not create missing parents.
    EXPECT_FALSE(kdsdk::copy_file(at("src"), at("no/such/folder/dst")));
}

// Source and target are the same file, so truncating the target before reading would destroy the
// content. The call must answer true and leave the file as it was.
TEST_F(Files, CopyFileOntoItselfKeepsTheContent) {
    write(at("capture.png"), "pixels");
    EXPECT_TRUE(kdsdk::copy_file(at("capture.png"), at("capture.png")));
    EXPECT_EQ(read(at("capture.png")), "pixels");
}

TEST_F(Files, FileInfoOfAFileAndOfNothing) {
    write(at("f"), std::string(1234, 'z'));
    const kdsdk::file_info info = kdsdk::get_file_info(at("f"));
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.size, 1234u);
    const auto now_seconds = static_cast<std::int64_t>(std::time(nullptr));
    // Times are seconds since 1970 in UTC. The two minutes of tolerance absorb a slow run and
    // coarse file system clocks.
    EXPECT_NEAR(static_cast<double>(info.modification_time), static_cast<double>(now_seconds), 120.0);

    // For a missing file the size and times are zero, but an empty file has size 0 as well, so
    // exists is what tells them apart.
    const kdsdk::file_info none = kdsdk::get_file_info(at("nothing"));
    EXPECT_FALSE(none.exists);
    EXPECT_EQ(none.size, 0u);
    EXPECT_EQ(none.creation_time, 0);
    EXPECT_EQ(none.modification_time, 0);
    EXPECT_TRUE(kdsdk::get_file_info(root_).exists);
}

TEST_F(Files, FileInfoOfMoreThan4GiBKeepsTheLow32Bits) {
    std::error_code ec;
    write(at("big"), "");
    // Sparse on the file systems the tests run on: no real 4 GiB are written.
    stdfs::resize_file(qx_found::fs(at("big")), (std::uint64_t{1} << 32) + 5, ec);
    if (ec) GTEST_SKIP() << "cannot make a 4 GiB file here: " << ec.message();
    // The size field wraps at 32 bits: 4294967296 + 5 is reported as 5. Callers cannot take it for
    // the full length of a huge file.
    EXPECT_EQ(kdsdk::get_file_info(at("big")).size, 5u);
}

TEST_F(Files, SetFileDatesSetsTheModificationTimeInUtc) {
    write(at("dated"), "x");
    // The differing values 0 and 86400 show that the third argument is the modification time.
    // 86400 is midnight UTC one day after the epoch; a local time offset slipped in by mistake
    // would break the exact match.
    kdsdk::set_file_dates(at("dated"), 0, 86400);
    EXPECT_EQ(kdsdk::get_file_info(at("dated")).modification_time, 86400);
    kdsdk::set_file_dates(at("dated"), 1520233689, 1520233689);  // 2018-03-05 07:08:09 UTC
    EXPECT_EQ(kdsdk::get_file_info(at("dated")).modification_time, 1520233689);
    // A missing file is left alone, quietly.
    kdsdk::set_file_dates(at("missing"), 0, 0);
    EXPECT_FALSE(exists(at("missing")));
}

class KnownFolders : public ::testing::Test {
protected:
    // An override stays in force until an empty path clears it, so it would leak into later tests.
    // TearDown runs even when an assertion has ended the test early.
    void TearDown() override {
        for (auto which :
             {kdsdk::known_folder::common_data, kdsdk::known_folder::local_data, kdsdk::known_folder::documents}) {
            kdsdk::testing_override_known_folder(which, file_path());
        }
    }
};

TEST_F(KnownFolders, SystemFoldersAreAbsolutePaths) {
    for (const file_path& folder : {kdsdk::get_local_data_path(), kdsdk::get_documents_path()}) {
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(stdfs::path(folder.native()).is_absolute()) << folder.to_string();
    }
    // An empty path is not absolute, so this check covers that case too.
    EXPECT_TRUE(stdfs::path(kdsdk::get_common_data_path().native()).is_absolute());
}

TEST_F(KnownFolders, OverrideReplacesTheSystemAnswerUntilCleared) {
    // Read before the override is set, so that the last line can compare with the system's real
    // answer.
    const file_path system_local = kdsdk::get_local_data_path();
    kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, file_path("scratch/local"));
    kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, file_path("scratch/common"));
    EXPECT_EQ(kdsdk::get_local_data_path(), file_path("scratch/local"));
    EXPECT_EQ(kdsdk::get_common_data_path(), file_path("scratch/common"));
    kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, file_path());
    EXPECT_EQ(kdsdk::get_local_data_path(), system_local);
}

// With neither a stored value nor the variable to go by, the documents folder is the answer.
// Overriding that folder makes the result the same on each machine.
TEST_F(KnownFolders, RegistryPathFallsBackToDocuments) {
    kdsdk::testing_override_known_folder(kdsdk::known_folder::documents, file_path("scratch/docs"));
    // No key named by the caller's value exists, nor the variable.
    EXPECT_EQ(kdsdk::get_registry_path("qx-no-such-value", "QX_NO_SUCH_VARIABLE_8A1F"), file_path("scratch/docs"));
}

}  // namespace
