#include "kdsdk/ui/cocoa/native_window_cocoa.h"

#include <cassert>
#include <cmath>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/ui/cocoa/appkit_seam.h"
#include "kdsdk/ui/cocoa/cocoa_platform.h"
#include "kdsdk/ui/window.h"

using kdsdk::ui::event_type;
using kdsdk::ui::cocoa::cocoa_window;

namespace {

// The text of an NSString or of an NSAttributedString, as AppKit hands either to a text-input
// client.
NSString* plain_string(id text) {
    if ([text isKindOfClass:[NSAttributedString class]]) return [text string];
    return text;
}

std::u16string utf16_of(NSString* text) {
    std::u16string units;
    const NSUInteger n = [text length];
    units.reserve(n);
    for (NSUInteger i = 0; i < n; ++i) units.push_back(static_cast<char16_t>([text characterAtIndex:i]));
    return units;
}

}  // namespace

@implementation NativeWindow
- (BOOL)canBecomeKeyWindow {
    return YES;
}
- (BOOL)canBecomeMainWindow {
    return YES;
}
@end

@implementation NativeView

- (id)initWithFrame:(NSRect)frame {
    self = [super initWithFrame:frame];
    if (self == nil) return nil;
    tracking_ = nil;
    [self addTags];
    [self setPostsBoundsChangedNotifications:YES];
    [self setPostsFrameChangedNotifications:YES];
    NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
    [centre addObserver:self selector:@selector(onSize:) name:NSViewBoundsDidChangeNotification object:self];
    [centre addObserver:self selector:@selector(onSize:) name:NSViewFrameDidChangeNotification object:self];
    return self;
}

- (void)dealloc {
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [self removeTags];
    [super dealloc];
}

- (cocoa_window*)nativeWindow {
    return nativeWindow_;
}

- (void)setNativeWindow:(cocoa_window*)window {
    nativeWindow_ = window;
}

- (void)addTags {
    if (tracking_ == nil) tracking_ = kdsdk::ui::cocoa::seam::add_pointer_tracking(self);
}

- (void)removeTags {
    kdsdk::ui::cocoa::seam::remove_pointer_tracking(self, tracking_);
    tracking_ = nil;
}

- (void)onSize:(NSNotification*)notification {
    [self setNeedsDisplay:YES];
    [self removeTags];
    [self addTags];
}

- (BOOL)isFlipped {
    return YES;
}
- (BOOL)acceptsFirstResponder {
    return YES;
}
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
    return YES;
}
- (NSDragOperation)draggingSourceOperationMaskForLocal:(BOOL)local {
    return NSDragOperationCopy;
}
// macOS windows take no file drops.
- (void)set_drag_drop:(BOOL)on {
}

- (void)drawRect:(NSRect)dirty {
    if (nativeWindow_) nativeWindow_->draw(dirty);
}

- (void)timerTick:(NSTimer*)timer {
    if (nativeWindow_) nativeWindow_->timer_tick([[timer userInfo] unsignedIntValue]);
}

// --- mouse

- (void)mouseDown:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->mouse_down(event);
}
- (void)mouseUp:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_up, 0);
}
- (void)rightMouseDown:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_down, 2);
}
- (void)rightMouseUp:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_up, 2);
}
- (void)otherMouseDown:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_down, 1);
}
- (void)otherMouseUp:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_up, 1);
}
- (void)mouseMoved:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_move, 0);
}
- (void)mouseDragged:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->mouse_dragged(event);
}
- (void)rightMouseDragged:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_move, 2);
}
- (void)otherMouseDragged:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_move, 0);
}
- (void)scrollWheel:(NSEvent*)event {
    // The same encoding as on Windows: one step of the wheel is 60.
    if (nativeWindow_) nativeWindow_->deliver(event_type::mouse_wheel, kdsdk::ui::pack_double([event deltaY] * 40.0));
}
- (void)mouseEntered:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->mouse_entered();
}
- (void)mouseExited:(NSEvent*)event {
    if (nativeWindow_) nativeWindow_->mouse_exited();
}

