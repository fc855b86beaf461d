#pragma once
// The gallery's preview side. For now it keeps the selected images' paths and shows the
// gallery's background; the cells that show the images come with the preview itself.

#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryPreview : public kdsdk::ui::generic_panel {
public:
    GalleryPreview() = default;
    ~GalleryPreview() override;

    void draw() override;

    // The first four paths; redraws.
    void set_images(std::vector<kdsdk::file_path> paths);
    const std::vector<kdsdk::file_path>& paths() const { return paths_; }

    const EffectsColorScheme* scheme = nullptr;

private:
    std::vector<kdsdk::file_path> paths_;
};

}  // namespace quorix
