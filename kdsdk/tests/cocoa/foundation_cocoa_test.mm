// The macOS bodies of the foundation on GNUstep: the well-known folder, file dates, and the
// POSIX path bodies macOS shares. The folder dialog is tested with the Cocoa backend's windows.

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "../foundation_fixture.h"
#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/files.h"

namespace {

using kdsdk::file_path;

TEST(CocoaKnownFolders, CommonDataIsTheLocalApplicationSupportFolder) {
    kdsdk::cocoa::autorelease_scope pool;
    NSArray* found = NSSearchPathForDirectoriesInDomains(NSApplicationSupportDirectory, NSLocalDomainMask, YES);
    ASSERT_GT([found count], 0u);
    const file_path common = kdsdk::get_common_data_path();
    EXPECT_EQ(common.to_string(), kdsdk::cocoa::to_utf8([found objectAtIndex:0]));
    EXPECT_TRUE(std::filesystem::path(common.native()).is_absolute());
}

TEST(CocoaPaths, SlashesJoinAndSplitAsOnMacOS) {
    struct append_case {
        const char* a;
        const char* b;
        const char* joined;
    };
    const append_case joins[] = {
        {"/Library", "/Application Support", "/Library/Application Support"},
        {"", "a", "a"},
        {"x/", "y", "x/y"},
        {"x", "", "x"},
        {"C:\\Users", "me", "C:/Users/me"},
    };
    for (const append_case& c : joins) EXPECT_EQ(file_path(c.a).append(file_path(c.b)).to_string(), c.joined) << c.a;
    EXPECT_EQ(file_path("/Users/me/").stem().to_string(), "/Users");
    EXPECT_EQ(file_path("/a/b").stem().to_string(), "/a");
    EXPECT_TRUE(file_path("/a").stem().empty());
}

class CocoaFiles : public qx_found::temp_folder_test {};

TEST_F(CocoaFiles, MakeDirCreatesEveryMissingLevel) {
    ASSERT_TRUE(kdsdk::make_dir(at("one/two/three")));
    EXPECT_TRUE(std::filesystem::is_directory(qx_found::fs(at("one/two/three"))));
    EXPECT_TRUE(kdsdk::make_dir(at("one/two/three")));
    EXPECT_FALSE(kdsdk::make_dir(file_path()));
}

TEST_F(CocoaFiles, FileDatesGoThroughTheFileManager) {
    write(at("dated"), "x");
    kdsdk::set_file_dates(at("dated"), 1520233689, 1520233700);
    EXPECT_EQ(kdsdk::get_file_info(at("dated")).modification_time, 1520233700);
    kdsdk::set_file_dates(at("missing"), 0, 0);
    EXPECT_FALSE(exists(at("missing")));
}

}  // namespace
