/*
 * Keeps one row widget for each entry of a list it does not own, and lets the rows be reordered by
 * dragging. Rows hold pointers into the entry vector, so whatever changes the vector must be
 * followed by rebuild, which retires the old rows and makes new ones. During a drag the row calls
 * begin_drag, then drag_move for each move, and drop at the release; a timer also calls drag_move
 * so that the list scrolls while the cursor rests outside it. The place to drop at is kept in
 * drop_index between these calls, with -1 for none, and shown by a thin marker window beside the
 * floating copy of the row.
 */
#include "plugin/preferences/preferences_effects_scroll_panel.h"

#include <algorithm>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/mouse.h"
#include "plugin/preferences/list_order.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using kdsdk::_vec2;

namespace {

using kdsdk::ui::events;

constexpr vec4 white{1, 1, 1, 1};
// place_marker takes half of this, 2, off the boundary it marks, so a change here needs a change
// there.
constexpr int marker_height = 4;
// Frameless, as the toolkit's popups; the drag copy is a popup that takes no focus.
constexpr std::uint16_t drag_image_flags = 0x47;
constexpr std::uint16_t marker_flags = 0x07;

// A window already hidden is left alone, so end_drag can call this whether or not a drag was
// running.
void hide_window(ui::window& w) {
    if (w.native().is_shown()) w.show(false);
}

}  // namespace

PreferencesEffectDrag::PreferencesEffectDrag() {
    // The size is a placeholder; begin_drag gives the copy the rectangle of the dragged row.
    create("Effects Popup", {0, 0, 30, 30}, drag_image_flags);
    native().set_constant_alpha(alpha);
    events().add_event(&root(), this, ui::event_type::draw, [this](const ui::event_info&) { draw(); });
    events().add_event(this, this, ui::event_type::hidden, [this](const ui::event_info&) { row = nullptr; });
}

PreferencesEffectDrag::~PreferencesEffectDrag() = default;

