#pragma once
// The caption over a preview cell: the file name without its extension, cut with "..." when
// it does not fit, then the image's full size, every text with a one-unit shadow in the
// inverse colour down and to the right.

#include <string>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/widget.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryPreviewTitle : public kdsdk::ui::widget {
public:
    // The size is the image's, in units.
    GalleryPreviewTitle(const kdsdk::file_path& path, kdsdk::_vec2<int> size, const EffectsColorScheme* scheme);
    ~GalleryPreviewTitle() override;

    void set_scheme(const EffectsColorScheme* scheme);
    const std::string& name() const { return name_; }
    const std::string& info() const { return info_; }

private:
    void draw_title();

    const EffectsColorScheme* scheme_;
    std::string name_;
    std::string info_;
};

}  // namespace quorix
