// The watermark preview: a page picture with the current text or bitmap
// watermark, painted off-screen from the settings.
#include "watermarks/watermark_preview.h"

#include <cmath>
#include <cstring>

#include "dm_client.h"
#include "event_settings.h"
#include "illustrations/bitmap_file.h"
#include "illustrations/picture_engine.h"
#include "page_engine/choice_access.h"
#include "page_engine/font_list.h"
#include "page_engine/item_state.h"
#include "page_engine/page_lists.h"
#include "settings_ids.h"
#include "utilities.h"
#include "watermarks/stamp_sync.h"

namespace {

// The sheet state's handler work bytes are shared: StampWork starts right behind IllustrationWork,
// and the assertion keeps it clear of the area's last two font handles. Growing either structure
// moves or widens this slot, so the check has to hold at compile time.
constexpr SIZE_T kPreviewStampWorkOffset = ILL_WORK_OFFSET + sizeof(IllustrationWork);
static_assert(kPreviewStampWorkOffset + sizeof(StampWork) <= PG_HANDLER_WORK_BYTES - 2 * sizeof(HFONT));

constexpr WORD kPreviewSetOrientation = 7;
constexpr WORD kPreviewSetResolution = 20;
constexpr INT kPreviewSwatchCount = 7;
constexpr double kPreviewItalicSlant = 0.2679492;  // tan 15 degrees
constexpr double kPreviewPenShare = 0.06;
constexpr double kPreviewPortraitWidthMm = 210.0;
constexpr double kPreviewLandscapeWidthMm = 297.0;
constexpr double kPreviewPageWidthMm = 202.0;  // the printable width the preview page stands for
constexpr double kPreviewMmPerInch = 25.4;
constexpr INT kPreviewMinFontPixels = 4;

BOOL PreviewIsPreviewControl(INT nId) {
  return nId == STAMP_PAGE_PREVIEW || nId == STAMP_TEXT_PREVIEW || nId == STAMP_BITMAP_PREVIEW;
}

// The weights 85, 86 and 85 add up to 256, so the division keeps the ends of the range: 255, 255,
// 255 gives 255 and black stays 0.
BYTE PreviewGrey(BYTE r, BYTE g, BYTE b) {
  return static_cast<BYTE>(((r + b) * 85 + g * 86) / 256);
}

// FALSE leaves *pnValue as the caller set it, so a caller can tell a failed read from a stored 0.
BOOL PreviewReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  // The stored type decides how the raw value is narrowed. The bits 0xFFF6 become -10 as a SHORT
  // but 65526 as a WORD.
  switch (type) {
    case DMA_TYPE_SHORT:
      *pnValue = static_cast<SHORT>(value);
      break;
    case DMA_TYPE_WORD:
      *pnValue = static_cast<WORD>(value);
      break;
    case DMA_TYPE_BYTE:
      *pnValue = static_cast<BYTE>(value);
      break;
    default:
      *pnValue = static_cast<INT>(static_cast<DWORD>(value));
      break;
  }
  return TRUE;
}

// A failed read counts as 0 here. Code that must tell the two apart calls PreviewReadNumber
// instead, as the frame setting does in STAMP_PaintPreviewOf.
INT PreviewNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT value = 0;
  return PreviewReadNumber(wId, pSettings, pPrinterSettings, &value) ? value : 0;
}

// The GDI objects one paint selects, put back and deleted on every path.
struct PreviewPaintObjects {
  HDC hdc;
  int saved = 0;
  HFONT font = nullptr;
  HPEN pen = nullptr;
  // The order matters: RestoreDC first takes the pen and font out of the device context, because
  // GDI objects must not be deleted while they are selected. It also undoes the clip, the colours
  // and the background mode.
  ~PreviewPaintObjects() {
    if (saved != 0) RestoreDC(hdc, saved);
    if (pen != nullptr) DeleteObject(pen);
    if (font != nullptr) DeleteObject(font);
  }
};

