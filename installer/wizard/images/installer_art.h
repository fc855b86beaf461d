#pragma once
// The installer's pictures, drawn in code: the wizard's side banner and the program icon. The
// committed bytes (banner_image.inc, installer/win/kdinstaller.ico) are made from these by
// kdinstaller_make_images; a test compares the committed bytes with what these draw.

#include <cstdint>
#include <vector>

#include "kdsdk/ui/images/default_art.h"

namespace installer::art {

using picture = kdsdk::ui::default_art::picture;

// 320 x 620, no alpha: the maker's mark and a stack of composited layers under a search lens
// on a purple ground.
picture banner();
// The application icon at one size (square, with alpha): the mark on a rounded purple tile.
picture icon(int size);
// The icon's sizes, smallest first.
const std::vector<int>& icon_sizes();
// An .ico file of PNG-compressed entries, one per picture (each square, at most 256).
std::vector<std::uint8_t> assemble_ico(const std::vector<picture>& pictures);

}  // namespace installer::art
