/*
 * Edits one line of UTF-16 text by index and records each result as a whole-text snapshot. insert
 * and replace pass their text through fit, which strips, filters and shortens it, before splicing
 * it in; these two and erase then push the new text onto the undo ring. undo and redo copy a
 * snapshot back without pushing, which keeps the other entries reachable. The selection is an
 * offset from the caret, so code that moves the caret while keeping the fixed end must recompute
 * the offset too.
 */
#include "kdsdk/ui/widgets/text_edit_model.h"

#include <algorithm>
#include <utility>

#include "kdsdk/text.h"

namespace kdsdk::ui {

namespace {

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// ---------------------------------------------------------------- text conversion

std::u16string input_utf8_to_utf16(std::string_view utf8) { return utf8_to_utf16(utf8); }

std::string input_utf16_to_utf8(std::u16string_view utf16) { return utf16_to_utf8(utf16); }

// ---------------------------------------------------------------- hit test

int input_hit_test(const std::vector<float>& widths, int x) {
    // Walks cluster by cluster, i at the first unit and j just past the last. With widths {10, 0,
    // 8}, x = 4 lies in the left half of the first cluster and gives 0, x = 6 gives 2, and an x
    // beyond the last cluster gives 3.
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
    // Advances before writing, so the first push fills slot 1 and slot 0 keeps the empty text that
    // undo can return to.
    ++position_;
    entries_[position_ % size] = text;
    // One of the 20 slots holds the current text, leaving 19 to go back to. At position 25 the
    // oldest one left is position 6.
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

// ---------------------------------------------------------------- editing

std::u16string_view text_edit_model::selected() const {
    // Caret 5 with selection -3 gives [2, 5). Both ends are clamped because set_caret and insert
    // leave the selection offset as it was.
    const int a = std::clamp(std::min(caret_, caret_ + selection_), 0, length());
    const int b = std::clamp(std::max(caret_, caret_ + selection_), 0, length());
    return std::u16string_view(text_).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

bool text_edit_model::passes_filter(const std::u16string& text) const {
    auto decimal = [](char16_t u) { return u >= u'0' && u <= u'9'; };
    auto hexadecimal = [&](char16_t u) { return decimal(u) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'); };
    switch (character_filter) {
    case filter_decimal: return std::all_of(text.begin(), text.end(), decimal);
    case filter_hexadecimal: return std::all_of(text.begin(), text.end(), hexadecimal);
    default: return true;
    }
}

// Line breaks out, the filter, then the room left under the maximum length.
text_edit_model::insertion text_edit_model::fit(std::u16string& text, std::size_t replaced) const {
    // Breaks go before the filter runs, so "12\n" passes the decimal filter. Text left empty
    // passes every filter and still counts as inserted.
    std::erase(text, u'\r');
    std::erase(text, u'\n');
    insertion result;
    if (!passes_filter(text)) return result;
    result.inserted = true;
    if (maximum_length >= 0) {
        // Signed, and the replaced units do not count: a text already longer than its limit
        // leaves no room instead of unlimited room.
        const std::int64_t kept = static_cast<std::int64_t>(text_.size()) - static_cast<std::int64_t>(replaced);
        // With a maximum of 10, 8 units of text and 3 of them replaced, 5 are kept and 5 more fit.
        const std::int64_t room = std::max<std::int64_t>(0, maximum_length - kept);
        if (static_cast<std::int64_t>(text.size()) > room) {
            auto n = static_cast<std::size_t>(room);
            // Never keep half of a surrogate pair.
            if (n > 0 && is_high(text[n - 1])) --n;
            text.resize(n);
            result.cut = true;
        }
    }
    return result;
}

text_edit_model::insertion text_edit_model::insert(std::u16string text) {
    const insertion result = fit(text, 0);
    if (!result.inserted) return result;
    caret_ = std::clamp(caret_, 0, length());
    text_.insert(static_cast<std::size_t>(caret_), text);
    caret_ += static_cast<int>(text.size());
    undo_.push(text_);
    return result;
}

text_edit_model::insertion text_edit_model::replace(std::size_t& start, std::size_t& count, std::u16string text,
                                                    int cursor) {
    start = std::min(start, text_.size());
    // Needs start clamped first, or the unsigned subtraction would wrap around.
    count = std::min(count, text_.size() - start);
    const insertion result = fit(text, count);
    if (!result.inserted) return result;
    text_.replace(start, count, text);
    count = text.size();
    // Uses the new count, so a cursor beyond the inserted text stops at its end; a negative one
    // stops at start.
    caret_ = static_cast<int>(std::min(start + static_cast<std::size_t>(std::max(cursor, 0)), start + count));
    undo_.push(text_);
    return result;
}

bool text_edit_model::erase(std::size_t index, std::size_t count) {
    if (index > text_.size()) return false;
    count = std::min(count, text_.size() - index);
    text_.erase(index, count);
    // A caret inside the erased range lands on index: caret 7 with 4 units erased at 5 gives
    // max(3, 5) = 5.
    if (caret_ > static_cast<int>(index)) caret_ = std::max(caret_ - static_cast<int>(count), static_cast<int>(index));
    undo_.push(text_);
    return true;
}

bool text_edit_model::delete_selection() {
    if (selection_ == 0) return false;
    // For a backward selection erase also moves the caret: caret 7 with selection -3 erases [4, 7)
    // and leaves the caret at 4.
    const int s = std::exchange(selection_, 0);
    if (s < 0) {
        erase(static_cast<std::size_t>(caret_ + s), static_cast<std::size_t>(-s));
    } else {
        erase(static_cast<std::size_t>(caret_), static_cast<std::size_t>(s));
    }
    return true;
}

bool text_edit_model::move_caret(int target, bool extend) {
    target = std::clamp(target, 0, length());
    if (target == caret_) {
        if (!extend) selection_ = 0;
        return false;
    }
    // selection_ + caret_ is the fixed end, so this must read the old caret. From caret 5 with
    // selection -3, extending to 1 gives 2 - 1 = 1.
    selection_ = extend ? selection_ + caret_ - target : 0;
    caret_ = target;
    return true;
}

int text_edit_model::step_left() const {
    if (caret_ <= 0) return 0;
    const auto i = static_cast<std::size_t>(caret_);
    // Only a complete pair is stepped over as two units; a lone surrogate counts as one.
    if (i >= 2 && is_low(text_[i - 1]) && is_high(text_[i - 2])) return caret_ - 2;
    return caret_ - 1;
}

int text_edit_model::step_right() const {
    if (caret_ >= length()) return length();
    const auto i = static_cast<std::size_t>(caret_);
    if (i + 1 < text_.size() && is_high(text_[i]) && is_low(text_[i + 1])) return caret_ + 2;
    return caret_ + 1;
}

bool text_edit_model::select_all() {
    if (text_.empty()) return false;
    caret_ = length();
    selection_ = -caret_;
    return true;
}

void text_edit_model::select_to(int anchor, int index) {
    caret_ = std::clamp(index, 0, length());
    // Measured from the clamped caret, so the fixed end stays at anchor even when index lies
    // outside the text.
    selection_ = anchor - caret_;
}

void text_edit_model::set_caret(int index) { caret_ = std::clamp(index, 0, length()); }

bool text_edit_model::undo() {
    const std::u16string* text = undo_.undo();
    if (!text) return false;
    take_history(*text);
    return true;
}

bool text_edit_model::redo() {
    const std::u16string* text = undo_.redo();
    if (!text) return false;
    take_history(*text);
    return true;
}

void text_edit_model::take_history(const std::u16string& text) {
    text_ = text;
    // Snapshots hold text alone, so the caret and selection from that time cannot be restored.
    caret_ = length();
    selection_ = 0;
}

}  // namespace kdsdk::ui
