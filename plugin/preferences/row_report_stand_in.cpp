#include "plugin/preferences/preferences_effect_slot.h"

namespace quorix {

// Until the preferences window decides what rows do, they report to nobody.
bool report_row_event(PreferencesWindow*, const kdsdk::ui::event_info&) { return false; }

}  // namespace quorix
