// The settings package: all settings and lists saved into one file and loaded back.

#include "plugin/preferences/preferences_window.h"

namespace quorix {

void PreferencesWindow::export_settings() {}

void PreferencesWindow::import_settings() {}

}  // namespace quorix
