/*
 * Checks that the free shell functions hand their arguments to the installed backend and return
 * its answers. recording_shell takes the place of the desktop: its overrides append one line of
 * text each to calls, and the dialogs answer fixed paths, so no window opens. The test compares
 * the whole list at the end, which covers the arguments and the order of the calls together.
 */
#include "kdsdk/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reached the backend and answers a chosen path.
class recording_shell final : public kdsdk::shell_backend {
public:
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle parent, int kind, std::string_view title,
                                              const std::vector<kdsdk::file_filter>& filters, int default_filter,
                                              std::string_view default_name) override {
        // Joins the arguments with spaces in the order of the signature. Of the filters only the
        // count is kept, and the parent goes to last_parent, as an address has no fixed text to
        // compare.
        calls.push_back("file_dialog " + std::to_string(kind) + " " + std::string(title) + " " +
                        std::to_string(filters.size()) + " " + std::to_string(default_filter) + " " +
                        std::string(default_name));
        last_parent = parent;
        return {kdsdk::file_path("C:/chosen/shot.png")};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view title,
                                          const kdsdk::file_path& start) override {
        calls.push_back("folder " + std::string(title) + " " + start.to_string());
        return kdsdk::file_path("C:/chosen");
    }
    void shell_open(std::string_view target) override { calls.push_back("open " + std::string(target)); }
    void shell_reveal(const kdsdk::file_path& path) override {
        // Recording just the last component keeps the expected text free of the platform's path
        // separators.
        calls.push_back("reveal " + path.filename().to_string());
    }

    std::vector<std::string> calls;
    kdsdk::os_window_handle last_parent = nullptr;
};

class ShellSeam : public ::testing::Test {
protected:
    // The fake lives in the test body and is gone by now, so the pointer must not stay installed.
    // This also runs when an ASSERT leaves the body early.
    void TearDown() override { kdsdk::set_shell_backend(nullptr); }
};

TEST_F(ShellSeam, FreeFunctionsGoThroughTheInstalledBackend) {
    recording_shell fake;
    kdsdk::set_shell_backend(&fake);
    // Any address will do as the window handle, since the fake merely stores it for comparison.
    int owner = 0;
    const auto chosen =
        kdsdk::file_browser::file_dialog(&owner, kdsdk::file_browser::save_dialog, "Export",
                                         {{"JPG files (*.jpg)", "*.jpg"}, {"PNG files (*.png)", "*.png"}}, 1, "frame");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].filename().to_string(), "shot.png");
    EXPECT_EQ(fake.last_parent, &owner);
    EXPECT_EQ(kdsdk::file_browser::folder_select_dialog(nullptr, "Capture folder", kdsdk::file_path("C:/x")),
              kdsdk::file_path("C:/chosen"));
    kdsdk::shell_open("http://example.invalid/products/recent/");
    kdsdk::shell_reveal(kdsdk::file_path("C:/a b/c d.png"));
    // The first line reads: kind 0 for save_dialog, title Export, 2 filters, default filter 1,
    // name frame.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"file_dialog 0 Export 2 1 frame",
                                                    "folder Capture folder " + kdsdk::file_path("C:/x").to_string(),
                                                    "open http://example.invalid/products/recent/", "reveal c d.png"}));
}

}  // namespace
