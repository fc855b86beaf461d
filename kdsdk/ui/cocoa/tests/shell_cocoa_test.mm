// The SDK's folder dialog on macOS: AppKit's open panel, answered the way a user's buttons would.

#include "cocoa_fixture.h"

#include <filesystem>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"

// Ends the open panel's modal run from inside it once the panel shows; gives up after a few
// seconds so that a panel that never answers fails the test instead of hanging it.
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
    // Pressed again on every tick while the panel stays: a press that comes while the panel is
    // still reading the folder may only move into it.
    if (choose) {
        [panel setDirectory:folder];
        [panel ok:nil];
    } else {
        [panel cancel:nil];
    }
}
@end

namespace kdsdk::ui::cocoa::testing {
namespace {

class folder_dialog_cocoa : public cocoa_test {
protected:
    ~folder_dialog_cocoa() override {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }

    file_path run(bool choose, const std::string& folder) {
        kdsdk::cocoa::autorelease_scope step_pool;
        PanelCloser* closer = [[[PanelCloser alloc] init] autorelease];
        closer->choose = choose;
        closer->folder = kdsdk::cocoa::to_ns_string(folder);
        NSTimer* t = [NSTimer timerWithTimeInterval:0.1 target:closer selector:@selector(close:) userInfo:nil repeats:YES];
        [[NSRunLoop currentRunLoop] addTimer:t forMode:NSModalPanelRunLoopMode];
        kdsdk::set_shell_backend(nullptr);
        const file_path chosen = kdsdk::file_browser::folder_select_dialog(nullptr, "Choose", file_path("/ignored"));
        [t invalidate];
        EXPECT_LE(closer->ticks, 50) << "the panel never answered";
        return chosen;
    }

    std::filesystem::path scratch = std::filesystem::absolute("folder_dialog_scratch");
};

TEST_F(folder_dialog_cocoa, CancelAnswersNoFolderAndOkTheChosenOne) {
    EXPECT_TRUE(run(false, "").empty());
    std::filesystem::create_directories(scratch / "picked");
    const file_path chosen = run(true, (scratch / "picked").string());
    EXPECT_EQ(std::filesystem::weakly_canonical(std::filesystem::path(chosen.native())),
              std::filesystem::weakly_canonical(scratch / "picked"));
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
