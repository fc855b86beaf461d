#pragma once
// The editing surface of a text field, as a thin view: it draws its editing model (text,
// caret, selection, undo) and its input-method composition, and turns keys, characters,
// mouse, clipboard, context menu and focus into model operations, scrolling itself inside
// the clipping panel of its box. It reads its style keys from its box's theme and raises
// every event on the box, so users listen to the box only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/text_composition.h"
#include "kdsdk/ui/widgets/text_edit_model.h"

namespace kdsdk::ui {

class ime;
class input_box;

class input_inside_panel : public widget {
public:
    // The context menu's item ids.
    enum menu_id : int {
        menu_cut = 0,
        menu_copy = 1,
        menu_paste = 2,
        menu_delete = 3,
        menu_separator = 4,
        menu_select_all = 5
    };

    // The box that owns the panel: its theme holds the styles, its events are the panel's.
    explicit input_inside_panel(input_box& owner);
    ~input_inside_panel() override;

    // Replaces the text (value_changed with agent 1) and puts the caret at its end.
    void set_text(std::string_view utf8);
    void set_placeholder(std::string_view utf8, bool show_while_focused);
    std::string get_text() const { return input_utf16_to_utf8(model_.text()); }
    std::string get_selected_text() const { return input_utf16_to_utf8(model_.selected()); }

    // The editing state; its options (character filter, maximum length) are set on it.
    text_edit_model& model() { return model_; }
    const text_edit_model& model() const { return model_; }
    const std::u16string& text() const { return model_.text(); }
    int caret() const { return model_.caret(); }
    int selection() const { return model_.selection(); }
    const undo_ring& history() const { return model_.history(); }
    int caret_x() const { return caret_x_; }
    bool caret_phase() const { return caret_phase_; }
    bool focused() const { return focused_; }
    bool dragging() const { return dragging_; }
    const ivec4& home_rect() const { return home_rect_; }
    int spare_room() const { return spare_room_; }
    int composition_start() const { return static_cast<int>(composition_.start); }
    int composition_length() const { return static_cast<int>(composition_.length); }
    const ivec4& composition_box() const { return composition_.box; }
    text_composition::language_class language() const { return composition_.language; }
    popup_menu& context_menu() { return *context_menu_; }

    // Options the system keeps at their defaults.
    bool password = false;
    bool select_on_focus = false;
    bool commit_on_blur = false;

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

    // The view's share of every edit: scroll, width, beep, notification.
    void after_insertion(const text_edit_model::insertion& done, bool notify, event_agent agent);
    void after_erase(bool notify);
    void insert_text(std::u16string text, bool notify, event_agent agent);
    void update_composition(bool notify);
    void delete_selection(bool notify);
    void move_caret(int target, bool extend);
    void after_history_step();

    void fire_on_box(event_type type, event_agent agent);
    // Sets the input font on the window's drawer; false without a drawer.
    bool apply_font();
    _vec2<int> measure_text(std::u16string_view text);
    std::vector<float> measure_char_widths(std::u16string_view text);
    int width_before(std::size_t index);
    int hit_index() const;
    ime* input_method();
    bool uses_input_method() const { return model_.character_filter == text_edit_model::filter_any && !password; }
    void set_panel_rect(const ivec4& r);

    input_box& box_;
    text_edit_model model_;
    text_composition composition_;
    int spare_room_ = 10;
    std::u16string placeholder_;
    bool placeholder_while_focused_ = false;
    bool caret_phase_ = false;
    bool selection_shown_ = false;
    bool focused_ = false;
    int caret_x_ = 0;
    int drag_anchor_ = 0;
    ivec4 home_rect_;
    bool dragging_ = false;
    std::vector<float> char_widths_;
    std::unique_ptr<popup_menu> context_menu_;
    // A typed high surrogate waits for its low half, so a pair is inserted (or refused) whole.
    char16_t pending_high_ = 0;
    bool wired_ = false;
};

}  // namespace kdsdk::ui
