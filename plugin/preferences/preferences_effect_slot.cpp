/*
 * Draws the rows of a preferences list and turns mouse input on them into hover states, drags and
 * reports to the preferences window. The constructors hook the handlers up; a slot's inline
 * buttons are made when the slot itself is created, so its column flags have to be set between
 * construction and creation. A press captures the mouse, a move far enough from it starts a drag
 * in the panel, and the release either drops the row or reports a click. Entry, panel and window
 * are borrowed pointers, and the panel nulls them when it retires a row. After a drop, or after a
 * report answered with true, a handler returns without touching the row again.
 */
#include "plugin/preferences/preferences_effect_slot.h"

#include <cstdlib>
#include <string>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"
#include "plugin/preferences/preferences_effects_scroll_panel.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using kdsdk::_vec2;

namespace {

using kdsdk::ui::events;

constexpr vec4 white{1, 1, 1, 1};
constexpr vec4 clear{0, 0, 0, 0};
// Names are laid out this wide and then cut at their column's edge, never wrapped.
constexpr int layout_width = 200;

// The right and bottom edges count as outside: in a row 30 high, y may be 0 to 29.
bool cursor_inside(const ui::widget& w) {
    const _vec2<int> p = ui::mouse::get_position(&w);
    return p.x >= 0 && p.y >= 0 && p.x < w.rect().w && p.y < w.rect().h;
}

// Text laid out from `box`'s left edge and cut at its right edge.
void clipped_text(ui::drawer& d, const ivec4& box, const std::string& text) {
    d.draw_text_clipped({box.x, box.y, layout_width, box.h}, box, text);
}

void column_line(ui::drawer& d, int x, int height) { d.draw_line({x, 0}, {x, height}); }

// A row's face: the hover colour while hovered or pressed, its own back colour otherwise.
void fill_row(ui::drawer& d, const ui::widget& row, const EffectsColorScheme& cs, bool lit) {
    d.set_brush_color(lit ? cs.prefs_row_hover_color : row.theme().get_style<vec4>("default_back_color"));
    d.draw_rect({0, 0, row.rect().w, row.rect().h});
}

}  // namespace

// The client corner is scaled from device pixels to 96-DPI units, then the offsets of the widget
// and its ancestors below the root are added. At 144 DPI a client corner at x 300 gives 200, and a
// row 10 further in gives 210. A DPI that is not positive counts as 96, which leaves the corner
// unscaled. Without a window the answer is {0, 0}.
kdsdk::_vec2<int> screen_position(const ui::widget& w) {
    _vec2<int> p{0, 0};
    ui::window* win = w.get_window();
    if (!win) return p;
    const ivec4 client = win->get_client_rect();
    const int dx = win->native().dpi_x() > 0 ? win->native().dpi_x() : 96;
    const int dy = win->native().dpi_y() > 0 ? win->native().dpi_y() : 96;
    p = {client.x * 96 / dx, client.y * 96 / dy};
    for (const ui::widget* a = &w; a && a != &win->root(); a = a->parent()) {
        p.x += a->rect().x;
        p.y += a->rect().y;
    }
    return p;
}

