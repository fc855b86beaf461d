#include "plugin/gallery/gallery_platform.h"

namespace quorix {

ole_session::ole_session() = default;
ole_session::~ole_session() = default;

void system_maximize(kdsdk::ui::native_window&, bool) {}

}  // namespace quorix
