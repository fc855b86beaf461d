#include "kdsdk/ui/cocoa/native_drawer_cocoa.h"

#include <algorithm>
#include <cassert>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/ui/cocoa/bitmap_cocoa.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui::cocoa {

namespace {

// AppKit's NSStringDrawingTruncatesLastVisibleLine; GNUstep has no name for it and ignores it.
constexpr NSUInteger truncates_last_visible_line = 1 << 5;

// A maximum of 0 means no limit on that axis.
constexpr CGFloat unbounded = 1.0e7;

NSColor* device_colour(const vec4& c) { return [NSColor colorWithDeviceRed:c.r green:c.g blue:c.b alpha:c.a]; }

NSRect ns_rect(const ivec4& r) { return NSMakeRect(r.x, r.y, r.w, r.h); }

NSTextAlignment alignment_of(text_align a, NSTextAlignment otherwise) {
    switch (a) {
    case text_align_left: return NSLeftTextAlignment;
    case text_align_center: return NSCenterTextAlignment;
    case text_align_right: return NSRightTextAlignment;
    default: return otherwise;
    }
}

int font_manager_weight(font_weight weight) {
    switch (weight) {
    case font_weight_normal: return 5;
    case font_weight_bold: return 8;
    default: return 2;
    }
}

// The part of a range (start, length in UTF-16 units) that lies inside a text of n units.
NSRange clamped_range(int start, int length, NSUInteger n) {
    const NSUInteger from =
        static_cast<NSUInteger>(std::clamp(start, 0, static_cast<int>(std::min<NSUInteger>(n, 0x7FFFFFFF))));
    const NSUInteger to = static_cast<NSUInteger>(std::clamp(start + std::max(length, 0), static_cast<int>(from),
                                                             static_cast<int>(std::min<NSUInteger>(n, 0x7FFFFFFF))));
    return NSMakeRange(from, to - from);
}

}  // namespace

NSFont* font_of(std::string_view family_utf8, float size, font_weight weight, font_style style) {
    NSFontManager* fonts = [NSFontManager sharedFontManager];
    const NSFontTraitMask traits = style == font_style_italic ? NSItalicFontMask : 0;
    NSFont* font = [fonts fontWithFamily:kdsdk::cocoa::to_ns_string(family_utf8)
                                  traits:traits
                                  weight:font_manager_weight(weight)
                                    size:size];
    if (font != nil) return font;
    // Without the family (the toolkit names Windows fonts) the system font keeps the text
    // readable; a nil font would leave the attributes without one.
    font = [NSFont systemFontOfSize:size];
    if (weight == font_weight_bold) font = [fonts convertFont:font toHaveTrait:NSBoldFontMask];
    if (traits) font = [fonts convertFont:font toHaveTrait:traits];
    return font;
}

cocoa_drawer::cocoa_drawer() {
    kdsdk::cocoa::autorelease_scope pool;
    font_ = [font_of("Tahoma", 11, font_weight_normal, font_style_normal) retain];
}

cocoa_drawer::~cocoa_drawer() { [font_ release]; }

void cocoa_drawer::set_pen_color(const vec4& colour, float width) {
    pen_color_ = colour;
    pen_width_ = width;
}

void cocoa_drawer::set_pen_style(pen_style style, draw_aliasing aliasing) {
    pen_style_ = style;
    pen_aliasing_ = aliasing;
}

void cocoa_drawer::set_text_font(std::string_view family, float size, font_weight weight, font_style style,
                                 bool underline, draw_aliasing aliasing) {
    kdsdk::cocoa::autorelease_scope pool;
    underline_ = underline ? 1 : 0;
    text_aliasing_ = aliasing;
    NSFont* font = [font_of(family, size, weight, style) retain];
    [font_ release];
    font_ = font;
}

void cocoa_drawer::set_text_format(text_align align, text_valign valign) {
    text_align_ = align;
    text_valign_ = valign;
}

void cocoa_drawer::start_draw(widget& w, const ivec4&) {
    draw_stack_.push_back(&w);
    [NSGraphicsContext saveGraphicsState];
    NSAffineTransform* move = [NSAffineTransform transform];
    [move translateXBy:w.rect().x yBy:w.rect().y];
    [move concat];
    NSRectClip(NSMakeRect(0, 0, w.rect().w, w.rect().h));
}

void cocoa_drawer::end_draw() {
    [NSGraphicsContext restoreGraphicsState];
    if (!draw_stack_.empty()) draw_stack_.pop_back();
}

