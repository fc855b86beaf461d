#pragma once
// One of the preferences window's three list views: the shortcut slots, the favourites or the
// blacklist. It edits, in place, the vector of list entries it was given (a copy the palette's
// preferences command owns). For now the view is an empty frame in the scheme's list colour;
// its rows come with the list editors.

#include <cstdint>
#include <vector>

#include "kdsdk/ui/widget.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class PreferencesWindow;

class PreferencesEffectsScrollPanel : public kdsdk::ui::widget {
public:
    // 0: the nine shortcut slots; 1: a free list (favourites, blacklist) with a "New +" row.
    enum list_mode : std::uint8_t { shortcut_slots = 0, free_list = 1 };

    // The column flags are set after construction, before the panel is created in its parent.
    PreferencesEffectsScrollPanel(PreferencesWindow* window, std::vector<EffectListEntry>* entries, std::uint8_t mode,
                                  const EffectsColorScheme* scheme);
    ~PreferencesEffectsScrollPanel() override;

    // Builds the rows again from the entries; after every change of the list's length or order.
    void rebuild();
    // Takes the scheme's colours and redraws.
    void set_colors(const EffectsColorScheme* scheme);

    std::vector<EffectListEntry>* entries() const { return entries_; }
    std::uint8_t mode() const { return mode_; }
    const EffectsColorScheme* color_scheme() const { return color_scheme_; }
    PreferencesWindow* preferences_window() const { return window_; }

    bool second_column = false;   // 102 units: the label (slots) or the alias (favourites)
    bool number_column = false;   // 30 units at the left: the slot number
    bool override_column = false; // 152 units at the right: the override
    bool scroll_bar_on = true;    // an 18-unit scroll bar at the right edge

private:
    void draw();

    const EffectsColorScheme* color_scheme_;
    std::vector<EffectListEntry>* entries_;
    std::uint8_t mode_;
    PreferencesWindow* window_;
};

}  // namespace quorix