// Turns a point inside the watermark's box into device pixels for copy nCopy, with origin as the
// page's top left corner. On FALSE *pOut is not written.
BOOL PreviewPlaceAt(const PlacementTransform* pTransform, double x, double y, INT nCopy, POINT origin, POINT* pOut) {
  const PlacementPoint in{static_cast<FLOAT>(x), static_cast<FLOAT>(y)};
  PlacementPoint out{};
  if (UTIL_PlacePoint(pTransform, &in, nCopy, &out) != 0) return FALSE;
  // The limit of a million pixels keeps the rounding and the added origin within a LONG, and
  // infinite or undefined results are refused as well.
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || std::fabs(out.x) > 1e6 || std::fabs(out.y) > 1e6)
    return FALSE;
  pOut->x = origin.x + static_cast<LONG>(std::lround(out.x));
  pOut->y = origin.y + static_cast<LONG>(std::lround(out.y));
  return TRUE;
}

// A text watermark on the page: FALSE when painting stops before the end
// (the picture is then not copied).
BOOL PreviewDrawTextWatermark(const SheetState* state, HWND hwndPage, HDC hdc, LPVOID pSettings,
                              LPVOID pPrinterSettings, const RECT& page, COLORREF crText, LPCWSTR pszText,
                              INT nFrame) {
  const INT resolution = PreviewNumber(kPreviewSetResolution, pSettings, pPrinterSettings);
  // No resolution to scale by: the page stays without watermark.
  if (resolution <= 0) return TRUE;
  LOGFONTW logFont{};
  INT pen = 1;
  if (!STAMP_BuildPreviewFont(hwndPage, state, pSettings, pPrinterSettings, resolution, &logFont, &pen)) return FALSE;

  PreviewPaintObjects objects{hdc};
  // The state is saved before anything is selected, so that the destructor can return to a context
  // holding none of this paint's objects.
  objects.saved = SaveDC(hdc);
  objects.font = CreateFontIndirectW(&logFont);
  if (objects.saved == 0 || objects.font == nullptr) return FALSE;
  SelectObject(hdc, objects.font);
  SetTextAlign(hdc, TA_LEFT);
  SetTextColor(hdc, crText);
  SetBkMode(hdc, TRANSPARENT);
  // Turned or repeated copies can reach over the edge of the page, and the clip cuts them there.
  IntersectClipRect(hdc, page.left, page.top, page.right, page.bottom);

  const INT length = lstrlenW(pszText);
  // The text is measured upright: the placement turns the box.
  LOGFONTW upright = logFont;
  upright.lfEscapement = 0;
  upright.lfOrientation = 0;
  // DrawText supports only fonts with zero escapement and orientation, hence a second, unturned
  // font just for measuring.
  HFONT measureFont = CreateFontIndirectW(&upright);
  if (measureFont == nullptr) return FALSE;
  SelectObject(hdc, measureFont);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(hdc, pszText, length, &bounds, DT_CALCRECT | DT_NOCLIP);
  // The drawing font goes back in before the measuring font is deleted, since a selected font must
  // not be deleted.
  SelectObject(hdc, objects.font);
  DeleteObject(measureFont);
  const double h = bounds.bottom - bounds.top;
  double w = bounds.right - bounds.left;
  if (logFont.lfItalic != 0) w += h * kPreviewItalicSlant;

  PlacementSize object{};
  PlacementPoint textCorner{};
  // A frame value other than 0, 1 or 2 ends the paint with FALSE, so the control keeps what it
  // showed before.
  if (!STAMP_GetFrameShape(nFrame, w, h, pen, &object, &textCorner)) return FALSE;

  const PlacementSize area{static_cast<FLOAT>(page.right - page.left), static_cast<FLOAT>(page.bottom - page.top)};
  // Repeating overrides the stored position: the grid alignment then places the copies.
  const BOOL repeat = PreviewNumber(STAMP_SET_REPEAT, pSettings, pPrinterSettings) == 1;
  const WORD position =
      repeat ? static_cast<WORD>(PLACE_ALIGN_GRID) : static_cast<WORD>(PreviewNumber(STAMP_SET_POSITION, pSettings, pPrinterSettings));
  // The setting holds tenths of a degree, as the font's escapement does, while the placement gets
  // whole degrees: 450 becomes 45, and 455 becomes 45 too.
  const SHORT angle = static_cast<SHORT>(PreviewNumber(STAMP_SET_ANGLE, pSettings, pPrinterSettings) / 10);
  PlacementTransform transform{};
  const INT copies = UTIL_BuildPlacement(&area, &object, angle, static_cast<WORD>(nFrame), position, &transform);
  // No box to repeat (an empty text, an angle out of range): the page alone.
  if (copies < 0) return TRUE;

  // The frame is drawn after the text of each copy, so the brush must be hollow, or the shape's
  // filling would cover the words.
  if (nFrame != 0) {
    objects.pen = CreatePen(PS_SOLID, pen, crText);
    if (objects.pen == nullptr) return FALSE;
    SelectObject(hdc, objects.pen);
    SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  }
  const POINT origin{page.left, page.top};
  for (INT copy = 0; copy < copies; ++copy) {
    POINT at{};
    // The placement turns the text's corner, and the font's own escapement turns the line of
    // letters from that point on. Both come from the same angle setting and have to agree.
    if (!PreviewPlaceAt(&transform, textCorner.x, textCorner.y, copy, origin, &at)) return FALSE;
    if (length > 0) TextOutW(hdc, at.x, at.y, pszText, length);
    if (nFrame != 0 && !STAMP_DrawFrame(hdc, &transform, copy, nFrame, &object, pen, origin)) return FALSE;
  }
  return TRUE;
}