void cocoa_drawer::draw_rect(const ivec4& rect) {
    [device_colour(brush_color_) setFill];
    NSRectFillUsingOperation(ns_rect(rect), NSCompositeSourceAtop);
}

void cocoa_drawer::draw_rect_border(const ivec4& rect) {
    [NSGraphicsContext saveGraphicsState];
    [device_colour(pen_color_) setFill];
    NSFrameRectWithWidthUsingOperation(ns_rect(rect), pen_width_, NSCompositeSourceAtop);
    [NSGraphicsContext restoreGraphicsState];
}

void cocoa_drawer::draw_line(_vec2<int> from, _vec2<int> to) {
    NSBezierPath* path = [NSBezierPath bezierPath];
    [path setLineWidth:pen_width_];
    if (pen_style_ == pen_style_dotted) {
        const CGFloat dots[2] = {1, 1};
        [path setLineDash:dots count:2 phase:0];
    }
    [path moveToPoint:NSMakePoint(from.x, from.y)];
    [path lineToPoint:NSMakePoint(to.x, to.y)];
    [device_colour(pen_color_) setStroke];
    [path stroke];
}

void cocoa_drawer::draw_gradient(const ivec4&, const vec4&, const vec4&) { assert(false && "Not implemented."); }

NSDictionary* cocoa_drawer::text_attributes() const {
    NSMutableParagraphStyle* paragraph = [[[NSParagraphStyle defaultParagraphStyle] mutableCopy] autorelease];
    [paragraph setLineBreakMode:NSLineBreakByWordWrapping];
    [paragraph setAlignment:alignment_of(text_align_, [paragraph alignment])];
    return [NSDictionary dictionaryWithObjectsAndKeys:paragraph, NSParagraphStyleAttributeName,
                                                      device_colour(text_color_), NSForegroundColorAttributeName, font_,
                                                      NSFontAttributeName, [NSNumber numberWithInt:underline_],
                                                      NSUnderlineStyleAttributeName, nil];
}

NSTextStorage* cocoa_drawer::formatted_storage(NSString* text, const std::vector<text_full_format>& ranges) const {
    NSTextStorage* storage = [[[NSTextStorage alloc] initWithString:text] autorelease];
    const NSUInteger n = [text length];
    [storage addAttributes:text_attributes() range:NSMakeRange(0, n)];
    // Ranges are (start, length) here as on Windows; the colour of a range is not applied.
    for (const text_full_format& f : ranges) {
        if (f.range_length == 0) continue;
        const NSRange r = clamped_range(f.range_start, f.range_length, n);
        if (r.length == 0) continue;
        [storage addAttribute:NSFontAttributeName value:font_of(f.font_name, f.size, f.weight, f.style) range:r];
        [storage addAttribute:NSUnderlineStyleAttributeName value:[NSNumber numberWithInt:f.underline ? 1 : 0] range:r];
    }
    return storage;
}

void cocoa_drawer::draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>& ranges) {
    kdsdk::cocoa::autorelease_scope pool;
    NSString* text = kdsdk::cocoa::to_ns_string(utf8);
    if (ranges.empty()) {
        NSDictionary* attributes = text_attributes();
        const CGFloat text_h = [text sizeWithAttributes:attributes].height;
        CGFloat top = rect.y;
        CGFloat height = rect.h;
        if (text_valign_ == text_valign_bottom) {
            top = rect.y + 2 + (rect.h - text_h);
        } else if (text_valign_ == text_valign_center) {
            // Two units above the plain centre, and room for the descent below.
            top = rect.y - 2 + (rect.h - text_h) / 2;
            height = rect.h + 2;
        }
        const NSStringDrawingOptions options = static_cast<NSStringDrawingOptions>(
            NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingDisableScreenFontSubstitution |
            truncates_last_visible_line);
        [text drawWithRect:NSMakeRect(rect.x + 1, top, rect.w, height) options:options attributes:attributes];
        return;
    }
    NSTextStorage* storage = formatted_storage(text, ranges);
    NSLayoutManager* layout = [[[NSLayoutManager alloc] init] autorelease];
    NSTextContainer* container =
        [[[NSTextContainer alloc] initWithContainerSize:NSMakeSize(rect.w, rect.h)] autorelease];
    [layout addTextContainer:container];
    [storage addLayoutManager:layout];
    const NSRange glyphs = [layout glyphRangeForTextContainer:container];
    const CGFloat text_h = [layout usedRectForTextContainer:container].size.height;
    CGFloat top = rect.y;
    if (text_valign_ == text_valign_bottom) {
        top = rect.y + 2 + (rect.h - text_h);
    } else if (text_valign_ == text_valign_center) {
        top = rect.y + (rect.h - text_h + 2) / 2;
    }
    [layout drawGlyphsForGlyphRange:glyphs atPoint:NSMakePoint(rect.x - 4, top)];
}