// The entry is a pointer into the panel's vector, so the row is valid only until that vector
// changes; the panel then builds new rows.
PreferencesEffectSlot::PreferencesEffectSlot(const EffectsColorScheme* scheme, PreferencesEffectsScrollPanel* panel_,
                                             PreferencesWindow* window_, EffectListEntry* entry_, std::size_t index_)
    : color_scheme(scheme), panel(panel_), window(window_), entry(entry_), index(index_) {
    set_name("PreferencesEffectSlot");
    events().add_event(this, this, ui::event_type::created, [this](const ui::event_info&) { on_created(); });
    events().add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    events().add_event(this, this, ui::event_type::resized, [this](const ui::event_info&) { layout_buttons(); });
    events().add_event(this, this, ui::event_type::mouse_enter, [this](const ui::event_info&) { hover(true); });
    events().add_event(this, this, ui::event_type::mouse_leave, [this](const ui::event_info&) { hover(false); });
    events().add_event(this, this, ui::event_type::mouse_down,
                       [this](const ui::event_info& e) { mouse_down(e.parameter); });
    events().add_event(this, this, ui::event_type::mouse_move, [this](const ui::event_info&) { mouse_move(); });
    events().add_event(this, this, ui::event_type::mouse_up,
                       [this](const ui::event_info& e) { mouse_up(e.parameter); });
    // Each button is paired with the command it reports, so one loop can wire them alike.
    const std::pair<ui::generic_button*, row_command> buttons[] = {{&remove_button, row_command_remove},
                                                                   {&alias_button, row_command_clear_alias},
                                                                   {&override_button, row_command_clear_override}};
    for (auto [button, command] : buttons) {
        button->set_name("PreferencesRowButton");
        button->theme().set_style("button_color_normal", clear);
        button->theme().set_style("button_color_hover", clear);
        // The buttons lie on top of the row, so their enter and leave go through the same hover
        // state; the row stays lit while the cursor is on one of them.
        events().add_event(button, this, ui::event_type::mouse_enter, [this](const ui::event_info&) { hover(true); });
        events().add_event(button, this, ui::event_type::mouse_leave, [this](const ui::event_info&) { hover(false); });
        // The command is copied into the handler by name, since a structured binding cannot be
        // captured directly before C++20 and the loop variable ends with its pass.
        events().add_event(button, this, ui::event_type::mouse_up,
                           [this, command = command](const ui::event_info& e) { button_up(e.parameter, command); });
    }
}

PreferencesEffectSlot::~PreferencesEffectSlot() = default;

// The buttons all start at the row's left edge; layout_buttons then moves them to their columns.
void PreferencesEffectSlot::on_created() {
    const int s = prefs_inline_button_size;
    for (ui::generic_button* b : {&remove_button, &alias_button, &override_button}) b->create(*this, {0, 0, s, s});
    layout_buttons();
}

void PreferencesEffectSlot::layout_buttons() {
    // A resize can arrive before the buttons exist; on_created calls this again once they do.
    if (!is_created()) return;
    const int s = prefs_inline_button_size, r = rect().w;
    const int override_x = r - s - 2;
    // Each button ends 2 units left of its column's right border. In a row 600 wide with both
    // columns, the override button is at 568, the alias button at 416 (the override line is at
    // 448) and the remove button at 314 (the second column's line is at 346). Without the two
    // columns, the remove button takes the place at 568.
    const int alias_x = override_column ? r - s - 154 : r - s - 2;
    const int remove_x = second_column ? alias_x - prefs_second_width : alias_x;
    override_button.set_rect({override_x, 0, s, s});
    alias_button.set_rect({alias_x, 0, s, s});
    remove_button.set_rect({remove_x, 0, s, s});
    sync_button_visibility();
}

void PreferencesEffectSlot::sync_button_visibility() {
    const EffectEntry* effect = entry ? entry->effect : nullptr;
    // A key equal to the effect's lower-case name means that no alias is set; draw uses the same
    // test. The check of effect comes first because an empty slot has none to compare with.
    const bool has_alias = effect && entry->key != effect->lower_name;
    const bool show_remove = effect != nullptr;
    // In a numbered list the two clear buttons stay hidden, and removing the entry is the one
    // inline action.
    const bool show_alias = has_alias && second_column && !number_column;
    const bool show_override = effect && entry->override_effect && override_column && !number_column;
    // Only changes are applied: the drawing calls this, and showing a button repaints it.
    if (remove_button.is_visible(false) != show_remove) remove_button.show(show_remove);
    if (alias_button.is_visible(false) != show_alias) alias_button.show(show_alias);
    if (override_button.is_visible(false) != show_override) override_button.show(show_override);
}

void PreferencesEffectSlot::set_colors(const EffectsColorScheme* scheme) {
    color_scheme = scheme;
    // A null scheme is still stored, and draw then paints nothing; the theme keeps the colours and
    // pictures it had.
    if (!scheme) return;
    theme().set_style("default_back_color", scheme->prefs_row_back_color);
    remove_button.theme().set_style("button_back_image", scheme->row_remove_image);
    alias_button.theme().set_style("button_back_image", scheme->row_clear_image);
    override_button.theme().set_style("button_back_image", scheme->row_clear_image);
    if (is_visible()) update();
}

