// Booklet imposition.
#include "job/booklet_imposition.h"

#include "device_record.h"
#include "job/booklet_side_count.h"
#include "job/imposed_pages.h"
#include "job/imposition_layout.h"
#include "job/job_sequence.h"
#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "job/sheet_blanks.h"
#include "model_db/model_db.h"
#include "output/page_recording.h"
#include "pclxl/xl_state_cache.h"
#include "utilities.h"

namespace {

// Models with this capability mask order a booklet's sheets themselves.
constexpr DWORD kBookCapSheetOrder = 0x400;
constexpr LONG kBookCoverFromTray = 1;
constexpr LONG kBookCoverSheet = 2;
constexpr LONG kBookSplitAuto = 1;
constexpr LONG kBookSplitCollected = 2;

// Replay kinds of the pages of one side: a page alone (BeginPage, EndPage,
// end marker, matrices); the first of two (BeginPage, matrices); the second
// (EndPage, end marker, matrices).
constexpr DWORD kBookKindsAlone = 15;
constexpr DWORD kBookKindsOpening = 9;
constexpr DWORD kBookKindsClosing = 14;

// The alignment of a page in its half: odd pages, on the other side of the
// fold, take the mirrored code.
DWORD BookAlignment(INT page, DWORD cellOrder, DWORD nupLandscape) {
  const DWORD code = cellOrder <= 4 ? cellOrder : 4;
  if (page % 2 == 0) return code;
  static constexpr DWORD kBookMirroredTurned[] = {3, 2, 1, 0, 4};
  static constexpr DWORD kBookMirroredPlain[] = {1, 0, 3, 2, 4};
  return nupLandscape != 0 ? kBookMirroredTurned[code] : kBookMirroredPlain[code];
}

// Replays stored page `page` at `position` of the side with the side's
// media source code (RJOB_REPLAY_NONE: the page's own) and its partner on
// the side (RJOB_REPLAY_NONE for none).
INT BookReplayPlaced(DeviceRecord* pdev, INT page, INT position, DWORD kinds, INT partner, WORD source) {
  LayoutRecord layout = pdev->layout;
  BOOL blank = FALSE;
  if (RJOB_ReadImposedPage(pdev, static_cast<WORD>(page), &layout, &blank) != 0) return -1;
  ImpMatrix matrix;
  if (BOOK_PageMatrix(&layout, page, position, &matrix) != 0) return -1;
  const WORD other = partner < 0 ? RJOB_REPLAY_NONE : static_cast<WORD>(partner);
  return RJOB_ReplayPage(pdev, static_cast<WORD>(page), kinds, matrix.m, other, 0, source);
}

// One side of a run: the page at position 0 (`left`) and at position 1
// (`right`) of the turned sheet, either of them BOOK_BLANK_PAGE.
INT BookWriteSide(DeviceRecord* pdev, INT left, INT right, BOOL outsideIn, WORD source, WORD blankTray) {
  if (left == BOOK_BLANK_PAGE && right == BOOK_BLANK_PAGE) {
    // A whole blank side keeps the sheets of an inside-out booklet in step;
    // outside-in, blank sides only come last, where nothing follows them.
    return outsideIn ? 0 : RJOB_WriteBlankPage(pdev, blankTray);
  }
  if (left == BOOK_BLANK_PAGE) return BookReplayPlaced(pdev, right, 1, kBookKindsAlone, -1, source);
  if (right == BOOK_BLANK_PAGE) return BookReplayPlaced(pdev, left, 0, kBookKindsAlone, -1, source);
  // The higher page number opens the side, the lower closes it; each keeps
  // its position.
  const bool leftOpens = left > right;
  const INT opening = leftOpens ? left : right;
  const INT closing = leftOpens ? right : left;
  if (BookReplayPlaced(pdev, opening, leftOpens ? 0 : 1, kBookKindsOpening, closing, source) != 0) return -1;
  return BookReplayPlaced(pdev, closing, leftOpens ? 1 : 0, kBookKindsClosing, opening, source);
}

}  // namespace

INT BOOK_BeginPageRecord(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  JobSettings& job = pdev->jobSettings;
  if (job.poster != 0 || job.nup > 1) return -1;
  // Set at the group's first page, and kept (a group an insert opened first
  // is the booklet's too).
  if (!DDD_HasCapability(pdev->mainDatabase, kBookCapSheetOrder)) job.bookletOutsideIn = 1;
  return RJOB_BeginImposedPage(pdev, RJOB_GROUP_MANY, RJOB_KINDS_BOOKLET_PAGE);
}

INT BOOK_EndPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const RenderJobState& state = pdev->jobState;
  if (RJOB_EndRecordedPage(pdev, static_cast<WORD>(state.groupFirstPage + state.groupPageCount)) != 0) return -1;
  return BOOK_CheckSignature(pdev);
}

