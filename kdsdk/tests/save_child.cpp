// The kill test's helper: saves over one target again and again until it is killed.
//   kdsdk_save_child chunk TARGET READY
//   kdsdk_save_child pack FOLDER_A FOLDER_B TARGET READY
// TARGET starts out holding version 0 (chunk) or the package of FOLDER_A (pack); the helper
// writes the other version, then the first again, and so on. READY is created once the
// helper is about to start saving.

#include <cstdio>
#include <cstring>
#include <fstream>

#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/save_child_content.h"

namespace {

void touch(const char* path) { std::ofstream(path, std::ios::binary).put('1'); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "chunk") == 0) {
        const kdsdk::file_path target(argv[2]);
        touch(argv[3]);
        for (int i = 1;; ++i) qx_test::save_chunk_version(target, i % 2);
    }
    if (argc == 6 && std::strcmp(argv[1], "pack") == 0) {
        const kdsdk::file_path a(argv[2]), b(argv[3]), target(argv[4]);
        touch(argv[5]);
        for (int i = 1;; ++i) kdsdk::kdpacker::pack_files(i % 2 ? b : a, target);
    }
    std::fprintf(stderr, "usage: kdsdk_save_child chunk TARGET READY | pack A B TARGET READY\n");
    return 2;
}
