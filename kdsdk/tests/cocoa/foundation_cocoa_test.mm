// The macOS bodies of the foundation on GNUstep: the well-known folder, file dates, the folder
// dialog, and the POSIX path bodies macOS shares.

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../foundation_fixture.h"
#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/files.h"
#include "kdsdk/shell.h"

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

// Ends the open panel's modal run from inside it, the way a user's button would; gives up
// after a few seconds so that a panel that never answers fails the test instead of hanging it.
@interface PanelCloser : NSObject {
@public
    BOOL choose;
    NSString* folder;
    int ticks;
}
- (void)close:(NSTimer*)timer;
@end

@implementation PanelCloser
- (void)close:(NSTimer*)timer {
    NSOpenPanel* panel = [NSOpenPanel openPanel];
    if (++ticks > 50) {
        [timer invalidate];
        [NSApp abortModal];
        return;
    }
    if (![panel isVisible]) return;
    [timer invalidate];
    if (choose) {
        [panel setDirectory:folder];
        [panel ok:nil];
    } else {
        [panel cancel:nil];
    }
}
@end

namespace {

void fail_on_objc_exception(NSException* exception) {
    std::fprintf(stderr, "uncaught Objective-C exception: %s: %s\n", [[exception name] UTF8String],
                 [[exception reason] UTF8String]);
    std::abort();
}

class CocoaFolderDialog : public qx_found::temp_folder_test {
protected:
    file_path run(bool choose, const file_path& folder) {
        kdsdk::cocoa::autorelease_scope pool;
        // Without this an exception inside AppKit would open GNUstep's modal exception panel.
        NSSetUncaughtExceptionHandler(&fail_on_objc_exception);
        [NSApplication sharedApplication];
        PanelCloser* closer = [[[PanelCloser alloc] init] autorelease];
        closer->choose = choose;
        closer->folder = kdsdk::cocoa::to_ns_string(folder.to_string());
        NSTimer* t = [NSTimer timerWithTimeInterval:0.1 target:closer selector:@selector(close:) userInfo:nil repeats:YES];
        [[NSRunLoop currentRunLoop] addTimer:t forMode:NSModalPanelRunLoopMode];
        kdsdk::set_shell_backend(nullptr);
        const file_path chosen = kdsdk::file_browser::folder_select_dialog(nullptr, "Choose", file_path("/ignored"));
        [t invalidate];
        EXPECT_LE(closer->ticks, 50) << "the panel never showed";
        return chosen;
    }
};

TEST_F(CocoaFolderDialog, CancelAnswersNoFolderAndOkTheChosenOne) {
    EXPECT_TRUE(run(false, file_path()).empty());
    ASSERT_TRUE(kdsdk::make_dir(at("picked")));
    const file_path chosen = run(true, at("picked"));
    EXPECT_EQ(std::filesystem::weakly_canonical(qx_found::fs(chosen)),
              std::filesystem::weakly_canonical(qx_found::fs(at("picked"))));
}

}  // namespace
