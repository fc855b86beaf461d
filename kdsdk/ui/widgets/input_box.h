#pragma once
// The single-line text field that windows place and listen to: a filled, framed box with
// inner margins around a clipping panel that holds the editing surface. Every event of the
// editor (value_changed, clicked, cancelled, char_input, focus) is raised on the box.

#include <string>

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/input_inside_panel.h"

namespace kdsdk::ui {

class input_box : public widget {
public:
    input_box();
    ~input_box() override;

    std::string get_text() const { return inside.get_text(); }
    _vec2<int> margins() const { return margins_; }

    // Clips the editor: the window clips every widget to its ancestors while drawing. Declared
    // before `inside`, so the editor goes first when the box is destroyed.
    widget margins_panel;
    input_inside_panel inside;

private:
    void on_create();
    void place_children();
    void on_resized(std::uint64_t old_size);
    void on_theme_changed(std::uint64_t key);
    void draw();

    _vec2<int> margins_{0, 0};
};

}  // namespace kdsdk::ui