void PreferencesEffectSlot::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d || !color_scheme) return;
    const EffectsColorScheme& cs = *color_scheme;
    const int r = rect().w, h = rect().h;
    const bool lit = pressed || hovered;
    fill_row(*d, *this, cs, lit);
    d->set_text_font("Arial", 12, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(lit ? white : cs.row_text_color);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    d->set_pen_color(cs.prefs_column_line_color, 1);

    const EffectEntry* effect = entry ? entry->effect : nullptr;
    // The name starts 5 units in and leaves 30 at its right for the remove button. A number column
    // moves both by 30 more. A numbered row 600 wide with both other columns gets 600 - 65 - 152 -
    // 102 = 281, so the name runs from 35 to 316 and the button starts at 314.
    int name_x = 5, name_w = r - 35;
    if (number_column) {
        column_line(*d, prefs_number_width, h);
        d->set_text_format(ui::text_align_center, ui::text_valign_center);
        d->draw_text({5, 0, 20, h}, std::to_string(index + 1));
        d->set_text_format(ui::text_align_left, ui::text_valign_center);
        name_x = 35;
        name_w = r - 65;
    }
    if (override_column) name_w -= prefs_override_width;
    if (second_column) name_w -= prefs_second_width;
    if (effect) {
        // An empty slot stays blank until the cursor is on it, and then offers to be filled.
        clipped_text(*d, {name_x, 0, name_w, h}, effect->name);
    } else if (hovered) {
        clipped_text(*d, {name_x, 0, name_w, h}, "New +");
    }

    const PreferencesColumns c = columns();
    if (override_column) {
        const int x = c.override_left(r);
        column_line(*d, x, h);
        if (effect && entry->override_effect) {
            clipped_text(*d, {x + 5, 0, 117, h}, entry->override_effect->name);
        } else if (hovered && override_hovered) {
            clipped_text(*d, {x + 5, 0, 117, h}, "New Override +");
        }
    }
    if (second_column) {
        const int x = c.second_left(r);
        column_line(*d, x, h);
        if (effect && entry->key != effect->lower_name) {
            clipped_text(*d, {x + 6, 0, 66, h}, entry->key);
        } else if (hovered && second_hovered) {
            clipped_text(*d, {x + 6, 0, 66, h}, "New Alias +");
        }
    }
    // The entry's contents can change without a resize, so each drawing also brings the buttons in
    // line with them.
    sync_button_visibility();
}

void PreferencesEffectSlot::hover(bool inside) {
    hovered = inside;
    // Entering starts from an unpressed state; leaving keeps the pressed flag, so a row whose
    // click is still being handled stays lit.
    if (inside) pressed = false;
    update();
}

void PreferencesEffectSlot::mouse_down(std::uint64_t button) {
    // A slot without an effect takes no capture, so it cannot be dragged; its release is still
    // reported as a click.
    if (button != 0 || !entry || !entry->effect) return;
    // With the capture, the moves and the release reach this row even when the cursor has left it.
    ui::mouse::capture_widget(*this);
    drag_origin = ui::mouse::get_position(nullptr);
    dragging = false;
}

void PreferencesEffectSlot::mouse_move() {
    const int x = ui::mouse::get_position(this).x, r = rect().w;
    const PreferencesColumns c = columns();
    const bool over_override = override_column && x > c.override_left(r);
    const bool over_second = second_column && c.second_left(r) < x && x < c.override_left(r);
    // Moves come often, so the row is redrawn only when the hovered column changes.
    if (over_override != override_hovered || over_second != second_hovered) {
        override_hovered = over_override;
        second_hovered = over_second;
        update();
    }
    // Without the capture this is plain hovering; from here on the left press is still held on
    // this row.
    if (ui::mouse::get_captured_widget() != this || !panel) return;
    if (dragging) {
        panel->drag_move(false);
        return;
    }
    const _vec2<int> p = ui::mouse::get_position(nullptr);
    // With a press at (100, 100), a move to (107, 93) is still a click and a move to (108, 100)
    // starts the drag. The copy begins to follow with the next move.
    if (std::abs(p.x - drag_origin.x) >= prefs_drag_threshold ||
        std::abs(p.y - drag_origin.y) >= prefs_drag_threshold) {
        panel->begin_drag(*this);
        dragging = true;
    }
}

