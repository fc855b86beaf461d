// What the POSIX bodies do differently by nature, and the cases only POSIX can set up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../foundation_fixture.h"
#include "kdsdk/directory.h"
#include "kdsdk/files.h"

namespace {

using kdsdk::file_path;

// Sets an environment variable for one test and puts the old value back.
class scoped_env {
public:
    // The old value is copied because the pointer from getenv may not survive the setenv below. A
    // null value removes the variable for the lifetime of the object.
    scoped_env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Unset and set to empty text are different states, and old_ keeps them apart: a variable that
    // did not exist before is removed again, not left empty.
    ~scoped_env() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PosixKnownFolders, ComeFromHome) {
    scoped_env home("HOME", "/home/tester");
    EXPECT_EQ(kdsdk::get_documents_path().to_string(), "/home/tester/Documents");
    EXPECT_EQ(kdsdk::get_local_data_path().to_string(), "/home/tester/.local/share");
}

TEST(PosixKnownFolders, WithoutHomeThePerUserFoldersAreEmpty) {
    scoped_env home("HOME", nullptr);
    EXPECT_TRUE(kdsdk::get_documents_path().empty());
    EXPECT_TRUE(kdsdk::get_local_data_path().empty());
}

TEST(PosixKnownFolders, RegistryPathUsesTheVariableElseDocuments) {
    scoped_env home("HOME", "/home/tester");
    {
        scoped_env var("QX_FOUND_CAPTURE_ROOT", "/srv/captures");
        EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_CAPTURE_ROOT").to_string(), "/srv/captures");
    }
    // The environment the tests run in may define this variable, so it is removed explicitly to
    // make the fallback certain.
    scoped_env unset("QX_FOUND_CAPTURE_ROOT", nullptr);
    EXPECT_EQ(kdsdk::get_registry_path("", "QX_FOUND_CAPTURE_ROOT").to_string(), "/home/tester/Documents");
    EXPECT_EQ(kdsdk::get_registry_path("", "").to_string(), "/home/tester/Documents");
}

class PosixFiles : public qx_found::temp_folder_test {};

TEST_F(PosixFiles, CopyFileReportsAFailedWrite) {
    // Linux has this device but not every POSIX system does.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write(at("src"), std::string(10000, 'x'));
    // Opening succeeds; every write fails with "no space".
    EXPECT_FALSE(kdsdk::copy_file(at("src"), file_path("/dev/full")));
}

TEST_F(PosixFiles, NamesWithBackslashesStayOneComponent) {
    // "..\..\victim" is an ordinary name here; taken as a path it would point outside the tree.
    ASSERT_TRUE(kdsdk::make_dir(at("tree/sub")));
    write(at("victim"), "outside");
    // from_native takes the backslashes as they stand. Were they read as separators,
    // tree/sub/../../victim would be the file written one line above.
    write(at("tree/sub").append(file_path::from_native("..\\..\\victim")), "inside");
    bool seen = false;
    for (const auto& e : kdsdk::directory{at("tree"), 1}) {
        // The entry's path is relative to the listed folder, with one real separator between sub
        // and the odd name.
        if (e.path.filename().native() == "..\\..\\victim") seen = (e.path.native() == "sub/..\\..\\victim");
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(kdsdk::remove_dir(at("tree")));
    // A removal that split the name at its backslashes would have deleted this file beside the
    // tree.
    EXPECT_EQ(read(at("victim")), "outside");
}

TEST_F(PosixFiles, RemoveDirRemovesFileLinksAsLinks) {
    write(at("target.txt"), "keep");
    ASSERT_TRUE(kdsdk::make_dir(at("tree")));
    std::filesystem::create_symlink(qx_found::fs(at("target.txt")), qx_found::fs(at("tree/file-link")));
    // Code that follows links finds nothing behind this one; if it skipped the entry for that
    // reason, the folder would not be empty and could not be removed.
    std::filesystem::create_symlink(qx_found::fs(at("nowhere")), qx_found::fs(at("tree/dangling")));
    // The answer is about the link itself, as its target does not exist.
    EXPECT_TRUE(kdsdk::get_file_info(at("tree/dangling")).exists);
    EXPECT_TRUE(kdsdk::remove_dir(at("tree")));
    EXPECT_FALSE(exists(at("tree")));
    EXPECT_EQ(read(at("target.txt")), "keep");
}

}  // namespace
