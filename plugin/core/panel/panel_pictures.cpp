/*
 * Hands out the table in panel_images.inc as a span, without copying it.
 */
#include "plugin/core/panel/panel_pictures.h"

namespace quorix {

namespace {
#include "plugin/core/panel/panel_images.inc"
}  // namespace

std::span<const panel_png> panel_pictures() { return panel_pngs; }

}  // namespace quorix
