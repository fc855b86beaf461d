#include "kdsdk/ui/widgets/input_inside_panel.h"

#include <algorithm>
#include <utility>

#include "kdsdk/detail/utf8_codec.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/ime.h"
#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// Windows virtual-key codes the editor handles.
enum : int {
    vk_escape = 0x1B,
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_right = 0x27,
    vk_delete = 0x2E,
    vk_a = 0x41,
    vk_c = 0x43,
    vk_v = 0x56,
    vk_x = 0x58,
    vk_z = 0x5A,
};

constexpr std::uint32_t caret_timer = 1;
constexpr std::uint32_t caret_interval_ms = 500;

// Primary languages of a keyboard layout's language identifier (its low ten bits).
constexpr std::uint16_t primary_japanese = 0x11;
constexpr std::uint16_t primary_korean = 0x12;

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool ctrl_down() { return keyboard::is_key_down(keyboard::any_ctrl); }
bool shift_down() { return keyboard::is_key_down(keyboard::any_shift); }

// The system's MulDiv: the product over the divisor, rounded half away from zero.
int mul_div(int v, int num, int den) {
    if (den == 0) return v;
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

bool all_of_filter(const std::u16string& text, int filter) {
    auto decimal = [](char16_t u) { return u >= u'0' && u <= u'9'; };
    auto hexadecimal = [&](char16_t u) { return decimal(u) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'); };
    switch (filter) {
    case input_inside_panel::filter_decimal: return std::all_of(text.begin(), text.end(), decimal);
    case input_inside_panel::filter_hexadecimal: return std::all_of(text.begin(), text.end(), hexadecimal);
    default: return true;
    }
}

}  // namespace

// ---------------------------------------------------------------- text conversion

std::u16string input_utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t c : detail::utf8_to_utf32(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string input_utf16_to_utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        char32_t c = u;
        if (is_high(u) && i + 1 < utf16.size() && is_low(utf16[i + 1])) {
            c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (is_high(u) || is_low(u)) {
            c = detail::replacement_character;
        }
        detail::append_utf8(out, c);
    }
    return out;
}

// ---------------------------------------------------------------- hit test

int input_hit_test(const std::vector<float>& widths, int x) {
    const std::size_t n = widths.size();
    float left = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i + 1;
        float width = widths[i];
        while (j < n && widths[j] == 0.0f) ++j;
        const float right = left + width;
        if (static_cast<int>(right + 0.5f) >= x) {
            return static_cast<int>(static_cast<float>(x) - left < width / 2 ? i : j);
        }
        left = right;
        i = j;
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------- undo ring

void undo_ring::push(const std::u16string& text) {
    ++position_;
    entries_[position_ % size] = text;
    undo_count_ = std::min(undo_count_ + 1, size - 1);
    redo_count_ = 0;
}

const std::u16string* undo_ring::undo() {
    if (position_ == 0 || undo_count_ == 0) return nullptr;
    --position_;
    --undo_count_;
    ++redo_count_;
    return &entries_[position_ % size];
}

const std::u16string* undo_ring::redo() {
    if (redo_count_ == 0) return nullptr;
    ++position_;
    --redo_count_;
    ++undo_count_;
    return &entries_[position_ % size];
}

// ---------------------------------------------------------------- panel

input_inside_panel::input_inside_panel() : context_menu_(popup_menu::create()) {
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
    home_rect_ = rect();
    spare_room_ = 2 * rect().h;
    if (wired_) return;
    wired_ = true;
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::parent_resized, [this](const event_info& e) { on_parent_resized(e.parameter); });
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

widget& input_inside_panel::box() {
    widget* p = parent();
    widget* g = p ? p->parent() : nullptr;
    return g ? *g : *this;
}

const ui::theme& input_inside_panel::style() const {
    const widget* p = parent();
    const widget* g = p ? p->parent() : nullptr;
    return g ? g->theme() : theme();
}

void input_inside_panel::fire_on_box(event_type type, event_agent agent) {
    event_manager::instance()->fire_event(&box(), type, event_state_done, agent, 0);
}

bool input_inside_panel::apply_font() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return false;
    const ui::theme& t = style();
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
    positions.resize(text.size(), 0.0f);
    return positions;
}

int input_inside_panel::width_before(std::size_t index) {
    return measure_text(std::u16string_view(text_).substr(0, std::min(index, text_.size()))).x;
}

int input_inside_panel::step_left(int index) const {
    if (index >= 2 && is_low(text_[index - 1]) && is_high(text_[index - 2])) return 2;
    return 1;
}

int input_inside_panel::step_right(int index) const {
    const auto i = static_cast<std::size_t>(index);
    if (i + 1 < text_.size() && is_high(text_[i]) && is_low(text_[i + 1])) return 2;
    return 1;
}

ime* input_inside_panel::input_method() {
    window* win = get_window();
    return win ? win->input_method() : nullptr;
}

void input_inside_panel::set_panel_rect(const ivec4& r) {
    if (!(r == rect())) set_rect(r);
}

int input_inside_panel::hit_index() const {
    const int x = std::max(mouse::get_position(this).x, 0);
    return std::clamp(input_hit_test(char_widths_, x), 0, static_cast<int>(text_.size()));
}

// ---------------------------------------------------------------- public text operations

void input_inside_panel::set_text(std::string_view utf8) {
    if (!text_.empty()) {
        select_all();
        delete_selection(false);
    }
    insert_text(input_utf8_to_utf16(utf8), false, true, 1);
    caret_phase_ = false;
}

void input_inside_panel::set_placeholder(std::string_view utf8, bool show_while_focused) {
    placeholder_ = input_utf8_to_utf16(utf8);
    placeholder_while_focused_ = show_while_focused;
    update();
}

std::u16string_view input_inside_panel::selected_units() const {
    const int length = static_cast<int>(text_.size());
    const int a = std::clamp(std::min(caret_, caret_ + selection_), 0, length);
    const int b = std::clamp(std::max(caret_, caret_ + selection_), 0, length);
    return std::u16string_view(text_).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

std::string input_inside_panel::get_selected_text() const { return input_utf16_to_utf8(selected_units()); }

void input_inside_panel::select_all() {
    if (text_.empty()) return;
    caret_ = static_cast<int>(text_.size());
    selection_ = -caret_;
    scroll_to_caret();
}

bool input_inside_panel::copy_text() {
    // With nothing selected the clipboard keeps what the user had put there.
    if (password || selected_units().empty()) return false;
    return clipboard::set_text(selected_units());
}

bool input_inside_panel::paste_text() {
    const std::optional<std::u16string> read = clipboard::get_text();
    if (!read || read->empty()) return false;
    // The round trip through UTF-8 replaces lone surrogates another program may have left.
    std::u16string text = input_utf8_to_utf16(input_utf16_to_utf8(*read));
    delete_selection(true);
    insert_text(std::move(text), false, true, 0);
    scroll_to_caret();
    return true;
}

// ---------------------------------------------------------------- editing core

void input_inside_panel::insert_text(std::u16string text, bool composing, bool notify, event_agent agent) {
    std::erase(text, u'\r');
    std::erase(text, u'\n');
    if (!all_of_filter(text, character_filter)) return;

    if (composing) {
        composition_start_ = std::min(composition_start_, text_.size());
        composition_length_ = std::min(composition_length_, text_.size() - composition_start_);
    }
    if (maximum_length >= 0) {
        // Signed, and the open composition is being replaced, so it does not count: a text
        // already longer than its limit leaves no room instead of unlimited room.
        const std::int64_t kept =
            static_cast<std::int64_t>(text_.size()) - (composing ? static_cast<std::int64_t>(composition_length_) : 0);
        const std::int64_t room = std::max<std::int64_t>(0, maximum_length - kept);
        if (static_cast<std::int64_t>(text.size()) > room) {
            auto n = static_cast<std::size_t>(room);
            // Never keep half of a surrogate pair.
            if (n > 0 && is_high(text[n - 1])) --n;
            text.resize(n);
            beep();
        }
    }

    if (composing) {
        text_.replace(composition_start_, composition_length_, text);
        composition_length_ = text.size();
        caret_ = static_cast<int>(std::min(composition_start_ + static_cast<std::size_t>(std::max(composition_cursor_, 0)),
                                           composition_start_ + composition_length_));
        const _vec2<int> size = measure_text(text);
        composition_box_ = {width_before(composition_start_), static_cast<int>((rect().h - size.y) * 0.5), size.x,
                            size.y};
    } else {
        caret_ = std::clamp(caret_, 0, static_cast<int>(text_.size()));
        if (text_.empty()) {
            text_ = text;
        } else {
            text_.insert(static_cast<std::size_t>(caret_), text);
        }
        caret_ += static_cast<int>(text.size());
    }
    scroll_to_caret();
    update_width();
    push_undo();
    if (notify) fire_on_box(event_type::value_changed, agent);
}

void input_inside_panel::erase_text(std::size_t index, std::size_t count, bool notify) {
    if (index > text_.size()) return;
    count = std::min(count, text_.size() - index);
    text_.erase(index, count);
    if (caret_ > static_cast<int>(index)) caret_ = std::max(caret_ - static_cast<int>(count), static_cast<int>(index));
    scroll_to_caret();
    update_width();
    push_undo();
    if (notify) fire_on_box(event_type::value_changed, 0);
}

void input_inside_panel::delete_selection(bool notify) {
    if (selection_ == 0) return;
    const int s = selection_;
    selection_ = 0;
    if (s < 0) {
        erase_text(static_cast<std::size_t>(caret_ + s), static_cast<std::size_t>(-s), notify);
        scroll_to_caret();
    } else {
        erase_text(static_cast<std::size_t>(caret_), static_cast<std::size_t>(s), notify);
    }
    update();
}

void input_inside_panel::push_undo() { undo_.push(text_); }

bool input_inside_panel::undo() {
    const std::u16string* text = undo_.undo();
    if (!text) return false;
    after_history_step(*text);
    return true;
}

bool input_inside_panel::redo() {
    const std::u16string* text = undo_.redo();
    if (!text) return false;
    after_history_step(*text);
    return true;
}

// Listeners (the palette's search) must see an undone text like a typed one.
void input_inside_panel::after_history_step(const std::u16string& text) {
    text_ = text;
    caret_ = static_cast<int>(text_.size());
    selection_ = 0;
    scroll_to_caret();
    update_width();
    fire_on_box(event_type::value_changed, 0);
}

// ---------------------------------------------------------------- scrolling

void input_inside_panel::scroll_to_caret() {
    caret_x_ = width_before(static_cast<std::size_t>(caret_));
    ivec4 r = rect();
    if (r.x + caret_x_ < 0) {
        r.x = -caret_x_;
    } else if (r.x + caret_x_ > home_rect_.w) {
        r.x = home_rect_.w - caret_x_;
    }
    set_panel_rect(r);
    update();
}

void input_inside_panel::update_width() {
    const int a = measure_text(text_).x;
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
    home_rect_.w += dw;
    home_rect_.h += dh;
    const ivec4 r = rect();
    set_panel_rect({r.x, r.y, r.w + dw, r.h + dh});
}

// ---------------------------------------------------------------- keyboard

void input_inside_panel::on_key_down(std::uint64_t key) {
    const bool shift = shift_down();
    const int length = static_cast<int>(text_.size());
    switch (static_cast<int>(key)) {
    case vk_left:
        caret_phase_ = true;
        if (caret_ > 0) {
            const int step = step_left(caret_);
            selection_ = shift ? selection_ + step : 0;
            caret_ -= step;
            scroll_to_caret();
        } else if (!shift) {
            selection_ = 0;
            update();
        }
        return;
    case vk_right:
        caret_phase_ = true;
        if (caret_ < length) {
            const int step = step_right(caret_);
            selection_ = shift ? selection_ - step : 0;
            caret_ += step;
            scroll_to_caret();
        } else if (!shift) {
            selection_ = 0;
            update();
        }
        return;
    case vk_home:
        if (caret_ > 0) {
            selection_ = shift ? selection_ + caret_ : 0;
            caret_ = 0;
            scroll_to_caret();
        } else if (!shift) {
            selection_ = 0;
            update();
        }
        return;
    case vk_end:
        if (caret_ < length) {
            selection_ = shift ? selection_ + caret_ - length : 0;
            caret_ = length;
            scroll_to_caret();
        } else if (!shift) {
            selection_ = 0;
            update();
        }
        return;
    case vk_delete:
        if (selection_ != 0) {
            delete_selection(true);
        } else if (caret_ < length) {
            erase_text(static_cast<std::size_t>(caret_), static_cast<std::size_t>(step_right(caret_)), true);
        }
        return;
    case vk_escape: {
        select_all();
        delete_selection(true);
        if (window* win = get_window()) win->set_focus(&win->root(), focus_program);
        return;
    }
    default:
        break;
    }
    if (!ctrl_down()) return;
    switch (static_cast<int>(key)) {
    case vk_a: select_all(); break;
    case vk_c: copy_text(); break;
    case vk_x:
        // The selection goes only once it is safely on the clipboard.
        if (copy_text()) delete_selection(true);
        break;
    case vk_v: paste_text(); break;
    case vk_z:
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
    if (ctrl_down()) return;
    const char16_t high = std::exchange(pending_high_, 0);
    if (unit == 8) {
        if (selection_ != 0) {
            delete_selection(true);
        } else if (caret_ > 0) {
            const int step = step_left(caret_);
            erase_text(static_cast<std::size_t>(caret_ - step), static_cast<std::size_t>(step), true);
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
        insert_text(std::move(text), false, true, 0);
    }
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
    selection_ = 0;
    mouse::capture_widget(*this);
    char_widths_ = measure_char_widths(text_);
    const int index = hit_index();
    if (index == caret_) {
        update();
    } else {
        if (ime* im = input_method(); im && im->native().composing()) im->native().end_composition();
        caret_ = std::min(index, static_cast<int>(text_.size()));
        scroll_to_caret();
    }
    drag_anchor_ = caret_;
}

void input_inside_panel::on_mouse_move() {
    if (!focused_ || !dragging_) return;
    caret_phase_ = true;
    const int index = hit_index();
    if (index != caret_) {
        caret_ = index;
        selection_ = drag_anchor_ - index;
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
    const bool has_selection = selection_ != 0;
    context_menu_->enable_item(menu_cut, has_selection && !password);
    context_menu_->enable_item(menu_copy, has_selection && !password);
    context_menu_->enable_item(menu_delete, has_selection);
    context_menu_->enable_item(menu_paste, true);
    context_menu_->enable_item(menu_select_all, true);
    mouse::set_cursor(cursor_arrow);
    const _vec2<int> at = mouse::get_position();
    const int chosen =
        context_menu_->show(*win, {mul_div(at.x, win->native().dpi_x(), 96), mul_div(at.y, win->native().dpi_y(), 96)});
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
    if (select_on_focus && !text_.empty()) select_all();
    caret_phase_ = selection_shown_ = focused_ = true;
    update();
    const _vec2<int> p = mouse::get_position(this);
    if (p.x >= 0 && p.x <= rect().w && p.y >= 0 && p.y <= rect().h) mouse::set_cursor(cursor_ibeam);
    if (uses_input_method()) {
        if (ime* im = input_method()) {
            int x = 0, y = 0;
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
            if (im->native().composing()) im->native().end_composition();
            im->native().detach_context();
        }
    }
    pending_high_ = 0;
    caret_phase_ = selection_shown_ = focused_ = false;
    update();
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
    const native_ime& n = im->native();
    delete_selection(true);
    switch (step) {
    case 0: {
        composition_start_ = static_cast<std::size_t>(std::clamp(caret_, 0, static_cast<int>(text_.size())));
        composition_length_ = 0;
        composition_cursor_ = 0;
        const std::uint16_t primary = n.language() & 0x3FF;
        language_ = primary == primary_japanese ? language_japanese
                    : primary == primary_korean ? language_korean
                                                : language_other;
        break;
    }
    case 1:
        composition_cursor_ = n.cursor();
        insert_text(n.composition(), true, false, 0);
        break;
    case 2:
        composition_cursor_ = n.cursor();
        insert_text(n.composition(), true, true, 0);
        composition_start_ = composition_length_ = 0;
        composition_cursor_ = 0;
        language_ = language_other;
        composition_box_ = {};
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- drawing

void input_inside_panel::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = style();
    const int w = rect().w, h = rect().h;

    if (selection_shown_ && selection_ != 0) {
        const int anchor_x = width_before(static_cast<std::size_t>(caret_ + selection_));
        const int from = std::min(anchor_x, caret_x_), to = std::max(anchor_x, caret_x_);
        d->set_brush_color(t.get_style<vec4>("input_selection_color"));
        d->draw_rect({from, 0, to - from, h});
    }

    const vec4 back = t.get_style<vec4>("default_back_color");
    const vec4 inverse{1 - back.r, 1 - back.g, 1 - back.b, 1.0f};
    const bool korean_block = language_ == language_korean && composition_length_ > 0;
    if (caret_phase_ && selection_ == 0 && focused_ && !korean_block) {
        // A 1-unit pen is offset by half a unit: (caret x + 0.5, 0.5) to (caret x + 0.5, h + 0.5).
        d->set_pen_style(pen_style_solid, draw_aliased);
        d->set_pen_color(inverse, 1.0f);
        d->draw_line({caret_x_, 0}, {caret_x_, h});
    }

    if (composition_length_ > 0) {
        const ivec4& c = composition_box_;
        if (language_ == language_japanese) {
            d->set_pen_style(pen_style_solid, draw_aliased);
            d->set_pen_color(inverse, 1.0f);
            d->draw_line({c.x, c.y + c.h}, {c.x + c.w, c.y + c.h});
        } else if (language_ == language_korean) {
            d->set_brush_color(t.get_style<vec4>(caret_phase_ ? "input_ime_cursor_color" : "input_ime_block_color"));
            d->draw_rect(c);
        }
    }

    apply_font();
    if (text_.empty()) {
        if (placeholder_while_focused_ || !focused_) {
            d->set_text_color(t.get_style<vec4>("input_font_default_text_color"));
            d->draw_text({0, 0, w, h}, input_utf16_to_utf8(placeholder_));
        }
    } else {
        d->set_text_color(t.get_style<vec4>(accepts_input() ? "input_font_color" : "input_font_default_text_color"));
        d->draw_text({0, 0, w, h}, input_utf16_to_utf8(text_));
    }
}

}  // namespace kdsdk::ui
