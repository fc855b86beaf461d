#import "installer/mac/installer_app_delegate.h"

#include <exception>

#include "installer/wizard/installer_ui.h"
#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/ui/cocoa/cocoa_platform.h"

namespace installer {

int run_wizard() {
    kdsdk::ui::cocoa::platform platform;
    // Its destructor waits for a running install job, so the application never ends in the
    // middle of a copy.
    InstallerUI wizard;
    return wizard.show_modal(false);
}

}  // namespace installer

@implementation InstallerAppDelegate

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    try {
        installer::run_wizard();
    } catch (const std::exception& error) {
        NSLog(@"%@", kdsdk::cocoa::to_ns_string(error.what()));
    } catch (...) {
        NSLog(@"The installer has encountered an unrecoverable error.");
    }
    // The wizard's window is gone; not every AppKit sends the last-window question for a
    // window that was only ordered out, so the application ends here as it would then.
    [NSApp terminate:self];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)application {
    return YES;
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)application {
    return NSTerminateNow;
}

@end