INT BOOK_CheckSignature(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  const RenderJobState& state = pdev->jobState;
  if (job.bookletSplit != kBookSplitCollected || job.pageStoreNeeded != 0) return 0;
  if ((state.recordingState & RJOB_REC_ACTIVE) == 0 || state.groupPageCount == 0) return 0;
  const INT first = state.groupFirstPage;
  const INT last = first + state.groupPageCount - 1;
  if (BOOK_SignatureFull(first, last, job.sheetsPerSignature, job.singleSidedCover != 0) != BOOK_SIGNATURE_FULL)
    return 0;
  const INT result = BOOK_ImposeRun(pdev, first, last);
  return (result | RJOB_EndRecording(pdev)) != 0 ? -1 : 0;
}

INT BOOK_ImposeRun(DeviceRecord* pdev, INT first, INT last) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0 || last < first || first < 0)
    return -1;
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  if (state.groupPageCount == 0) return 0;
  const BOOL cover = job.singleSidedCover != 0;
  const INT sides = BOOK_SideCount(first, last, cover);
  if (sides <= 0) return -1;
  if (job.manualDuplex != 0) {
    state.countedSides = static_cast<WORD>(state.countedSides + sides);
    if (state.duplexPass & RJOB_DUPLEX_COUNTING) return 0;
  }
  const BOOL manualFeed = pdev->layout.mediaSource == IMP_SOURCE_MANUAL;
  const BOOL outsideIn = (job.bookletOutsideIn != 0) != (job.reverseOrder != 0);
  const INT binding = pdev->layout.bookletBinding;
  WORD coverCode = RJOB_REPLAY_NONE;
  if (job.coverMode == kBookCoverFromTray) {
    BYTE code = 0;
    if (RJOB_GetMediaSourceCode(pdev, job.coverTray, &code) != 0) return -1;
    coverCode = code;
  }
  INT result = 0;
  for (INT c = 0; c < sides && result == 0; ++c) {
    INT e = c;
    if (job.manualDuplex != 0) {
      e = BOOK_ManualDuplexSide(c, sides, manualFeed);
      if ((state.duplexPass & RJOB_DUPLEX_FIRST_PASS) && e % 2 == 0) continue;
      if ((state.duplexPass & RJOB_DUPLEX_SECOND_PASS) && e % 2 != 0) continue;
    }
    const INT left = BOOK_PageForSide(first, last, e, binding, 0, outsideIn, cover);
    const INT right = BOOK_PageForSide(first, last, e, binding, 1, outsideIn, cover);
    if (left == -1 || right == -1) return -1;
    // A front cover from its tray: the side that holds the first page (and
    // the second, when the cover has a back).
    const bool coverSide = job.coverMode == kBookCoverFromTray &&
                           (left == 0 || right == 0 || (!cover && (left == 1 || right == 1)));
    const WORD source = coverSide ? coverCode : RJOB_REPLAY_NONE;
    const WORD blankTray = coverSide ? job.coverTray : static_cast<WORD>(pdev->layout.mediaSource);
    result = BookWriteSide(pdev, left, right, outsideIn, source, blankTray);
  }
  if (pdev->pageTransform == nullptr || XL_RestartPageTransform(pdev->pageTransform) != 0) result = -1;
  return result != 0 ? -1 : 0;
}

INT BOOK_ImposeJob(DeviceRecord* pdev) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0) return -1;
  const JobSettings& job = pdev->jobSettings;
  const RenderJobState& state = pdev->jobState;
  const INT count = state.groupPageCount;
  if (count == 0) return 0;
  const INT g0 = state.groupFirstPage;
  BOOL reverse = job.reverseOrder != 0;
  if (job.manualDuplex != 0 && (state.duplexPass & RJOB_DUPLEX_FIRST_PASS) &&
      pdev->layout.mediaSource != IMP_SOURCE_MANUAL)
    reverse = TRUE;
  const INT sheets = job.sheetsPerSignature;
  INT result = 0;
  if (job.bookletSplit == kBookSplitCollected && job.pageStoreNeeded != 0 && sheets >= 1) {
    // The signatures as they were collected: the first holds two pages
    // fewer behind a single-sided cover.
    const INT perSignature = 4 * sheets;
    const bool cover = job.singleSidedCover != 0 && g0 == 0;
    const INT signatures = cover ? (count + perSignature + 1) / perSignature : (count + perSignature - 1) / perSignature;
    for (INT i = 0; i < signatures && result == 0; ++i) {
      const INT index = reverse ? signatures - i - 1 : i;
      INT first = g0 + index * perSignature;
      if (cover && first != 0) first -= 2;
      INT last = first + perSignature - 1;
      if (index == signatures - 1) {
        last = g0 + count - 1;
      } else if (cover && first == 0) {
        last = perSignature - 3;
      }
      if (last < first) return -1;
      result = BOOK_ImposeRun(pdev, first, last);
    }
    return result;
  }
  if (job.bookletSplit == kBookSplitAuto) {
    const INT signatures = BOOK_SplitSignatures(count, reverse, sheets, nullptr);
    if (signatures <= 0) return -1;
    BookSignature* records =
        static_cast<BookSignature*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(signatures) * sizeof(BookSignature)));
    if (records == nullptr) return -1;
    if (BOOK_SplitSignatures(count, reverse, sheets, records) != 0) result = -1;
    for (INT i = 0; i < signatures && result == 0; ++i)
      result = BOOK_ImposeRun(pdev, g0 + records[i].firstPage, g0 + records[i].lastPage);
    GlobalFree(records);
    return result;
  }
  return BOOK_ImposeRun(pdev, g0, g0 + count - 1);
}

