#pragma once
// The six pictures of the panel script's buttons, drawn in code. The committed PNG bytes
// (panel_images.inc) are made from these by make_panel_images; a test decodes the committed
// bytes and compares them with what these functions draw, so the two cannot drift apart.
//
// A button picture holds one 112 x 112 frame per state, stacked top to bottom, as the panel
// shows them by moving the picture up in its 28-pixel crop: 0 at rest, 1 pointer over, 2
// pressed; the screenshot button has a fourth, its own pressed look (2 is then the capture's
// flash). The pictures are drawn at four times the size the panel shows them.

#include <vector>

#include "kdsdk/ui/images/default_art.h"

namespace quorix::panel_art {

using picture = kdsdk::ui::default_art::picture;

struct art_entry {
    const char* name;  // the array's name in panel_images.inc
    int width;
    int height;
    int frames;
    picture (*draw)();
};

// The six pictures in the order the status text sends them: screenshot, export, gallery,
// preferences, logo, and the maker's mark alone.
const std::vector<art_entry>& entries();

}  // namespace quorix::panel_art
