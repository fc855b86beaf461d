// The bodies Linux has of its own (macOS answers these through Foundation and AppKit).

#include <gtest/gtest.h>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"

namespace {

using kdsdk::file_path;

TEST(PosixKnownFolders, CommonDataIsTheLocalShareFolder) {
    EXPECT_EQ(kdsdk::get_common_data_path().to_string(), "/usr/local/share");
}

TEST(PosixShell, DialogsAnswerCancelledAndShellCallsDoNothing) {
    kdsdk::set_shell_backend(nullptr);
    EXPECT_TRUE(kdsdk::file_browser::file_dialog(nullptr, kdsdk::file_browser::open_dialog, "Import", {{"x", "*.qxs"}},
                                                 0, "")
                    .empty());
    EXPECT_TRUE(kdsdk::file_browser::folder_select_dialog(nullptr, "Capture folder", file_path("/tmp")).empty());
    kdsdk::shell_open("http://example.invalid/");
    kdsdk::shell_reveal(file_path("/tmp"));
}

}  // namespace
