// DrvTextOut's body: the page and clip, the opaque background, each run of
// the string as PCL XL text (twice under a watermark overlay), and the
// underline and strike-out rectangles.
#include <windows.h>

#include <winddi.h>

#include <cstring>

#include "color/color_detect.h"
#include "device_record.h"
#include "fonts/device_fonts.h"
#include "fonts/text_out.h"
#include "fonts/truetype_tables.h"
#include "job/job_sequence.h"
#include "job/overlay_modes.h"
#include "pclxl/xl_operators.h"
#include "raster/image_queue.h"
#include "vector/brushes.h"
#include "vector/clip_cache.h"
#include "vector/path_write.h"

namespace {

// Glyphs of one Text operator at most; a longer run goes out in pieces, each
// placed at its first glyph.
constexpr DWORD kToPieceGlyphs = 16384;
// Glyphs whose buffers live on the stack.
constexpr DWORD kToInlineGlyphs = 256;

constexpr FLOAT kToItalicShear = 0.3162f;
constexpr FLOAT kToBoldValue = 0.015f;

// The engine's "no solid colour": a pattern brush.
constexpr ULONG kToNoSolidColor = 0xFFFFFFFF;

// The fill mode of text and its rectangles: even-odd.
constexpr BYTE kToFillEvenOdd = 1;

// What every run of one call shares.
struct ToCall {
  DeviceRecord* pdev;
  STROBJ* pstro;
  FONTOBJ* pfo;
  BRUSHOBJ* fore;
  MIX mix;
  IFIMETRICS* ifi;
  bool secondPass;  // a watermark overlay paints every run twice
};

// The per-run arrays: on the stack for the usual run, else one heap block.
class ToRunBuffers {
 public:
  ToRunBuffers() = default;
  ~ToRunBuffers() {
    if (heap_ != nullptr) GlobalFree(heap_);
  }
  ToRunBuffers(const ToRunBuffers&) = delete;
  ToRunBuffers& operator=(const ToRunBuffers&) = delete;

  // Room for `count` glyphs; false without memory.
  bool Reserve(DWORD count) {
    if (count <= kToInlineGlyphs) {
      Point(inline_, kToInlineGlyphs);
      return true;
    }
    if (count <= capacity_) return true;
    if (heap_ != nullptr) GlobalFree(heap_);
    capacity_ = 0;
    heap_ = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(count) * kBytesPerGlyph));
    if (heap_ == nullptr) return false;
    capacity_ = count;
    Point(heap_, count);
    return true;
  }

  WORD* codes = nullptr;
  SHORT* xSpacing = nullptr;
  SHORT* ySpacing = nullptr;
  WCHAR* text = nullptr;

 private:
  static constexpr DWORD kBytesPerGlyph = sizeof(WORD) + 2 * sizeof(SHORT) + sizeof(WCHAR);
  void Point(BYTE* base, DWORD glyphs) {
    codes = reinterpret_cast<WORD*>(base);
    xSpacing = reinterpret_cast<SHORT*>(base + glyphs * sizeof(WORD));
    ySpacing = reinterpret_cast<SHORT*>(base + glyphs * (sizeof(WORD) + sizeof(SHORT)));
    text = reinterpret_cast<WCHAR*>(base + glyphs * (sizeof(WORD) + 2 * sizeof(SHORT)));
  }
  alignas(WCHAR) BYTE inline_[kToInlineGlyphs * kBytesPerGlyph];
  BYTE* heap_ = nullptr;
  DWORD capacity_ = 0;
};

INT* ToDetectCell(DeviceRecord* pdev) {
  return static_cast<INT*>(pdev->colorDetect);
}

bool ToWatermarkOverlay(const DeviceRecord* pdev) {
  return RJOB_IsOverlayDrawing(pdev) != 0 && RJOB_GetWatermarkOverlayMode(pdev) != 0;
}

