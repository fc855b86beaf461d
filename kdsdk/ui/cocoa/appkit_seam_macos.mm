// The macOS bodies of the seam: Core Graphics key state and a tracking area.
#import <AppKit/AppKit.h>
#import <CoreGraphics/CoreGraphics.h>

#include "kdsdk/ui/cocoa/appkit_seam.h"

namespace kdsdk::ui::cocoa::seam {

bool mac_key_down(std::uint16_t mac_virtual_key) {
    return CGEventSourceKeyState(kCGEventSourceStateCombinedSessionState, mac_virtual_key);
}

id add_pointer_tracking(NSView* view) {
    const NSTrackingAreaOptions options =
        NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveAlways | NSTrackingInVisibleRect;
    NSTrackingArea* area = [[NSTrackingArea alloc] initWithRect:[view bounds] options:options owner:view userInfo:nil];
    [view addTrackingArea:area];
    return area;
}

void remove_pointer_tracking(NSView* view, id tracking) {
    if (tracking == nil) return;
    [view removeTrackingArea:tracking];
    [tracking release];
}

NSString* marked_clause_segment_attribute() { return NSMarkedClauseSegmentAttributeName; }

}  // namespace kdsdk::ui::cocoa::seam
