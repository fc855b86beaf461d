#pragma once
// The Cocoa native window: an NSWindow subclass, its flipped content view (which takes mouse,
// keyboard, input-method and timer callbacks) and its delegate (focus and size notifications),
// behind one kdsdk::ui::native_window. Include from .mm files only.

#import <AppKit/AppKit.h>

#include <cstdint>
#include <unordered_map>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/native_ime.h"
#include "kdsdk/ui/native_window.h"

namespace kdsdk::ui::cocoa {
class cocoa_window;
class platform;
}  // namespace kdsdk::ui::cocoa

// Answers YES to becoming key and main, so windows without a title bar take the keyboard.
@interface NativeWindow : NSWindow
@end

// The content view of every toolkit window. Every callback does nothing while nativeWindow is
// null (the toolkit window is gone or going).
@interface NativeView : NSView {
    kdsdk::ui::cocoa::cocoa_window* nativeWindow_;
    id tracking_;
    // The modifier state flagsChanged: compares against.
    BOOL shiftDown_;
    BOOL commandDown_;
    BOOL controlDown_;
    BOOL optionDown_;
}
- (kdsdk::ui::cocoa::cocoa_window*)nativeWindow;
- (void)setNativeWindow:(kdsdk::ui::cocoa::cocoa_window*)window;
- (void)addTags;
- (void)removeTags;
- (void)onSize:(NSNotification*)notification;
- (void)timerTick:(NSTimer*)timer;
- (void)processKey:(NSEvent*)event eventType:(int)type;
// The text-input client: what AppKit's input methods call.
- (void)insertText:(id)text;
- (void)doCommandBySelector:(SEL)command;
- (void)setMarkedText:(id)text selectedRange:(NSRange)selected;
- (BOOL)hasMarkedText;
- (NSRange)markedRange;
- (NSRange)selectedRange;
- (void)unmarkText;
- (NSInteger)conversationIdentifier;
- (NSArray*)validAttributesForMarkedText;
- (NSRect)firstRectForCharacterRange:(NSRange)range;
@end

// Turns the window's focus and size notifications into toolkit events.
@interface NativeWindowDelegate : NSObject <NSWindowDelegate> {
    NSWindow* window_;  // not retained: the window outlives its delegate
    kdsdk::ui::cocoa::cocoa_window* nativeWindow_;
}
- (id)initWithWindow:(NSWindow*)window;
- (kdsdk::ui::cocoa::cocoa_window*)nativeWindow;
- (void)setNativeWindow:(kdsdk::ui::cocoa::cocoa_window*)window;
- (void)setFocusEvents;
@end

namespace kdsdk::ui::cocoa {

// The AppKit style mask of the toolkit's style flags: titled and closable by default; a popup
// has no title bar; resizable adds resizing. The other flags mean nothing on macOS.
NSUInteger style_mask_of(std::uint16_t flags);

class cocoa_ime;

class cocoa_window : public native_window {
public:
    explicit cocoa_window(platform& owner_platform);
    ~cocoa_window() override;

    // The parent is not used: macOS windows are never owned.
    void create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) override;
    void set_title(std::string_view utf8) override;
    void set_rect(const ivec4& rect) override;
    // x, y: the client area's top-left corner in top-down screen points.
    ivec4 get_client_rect() const override;
    // AppKit's own placement.
    void center_window() override;
    void show(bool visible) override;
    void show_no_focus() override;
    void begin_modal() override;
    void end_modal() override;
    // Cursor rectangles are off while a widget holds the capture.
    void capture_mouse() override;
    void release_mouse() override;
    // The whole view: AppKit hands the dirty rect to the draw pass.
    void update_rect(const ivec4& ltrb) override;
    void flush_updates() override;
    _vec2<int> screen_to_client(_vec2<int> screen) const override;

    // (side, top): the frame's width beside and height above the content.
    _vec2<int> get_borders() const;
    NativeWindow* ns_window() const { return ns_window_; }
    NativeView* view() const { return view_; }
    NSModalSession modal_session() const { return modal_session_; }
    // NSDeviceResolution at creation.
    _vec2<int> device_resolution() const { return device_resolution_; }
    // The input method of the toolkit window, or null.
    cocoa_ime* ime() const;

    // --- Entries from the view and the delegate; exceptions stop here.
    void deliver(event_type type, std::uint64_t parameter);
    void mouse_down(NSEvent* event);
    void mouse_dragged(NSEvent* event);
    void mouse_entered();
    void mouse_exited();
    void draw(NSRect dirty);
    void timer_tick(std::uint32_t native_id);
    void did_resize();
    void did_become_key();
    void did_resign_key();
    void will_close();

protected:
    void start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) override;
    void stop_system_timer(std::uint32_t native_id) override;
    // No owner to release on macOS.
    void release_owner() override {}
    void hide_if_visible() override;

private:
    platform& platform_;
    NativeWindow* ns_window_ = nil;
    NativeWindowDelegate* delegate_ = nil;
    NativeView* view_ = nil;
    std::unordered_map<std::uint32_t, NSTimer*> system_timers_;
    NSModalSession modal_session_ = nullptr;
    _vec2<int> device_resolution_{72, 72};
    NSRect frame_ = NSZeroRect;
    NSEvent* last_mouse_down_ = nil;
    NSEvent* last_mouse_drag_ = nil;
    // Key and main notifications both report focus; each change is delivered once.
    bool focused_ = false;
};

// The input method of a Cocoa window: the view's marked text is the composition.
class cocoa_ime : public native_ime {
public:
    explicit cocoa_ime(cocoa_window& target) : target_(target) {}

    // The view's marked text changed (empty when it was removed).
    void set_marked_text(const std::u16string& text);
    void end_composition() override;
    // AppKit asks the view for the candidate position itself (firstRectForCharacterRange:).
    void set_candidate_pos() override {}
    void attach_context() override {}
    void detach_context() override {}
    // Just below the caret, in top-down screen points.
    _vec2<int> get_candidate_pos() const;

private:
    cocoa_window& target_;
};

}  // namespace kdsdk::ui::cocoa