INT BOOK_CellParams(const LayoutRecord* layout, INT page, INT position, CellParams* params) {
  if (layout == nullptr || params == nullptr || (position != 0 && position != 1)) return -1;
  // The page's own rectangle, margins, mirror and shift, as for any cell.
  if (IMP_FillCellParams(layout, params) != 0) return -1;
  CellParams& p = *params;
  const PaperGeometry& sheet = layout->currentPaper;
  const FLOAT width = IMP_Pixels(layout, sheet.width, IMP_AXIS_X);
  const FLOAT height = IMP_Pixels(layout, sheet.height, IMP_AXIS_Y);
  const FLOAT left = IMP_Pixels(layout, sheet.leftOffset, IMP_AXIS_X);
  const FLOAT top = IMP_Pixels(layout, sheet.topOffset, IMP_AXIS_Y);
  const FLOAT right = IMP_Pixels(layout, static_cast<FLOAT>(sheet.leftOffset + sheet.printableWidth), IMP_AXIS_X);
  const FLOAT bottom = IMP_Pixels(layout, static_cast<FLOAT>(sheet.topOffset + sheet.printableHeight), IMP_AXIS_Y);
  // The sheet turned by a quarter: its height runs along x, and the fold
  // halves it there.
  const FLOAT fold = (top + bottom) / 2;
  p.sheetWidth = height;
  p.sheetHeight = width;
  p.sheetLeft = position == 0 ? top : fold;
  p.sheetRight = position == 0 ? fold : bottom;
  p.sheetBottom = right;
  p.sheetTop = left;
  // Each half keeps the gutter free on its side of the fold.
  p.placement = position == 0 ? 2 : 1;
  p.placementAmount1 = p.placementAmount2 = height / 2 + IMP_Pixels(layout, layout->gutter, IMP_AXIS_X);
  p.shrinkOnly = layout->setting1292;
  p.scalingOn = 0;
  p.scale = 100;
  p.nup = 1;
  p.columns = 1;
  p.rows = 1;
  p.binding = IMP_BINDING_NONE;
  p.nupOrder = 0;
  p.nupRotated = 0;
  p.cellLandscape = layout->nupLandscape != 0 ? 1 : 0;
  p.cellOrder = BookAlignment(page, layout->cellOrder, layout->nupLandscape);
  return 0;
}

INT BOOK_PageMatrix(const LayoutRecord* layout, INT page, INT position, ImpMatrix* out) {
  if (layout == nullptr || out == nullptr) return -1;
  CellParams params;
  ImpMatrix m;
  if (BOOK_CellParams(layout, page, position, &params) != 0 || IMP_CellMatrix(&m, &params, 1, 1, nullptr) != 0)
    return -1;
  const FLOAT width = IMP_Pixels(layout, layout->currentPaper.width, IMP_AXIS_X);
  const FLOAT height = IMP_Pixels(layout, layout->currentPaper.height, IMP_AXIS_Y);
  if (layout->bookletBinding == 2) m = IMP_Then(m, IMP_Half(height, width));
  m = IMP_Then(m, ImpMatrix{{0, 1, -1, 0, width, 0}});
  ImpMatrix device = IMP_Then(IMP_Translate(params.pageLeft, params.pageTop), IMP_Flip(params.pageHeight));
  device = IMP_Then(device, m);
  *out = IMP_Then(device, IMP_Flip(height));
  return 0;
}

WORD BOOK_HeaderSideCount(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  const INT sides = BOOK_SideCount(0, static_cast<INT>(pdev->jobState.groupPageCount) - 1,
                                   pdev->jobSettings.singleSidedCover != 0);
  return sides > 0 ? static_cast<WORD>(sides) : 0;
}

INT BOOK_HeaderWaitsForPages(const DeviceRecord* pdev) {
  return pdev != nullptr && pdev->jobSettings.booklet != 0 && pdev->jobSettings.bookletSheetsInHeader != 0 ? 1 : 0;
}

INT BOOK_WriteWaitingHeader(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  if (RJOB_WriteJobHeader(pdev, 0) != 0) return -1;
  if (job.coverMode != kBookCoverSheet || job.pageStoreNeeded != 0) return 0;
  return RJOB_WriteCoverSheet(pdev, job.coverTray, nullptr);
}
