/*
 * Turns keys, characters, mouse, clipboard and input method steps into edits of model_, which
 * holds the text, caret and selection, and then fits the view to the result. Scrolling moves the
 * widget itself: its rect grows with the text and slides left under the clipping parent, while
 * home_rect_ keeps the visible area. An edit ends in after_insertion, after_erase or
 * after_history_step, which scroll to the caret, fit the width and then raise value_changed on the
 * box. caret_x_ is a cached measurement that draw relies on, so code that moves the caret has to
 * call scroll_to_caret.
 */
#include "kdsdk/ui/widgets/input_inside_panel.h"

#include <algorithm>
#include <utility>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/ime.h"
#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/keys.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// One caret phase lasts 500 ms, so a full blink takes a second. The timer lives from
// on_focus_gained to on_focus_lost.
constexpr std::uint32_t caret_timer = 1;
constexpr std::uint32_t caret_interval_ms = 500;

// A character above U+FFFF takes two UTF-16 units, a high half and then a low one: U+1F600 is D83D
// DE00. on_char joins them.
bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool ctrl_down() { return keyboard::is_key_down(keyboard::any_ctrl); }
bool shift_down() { return keyboard::is_key_down(keyboard::any_shift); }

}  // namespace

input_inside_panel::input_inside_panel(input_box& owner) : box_(owner), context_menu_(popup_menu::create()) {
    context_menu_->add_item(menu_cut, -1, "Cut");
    context_menu_->add_item(menu_copy, -1, "Copy");
    context_menu_->add_item(menu_paste, -1, "Paste");
    context_menu_->add_item(menu_delete, -1, "Delete");
    context_menu_->add_separator(menu_separator);
    context_menu_->add_item(menu_select_all, -1, "Select All");
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

input_inside_panel::~input_inside_panel() = default;

void input_inside_panel::on_create() {
    // Each creation takes the geometry anew, but the handlers are added only once; a second set
    // would apply each key twice.
    home_rect_ = rect();
    spare_room_ = 2 * rect().h;
    if (wired_) return;
    wired_ = true;
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::parent_resized,
                 [this](const event_info& e) { on_parent_resized(e.parameter); });
    ev.add_event(this, this, event_type::key_down, [this](const event_info& e) { on_key_down(e.parameter); });
    ev.add_event(this, this, event_type::char_input,
                 [this](const event_info& e) { on_char(static_cast<char16_t>(e.parameter & 0xFFFF)); });
    ev.add_event(this, this, event_type::mouse_enter, [](const event_info&) { mouse::set_cursor(cursor_ibeam); });
    ev.add_event(this, this, event_type::mouse_leave, [](const event_info&) { mouse::set_cursor(cursor_arrow); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info& e) { on_mouse_down(e.parameter); });
    ev.add_event(this, this, event_type::mouse_move, [this](const event_info&) { on_mouse_move(); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info& e) {
        if (e.parameter == 0) on_mouse_up();
    });
    ev.add_event(this, this, event_type::mouse_double_click, [this](const event_info&) {
        if (focused_) select_all();
    });
    ev.add_event(this, this, event_type::focus_gained, [this](const event_info&) { on_focus_gained(); });
    ev.add_event(this, this, event_type::focus_lost, [this](const event_info&) { on_focus_lost(); });
    ev.add_event(this, this, event_type::timer, [this](const event_info&) { on_timer(); });
    ev.add_event(this, this, event_type::ime_composition, [this](const event_info& e) { on_composition(e.parameter); });
}

// ---------------------------------------------------------------- helpers

void input_inside_panel::fire_on_box(event_type type, event_agent agent) {
    event_manager::instance()->fire_event(&box_, type, event_state_done, agent, 0);
}

