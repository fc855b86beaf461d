#pragma once
// The editing state of a single-line text field, with no window behind it: the text (UTF-16,
// never holding CR or LF), the caret, a signed selection, the character filter, the maximum
// length and the undo history. The field's view (input_inside_panel) turns input into these
// operations and measures, scrolls, draws and notifies around them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kdsdk::ui {

// UTF-8 and UTF-16 both ways, as kdsdk::utf8_to_utf16 and utf16_to_utf8: ill-formed input
// (a lone surrogate included) becomes U+FFFD.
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

class text_edit_model {
public:
    enum filter : int { filter_any = 0, filter_decimal = 1, filter_hexadecimal = 2 };

    // What an insertion did: whether it went in (a filter may refuse it whole) and whether the
    // maximum length cut it short (the field beeps then).
    struct insertion {
        bool inserted = false;
        bool cut = false;
    };

    // Options. The system keeps the default filter; callers set the maximum length right
    // after setting the text; -1 (any negative value) means unlimited.
    int character_filter = filter_any;
    std::int64_t maximum_length = -1;

    const std::u16string& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    int caret() const { return caret_; }
    // Signed: the selection runs from the caret to caret + selection.
    int selection() const { return selection_; }
    std::u16string_view selected() const;
    const undo_ring& history() const { return undo_; }

    // At the caret, CR and LF removed; the selection is left alone (callers delete it first).
    // Every change is an undo step.
    insertion insert(std::u16string text);
    // Replaces [start, start + count) (an open input-method composition) with the text and
    // puts the caret `cursor` units into it. The replaced units do not count against the
    // maximum length. Sets count to the new length of the range.
    // Start and count are first clamped into the text.
    insertion replace(std::size_t& start, std::size_t& count, std::u16string text, int cursor);
    // Up to count units at index; a caret after index moves left with them. False (and no
    // change) for an index beyond the text.
    bool erase(std::size_t index, std::size_t count);
    // False when nothing was selected.
    bool delete_selection();

    // Moves the caret to `target`; with extend the selection grows or shrinks from its fixed
    // end, without it the selection collapses. False when the caret stays where it is (the
    // selection still collapses without extend).
    bool move_caret(int target, bool extend);
    // The caret indexes one step left and right of the caret (the caret itself at either end
    // of the text): a surrogate pair is one step.
    int step_left() const;
    int step_right() const;
    // Caret at the end, everything selected; false for an empty text.
    bool select_all();
    // The caret at index (clamped into the text) with the selection reaching back to anchor.
    void select_to(int anchor, int index);
    void set_caret(int index);
    void clear_selection() { selection_ = 0; }

    // Steps through the history: the caret goes to the end and the selection is cleared.
    // False when refused.
    bool undo();
    bool redo();

private:
    bool passes_filter(const std::u16string& text) const;
    insertion fit(std::u16string& text, std::size_t replaced) const;
    void take_history(const std::u16string& text);

    std::u16string text_;
    int caret_ = 0;
    int selection_ = 0;
    undo_ring undo_;
};

}  // namespace kdsdk::ui
