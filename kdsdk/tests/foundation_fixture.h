#pragma once
// A throw-away folder for the foundation's file tests, and file helpers that go around the
// code under test (std::filesystem), so a test never checks the SDK with itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "kdsdk/file_path.h"

namespace qx_found {

inline std::filesystem::path fs(const kdsdk::file_path& p) { return std::filesystem::path(p.native()); }

class temp_folder_test : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_fs_ = std::filesystem::temp_directory_path() /
                   ("qx-found-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_fs_);
        root_ = kdsdk::file_path::from_native(root_fs_.native());
    }
    void TearDown() override {
        std::error_code ec;
        // remove_all removes links as links, so a test's link never costs its target.
        std::filesystem::remove_all(root_fs_, ec);
    }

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

    std::filesystem::path root_fs_;
    kdsdk::file_path root_;
};

}  // namespace qx_found
