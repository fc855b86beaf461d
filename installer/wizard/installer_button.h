#pragma once
// The wizard's flat push button (Back, Next, Cancel and the custom-folder buttons): a framed
// caption whose frame lightens under the mouse. It has no click logic of its own; its owner
// listens for mouse-up on it.

#include <string>

#include "kdsdk/ui/types.h"
#include "kdsdk/ui/widget.h"

namespace installer {

class InstallerButton : public kdsdk::ui::widget {
public:
    InstallerButton();
    ~InstallerButton() override;

    // Stores the caption and repaints.
    void set_text(std::string caption);
    const std::string& text() const { return caption; }

    void draw();
    void mouse_enter();
    void mouse_leave();

    std::string caption;
    kdsdk::vec4 border_color{0.4f, 0.4f, 0.4f, 1.0f};
};

}  // namespace installer
