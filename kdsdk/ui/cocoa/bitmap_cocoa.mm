#include "kdsdk/ui/cocoa/bitmap_cocoa.h"

#include <cassert>

#include "kdsdk/cocoa/objc_support.h"
#include "kdsdk/kd_exception.h"

namespace kdsdk::ui::cocoa {

cocoa_bitmap::~cocoa_bitmap() { [image_ release]; }

void cocoa_bitmap::create(_vec2<int>, int) { assert(false && "Not implemented."); }

bool cocoa_bitmap::load_image(const std::uint8_t* data, std::size_t size, float scale) {
    kdsdk::cocoa::autorelease_scope pool;
    NSData* bytes = [[NSData alloc] initWithBytes:data length:size];
    NSImage* image = [[NSImage alloc] initWithData:bytes];
    [bytes release];
    if (image == nil) return false;
    NSArray* reps = [image representations];
    if ([reps count] == 0) {
        [image release];
        return false;
    }
    NSImageRep* rep = [reps objectAtIndex:0];
    // Pixels, not points: a picture that carries a resolution keeps its pixel count here.
    if ([rep pixelsWide] <= 0 || [rep pixelsHigh] <= 0) {
        [image release];
        return false;
    }
    [image_ release];
    image_ = image;
    image_rep_ = rep;
    pixel_width_ = static_cast<int>([rep pixelsWide]);
    pixel_height_ = static_cast<int>([rep pixelsHigh]);
    loaded_ = true;
    scale_ = scale;
    return true;
}

bool cocoa_bitmap::load_image(const file_path&) {
    assert(false && "Not implemented.");
    return false;
}

void cocoa_bitmap::unload() {
    [image_ release];
    image_ = nil;
    image_rep_ = nil;
    loaded_ = false;
}

pixel_lock cocoa_bitmap::lock_pixels() {
    assert(false && "Not implemented.");
    throw kd_exception("bitmap pixels cannot be locked on this platform");
}

void cocoa_bitmap::unlock_pixels(const pixel_lock&) { assert(false && "Not implemented."); }

bool cocoa_bitmap::save_to_file(const file_path&, int) {
    assert(false && "Not implemented.");
    return false;
}

std::vector<std::uint8_t> cocoa_bitmap::encode_png_to_memory() {
    assert(false && "Not implemented.");
    return {};
}

bool cocoa_bitmap::copy_to_clipboard() {
    assert(false && "Not implemented.");
    return false;
}

}  // namespace kdsdk::ui::cocoa