// The text colour as the brush: the foreground's solid colour (black for a
// pattern brush), through the watermark screen while a watermark is drawn.
bool ToTextBrush(const ToCall& call, INT pass) {
  DeviceRecord* pdev = call.pdev;
  if (XL_SetRop(pdev, static_cast<BYTE>(RAS_MixToRop3(call.mix))) != 0) return false;
  ULONG solid = call.fore->iSolidColor;
  if (solid == kToNoSolidColor) solid = 0;
  const BYTE color[3] = {static_cast<BYTE>(solid), static_cast<BYTE>(solid >> 8), static_cast<BYTE>(solid >> 16)};
  const bool overlay = RJOB_IsOverlayDrawing(pdev) != 0;
  if (overlay && CLR_DetectImageColor(ToDetectCell(pdev), &pdev->jobState.colorCollector, pdev, color, 1, 1,
                                      nullptr, 0, CLR_IMAGE_DIRECT, 24) != 0) {
    return false;
  }
  if (XL_SetPatternTxMode(pdev, 0) != 0 || XL_SetSourceTxMode(pdev, 0) != 0) return false;
  if (overlay && RJOB_GetWatermarkOverlayMode(pdev) != 0) {
    if (RAS_SetOverlayScreen(pdev, RAS_TARGET_BRUSH, color, pass) != 1) return false;
  } else if (RAS_SetSolidColor(pdev, color, RAS_TARGET_BRUSH, TRUE) == 0) {
    return false;
  }
  return XL_SetFillMode(pdev, kToFillEvenOdd) == 0;
}

// Resident records of a Japanese or symbol character set take some
// characters at other codes.
void ToAdjustForRecord(BYTE charset, WCHAR* text, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    const WCHAR c = text[i];
    if (charset == SHIFTJIS_CHARSET) {
      if (c == 0x00A0) text[i] = 0x0020;
      if (c == 0x00A5) text[i] = 0x005C;
    } else if (charset == SYMBOL_CHARSET) {
      if (c >= 0xF000 && c <= 0xF0FF) text[i] = static_cast<WCHAR>(c - 0xF000);
    }
  }
}

// The character transform and size of the font object.
bool ToTransform(const ToCall& call, TextState* state) {
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(call.pfo);
  if (xform == nullptr) return false;
  XFORML m{};
  if (XFORMOBJ_iGetXform(xform, &m) == DDI_ERROR) return false;
  const TextTransform t = FONT_CharacterTransform(m.eM11, m.eM12, m.eM21, m.eM22);
  state->charAngle = t.angle;
  state->xScale = t.xScale;
  state->yScale = t.yScale;
  state->shearX = t.shearX;
  state->shearY = 0.0f;
  state->charSize = static_cast<FLOAT>(call.ifi->fwdUnitsPerEm);
  if (state->yScale != 0.0f) {
    const FLOAT height = state->yScale < 0.0f ? -state->yScale : state->yScale;
    state->charSize *= height;
    state->xScale /= height;
    state->yScale = state->yScale < 0.0f ? -1.0f : 1.0f;
  }
  return true;
}

// The glyph advances: differences to the next glyph's position, the last 0,
// or the string's fixed increment.
void ToSpacing(const STROBJ* pstro, DWORD count, const GLYPHPOS* pgp, ToRunBuffers* buffers, bool* xNeeded,
               bool* yNeeded) {
  *xNeeded = false;
  *yNeeded = false;
  if (count == 1) {
    *xNeeded = true;
    buffers->xSpacing[0] = 0;
    return;
  }
  if (pstro->ulCharInc != 0) {
    SHORT increment = static_cast<SHORT>(pstro->ulCharInc);
    if ((pstro->flAccel & SO_REVERSED) != 0) increment = static_cast<SHORT>(-increment);
    const bool horizontal = (pstro->flAccel & SO_HORIZONTAL) != 0;
    SHORT* spacing = horizontal ? buffers->xSpacing : buffers->ySpacing;
    for (DWORD i = 0; i < count; ++i) spacing[i] = increment;
    *(horizontal ? xNeeded : yNeeded) = true;
    return;
  }
  for (DWORD i = 1; i < count; ++i) {
    if (pgp[i].ptl.x != pgp[0].ptl.x) *xNeeded = true;
    if (pgp[i].ptl.y != pgp[0].ptl.y) *yNeeded = true;
  }
  // Glyphs all at one point overprint: zero advances, not the font's own.
  if (!*xNeeded && !*yNeeded) *xNeeded = true;
  for (DWORD i = 0; i + 1 < count; ++i) {
    buffers->xSpacing[i] = static_cast<SHORT>(pgp[i + 1].ptl.x - pgp[i].ptl.x);
    buffers->ySpacing[i] = static_cast<SHORT>(pgp[i + 1].ptl.y - pgp[i].ptl.y);
  }
  buffers->xSpacing[count - 1] = 0;
  buffers->ySpacing[count - 1] = 0;
}