// --- keyboard

- (void)processKey:(NSEvent*)event eventType:(int)type {
    if (!nativeWindow_) return;
    NSString* characters = [event charactersIgnoringModifiers];
    std::int64_t k = -1;
    if ([characters length] > 0) {
        // Upper-cased like the Windows virtual keys of letters; only ASCII letters change.
        const unichar c = [characters characterAtIndex:0];
        k = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    }
    if (type == static_cast<int>(event_type::key_down)) {
        nativeWindow_->deliver(event_type::key_down_raw,
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>([event keyCode])) |
                                   (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k)) << 32));
    }
    if (k != -1) nativeWindow_->deliver(static_cast<event_type>(type), static_cast<std::uint64_t>(k));
}

- (void)keyDown:(NSEvent*)event {
    if (!nativeWindow_) return;
    [self processKey:event eventType:static_cast<int>(event_type::key_down)];
    if (nativeWindow_) [self interpretKeyEvents:[NSArray arrayWithObject:event]];
}

- (void)keyUp:(NSEvent*)event {
    [self processKey:event eventType:static_cast<int>(event_type::key_up)];
}

- (BOOL)performKeyEquivalent:(NSEvent*)event {
    if (!nativeWindow_) return NO;
    // Only shortcuts come here on macOS; GNUstep offers every key, and the plain ones must
    // reach keyDown: and the input method.
    if (([event modifierFlags] & NSCommandKeyMask) == 0) return NO;
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_->ime();
    if (ime && !ime->composition().empty()) return NO;
    [self processKey:event eventType:static_cast<int>(event_type::key_down)];
    return YES;
}

- (void)flagsChanged:(NSEvent*)event {
    [super flagsChanged:event];
    if (!nativeWindow_) return;
    const NSUInteger flags = [event modifierFlags];
    struct modifier {
        NSUInteger mask;
        BOOL* remembered;
        std::uint64_t code;
    };
    const modifier modifiers[] = {
        {NSShiftKeyMask, &shiftDown_, 56},
        {NSCommandKeyMask, &commandDown_, 58},
        {NSControlKeyMask, &controlDown_, 55},
        {NSAlternateKeyMask, &optionDown_, 18},
    };
    for (const modifier& m : modifiers) {
        const BOOL now = (flags & m.mask) != 0;
        if (now == *m.remembered) continue;
        if (now) {
            nativeWindow_->deliver(event_type::key_down, m.code);
            if (nativeWindow_) nativeWindow_->deliver(event_type::key_down_raw, m.code | (m.code << 32));
        } else {
            nativeWindow_->deliver(event_type::key_up, m.code);
        }
        break;
    }
    for (const modifier& m : modifiers) *m.remembered = (flags & m.mask) != 0;
}

// --- text input

- (void)insertText:(id)text {
    if (!nativeWindow_) return;
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_->ime();
    if (ime && ime->composing()) {
        ime->end_composition();
        return;
    }
    const std::u16string units = utf16_of(plain_string(text));
    for (char16_t unit : units) {
        if (!nativeWindow_) return;
        nativeWindow_->deliver(event_type::char_input, unit);
    }
}

- (void)insertText:(id)text replacementRange:(NSRange)range {
    [self insertText:text];
}

- (void)doCommandBySelector:(SEL)command {
    if (!nativeWindow_) return;
    std::uint64_t unit = 0;
    if (sel_isEqual(command, @selector(deleteBackward:))) {
        unit = 127;
    } else if (sel_isEqual(command, @selector(insertTab:)) || sel_isEqual(command, @selector(insertBacktab:))) {
        unit = 9;
    } else if (sel_isEqual(command, @selector(insertNewline:))) {
        unit = 13;
    } else if (sel_isEqual(command, @selector(cancelOperation:))) {
        unit = 27;
    } else {
        return;
    }
    nativeWindow_->deliver(event_type::char_input, unit);
}

