// The PCL XL pen from the engine's line attributes: join, cap and miter limit
// of geometric lines, the width, and the dash pattern scaled to device units.
#include <bit>
#include <cmath>

#include "device_record.h"
#include "pclxl/xl_operators.h"
#include "vector/paths.h"

namespace {

constexpr WORD kPenSettingResolution = 20;
// Cosmetic style units are 1/25 of the device resolution (24 dots at 600 dpi).
constexpr LONG kPenStyleUnitsPerInch = 25;
// Dashes of up to this many entries are built on the stack.
constexpr ULONG kPenDashOnStack = 32;

// PCL XL LineJoinStyle and LineCapStyle values.
constexpr BYTE kPenJoinMiter = 0;
constexpr BYTE kPenJoinRound = 1;
constexpr BYTE kPenJoinBevel = 2;
constexpr BYTE kPenCapButt = 0;
constexpr BYTE kPenCapRound = 1;
constexpr BYTE kPenCapSquare = 2;

// A FLOATL as a float whatever the headers make of it (a DWORD on 32-bit x86).
FLOAT PenFloat(FLOATL value) {
  return std::bit_cast<FLOAT>(value);
}

// A float truncated toward zero, held inside the 32-bit range (NaN gives 0).
LONGLONG PenTruncate(FLOAT value) {
  if (!(value == value)) return 0;
  const double limited = std::fmax(-2147483648.0, std::fmin(2147483647.0, static_cast<double>(value)));
  return static_cast<LONGLONG>(std::trunc(limited));
}

// A width as PenWidth takes it: no less than 0, no more than 65535.
WORD PenWidthOf(LONGLONG width) {
  if (width < 0) return 0;
  return width > 0xFFFF ? 0xFFFF : static_cast<WORD>(width);
}

// One style entry (or the style state) in style units.
LONGLONG PenStyleValue(const FLOAT_LONG& value, bool geometric) {
  return geometric ? PenTruncate(PenFloat(value.e)) : value.l;
}

BYTE PenJoin(ULONG join) {
  if (join == JOIN_BEVEL) return kPenJoinBevel;
  if (join == JOIN_MITER) return kPenJoinMiter;
  return kPenJoinRound;
}

BYTE PenCap(ULONG cap) {
  if (cap == ENDCAP_ROUND) return kPenCapRound;
  if (cap == ENDCAP_SQUARE) return kPenCapSquare;
  return kPenCapButt;
}

// Writes the dash of `count` style entries at `style` (read), `scale` device
// units a style unit. False without memory for the entries or when the write
// was lost.
bool PenWriteDash(DeviceRecord* pdev, const LINEATTRS* line, ULONG count, const FLOAT_LONG* style, bool geometric,
                  LONGLONG scale) {
  if (count > 0xFFFF) {
    // LineDashStyle cannot carry more entries; such a pen has no dash the
    // printer could follow.
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  WORD onStack[kPenDashOnStack];
  WORD* entries = onStack;
  if (count > kPenDashOnStack) {
    entries = static_cast<WORD*>(GlobalAlloc(GMEM_FIXED, count * sizeof(WORD)));
    if (entries == nullptr) return false;
  }
  const bool startGap = (line->fl & LA_STARTGAP) != 0;
  const LONGLONG last = PenStyleValue(style[count - 1], geometric);
  // With a starting gap the last entry leads and the rest follow in order.
  const ULONG shift = startGap ? 1 : 0;
  for (ULONG i = 0; i < count; ++i) {
    const LONGLONG value = PenStyleValue(style[i], geometric) * scale;
    entries[(i + shift) % count] = static_cast<WORD>(value & 0xFFFF);
  }
  LONGLONG offset = PenStyleValue(line->elStyleState, geometric);
  if (startGap) offset += last;
  offset *= scale;
  const INT written = XL_SetLineDash(pdev, static_cast<WORD>(count), entries, static_cast<SHORT>(offset & 0xFFFF));
  if (entries != onStack) GlobalFree(entries);
  return written == 0;
}

}  // namespace

bool PATH_IsStyled(const LINEATTRS* line) {
  return line != nullptr && line->cstyle != 0 && line->pstyle != nullptr;
}

INT PATH_SetPen(DeviceRecord* pdev, const LINEATTRS* line) {
  if (pdev == nullptr || line == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool geometric = (line->fl & LA_GEOMETRIC) != 0;
  LONGLONG scale = 1;
  if (geometric) {
    if (XL_SetLineJoin(pdev, PenJoin(line->iJoin)) != 0) return 0;
    if (XL_SetLineCap(pdev, PenCap(line->iEndCap)) != 0) return 0;
    const FLOAT miter = PenFloat(line->eMiterLimit);
    // A lost write leaves a hole in the stream: it fails the pen like the others.
    if (XL_SetMiterLimitReal(pdev, miter >= 1.0f ? miter : 1.0f) != 0) return 0;
    if (XL_SetPenWidth(pdev, PenWidthOf(PenTruncate(PenFloat(line->elWidth.e)))) != 0) return 0;
  } else {
    if (XL_SetPenWidth(pdev, PenWidthOf(line->elWidth.l)) != 0) return 0;
    if ((line->fl & LA_ALTERNATE) == 0) {
      scale = PDEV_GetSettingShort(pdev, kPenSettingResolution) / kPenStyleUnitsPerInch;
    }
  }
  if (!geometric && (line->fl & LA_ALTERNATE) != 0) {
    // Every other pixel: one on, one off.
    FLOAT_LONG alternate[2];
    alternate[0].l = 1;
    alternate[1].l = 1;
    return PenWriteDash(pdev, line, 2, alternate, false, 1) ? 1 : 0;
  }
  if (!PATH_IsStyled(line)) return XL_SetLineSolid(pdev) == 0 ? 1 : 0;
  return PenWriteDash(pdev, line, line->cstyle, line->pstyle, geometric, scale) ? 1 : 0;
}
