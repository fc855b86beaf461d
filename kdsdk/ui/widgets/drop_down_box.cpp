/*
 * Runs the closed box and its popup list. Input ends in select_index, the one place that changes
 * the selected index and writes the bound int. Arrow keys step the index directly, while a press
 * of button 0 or a released Space goes through show_list, which fills a menu, waits for it and
 * maps the returned id back to an index. Painting only reads the selection, the hover flag and a
 * sprite it loads when needed. Input is ignored until set_pointer enables the box, and set_pointer
 * can only match items that were added before it.
 */
#include "kdsdk/ui/widgets/drop_down_box.h"

#include <algorithm>
#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {
constexpr std::uint64_t key_space = 32;
constexpr std::uint64_t key_arrow_up = 38;
constexpr std::uint64_t key_arrow_down = 40;
constexpr std::string_view separator_text = "__";
constexpr int wide = 1000;  // extra layout width that keeps the texts on one line

std::uint64_t address_of(int* p) { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace

drop_down_box::drop_down_box() {
    set_tab_stop(true);
    // The other handlers are added when the created event arrives, so until then none of them
    // draws or reacts.
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

drop_down_box::~drop_down_box() = default;

void drop_down_box::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info& e) {
        if (e.parameter == 0 && accepts_input()) show_list();
    });
    ev.add_event(this, this, event_type::mouse_enter, [this](const event_info&) { set_hover(true); });
    ev.add_event(this, this, event_type::mouse_leave, [this](const event_info&) { set_hover(false); });
    ev.add_event(this, this, event_type::key_down, [this](const event_info& e) { key_pressed(e.parameter); });
    ev.add_event(this, this, event_type::key_up, [this](const event_info& e) {
        if (e.parameter == key_space && accepts_input()) show_list();
    });
    ev.add_event(this, this, event_type::focus_lost, [this](const event_info&) { repaint_if_enabled(); });
    ev.add_event(this, this, event_type::focus_gained, [this](const event_info&) { repaint_if_enabled(); });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) {
        const char* key = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.parameter));
        // Unloading is enough: the next paint finds no sprite and loads the theme's current one.
        if (key && std::string_view(key) == "dropdown_button_image") button_image_.unload();
        repaint_if_enabled();
    });
    // This runs on the created event, so set_pointer has to come later for the box to stay
    // enabled.
    enable(false);
}

void drop_down_box::repaint_if_enabled() {
    if (accepts_input()) update();
}

void drop_down_box::set_hover(bool on) {
    if (!accepts_input()) return;
    hover_ = on;
    update();
}

void drop_down_box::key_pressed(std::uint64_t key) {
    if (!accepts_input()) return;
    // There is no wrapping at the ends: with three items, Down on index 2 fails 2 < 2. An empty
    // box has index -1 and count 0, so neither branch runs.
    const int count = static_cast<int>(items_.size());
    if (key == key_arrow_up && selected_ >= 1) {
        select_index(selected_ - 1, false, default_agent);
    } else if (key == key_arrow_down && selected_ < count - 1) {
        select_index(selected_ + 1, false, default_agent);
    }
}

void drop_down_box::add_item(int id, std::string text) {
    items_.push_back({id, std::move(text)});
    // On a box already bound, this also writes the first item's id into the int. To keep a stored
    // value, add the items before calling set_pointer.
    if (items_.size() == 1) select_index(0, false, default_agent);
}

void drop_down_box::set_item_text(int id, std::string text) {
    for (item& it : items_) {
        if (it.id == id) {
            // Index and id stay as they were, so the bound int is untouched and no event is
            // raised.
            it.text = std::move(text);
            update();
            return;
        }
    }
}

void drop_down_box::set_pointer(int* value) {
    if (!value) return;
    bound_ = value;
    enable(true);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id == *value) {
            // Writes back the id just read, so the int keeps its value and only the index moves.
            select_index(static_cast<int>(i), true, default_agent);
            return;
        }
    }
    // A stored value no item has (an old or damaged setting) must not stay in the int while
    // the box shows something else: the int takes what is shown.
    if (selected_ >= 0 && selected_ < static_cast<int>(items_.size())) select_index(selected_, true, default_agent);
}

