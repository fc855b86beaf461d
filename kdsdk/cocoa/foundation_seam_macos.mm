#include "kdsdk/cocoa/foundation_seam.h"

namespace kdsdk::cocoa::seam {

bool set_item_attributes(NSDictionary* attributes, NSString* path) {
    return [[NSFileManager defaultManager] setAttributes:attributes ofItemAtPath:path error:NULL];
}

}  // namespace kdsdk::cocoa::seam
