#pragma once
// The gallery's header buttons (Export, Delete, Copy): an icon, the caption and a dimmed count
// of the selected images, centred as one group.

#include <cstddef>
#include <string>

#include "kdsdk/ui/widgets/generic_button.h"

namespace quorix {

// The count after a header button's caption: "" below 2, "(2)" to "(99)", then "(99+)".
std::string selection_count_suffix(std::size_t selected);

class GalleryButton : public kdsdk::ui::generic_button {
public:
    GalleryButton() = default;
    ~GalleryButton() override;

    void draw() override;

    // Redraws.
    void set_suffix(std::string suffix);
    const std::string& suffix() const { return suffix_; }

private:
    std::string suffix_;
};

}  // namespace quorix
