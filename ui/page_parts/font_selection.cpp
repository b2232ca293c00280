// The font selection written into the watermark or second-font settings,
// and the preview fonts of the font pages.
#include "page_parts/font_selection.h"

#include <cstddef>

#include "dm_client.h"
#include "page_engine/font_list.h"
#include "settings_ids.h"

namespace {

// One setting a selected font writes: its id per font kind, its type and
// size, and where its value lies in the LOGFONTW.
struct FontFontRow {
  // PG_ApplyFontSelection indexes this pair with nFontKind - 1, so the order has to follow the
  // PG_FONT_SELECTION_ values.
  WORD awIds[2];  // watermark font, second font
  WORD wType;
  INT nSize;
  std::size_t offset;
};

// Row 0 has to stay the face name: PG_ApplyFontSelection resolves the font through that row's id
// and skips the row for model fonts. The order of the rows is also the order of the ids handed
// back.
constexpr FontFontRow kFontFontRows[PG_FONT_SELECTION_ROWS] = {
    {{305, 358}, DMA_TYPE_TEXT, 64, offsetof(LOGFONTW, lfFaceName)},
    {{312, 365}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfUnderline)},
    {{313, 366}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfStrikeOut)},
    {{314, 367}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfCharSet)},
    {{315, 368}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfOutPrecision)},
    {{316, 369}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfClipPrecision)},
    {{317, 370}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfQuality)},
    {{318, 371}, DMA_TYPE_BYTE, 1, offsetof(LOGFONTW, lfPitchAndFamily)},
    {{319, 372}, DMA_TYPE_INT, 4, offsetof(LOGFONTW, lfWidth)},
};
// The text size of 64 bytes is the 32 wide characters of lfFaceName: five LONGs (20) + eight BYTEs
// (8) + 64 = 92.
static_assert(sizeof(LOGFONTW) == 92);

constexpr INT kFontPreviewPoints = 10;
constexpr INT kFontPreviewWeight = 700;

HFONT FontPreviewFont(INT nHeight, BYTE bItalic) {
  return CreateFontW(nHeight, 0, 0, 0, kFontPreviewWeight, bItalic, FALSE, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     TEXT("Times New Roman"));
}

}  // namespace

BOOL PG_ApplyFontSelection(ControlContext* pContext, WORD** ppwIds, INT* pnCount, LPVOID pSettings,
                           LPVOID pPrinterSettings, INT nFontKind) {
  if (ppwIds == nullptr || pnCount == nullptr) return FALSE;
  *ppwIds = nullptr;
  *pnCount = 0;
  // The outputs are already cleared here, so a refused kind leaves no list and count 0. The check
  // also keeps the column index within 0 and 1.
  if (nFontKind != PG_FONT_SELECTION_WATERMARK && nFontKind != PG_FONT_SELECTION_SECOND) return FALSE;
  const INT column = nFontKind - 1;
  HWND window = PG_GetContextWindow(pContext);
  const SheetState* state = PG_GetSheetState(window);
  if (state == nullptr || pSettings == nullptr) return FALSE;
  INT origin = PG_FONT_KIND_NONE;
  BYTE charSet = 0;
  BYTE pitchAndFamily = 0;
  const LOGFONTW* font =
      PG_ResolveFontName(window, state, kFontFontRows[0].awIds[column], &origin, &charSet, &pitchAndFamily);
  if (font == nullptr) {
    if (state->cSheetFonts == 0 || state->pSheetFonts == nullptr) return TRUE;
    font = &state->pSheetFonts[0];
    origin = PG_FONT_KIND_SHEET;
  }
  // The character set and pitch are changed in a local copy, so the font entry that was found,
  // possibly the sheet's own, stays as it is.
  LOGFONTW copy = *font;
  const BOOL fromModel = origin == PG_FONT_KIND_DEVICE || origin == PG_FONT_KIND_FALLBACK;
  if (fromModel) {
    copy.lfCharSet = charSet;
    copy.lfPitchAndFamily = pitchAndFamily;
  }
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * PG_FONT_SELECTION_ROWS));
  if (ids == nullptr) return FALSE;
  const BYTE* base = reinterpret_cast<const BYTE*>(&copy);
  for (INT row = 0; row < PG_FONT_SELECTION_ROWS; ++row) {
    if (row == 0 && fromModel) continue;  // a model font keeps the name the user chose
    const FontFontRow& r = kFontFontRows[row];
    LPCVOID text = base + r.offset;
    // A text value is passed as the address of a pointer to the characters, a byte or int as the
    // address of the value itself.
    LPCVOID value = r.wType == DMA_TYPE_TEXT ? static_cast<LPCVOID>(&text) : text;
    // Rows written before a failure stay in the settings. If row 2 fails for a sheet font,
    // *pnCount stays 2 and the list is freed.
    if (DMAC_SetValue(r.awIds[column], pSettings, pPrinterSettings, r.wType, r.nSize, value) != DMA_OK) {
      GlobalFree(ids);
      return FALSE;
    }
    // A model font skips row 0, so its list starts with the underline id and ends with a count of
    // 8.
    ids[(*pnCount)++] = r.awIds[column];
  }
  *ppwIds = ids;
  return TRUE;
}

BOOL CTL_SetPreviewFonts(HWND hWindow, SheetState* pState, INT nUprightId, INT nItalicId) {
  if (pState == nullptr) return FALSE;
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return FALSE;
  // A negative height asks for the character height without internal leading. At 96 DPI, 10 * 96 /
  // 72 rounds to 13, giving -13.
  const INT height = -MulDiv(kFontPreviewPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  const INT ids[2] = {nUprightId, nItalicId};
  for (INT i = 0; i < 2; ++i) {
    // The old font is kept until the control has received the new one, because a font still in use
    // by a control must not be deleted.
    HFONT previous = pState->ahPreviewFonts[i];
    pState->ahPreviewFonts[i] = FontPreviewFont(height, i == 1 ? TRUE : FALSE);
    SendDlgItemMessageW(hWindow, ids[i], WM_SETFONT, reinterpret_cast<WPARAM>(pState->ahPreviewFonts[i]),
                        TRUE);
    if (previous != nullptr) DeleteObject(previous);  // the control has let go of it
  }
  return TRUE;
}
