/*
 * Turns a search's results into a scrollable column of headers and rows, creating row widgets
 * lazily as the view reaches them. show_results retires the old lines, stores the new results and
 * sizes rows_ to match with null slots; update_layout then sets the height, places the headers and
 * fills the slots in view. Resizing or moving the list fills further slots through the event
 * handlers. Positions come from row_top and content_height, which must agree with each other.
 * Selection is a raw pointer into rows_, so it is cleared before the rows go.
 */
#include "plugin/palette/result_list.h"

#include <algorithm>
#include <cstdint>

#include "kdsdk/ui/event_manager.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

using kdsdk::ui::events;

constexpr int header_height = HeaderSlot::height;
constexpr int row_height = EffectSlot::height;

// Rounds toward negative infinity: a line above the view has a negative number.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Stopping at the first gap keeps each label's index equal to its slot's index.
std::vector<std::string> shortcut_labels(const std::vector<EffectListEntry>& slots) {
    std::vector<std::string> labels;
    for (const EffectListEntry& slot : slots) {
        if (!slot.effect) break;
        labels.push_back(slot.key);
    }
    return labels;
}

EffectResultList::EffectResultList(EffectsPopupInterface* owner, bool menu_enabled)
    : owner_(owner), menu_enabled_(menu_enabled) {
    set_name("list_content");
    // Follows the view's width; a taller or scrolled view shows lines that may need rows.
    events().add_event(this, this, ui::event_type::parent_resized, [this](const ui::event_info&) {
        if (const widget* view = parent()) {
            const ivec4 r = rect();
            if (r.w != view->rect().w - r.x) set_rect({r.x, r.y, view->rect().w - r.x, r.h});
        }
        make_rows_in_view();
    });
    events().add_event(this, this, ui::event_type::resized, [this](const ui::event_info&) {
        const int w = rect().w;
        for (HeaderSlot* h : {effects_header_.get(), presets_header_.get()}) {
            if (h && h->rect().w != w) h->set_rect({0, h->rect().y, w, header_height});
        }
        // Slots not made yet are null and need no resizing, since make_row takes the list's
        // current width.
        for (const auto& r : rows_) {
            if (r && r->rect().w != w) r->set_rect({0, r->rect().y, w, row_height});
        }
        make_rows_in_view();
    });
    events().add_event(this, this, ui::event_type::moved, [this](const ui::event_info&) { make_rows_in_view(); });
}

EffectResultList::~EffectResultList() {
    selected_row_ = nullptr;
    rows_.clear();
    effects_header_.reset();
    presets_header_.reset();
}

// Presets are numbered on from the effects, and their rows sit one more header down. With 3
// effects, row 2 is at 20 + 60 = 80 and row 3, the first preset, at 40 + 90 = 130, leaving 110 to
// 130 for the "Presets" header.
int EffectResultList::row_top(std::size_t i) const {
    const std::size_t e = results_.effects.size();
    if (i < e) return header_height + row_height * static_cast<int>(i);
    return 2 * header_height + row_height * static_cast<int>(i);
}

// With no results, the presence of a header decides between 20 and 0, so the headers must be
// settled before update_layout runs. With 3 effects and 2 presets the height is 20 + 90 + 20 + 60
// = 190, the bottom of row 4.
int EffectResultList::content_height() const {
    if (results_.empty()) return effects_header_ ? header_height : 0;
    int h = header_height + row_height * static_cast<int>(results_.effects.size());
    if (!results_.presets.empty()) h += header_height + row_height * static_cast<int>(results_.presets.size());
    return h;
}

void EffectResultList::retire_lines() {
    selected_row_ = nullptr;
    for (auto& r : rows_) {
        if (!r) continue;
        // A disposed row can outlive this call, so it is cut off from the catalogue entry and the
        // owner first.
        r->effect = nullptr;
        r->owner = nullptr;
        ui::widget::dispose(std::move(r));
    }
    rows_.clear();
    made_ = 0;
    ui::widget::dispose(std::move(effects_header_));
    ui::widget::dispose(std::move(presets_header_));
}

