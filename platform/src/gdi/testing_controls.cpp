// The pixel GDI's test controls.
#include <platform/testing_pixels.h>

#include "gdi_world.h"
#include "png_writer.h"

namespace platform::testing {

using namespace platform::gdi;

void SetDisplay(int dpi, int bitsPerPixel) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  // The fallback keeps the dpi above zero, which GetDeviceCaps needs because it divides by it.
  w.dpi = dpi > 0 ? dpi : 96;
  const bool known = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                     bitsPerPixel == 24 || bitsPerPixel == 32;
  const int bits = known ? bitsPerPixel : 32;
  // Setting the same depth again leaves the palette and its used slots alone; only a change of
  // depth resets them.
  if (bits != w.bitsPerPixel) {
    // Bitmaps made before keep the palette they had.
    auto fresh = std::make_shared<std::vector<RGBQUAD>>(*w.systemPalette);
    // Entries 0 to 9 and 246 to 255 survive, which are the 20 that GetDeviceCaps reports as
    // reserved. The 236 between them are cleared in the copy, not in the shared original.
    for (int i = 10; i < 246; ++i) (*fresh)[static_cast<std::size_t>(i)] = RGBQUAD{0, 0, 0, 0};
    w.systemPalette = fresh;
    // Slot 10 is the first one cleared above, so the counter must go back together with the
    // palette.
    w.nextFreePaletteSlot = 10;
  }
  w.bitsPerPixel = bits;
}

std::size_t LiveGdiObjectCount() {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  std::size_t n = 0;
  for (const auto& [h, object] : w.objects) {
    (void)h;
    // System colour brushes are flagged as stock when first requested, so asking for one does not
    // change this count.
    if (!object->stock) ++n;
  }
  return n;
}

std::size_t LiveDcCount() {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  return w.dcs.size();
}

COLORREF ReadBitmapPixel(HBITMAP bitmap, int x, int y) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* object = FindObjectOf(w, bitmap, Kind::Bitmap);
  // CLR_INVALID stands both for a handle that is no bitmap and for a point outside it.
  if (object == nullptr) return CLR_INVALID;
  const Surface& s = *object->surface;
  if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return CLR_INVALID;
  return s.Pixel(x, y);
}

std::vector<COLORREF> ReadBitmapPixels(HBITMAP bitmap, SIZE* size) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  std::vector<COLORREF> out;
  // Cleared before the lookup, so a failed call leaves 0 by 0 and not the caller's old value.
  if (size != nullptr) *size = SIZE{0, 0};
  GdiObject* object = FindObjectOf(w, bitmap, Kind::Bitmap);
  if (object == nullptr) return out;
  const Surface& s = *object->surface;
  // Rows follow each other from y = 0, so pixel (x, y) ends up at index y * width + x.
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) out.push_back(s.Pixel(x, y));
  if (size != nullptr) *size = SIZE{s.width(), s.height()};
  return out;
}

bool WriteBitmapPng(HBITMAP bitmap, const std::string& path) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* object = FindObjectOf(w, bitmap, Kind::Bitmap);
  if (object == nullptr) return false;
  const Surface& s = *object->surface;
  return WritePng(s, RECT{0, 0, s.width(), s.height()}, path);
}

bool WriteDcPng(HDC hdc, const std::string& path) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  // An unknown DC and a DC without a surface both end as null here, and no file is then written.
  Surface* s = dc != nullptr ? TargetOf(w, *dc) : nullptr;
  if (s == nullptr) return false;
  return WritePng(*s, RECT{0, 0, s->width(), s->height()}, path);
}

}  // namespace platform::testing
