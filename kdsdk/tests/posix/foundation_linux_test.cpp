// The bodies Linux has of its own (macOS answers these through Foundation and AppKit).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "../foundation_fixture.h"
#include "kdsdk/files.h"
#include "kdsdk/shell.h"

namespace {

using kdsdk::file_path;

TEST(PosixKnownFolders, CommonDataIsTheLocalShareFolder) {
    EXPECT_EQ(kdsdk::get_common_data_path().to_string(), "/usr/local/share");
}

TEST(PosixShell, DialogsAnswerCancelledAndShellCallsDoNothing) {
    kdsdk::set_shell_backend(nullptr);
    EXPECT_TRUE(
        kdsdk::file_browser::file_dialog(nullptr, kdsdk::file_browser::open_dialog, "Import", {{"x", "*.qxs"}}, 0, "")
            .empty());
    EXPECT_TRUE(kdsdk::file_browser::folder_select_dialog(nullptr, "Capture folder", file_path("/tmp")).empty());
    kdsdk::shell_open("http://example.invalid/");
    kdsdk::shell_reveal(file_path("/tmp"));
}

class LinuxFiles : public qx_found::temp_folder_test {};

// Linux keeps a birth time where the file system has one but lets no program set it; where
// there is none, the modification time stands in for it.
TEST_F(LinuxFiles, SetFileDatesSetsTheModificationTimeAndLeavesTheBirthTime) {
    write(at("dated"), "x");
    struct statx born {};
    ASSERT_EQ(::statx(AT_FDCWD, at("dated").c_str(), 0, STATX_BTIME, &born), 0);
    kdsdk::set_file_dates(at("dated"), 43200, 86400);
    const kdsdk::file_info info = kdsdk::get_file_info(at("dated"));
    EXPECT_EQ(info.modification_time, 86400);
    if ((born.stx_mask & STATX_BTIME) != 0) {
        EXPECT_EQ(info.creation_time, born.stx_btime.tv_sec);
        EXPECT_NE(info.creation_time, 43200);
    } else {
        EXPECT_EQ(info.creation_time, 86400);
    }
}

}  // namespace
