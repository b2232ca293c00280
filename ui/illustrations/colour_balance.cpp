// The colour-balance sample: bitmap 373, whose palette entries 2-127 are
// recoloured on every paint by the brightness, saturation and contrast
// settings (one set for the whole sample, or one per colour group), and
// greyed under colour mode 1. The sheet keeps the resource and a copy of its
// header and colour table while the page is active; the resource itself is
// never changed.
#include <cstring>

#include "colour_adjust.h"
#include "dm_client.h"
#include "illustrations/dib_layout.h"
#include "item_values.h"
#include "illustrations/picture_engine.h"
#include "model_db/model_queries.h"
#include "utilities.h"

// Recolours part of an 8-bit resource bitmap's colour table and returns the result as one picture
// layer with a matching palette. ILL_LoadColourBalanceSource must run first: it keeps the locked
// resource, its checked layout and a writable header-and-table copy in the window's work record.
// Each ILL_ChooseColourBalancePicture call then derives the copy's entries from the resource's own
// table, so adjustments do not pile up from paint to paint, and pairs the copy with the resource's
// pixels. ILL_FreeColourBalanceSource releases the blocks and clears the record.
struct ColourBalanceSource {
  HGLOBAL hResource;
  const BYTE* pDib;       // the locked resource
  DibLayout layout;       // of the resource, checked
  BITMAPINFOHEADER* pInfo;  // copy: a 40-byte header and the colour table
};

namespace {

constexpr WORD kPerColourSetting = 1314;
constexpr WORD kColourModeSetting = 270;
constexpr DWORD kGreyColourMode = 1;
// The sample's recoloured entries end here; the table must reach it.
constexpr DWORD kMinimumColours = 128;

constexpr ColourRange kSingleRange = {3, 2, 127};
// Both ends are inclusive, and the three ranges join without a gap to cover the same entries 2-127
// as the single range.
constexpr ColourRange kPerColourRanges[] = {{2, 2, 97}, {0, 98, 113}, {1, 114, 127}};

// Brightness, saturation and contrast settings of each range kind.
struct AdjustmentSettings {
  WORD wBrightness;
  WORD wSaturation;
  WORD wContrast;
};
// Indexed by a range's wKind, so the order of the rows matters; the single range uses the last
// one.
constexpr AdjustmentSettings kKindSettings[] = {
    {275, 279, 283},  // kind 0
    {276, 280, 284},  // kind 1
    {277, 281, 285},  // kind 2
    {274, 278, 282},  // kind 3
};

// On FALSE *pnValue keeps what the caller put there.
BOOL ReadNumber(WORD wSetting, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSetting, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  *pnValue = ITEM_ValueAsInt(&value, type);
  return TRUE;
}

ColourBalanceSource* SourceOf(HWND hWindow) {
  IllustrationWork work{};
  return ILL_GetWork(PG_GetSheetState(hWindow), &work) ? work.pColourBalance : nullptr;
}

const RGBQUAD* ResourceTable(const ColourBalanceSource* pSource) {
  return reinterpret_cast<const RGBQUAD*>(pSource->pDib + pSource->layout.cbHeader + pSource->layout.cbMasks);
}

// The copy's table starts at a fixed 40 bytes, while the resource's table starts behind a header
// that may be longer.
RGBQUAD* CopiedTable(ColourBalanceSource* pSource) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pSource->pInfo) + sizeof(BITMAPINFOHEADER));
}

}  // namespace