void PreferencesEffectSlot::mouse_up(std::uint64_t button) {
    // The capture is released first, because both the drop and the report may end this row.
    if (button == 0 && ui::mouse::get_captured_widget() == this) ui::mouse::release_widget(*this);
    if (dragging) {
        dragging = false;
        // The drop rebuilds the list: this row is retired, so nothing of it is touched after.
        if (panel) panel->drop(this);
        return;
    }
    // Set for the length of the report, so that a redraw while the window handles the click shows
    // the row lit. Any mouse button is reported, with its number as the parameter.
    pressed = true;
    ui::event_info info;
    info.source = this;
    info.type = ui::event_type::mouse_up;
    info.parameter = button;
    // True means that this row has been retired, so its flags must not be written.
    if (report_row_event(window, info)) return;
    // The cursor may have moved elsewhere while the window handled the click, so the hover state
    // is measured anew instead of kept.
    hovered = cursor_inside(*this);
    pressed = false;
    update();
}

void PreferencesEffectSlot::button_up(std::uint64_t button, row_command command) {
    if (button != 0) return;
    ui::event_info info;
    info.source = this;
    // The event type tells the window that the parameter is a row command; in a mouse_up report
    // the parameter is a mouse button.
    info.type = ui::event_type::capture_request;
    info.state = ui::event_state_done;
    info.agent = 1;
    info.parameter = command;
    // Whatever the answer, the button's handler ends here.
    report_row_event(window, info);
}

// This row has no entry and no inline buttons, so it needs no created or resized handler and takes
// no part in dragging.
PreferencesEffectNew::PreferencesEffectNew(const EffectsColorScheme* scheme, PreferencesEffectsScrollPanel* panel_,
                                           PreferencesWindow* window_)
    : color_scheme(scheme), panel(panel_), window(window_) {
    set_name("PreferencesEffectNew");
    events().add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    events().add_event(this, this, ui::event_type::mouse_enter, [this](const ui::event_info&) {
        hovered = true;
        pressed = false;
        update();
    });
    events().add_event(this, this, ui::event_type::mouse_leave, [this](const ui::event_info&) {
        hovered = false;
        update();
    });
    events().add_event(this, this, ui::event_type::mouse_up,
                       [this](const ui::event_info& e) { mouse_up(e.parameter); });
}

PreferencesEffectNew::~PreferencesEffectNew() = default;

void PreferencesEffectNew::set_colors(const EffectsColorScheme* scheme) {
    color_scheme = scheme;
    // As in the slots, a null scheme is stored and stops the drawing.
    if (!scheme) return;
    theme().set_style("default_back_color", scheme->prefs_row_back_color);
    if (is_visible()) update();
}

void PreferencesEffectNew::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d || !color_scheme) return;
    const EffectsColorScheme& cs = *color_scheme;
    const int r = rect().w, h = rect().h;
    const bool lit = pressed || hovered;
    fill_row(*d, *this, cs, lit);
    d->set_pen_color(cs.prefs_column_line_color, 1);
    // The same column arithmetic as in the slots, so the lines run on unbroken from the rows
    // above.
    const PreferencesColumns c{second_column, number_column, override_column};
    if (number_column) column_line(*d, prefs_number_width, h);
    if (override_column) column_line(*d, c.override_left(r), h);
    if (second_column) column_line(*d, c.second_left(r), h);
    d->set_text_font("Arial", 12, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(lit ? white : cs.row_text_color);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    d->draw_text({5, 0, second_column ? r - prefs_second_width : r, h}, "New +");
}

void PreferencesEffectNew::mouse_up(std::uint64_t button) {
    // Unlike a slot, this row reports the left button alone.
    if (button != 0) return;
    pressed = true;
    ui::event_info info;
    info.source = this;
    info.type = ui::event_type::mouse_up;
    info.parameter = button;
    // Adding an entry may rebuild the list and replace this row too, so the flags below are
    // written only after a false answer.
    if (report_row_event(window, info)) return;
    hovered = cursor_inside(*this);
    pressed = false;
    update();
}

}  // namespace quorix
