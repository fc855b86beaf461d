/*
 * Runs one modal window in two modes: searching for an effect in a list, or editing a short label.
 * An empty label passed to the constructor selects the search. There, each change of the text
 * fills results_, hands it to the row list and lays the window out again, and pick stores the
 * chosen row's effect. In label mode confirm stores the typed text instead. Both fill result_
 * before ending the loop with 1, and the caller then copies it out with get_result.
 */
#include "plugin/preferences/preferences_edit_effect_popup.h"

#include <algorithm>
#include <cstdint>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "plugin/palette/shortcut_label.h"
#include "plugin/preferences/preferences_popup_controls.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

// A window with a caption and a system menu.
constexpr std::uint16_t popup_flags = 0;
constexpr std::uint64_t key_return = 13, key_escape = 27;
// Mouse buttons as mouse events carry them; the right one never picks.
constexpr std::uint64_t button_right = 2;
constexpr int W = popup_width;

using kdsdk::ui::events;

}  // namespace

// Keeps the addresses of the scheme and of the three lists rather than copies, so they must
// outlive the popup. The mode is fixed here for the popup's whole life.
PreferencesEditEffectPopup::PreferencesEditEffectPopup(ui::window& owner, std::string_view title,
                                                       std::string_view effect_name, std::string_view label,
                                                       const std::vector<EffectEntry>& effects,
                                                       const std::vector<EffectListEntry>& favourites,
                                                       const std::vector<EffectListEntry>& blacklist, std::size_t index,
                                                       const EffectsColorScheme& scheme, bool override_mode)
    : row_box(this, false),
      scroll_bar(ui::scroll_vertical, false),
      color_scheme_(&scheme),
      effects_(&effects),
      favourites_(&favourites),
      blacklist_(&blacklist),
      index_(index),
      search_mode_(label.empty()),
      override_mode_(override_mode) {
    const std::string window_title = search_mode_ ? std::string(title) : "Set Label for " + std::string(effect_name);
    create(owner, window_title, {0, 0, W, popup_start_height}, popup_flags);
    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { paint(); });

    // Both fields are created in either mode, since set_colors and relayout touch both without
    // asking. These rectangles are provisional: relayout widens the field in use and hides the
    // other.
    search_box.set_name("search_box");
    search_box.create(root(), {40, 10, W - 110, 25});
    style_popup_input(search_box);
    label_box.set_name("label_box");
    label_box.create(root(), {W - 60, 10, 50, 25});
    style_popup_input(label_box);
    label_box.inside.set_text(label);
    label_box.inside.model().maximum_length = 3;

    if (search_mode_) {
        // Construction runs no search itself, so the first results come with the first change of
        // the text.
        events().add_event(&search_box, this, ui::event_type::value_changed,
                           [this](const ui::event_info&) { update_results(); });
        events().add_event(&search_box, this, ui::event_type::clicked,
                           [this](const ui::event_info&) { pick(selected_row()); });
        // Listens on the inner widget, which is the one that holds the focus. Each key pressed
        // there is also offered to the row list, so a selection can be moved from the field.
        events().add_event(&search_box.inside, this, ui::event_type::key_down,
                           [this](const ui::event_info& e) { navigate(static_cast<int>(e.parameter)); });
        events().add_event(&search_box, this, ui::event_type::cancelled,
                           [this](const ui::event_info& e) { confirm(e); });
        set_focus(&search_box.inside, ui::focus_program);
    } else {
        search_box.inside.set_text(effect_name);
        search_box.enable(false);
        search_box.show(false);
        set_focus(&label_box.inside, ui::focus_program);
        // The whole label starts selected, so the first typed character replaces it.
        label_box.inside.model().select_to(0, label_box.inside.model().length());
        label_box.update();
    }
    for (ui::event_type type : {ui::event_type::clicked, ui::event_type::cancelled})
        events().add_event(&label_box, this, type, [this](const ui::event_info& e) { confirm(e); });

    ok_button.set_name("ok_button");
    ok_button.create(root(), {10, 45, W / 2 - 20, 20});
    ok_button.set_text("OK");
    cancel_button.set_name("cancel_button");
    cancel_button.create(root(), {W / 2 + 10, 45, W / 2 - 20, 20});
    cancel_button.set_text("Cancel");
    for (ui::generic_button* b : {&ok_button, &cancel_button}) {
        style_popup_button(*b);
        events().add_event(b, this, ui::event_type::clicked, [this](const ui::event_info& e) { confirm(e); });
    }
    // The Escape key empties a field and moves the focus to the root, so the escape character
    // that follows it never reaches the field: the key itself cancels, wherever it lands.
    events().add_event(this, this, ui::event_type::key_down, [this](const ui::event_info& e) {
        if (e.parameter == key_escape) end_modal(0);
    });

    list_view.set_name("list_view");
    list_view.create(root(), {10, 45, W - 36, list_max_height});
    row_box.create(list_view, {0, 0, list_view.rect().w, 20});
    row_box.set_tab_jumps(false);
    // Rows are made as they scroll into view; each gets the pick handlers as it is made, and
    // its handlers go with it.
    row_box.on_row_created = [this](EffectSlot& row) {
        // The row is captured by reference. That holds because the handler is registered on the
        // row itself and goes when the row does.
        events().add_event(&row, this, ui::event_type::key_down, [this, &row](const ui::event_info& e) {
            if (e.parameter == key_return) pick(&row);
        });
        events().add_event(&row, this, ui::event_type::mouse_up, [this, &row](const ui::event_info& e) {
            if (e.parameter != button_right) pick(&row);
        });
    };
    scroll_bar.set_name("scroll_bar");
    // The list starts at 10 and is W - 36 wide, so it ends at W - 26, exactly where the bar
    // begins; the bar's 16 then leave a margin of 10.
    scroll_bar.create(root(), {W - 26, 45, 16, list_max_height});
    scroll_bar.set_scroll_panel(&row_box);
    row_box.set_scroll_bar(&scroll_bar);

    // These come last because they work on every child, including the list and the scroll bar made
    // just above.
    set_colors(scheme);
    relayout();
}

