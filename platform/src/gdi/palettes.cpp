// Logical palettes and the system palette of an 8-bit display: creating,
// selecting and realizing palettes, and looking colours up in them.
#include <algorithm>
#include <climits>

#include "../failure_injection.h"
#include "gdi_world.h"

using namespace platform::gdi;

namespace {

// Stores logical palettes as objects in the shared world and copies their colours into the system
// palette when a DC realizes them. Creation puts the entries in a new object, selection only
// records its handle in the DC, and realizing then adds the colours the system palette lacks. The
// lookups work on either table. Each entry point reaches the world through WithDc or by taking its
// lock directly.
int Distance(const PALETTEENTRY& e, BYTE r, BYTE g, BYTE b) {
  const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
  if (platform::ShouldFail("CreatePalette")) return nullptr;
  // Refusing zero entries here lets GetNearestPaletteIndex subtract one from the size of such a
  // palette without wrapping.
  if (plpal == nullptr || plpal->palVersion != 0x300 || plpal->palNumEntries == 0 ||
      plpal->palNumEntries > 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Palette;
  // The entries are copied, so the caller may free its LOGPALETTE afterwards; it must really hold
  // palNumEntries entries behind the one-element array.
  object->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(AddObject(w, std::move(object)));
}

// Leaves the system palette alone until RealizePalette runs, and returns the earlier handle so
// that the caller can select it back.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  return WithDc(hdc, static_cast<HPALETTE>(nullptr), [&](World& w, Dc& dc) -> HPALETTE {
    if (FindObjectOf(w, hPal, Kind::Palette) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    (void)bForceBkgd;
    const HGDIOBJ previous = dc.state.palette;
    dc.state.palette = hPal;
    return static_cast<HPALETTE>(previous);
  });
}

UINT WINAPI RealizePalette(HDC hdc) {
  return WithDc(hdc, static_cast<UINT>(GDI_ERROR), [&](World& w, Dc& dc) -> UINT {
    GdiObject* palette = FindObjectOf(w, dc.state.palette, Kind::Palette);
    // Only a palette display has a system palette to change.
    if (palette == nullptr || palette->stock || w.bitsPerPixel > 8) return 0;
    std::vector<RGBQUAD>& system = *w.systemPalette;
    UINT mapped = 0;
    for (const PALETTEENTRY& e : palette->entries) {
      // The search includes slots filled earlier in this loop, so a colour listed twice in the
      // palette takes one slot.
      const bool present = std::any_of(system.begin(), system.end(), [&](const RGBQUAD& q) {
        return q.rgbRed == e.peRed && q.rgbGreen == e.peGreen && q.rgbBlue == e.peBlue;
      });
      // The 236 free slots between the static colours take new colours in
      // turn; once they are used up colours fall on their nearest entry.
      if (present || w.nextFreePaletteSlot >= 246) continue;
      // The slot counter lives in the world, so later calls go on from it; 245 is the last slot
      // written. RGBQUAD stores blue first.
      system[static_cast<std::size_t>(w.nextFreePaletteSlot++)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      ++mapped;
    }
    return mapped;
  });
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* palette = FindObjectOf(w, h, Kind::Palette);
  if (palette == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  // A high byte of 1 marks a palette index, not a colour: 0x01000005 on a four-entry palette is
  // clamped to 3.
  if ((color >> 24) == 1)
    return std::min<UINT>(color & 0xFFFF, static_cast<UINT>(palette->entries.size() - 1));
  UINT best = 0;
  int bestDistance = INT_MAX;
  for (std::size_t i = 0; i < palette->entries.size(); ++i) {
    const int d = Distance(palette->entries[i], GetRValue(color), GetGValue(color), GetBValue(color));
    // The strict comparison keeps the lowest index on a tie. For grey 100 against black and white,
    // the squared distances are 30000 and 72075, so black wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* palette = FindObjectOf(w, hpal, Kind::Palette);
  if (palette == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const UINT size = static_cast<UINT>(palette->entries.size());
  if (pPalEntries == nullptr) return size;
  // Must precede the subtraction below, which is unsigned and would wrap for a start past the end.
  if (iStart >= size) return 0;
  // With 16 entries, a start of 10 and 20 requested, 6 are copied.
  const UINT n = std::min(cEntries, size - iStart);
  std::copy_n(palette->entries.begin() + iStart, n, pPalEntries);
  return n;
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  return WithDc(hdc, 0u, [&](World& w, Dc&) -> UINT {
    if (w.bitsPerPixel > 8) return 0;
    const std::vector<RGBQUAD>& system = *w.systemPalette;
    if (pPalEntries == nullptr) return static_cast<UINT>(system.size());
    UINT n = 0;
    // Stops at the table's end or the caller's count, so a start past the end yields 0.
    for (UINT i = iStart; i < system.size() && n < cEntries; ++i, ++n)
      pPalEntries[n] = PALETTEENTRY{system[i].rgbRed, system[i].rgbGreen, system[i].rgbBlue, 0};
    return n;
  });
}

}  // extern "C"
