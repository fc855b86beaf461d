#pragma once
// Lines its children up in a column (top to bottom) or a row (left to right). It can follow its
// parent's size, shrink or grow to its content, stretch its children across the flow, and
// share its free length among stretch items: children that are flow panels of the other
// orientation following their parent. Adding or removing children only records them; callers
// run update_layout afterwards.

#include <vector>

#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class flow_panel : public widget {
public:
    struct layout_item {
        widget* child = nullptr;
        bool stretch = false;
    };

    flow_panel(scroll_type orientation, bool follow_parent, bool fit_content, bool stretch_across);
    ~flow_panel() override;

    void update_layout();

    scroll_type orientation() const { return orientation_; }
    bool follow_parent() const { return follow_parent_; }
    bool fit_content() const { return fit_content_; }
    bool stretch_across() const { return stretch_across_; }
    bool has_stretch_items() const { return has_stretch_items_; }
    const std::vector<layout_item>& items() const { return items_; }

private:
    void on_create();
    void on_child_added(widget* child);
    void on_child_removed(widget* child);
    void on_parent_resized();
    void on_resized(std::uint64_t old_size);
    void on_draw();
    void recount_stretch_items();

    scroll_type orientation_;
    bool stretch_across_;
    bool follow_parent_;
    bool fit_content_;
    bool has_stretch_items_ = false;
    std::vector<layout_item> items_;
};

}  // namespace kdsdk::ui
