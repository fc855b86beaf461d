#pragma once
// The small frameless note the gallery shows while it saves several images.

#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryInfoPopup : public kdsdk::ui::window {
public:
    // Created hidden, centred over the gallery.
    GalleryInfoPopup(kdsdk::ui::window& gallery, const EffectsColorScheme* scheme);
    ~GalleryInfoPopup() override;

    static constexpr const char* saving_text = "Saving images...";

    const char* text = saving_text;
    const EffectsColorScheme* scheme;

private:
    void draw_info();
};

}  // namespace quorix
