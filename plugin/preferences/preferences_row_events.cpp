// What a click or a command on a row of the preferences lists does.

#include "plugin/preferences/preferences_window.h"

namespace quorix {

bool PreferencesWindow::row_event(const kdsdk::ui::event_info&) { return false; }

}  // namespace quorix
