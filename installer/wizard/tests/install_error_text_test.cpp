// Every text the wizard can show for an install error, written out in full.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/wizard/install_error_text.h"

namespace {

// "#" stands for the code in decimal.
std::string with_code(std::string text, int code) {
    // The text must hold a '#': without one, find answers npos and replace throws
    // std::out_of_range. Only the first '#' is replaced, so "Unkown error (#)." with -5 becomes
    // "Unkown error (-5).".
    const auto at = text.find('#');
    return text.replace(at, 1, std::to_string(code));
}

TEST(InstallErrorText, EveryCodeGetsItsText) {
    const struct {
        // Codes that share one text stand in one row, so a changed wording is edited once and
        // checked for each of its codes.
        std::vector<int> codes;
        std::string text;
    } rows[] = {
        {{20, 30},
         "Could not load the plugin file from the installer (Error code: #).\n - The installer file may be corrupt."},
        {{40, 50, 401},
         "Could not create the plugin file (Error code: #).\n - Make sure that After Effects is closed\n - Make sure "
         "you have enough disk space.\n - Make sure you have administrative privileges."},
        {{60, 110, 111, 112, 130},
         "Could not load the script file from the installer (Error code: #).\n - The installer file may be corrupt."},
        {{120, 131},
         "Could not create the script files (Error code: #).\n - Make sure that After Effects is closed\n - Make sure "
         "you have enough disk space.\n - Make sure you have administrative privileges."},
        {{121, 122, 123, 124, 200},
         "Could not decompress the script files correctly (Error code: #).\n - The installer file may be corrupt."},
        {{210, 211, 212, 230},
         "Could not load the assets file from the installer (Error code: #).\n - The installer file may be corrupt."},
        {{220, 231},
         "Could not create assets files (Error code: #).\n - Make sure you have enough disk space.\n - Make sure you "
         "have administrative privileges."},
        {{221, 222, 223, 224, 300},
         "Could not decompress the assets files correctly (#).\n - The installer file may be corrupt."},
        {{400}, "Authorization request was denied (Error code: #)."},
        {{1000}, "Could not find the installer package (Error code: #).\n - Please download the installer again."},
        {{1001}, "Could not find the installer package (Error code: #).\n - The installer file may be corrupt."},
        // Codes no row names, the macOS script-copy code 125 among them, and the codes that
        // are no error at all.
        {{125, 0, 1, 2, 10, 100, 113, 132, 301, 402, 999, 1002, -5, -2147483647 - 1}, "Unkown error (#)."},
    };
    for (const auto& row : rows)
        for (int code : row.codes)
            EXPECT_EQ(installer::install_error_text(code), with_code(row.text, code)) << "code " << code;
}

TEST(InstallErrorText, AdviceLinesAndTheNegativeCode) {
    const std::string text = installer::install_error_text(40);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(text.rfind("Could not create the plugin file (Error code: 40).", 0), 0u) << text;
    // Three advice lines, each on its own line starting with " - ".
    std::size_t lines = 0;
    // Steps from one line break to the next. The first sentence has no break before it, so the
    // count covers just the lines after it, and a break at the very end would fail the " - "
    // comparison.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        EXPECT_EQ(text.compare(at + 1, 3, " - "), 0) << text;
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
    // The text for 300 carries its number in bare parentheses, without the "Error code" label that
    // 40 has.
    EXPECT_EQ(installer::install_error_text(300).find("Error code"), std::string::npos);
    EXPECT_EQ(installer::install_error_text(-5), "Unkown error (-5).");
}

}  // namespace