- (void)setMarkedText:(id)text selectedRange:(NSRange)selected {
    if (!nativeWindow_) return;
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_->ime();
    if (!ime) return;
    NSString* plain = plain_string(text);
    ime->set_marked_text([plain length] == 0 ? std::u16string() : utf16_of(plain));
}

- (void)setMarkedText:(id)text selectedRange:(NSRange)selected replacementRange:(NSRange)replacement {
    [self setMarkedText:text selectedRange:selected];
}

- (BOOL)hasMarkedText {
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_ ? nativeWindow_->ime() : nullptr;
    return ime && !ime->composition().empty();
}

- (NSRange)markedRange {
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_ ? nativeWindow_->ime() : nullptr;
    return NSMakeRange(0, ime ? ime->composition().size() : 0);
}

- (NSRange)selectedRange {
    return NSMakeRange(0, 0);
}

- (void)unmarkText {
}

- (NSAttributedString*)attributedSubstringFromRange:(NSRange)range {
    return nil;
}

- (NSAttributedString*)attributedSubstringForProposedRange:(NSRange)range actualRange:(NSRangePointer)actual {
    return nil;
}

- (NSUInteger)characterIndexForPoint:(NSPoint)point {
    return NSNotFound;
}

- (NSInteger)conversationIdentifier {
    return nativeWindow_ ? reinterpret_cast<NSInteger>(self) : 0;
}

- (NSArray*)validAttributesForMarkedText {
    return [NSArray arrayWithObjects:NSFontAttributeName, NSUnderlineStyleAttributeName, NSForegroundColorAttributeName,
                                     NSBackgroundColorAttributeName, NSUnderlineColorAttributeName,
                                     kdsdk::ui::cocoa::seam::marked_clause_segment_attribute(), nil];
}

- (NSRect)firstRectForCharacterRange:(NSRange)range {
    kdsdk::ui::cocoa::cocoa_ime* ime = nativeWindow_ ? nativeWindow_->ime() : nullptr;
    if (!ime) return NSZeroRect;
    const kdsdk::_vec2<int> at = ime->get_candidate_pos();
    return NSMakeRect(at.x, kdsdk::ui::cocoa::first_screen_height() - at.y, 1, 1);
}

- (NSRect)firstRectForCharacterRange:(NSRange)range actualRange:(NSRangePointer)actual {
    return [self firstRectForCharacterRange:range];
}

@end

@implementation NativeWindowDelegate

- (id)initWithWindow:(NSWindow*)window {
    self = [super init];
    if (self == nil) return nil;
    window_ = window;
    nativeWindow_ = nullptr;
    return self;
}

- (void)dealloc {
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [super dealloc];
}

- (cocoa_window*)nativeWindow {
    return nativeWindow_;
}

- (void)setNativeWindow:(cocoa_window*)window {
    nativeWindow_ = window;
}

// The key and resize notifications reach a window's delegate by AppKit's own registration;
// the main ones are observed here and count as focus too.
- (void)setFocusEvents {
    NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
    [centre addObserver:self
               selector:@selector(windowDidResignKey:)
                   name:NSWindowDidResignMainNotification
                 object:window_];
    [centre addObserver:self
               selector:@selector(windowDidBecomeKey:)
                   name:NSWindowDidBecomeMainNotification
                 object:window_];
}

- (void)windowDidResize:(NSNotification*)notification {
    if (nativeWindow_) nativeWindow_->did_resize();
}
- (void)windowDidBecomeKey:(NSNotification*)notification {
    if (nativeWindow_) nativeWindow_->did_become_key();
}
- (void)windowDidResignKey:(NSNotification*)notification {
    if (nativeWindow_) nativeWindow_->did_resign_key();
}
// The close button always closes: there is no close event and no veto on macOS.
- (BOOL)windowShouldClose:(id)sender {
    return YES;
}
- (void)windowWillClose:(NSNotification*)notification {
    if (nativeWindow_) nativeWindow_->will_close();
}

@end

