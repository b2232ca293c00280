// The graphics engine's font queries about the resident fonts, answered from
// the device record's DeviceFontEntry list, and the default logical font of
// DEVINFO. Widths and extents are scaled through the font transform that the
// engine hands over with the font object.
#include <windows.h>

#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device_fonts.h"
#include "device_record.h"
#include "dm_client.h"
#include "font_text.h"

namespace {

constexpr WORD kSettingResolution = 20;
constexpr WORD kSettingResolutionY = 21;
constexpr WORD kSettingDefaultFont = 384;
constexpr WORD kSettingDefaultSize = 385;  // tenths of a point
constexpr DWORD kDesignScaleUnits = 4096;

// MaxExtents reports this size to the engine and copies a whole structure into its buffer, so a
// build with another layout stops here.
static_assert(sizeof(FD_DEVICEMETRICS) == 124);

// The entry of a 1-based face index, or null (with ERROR_INVALID_PARAMETER)
// for an invalid record or an index outside 1..count.
DeviceFontEntry* EntryOf(DeviceRecord* pdev, ULONG iFace) {
  // Faces are counted from 1 and the array from 0. Rejecting index 0 first keeps the subtraction
  // below from wrapping around.
  if (!PDEV_IsValid(pdev) || iFace == 0 || iFace > pdev->deviceFontCount || pdev->deviceFonts == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev->deviceFonts[iFace - 1];
}

// "Rounded" 28.4 lengths: whole device units, half up.
LONG RoundFix(LONGLONG value) {
  // Adding 8 and clearing the low four bits rounds to a multiple of 16, which is one device unit:
  // 23 (1.4375) becomes 16 and 24 (1.5) becomes 32. Halves of negative values also go up, so -24
  // becomes -16.
  return static_cast<LONG>((value + 8) & ~15ll);
}

// A vector under the transform: the point and its length as an integer
// rounded up. False when the transform refuses.
bool Apply(XFORMOBJ* xform, ULONG mode, LONG x, LONG y, POINTL* out, LONG* length) {
  // The mode decides the unit of the results: XF_LTOFX gives 28.4 values, XF_LTOL whole device
  // units. On failure neither output is written, so callers preset them.
  POINTL in{x, y};
  POINTL result{};
  if (!XFORMOBJ_bApplyXform(xform, mode, 1, &in, &result)) return false;
  if (out != nullptr) *out = result;
  const double dx = result.x;
  const double dy = result.y;
  *length = static_cast<LONG>(std::ceil(std::sqrt(dx * dx + dy * dy)));
  return true;
}

// The length of a vertical or horizontal vector, negated when the source
// value is negative.
LONG SignedLength(XFORMOBJ* xform, ULONG mode, LONG x, LONG y) {
  LONG length = 0;
  if (!Apply(xform, mode, x, y, nullptr, &length)) return 0;
  // The length itself carries no sign. One of x and y is zero in the calls made here, so their sum
  // has the sign of the source value.
  return x + y < 0 ? -length : length;
}

// FIX per 4096 design units: the length of (4096, 0) under the transform.
bool ScaleOf(XFORMOBJ* xform, LONG* scale, POINTL* mapped) {
  // Using 4096 units lets ScaledWidth divide by a shift of 12 and keeps more precision than
  // scaling a single design unit would.
  return Apply(xform, XF_LTOFX, kDesignScaleUnits, 0, mapped, scale);
}

// Turns design units into a 28.4 length on a whole device unit. With 1000 units to an em of 50
// pixels the scale is 3277, so a width of 500 gives 1638500 >> 12 = 400, which is 25 pixels.
LONG ScaledWidth(LONG width, LONG scale) {
  return RoundFix((static_cast<LONGLONG>(width) * scale) >> 12);
}

// A negative answer from the width lookup means no usable width, and the face's average width
// takes its place so that text still advances.
LONG WidthOf(DeviceFontEntry* entry, HGLYPH hg) {
  const INT width = FONT_GetCharWidth(&entry->widths, hg);
  return width >= 0 ? width : FONT_EntryIfi(entry)->fwdAveCharWidth;
}

bool IsFixedPitch(const IFIMETRICS* ifi) {
  return (ifi->jWinPitchAndFamily & 0x03) == FIXED_PITCH;
}

// Fills in metrics only. The return value of 0 is the bitmap size, so the engine is offered no
// glyph image.
LONG GlyphAndBitmap(DeviceFontEntry* entry, XFORMOBJ* xform, HGLYPH hg, GLYPHDATA* pgd) {
  if (pgd == nullptr) return 0;
  const IFIMETRICS* ifi = FONT_EntryIfi(entry);
  *pgd = GLYPHDATA{};
  const LONG width = WidthOf(entry, hg);
  pgd->hg = hg;
  pgd->fxInkBottom = RoundFix(SignedLength(xform, XF_LTOFX, 0, ifi->rclFontBox.bottom));
  pgd->fxInkTop = RoundFix(SignedLength(xform, XF_LTOFX, 0, ifi->rclFontBox.top));
  POINTL mapped{};
  LONG length = 0;
  if (ScaleOf(xform, &length, &mapped)) {
    // fxD and fxAB are lengths along the baseline, while ptqD below keeps the signed x and y
    // parts, which rotated text needs. If the transform refuses, all of them stay zero.
    pgd->fxD = pgd->fxAB = ScaledWidth(width, length);
    // The high part takes the 28.4 value; the low part, a finer fraction, stays zero from the
    // clearing above.
    pgd->ptqD.x.HighPart = RoundFix((static_cast<LONGLONG>(width) * mapped.x) >> 12);
    pgd->ptqD.y.HighPart = RoundFix((static_cast<LONGLONG>(width) * mapped.y) >> 12);
  }
  return 0;
}

// Divides the mapped vector by its own length. That length is rounded up, so no component exceeds
// 1 in size, and a zero length gives a zero vector instead of a division by zero.
POINTE UnitVector(XFORMOBJ* xform, LONG x, LONG y, LONG* length) {
  POINTL mapped{};
  POINTE unit{};
  *length = 0;
  if (Apply(xform, XF_LTOFX, x, y, &mapped, length) && *length != 0) {
    unit.x = static_cast<FLOATL>(static_cast<double>(mapped.x) / *length);
    unit.y = static_cast<FLOATL>(static_cast<double>(mapped.y) / *length);
  }
  return unit;
}

LONG MaxExtents(DeviceRecord* pdev, DeviceFontEntry* entry, XFORMOBJ* xform, PVOID pv, ULONG cjSize) {
  constexpr LONG kSize = sizeof(FD_DEVICEMETRICS);
  // A null or short buffer is a size query: the needed size is returned and nothing is written.
  if (pv == nullptr || cjSize < static_cast<ULONG>(kSize)) return kSize;
  const IFIMETRICS* ifi = FONT_EntryIfi(entry);
  FD_DEVICEMETRICS dm{};
  const LONG em = ifi->fwdUnitsPerEm;
  const LONG top = ifi->rclFontBox.top;
  const LONG bottom = ifi->rclFontBox.bottom;
  const bool fixed = IsFixedPitch(ifi);
  const bool dbcsFixed = (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
  LONG baseLength = 0;
  LONG sideLength = 0;
  dm.flRealizedType = 0;
  dm.pteBase = UnitVector(xform, em, 0, &baseLength);
  dm.pteSide = UnitVector(xform, 0, -em, &sideLength);

  // The em height arrives in 28.4 form and the shift leaves whole pixels. A length of 800 gives 50
  // pixels, which at 300 dpi is 12 points.
  const LONG pixels = std::labs(sideLength) >> 4;
  const LONG dpiY = static_cast<LONG>(DMAC_GetEffectiveInt(pdev->settings, pdev->printerSettings, kSettingResolutionY));
  const LONG points = dpiY > 0 ? MulDiv(pixels, 72, dpiY) : 0;
  LONG leading = 0;
  // The family is tested by single bits, so the order matters. FF_MODERN (0x30) and FF_DECORATIVE
  // (0x50) contain the FF_ROMAN bit and stop here, and FF_SWISS (0x20) goes on to the next test.
  // The leading is in points.
  if ((ifi->jWinPitchAndFamily & 0x10) != 0) {
    leading = 2;
  } else if ((ifi->jWinPitchAndFamily & 0x20) != 0) {
    leading = points <= 12 ? 2 : points < 14 ? 3 : 4;
  } else {
    leading = em != 0 ? MulDiv(points, 196, em) : 0;
  }
  // Internal leading is the part of the font box taller than the em, in pixels. An em of 1000 at
  // 50 pixels with top 850 and bottom -250 gives 100 * 50 / 1000 = 5.
  LONG internal = em != 0 ? MulDiv(top - bottom - em, pixels, em) : 0;
  if (internal < 0) internal = 0;
  // The leading in points becomes pixels, loses the internal part and is multiplied by 16 into
  // 28.4 form. With 2 points at 300 dpi and 5 internal pixels this is (8 - 5) * 16 = 48.
  LONG external = (MulDiv(leading, dpiY, 72) - internal) * 16;
  if (external < 0 || fixed) external = 0;
  dm.lNonLinearIntLeading = dbcsFixed || fixed ? 0 : internal * 16;
  dm.lNonLinearExtLeading = dbcsFixed ? 0 : external;

  LONG maxWidth = 0;
  // The result is not tested because maxWidth keeps its zero when the transform refuses.
  Apply(xform, XF_LTOL, ifi->fwdMaxCharInc, 0, nullptr, &maxWidth);
  dm.cxMax = static_cast<ULONG>(maxWidth);
  // A nonzero lD tells the engine that all glyphs advance by this width, so it is set only for
  // faces flagged as constant width.
  dm.lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) != 0 ? maxWidth : 0;
  dm.fxMaxAscender = RoundFix(SignedLength(xform, XF_LTOFX, 0, top));
  // For a negative bottom the fixed-pitch formula reduces to em - top, so ascent and descent add
  // up to one em, in line with the zero internal leading above. Em 1000, top 800 and bottom -200
  // give 200.
  const LONG below = fixed && !dbcsFixed ? std::max<LONG>(0, std::labs(bottom) + em + bottom - top) : std::labs(bottom);
  dm.fxMaxDescender = RoundFix(SignedLength(xform, XF_LTOFX, 0, below));
  // Design units count upwards and device rows downwards, hence the negated positions.
  dm.ptlUnderline1 = {0, SignedLength(xform, XF_LTOL, 0, -ifi->fwdUnderscorePosition)};
  dm.ptlStrikeout = {0, SignedLength(xform, XF_LTOL, 0, -ifi->fwdStrikeoutPosition)};
  dm.ptlULThickness = {0, SignedLength(xform, XF_LTOL, 0, ifi->fwdUnderscoreSize)};
  dm.ptlSOThickness = dm.ptlULThickness;
  std::memcpy(pv, &dm, sizeof dm);
  return kSize;
}

}  // namespace

IFIMETRICS* FONT_QueryFont(DeviceRecord* pdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
  (void)iFile;
  DeviceFontEntry* entry = EntryOf(pdev, iFace);
  if (entry == nullptr) return nullptr;
  if (pid != nullptr) *pid = 0;
  return FONT_EntryIfi(entry);
}

PVOID FONT_QueryFontTree(DeviceRecord* pdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  (void)iFile;
  DeviceFontEntry* entry = EntryOf(pdev, iFace);
  if (entry == nullptr) return nullptr;
  if (pid != nullptr) *pid = 0;
  // Only kerning pairs and the glyph set are served; other modes, such as ligatures, fail with an
  // error code.
  switch (iMode) {
    case QFT_KERNPAIRS:
      return FONT_EntryKerning(entry);
    case QFT_GLYPHSET:
      return FONT_GetGlyphSet(FONT_EntryIfi(entry)->jWinCharSet);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

LONG FONT_QueryFontData(DeviceRecord* pdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                        ULONG cjSize) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(FD_ERROR);
  }
  // A missing font object answers 0, unlike the other failures here, which answer FD_ERROR.
  if (pfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DeviceFontEntry* entry = EntryOf(pdev, pfo->iFace);
  if (entry == nullptr) return static_cast<LONG>(FD_ERROR);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(pfo);
  if (xform == nullptr) return static_cast<LONG>(FD_ERROR);
  switch (iMode) {
    case QFD_GLYPHANDBITMAP:
      return GlyphAndBitmap(entry, xform, hg, pgd);
    case QFD_MAXEXTENTS:
      return MaxExtents(pdev, entry, xform, pv, cjSize);
    default:
      return static_cast<LONG>(FD_ERROR);
  }
}

BOOL FONT_QueryAdvanceWidths(DeviceRecord* pdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                             ULONG cGlyphs) {
  if (!PDEV_IsValid(pdev) || pfo == nullptr || phg == nullptr || pvWidths == nullptr ||
      (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DeviceFontEntry* entry = EntryOf(pdev, pfo->iFace);
  if (entry == nullptr) return FALSE;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(pfo);
  LONG scale = 0;
  if (xform == nullptr || !ScaleOf(xform, &scale, nullptr)) return FALSE;
  auto* widths = static_cast<USHORT*>(pvWidths);
  // Both accepted modes get the same 28.4 widths in 16-bit entries, one per handle, so the buffer
  // must hold cGlyphs of them.
  for (ULONG i = 0; i < cGlyphs; ++i) widths[i] = static_cast<USHORT>(ScaledWidth(WidthOf(entry, phg[i]), scale));
  return TRUE;
}

// FO_GLYPHBITS has the value 1.
ULONG FONT_ReturnOne() {
  return FO_GLYPHBITS;
}

INT FONT_FillDefaultLogFont(DeviceRecord* pdev, DEVINFO* devinfo) {
  if (pdev == nullptr || devinfo == nullptr) return 0;
  const auto fontId =
      static_cast<DWORD>(DMAC_GetEffectiveInt(pdev->settings, pdev->printerSettings, kSettingDefaultFont));
  const INT index = FONT_FindRecordById(pdev, fontId);
  FontRecordEntry record{};
  // Nothing in devinfo has been touched yet, so a return of 0 leaves the caller's default font as
  // it was.
  if (index < 0 || !FONT_ReadRecordEntry(pdev, index, &record)) return 0;
  const auto dpi = static_cast<LONG>(DMAC_GetEffectiveInt(pdev->settings, pdev->printerSettings, kSettingResolution));
  const auto size = static_cast<LONG>(DMAC_GetEffectiveInt(pdev->settings, pdev->printerSettings, kSettingDefaultSize));
  LOGFONTW& font = devinfo->lfDefaultFont;
  // Characters beyond the LOGFONT's face field are cut off; the terminator stays.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  for (DWORD i = 0; i + 1 < LF_FACESIZE && record.faceName[i] != 0; ++i) font.lfFaceName[i] = record.faceName[i];
  // The size is in tenths of a point, hence 72 * 10. The negative divisor makes the height
  // negative, which GDI reads as character height without internal leading: 600 dpi and size 120
  // give -100.
  font.lfHeight = static_cast<LONG>(static_cast<LONGLONG>(dpi) * size / -720);
  font.lfWidth = 0;
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  font.lfWeight = FW_NORMAL;
  font.lfItalic = 0;
  font.lfUnderline = 0;
  font.lfStrikeOut = 0;
  font.lfCharSet = record.charset;
  font.lfPitchAndFamily = record.pitchAndFamily;
  return 1;
}
