#pragma once
// Kills a helper program in the middle of its saves again and again, and checks after every
// kill that each file the helper saves over holds one of its two versions, whole.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"

namespace qx_test {

// A file the helper saves over, and the two versions it writes in turn.
struct saved_file {
    std::filesystem::path path;
    bytes old_bytes;
    bytes new_bytes;
};

struct kill_loop {
    // The helper beside the test executable, started with args and then the ready file, which
    // it makes once it is about to start saving.
    std::string helper;
    std::vector<std::string> args;
    std::filesystem::path ready;
    std::vector<saved_file> files;
    // Each kill comes after a random pause of up to pause_saves times one save (and 2 ms).
    std::chrono::steady_clock::duration one_save{};
    int pause_saves = 2;
    int rounds = 20;
};

struct kill_counts {
    int old_content = 0;
    int new_content = 0;
};

struct kill_outcome {
    std::vector<kill_counts> files;  // in the order of kill_loop::files
    // Temporary files of killed saves found beside the files (removed after each round).
    int temporaries_left = 0;
};

// Fails the test fatally when the helper does not start or never gets ready, or when a file
// holds neither version: a caller that must stop there wraps it in ASSERT_NO_FATAL_FAILURE.
void kill_repeatedly(const kill_loop& loop, kill_outcome& out);

}  // namespace qx_test
