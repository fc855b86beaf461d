/*
 * Meets the gallery's platform interface on POSIX with empty bodies; a file drag reports false
 * without starting anything.
 */
#include "plugin/gallery/gallery_platform.h"

namespace quorix {

ole_session::ole_session() = default;
ole_session::~ole_session() = default;

void system_maximize(kdsdk::ui::native_window&, bool) {}

void set_window_opacity(kdsdk::ui::native_window&, std::uint8_t) {}

bool start_file_drag(const std::vector<kdsdk::file_path>&) { return false; }

}  // namespace quorix