// The handlers go first, so that clearing the rows cannot call back into a popup being destroyed.
// The rows are cleared here, while all members still exist.
PreferencesEditEffectPopup::~PreferencesEditEffectPopup() {
    events().remove_events(this);
    row_box.clear();
}

// Meaningful after the modal loop ended with 1; a cancelled popup leaves the stored result
// untouched.
void PreferencesEditEffectPopup::get_result(EditEffectResult& out) const { out = result_; }

// Can be called again while the popup is open. The scheme is kept by address for paint and for
// later rows, so it has to stay alive.
void PreferencesEditEffectPopup::set_colors(const EffectsColorScheme& scheme) {
    color_scheme_ = &scheme;
    root().theme().set_style("default_back_color", scheme.prefs_back_color);
    // The search field gets a transparent back, because paint draws its face together with the
    // icon's cell beneath it.
    color_popup_input(search_box, scheme, {0, 0, 0, 0}, "Fx");
    color_popup_input(label_box, scheme, scheme.input_back_color, "Label");
    color_popup_button(ok_button, scheme);
    color_popup_button(cancel_button, scheme);
    list_view.theme().set_style("default_back_color", scheme.list_back_color);
    list_view.update();
    scroll_bar.set_colors(scheme);
    // Reloaded from the new scheme at the next paint.
    picker_icon_.unload();
    root().update();
}

// The results are trimmed before the rows are shown, and the layout follows because the number of
// rows decides the window's height.
void PreferencesEditEffectPopup::update_results() {
    const std::string text = search_box.get_text();
    search_.search(text, *effects_, *favourites_, *blacklist_, results_);
    if (override_mode_) {
        // An override is always a preset: the effects group is left out, the "Effects"
        // header still leads.
        results_.effects.clear();
        results_.favourite_effects = 0;
    }
    row_box.show_results(results_, text.empty(), {}, color_scheme_);
    relayout();
    search_box.update();
    root().update();
}

