// GDI objects: creating fonts, pens and brushes, the stock objects,
// selecting objects into any kind of DC, deleting them, describing them, and
// memory DCs. A recording DC shows every creation, selection and deletion.
#include <algorithm>
#include <cstring>

#include "../failure_injection.h"
#include "gdi_world.h"
#include "pixel_drawing.h"
#include "printer_dc.h"

using namespace platform::gdi;

namespace {

// Replaces the bitmap of a memory DC; false when the bitmap is in another DC.
bool SelectBitmap(World& w, HDC hdc, Dc& dc, GdiObject& bitmap, HGDIOBJ handle) {
  // Selecting a bitmap again into the DC that already holds it is allowed. The old bitmap is then
  // the same object: its owner is cleared below and set again, so the clearing must come first.
  if (bitmap.selectedInto != nullptr && bitmap.selectedInto != hdc) return false;
  if (GdiObject* old = FindObjectOf(w, dc.state.bitmap, Kind::Bitmap); old != nullptr && !old->stock)
    old->selectedInto = nullptr;
  // A stock bitmap gets no owner, so it can sit in many memory DCs at once.
  if (!bitmap.stock) bitmap.selectedInto = hdc;
  dc.state.bitmap = handle;
  return true;
}

}  // namespace

extern "C" {

// The LOGFONTW is stored as given, with no check of its values. The object is added before it is
// recorded because NameOf needs its handle.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (platform::ShouldFail("CreateFontIndirectW")) return nullptr;
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Font;
  object->font = *lplf;
  HGDIOBJ handle = AddObject(w, std::move(object));
  RecordEverywhere(
      w, "CreateFontIndirectW " + NameOf(w, handle) + " height=" + std::to_string(lplf->lfHeight) +
             " width=" + std::to_string(lplf->lfWidth) + " weight=" + std::to_string(lplf->lfWeight) +
             " italic=" + std::to_string(lplf->lfItalic) +
             " escapement=" + std::to_string(lplf->lfEscapement) + " face=\"" + FaceName(*lplf) + "\"");
  return static_cast<HFONT>(handle);
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (platform::ShouldFail("CreatePen")) return nullptr;
  // The accepted styles run from PS_SOLID to PS_INSIDEFRAME; a width of 0 is valid, a negative one
  // is not.
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME || cWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Pen;
  object->penStyle = iStyle;
  object->penWidth = cWidth;
  object->color = color;
  HGDIOBJ handle = AddObject(w, std::move(object));
  RecordEverywhere(w, "CreatePen " + NameOf(w, handle) + " style=" + std::to_string(iStyle) +
                          " width=" + std::to_string(cWidth) + " color=" + Hex(color));
  return static_cast<HPEN>(handle);
}

