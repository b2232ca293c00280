// The classic system colours, their brushes, and what the display reports
// of itself (GetDeviceCaps).
#include "system_colors.h"

#include "raster_ops.h"
#include "printer_dc.h"
#include "window_surface.h"

namespace platform::gdi {

namespace {

// The classic scheme, by COLOR_ index.
const COLORREF kClassic[kSystemColorCount] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(180, 180, 180), RGB(0, 0, 255),     RGB(16, 132, 208),  RGB(181, 181, 181), RGB(0, 0, 128),
    RGB(192, 192, 192)};

}  // namespace

COLORREF SystemColor(int index) {
  // An unknown index, such as -1 or 31, gives 0. That is also the value of RGB(0, 0, 0), so the
  // result alone does not tell an unknown index from a black entry.
  return index >= 0 && index < kSystemColorCount ? kClassic[index] : 0;
}

// Makes the brush on the first request and answers the same handle from `w.stock` afterwards. It
// reads and changes the world without locking, so the caller must hold `w.mutex`, as
// GetSysColorBrush does.
HBRUSH SystemColorBrush(World& w, int index) {
  if (index < 0 || index >= kSystemColorCount) return nullptr;
  // System colour brushes live with the stock objects, keyed past them.
  const int key = 0x7000 + index;
  auto found = w.stock.find(key);
  if (found != w.stock.end()) return static_cast<HBRUSH>(found->second);
  auto object = std::make_unique<GdiObject>();
  // The flag keeps the brush out of LiveGdiObjectCount, which counts only objects without it.
  object->stock = true;
  object->kind = Kind::Brush;
  object->brush = {BS_SOLID, kClassic[index], 0};
  object->name = "stock:SYSCOLOR_" + std::to_string(index);
  HGDIOBJ handle = AddObject(w, std::move(object));
  // Without this entry the next call would miss the lookup above and add a second brush for the
  // same index.
  w.stock[key] = handle;
  return static_cast<HBRUSH>(handle);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

DWORD WINAPI GetSysColor(int nIndex) {
  return SystemColor(nIndex);
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  return SystemColorBrush(w, nIndex);
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  // Printer DCs leave here, so the answers below concern only window, memory and other display
  // DCs.
  if (IsPrinterDc(hdc)) return PrinterDeviceCaps(hdc, index);
  return WithDc(hdc, 0, [&](World& w, Dc& dc) {
    Surface* target = TargetOf(w, dc);
    // A memory DC answers for its bitmap's format; others for the display.
    const int bits = dc.memory && target != nullptr ? target->bitCount() : w.bitsPerPixel;
    // A memory DC reports no palette even when its bitmap has 8 bits, though its colour count
    // below still follows the bitmap.
    const bool palette = !dc.memory && w.bitsPerPixel <= 8;
    // A DC without a window, a memory DC included, reports 1024 by 768 and not the size of its
    // bitmap.
    const int width = dc.window ? dc.window->pixels()->width() : 1024;
    const int height = dc.window ? dc.window->pixels()->height() : 768;
    switch (index) {
      case DRIVERVERSION:
        return 0x4000;
      case TECHNOLOGY:
        return DT_RASDISPLAY;
      case HORZSIZE:
        // Millimetres are pixels * 25.4 / dpi, scaled by ten to stay in integers: 1024 pixels at
        // 96 dpi give 260096 / 960 = 270.
        return width * 254 / (w.dpi * 10);
      case VERTSIZE:
        return height * 254 / (w.dpi * 10);
      case HORZRES:
        return width;
      case VERTRES:
        return height;
      case BITSPIXEL:
        return bits;
      case PLANES:
        return 1;
      case NUMBRUSHES:
      case NUMPENS:
      case NUMCOLORS:
        return bits <= 8 ? 20 : -1;
      case RASTERCAPS:
        return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
      case LOGPIXELSX:
      case LOGPIXELSY:
        return w.dpi;
      case SIZEPALETTE:
        return palette ? 256 : 0;
      case NUMRESERVED:
        return palette ? 20 : 0;
      case COLORRES:
        return palette ? 18 : 24;
      default:
        return 0;
    }
  });
}

}  // extern "C"
