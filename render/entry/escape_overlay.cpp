// The page-overlay escapes: which overlays a page end draws and where the
// page's areas lie (0x5001), the watermark and annotation drawing switches
// (0x5003, 0x5008), the bitmap-watermark tile offset (0x5004) and the page
// margins the user-interface driver sends at each page start (0x5010).
#include "entry/escape.h"

#include <cstring>
#include <utility>

#include "job/cell_transform.h"
#include "job/job_sequence.h"
#include "job/overlay_modes.h"
#include "job/page_ctm.h"
#include "le_bytes.h"
#include "raster/image_queue.h"
#include "units.h"

namespace {

// Tells the caller at a page end which overlays are due and over which pixel areas, and switches
// or positions them in the job. The query derives its answer from the page counters, the N-up
// setting and the watermark settings. It fills its record, and the drawing switches act, only
// while the document, job and physical-page flags are all set; the bitmap watermark instead begins
// a logical page when none is open. The margin setter only stores values in the layout record.
constexpr WORD kOverlaySetNup = 295;
constexpr WORD kOverlaySetDpi = 20;
constexpr WORD kOverlaySetSkipBlank = 1334;
constexpr DWORD kOverlayPageOpen = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
constexpr LONG kOverlayMicronsPerTenthMm = 100;

bool OverlayPageOpen(const DeviceRecord* pdev) {
  // Comparing with the whole mask requires all three flags; a plain nonzero test would accept a
  // page with just one of them.
  return (pdev->jobState.jobFlags & kOverlayPageOpen) == kOverlayPageOpen;
}

// A length in 0.1 mm in master units.
LONG OverlayTenthsToMaster(LONG tenths) {
  return UNIT_FromMicrons(tenths * kOverlayMicronsPerTenthMm);
}

// The document paper's imageable rectangle, moved inward by the page paper's
// placement margins less its centring offsets when `inset`, in pixels.
void OverlayDrawingArea(DeviceRecord* pdev, bool inset, LONG dpi, FLOAT* area) {
  const PaperRecord& paper = pdev->documentPaper;
  LONG edges[4] = {paper.left, paper.top, paper.right, paper.bottom};
  if (inset) {
    const PaperGeometry& g = pdev->layout.pagePaper;
    // Both margins of an axis lose the same centring offset: margins of 50 left and right with an
    // offset of 20 move each side in by 30.
    const LONG left = g.leftMargin - g.leftOffset;
    const LONG right = g.rightMargin - g.leftOffset;
    const LONG top = g.topMargin - g.topOffset;
    const LONG bottom = g.bottomMargin - g.topOffset;
    // The margins belong to the portrait page; a turned paper takes them turned.
    const LONG moves[4] = {paper.landscape ? bottom : left, paper.landscape ? left : top,
                           paper.landscape ? top : right, paper.landscape ? right : bottom};
    // The moves are in the order left, top, right, bottom. Adding to the first two and subtracting
    // from the last two shrinks the rectangle; an offset larger than its margin makes a move
    // negative and widens it.
    edges[0] += OverlayTenthsToMaster(moves[0]);
    edges[1] += OverlayTenthsToMaster(moves[1]);
    edges[2] -= OverlayTenthsToMaster(moves[2]);
    edges[3] -= OverlayTenthsToMaster(moves[3]);
  }
  for (int i = 0; i < 4; ++i) area[i] = static_cast<FLOAT>(UNIT_ToDevicePixels(edges[i], dpi));
}

}  // namespace

INT ESC_QueryPageOverlay(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut != sizeof(EscOverlayFlags)) return -1;
  // An input that is missing or of another size counts as phase 0, not as an error.
  const DWORD phase = pvIn != nullptr && cjIn == sizeof(DWORD) ? LE_ReadDword(static_cast<const BYTE*>(pvIn)) : 0;
  // Without an open page the record stays all zero and the call still succeeds.
  EscOverlayFlags flags{};
  if (OverlayPageOpen(pdev)) {
    const SHORT nupSetting = PDEV_GetSettingShort(pdev, kOverlaySetNup);
    // The value divides the page count below, so zero and negative settings must stop here.
    if (nupSetting <= 0) return -1;
    const DWORD nup = static_cast<DWORD>(nupSetting);
    const RenderJobState& state = pdev->jobState;
    const JobSettings& job = pdev->jobSettings;
    DWORD ended = state.logicalPageCount;  // k
    DWORD sheet = state.physicalPageCount;  // i
    // Sheet overlays are held back only when the skip setting is nonzero and no logical page is
    // flagged.
    const bool sheetDraws = PDEV_GetSettingInt(pdev, kOverlaySetSkipBlank) == 0 ||
                            (state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) != 0;
    DWORD draw = 0;  // s
    if (phase == 0) {
      // Phase 0 counts the ending page in first. With 4-up and a stored count of 3, ended becomes
      // 4, the sheet is full and its overlays are due; with a stored count of 2 they are not.
      ++ended;
      if (ended % nup == 0) {
        ++sheet;
        draw = sheetDraws ? 1 : 0;
      }
    } else {
      if (ended % nup != 0) {
        ++sheet;
        draw = 0;
      } else {
        draw = sheetDraws ? 1 : 0;
      }
      // Any other phase takes the count as it stands and inverts the result. With 4-up and 3 pages
      // ended, draw goes from 0 to 1 for the partly filled sheet; with 4 ended and sheetDraws true
      // it goes from 1 to 0.
      draw ^= 1;
    }
    // When set, the page watermark survives only for logical page 1 and the sheet watermark only
    // for sheet 1.
    const bool firstPageOnly = job.watermarkTreatment1 != 0;
    flags.pageWatermark = phase == 0 ? 1 : 0;
    if (job.watermarkClipped == 0 || (firstPageOnly && ended != 1)) flags.pageWatermark = 0;
    flags.sheetWatermark = flags.annotation = draw;
    if (draw != 0) {
      if (job.watermarkUnclipped == 0 || (firstPageOnly && sheet != 1)) flags.sheetWatermark = 0;
      flags.annotation = job.pageOverridesPresent != 0 ? 1 : 0;
    }
    const LONG dpi = PDEV_GetSettingShort(pdev, kOverlaySetDpi);
    // The page watermark flag must be final before this call, since it selects the inset area.
    OverlayDrawingArea(pdev, flags.pageWatermark != 0, dpi, flags.drawingArea);
    const PaperRecord& output = pdev->outputPaper;
    const LONG outputEdges[4] = {output.left, output.top, output.right, output.bottom};
    for (int i = 0; i < 4; ++i) flags.paperArea[i] = static_cast<FLOAT>(UNIT_ToDevicePixels(outputEdges[i], dpi));
    // Swaps x and y of both corners: 10, 20, 500, 700 becomes 20, 10, 700, 500.
    if (IMP_GetCellOrientation(pdev) == 1) {
      std::swap(flags.paperArea[0], flags.paperArea[1]);
      std::swap(flags.paperArea[2], flags.paperArea[3]);
    }
  }
  std::memcpy(pvOut, &flags, sizeof flags);
  return 1;
}