void EffectResultList::clear() {
    retire_lines();
    results_.effects.clear();
    results_.presets.clear();
    results_.favourite_effects = results_.favourite_presets = 0;
    labels_.clear();
    update_layout();
}

// The scheme's colours are applied only before creation; later calls just move the header and fit
// its width.
void EffectResultList::place_header(HeaderSlot& header, int y) {
    if (!header.is_created()) {
        if (scheme_) {
            header.text_color = scheme_->header_text_color;
            header.theme().set_style("default_back_color", scheme_->header_back_color);
        }
        header.create(*this, {0, y, rect().w, header_height});
    } else {
        header.set_rect({0, y, rect().w, header_height});
    }
}

void EffectResultList::show_results(const SearchResults& results, bool query_empty, std::vector<std::string> labels,
                                    const EffectsColorScheme* scheme) {
    retire_lines();
    results_ = results;
    labels_ = std::move(labels);
    scheme_ = scheme;
    rows_.resize(results_.size());

    // The "Effects" header leads any result, even one of presets only.
    const vec4 transparent{0, 0, 0, 0};
    if (!results_.empty()) {
        effects_header_ =
            std::make_unique<HeaderSlot>("Effects", scheme_ ? scheme_->effects_header_color : transparent);
    } else if (!query_empty) {
        effects_header_ = std::make_unique<HeaderSlot>("No Matches", transparent);
    }
    if (!results_.presets.empty())
        presets_header_ =
            std::make_unique<HeaderSlot>("Presets", scheme_ ? scheme_->presets_header_color : transparent);

    // Back to the top, then the lines in view are made.
    const ivec4 r = rect();
    // The moved handler can make rows, so the results, labels, scheme and null slots are all set
    // before this move.
    if (r.y != 0) set_rect({r.x, 0, r.w, r.h});
    update_layout();
    // Row 0 is made even when the view has no height yet. Without results this returns null and
    // nothing is selected.
    if (EffectSlot* first = make_row(0)) {
        first->highlighted = true;
        first->update();
        selected_row_ = first;
    }
}

void EffectResultList::update_layout() {
    const ivec4 r = rect();
    const int height = content_height();
    // A shorter list may move (the scroll bar keeps it inside its range).
    if (r.h != height) set_rect({r.x, r.y, r.w, height});
    if (effects_header_) place_header(*effects_header_, 0);
    if (presets_header_) place_header(*presets_header_, row_top(results_.effects.size()) - header_height);
    make_rows_in_view();
}

// Safe to repeat: an existing row is returned as it is, and an index past the end gives null. The
// row is stored in its slot before on_row_created runs, so a lookup from that callback finds it.
EffectSlot* EffectResultList::make_row(std::size_t i) {
    if (i >= rows_.size()) return nullptr;
    if (rows_[i]) return rows_[i].get();
    auto row = std::make_unique<EffectSlot>(owner_, menu_enabled_);
    row->effect = results_.at(i);
    row->is_favourite = results_.is_favourite(i);
    row->shortcut_labels = labels_;
    row->index = i;
    if (scheme_) {
        row->text_color = scheme_->row_text_color;
        row->text_alt_color = scheme_->row_text_alt_color;
        row->theme().set_style("default_back_color", scheme_->row_back_color);
    }
    row->create(*this, {0, row_top(i), rect().w, row_height});
    EffectSlot& made = *row;
    rows_[i] = std::move(row);
    ++made_;
    if (on_row_created) on_row_created(made);
    return &made;
}

