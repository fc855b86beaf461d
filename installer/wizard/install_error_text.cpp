/*
 * Turns an install code into the message for the user by searching a table of code groups. Each
 * row holds the text before and after the number, and install_error_text joins head, number and
 * tail of the first row that lists the code.
 */
#include "installer/wizard/install_error_text.h"

#include <initializer_list>

namespace installer {

namespace {

// The tails open with the bracket that closes the one left open at the end of each head.
const char* const corrupt_installer = ").\n - The installer file may be corrupt.";
const char* const check_host_space_rights =
    ").\n - Make sure that After Effects is closed\n - Make sure you have enough disk space.\n - Make sure you have "
    "administrative privileges.";
// The same advice without the request to close After Effects, used for codes 220 and 231.
const char* const check_space_rights =
    ").\n - Make sure you have enough disk space.\n - Make sure you have administrative privileges.";

struct text_row {
    std::initializer_list<int> codes;
    const char* head;
    const char* tail;
};

// No code stands in two rows; since the search stops at the first match, a repeated code would
// never reach its later row.
const text_row rows[] = {
    {{20, 30}, "Could not load the plugin file from the installer (Error code: ", corrupt_installer},
    {{40, 50, 401}, "Could not create the plugin file (Error code: ", check_host_space_rights},
    {{60, 110, 111, 112, 130}, "Could not load the script file from the installer (Error code: ", corrupt_installer},
    {{120, 131}, "Could not create the script files (Error code: ", check_host_space_rights},
    {{121, 122, 123, 124, 200}, "Could not decompress the script files correctly (Error code: ", corrupt_installer},
    {{210, 211, 212, 230}, "Could not load the assets file from the installer (Error code: ", corrupt_installer},
    {{220, 231}, "Could not create assets files (Error code: ", check_space_rights},
    {{221, 222, 223, 224, 300}, "Could not decompress the assets files correctly (", corrupt_installer},
    {{400}, "Authorization request was denied (Error code: ", ")."},
    {{1000}, "Could not find the installer package (Error code: ", ").\n - Please download the installer again."},
    {{1001}, "Could not find the installer package (Error code: ", corrupt_installer},
};

}  // namespace

// For 400 the result is "Authorization request was denied (Error code: 400)."; an unlisted 999
// gives "Unkown error (999).".
std::string install_error_text(int code) {
    const std::string number = std::to_string(code);
    for (const auto& row : rows)
        for (int listed : row.codes)
            if (listed == code) return row.head + number + row.tail;
    return "Unkown error (" + number + ").";
}

}  // namespace installer
