#pragma once
// A plain filled and framed rectangle. Its `draw` is the hook the system's own panels replace.

#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class generic_panel : public widget {
public:
    generic_panel();
    ~generic_panel() override;

    virtual void draw();
};

}  // namespace kdsdk::ui