// Takes solid, null and hatched brushes. CreateSolidBrush and CreateHatchBrush come through here
// too, so they share its checks, its record line and its injected failure. Pattern brushes are
// made by CreatePatternBrush.
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (platform::ShouldFail("CreateBrushIndirect")) return nullptr;
  if (plbrush == nullptr ||
      (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL && plbrush->lbStyle != BS_HATCHED) ||
      (plbrush->lbStyle == BS_HATCHED && plbrush->lbHatch > HS_DIAGCROSS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Brush;
  object->brush = *plbrush;
  HGDIOBJ handle = AddObject(w, std::move(object));
  RecordEverywhere(w, "CreateBrush " + NameOf(w, handle) + " style=" + std::to_string(plbrush->lbStyle) +
                          " color=" + Hex(plbrush->lbColor) + " hatch=" + std::to_string(plbrush->lbHatch));
  return static_cast<HBRUSH>(handle);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  const LOGBRUSH solid{BS_SOLID, color, 0};
  return CreateBrushIndirect(&solid);
}

// Packs its arguments into a LOGFONTW and leaves the rest to CreateFontIndirectW, including the
// injected failure under that name.
HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                         LPCWSTR pszFaceName) {
  // The zeroed structure also supplies the terminator of the face name, which the loop below does
  // not write.
  LOGFONTW lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  // Comparing with 0 before narrowing matters: a plain cast of 0x100 to BYTE would give 0 and lose
  // the flag.
  lf.lfItalic = static_cast<BYTE>(bItalic != 0);
  lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  // Copies at most LF_FACESIZE - 1 = 31 characters and cuts a longer name. A null name leaves the
  // face empty.
  for (int i = 0; pszFaceName != nullptr && pszFaceName[i] != 0 && i < LF_FACESIZE - 1; ++i)
    lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  // A negative iHatch becomes a huge unsigned value, so the upper limit in CreateBrushIndirect
  // refuses it as well.
  const LOGBRUSH hatched{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
  return CreateBrushIndirect(&hatched);
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
  if (platform::ShouldFail("CreatePatternBrush")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* bitmap = FindObjectOf(w, hbm, Kind::Bitmap);
  if (bitmap == nullptr || bitmap->surface->width() == 0 || bitmap->surface->height() == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The brush keeps its own copy: the bitmap may be changed or deleted after.
  const Surface& from = *bitmap->surface;
  auto copy = std::make_shared<Surface>(from.width(), from.height(), from.bitCount(), true);
  // The colour table is duplicated too, as otherwise a later change to the bitmap's table would
  // recolour the brush.
  copy->table = from.table ? std::make_shared<std::vector<RGBQUAD>>(*from.table) : nullptr;
  copy->green6 = from.green6;
  copy->dib = from.dib;
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) copy->SetRaw(x, y, from.Raw(x, y));
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Brush;
  // The LOGBRUSH carries just the style; the pixels are in the object's pattern surface.
  // GetObjectW therefore reports colour 0 and hatch 0 for such a brush.
  object->brush = {BS_PATTERN, 0, 0};
  object->pattern = std::move(copy);
  HGDIOBJ handle = AddObject(w, std::move(object));
  // Uses the same wording as CreateBrushIndirect, so a record lists all new brushes in one form.
  RecordEverywhere(w, "CreateBrush " + NameOf(w, handle) + " style=" + std::to_string(BS_PATTERN) +
                          " color=" + Hex(0) + " hatch=0");
  return static_cast<HBRUSH>(handle);
}

HGDIOBJ WINAPI GetStockObject(int i) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  return Stock(w, i);
}

// The object's kind decides which slot of the DC's state is replaced, and the slot's former handle
// is returned so the caller can put it back. Null means failure, except for regions, whose result
// is a number.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  return WithDc(hdc, static_cast<HGDIOBJ>(nullptr), [&](World& w, Dc& dc) -> HGDIOBJ {
    GdiObject* object = FindObject(w, h);
    if (object == nullptr) {
      if (dc.recording) dc.problems.push_back("SelectObject of an unknown handle");
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    HGDIOBJ previous = nullptr;
    switch (object->kind) {
      case Kind::Font:
        previous = dc.state.font;
        dc.state.font = h;
        break;
      case Kind::Pen:
        previous = dc.state.pen;
        dc.state.pen = h;
        break;
      case Kind::Brush:
        previous = dc.state.brush;
        dc.state.brush = h;
        break;
      case Kind::Bitmap:
        // Only a memory DC holds a bitmap, and a bitmap sits in one DC at most.
        previous = dc.state.bitmap;
        // The old handle is read before this because SelectBitmap overwrites it. A DC that is not
        // a memory DC is refused before SelectBitmap runs, so the bitmap's owner stays unchanged.
        if (!dc.memory || !SelectBitmap(w, hdc, dc, *object, h)) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        break;
      case Kind::Region:
        // Selecting a region makes a copy of it the DC's clip.
        return reinterpret_cast<HGDIOBJ>(
            static_cast<ULONG_PTR>(SelectClipPixels(w, dc, static_cast<HRGN>(h))));
      case Kind::Palette:
      case Kind::Icon:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dc.recording) dc.record.push_back("SelectObject " + object->name);
    return previous;
  });
}