// A bitmap watermark on the page. The page picture's width gives the scale.
BOOL PreviewDrawBitmapWatermark(HWND hControl, HDC hdc, LPVOID pSettings, LPVOID pPrinterSettings, const RECT& page,
                         BOOL fLandscape, BOOL fGrey, LPCWSTR pszPath) {
  const BOOL repeat = PreviewNumber(STAMP_SET_REPEAT, pSettings, pPrinterSettings) == 1;
  const INT scale = PreviewNumber(STAMP_SET_BITMAP_SCALE, pSettings, pPrinterSettings);
  const WORD position = static_cast<WORD>(PreviewNumber(STAMP_SET_POSITION, pSettings, pPrinterSettings));
  // The page rectangle lies inside the picture by the inset on both sides. Adding it back gives
  // the full picture width, which stands for the whole sheet of 210 or 297 mm; the text preview
  // scales by the printable width instead.
  const INT pictureWidth = page.right - page.left + 2 * STAMP_PAGE_INSET;
  const double mmPerPixel = (fLandscape ? kPreviewLandscapeWidthMm : kPreviewPortraitWidthMm) / pictureWidth;

  // A file that cannot be loaded or has no readable header still returns TRUE, so the page is
  // shown without a watermark. The memory block belongs to this function and is freed on each way
  // out.
  HGLOBAL dib = STAMP_LoadBitmapFile(pszPath, hControl, fGrey);
  if (dib == nullptr) return TRUE;
  BITMAPINFOHEADER header{};
  if (!STAMP_ReadDibHeader(dib, &header)) {
    GlobalFree(dib);
    return TRUE;
  }
  // Files that give no usable density get the default one, which also keeps the divisions below
  // from dividing by zero.
  const double ppmX = header.biXPelsPerMeter < 1 ? STAMP_DEFAULT_PELS_PER_METRE : header.biXPelsPerMeter;
  const double ppmY = header.biYPelsPerMeter < 1 ? STAMP_DEFAULT_PELS_PER_METRE : header.biYPelsPerMeter;
  // A negative height marks a bitmap stored from the top row down; only its size counts here.
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Example: 600 pixels at 3000 per metre and scale 100 give 600 * 100 / 3000 = 20, and at 1.75 mm
  // per preview pixel this is 11.4, cut to 11 below.
  const double v = header.biWidth * static_cast<double>(scale) / ppmX / mmPerPixel;
  const double q = height * static_cast<double>(scale) / ppmY / mmPerPixel;
  // Copies are drawn whole-pixel sized; a size beyond the page is cut by the clip.
  const INT cx = v >= 1.0 ? static_cast<INT>(std::fmin(v, 1e5)) : 0;
  // Less than one pixel becomes 0, which the checks below take as nothing to draw; this also
  // covers a scale of 0. The upper limit keeps the conversion to INT in range.
  const INT cy = q >= 1.0 ? static_cast<INT>(std::fmin(q, 1e5)) : 0;
  const INT pw = page.right - page.left;
  const INT ph = page.bottom - page.top;

  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, page.left, page.top, page.right, page.bottom);
  if (repeat && scale != 0) {
    // A tile under one pixel draws nothing rather than an endless row.
    if (cx > 0 && cy > 0) {
      // The extra row and column fill the rest that the division drops: a page 150 high with tiles
      // of 40 gets 150 / 40 + 1 = 4 rows, at 0, 40, 80 and 120, the last one cut by the clip.
      for (INT k = 0; k < ph / cy + 1; ++k)
        for (INT n = 0; n < pw / cx + 1; ++n)
          STAMP_DrawDib(hdc, page.left + cx * n, page.top + cy * k, cx, cy, dib, 0, 0, header.biWidth, height,
                        SRCCOPY);
    }
  } else if (cx > 0 && cy > 0) {
    INT dx = 0;
    INT dy = 0;
    const BYTE horizontal = HIBYTE(position);
    const BYTE vertical = LOBYTE(position);
    // The high byte places the copy across and the low byte down, each 1 to 3 for start, middle
    // and end: 0x0203 is centred at the bottom. With a page 106 wide and a copy 40 wide, the
    // offsets are 0, 32 and 64. If either byte is out of range, the copy stays at the top left.
    if (horizontal >= 1 && horizontal <= 3 && vertical >= 1 && vertical <= 3) {
      dx = horizontal == 1 ? 0 : horizontal == 2 ? (pw - cx) / 2 - 1 : pw - cx - 2;
      dy = vertical == 1 ? 0 : vertical == 2 ? (ph - cy) / 2 - 1 : ph - cy - 2;
    }
    STAMP_DrawDib(hdc, page.left + dx, page.top + dy, cx, cy, dib, 0, 0, header.biWidth, height, SRCCOPY);
  }
  if (saved != 0) RestoreDC(hdc, saved);
  GlobalFree(dib);
  return TRUE;
}

}  // namespace

