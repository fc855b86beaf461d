// PLACEHOLDERS (see pending_win32.h and ime_win32.h): bodies that only let the platform
// link until the WIC bitmap, the clipboard and the IMM bridge are written.

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/win32/ime_win32.h"
#include "kdsdk/ui/win32/pending_win32.h"
#include "kdsdk/ui/win32/win32_platform.h"

namespace kdsdk::ui::win32 {

void win32_bitmap::create(_vec2<int>, int) {}
bool win32_bitmap::load_image(const std::uint8_t*, std::size_t, float) { return false; }
bool win32_bitmap::load_image(const file_path&) { return false; }
pixel_lock win32_bitmap::lock_pixels() { throw kd_exception("unable to lock the bitmap data"); }

void win32_ime::end_composition() {}
void win32_ime::set_candidate_pos() {}
void win32_ime::attach_context() {}
void win32_ime::detach_context() {}
bool win32_ime::handle_message(UINT, WPARAM, LPARAM) { return false; }
void win32_ime::record_modal_key(const MSG&) {}

bool platform::set_clipboard_text(std::u16string_view) { return false; }
std::optional<std::u16string> platform::get_clipboard_text() { return std::nullopt; }

}  // namespace kdsdk::ui::win32
