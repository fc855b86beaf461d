#include "plugin/preferences/preferences_effects_scroll_panel.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;

PreferencesEffectsScrollPanel::PreferencesEffectsScrollPanel(PreferencesWindow* window,
                                                             std::vector<EffectListEntry>* entries, std::uint8_t mode,
                                                             const EffectsColorScheme* scheme)
    : color_scheme_(scheme), entries_(entries), mode_(mode), window_(window)
{
    ui::event_manager::instance()->add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
}

PreferencesEffectsScrollPanel::~PreferencesEffectsScrollPanel() { ui::event_manager::instance()->remove_events(this); }

void PreferencesEffectsScrollPanel::rebuild() { update(); }

void PreferencesEffectsScrollPanel::set_colors(const EffectsColorScheme* scheme)
{
    color_scheme_ = scheme;
    if (is_visible())
        update();
}

void PreferencesEffectsScrollPanel::draw()
{
    ui::window* w = get_window();
    ui::drawer* d = w ? w->drawer() : nullptr;
    if (!d || !color_scheme_)
        return;
    d->set_brush_color(color_scheme_->prefs_list_back_color);
    d->draw_rect({0, 0, rect().w, rect().h});
}

}  // namespace quorix