// Hands out a copy of the slot, so a change lasts only once STAMP_PutWork has written it back.
// Copying bytes also avoids relying on the alignment of the work area. On FALSE *pWork is
// untouched.
BOOL STAMP_GetWork(const SheetState* pState, StampWork* pWork) {
  if (pState == nullptr || pWork == nullptr) return FALSE;
  std::memcpy(pWork, pState->abHandlerWork + kPreviewStampWorkOffset, sizeof(*pWork));
  return TRUE;
}

BOOL STAMP_PutWork(SheetState* pState, const StampWork* pWork) {
  if (pState == nullptr || pWork == nullptr) return FALSE;
  std::memcpy(pState->abHandlerWork + kPreviewStampWorkOffset, pWork, sizeof(*pWork));
  return TRUE;
}

INT_PTR STAMP_OnPreviewItem(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo* pItem,
                            LPCVOID) {
  HWND window = PG_GetContextWindow(pContext);
  if (window == nullptr || pItem == nullptr || !PreviewIsPreviewControl(pItem->nControlId)) return 0;
  if (uMessage == WM_INITDIALOG) {
    SheetState* state = PG_GetSheetState(window);
    HWND control = GetDlgItem(window, pItem->nControlId);
    StampWork work{};
    if (state == nullptr || control == nullptr || !STAMP_GetWork(state, &work)) return 0;
    // From here on the control's messages go to STAMP_PreviewWndProc, which needs the replaced
    // procedure to pass on what it does not handle itself.
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&STAMP_PreviewWndProc)));
    // One saved procedure serves all the preview controls of the sheet, so the first one found is
    // kept. Saving STAMP_PreviewWndProc itself after a second initialisation would make it call
    // itself without end.
    if (work.pfnPreviewProc == nullptr && previous != &STAMP_PreviewWndProc) {
      work.pfnPreviewProc = previous;
      STAMP_PutWork(state, &work);
    }
    return 0;
  }
  // Being shown makes a preview paint again with the current settings. The bitmap preview is also
  // invalidated whenever a paint message arrives for its item.
  if (PG_IsShowMessage(uMessage, lParam) || (uMessage == WM_PAINT && pItem->nControlId == STAMP_BITMAP_PREVIEW))
    ILL_InvalidateControl(window, pItem->nControlId);
  return 0;
}

