#pragma once
// The foundation's file tests over a scratch folder of their own, with file helpers that go
// around the code under test (std::filesystem), so a test never checks the SDK with itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kdsdk/file_path.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace qx_found {

using qx_test::fs;

class temp_folder_test : public ::testing::Test {
protected:
    // A path below the folder, written with "/" (fixed to the platform's separator).
    kdsdk::file_path at(const std::string& relative) const { return root_.append(kdsdk::file_path(relative)); }

    static void write(const kdsdk::file_path& path, const std::string& bytes) {
        std::ofstream out(fs(path), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const kdsdk::file_path& path) {
        std::ifstream in(fs(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const kdsdk::file_path& path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(fs(path), ec));
    }

    qx_test::scratch_folder scratch_;
    const kdsdk::file_path root_ = kdsdk::file_path::from_native(scratch_.root().native());
};

}  // namespace qx_found
