#pragma once
// The editing surface of a text field: caret, selection, typing, clipboard, context menu,
// undo and redo, inline input-method composition, horizontal scrolling and a placeholder. It
// lives inside an input_box (its grandparent), reads its style keys from the box's theme and
// raises every event on the box, so users listen to the box only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

// UTF-8 and UTF-16 both ways; ill-formed input (a lone surrogate included) becomes U+FFFD.
std::u16string input_utf8_to_utf16(std::string_view utf8);
std::string input_utf16_to_utf8(std::u16string_view utf16);

// The caret index a click at x (panel units, at least 0) lands on, given the advance width of
// every UTF-16 unit. A unit of width 0 (the second half of a surrogate pair, a mark joined to
// its base) belongs to the cluster before it, so a click never lands inside a cluster.
int input_hit_test(const std::vector<float>& unit_widths, int x);

// The undo history: 20 texts in a ring; the slot at the position always holds the current
// text. Only entries written since the last time the history branched count, so an undo
// never reaches text from a discarded branch.
class undo_ring {
public:
    static constexpr std::uint32_t size = 20;

    void push(const std::u16string& text);
    // The text to show, or null when refused.
    const std::u16string* undo();
    const std::u16string* redo();

    std::uint32_t position() const { return position_; }
    std::uint32_t undo_count() const { return undo_count_; }
    std::uint32_t redo_count() const { return redo_count_; }

private:
    std::array<std::u16string, size> entries_{};
    std::uint32_t position_ = 0;
    // Entries behind the position that are still valid: at most size - 1.
    std::uint32_t undo_count_ = 0;
    std::uint32_t redo_count_ = 0;
};

class ime;

class input_inside_panel : public widget {
public:
    enum filter : int { filter_any = 0, filter_decimal = 1, filter_hexadecimal = 2 };
    enum language_class : int { language_other = 0, language_japanese = 1, language_korean = 2 };
    // The context menu's item ids.
    enum menu_id : int { menu_cut = 0, menu_copy = 1, menu_paste = 2, menu_delete = 3, menu_separator = 4,
                         menu_select_all = 5 };

    input_inside_panel();
    ~input_inside_panel() override;

    // Replaces the text (value_changed with agent 1) and puts the caret at its end.
    void set_text(std::string_view utf8);
    void set_placeholder(std::string_view utf8, bool show_while_focused);
    std::string get_text() const { return input_utf16_to_utf8(text_); }
    std::string get_selected_text() const;

    const std::u16string& text() const { return text_; }
    int caret() const { return caret_; }
    // Signed: the selection runs from the caret to caret + selection.
    int selection() const { return selection_; }
    int caret_x() const { return caret_x_; }
    bool caret_phase() const { return caret_phase_; }
    bool focused() const { return focused_; }
    bool dragging() const { return dragging_; }
    const ivec4& home_rect() const { return home_rect_; }
    int spare_room() const { return spare_room_; }
    int composition_start() const { return static_cast<int>(composition_start_); }
    int composition_length() const { return static_cast<int>(composition_length_); }
    const ivec4& composition_box() const { return composition_box_; }
    int language() const { return language_; }
    const undo_ring& history() const { return undo_; }
    popup_menu& context_menu() { return *context_menu_; }

    // Options. The system keeps the defaults of all but the maximum length, which callers set
    // right after set_text; -1 (any negative value) means unlimited.
    int character_filter = filter_any;
    bool password = false;
    bool select_on_focus = false;
    bool commit_on_blur = false;
    std::int64_t maximum_length = -1;

    // The operations behind the keys and the menu, for callers and tests.
    void select_all();
    // False when nothing was placed (no selection, a password field, the clipboard refused).
    bool copy_text();
    // False when the clipboard could not be opened or held no text; nothing changes then.
    bool paste_text();
    bool undo();
    bool redo();
    void scroll_to_caret();
    void update_width();

private:
    void on_create();
    void on_parent_resized(std::uint64_t old_size);
    void on_key_down(std::uint64_t key);
    void on_char(char16_t unit);
    void on_mouse_down(std::uint64_t button);
    void on_mouse_move();
    void on_mouse_up();
    void on_focus_gained();
    void on_focus_lost();
    void on_timer();
    void on_composition(std::uint64_t step);
    void show_context_menu();
    void draw();

    void insert_text(std::u16string text, bool composing, bool notify, event_agent agent);
    void erase_text(std::size_t index, std::size_t count, bool notify);
    void delete_selection(bool notify);
    void push_undo();
    void after_history_step(const std::u16string& text);

    // The box that owns this panel (the grandparent), or the panel itself when it stands alone.
    widget& box();
    const ui::theme& style() const;
    void fire_on_box(event_type type, event_agent agent);
    // Sets the input font on the window's drawer; false without a drawer.
    bool apply_font();
    _vec2<int> measure_text(std::u16string_view text);
    std::vector<float> measure_char_widths(std::u16string_view text);
    int width_before(std::size_t index);
    // The UTF-16 units a step left (or right) of the index crosses: 2 over a surrogate pair.
    std::u16string_view selected_units() const;
    int step_left(int index) const;
    int step_right(int index) const;
    int hit_index() const;
    ime* input_method();
    bool uses_input_method() const { return character_filter == filter_any && !password; }
    void set_panel_rect(const ivec4& r);

    int spare_room_ = 10;
    std::size_t composition_start_ = 0;
    std::size_t composition_length_ = 0;
    int composition_cursor_ = 0;
    ivec4 composition_box_;
    int language_ = language_other;
    std::u16string placeholder_;
    bool placeholder_while_focused_ = false;
    std::u16string text_;
    bool caret_phase_ = false;
    bool selection_shown_ = false;
    bool focused_ = false;
    int caret_x_ = 0;
    int caret_ = 0;
    int selection_ = 0;
    int drag_anchor_ = 0;
    ivec4 home_rect_;
    bool dragging_ = false;
    std::vector<float> char_widths_;
    undo_ring undo_;
    std::unique_ptr<popup_menu> context_menu_;
    // A typed high surrogate waits for its low half, so a pair is inserted (or refused) whole.
    char16_t pending_high_ = 0;
    bool wired_ = false;
};

}  // namespace kdsdk::ui