// Sets the font on the window's drawer, which other widgets use too, so it runs before each
// measurement and before the text is drawn. False means there is no drawer yet; sizes then come
// out as 0 and the width list as empty.
bool input_inside_panel::apply_font() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return false;
    const ui::theme& t = box_.theme();
    d->set_text_font(t.get_style<std::string>("input_font_name"), t.get_style<float>("input_font_size"),
                     t.get_style<font_weight>("input_font_weight"), t.get_style<font_style>("input_font_style"));
    d->set_text_format(text_align_left, text_valign_center);
    return true;
}

_vec2<int> input_inside_panel::measure_text(std::u16string_view text) {
    if (text.empty() || !apply_font()) return {0, 0};
    return get_window()->drawer()->calc_text_size(input_utf16_to_utf8(text));
}

std::vector<float> input_inside_panel::measure_char_widths(std::u16string_view text) {
    if (text.empty() || !apply_font()) return {};
    std::vector<float> positions = get_window()->drawer()->get_caret_positions(input_utf16_to_utf8(text));
    // The leading 0.0 is the caret before the first unit; one width per unit follows.
    if (!positions.empty()) positions.erase(positions.begin());
    // Hit testing needs one entry per UTF-16 unit so that its index fits model_; a list of another
    // length is padded with 0 or cut.
    positions.resize(text.size(), 0.0f);
    return positions;
}

int input_inside_panel::width_before(std::size_t index) {
    const std::u16string& text = model_.text();
    return measure_text(std::u16string_view(text).substr(0, std::min(index, text.size()))).x;
}

ime* input_inside_panel::input_method() {
    window* win = get_window();
    return win ? win->input_method() : nullptr;
}

void input_inside_panel::set_panel_rect(const ivec4& r) {
    if (!(r == rect())) set_rect(r);
}

// The mouse position is relative to this widget, which moves when it scrolls, so no scroll offset
// is added. char_widths_ dates from the last press, which makes on_mouse_down a precondition. A
// mouse left of the text counts as x = 0.
int input_inside_panel::hit_index() const {
    const int x = std::max(mouse::get_position(this).x, 0);
    return std::clamp(input_hit_test(char_widths_, x), 0, model_.length());
}

// ---------------------------------------------------------------- public text operations

void input_inside_panel::set_text(std::string_view utf8) {
    // The old text goes without an event, so listeners see one value_changed for the inserted
    // text. It carries agent 1, while typing and pasting send 0.
    if (model_.select_all()) {
        scroll_to_caret();
        delete_selection(false);
    }
    insert_text(input_utf8_to_utf16(utf8), true, 1);
    // update_width has just switched the caret on after an insertion; this hides it until the next
    // timer tick.
    caret_phase_ = false;
}

void input_inside_panel::set_placeholder(std::string_view utf8, bool show_while_focused) {
    placeholder_ = input_utf8_to_utf16(utf8);
    placeholder_while_focused_ = show_while_focused;
    update();
}

void input_inside_panel::select_all() {
    if (model_.select_all()) scroll_to_caret();
}

// Also false for a password box. Both cut commands delete only after true, so there they change
// nothing.
bool input_inside_panel::copy_text() {
    // With nothing selected the clipboard keeps what the user had put there.
    if (password || model_.selected().empty()) return false;
    return clipboard::set_text(model_.selected());
}

bool input_inside_panel::paste_text() {
    // The clipboard is read before the selection is deleted, so an empty or failed read leaves the
    // text as it was. Replacing a selection raises value_changed for the deletion and again for
    // the insertion.
    const std::optional<std::u16string> read = clipboard::get_text();
    if (!read || read->empty()) return false;
    // The round trip through UTF-8 replaces lone surrogates another program may have left.
    std::u16string text = input_utf8_to_utf16(input_utf16_to_utf8(*read));
    delete_selection(true);
    insert_text(std::move(text), true, 0);
    // update_width lines up the end of a long text with the right edge, which can push the caret
    // out of view. With 100 visible, text 300 wide and the caret at 50, it sets x = -200; this
    // call brings x back to -50.
    scroll_to_caret();
    return true;
}