// Replaces the window procedure of the preview controls. It paints them itself, captures the
// background for the page preview and passes the rest on. Without a sheet state the work stays
// zeroed, and messages fall through to DefWindowProcW.
LRESULT CALLBACK STAMP_PreviewWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  HWND page = GetParent(hWnd);
  SheetState* state = PG_GetSheetState(page);
  StampWork work{};
  STAMP_GetWork(state, &work);
  const INT id = GetDlgCtrlID(hWnd);
  if (uMessage == WM_ERASEBKGND && id == STAMP_PAGE_PREVIEW) {
    // The page behind the preview may have changed: capture it anew.
    if (state != nullptr) ILL_RemoveCachedLayer(state, id);
    // BeginPaint sends the erase message before painting starts, so the capture is ready when
    // STAMP_DrawPreviewPage asks for the captured fill. The answer 1 tells Windows that the
    // background is done.
    return ILL_CaptureBackground(hWnd, 0, 0) == ILL_STATUS_OK ? 1 : 0;
  }
  if (uMessage != WM_PAINT) {
    if (work.pfnPreviewProc != nullptr && work.pfnPreviewProc != &STAMP_PreviewWndProc)
      return CallWindowProcW(work.pfnPreviewProc, hWnd, uMessage, wParam, lParam);
    return DefWindowProcW(hWnd, uMessage, wParam, lParam);
  }
  // BeginPaint and EndPaint must run even when nothing gets drawn: they validate the area, and
  // without that Windows would keep sending WM_PAINT.
  PAINTSTRUCT paint{};
  HDC target = BeginPaint(hWnd, &paint);
  if (target == nullptr) return 0;
  RECT client{};
  GetClientRect(hWnd, &client);
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(target, client.right, client.bottom) : nullptr;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The finished picture is copied in one step, which avoids flicker. When painting fails,
    // nothing is copied, so no half-drawn preview appears.
    if (STAMP_PaintPreview(page, hWnd, memory, &client))
      BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  if (memory != nullptr) DeleteDC(memory);
  EndPaint(hWnd, &paint);
  return 0;
}

BOOL STAMP_BuildPreviewPalette(LPVOID pSettings, LPVOID pPrinterSettings, ModelContext* pModel,
                               PALETTEENTRY (&entries)[STAMP_PALETTE_ENTRIES], BOOL* pfGrey) {
  if (pSettings == nullptr || pfGrey == nullptr) return FALSE;
  *pfGrey = PG_GetEffectiveColorMode(pSettings, pModel) == 1;
  // Entries 0 to 6 are the fixed swatches and 7 is the chosen colour; 8 to 15 hold the lighter
  // shade of each, eight places further on. Lightening is 128 plus half, so 0 becomes 128, 200
  // becomes 228 and 255 stays 255.
  for (INT i = 0; i < kPreviewSwatchCount + 1; ++i) {
    COLORREF colour = 0;
    if (i < kPreviewSwatchCount)
      CTL_GetSwatchColor(0, &colour, i);
    else
      colour = static_cast<COLORREF>(DMAC_GetInt(pSettings, pPrinterSettings, STAMP_SET_COLOR, DMA_TYPE_DWORD));
    entries[i] = PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), PC_NOCOLLAPSE};
    const PALETTEENTRY& base = entries[i];
    entries[i + 8] = PALETTEENTRY{static_cast<BYTE>(128 + base.peRed / 2), static_cast<BYTE>(128 + base.peGreen / 2),
                                  static_cast<BYTE>(128 + base.peBlue / 2), PC_NOCOLLAPSE};
  }
  // The grey pass comes last so that it covers the plain and the light entries alike.
  if (*pfGrey) {
    for (PALETTEENTRY& entry : entries) {
      const BYTE grey = PreviewGrey(entry.peRed, entry.peGreen, entry.peBlue);
      entry.peRed = entry.peGreen = entry.peBlue = grey;
    }
  }
  return TRUE;
}

