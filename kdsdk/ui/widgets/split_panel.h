#pragma once
// Two panes side by side or stacked, with a draggable splitter bar between them. The split is
// kept as a ratio of the panel's length (width side by side, height stacked), so the panes
// scale on resize unless one of them is set to keep its length. A right click on the splitter
// swaps the orientation. Every layout raises value_changed (37) with the ratio's address.

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/generic_panel.h"

namespace kdsdk::ui {

class split_panel : public widget {
public:
    split_panel();
    ~split_panel() override;

    void set_split_ratio(float r);
    void update_layout(bool now = false);
    // Keeps the splitter off the minimums; with `always`, or after a correction, the ratio is
    // recomputed from the splitter's position.
    void clamp_split(bool always);

    float ratio() const { return ratio_; }
    // 1 side by side (a vertical bar), 0 stacked.
    int orientation() const { return orientation_; }
    const ivec4& splitter_rect() const { return splitter_; }
    bool is_dragging() const { return dragging_; }
    bool is_splitter_hover() const { return hover_; }

    // What users fill with their widgets: the left or top pane, and the right or bottom one.
    widget* first_pane;
    widget* second_pane;
    // Smallest length of each pane along the split.
    int first_minimum = 0;
    int second_minimum = 0;
    // On resize the first (or second) pane keeps its length; they point at the panel's own
    // flags unless a user points them elsewhere.
    bool* keep_first;
    bool* keep_second;

private:
    void on_create();
    int thickness() const;
    int length() const;
    int position() const;
    void set_position(int p);
    void centre_splitter();
    void draw();
    void resized_from(_vec2<int> previous);
    void theme_changed(const char* key);
    void press(std::uint64_t button);
    void drag();
    void release(std::uint64_t button);

    int orientation_ = 1;
    generic_panel first_;
    generic_panel second_;
    bool hover_ = false;
    bool keep_first_ = false;
    bool keep_second_ = false;
    ivec4 splitter_;
    _vec2<int> drag_offset_{0, 0};
    bool dragging_ = false;
    float ratio_ = 0.5f;
};

}  // namespace kdsdk::ui