namespace kdsdk::ui::cocoa {

namespace {

template <typename F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        report_current_exception();
    }
}

}  // namespace

NSUInteger style_mask_of(std::uint16_t flags) {
    NSUInteger mask = NSTitledWindowMask | NSClosableWindowMask;
    if (flags & style_popup) mask &= ~static_cast<NSUInteger>(NSTitledWindowMask);
    if (flags & style_resizable) mask |= NSResizableWindowMask;
    return mask;
}

cocoa_window::cocoa_window(platform& owner_platform) : platform_(owner_platform) {}

cocoa_window::~cocoa_window() {
    kdsdk::cocoa::autorelease_scope pool;
    for (auto& [id, t] : system_timers_) {
        [t invalidate];
        [t release];
    }
    system_timers_.clear();
    if (modal_session_) {
        [NSApp endModalSession:modal_session_];
        modal_session_ = nullptr;
        platform_.leave_modal(*this);
    }
    if (ns_window_) {
        [ns_window_ setDelegate:nil];
        [delegate_ setNativeWindow:nullptr];
        [delegate_ release];
        delegate_ = nil;
        [view_ setNativeWindow:nullptr];
        [view_ removeTags];
        [ns_window_ orderOut:nil];
        [ns_window_ setContentView:nil];
        view_ = nil;
        [ns_window_ release];
        ns_window_ = nil;
    }
    [last_mouse_down_ release];
    [last_mouse_drag_ release];
}

