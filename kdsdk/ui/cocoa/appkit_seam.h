#pragma once
// The few AppKit and Core Graphics services the Cocoa backend needs that GNUstep does not
// have. Each has a macOS body (appkit_seam_macos.mm) and a GNUstep body doing the nearest real
// thing on the X server (appkit_seam_gnustep.mm); the build picks one. Include from .mm only.

#import <AppKit/AppKit.h>

#include <cstdint>

namespace kdsdk::ui::cocoa::seam {

// Whether the key with this macOS virtual key code is held now, in the combined state of the
// session (every keyboard, whatever window has the focus).
bool mac_key_down(std::uint16_t mac_virtual_key);

// Pointer tracking over the whole view: mouseEntered:, mouseExited: and mouseMoved: reach it
// while the application is active or not. Answers the installed tracking object (retained;
// hand it back to remove_pointer_tracking).
id add_pointer_tracking(NSView* view);
void remove_pointer_tracking(NSView* view, id tracking);

// The attribute name of an input method's clause segments in marked text.
NSString* marked_clause_segment_attribute();

}  // namespace kdsdk::ui::cocoa::seam
