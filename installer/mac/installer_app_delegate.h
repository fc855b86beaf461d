#pragma once
// The installer application's delegate: it runs the whole wizard modally once the application
// has finished launching, and lets the application end with its last window.

#import <AppKit/AppKit.h>

@interface InstallerAppDelegate : NSObject
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)application;
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)application;
@end

namespace installer {
// Builds the wizard on the Cocoa backend, runs it modally and destroys it (waiting for a
// running install job). Answers the modal result.
int run_wizard();
}  // namespace installer