void cocoa_window::create(native_window*, window* owner, const ivec4& rect, std::uint16_t flags) {
    kdsdk::cocoa::autorelease_scope pool;
    owner_ = owner;
    const double screen = first_screen_height();
    ns_window_ = [[NativeWindow alloc] initWithContentRect:NSMakeRect(rect.x, screen - rect.y - rect.h, rect.w, rect.h)
                                                 styleMask:style_mask_of(flags)
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
    [ns_window_ setReleasedWhenClosed:NO];
    if (flags & style_topmost) {
        [ns_window_ setLevel:NSModalPanelWindowLevel];
        [ns_window_ setHidesOnDeactivate:YES];
    }
    view_ = [[[NativeView alloc] initWithFrame:[ns_window_ frame]] autorelease];
    [view_ setNativeWindow:this];
    [ns_window_ setContentView:view_];
    // Tracking needs the window (mouse-moved events are the window's to turn on).
    [view_ removeTags];
    [view_ addTags];

    const NSSize resolution = [[[ns_window_ deviceDescription] objectForKey:NSDeviceResolution] sizeValue];
    device_resolution_ = {static_cast<int>(resolution.width), static_cast<int>(resolution.height)};

    delegate_ = [[NativeWindowDelegate alloc] initWithWindow:ns_window_];
    [delegate_ setNativeWindow:this];
    [delegate_ setFocusEvents];
    [ns_window_ setDelegate:delegate_];

    const _vec2<int> borders = get_borders();
    frame_ = NSMakeRect(rect.x, screen - borders.y - rect.h - rect.y, rect.w + borders.x, borders.y + rect.h);
    [ns_window_ setFrame:frame_ display:YES];
    [ns_window_ setContentSize:NSMakeSize(rect.w, rect.h)];
}

void cocoa_window::set_title(std::string_view utf8) {
    kdsdk::cocoa::autorelease_scope pool;
    [ns_window_ setTitle:kdsdk::cocoa::to_ns_string(utf8)];
}

_vec2<int> cocoa_window::get_borders() const {
    const NSRect frame = [ns_window_ frame];
    const NSRect content = [[ns_window_ contentView] frame];
    const int side = static_cast<int>((frame.size.width - content.size.width) * 0.5);
    const int top = static_cast<int>(frame.size.height - content.size.height - side);
    return {side, top};
}

void cocoa_window::set_rect(const ivec4& rect) {
    const _vec2<int> borders = get_borders();
    const double screen = first_screen_height();
    const NSRect target =
        NSMakeRect(rect.x + borders.x, screen - borders.y - rect.y - rect.h, rect.w + borders.x, borders.y + rect.h);
    frame_ = target;
    if (!NSEqualPoints(target.origin, [ns_window_ frame].origin)) [ns_window_ setFrame:target display:YES];
    if (!NSEqualSizes([view_ bounds].size, NSMakeSize(rect.w, rect.h)))
        [ns_window_ setContentSize:NSMakeSize(rect.w, rect.h)];
    maximized = false;
}

ivec4 cocoa_window::get_client_rect() const {
    const NSRect frame = [ns_window_ frame];
    const _vec2<int> borders = get_borders();
    const NSSize size = [view_ bounds].size;
    return {static_cast<int>(frame.origin.x + borders.x),
            static_cast<int>(borders.y + (first_screen_height() - frame.origin.y) - frame.size.height),
            static_cast<int>(size.width), static_cast<int>(size.height)};
}

void cocoa_window::center_window() { [ns_window_ center]; }

void cocoa_window::show(bool visible) {
    shown_ = visible;
    if (visible) {
        [ns_window_ makeKeyAndOrderFront:NSApp];
    } else {
        [ns_window_ orderOut:NSApp];
    }
}

void cocoa_window::show_no_focus() {
    shown_ = true;
    // Just above modal panels, so a tooltip shows over a modal window too.
    [ns_window_ setLevel:NSModalPanelWindowLevel + 1];
    [ns_window_ orderFront:nil];
}

void cocoa_window::begin_modal() {
    assert(!modal_session_ && "!modalSession");
    if (modal_session_) return;
    [ns_window_ makeKeyAndOrderFront:NSApp];
    modal_session_ = [NSApp beginModalSessionForWindow:ns_window_];
    modal_ = true;
    platform_.enter_modal(*this);
}

void cocoa_window::end_modal() {
    assert(modal_session_ != nullptr && "modalSession != nullptr");
    shown_ = false;
    [ns_window_ orderOut:NSApp];
    modal_ = false;
    if (!modal_session_) return;
    if (platform_.end_after_run(modal_session_))
        [NSApp stopModal];
    else
        [NSApp endModalSession:modal_session_];
    modal_session_ = nullptr;
    platform_.leave_modal(*this);
}

void cocoa_window::hide_if_visible() {
    shown_ = false;
    if ([ns_window_ isVisible]) [ns_window_ orderOut:NSApp];
}

void cocoa_window::capture_mouse() { [ns_window_ disableCursorRects]; }

void cocoa_window::release_mouse() { [ns_window_ enableCursorRects]; }

void cocoa_window::update_rect(const ivec4&) { [view_ setNeedsDisplay:YES]; }

// The toolkit asks for this when it wants its changes seen at once, before it returns to the
// loop (a progress text during a long step): AppKit paints what is pending now.
void cocoa_window::flush_updates() { [view_ displayIfNeeded]; }

_vec2<int> cocoa_window::screen_to_client(_vec2<int> screen) const {
    const NSRect on_screen = NSMakeRect(screen.x, first_screen_height() - screen.y, 0, 0);
    const NSPoint in_window = [ns_window_ convertRectFromScreen:on_screen].origin;
    // The view is flipped: its coordinates run top-down.
    const NSPoint in_view = [view_ convertPoint:in_window fromView:nil];
    return {static_cast<int>(std::floor(in_view.x)), static_cast<int>(std::floor(in_view.y))};
}

void cocoa_window::start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) {
    // The view is the timers' target: there is none before create.
    if (view_ == nil) return;
    kdsdk::cocoa::autorelease_scope pool;
    stop_system_timer(native_id);
    const NSTimeInterval seconds = static_cast<float>(interval_ms) * 0.001f;
    // Repeating: the toolkit stops a one-shot timer itself after its tick.
    NSTimer* t = [NSTimer timerWithTimeInterval:seconds
                                         target:view_
                                       selector:@selector(timerTick:)
                                       userInfo:[NSNumber numberWithUnsignedInt:native_id]
                                        repeats:YES];
    system_timers_[native_id] = [t retain];
    [[NSRunLoop currentRunLoop] addTimer:t forMode:NSDefaultRunLoopMode];
}

