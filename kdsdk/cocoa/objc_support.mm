#include "kdsdk/cocoa/objc_support.h"

#include "kdsdk/text.h"

namespace kdsdk::cocoa {

NSString* to_ns_string(std::string_view utf8) {
    // The round trip through the SDK's converter replaces every ill-formed sequence.
    const std::string clean = wstring_to_utf8(utf8_to_wstring(utf8));
    NSString* text = [[NSString alloc] initWithBytes:clean.data() length:clean.size() encoding:NSUTF8StringEncoding];
    return [text autorelease];
}

std::string to_utf8(NSString* text) {
    if (text == nil) return {};
    NSData* bytes = [text dataUsingEncoding:NSUTF8StringEncoding];
    if (bytes == nil) return {};
    return std::string(static_cast<const char*>([bytes bytes]), [bytes length]);
}

}  // namespace kdsdk::cocoa
