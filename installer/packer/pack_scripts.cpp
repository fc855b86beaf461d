// Packs a folder into a package container:
//   kdinstaller_packer FOLDER PACKAGE
// Exits 0 when the package was written, otherwise with the packer's result code (2 for bad
// arguments), so a build step that runs it fails with the reason.

#include <iostream>

#include "kdsdk/kdpacker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kdinstaller_packer FOLDER PACKAGE\n";
        return 2;
    }
    const auto result = kdsdk::kdpacker::pack_files(kdsdk::file_path(argv[1]), kdsdk::file_path(argv[2]));
    if (result != kdsdk::kdpacker::result::success) {
        std::cerr << "kdinstaller_packer: packing " << argv[1] << " failed with code " << static_cast<int>(result)
                  << '\n';
        return static_cast<int>(result);
    }
    return 0;
}
