#include "plugin/gallery/gallery_preview.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

GalleryPreview::~GalleryPreview() = default;

void GalleryPreview::draw() {
    kdsdk::ui::window* win = get_window();
    kdsdk::ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d || !scheme) return;
    d->set_brush_color(scheme->gallery_back_color);
    d->draw_rect({0, 0, rect().w, rect().h});
}

void GalleryPreview::set_images(std::vector<kdsdk::file_path> paths) {
    if (paths.size() > 4) paths.resize(4);
    paths_ = std::move(paths);
    update();
}

}  // namespace quorix