void drop_down_box::select_index(int index, bool silent, int agent) {
    // A bad index is dropped before any event or write, so callers need no check of their own. It
    // also means -1 cannot clear a selection.
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    event_manager& ev = *event_manager::instance();
    // Both events carry the same address, so a listener can read the int before and after. With
    // ids 10 and 20 and the int at 10, select_index(1) shows 10 here and 20 in the last event.
    // Choosing the current index again still raises both.
    if (!silent) ev.fire_event(this, event_type::value_changed, event_state_before, agent, address_of(bound_));
    selected_ = index;
    if (bound_) *bound_ = items_[static_cast<std::size_t>(index)].id;
    update();
    if (!silent) ev.fire_event(this, event_type::value_changed, event_state_done, agent, address_of(bound_));
}

void drop_down_box::fill_menu(popup_menu& menu) const {
    for (const item& it : items_) {
        if (it.text == separator_text) {
            menu.add_separator(it.id);
            continue;
        }
        std::string shown = it.text;
        // Only the bar goes and both parts stay, joined: "Red|dark" is listed as "Reddark".
        std::erase(shown, '|');
        menu.add_item(it.id, -1, shown);
    }
    // An empty box still has index -1, and then no entry is checked.
    if (selected_ >= 0 && selected_ < static_cast<int>(items_.size())) {
        menu.check_item(items_[static_cast<std::size_t>(selected_)].id);
    }
}

void drop_down_box::show_list() {
    window* win = get_window();
    if (!win) return;
    std::unique_ptr<popup_menu> menu = popup_menu::create();
    fill_menu(*menu);
    if (list_height_limit != 0) menu->set_max_height(list_height_limit);

    // The box's bottom-left corner on the screen: its place in the window in 96-DPI units,
    // scaled by the window's DPI, from the client area's origin.
    int x = 0, y = rect().h;
    // The walk stops before the root, whose own position is not added. A box at (10, 20) with
    // height 24, in a panel at (30, 40) directly under the root, gives x = 40 and y = 20 + 24 + 40
    // = 84.
    for (const widget* a = this; a && a != &win->root(); a = a->parent()) {
        x += a->rect().x;
        y += a->rect().y;
    }
    const ivec4 client = win->get_client_rect();
    const native_window& nw = win->native();
    // Multiplying comes first because the division is integral: at 144 DPI, 40 * 144 / 96 is 60,
    // while 40 / 96 would already be 0.
    const _vec2<int> at{client.x + x * nw.dpi_x() / 96, client.y + y * nw.dpi_y() / 96};

    const int chosen = menu->show(*win, at);
    // The menu is gone before select_index runs, so value_changed listeners never run while it
    // exists.
    menu.reset();
    if (chosen < 0) return;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Separators carry ids too, so one sharing its id with a real item is skipped and the
        // search goes on.
        if (items_[i].id == chosen && items_[i].text != separator_text) {
            // Agent 0 marks a choice from the list; keys, binding and the first added item pass
            // default_agent.
            select_index(static_cast<int>(i), false, 0);
            return;
        }
    }
}