void PreferencesEffectDrag::draw() {
    ui::drawer* d = drawer();
    // The copy reads the live row at each drawing, so the row must stay alive as long as this
    // pointer is set; end_drag clears it before rows are retired.
    if (!d || !row) return;
    const int r = root().rect().w, h = root().rect().h;
    d->set_brush_color(back_color);
    d->draw_rect({0, 0, r, h});
    d->set_pen_color(line_color, 1);
    d->set_text_font("Arial", 12, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(white);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    const PreferencesColumns c = row->columns();
    const EffectListEntry* entry = row->entry;
    const EffectEntry* effect = entry ? entry->effect : nullptr;
    // The same name arithmetic as in the row itself, so the copy lines up with it: a numbered row
    // 400 wide with an override column gives 400 - 65 - 152 = 183.
    int name_x = 5, name_w = r - 35;
    if (c.number_column) {
        d->draw_line({prefs_number_width, 0}, {prefs_number_width, h});
        d->set_text_format(ui::text_align_center, ui::text_valign_center);
        d->draw_text({5, 0, 20, h}, std::to_string(row->index + 1));
        d->set_text_format(ui::text_align_left, ui::text_valign_center);
        name_x = 35;
        name_w = r - 65;
    }
    if (c.override_column) name_w -= prefs_override_width;
    if (c.second_column) name_w -= prefs_second_width;
    if (effect) d->draw_text_clipped({name_x, 0, 200, h}, {name_x, 0, name_w, h}, effect->name);
    if (c.override_column) {
        const int x = c.override_left(r);
        d->draw_line({x, 0}, {x, h});
        if (effect && entry->override_effect) {
            // The copy has no inline buttons, so the text may run to the column's edge: 152 - 10 =
            // 142 here, and 102 - 10 = 92 in the second column.
            d->draw_text_clipped({x + 10, 0, 200, h}, {x + 10, 0, 142, h}, entry->override_effect->name);
        }
    }
    if (c.second_column) {
        const int x = c.second_left(r);
        d->draw_line({x, 0}, {x, h});
        if (effect && entry->key != effect->lower_name) {
            d->draw_text_clipped({x + 10, 0, 200, h}, {x + 10, 0, 92, h}, entry->key);
        }
    }
}

// The marker window can be made at once, but the child widgets wait for the panel's own creation
// in on_created. The entry vector is borrowed and must outlive the panel.
PreferencesEffectsScrollPanel::PreferencesEffectsScrollPanel(PreferencesWindow* window_,
                                                             std::vector<EffectListEntry>* entries_, std::uint8_t mode_,
                                                             const EffectsColorScheme* scheme)
    : color_scheme(scheme),
      entries(entries_),
      mode(mode_),
      row_box(ui::scroll_vertical, true, true, true),
      scroll_bar(ui::scroll_vertical, false),
      window(window_) {
    set_name("PreferencesEffectsScrollPanel");
    marker.create("Marker", {0, 0, 30, marker_height}, marker_flags);
    events().add_event(&marker.root(), this, ui::event_type::draw, [this](const ui::event_info&) {
        if (ui::drawer* d = marker.drawer()) {
            d->set_brush_color(marker_color);
            d->draw_rect({0, 0, marker.root().rect().w, marker.root().rect().h});
        }
    });
    events().add_event(this, this, ui::event_type::created, [this](const ui::event_info&) { on_created(); });
    events().add_event(this, this, ui::event_type::timer, [this](const ui::event_info& e) {
        // The timer's moves may scroll the list; those that come from the row's mouse handler do
        // not.
        if (e.parameter == drag_timer_id) drag_move(true);
    });
    events().add_event(&view, this, ui::event_type::draw, [this](const ui::event_info&) { draw_column_lines(); });
}

PreferencesEffectsScrollPanel::~PreferencesEffectsScrollPanel() {
    // This needs the rows alive: it goes through them to release a mouse capture that one may
    // still hold.
    end_drag();
    // The rows point into this list: they go first, and at once.
    rows.clear();
    new_row.reset();
}

void PreferencesEffectsScrollPanel::on_created() {
    const int w = rect().w, h = rect().h;
    // The scroll bar takes its width from the view only when the list has one; otherwise it is
    // created all the same and kept hidden.
    const ivec4 view_rect = scroll_bar_on ? ivec4{0, 0, w - scroll_bar_width, h} : ivec4{0, 0, w, h};
    view.create(*this, view_rect);
    row_box.create(view, {0, 0, view_rect.w, view_rect.h});
    scroll_bar.create(*this, {w - scroll_bar_width, 0, scroll_bar_width, h});
    scroll_bar.set_scroll_panel(&row_box);
    scroll_bar.show(scroll_bar_on);
    // Comes last because rebuild makes no rows until row_box exists.
    rebuild();
}

// Drawn on the view behind the rows, over its full height, so the columns go on below the last row
// of a short list.
void PreferencesEffectsScrollPanel::draw_column_lines() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d || !color_scheme) return;
    const int r = view.rect().w, h = view.rect().h;
    const PreferencesColumns c = columns();
    d->set_pen_color(color_scheme->prefs_column_line_color, 1);
    if (number_column) d->draw_line({prefs_number_width, 0}, {prefs_number_width, h});
    if (override_column) d->draw_line({c.override_left(r), 0}, {c.override_left(r), h});
    if (second_column) d->draw_line({c.second_left(r), 0}, {c.second_left(r), h});
}

void PreferencesEffectsScrollPanel::end_drag() {
    for (const auto& r : rows) {
        // With the flag cleared, a release that still reaches the row does not count as a drop.
        r->dragging = false;
        if (ui::mouse::get_captured_widget() == r.get()) ui::mouse::release_widget(*r);
    }
    remove_timer(drag_timer_id);
    hide_window(drag_image);
    hide_window(marker);
    // Hiding clears it; a copy that was never shown has none to clear.
    drag_image.row = nullptr;
}