// Checks run in a fixed order: unknown handle, stock object, icon, still selected. Only an object
// that passes them all is erased.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* object = FindObject(w, ho);
  if (object == nullptr) {
    // The call names no DC, so the problem is noted in every recording DC.
    for (auto& [h, dc] : w.dcs) {
      (void)h;
      if (dc->recording) dc->problems.push_back("DeleteObject of an unknown handle");
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects survive every delete; icons go with DestroyIcon.
  if (object->stock) return TRUE;
  if (object->kind == Kind::Icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An object still selected into a DC is not deleted.
  if (IsSelectedAnywhere(w, ho)) {
    // Fonts, pens and brushes are reported as problems in the recording DCs that hold them. Other
    // kinds still in use fail with ERROR_BUSY without a note.
    for (auto& [h, dc] : w.dcs) {
      (void)h;
      const DcState& s = dc->state;
      if (dc->recording && (s.font == ho || s.pen == ho || s.brush == ho))
        dc->problems.push_back("DeleteObject of " + object->name + " while it is selected");
    }
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // Must come before the erase, which destroys the object and its name.
  RecordEverywhere(w, "DeleteObject " + object->name);
  w.objects.erase(ho);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  // DC handles are kept apart from the other objects, so they are looked up first; FindObject
  // would not be the place to find them.
  if (Dc* dc = FindDc(w, static_cast<HDC>(h)); dc != nullptr) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  GdiObject* object = FindObject(w, h);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (object->kind) {
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Palette:
      return OBJ_PAL;
    case Kind::Region:
      return OBJ_REGION;
    // Icons have no OBJ_ code here, so the result is 0, and unlike for an unknown handle no error
    // is set.
    case Kind::Icon:
      break;
  }
  return 0;
}

// Reads the current handle without changing the selection. Regions are not among the types it
// answers.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  return WithDc(hdc, static_cast<HGDIOBJ>(nullptr), [&](World&, Dc& dc) -> HGDIOBJ {
    switch (type) {
      case OBJ_FONT:
        return dc.state.font;
      case OBJ_PEN:
        return dc.state.pen;
      case OBJ_BRUSH:
        return dc.state.brush;
      case OBJ_BITMAP:
        return dc.state.bitmap;
      case OBJ_PAL:
        return dc.state.palette;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
  });
}

// Builds the structure for the object's kind and lets `answer` copy it out. The result is the
// number of bytes copied, the size needed when pv is null, or 0 on failure.
int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* object = FindObject(w, h);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Copies `size` bytes of `data`, or as many as the caller has room for; a
  // null buffer asks for the size.
  auto answer = [&](const void* data, int size) {
    // This test comes first, so a size query works whatever c is, even 0.
    if (pv == nullptr) return size;
    if (c <= 0) return 0;
    const int n = std::min(c, size);
    std::memcpy(pv, data, static_cast<std::size_t>(n));
    return n;
  };
  switch (object->kind) {
    case Kind::Font:
      return answer(&object->font, sizeof(LOGFONTW));
    case Kind::Pen: {
      // LOGPEN keeps its width in the x of a POINT; y is unused and stays 0.
      const LOGPEN pen{static_cast<UINT>(object->penStyle), POINT{object->penWidth, 0}, object->color};
      return answer(&pen, sizeof pen);
    }
    case Kind::Brush:
      return answer(&object->brush, sizeof(LOGBRUSH));
    case Kind::Palette: {
      // A palette answers with its entry count as a 2-byte WORD, not with the entries.
      const WORD count = static_cast<WORD>(object->entries.size());
      return answer(&count, sizeof count);
    }
    case Kind::Region:
    case Kind::Icon:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    case Kind::Bitmap: {
      Surface& s = *object->surface;
      // Zeroed at the start, so fields not set below read as 0; biCompression then means BI_RGB.
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = s.width();
      ds.dsBm.bmHeight = s.height();
      // A device bitmap reports rows padded to 2 bytes whatever the surface uses inside: 5 pixels
      // at 24 bits give (120 + 15) / 16 = 8 words, so 16 bytes. A DIB section reports its real
      // stride because the caller can reach its bits.
      ds.dsBm.bmWidthBytes = s.dib ? s.stride() : ((s.width() * s.bitCount() + 15) / 16) * 2;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(s.bitCount());
      ds.dsBm.bmBits = s.dib ? s.bits() : nullptr;
      // The full DIBSECTION needs a DIB and a c large enough for all of it. Otherwise just the
      // BITMAP part is given, so a null buffer with c = 0 asks for the size of a BITMAP, even for
      // a DIB.
      if (!s.dib || c < static_cast<int>(sizeof(DIBSECTION))) return answer(&ds.dsBm, sizeof(BITMAP));
      BITMAPINFOHEADER& h = ds.dsBmih;
      h.biSize = sizeof h;
      h.biWidth = s.width();
      // A negative height marks top-down rows; bmHeight above stays positive in both cases.
      h.biHeight = s.topDown() ? -s.height() : s.height();
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(s.bitCount());
      h.biSizeImage = static_cast<DWORD>(s.byteSize());
      h.biClrUsed = s.table ? static_cast<DWORD>(s.table->size()) : 0;
      // Six green bits do not fit the default 16-bit layout of 5-5-5, so the masks spell out
      // 5-6-5: 0xF800 red, 0x07E0 green, 0x001F blue.
      if (s.bitCount() == 16 && s.green6) {
        h.biCompression = BI_BITFIELDS;
        ds.dsBitfields[0] = 0xF800;
        ds.dsBitfields[1] = 0x07E0;
        ds.dsBitfields[2] = 0x001F;
      }
      return answer(&ds, sizeof ds);
    }
  }
  return 0;
}

// The given DC is checked but nothing is copied from it: the new memory DC starts with the default
// objects. Null is accepted, a recording DC is not.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (platform::ShouldFail("CreateCompatibleDC")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  if (hdc != nullptr) {
    Dc* base = FindDc(w, hdc);
    if (base == nullptr || base->recording) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  auto dc = std::make_unique<Dc>();
  dc->memory = true;
  SetDefaultObjects(w, *dc);
  return AddDc(w, std::move(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
  // Printer DCs are handed over before the world is locked and looked up.
  if (IsPrinterDc(hdc)) return PrinterDeleteDc(hdc);
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  // A window's DC goes back with ReleaseDC, not DeleteDC.
  if (dc == nullptr || dc->window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Frees the bitmap from this DC so that it can be selected elsewhere or deleted. It must happen
  // before the erase, which destroys the state that names the bitmap.
  if (GdiObject* bitmap = FindObjectOf(w, dc->state.bitmap, Kind::Bitmap); bitmap != nullptr)
    bitmap->selectedInto = nullptr;
  w.dcs.erase(hdc);
  return TRUE;
}

}  // extern "C"