// One piece of a run (at most kToPieceGlyphs glyphs) in one pass.
bool ToSendRun(const ToCall& call, DWORD count, GLYPHPOS* pgp, const WCHAR* text, INT pass, ToRunBuffers* buffers) {
  if (count == 0) return true;
  if (text == nullptr || pgp == nullptr || call.ifi == nullptr) return false;
  DeviceRecord* pdev = call.pdev;
  if (!ToTextBrush(call, pass)) return false;
  if (!buffers->Reserve(count)) return false;
  std::memcpy(buffers->text, text, count * sizeof(WCHAR));

  TextState state{};
  if (FONT_ChooseTextMethod(pdev, call.pfo, call.pstro, &state.method, &state.recordIndex) != 0) return false;
  if (state.method == FONT_METHOD_DEVICE) {
    ToAdjustForRecord(pdev->fontRecords[state.recordIndex].charset, buffers->text, count);
    if ((call.pfo->flFontType & DEVICE_FONTTYPE) == 0 &&
        !FONT_RecordCoversText(pdev, state.recordIndex, buffers->text, count)) {
      state.method = (call.pfo->flFontType & TRUETYPE_FONTTYPE) != 0 &&
                             PDEV_GetSettingShort(pdev, FONT_SETTING_BITMAP_TRUETYPE) == 0
                         ? FONT_METHOD_TRUETYPE
                         : FONT_METHOD_BITMAP;
      state.recordIndex = FONT_NO_RECORD;
    }
  }

  if (!ToTransform(call, &state)) return false;
  const auto* face =
      reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(call.ifi) + call.ifi->dpwszFaceName);
  state.vertical = face[0] == '@' ? 1 : 0;
  TrueTypeTables tables{};
  if (state.method == FONT_METHOD_TRUETYPE) {
    ULONG fileSize = 0;
    const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(call.pfo, &fileSize));
    if (state.vertical != 0 || file == nullptr || TT_ReadTables(file, fileSize, face, &tables) != 0) {
      state.method = FONT_METHOD_BITMAP;
    }
  }
  if (FONT_NameTextFont(pdev, call.pfo, call.pstro, state.method, state.recordIndex, call.ifi, &state) != 0) {
    return false;
  }
  if (state.method == FONT_METHOD_BITMAP) {
    state.shearX = 0.0f;
    state.boldValue = 0.0f;
  } else {
    if ((call.pfo->flFontType & FO_SIM_ITALIC) != 0) state.shearX += kToItalicShear;
    state.boldValue = (call.pfo->flFontType & FO_SIM_BOLD) != 0 ? kToBoldValue : 0.0f;
  }

  WORD* codes = buffers->codes;
  if (state.method == FONT_METHOD_DEVICE) {
    for (DWORD i = 0; i < count; ++i) codes[i] = buffers->text[i];
  } else {
    for (DWORD i = 0; i < count; ++i) codes[i] = static_cast<WORD>(pgp[i].hg);
    const TrueTypeTables* used = state.method == FONT_METHOD_TRUETYPE ? &tables : nullptr;
    if (FONT_EnsureFontDownloaded(pdev, state.method, count, &state.name, used) != 0 ||
        FONT_DownloadGlyphs(pdev, call.pfo, call.pstro, count, pgp, &state.name, used, codes) != 0) {
      return false;
    }
  }

  bool xNeeded = false;
  bool yNeeded = false;
  ToSpacing(call.pstro, count, pgp, buffers, &xNeeded, &yNeeded);
  const BYTE subMode = state.vertical;
  return XL_SetCharBoldValue(pdev, state.boldValue) == 0 && XL_SetCharShear(pdev, state.shearX, state.shearY) == 0 &&
         XL_SetCharScale(pdev, state.xScale, state.yScale) == 0 && XL_SetCharSubMode(pdev, 1, &subMode) == 0 &&
         XL_SetCharAttributes(pdev, state.vertical) == 0 &&
         XL_SetFont(pdev, state.nameLength, state.name.name, state.charSize, state.name.symbolSet) == 0 &&
         XL_SetCursor(pdev, pgp[0].ptl) == 0 && XL_SetCharAngle(pdev, state.charAngle) == 0 &&
         XL_Text(pdev, static_cast<WORD>(count), codes, xNeeded ? TRUE : FALSE, yNeeded ? TRUE : FALSE,
                 buffers->xSpacing, buffers->ySpacing) == 0;
}