// Draws the empty page centred in the control and reports in *pPage the area a watermark may use.
// The caller must draw the watermark afterwards, or the page picture would cover it.
BOOL STAMP_DrawPreviewPage(HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient, HPALETTE hPalette,
                           BOOL fLandscape, RECT* pPage) {
  if (hdc == nullptr || pClient == nullptr || pPage == nullptr) return FALSE;
  HMODULE resources = UTIL_ResourceModule();
  const DWORD bitmapId = fLandscape ? STAMP_LANDSCAPE_PAGE_BITMAP : STAMP_PORTRAIT_PAGE_BITMAP;
  PictureLayer* layers = nullptr;
  HPALETTE pagePalette = nullptr;
  if (ILL_LoadSingleLayer(resources, hwndPage, GetDlgCtrlID(hControl), bitmapId, &layers, &pagePalette) !=
          ILL_STATUS_OK ||
      layers == nullptr) {
    // The palette is released on failure as well, since it may have been handed over without
    // usable layers.
    if (pagePalette != nullptr) DeleteObject(pagePalette);
    return FALSE;
  }
  BITMAP picture{};
  GetObjectW(layers[0].bitmap, sizeof(picture), &picture);
  // Centred in the control: a picture 120 wide in a client area 200 wide starts at 40.
  layers[0].x = pClient->left + (pClient->right - pClient->left - picture.bmWidth) / 2;
  layers[0].y = pClient->top + (pClient->bottom - pClient->top - picture.bmHeight) / 2;
  // The page preview sits on the captured dialog background, the other previews on the plain
  // button colour.
  const COLORREF fill = GetDlgCtrlID(hControl) == STAMP_PAGE_PREVIEW ? ILL_FILL_CAPTURED : GetSysColor(COLOR_BTNFACE);
  const WORD composed = ILL_ComposeLayers(resources, hControl, hdc, pClient, layers,
                                          pagePalette != nullptr ? pagePalette : hPalette, 1, TRUE, fill);
  // The area is worked out while the layers still exist, because its position comes from the first
  // layer. Its sides are constants that change places with the orientation.
  pPage->left = layers[0].x + STAMP_PAGE_INSET;
  pPage->top = layers[0].y + STAMP_PAGE_INSET;
  pPage->right = pPage->left + (fLandscape ? STAMP_PAGE_LONG_SIDE : STAMP_PAGE_SHORT_SIDE);
  pPage->bottom = pPage->top + (fLandscape ? STAMP_PAGE_SHORT_SIDE : STAMP_PAGE_LONG_SIDE);
  ILL_FreeGdiObjects(layers);
  if (pagePalette != nullptr) DeleteObject(pagePalette);
  return LOWORD(composed) == ILL_STATUS_OK;
}

// Builds the font at preview size from the stored font, the chosen face and the single settings,
// which override the stored fields. *pFont and *pnPenWidth are written only on success.
BOOL STAMP_BuildPreviewFont(HWND hwndPage, const SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings,
                            INT nResolution, LOGFONTW* pFont, INT* pnPenWidth) {
  if (pFont == nullptr || pnPenWidth == nullptr || nResolution <= 0 || pSettings == nullptr) return FALSE;
  INT kind = PG_FONT_KIND_NONE;
  BYTE charSet = 0;
  BYTE pitch = 0;
  // The face is looked up through the page and the sheet state, so it can replace the name in the
  // stored font. Without a result the stored name stays.
  const LOGFONTW* face = PG_ResolveFontName(hwndPage, pState, STAMP_SET_FACE, &kind, &charSet, &pitch);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR stored = 0;
  // The value of this setting is the address of a LOGFONTW, so a zero must be refused before the
  // copy below reads from it.
  if (DMAC_GetValue(STAMP_SET_FONT, pSettings, pPrinterSettings, &type, &size, &stored) != DMA_OK || stored == 0)
    return FALSE;
  LOGFONTW font;
  std::memcpy(&font, reinterpret_cast<const void*>(stored), sizeof(font));
  if (face != nullptr) {
    lstrcpynW(font.lfFaceName, face->lfFaceName, LF_FACESIZE);
    // For these two kinds the stored character set and pitch may not belong to the new face, so
    // they are taken from the lookup as well.
    if (kind == PG_FONT_KIND_DEVICE || kind == PG_FONT_KIND_FALLBACK) {
      font.lfCharSet = charSet;
      font.lfPitchAndFamily = pitch;
    }
  }
  // Preview pixels per printer dot: the page's 106 pixels stand for its printable width.
  const double scale = STAMP_PAGE_SHORT_SIDE / (nResolution * kPreviewPageWidthMm / kPreviewMmPerInch);
  // Points become printer dots first and preview pixels second. At 600 dpi a 48 point font has 400
  // dots; the scale is about 0.0222, so that makes 8.9 pixels, cut to 8.
  const INT fontDots = MulDiv(PreviewNumber(STAMP_SET_FONT_SIZE, pSettings, pPrinterSettings), nResolution, 72);
  const double pixels = fontDots * scale;
  // A negative height asks for the character height without internal leading. Small fonts are held
  // at 4 pixels: 12 points at 600 dpi would come to only 2.
  font.lfHeight = -static_cast<LONG>(std::fmax(kPreviewMinFontPixels, std::trunc(pixels)));
  // A result of 0 is valid and lets Windows choose the width that suits the height.
  font.lfWidth = static_cast<LONG>(
      std::trunc(MulDiv(PreviewNumber(STAMP_SET_FONT_WIDTH, pSettings, pPrinterSettings), nResolution, 72) * scale));
  font.lfEscapement = font.lfOrientation = PreviewNumber(STAMP_SET_ANGLE, pSettings, pPrinterSettings);
  font.lfWeight = PreviewNumber(STAMP_SET_WEIGHT, pSettings, pPrinterSettings);
  font.lfItalic = static_cast<BYTE>(PreviewNumber(STAMP_SET_ITALIC, pSettings, pPrinterSettings));
  *pFont = font;
  *pnPenWidth = static_cast<INT>(std::fmax(1.0, std::trunc(fontDots * kPreviewPenShare * scale)));
  return TRUE;
}

