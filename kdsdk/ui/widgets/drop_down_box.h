#pragma once
// The selected entry of a list of (id, text) items with a button part at the right end. A
// click or Space opens the items as a popup menu under the box; Up and Down step through them
// without opening it. Bound to an int, the box keeps the selected item's id in it; it is
// disabled until bound. An item "__" is a separator; a text "main|extra" shows the part after
// the "|" in a second style.

#include <cstdint>
#include <string>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class popup_menu;

class drop_down_box : public widget {
public:
    struct item {
        int id;
        std::string text;
    };

    drop_down_box();
    ~drop_down_box() override;

    virtual void draw();

    // The first item added becomes selected, with events (agent 1).
    void add_item(int id, std::string text);
    // The first item with the id; nothing when there is none.
    void set_item_text(int id, std::string text);
    // Binds the int (nothing for null), enables the box and silently selects the first item
    // whose id the int holds. When no item has it, the int takes the shown item's id instead,
    // so box and int never disagree.
    void set_pointer(int* value);
    // value_changed (37) with state 0 (the int still old), the change, then state 2; the
    // parameter is the bound int's address (0 when unbound). Silent: no events.
    void select_index(int index, bool silent, int agent);
    // Opens the list as a popup menu at the box's bottom-left corner and waits for it.
    void show_list();
    // The list's entries: each item under its id without its "|" characters, "__" as a
    // separator, the selected item checked.
    void fill_menu(popup_menu& menu) const;

    int selected_index() const { return selected_; }
    const std::vector<item>& items() const { return items_; }
    bool is_hover() const { return hover_; }

    int text_margin_x = 5;
    int text_margin_y = 1;
    // Highest the opened list may grow, in screen pixels; 0: no limit.
    int list_height_limit = 0;

private:
    void on_create();
    void key_pressed(std::uint64_t key);
    void set_hover(bool on);
    void repaint_if_enabled();
    void draw_text_part(int w, int h, int button_width);

    bool hover_ = false;
    int selected_ = -1;
    std::vector<item> items_;
    bitmap button_image_;
    int* bound_ = nullptr;
};

}  // namespace kdsdk::ui
