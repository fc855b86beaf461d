#pragma once
// "Add Alias": the preferences' modal popup with one text field for a favourite's alias, with
// OK and Cancel. It lives on its caller's stack: constructed, placed, run with show_modal (1
// for OK or Enter, 0 for Cancel, Escape or the caption's close), read through
// alias_box.get_text(), destroyed.

#include <string_view>

#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class PreferencesAliasPopup : public kdsdk::ui::window {
public:
    // The owner is the preferences window; the field starts with the text.
    PreferencesAliasPopup(kdsdk::ui::window& owner, std::string_view text);
    ~PreferencesAliasPopup() override;

    void set_colors(const EffectsColorScheme& scheme);

    kdsdk::ui::input_box alias_box;
    kdsdk::ui::generic_button ok_button;
    kdsdk::ui::generic_button cancel_button;

private:
    void answer(const kdsdk::ui::event_info& info);
    void paint();
};

}  // namespace quorix