// Gives the size of the box around text of w by h and the text's top left corner in it, so that
// the text sits in the middle. The box is what gets placed and turned.
BOOL STAMP_GetFrameShape(INT nFrame, double w, double h, INT nPenWidth, PlacementSize* pObject,
                         PlacementPoint* pTextCorner) {
  if (pObject == nullptr || pTextCorner == nullptr) return FALSE;
  double width = w;
  double height = h;
  switch (nFrame) {
    case 0:
      break;
    case 1:
      // The rectangle leaves a fifth more room and adds the pen: text of 50 by 10 with pen 1 gets
      // a box of 61 by 13 and its corner at 5.5, 1.5.
      width = 1.2 * w + nPenWidth;
      height = 1.2 * h + nPenWidth;
      break;
    case 2:
      // The circle has to pass outside the text's corners, so its diameter is the diagonal plus
      // the pen on both sides: 30 by 40 with pen 1 gives 50 + 2 = 52, with the text at 11, 6.
      width = height = std::sqrt(w * w + h * h) + 2.0 * nPenWidth;
      break;
    default:
      return FALSE;
  }
  pObject->width = static_cast<FLOAT>(width);
  pObject->height = static_cast<FLOAT>(height);
  pTextCorner->x = static_cast<FLOAT>((width - w) / 2.0);
  pTextCorner->y = static_cast<FLOAT>((height - h) / 2.0);
  return TRUE;
}

// Draws with the pen and brush the caller has selected, in the box from STAMP_GetFrameShape and
// with the same transform as the text, so that frame and words stay together.
BOOL STAMP_DrawFrame(HDC hdc, const PlacementTransform* pTransform, INT nCopy, INT nFrame,
                     const PlacementSize* pObject, INT nPenWidth, POINT origin) {
  if (hdc == nullptr || pTransform == nullptr || pObject == nullptr) return FALSE;
  // A wide pen is centred on its line, so going in by half its width keeps the stroke inside the
  // box.
  const double half = nPenWidth / 2.0;
  const double w = pObject->width;
  const double h = pObject->height;
  if (nFrame == 1) {
    const double corners[4][2] = {{half, half}, {w - half, half}, {w - half, h - half}, {half, h - half}};
    POINT polygon[4];
    // Each corner is placed on its own, which lets the rectangle turn with the text; the Rectangle
    // function could only draw it upright.
    for (int i = 0; i < 4; ++i)
      if (!PreviewPlaceAt(pTransform, corners[i][0], corners[i][1], nCopy, origin, &polygon[i])) return FALSE;
    return Polygon(hdc, polygon, 4);
  }
  if (nFrame == 2) {
    POINT centre{};
    // A circle looks the same at any angle, so only its centre needs placing.
    if (!PreviewPlaceAt(pTransform, w / 2.0, h / 2.0, nCopy, origin, &centre)) return FALSE;
    const LONG rx = static_cast<LONG>(std::lround((w - nPenWidth) / 2.0));
    const LONG ry = static_cast<LONG>(std::lround((h - nPenWidth) / 2.0));
    return Ellipse(hdc, centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry);
  }
  return FALSE;
}