void cocoa_window::stop_system_timer(std::uint32_t native_id) {
    auto it = system_timers_.find(native_id);
    if (it == system_timers_.end()) return;
    [it->second invalidate];
    [it->second release];
    system_timers_.erase(it);
}

cocoa_ime* cocoa_window::ime() const {
    if (!owner_ || !owner_->input_method()) return nullptr;
    return dynamic_cast<cocoa_ime*>(&owner_->input_method()->native());
}

void cocoa_window::deliver(event_type type, std::uint64_t parameter) {
    if (!owner_) return;
    guarded([&] { owner_->process_event(type, parameter); });
}

void cocoa_window::mouse_down(NSEvent* event) {
    [last_mouse_down_ release];
    last_mouse_down_ = [event retain];
    if (!owner_) return;
    // A double click goes through the toolkit's decision shared by every backend: a widget
    // that does not handle double clicks gets its second press as a press.
    if ([event clickCount] == 2) {
        guarded([&] { deliver_double_click(0); });
    } else {
        deliver(event_type::mouse_down, 0);
    }
}

void cocoa_window::mouse_dragged(NSEvent* event) {
    [last_mouse_drag_ release];
    last_mouse_drag_ = [event retain];
    deliver(event_type::mouse_move, 0);
}

void cocoa_window::mouse_entered() {
    if (owner_) owner_->set_mouse_tracked(true);
}

void cocoa_window::mouse_exited() {
    if (!owner_) return;
    owner_->set_mouse_tracked(false);
    deliver(event_type::mouse_leave, 0);
}

void cocoa_window::draw(NSRect dirty) {
    if (!owner_) return;
    // Left, top, right, bottom: the form the draw pass compares against.
    const ivec4 ltrb{static_cast<int>(NSMinX(dirty)), static_cast<int>(NSMinY(dirty)), static_cast<int>(NSMaxX(dirty)),
                     static_cast<int>(NSMaxY(dirty))};
    guarded([&] { owner_->process_draw(&owner_->root(), ltrb); });
}

void cocoa_window::timer_tick(std::uint32_t native_id) {
    guarded([&] { process_timer_event(native_id); });
}

void cocoa_window::did_resize() {
    if (!owner_) return;
    const ivec4 client = get_client_rect();
    deliver(event_type::resized, pack_point({client.w, client.h}));
}

void cocoa_window::did_become_key() {
    if (focused_) return;
    focused_ = true;
    deliver(event_type::focus_gained, 0);
}

void cocoa_window::did_resign_key() {
    if (!focused_) return;
    focused_ = false;
    deliver(event_type::focus_lost, 0);
}

void cocoa_window::will_close() {
    shown_ = false;
    if (modal_session_ && [NSApp modalWindow] == ns_window_) {
        guarded([&] { end_modal(); });
    }
}

void cocoa_ime::set_marked_text(const std::u16string& text) {
    auto fire = [this](std::uint64_t stage) { target_.deliver(event_type::ime_composition, stage); };
    if (composition_.empty() && !text.empty()) {
        fire(0);
        composing_ = true;
    }
    composition_ = text;
    cursor_ = static_cast<int>(text.size());
    if (!text.empty()) fire(1);
    if (composing_ && text.empty()) {
        fire(2);
        composing_ = false;
    }
}

void cocoa_ime::end_composition() {
    if (!composing_) return;
    // The text input takes the composition it holds as the result.
    target_.deliver(event_type::ime_composition, 2);
    composition_.clear();
    composing_ = false;
}

_vec2<int> cocoa_ime::get_candidate_pos() const {
    const ivec4 client = target_.get_client_rect();
    return {client.x + caret_rect_.x, client.y + caret_rect_.y + caret_rect_.h};
}

}  // namespace kdsdk::ui::cocoa