_vec2<int> cocoa_drawer::calc_text_size(std::string_view utf8, _vec2<int> maximum,
                                        const std::vector<text_full_format>& ranges) {
    kdsdk::cocoa::autorelease_scope pool;
    NSString* text = kdsdk::cocoa::to_ns_string(utf8);
    const NSSize limit = NSMakeSize(maximum.x > 0 ? maximum.x : unbounded, maximum.y > 0 ? maximum.y : unbounded);
    NSRect bounds = NSZeroRect;
    if (ranges.empty()) {
        const NSStringDrawingOptions options = static_cast<NSStringDrawingOptions>(
            NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingDisableScreenFontSubstitution);
        bounds = [text boundingRectWithSize:limit options:options attributes:text_attributes()];
    } else {
        NSTextStorage* storage = formatted_storage(text, ranges);
        NSLayoutManager* layout = [[[NSLayoutManager alloc] init] autorelease];
        NSTextContainer* container = [[[NSTextContainer alloc] initWithContainerSize:limit] autorelease];
        [layout addTextContainer:container];
        [storage addLayoutManager:layout];
        bounds = [layout boundingRectForGlyphRange:[layout glyphRangeForTextContainer:container]
                                   inTextContainer:container];
    }
    return {static_cast<int>(1 + bounds.size.width), static_cast<int>(bounds.size.height)};
}

void cocoa_drawer::draw_text_clipped(const ivec4&, const ivec4&, std::string_view) {
    assert(false && "Not implemented.");
}

std::vector<float> cocoa_drawer::get_caret_positions(std::string_view) {
    assert(false && "Not implemented.");
    return {};
}

void cocoa_drawer::draw_shadow(const ivec4&, _vec2<int>, std::uint32_t) { assert(false && "Not implemented."); }

void cocoa_drawer::draw_rep(native_bitmap& image, NSRect destination, NSRect from) {
    auto& bitmap = static_cast<cocoa_bitmap&>(image);
    assert(bitmap.is_loaded() && "isLoaded");
    assert(bitmap.image_rep() && "imageRep");
    if (!bitmap.is_loaded() || !bitmap.image_rep()) return;
    [bitmap.image_rep() drawInRect:destination
                          fromRect:from
                         operation:NSCompositeSourceOver
                          fraction:1.0
                    respectFlipped:YES
                             hints:nil];
}

void cocoa_drawer::draw_image(_vec2<int> at, native_bitmap& image) {
    const float scale = image.scale() > 0 ? image.scale() : 1.0f;
    const _vec2<int> px = image.pixel_size();
    draw_rep(image, NSMakeRect(at.x, at.y, px.x / scale, px.y / scale), NSZeroRect);
}

void cocoa_drawer::draw_image(_vec2<int> at, native_bitmap& image, const ivec4& source) {
    const float scale = image.scale() > 0 ? image.scale() : 1.0f;
    const _vec2<int> px = image.pixel_size();
    // The picture's own coordinates run bottom-up.
    const NSRect from =
        NSMakeRect(source.x * scale, px.y - (source.y + source.h) * scale, source.w * scale, source.h * scale);
    draw_rep(image, NSMakeRect(at.x, at.y, source.w, source.h), from);
}

void cocoa_drawer::draw_image(const ivec4& rect, native_bitmap& image, bool stretch) {
    if (stretch) {
        draw_rep(image, ns_rect(rect), NSZeroRect);
        return;
    }
    const _vec2<int> px = image.pixel_size();
    if (px.x <= 0 || px.y <= 0) return;
    const double factor = std::min(static_cast<double>(rect.w) / px.x, static_cast<double>(rect.h) / px.y);
    const int w = static_cast<int>(px.x * factor), h = static_cast<int>(px.y * factor);
    draw_rep(image, NSMakeRect(rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h), NSZeroRect);
}

}  // namespace kdsdk::ui::cocoa
