/*
 * Connects the toolkit's facades to one process-wide backend pointer. Bitmaps and popup menus get
 * their native object from the installed backend on construction and forward to it afterwards,
 * while beep and the clipboard calls look the backend up each time. A backend must therefore be
 * installed first, or these entry points throw.
 */
#include <utility>

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {
// Not owned: whoever installs a backend keeps it alive and clears or replaces this pointer before
// it dies.
native_platform* installed = nullptr;
}  // namespace

native_platform& platform() {
    if (!installed) throw kd_exception("no UI platform is installed");
    return *installed;
}

native_platform* installed_platform() { return installed; }

// The previous pointer is handed back so that a temporary backend can restore it later.
native_platform* set_platform(native_platform* backend) { return std::exchange(installed, backend); }

void beep() { platform().beep(); }

namespace clipboard {
bool set_text(std::u16string_view text) { return platform().set_clipboard_text(text); }
std::optional<std::u16string> get_text() { return platform().get_clipboard_text(); }
}  // namespace clipboard

bitmap::bitmap() : impl_(platform().make_bitmap()) {}
bitmap::~bitmap() = default;

void native_bitmap::scale_to(_vec2<int>) { throw kd_exception("unable to create a bitmap from the format converter"); }

bool bitmap::load_image(const image_stream& stream) {
    // Empty input is refused here, so the backend decodes only non-empty data.
    if (stream.empty()) return false;
    return impl_->load_image(stream.data, stream.size, stream.scale);
}

bool bitmap::load_image(const std::uint8_t* data, std::size_t size, float scale) {
    if (!data || size == 0) return false;
    return impl_->load_image(data, size, scale);
}

_vec2<int> bitmap::get_size() const {
    const _vec2<int> px = impl_->pixel_size();
    // A scale of zero or less counts as 1, which avoids a division by zero. The result truncates:
    // 25 pixels at scale 2 give 12 units.
    const float scale = impl_->scale() > 0 ? impl_->scale() : 1.0f;
    return {static_cast<int>(px.x * (1.0f / scale)), static_cast<int>(px.y * (1.0f / scale))};
}

void drawer::draw_image(_vec2<int> at, bitmap& image) {
    // An image without pixels draws nothing; the native call expects a loaded one.
    if (image.is_loaded()) impl_->draw_image(at, image.native());
}

void drawer::draw_image(const ivec4& rect, bitmap& image, bool stretch) {
    if (image.is_loaded()) impl_->draw_image(rect, image.native(), stretch);
}

void drawer::draw_image(_vec2<int> at, bitmap& image, const ivec4& source) {
    if (image.is_loaded()) impl_->draw_image(at, image.native(), source);
}

std::unique_ptr<popup_menu> popup_menu::create() {
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<popup_menu>(new popup_menu(platform().make_menu()));
}

int popup_menu::show(window& owner, _vec2<int> screen_device) { return impl_->show(owner.native(), screen_device); }

}  // namespace kdsdk::ui