bool input_inside_panel::undo() {
    if (!model_.undo()) return false;
    after_history_step();
    return true;
}

bool input_inside_panel::redo() {
    if (!model_.redo()) return false;
    after_history_step();
    return true;
}

// Listeners (the palette's search) must see an undone text like a typed one.
void input_inside_panel::after_history_step() {
    scroll_to_caret();
    update_width();
    fire_on_box(event_type::value_changed, 0);
}

// ---------------------------------------------------------------- edits

void input_inside_panel::after_insertion(const text_edit_model::insertion& done, bool notify, event_agent agent) {
    if (!done.inserted) return;
    if (done.cut) beep();
    scroll_to_caret();
    update_width();
    if (notify) fire_on_box(event_type::value_changed, agent);
}

void input_inside_panel::after_erase(bool notify) {
    scroll_to_caret();
    update_width();
    if (notify) fire_on_box(event_type::value_changed, 0);
}

void input_inside_panel::insert_text(std::u16string text, bool notify, event_agent agent) {
    after_insertion(model_.insert(std::move(text)), notify, agent);
}

// Needs an input method, which on_composition checks. Each step replaces the range left by the
// step before, so intermediate forms do not pile up in the text. The box is centred vertically:
// height 30 and text 16 high give y = 7.
void input_inside_panel::update_composition(bool notify) {
    const native_ime& n = input_method()->native();
    composition_.cursor = n.cursor();
    const std::u16string& text = n.composition();
    const text_edit_model::insertion done =
        model_.replace(composition_.start, composition_.length, text, composition_.cursor);
    if (done.inserted) {
        const _vec2<int> size =
            measure_text(std::u16string_view(model_.text()).substr(composition_.start, composition_.length));
        composition_.box = {width_before(composition_.start), static_cast<int>((rect().h - size.y) * 0.5), size.x,
                            size.y};
    }
    after_insertion(done, notify, 0);
}

void input_inside_panel::delete_selection(bool notify) {
    // Read before the deletion clears it. selection() is the anchor minus the caret, so a negative
    // value means the caret stood at the right end and moves left with the deletion; it then needs
    // a second scroll after update_width.
    const bool left_of_caret = model_.selection() < 0;
    if (!model_.delete_selection()) return;
    after_erase(notify);
    if (left_of_caret) scroll_to_caret();
    update();
}

void input_inside_panel::move_caret(int target, bool extend) {
    if (model_.move_caret(target, extend)) {
        scroll_to_caret();
    } else if (!extend) {
        // The caret may stay put and still need a repaint: Left at index 0 has just switched the
        // caret phase on.
        update();
    }
}

// ---------------------------------------------------------------- scrolling

void input_inside_panel::scroll_to_caret() {
    caret_x_ = width_before(static_cast<std::size_t>(model_.caret()));
    ivec4 r = rect();
    // r.x + caret_x_ is the caret's place in the parent. With 100 visible, a caret at 130 and x =
    // 0 gives x = -30; moving it to 20 then gives -10, so x becomes -20. Between the edges nothing
    // scrolls.
    if (r.x + caret_x_ < 0) {
        r.x = -caret_x_;
    } else if (r.x + caret_x_ > home_rect_.w) {
        r.x = home_rect_.w - caret_x_;
    }
    set_panel_rect(r);
    update();
}

// Widens the panel to the text plus spare_room_, and goes back to the home width only when both
// fit inside it, so small edits leave the width alone. With home width 100 and spare room 40, text
// of 70 widens it to 110, text of 65 keeps 110, and text of 50 returns it to 100. Text of 130 puts
// x at -30, showing its end; shorter text that was scrolled left returns to the home x.
void input_inside_panel::update_width() {
    const int a = measure_text(model_.text()).x;
    const int needed = a + spare_room_;
    ivec4 r = rect();
    if (needed > r.w) {
        r.w = needed;
    } else if (needed < home_rect_.w) {
        r.w = home_rect_.w;
    }
    if (a > home_rect_.w) {
        r.x = home_rect_.w - a;
    } else if (a < home_rect_.w && r.x < home_rect_.x) {
        r.x = home_rect_.x;
    }
    set_panel_rect(r);
    caret_phase_ = true;
    update();
}