WORD ILL_LoadColourBalanceSource(HMODULE hModule, HWND hWindow) {
  SheetState* state = hWindow != nullptr ? PG_GetSheetState(hWindow) : nullptr;
  if (hModule == nullptr || state == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  IllustrationWork work{};
  ILL_GetWork(state, &work);
  // A second load keeps the source already held, so no block is allocated twice.
  if (work.pColourBalance != nullptr) return ILL_STATUS_OK;
  HGLOBAL resource = nullptr;
  DWORD size = 0;
  const BYTE* dib = ILL_FindBitmapResource(hModule, ILL_COLOUR_BALANCE_BITMAP, &resource, &size);
  if (dib == nullptr) return ILL_STATUS_RESOURCE_MISSING;
  BITMAPINFOHEADER header{};
  DibLayout layout{};
  // The ranges reach entry 127, so a table of 100 colours is refused, while biClrUsed 0 counts as
  // 256 and passes.
  if (!ILL_CheckPackedDib(dib, size, &header, &layout) || header.biBitCount != 8 ||
      layout.nColors < kMinimumColours) {
    ILL_ReleaseResource(resource);
    return ILL_STATUS_FAILED;
  }
  auto* source = static_cast<ColourBalanceSource*>(GlobalAlloc(GPTR, sizeof(ColourBalanceSource)));
  // For 256 colours this is 40 + 256 x 4 = 1064 bytes.
  auto* info = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GPTR, sizeof(BITMAPINFOHEADER) + layout.cbTable));
  if (source == nullptr || info == nullptr) {
    if (source != nullptr) GlobalFree(source);
    if (info != nullptr) GlobalFree(info);
    ILL_ReleaseResource(resource);
    return ILL_STATUS_NO_MEMORY;
  }
  // The copy is a plain 40-byte header with the table right behind it.
  *info = header;
  // ILL_CreateDibPalette looks for the table biSize bytes in, so a longer resource header's size
  // would make it read past the start of the copied table.
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biClrUsed = layout.nColors;
  std::memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), dib + layout.cbHeader + layout.cbMasks,
              layout.cbTable);
  source->hResource = resource;
  source->pDib = dib;
  source->layout = layout;
  source->pInfo = info;
  work.pColourBalance = source;
  // The record was changed in a local copy; until it is put back, the window does not know the
  // source.
  ILL_PutWork(state, &work);
  return ILL_STATUS_OK;
}

void ILL_FreeColourBalanceSource(HWND hWindow) {
  SheetState* state = hWindow != nullptr ? PG_GetSheetState(hWindow) : nullptr;
  IllustrationWork work{};
  if (!ILL_GetWork(state, &work) || work.pColourBalance == nullptr) return;
  ColourBalanceSource* source = work.pColourBalance;
  ILL_ReleaseResource(source->hResource);
  GlobalFree(source->pInfo);
  GlobalFree(source);
  // Clearing the pointer lets the next load build a new source instead of returning early, and
  // makes a second free do nothing.
  work.pColourBalance = nullptr;
  ILL_PutWork(state, &work);
}

// Reads and writes the same indices in both tables and leaves entries outside the range alone. The
// target is written only in the last loop, so a failed call leaves it unchanged.
WORD ILL_RecolourPaletteRange(const ColourRange* pRange, LPVOID pSettings, LPVOID pPrinterSettings,
                              const RGBQUAD* pSource, RGBQUAD* pTarget, DWORD cEntries) {
  if (pRange == nullptr || pSettings == nullptr || pSource == nullptr || pTarget == nullptr ||
      pRange->wKind >= sizeof(kKindSettings) / sizeof(kKindSettings[0]) || pRange->wFirst > pRange->wLast ||
      pRange->wLast >= cEntries)
    return ILL_STATUS_BAD_ARGUMENT;
  const AdjustmentSettings& kind = kKindSettings[pRange->wKind];
  INT brightness = 0;
  INT saturation = 0;
  INT contrast = 0;
  INT mode = 0;
  if (!ReadNumber(kind.wBrightness, pSettings, pPrinterSettings, &brightness) ||
      !ReadNumber(kind.wSaturation, pSettings, pPrinterSettings, &saturation) ||
      !ReadNumber(kind.wContrast, pSettings, pPrinterSettings, &contrast) ||
      !ReadNumber(kColourModeSetting, pSettings, pPrinterSettings, &mode))
    return ILL_STATUS_SETTING_UNREADABLE;
  const bool grey = static_cast<DWORD>(mode) == kGreyColourMode;
  // The result is turned to grey below, so the saturation setting is dropped; brightness and
  // contrast still apply.
  if (grey) saturation = 0;

  // The entries as blue, green, red triplets in their stored order.
  const DWORD count = pRange->wLast - pRange->wFirst + 1u;
  // Room for 256 entries, the most an 8-bit table can have; cEntries must not exceed that.
  BYTE source[3 * 256];
  BYTE adjusted[3 * 256];
  for (DWORD i = 0; i < count; ++i) {
    const RGBQUAD& entry = pSource[pRange->wFirst + i];
    source[3 * i] = entry.rgbBlue;
    source[3 * i + 1] = entry.rgbGreen;
    source[3 * i + 2] = entry.rgbRed;
  }
  // With all three at 0 the matrix is skipped and the colours pass through exactly.
  if (brightness != 0 || saturation != 0 || contrast != 0) {
    ColourAdjustMatrix matrix{};
    if (ICM_BuildAdjustMatrix(&matrix, static_cast<SHORT>(brightness), static_cast<SHORT>(saturation),
                              static_cast<SHORT>(contrast)) != 0)
      return ILL_STATUS_FAILED;
    ICM_ApplyAdjustMatrix(&matrix, source, adjusted, count);
  } else {
    std::memcpy(adjusted, source, 3 * count);
  }
  for (DWORD i = 0; i < count; ++i) {
    BYTE* triplet = adjusted + 3 * i;
    if (grey) {
      // The triplet is blue first and is turned round here: blue 10, green 20, red 30 becomes {30,
      // 20, 10}.
      BYTE rgb[3] = {triplet[2], triplet[1], triplet[0]};
      BYTE level = 0;
      UTIL_RgbToGray(rgb, &level, 1, 1);
      triplet[0] = triplet[1] = triplet[2] = level;
    }
    // The fourth byte of the entry keeps its loaded value.
    RGBQUAD& entry = pTarget[pRange->wFirst + i];
    entry.rgbBlue = triplet[0];
    entry.rgbGreen = triplet[1];
    entry.rgbRed = triplet[2];
  }
  return ILL_STATUS_OK;
}