void EffectResultList::make_rows_in_view() {
    if (rows_.empty()) return;
    const widget* view = parent();
    const int view_height = view ? view->rect().h : rect().h;
    if (view_height <= 0) return;
    // The bottom is exclusive, hence the bottom - 1 below. Scrolled to 45 in a view 100 high, the
    // effects section runs from (45 - 20) / 30 = 0 to (144 - 20) / 30 = 4, so partly visible rows
    // are made too.
    const long long top = scroll_position(), bottom = top + view_height;
    // Lines k = 0 .. count - 1 of one section, each row_height tall from base.
    auto make_section = [&](long long base, std::size_t first, std::size_t count) {
        if (count == 0) return;
        const long long lo = std::max<long long>(floor_div(top - base, row_height), 0);
        const long long hi =
            std::min<long long>(floor_div(bottom - 1 - base, row_height), static_cast<long long>(count) - 1);
        for (long long k = lo; k <= hi; ++k) make_row(first + static_cast<std::size_t>(k));
    };
    const std::size_t e = results_.effects.size();
    make_section(header_height, 0, e);
    make_section(row_top(e), e, results_.presets.size());
}

std::vector<ui::widget*> EffectResultList::headers() const {
    std::vector<ui::widget*> out;
    for (HeaderSlot* h : {effects_header_.get(), presets_header_.get()}) {
        if (h) out.push_back(h);
    }
    return out;
}

std::vector<ui::widget*> EffectResultList::made_row_widgets() const {
    std::vector<ui::widget*> out;
    for (const auto& r : rows_) {
        if (r) out.push_back(r.get());
    }
    return out;
}

// Only the previous row's highlight changes here; the new row's flag is left alone.
void EffectResultList::select_slot(EffectSlot* row) {
    // Rows of another list, or of an earlier search, are never remembered.
    if (!row || row->parent() != this) return;
    if (selected_row_ && selected_row_ != row) {
        selected_row_->highlighted = false;
        selected_row_->update();
    }
    selected_row_ = row;
}

// Clamped so the last line cannot rise above the view's bottom: 190 of content in a view of 100
// allows 0 to 90. An attached bar is given the value; otherwise the list moves itself, its y being
// the negated position.
void EffectResultList::scroll_to(int value) {
    const widget* view = parent();
    const int view_height = view ? view->rect().h : rect().h;
    const int range = std::max(0, content_height() - view_height);
    value = std::clamp(value, 0, range);
    if (scroll_bar_ && scroll_bar_->scroll_panel() == this) {
        scroll_bar_->set_value(value, true);
    } else {
        const ivec4 r = rect();
        set_rect({r.x, -value, r.w, r.h});
    }
}

void EffectResultList::navigate(int virtual_key) {
    const std::size_t n = results_.size();
    if (n == 0) return;
    if (!selected_row_) {
        selected_row_ = make_row(0);
        scroll_to(0);
        return;
    }
    selected_row_->highlighted = false;
    selected_row_->update();
    const std::size_t effects = results_.effects.size();
    std::size_t c = selected_row_->index;
    switch (virtual_key) {
    // Down and Up wrap around: with 5 rows, Down from 4 goes to 0 and Up from 0 goes to 4.
    case nav_key_down: c = c + 1 < n ? c + 1 : 0; break;
    case nav_key_up: c = c == 0 ? n - 1 : c - 1; break;
    case nav_key_tab:
        if (!tab_jumps_) break;
        // From any preset Tab returns to row 0; from an effect it goes to the first preset, or
        // stays put when there are none.
        if (c >= effects) {
            c = 0;
        } else if (!results_.presets.empty()) {
            c = effects;
        }
        break;
    default: break;
    }
    const widget* view = parent();
    const int view_height = view ? view->rect().h : rect().h;
    // Scrolls by the least that shows the whole row. In a view of 100 at position 0, row 4 with
    // its top at 160 needs 160 + 30 - 100 = 90.
    const int y = row_top(c), s = scroll_position();
    if (y < s) {
        scroll_to(y);
    } else if (y + row_height > s + view_height) {
        scroll_to(y + row_height - view_height);
    }
    // The target may never have been in view, so it is made on demand. The result is not null,
    // because c stays below n and rows_ has n slots.
    EffectSlot* row = make_row(c);
    selected_row_ = row;
    row->highlighted = true;
    row->update();
}

}  // namespace quorix