void input_inside_panel::on_parent_resized(std::uint64_t old_size) {
    const widget* p = parent();
    if (!p) return;
    const _vec2<int> old = unpack_point(old_size);
    const int dw = p->rect().w - old.x, dh = p->rect().h - old.y;
    // The visible area follows the parent by the same difference as the panel, so a panel widened
    // by long text keeps its extra width.
    home_rect_.w += dw;
    home_rect_.h += dh;
    const ivec4 r = rect();
    set_panel_rect({r.x, r.y, r.w + dw, r.h + dh});
}

// ---------------------------------------------------------------- keyboard

void input_inside_panel::on_key_down(std::uint64_t key) {
    const bool shift = shift_down();
    switch (static_cast<int>(key)) {
    case keys::left:
    case keys::right:
        caret_phase_ = true;
        move_caret(key == keys::left ? model_.step_left() : model_.step_right(), shift);
        return;
    case keys::home: move_caret(0, shift); return;
    case keys::end: move_caret(model_.length(), shift); return;
    case keys::del:
        if (model_.selection() != 0) {
            delete_selection(true);
        } else if (model_.caret() < model_.length()) {
            const int caret = model_.caret();
            // The count comes from step_right instead of a fixed 1, so Delete removes just what
            // the Right key would step over. Backspace does the same with step_left.
            if (model_.erase(static_cast<std::size_t>(caret), static_cast<std::size_t>(model_.step_right() - caret))) {
                after_erase(true);
            }
        }
        return;
    case keys::escape: {
        // The text is emptied before the focus leaves, so listeners to focus_lost, and to clicked
        // with commit_on_blur, already read an empty text. An empty box raises no value_changed
        // here.
        select_all();
        delete_selection(true);
        if (window* win = get_window()) win->set_focus(&win->root(), focus_program);
        return;
    }
    default: break;
    }
    if (!ctrl_down()) return;
    switch (static_cast<int>(key)) {
    case 'A': select_all(); break;
    case 'C': copy_text(); break;
    case 'X':
        // The selection goes only once it is safely on the clipboard.
        if (copy_text()) delete_selection(true);
        break;
    case 'V': paste_text(); break;
    case 'Z':
        if (shift) {
            redo();
        } else {
            undo();
        }
        break;
    default: break;
    }
}

void input_inside_panel::on_char(char16_t unit) {
    if (unit == 13) {
        fire_on_box(event_type::clicked, 0);
        return;
    }
    if (unit == 27) {
        fire_on_box(event_type::cancelled, 0);
        return;
    }
    // Ctrl with a letter also arrives as a control character, such as 1 for Ctrl+A; on_key_down
    // has the shortcuts, so nothing is typed here.
    if (ctrl_down()) return;
    // Takes the stored half and clears it, so it can only join the very next unit. D83D then DE00
    // inserts both together; D83D then 'a' inserts just 'a'.
    const char16_t high = std::exchange(pending_high_, 0);
    if (unit == 8) {
        if (model_.selection() != 0) {
            delete_selection(true);
        } else if (model_.caret() > 0) {
            const int from = model_.step_left();
            if (model_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(model_.caret() - from))) {
                after_erase(true);
            }
        }
    } else if (unit == 9) {
        // Tab is navigation, never text.
    } else if (is_high(unit)) {
        pending_high_ = unit;
    } else if (is_low(unit) && !high) {
        // A low half without its high half is no character.
    } else {
        std::u16string text;
        if (high && is_low(unit)) text.push_back(high);
        text.push_back(unit);
        delete_selection(true);
        insert_text(std::move(text), true, 0);
    }
    // Raised after the edit, so listeners read the new text. It also follows a Tab or a lone half
    // that changed nothing.
    fire_on_box(event_type::char_input, 0);
}

