/*
 * Runs a modal form of one text field above two buttons. The constructor creates the children and
 * connects their handlers but applies no scheme, so the caller has to call set_colors, which
 * stores the back colour that paint reads from the root's theme. Clicks and cancellations go
 * through answer, which ends the modal loop with 1 or 0; the Escape key ends it directly.
 */
#include "plugin/preferences/preferences_alias_popup.h"

#include <cstdint>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "plugin/preferences/preferences_popup_controls.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

// A window with a caption and a system menu.
constexpr std::uint16_t popup_flags = 0;
constexpr std::uint64_t key_escape = 27;
constexpr int W = popup_width;

using kdsdk::ui::events;

}  // namespace

PreferencesAliasPopup::PreferencesAliasPopup(ui::window& owner, std::string_view text) {
    create(owner, "Add Alias", {0, 0, W, popup_start_height}, popup_flags);
    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { paint(); });

    alias_box.set_name("alias_box");
    alias_box.create(root(), {10, 10, W - 20, 25});
    style_popup_input(alias_box);
    alias_box.inside.set_text(text);

    ok_button.set_name("ok_button");
    ok_button.create(root(), {10, 45, W / 2 - 20, 20});
    ok_button.set_text("OK");
    cancel_button.set_name("cancel_button");
    // The buttons leave 10 free at either side and 20 between them, whatever the width.
    cancel_button.create(root(), {W / 2 + 10, 45, W / 2 - 20, 20});
    cancel_button.set_text("Cancel");

    // The field reports Enter as clicked, so it takes the same way through answer as the OK
    // button.
    for (ui::event_type type : {ui::event_type::clicked, ui::event_type::cancelled})
        events().add_event(&alias_box, this, type, [this](const ui::event_info& e) { answer(e); });
    for (ui::generic_button* b : {&ok_button, &cancel_button}) {
        style_popup_button(*b);
        events().add_event(b, this, ui::event_type::clicked, [this](const ui::event_info& e) { answer(e); });
    }
    // The Escape key empties the field and moves the focus to the root, so the escape
    // character never reaches the field: the key itself cancels.
    events().add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        if (e.parameter == key_escape) end_modal(0);
    });

    set_focus(&alias_box.inside, ui::focus_program);
}

// The handlers capture this, so they are removed before the members they use are destroyed.
PreferencesAliasPopup::~PreferencesAliasPopup() { events().remove_events(this); }

void PreferencesAliasPopup::set_colors(const EffectsColorScheme& scheme) {
    root().theme().set_style("default_back_color", scheme.prefs_back_color);
    color_popup_input(alias_box, scheme, scheme.input_back_color, "Alias");
    color_popup_button(ok_button, scheme);
    color_popup_button(cancel_button, scheme);
    root().update();
}

void PreferencesAliasPopup::answer(const ui::event_info& info) {
    // The source is compared by address: a click from anything but Cancel accepts, the field
    // included, and a cancelled event never does.
    const bool ok = info.type == ui::event_type::clicked && info.source != &cancel_button;
    end_modal(ok ? 1 : 0);
}

void PreferencesAliasPopup::paint() {
    ui::drawer* d = drawer();
    if (!d) return;
    const ivec4 client = get_client_rect();
    d->set_brush_color(root().theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, client.w, client.h});
}

}  // namespace quorix
