// kdinstaller_mac: the macOS installer application. Its delegate runs the installer wizard,
// which copies the plug-in bundle and the panel scripts from the application's bundle into the
// chosen host versions with administrator rights.

#import <AppKit/AppKit.h>

#import "installer/mac/installer_app_delegate.h"

int main(int argc, const char** argv) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    // No interface file: the delegate is made here and kept for the process.
    [NSApplication sharedApplication];
    [NSApp setDelegate:(id)[[InstallerAppDelegate alloc] init]];
    [pool release];
    return NSApplicationMain(argc, argv);
}