// ---------------------------------------------------------------- mouse

void input_inside_panel::on_mouse_down(std::uint64_t button) {
    if (!focused_) return;
    if (button == 2) {
        show_context_menu();
        return;
    }
    if (button != 0) return;
    dragging_ = true;
    caret_phase_ = true;
    model_.clear_selection();
    mouse::capture_widget(*this);
    // Measured once per press and reused by each move of the drag.
    char_widths_ = measure_char_widths(model_.text());
    const int index = hit_index();
    if (index == model_.caret()) {
        update();
    } else {
        // A composition belongs to the place where it began, so it ends before the caret moves
        // away.
        if (ime* im = input_method(); im && im->native().composing()) im->native().end_composition();
        model_.set_caret(index);
        scroll_to_caret();
    }
    drag_anchor_ = model_.caret();
}

void input_inside_panel::on_mouse_move() {
    if (!focused_ || !dragging_) return;
    caret_phase_ = true;
    const int index = hit_index();
    if (index != model_.caret()) {
        // The range is rebuilt from the anchor, so dragging back across it flips the selection.
        // Anchor 3 and index 7 give a selection of -4.
        model_.select_to(drag_anchor_, index);
        scroll_to_caret();
    }
}

void input_inside_panel::on_mouse_up() {
    if (!focused_ || !dragging_) return;
    if (mouse::get_captured_widget() == this) mouse::release_widget(*this);
    dragging_ = false;
}

