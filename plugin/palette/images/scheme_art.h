#pragma once
// The pictures of the two colour schemes, drawn in code. The committed PNG bytes
// (scheme_images.inc) are made from these by make_scheme_images; a test decodes the committed
// bytes and compares them with what these functions draw, so the two cannot drift apart.
//
// Button pictures hold one frame per button state, stacked top to bottom: 0 normal, 1 hover,
// 2 disabled, 3 pressed (as the toolkit's button picks them). Each frame draws the same
// symbol; only its tone changes. Pictures are drawn at four times their drawn size.

#include <string>
#include <vector>

#include "kdsdk/ui/images/default_art.h"

namespace quorix::scheme_art {

using picture = kdsdk::ui::default_art::picture;

enum class variant { dark = 0, light = 1 };

// One picture of a scheme: its name in the scheme record, its frame count and scale, and
// whether Dark and Light share one drawing.
struct art_entry {
    const char* name;
    int width;
    int height;
    int frames;
    float scale;
    bool shared;
    picture (*draw)(variant);
};

// Every picture of a scheme, in the record's order.
const std::vector<art_entry>& entries();
const art_entry* find(const std::string& name);

// The symbol's tone in each state of a button frame (R, G, B).
struct tone {
    unsigned char r, g, b;
};
tone frame_tone(variant v, int frame);

// The colours the flat pictures are drawn in.
tone symbol_tone(variant v);   // search and picker icons, drop-down arrow
tone badge_tone();             // news badge (both schemes)
tone check_ground(variant v);  // ground of the check-box picture (no alpha)
tone check_frame(variant v);   // outline of the clear box
tone check_fill();             // face of the ticked box
tone check_mark();             // the tick

}  // namespace quorix::scheme_art