void PreferencesEffectsScrollPanel::rebuild() {
    // A drag in progress points at a row about to go: it ends here, as if released nowhere.
    end_drag();
    // end_drag leaves this value alone, so each caller that starts afresh resets it.
    drop_index = -1;
    for (auto& r : rows) {
        // The handler of one of these rows may be what led here. The pointers are cut first, so a
        // retired row finds null instead of the old list, and the row is handed to dispose rather
        // than destroyed by the clear below.
        r->entry = nullptr;
        r->panel = nullptr;
        r->window = nullptr;
        ui::widget::dispose(std::move(r));
    }
    rows.clear();
    if (!entries || !row_box.is_created()) return;
    const PreferencesColumns c = columns();
    rows.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        // The row points straight at the vector's element. An insert or erase in the vector would
        // leave it on a wrong or freed entry, hence the full rebuild after each change.
        auto row = std::make_unique<PreferencesEffectSlot>(color_scheme, this, window, &(*entries)[i], i);
        // The flags go in before create, since the row's created handler places its buttons by
        // them.
        row->second_column = c.second_column;
        row->number_column = c.number_column;
        row->override_column = c.override_column;
        row->create(row_box, {0, 0, 200, prefs_row_height});
        rows.push_back(std::move(row));
    }
    if (mode == free_list) {
        if (new_row) {
            new_row->panel = nullptr;
            new_row->window = nullptr;
            ui::widget::dispose(std::move(new_row));
        }
        // Made after the entry rows, so it is the last child of the box; drag_move counts it among
        // the children, though it is not in rows.
        new_row = std::make_unique<PreferencesEffectNew>(color_scheme, this, window);
        new_row->second_column = c.second_column;
        new_row->number_column = c.number_column;
        new_row->override_column = c.override_column;
        new_row->create(row_box, {0, 0, 200, prefs_row_height});
    }
    row_box.update_layout();
    // The constructors only keep the scheme pointer; this call puts its colours and pictures into
    // the new rows' themes.
    set_colors(color_scheme);
    // The content may have become shorter than where the list was scrolled to.
    if (scroll_bar.value() > scroll_bar.range()) scroll_bar.set_value(scroll_bar.range(), true);
    update();
}

void PreferencesEffectsScrollPanel::set_colors(const EffectsColorScheme* scheme) {
    color_scheme = scheme;
    // A null scheme is remembered, but the widgets keep the colours they have.
    if (!scheme) return;
    view.theme().set_style("default_back_color", scheme->prefs_list_back_color);
    scroll_bar.set_colors(*scheme);
    scroll_bar.theme().set_style("default_back_color", scheme->prefs_scroll_back_color);
    for (const auto& r : rows) r->set_colors(scheme);
    if (new_row) new_row->set_colors(scheme);
    if (view.is_visible()) view.update();
    if (scroll_bar.is_visible()) scroll_bar.update();
}

void PreferencesEffectsScrollPanel::remove_row(PreferencesEffectSlot* row) {
    if (!entries) return;
    // The pointer is only compared until it is found among the current rows, so a row that is
    // already retired is ignored without being read.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == row; });
    if (found == rows.end() || !row->entry) return;
    // The distance from the vector's start is the entry's index. Erasing moves the later entries
    // down by one, so the rebuild must follow directly.
    const auto at = entries->begin() + (row->entry - entries->data());
    entries->erase(at);
    rebuild();
}

void PreferencesEffectsScrollPanel::begin_drag(PreferencesEffectSlot& row) {
    const _vec2<int> at = screen_position(row);
    // Set before the window is shown, because the copy draws nothing without a row.
    drag_image.row = &row;
    // The origin is the point of the press, not the present cursor, so the copy keeps the grip the
    // user took and does not lag by the drag threshold.
    drag_image.drag_origin = row.drag_origin;
    drag_image.drag_rect = {at.x, at.y, row.rect().w, row.rect().h};
    drag_image.set_rect(drag_image.drag_rect);
    // Shown without taking the focus, so the preferences window stays active.
    drag_image.show_no_focus();
    drag_image.native().bring_to_front();
    drag_image.root().update();
    drop_index = -1;
    add_timer(drag_timer_id, drag_timer_interval, false);
}