void input_inside_panel::show_context_menu() {
    window* win = get_window();
    if (!win) return;
    const bool has_selection = model_.selection() != 0;
    context_menu_->enable_item(menu_cut, has_selection && !password);
    context_menu_->enable_item(menu_copy, has_selection && !password);
    context_menu_->enable_item(menu_delete, has_selection);
    context_menu_->enable_item(menu_paste, true);
    context_menu_->enable_item(menu_select_all, true);
    mouse::set_cursor(cursor_arrow);
    // Any result other than a listed command falls through to default and changes nothing.
    const int chosen = context_menu_->show(*win, win->native().to_device(mouse::get_position()));
    mouse::set_cursor(cursor_ibeam);
    switch (chosen) {
    case menu_cut:
        if (copy_text()) delete_selection(true);
        break;
    case menu_copy: copy_text(); break;
    case menu_paste: paste_text(); break;
    case menu_delete: delete_selection(true); break;
    case menu_select_all: select_all(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- focus, timer, input method

void input_inside_panel::on_focus_gained() {
    add_timer(caret_timer, caret_interval_ms, false);
    if (select_on_focus) select_all();
    caret_phase_ = selection_shown_ = focused_ = true;
    update();
    const _vec2<int> p = mouse::get_position(this);
    // Focus can come from the keyboard with the mouse elsewhere, so the cursor changes only when
    // it is over the editor.
    if (p.x >= 0 && p.x <= rect().w && p.y >= 0 && p.y <= rect().h) mouse::set_cursor(cursor_ibeam);
    if (uses_input_method()) {
        if (ime* im = input_method()) {
            int x = 0, y = 0;
            // Each rect is relative to its parent, so the sum up to the root gives the place in
            // the window, with the scrolled x included.
            for (const widget* a = this; a; a = a->parent()) {
                x += a->rect().x;
                y += a->rect().y;
            }
            native_ime& n = im->native();
            n.set_caret_rect({x + 36, y + 3, rect().w, rect().h});
            if (!n.composing()) n.attach_context();
            // Also reads the current keyboard layout, which decides how a composition is drawn.
            n.end_composition();
            n.set_candidate_pos();
        }
    }
    fire_on_box(event_type::focus_gained, 1);
}

void input_inside_panel::on_focus_lost() {
    remove_timer(caret_timer);
    if (uses_input_method()) {
        if (ime* im = input_method()) {
            // The composition ends while the context is still attached.
            if (im->native().composing()) im->native().end_composition();
            im->native().detach_context();
        }
    }
    // A half character must not join the first unit typed after the next focus.
    pending_high_ = 0;
    caret_phase_ = selection_shown_ = focused_ = false;
    update();
    // Agent 1 tells this commit from the one by Enter, which sends 0. It comes before focus_lost.
    if (commit_on_blur) fire_on_box(event_type::clicked, 1);
    fire_on_box(event_type::focus_lost, 1);
}

void input_inside_panel::on_timer() {
    if (!focused_) return;
    caret_phase_ = !caret_phase_;
    update();
}

void input_inside_panel::on_composition(std::uint64_t step) {
    ime* im = input_method();
    if (!im) return;
    // The selection goes first, so begin records the caret where the composed text will stand.
    // Step 1 shows unfinished text without an event; step 2 takes the final text and raises
    // value_changed, and only then ends the composition, whose start and length the update still
    // needs.
    delete_selection(true);
    switch (step) {
    case 0: composition_.begin(static_cast<std::size_t>(model_.caret()), im->native().language()); break;
    case 1: update_composition(false); break;
    case 2:
        update_composition(true);
        composition_.end();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- drawing

void input_inside_panel::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = box_.theme();
    const int w = rect().w, h = rect().h;
    const int selection = model_.selection();

    if (selection_shown_ && selection != 0) {
        // Caret 7 with selection -4 puts the anchor at 3. The block is painted before the text so
        // that the text stays readable on it.
        const int anchor_x = width_before(static_cast<std::size_t>(model_.caret() + selection));
        const int from = std::min(anchor_x, caret_x_), to = std::max(anchor_x, caret_x_);
        d->set_brush_color(t.get_style<vec4>("input_selection_color"));
        d->draw_rect({from, 0, to - from, h});
    }

    const vec4 back = t.get_style<vec4>("default_back_color");
    const vec4 inverse{1 - back.r, 1 - back.g, 1 - back.b, 1.0f};
    if (caret_phase_ && selection == 0 && focused_ && !composition_.hides_caret()) {
        // A 1-unit pen is offset by half a unit: (caret x + 0.5, 0.5) to (caret x + 0.5, h + 0.5).
        d->set_pen_style(pen_style_solid, draw_aliased);
        d->set_pen_color(inverse, 1.0f);
        d->draw_line({caret_x_, 0}, {caret_x_, h});
    }

    if (composition_.shown()) {
        const ivec4& c = composition_.box;
        if (composition_.language == text_composition::language_japanese) {
            d->set_pen_style(pen_style_solid, draw_aliased);
            d->set_pen_color(inverse, 1.0f);
            d->draw_line({c.x, c.y + c.h}, {c.x + c.w, c.y + c.h});
        } else if (composition_.language == text_composition::language_korean) {
            // The block takes the place of a caret and blinks between two colours with the same
            // phase.
            d->set_brush_color(t.get_style<vec4>(caret_phase_ ? "input_ime_cursor_color" : "input_ime_block_color"));
            d->draw_rect(c);
        }
    }

    // Without a selection nothing above has set the font in this pass.
    apply_font();
    const std::u16string& text = model_.text();
    if (text.empty()) {
        if (placeholder_while_focused_ || !focused_) {
            d->set_text_color(t.get_style<vec4>("input_font_default_text_color"));
            d->draw_text({0, 0, w, h}, input_utf16_to_utf8(placeholder_));
        }
    } else {
        d->set_text_color(t.get_style<vec4>(accepts_input() ? "input_font_color" : "input_font_default_text_color"));
        d->draw_text({0, 0, w, h}, input_utf16_to_utf8(text));
    }
}

}  // namespace kdsdk::ui