// Fits the window to its rows. The row list is laid out first, since its content height decides
// everything after it: the list's height, the window's height and whether a scroll bar is needed.
void PreferencesEditEffectPopup::relayout() {
    row_box.update_layout();
    const int content = row_box.content_height();
    const int list = std::min(list_max_height, content);
    const int height = list + (search_mode_ ? search_extra_height : label_extra_height);
    resize_keeping_place(*this, {W, height});

    const ivec4 bar = scroll_bar.rect();
    scroll_bar.set_rect({bar.x, bar.y, bar.w, list});
    const bool scrolls = content > list;
    const ivec4 view = list_view.rect();
    // Without a bar the list is W - 20 wide and ends 10 from the right edge; with one it gives up
    // 16 for the bar. Both rectangles are set before update_bar, so that it works from the new
    // sizes.
    list_view.set_rect({view.x, view.y, scrolls ? W - 36 : W - 20, list});
    scroll_bar.update_bar();
    scroll_bar.show(scrolls);

    search_box.show(search_mode_);
    label_box.show(!search_mode_);
    ok_button.show(!search_mode_);
    cancel_button.show(!search_mode_);
    // The search field starts at 40 to leave room for the icon at its left; the label field has no
    // icon and starts at 10.
    if (search_mode_)
        search_box.set_rect({40, 10, W - 50, 25});
    else
        label_box.set_rect({10, 10, W - 20, 25});
    // The buttons follow the bottom edge: 20 high, with 10 below them. They are moved in search
    // mode too, where they stay hidden.
    for (ui::generic_button* b : {&ok_button, &cancel_button}) {
        const ivec4 r = b->rect();
        b->set_rect({r.x, height - 20 - 10, r.w, r.h});
    }
}

void PreferencesEditEffectPopup::navigate(int virtual_key) { row_box.navigate(virtual_key); }

void PreferencesEditEffectPopup::select_slot(EffectSlot* row) { row_box.select_slot(row); }

void PreferencesEditEffectPopup::pick(EffectSlot* row) {
    // A missing selection or a row without an effect is ignored and the popup stays open, so Enter
    // with nothing selected does nothing.
    if (!row || !row->effect) return;
    // A click can land on a row that is not the selected one, so the selection is brought into
    // line before the popup closes.
    if (row != selected_row()) row_box.select_slot(row);
    result_.result_index = index_;
    result_.result_effect = row->effect;
    result_.result_label = shortcut_label(row->effect->name);
    // Tells the caller which kind of result this is: 0 for a picked effect with a label made from
    // its name, 1 for a typed label with a null effect.
    result_.label_only = 0;
    end_modal(1);
}

void PreferencesEditEffectPopup::confirm(const ui::event_info& info) {
    // Accepts Enter in the label field and the OK button alike. Cancel's click and a cancelled
    // event from either field fall through to 0 and leave result_ alone.
    if (info.type == ui::event_type::clicked && info.source != &cancel_button) {
        result_.result_index = index_;
        result_.result_effect = nullptr;
        result_.result_label = label_box.get_text();
        result_.label_only = 1;
        end_modal(1);
    } else {
        end_modal(0);
    }
}

// Paints from back to front: the window's face, the search field's face, its frame and finally the
// icon. Label mode needs only the first of these.
void PreferencesEditEffectPopup::paint() {
    ui::drawer* d = drawer();
    if (!d) return;
    const ivec4 client = get_client_rect();
    d->set_brush_color(root().theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, client.w, client.h});
    if (!search_mode_ || !color_scheme_) return;
    // The icon's cell and the field's face, then one frame around both.
    const int w = search_box.rect().w;
    d->set_brush_color(color_scheme_->button_back_color);
    d->draw_rect({10, 10, 40, 25});
    d->draw_rect({9, 9, w + 36 - 9, 36 - 9});
    d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d->set_pen_color(color_scheme_->button_text_color, 1.0f);
    // The frame lies one pixel outside the field and the icon's cell. It runs from 9 to 9 + w + 32
    // = w + 41, one past the field's right edge at 40 + w.
    d->draw_rect_border({9, 9, w + 41 - 9, 36 - 9});
    // Loaded at the first paint that needs it and kept until set_colors unloads it; a scheme with
    // an empty image name skips the load.
    if (!picker_icon_.is_loaded() && !color_scheme_->picker_icon_image.empty())
        picker_icon_.load_image(color_scheme_->picker_icon_image);
    d->draw_image(ivec4{10, 10, 25, 25}, picker_icon_, false);
}

}  // namespace quorix