BOOL STAMP_PaintPreview(HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  const SheetState* state = PG_GetSheetState(hwndPage);
  if (state == nullptr || !PG_GetWindowSettings(hwndPage, &settings, &printer)) return FALSE;
  return STAMP_PaintPreviewOf(state, hwndPage, hControl, hdc, pClient, settings, printer);
}

// Paints the whole preview from the settings passed in: palette, page, then watermark. FALSE tells
// the caller not to show the result.
BOOL STAMP_PaintPreviewOf(const SheetState* state, HWND hwndPage, HWND hControl, HDC hdc, const RECT* pClient,
                          LPVOID settings, LPVOID printer) {
  if (hdc == nullptr || pClient == nullptr || state == nullptr || settings == nullptr) return FALSE;

  PALETTEENTRY entries[STAMP_PALETTE_ENTRIES] = {};
  BOOL grey = FALSE;
  if (!STAMP_BuildPreviewPalette(settings, printer, state->pModelContext, entries, &grey)) return FALSE;
  // Has the layout of LOGPALETTE, which declares room for a single entry only, so that the full
  // table can be passed without allocating memory.
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entries[STAMP_PALETTE_ENTRIES];
  } logical{0x300, STAMP_PALETTE_ENTRIES, {}};
  std::memcpy(logical.entries, entries, sizeof(entries));
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  if (palette == nullptr) return FALSE;
  HPALETTE oldPalette = SelectPalette(hdc, palette, FALSE);
  RealizePalette(hdc);
  // The ink comes from the finished table, so it is already grey when the colour mode asks for it.
  const PALETTEENTRY& ink =
      entries[PreviewNumber(STAMP_SET_LIGHT, settings, printer) == 1 ? STAMP_LIGHT_TEXT_ENTRY : STAMP_TEXT_ENTRY];
  const COLORREF text = PALETTERGB(ink.peRed, ink.peGreen, ink.peBlue);

  // Anything but portrait is drawn as landscape, including the 0 of a failed read.
  const BOOL landscape = PreviewNumber(kPreviewSetOrientation, settings, printer) != DMORIENT_PORTRAIT;
  RECT page{};
  BOOL copy = STAMP_DrawPreviewPage(hwndPage, hControl, hdc, pClient, palette, landscape, &page);
  WCHAR name[STAMP_NAME_CHARS] = {};
  WCHAR words[STAMP_TEXT_CHARS] = {};
  WCHAR path[STAMP_PATH_CHARS] = {};
  INT frame = 0;
  if (copy) {
    // One failed read is enough to drop the picture, because the choice between text and bitmap
    // below depends on these values.
    copy = DOCEV_ReadText(STAMP_SET_NAME, settings, printer, name, STAMP_NAME_CHARS) &&
           DOCEV_ReadText(STAMP_SET_TEXT, settings, printer, words, STAMP_TEXT_CHARS) &&
           PreviewReadNumber(STAMP_SET_FRAME, settings, printer, &frame) &&
           DOCEV_ReadText(STAMP_SET_BITMAP_PATH, settings, printer, path, STAMP_PATH_CHARS);
  }
  // No watermark chosen: the page alone.
  if (copy && name[0] != 0) {
    // A bitmap path takes precedence: the text is drawn only when the path is empty.
    if (path[0] == 0)
      copy = PreviewDrawTextWatermark(state, hwndPage, hdc, settings, printer, page, text, words, frame);
    else
      copy = PreviewDrawBitmapWatermark(hControl, hdc, settings, printer, page, landscape, grey, path);
  }
  // The old palette goes back before the new one is deleted, since a palette still selected must
  // not be deleted.
  SelectPalette(hdc, oldPalette, FALSE);
  DeleteObject(palette);
  return copy;
}
