// GNUstep has the file manager's older spelling of the same call.
#include "kdsdk/cocoa/foundation_seam.h"

namespace kdsdk::cocoa::seam {

bool set_item_attributes(NSDictionary* attributes, NSString* path) {
    return [[NSFileManager defaultManager] changeFileAttributes:attributes atPath:path];
}

}  // namespace kdsdk::cocoa::seam