WORD ILL_ChooseColourBalancePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                    HPALETTE* phPalette) {
  if (ppLayers != nullptr) *ppLayers = nullptr;
  if (hModule == nullptr || hwndPage == nullptr || ppLayers == nullptr || phPalette == nullptr)
    return ILL_STATUS_BAD_ARGUMENT;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetWindowSettings(hwndPage, &settings, &printer)) return ILL_STATUS_FAILED;
  ColourBalanceSource* source = SourceOf(hwndPage);
  if (source == nullptr) return ILL_STATUS_FAILED;
  INT perColour = 0;
  if (!ReadNumber(kPerColourSetting, settings, printer, &perColour)) return ILL_STATUS_SETTING_UNREADABLE;
  // Any value other than 1 selects the single range for the whole sample.
  const ColourRange* ranges = perColour == 1 ? kPerColourRanges : &kSingleRange;
  const INT rangeCount = perColour == 1 ? 3 : 1;
  for (INT i = 0; i < rangeCount; ++i) {
    const WORD status = ILL_RecolourPaletteRange(&ranges[i], settings, printer, ResourceTable(source),
                                                 CopiedTable(source), source->layout.nColors);
    // Ranges already done stay recoloured in the copy; the next paint computes them again from the
    // resource.
    if (status != ILL_STATUS_OK) return status;
  }
  // The palette has to exist before the bitmap, because ILL_CreatePaletteBitmap selects *phPalette
  // while converting the pixels. It stays in *phPalette even when a later step fails.
  HPALETTE palette = ILL_CreateDibPalette(source->pInfo);
  if (palette == nullptr) return ILL_STATUS_FAILED;
  // This paint's palette is the recoloured one.
  if (*phPalette != nullptr) DeleteObject(*phPalette);
  *phPalette = palette;
  auto* layers = static_cast<PictureLayer*>(GlobalAlloc(GPTR, 2 * sizeof(PictureLayer)));
  if (layers == nullptr) return ILL_STATUS_NO_MEMORY;
  // The pixels are only indices into the table, so the resource's own bits serve with the
  // recoloured copy.
  layers[0].bitmap = ILL_CreatePaletteBitmap(GetDlgItem(hwndPage, nControlId), source->pInfo,
                                             source->pDib + source->layout.BitsOffset(), phPalette);
  if (layers[0].bitmap == nullptr) {
    GlobalFree(layers);
    return ILL_STATUS_FAILED;
  }
  *ppLayers = layers;
  return ILL_STATUS_OK;
}
