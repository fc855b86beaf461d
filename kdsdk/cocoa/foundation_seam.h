#pragma once
// Foundation calls the SDK's macOS bodies make that GNUstep names differently. Each has a
// macOS body (foundation_seam_macos.mm) and a GNUstep body (foundation_seam_gnustep.mm); the
// build picks one. Include from .mm files only.

#import <Foundation/Foundation.h>

namespace kdsdk::cocoa::seam {

// Sets the attributes (dates, permissions) of a file or folder; false when the file manager
// could not set them all.
bool set_item_attributes(NSDictionary* attributes, NSString* path);

}  // namespace kdsdk::cocoa::seam
