#pragma once
// The recorder of the custom palette shortcut: the user ticks modifiers and presses a key, the
// popup shows the combination and, ended with OK, answers the virtual key, the four modifier
// flags and the key's name. Ctrl, Shift, Alt and the Windows keys alone are never recorded, and
// at least one modifier stays ticked. The Windows modifier has a box, kept hidden: it can only
// come from a shortcut stored earlier. Lives on its caller's stack for one modal run.

#include <cstdint>
#include <string>

#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/text_label.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_settings.h"

namespace quorix {

class PreferencesShortcutPopup : public kdsdk::ui::window {
public:
    static constexpr const char* title = "Custom Shortcut Key";
    static constexpr kdsdk::_vec2<int> size{300, 140};
    static constexpr const char* note = "Note: Some shortcuts may conflict with your life.";

    // Centred on `centre` (screen, 96-DPI units), owned by `owner`; starts from the custom
    // shortcut the settings hold, if any. show_modal answers 1 from OK, 0 from Cancel or a close.
    PreferencesShortcutPopup(kdsdk::ui::window& owner, kdsdk::_vec2<int> centre, const EffectsSettings* settings,
                             const EffectsColorScheme* scheme);
    ~PreferencesShortcutPopup() override;

    // Shows "CTRL + ", "ALT + ", "SHIFT + ", "WIN + " (each when recorded) and the key's name,
    // and gives the text the focus, so that no check box holds it.
    void update_text();

    // The result: the virtual key (-1 when none), the modifiers recorded with it and its name.
    int key() const { return key_; }
    int key_ctrl() const { return key_ctrl_; }
    int key_alt() const { return key_alt_; }
    int key_shift() const { return key_shift_; }
    int key_win() const { return key_win_; }
    const std::string& key_name() const { return key_name_; }

    kdsdk::ui::generic_button ok_button;
    kdsdk::ui::generic_button cancel_button;
    kdsdk::ui::text_label key_label;
    kdsdk::ui::text_label note_label;
    kdsdk::ui::check_box ctrl_box;
    kdsdk::ui::check_box alt_box;
    kdsdk::ui::check_box shift_box;
    kdsdk::ui::check_box win_box;

private:
    void paint();
    void key_captured(std::uint64_t parameter);
    void modifier_changed(const kdsdk::ui::event_info& info);
    void record_modifiers();

    bool ctrl_on_ = true;
    bool alt_on_ = false;
    bool shift_on_ = false;
    bool win_on_ = false;
    int key_ = -1;
    int key_ctrl_ = 1;
    int key_alt_ = 0;
    int key_shift_ = 0;
    int key_win_ = 0;
    std::string key_name_;
    const EffectsSettings* settings_;
    const EffectsColorScheme* color_scheme_;
};

}  // namespace quorix
