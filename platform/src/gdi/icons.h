// Icons: images with an AND mask and a colour image, made from bits, from
// bitmaps or from icon resources, and drawn as (destination AND mask) XOR
// colour.
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform::gdi {

// The resource id of the image of an icon group (a GRPICONDIR of `size`
// bytes) that suits cx x cy pixels at the display's depth: the exact size
// with the deepest colour the display shows, else the nearest size. 0 for a
// bad or empty group.
int PickIconFromGroup(const BYTE* group, std::size_t size, int cx, int cy, int displayBits);

// An icon made from one RT_ICON image (a DIB of twice the icon's height:
// colour rows then the AND mask) of `size` bytes; null for bad data.
HICON IconFromImage(const BYTE* image, std::size_t size, BOOL isIcon);

}  // namespace platform::gdi
