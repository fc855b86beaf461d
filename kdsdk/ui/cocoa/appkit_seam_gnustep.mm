// The GNUstep bodies of the seam. Key state: the X server's keymap (what Core Graphics' combined
// session state is on macOS), with the macOS virtual key code taken to the key at the same
// place of a PC keyboard (Command is the Super key, Option is Alt). Tracking: GNUstep's
// tracking rectangles plus the window's mouse-moved events, which together deliver what a
// tracking area delivers on macOS. The marked-clause attribute: its name, as a literal.
#import <AppKit/AppKit.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

#include "kdsdk/ui/cocoa/appkit_seam.h"

namespace kdsdk::ui::cocoa::seam {

namespace {

struct mac_key {
    std::uint16_t code;
    KeySym sym;
};

// The macOS virtual key codes of the ANSI keyboard and where they sit on a PC keyboard.
constexpr mac_key mac_keys[] = {
    {0, XK_a},          {1, XK_s},           {2, XK_d},
    {3, XK_f},          {4, XK_h},           {5, XK_g},
    {6, XK_z},          {7, XK_x},           {8, XK_c},
    {9, XK_v},          {11, XK_b},          {12, XK_q},
    {13, XK_w},         {14, XK_e},          {15, XK_r},
    {16, XK_y},         {17, XK_t},          {18, XK_1},
    {19, XK_2},         {20, XK_3},          {21, XK_4},
    {22, XK_6},         {23, XK_5},          {24, XK_equal},
    {25, XK_9},         {26, XK_7},          {27, XK_minus},
    {28, XK_8},         {29, XK_0},          {30, XK_bracketright},
    {31, XK_o},         {32, XK_u},          {33, XK_bracketleft},
    {34, XK_i},         {35, XK_p},          {36, XK_Return},
    {37, XK_l},         {38, XK_j},          {39, XK_apostrophe},
    {40, XK_k},         {41, XK_semicolon},  {42, XK_backslash},
    {43, XK_comma},     {44, XK_slash},      {45, XK_n},
    {46, XK_m},         {47, XK_period},     {48, XK_Tab},
    {49, XK_space},     {50, XK_grave},      {51, XK_BackSpace},
    {53, XK_Escape},    {54, XK_Super_R},    {55, XK_Super_L},
    {56, XK_Shift_L},   {57, XK_Caps_Lock},  {58, XK_Alt_L},
    {59, XK_Control_L}, {60, XK_Shift_R},    {61, XK_Alt_R},
    {62, XK_Control_R}, {96, XK_F5},         {97, XK_F6},
    {98, XK_F7},        {99, XK_F3},         {100, XK_F8},
    {101, XK_F9},       {103, XK_F11},       {109, XK_F10},
    {111, XK_F12},      {115, XK_Home},      {116, XK_Page_Up},
    {117, XK_Delete},   {118, XK_F4},        {119, XK_End},
    {120, XK_F2},       {121, XK_Page_Down}, {122, XK_F1},
    {123, XK_Left},     {124, XK_Right},     {125, XK_Down},
    {126, XK_Up},
};

// A connection of our own, opened on first use and kept for the process: the key state is
// asked outside AppKit's event handling too, and GNUstep's own connection is not ours to share.
Display* key_state_display() {
    static std::once_flag opened;
    static Display* display = nullptr;
    std::call_once(opened, [] { display = XOpenDisplay(nullptr); });
    return display;
}

}  // namespace

bool mac_key_down(std::uint16_t mac_virtual_key) {
    KeySym sym = NoSymbol;
    for (const mac_key& k : mac_keys) {
        if (k.code == mac_virtual_key) {
            sym = k.sym;
            break;
        }
    }
    Display* display = key_state_display();
    if (sym == NoSymbol || display == nullptr) return false;
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

id add_pointer_tracking(NSView* view) {
    [[view window] setAcceptsMouseMovedEvents:YES];
    const NSTrackingRectTag tag = [view addTrackingRect:[view bounds] owner:view userData:NULL assumeInside:NO];
    return [[NSNumber alloc] initWithInteger:tag];
}

void remove_pointer_tracking(NSView* view, id tracking) {
    if (tracking == nil) return;
    [view removeTrackingRect:[tracking integerValue]];
    [tracking release];
}

// GNUstep has no constant for it; this is the name AppKit's constant holds.
NSString* marked_clause_segment_attribute() { return @"NSMarkedClauseSegment"; }

}  // namespace kdsdk::ui::cocoa::seam