INT ESC_OverlayDrawing(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  RenderJobState& state = pdev->jobState;
  const bool watermark = iEsc == DRVESC_WATERMARK_DRAWING;
  // The mode is reported before any change, and without needing an open page, so a call with only
  // an output is a pure query.
  if (pvOut != nullptr && cjOut == sizeof(DWORD)) {
    LE_WriteDword(static_cast<BYTE*>(pvOut), static_cast<DWORD>(watermark ? state.watermarkMode : state.annotationMode));
  }
  if (pvIn == nullptr || cjIn != sizeof(DWORD)) return 1;
  if (!OverlayPageOpen(pdev)) return -1;
  // Only the value 1 switches on; any other dword switches off.
  const bool on = LE_ReadDword(static_cast<const BYTE*>(pvIn)) == 1;
  // Each switch passes 0 for the other mode, so asking for annotations also asks for the watermark
  // mode to be off.
  if (!watermark) return RJOB_SetOverlayModes(pdev, 0, on ? 1 : 0) == 0 ? 1 : -1;
  const LONG annotationBefore = state.annotationMode;
  const bool wasOn = state.watermarkMode != 0;
  const INT result = RJOB_SetOverlayModes(pdev, on ? 1 : 0, 0);
  // Entering a mode that is already on never fails; entering it for a job
  // without a watermark does, and then leaves the annotation flag alone.
  if (result != 0 && !wasOn) {
    state.annotationMode = annotationBefore;
    return -1;
  }
  return 1;
}

INT ESC_BitmapWatermark(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != 2 * sizeof(DWORD)) return 1;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  const LONG x = static_cast<LONG>(LE_ReadDword(in));
  const LONG y = static_cast<LONG>(LE_ReadDword(in + sizeof(DWORD)));
  if ((pdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE) == 0 && RJOB_BeginPage(pdev) != 0) return -1;
  // Queued images are flushed before the page matrix changes; flushed later, they would follow the
  // new matrix.
  if (RAS_FlushImageQueue(pdev, 1) != 0) return -1;
  ImpMatrix tile{};
  if (IMP_WatermarkTileMatrix(pdev, &tile, x, y, IMP_GetCellOrientation(pdev)) != 0) return -1;
  return RJOB_ApplyPageCtm(pdev, tile.m) == 0 ? 1 : -1;
}

INT ESC_SetPageMargins(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != sizeof(EscPageMarginRecord)) return -1;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  const WORD index = LE_ReadWord(in + offsetof(EscPageMarginRecord, paperIndex));
  // The creation-time margins of the trailer serve the paper they were made for.
  const BYTE* source = in + offsetof(EscPageMarginRecord, margins);
  if (LE_ReadWord(pdev->paperTrailer + offsetof(EscPaperTrailer, paperIndex)) == index)
    source = pdev->paperTrailer + offsetof(EscPaperTrailer, margins);
  PageMargins& margins = pdev->layout.marginRecord;
  // Both sources hold left, right, top and bottom as consecutive 16-bit words. The SHORT cast
  // keeps the sign, so 0xFFF6 becomes -10.
  margins.left = static_cast<SHORT>(LE_ReadWord(source));
  margins.right = static_cast<SHORT>(LE_ReadWord(source + 2));
  margins.top = static_cast<SHORT>(LE_ReadWord(source + 4));
  margins.bottom = static_cast<SHORT>(LE_ReadWord(source + 6));
  // The index is the one received, even when the margins came from the trailer.
  margins.paperValue = index;
  return 1;
}