void drop_down_box::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;
    // The button part is 1.2 times the height, cut to a whole number: height 24 gives 28, leaving
    // 172 of a width of 200 for the text part.
    const int bw = static_cast<int>(h * 1.2);

    // 1. Background of the text part and the button part.
    if (t.get_style<bool>("dropdown_gradient_text")) {
        d->draw_gradient({0, 0, w - bw, h}, t.get_style<vec4>("dropdown_gradient_text_1"),
                         t.get_style<vec4>("dropdown_gradient_text_2"));
        d->draw_gradient({w - bw, 0, bw, h}, t.get_style<vec4>("dropdown_gradient_button_1"),
                         t.get_style<vec4>("dropdown_gradient_button_2"));
    } else {
        d->set_brush_color(t.get_style<vec4>(hover_ ? "dropdown_text_part_color_hover" : "dropdown_text_part_color"));
        d->draw_rect({0, 0, w - bw, h});
        d->set_brush_color(
            t.get_style<vec4>(hover_ ? "dropdown_button_part_color_hover" : "dropdown_button_part_color"));
        d->draw_rect({w - bw, 0, bw, h});
    }

    // 2. The button's sprite, centred in the button part.
    const image_stream sprite = t.get_style<image_stream>("dropdown_button_image");
    if (!button_image_.is_loaded() && !sprite.empty()) button_image_.load_image(sprite);
    if (button_image_.is_loaded()) {
        // A count of 0 would divide by zero below.
        const int frames = std::max(sprite.frame_count, 1);
        const _vec2<int> size = button_image_.get_size();
        // Frames are stacked downwards: a 16 by 32 sprite with two frames has 16 by 16 frames, and
        // hover uses the rows from 16.
        const int fw = size.x, fh = size.y / frames;
        const int frame = hover_ && frames >= 2 ? 1 : 0;
        if (fw > 0 && fh > 0) {
            d->draw_image({w - bw + (bw - fw) / 2, (h - fh) / 2}, button_image_, {0, frame * fh, fw, fh});
        }
    }

    // 3. The frame, and the dotted focus frame over it.
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(t.get_style<vec4>(hover_ ? "dropdown_border_color_hover" : "dropdown_border_color_normal"), 1.0f);
    d->draw_rect_border({0, 0, w, h});
    if (has_focus() && !hover_) {
        d->set_pen_style(pen_style_dotted, draw_aliased);
        d->set_pen_color(t.get_style<vec4>("dropdown_border_color_focus"), 1.0f);
        d->draw_rect_border({0, 0, w, h});
    }

    // 4. The selected item's text.
    draw_text_part(w, h, bw);
}

void drop_down_box::draw_text_part(int w, int h, int bw) {
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return;
    // No null check here: draw has already found the window and its drawer, so call this only from
    // there.
    ui::drawer& d = *get_window()->drawer();
    const ui::theme& t = theme();
    const std::string& text = items_[static_cast<std::size_t>(selected_)].text;
    const int mx = text_margin_x, my = text_margin_y;
    const int inner_h = h - 2 * my;
    const ivec4 area{mx, my, w - 2 * mx - bw, inner_h};
    const std::int32_t align = t.get_style<std::int32_t>("dropdown_text_align");
    const text_align shown_align =
        align == text_align_left || align == text_align_right ? static_cast<text_align>(align) : text_align_center;

    const std::string font = t.get_style<std::string>("dropdown_font_name");
    const auto weight = t.get_style<font_weight>("dropdown_font_weight");
    const auto style = t.get_style<font_style>("dropdown_font_style");
    const float size = t.get_style<float>("dropdown_font_size");

    std::string_view main = text;
    const std::size_t bar = text.find('|');
    if (bar != std::string::npos) {
        main = std::string_view(text).substr(0, bar);
        const std::string extra = text.substr(bar + 1) + " ";
        // The main text has to be measured in its own font, before the extra size is set, because
        // its width decides where the extra part starts.
        d.set_text_font(font, size, weight, style);
        const int main_w = d.calc_text_size(main).x;
        d.set_text_color(t.get_style<vec4>("dropdown_font_color_extra"));
        d.set_text_font(font, t.get_style<float>("dropdown_font_size_extra"), weight, style);
        d.set_text_format(shown_align, text_valign_center);
        // With an area 162 wide, a main text of 40 leaves 122 for the extra part; one of 170
        // leaves 0 rather than a negative width.
        const ivec4 clip{mx + main_w, my, std::max(area.w - main_w, 0), inner_h};
        d.draw_text_clipped({mx + main_w, my, wide, inner_h}, clip, extra);
    }

    d.set_text_color(t.get_style<vec4>("dropdown_font_color"));
    d.set_text_font(font, size, weight, style);
    d.set_text_format(shown_align, text_valign_center);
    ivec4 layout{mx, my, w - 2 * mx, inner_h};
    // Each layout grows only on sides that do not move the text's anchor; the overflow is cut by
    // the clip area. For an area from 5 to 167, left runs from 5 to 1167, right from -995 to 167,
    // and centre from -495 to 667, whose middle is still 86.
    switch (align) {
    case text_align_left: layout = {area.x, my, area.w + wide, inner_h}; break;
    case text_align_center: layout = {area.x - wide / 2, my, area.w + wide, inner_h}; break;
    case text_align_right: layout = {area.x - wide, my, area.w + wide, inner_h}; break;
    default: break;
    }
    d.draw_text_clipped(layout, area, main);
}

}  // namespace kdsdk::ui
