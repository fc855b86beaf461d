// The Cocoa tests' entry: an Objective-C exception nobody catches would open GNUstep's modal
// exception panel and wait for a user; here it fails the run instead.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void fail_on_objc_exception(NSException* exception) {
    std::fprintf(stderr, "uncaught Objective-C exception: %s: %s\n", [[exception name] UTF8String],
                 [[exception reason] UTF8String]);
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSSetUncaughtExceptionHandler(&fail_on_objc_exception);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    [pool release];
    return result;
}