// A run of the string, in pieces, each in one or two passes.
bool ToSendGlyphs(const ToCall& call, DWORD count, GLYPHPOS* pgp, const WCHAR* text, ToRunBuffers* buffers) {
  if (count == 0) return true;
  if (text == nullptr || pgp == nullptr) return false;
  for (DWORD at = 0; at < count; at += kToPieceGlyphs) {
    const DWORD piece = count - at < kToPieceGlyphs ? count - at : kToPieceGlyphs;
    if (!ToSendRun(call, piece, pgp + at, text + at, 0, buffers)) return false;
    if (call.secondPass && !ToSendRun(call, piece, pgp + at, text + at, 1, buffers)) return false;
  }
  return true;
}

bool ToIsEmptyRect(const RECTL& r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Rectangles painted with a brush under the mix's ROPs, no pen, even-odd.
// `count` rectangles, or with `untilEmpty` up to the all-zero one.
bool ToPaintRectangles(DeviceRecord* pdev, BRUSHOBJ* brush, POINTL* origin, MIX mix, const RECTL* rects,
                       bool untilEmpty) {
  ROP4 rop4 = RAS_MixToRop3(mix);
  if (RAS_SelectBrush(pdev, RAS_TARGET_BRUSH, origin, brush, &rop4) == 0) return false;
  if (XL_SetPenNull(pdev) != 0 || XL_SetFillMode(pdev, kToFillEvenOdd) != 0) return false;
  for (const RECTL* r = rects;; ++r) {
    if (untilEmpty && ToIsEmptyRect(*r)) break;
    RECTL ordered{};
    PATH_NormalizeRect(&ordered, r->left, r->top, r->right, r->bottom);
    if (XL_Rectangle(pdev, ordered.left, ordered.top, ordered.right, ordered.bottom) != 0) return false;
    if (!untilEmpty) break;
  }
  return true;
}

}  // namespace

BOOL FONT_TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                  BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  DeviceRecord* pdev = pso != nullptr ? reinterpret_cast<DeviceRecord*>(pso->dhpdev) : nullptr;
  if (pstro == nullptr || pfo == nullptr || pboFore == nullptr || (prclOpaque != nullptr && pboOpaque == nullptr) ||
      !PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((pdev->documentFlags & PDEV_DOC_FAILED) != 0) return FALSE;
  // Images waiting for the page go out first; their own failure shows at
  // the next write.
  RAS_FlushImageQueue(pdev, 1);
  if (RJOB_EnsurePageStarted(pdev) == -1) return FALSE;
  if (RJOB_IsOverlayUnclipped(pdev) != 1) {
    CLIPOBJ* clip = RJOB_IsOverlayDrawing(pdev) != 0 ? nullptr : pco;
    if (PATH_ApplyClip(pdev, clip, nullptr) != 1) return FALSE;
  }
  if (prclOpaque != nullptr && !ToPaintRectangles(pdev, pboOpaque, pptlOrg, mix, prclOpaque, false)) return FALSE;

  const ToCall call{pdev, pstro, pfo, pboFore, mix, FONTOBJ_pifi(pfo), ToWatermarkOverlay(pdev)};
  ToRunBuffers buffers;
  if (pstro->pgp != nullptr) {
    if (!ToSendGlyphs(call, pstro->cGlyphs, pstro->pgp, pstro->pwszOrg, &buffers)) return FALSE;
  } else {
    STROBJ_vEnumStart(pstro);
    DWORD used = 0;
    BOOL more;
    do {
      ULONG count = 0;
      GLYPHPOS* pgp = nullptr;
      more = STROBJ_bEnum(pstro, &count, &pgp);
      if (static_cast<ULONG>(more) == DDI_ERROR || count > pstro->cGlyphs - used) return FALSE;
      const WCHAR* text = pstro->pwszOrg != nullptr ? pstro->pwszOrg + used : nullptr;
      if (!ToSendGlyphs(call, count, pgp, text, &buffers)) return FALSE;
      used += count;
    } while (more);
  }

  if (prclExtra == nullptr || ToIsEmptyRect(prclExtra[0])) return TRUE;
  return ToPaintRectangles(pdev, pboFore, pptlOrg, mix, prclExtra, true) ? TRUE : FALSE;
}