void PreferencesEffectsScrollPanel::drag_move(bool auto_scroll) {
    if (!drag_running()) return;
    const _vec2<int> cursor = ui::mouse::get_position(nullptr);
    const ivec4& from = drag_image.drag_rect;
    // The copy moves by the cursor's way since the press: a row at (100, 200), pressed at (110,
    // 210), is at (105, 240) when the cursor reaches (115, 250).
    drag_image.set_rect(
        {from.x + cursor.x - drag_image.drag_origin.x, from.y + cursor.y - drag_image.drag_origin.y, from.w, from.h});
    drag_image.native().bring_to_front();

    const int y = cursor.y;
    int drop = -1;
    int a = 0;
    // A drop place is a gap between children: the upper half of child a means the gap before it,
    // the lower half the gap after it. For the second child, 30 high with its top at 130, y from
    // 130 to 144 gives 1 and y from 145 to 159 gives 2.
    for (const ui::widget* child : row_box.children()) {
        const int top = screen_position(*child).y, h = child->rect().h;
        if (top <= y && y < top + h / 2) {
            drop = a;
            break;
        }
        ++a;
        if (top + h / 2 <= y && y < top + h) {
            drop = a;
            break;
        }
    }

    const int list_top = screen_position(*this).y, list_height = rect().h;
    if (auto_scroll) {
        if (y < list_top) {
            // Each tick scrolls by the cursor's distance from the list's edge, so 20 units above
            // asks for 20 less, and going farther out scrolls faster. With the bar at 0, the place
            // is the top of the list.
            scroll_bar.set_value(scroll_bar.value() + y - list_top, true);
            if (scroll_bar.value() == 0) drop = 0;
        } else if (y > list_top + list_height) {
            const int before = scroll_bar.value();
            scroll_bar.set_value(before + y - list_top - list_height, true);
            if (y - list_top + before >= scroll_bar.range()) drop = static_cast<int>(row_box.children().size());
        }
    }
    if (!rows.empty()) {
        // Between or outside the children the last place is kept, so the marker stays and a
        // release there still drops at it. The check for rows matters to place_marker, which reads
        // the last one.
        if (drop == -1) drop = drop_index;
        place_marker(drop, list_top, list_height);
    }
    drop_index = drop;
}

void PreferencesEffectsScrollPanel::place_marker(int drop, int list_top, int list_height) {
    if (drop < 0) {
        hide_window(marker);
        return;
    }
    const std::size_t n = rows.size();
    // A place past the last entry row, which the "New +" row can give, is marked at the lower edge
    // of the last entry.
    const bool before_row = static_cast<std::size_t>(drop) < n;
    const PreferencesEffectSlot& target = before_row ? *rows[static_cast<std::size_t>(drop)] : *rows.back();
    const _vec2<int> at = screen_position(target);
    // The marker straddles the boundary: before a row with its top at 130 it covers 128 to 132;
    // after a last row at 190, 30 high, it starts at 218.
    const int top = before_row ? at.y - 2 : at.y + target.rect().h - 2;
    marker.set_rect({at.x, top, target.rect().w, marker_height});
    // The marker is a window of its own and is not cut by the view, so it is hidden when its row
    // is scrolled out. The 2 units of slack keep it at the very first and last boundary.
    if (top >= list_top - 2 && top <= list_top + list_height + 2) {
        if (!marker.native().is_shown()) {
            marker.show_no_focus();
            marker.native().bring_to_front();
        }
        marker.root().update();
    } else {
        hide_window(marker);
    }
}

void PreferencesEffectsScrollPanel::drop(PreferencesEffectSlot* row) {
    // Copied so that the member can be reset before the checks; an early return then leaves no old
    // place for the next drag.
    const int drop_at = drop_index;
    end_drag();
    drop_index = -1;
    if (drop_at < 0 || !entries || !row || !row->entry) return;
    // The "New +" row counts as a child while dragging: with three entries its lower half gives 4,
    // which becomes 3, the end of the list.
    const std::size_t at = std::min(static_cast<std::size_t>(drop_at), rows.size());
    // The row's own place, unless its entry is no longer there; then the first equal entry.
    std::size_t from = row->index;
    // The size is checked before the element is addressed, as the index may lie past the end of a
    // shortened list.
    if (from >= entries->size() || &(*entries)[from] != row->entry) {
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [&](const EffectListEntry& e) { return same_entry(e, *row->entry); });
        if (found == entries->end()) return;
        from = static_cast<std::size_t>(found - entries->begin());
    }
    // The target counts gaps with the dragged entry still in its old place: 0 is before the first
    // entry, rows.size() after the last. A false answer ends the drop with the rows left as they
    // are.
    if (!move_to_drop(*entries, from, at)) return;
    // Done before the rebuild, so that the rows take their numbers and entry pointers from the
    // final order.
    pack_filled_first(*entries);
    rebuild();
}

}  // namespace quorix
