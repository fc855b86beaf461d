// The kill test's helper: saves the settings with both list files over one folder again and
// again, alternating between two versions, until it is killed.
//   quorix_settings_save_child FOLDER CAPTURE_FOLDER READY
// READY is created once the helper is about to start saving.

#include <cstdio>
#include <fstream>

#include "plugin/palette/tests/settings_save_content.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quorix_settings_save_child FOLDER CAPTURE_FOLDER READY\n");
        return 2;
    }
    const kdsdk::file_path folder(argv[1]);
    const std::string capture(argv[2]);
    std::ofstream(argv[3], std::ios::binary).put('1');
    for (int i = 1;; ++i) qx_palette::save_version(folder, capture, i % 2);
}
