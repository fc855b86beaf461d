#pragma once
// Small Objective-C++ helpers shared by the SDK's and the toolkit's Cocoa bodies. Written for
// manual reference counting: it builds with GNUstep's GCC runtime and with Apple's compiler
// without ARC alike. Include from .mm files only.

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace kdsdk::cocoa {

// An autorelease pool for the scope: Cocoa calls made outside the application's own loop
// (tests, worker threads, a modal step) leave their autoreleased objects here.
class autorelease_scope {
public:
    autorelease_scope() : pool_([[NSAutoreleasePool alloc] init]) {}
    ~autorelease_scope() { [pool_ release]; }
    autorelease_scope(const autorelease_scope&) = delete;
    autorelease_scope& operator=(const autorelease_scope&) = delete;

private:
    NSAutoreleasePool* pool_;
};

// Autoreleased. Exactly the bytes of the view; invalid UTF-8 becomes U+FFFD (Foundation would
// answer nil for it).
NSString* to_ns_string(std::string_view utf8);
// UTF-8; empty for nil.
std::string to_utf8(NSString* text);

}  // namespace kdsdk::cocoa
