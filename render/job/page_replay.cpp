// Replay of the page store at the end of the job.
#include "job/page_replay.h"

#include <cstring>

#include "device_record.h"
#include "job/booklet_imposition.h"
#include "job/cell_transform.h"
#include "job/imposition_layout.h"
#include "job/page_sequence.h"
#include "job/poster_tiles.h"
#include "job/session_framing.h"
#include "job/sheet_blanks.h"
#include "output/page_recording.h"
#include "pclxl/xl_page_transform.h"

namespace {

constexpr DWORD kReplayKinds = RJOB_REPLAY_BEGIN_PAGE | RJOB_REPLAY_END_PAGE | RJOB_REPLAY_MATRICES;
constexpr WORD kReplaySide2Cancelled = 0xFFFF;
// Cells on one sheet at most (N-up 32).
constexpr WORD kReplayMaxCells = 32;

// Moves the output on by one side: the side index of the replay says whether
// the sheet going out has only its front printed.
void ReplayNextSide(DeviceRecord* pdev) {
  RenderJobState& state = pdev->jobState;
  state.sideIndex = pdev->jobSettings.duplex == 2 && state.sideIndex == 0 ? 1 : 0;
}

// Replays stored page `page` as side `side` of its sheet: its BeginPage, its
// bytes, its matrices composed with the page transformation of each cell on
// that side (a blank page keeps the identity) and its EndPage.
INT ReplayStoredSide(DeviceRecord* pdev, WORD page, WORD side) {
  BYTE params[RJOB_PAGE_PARAMS_SIZE];
  DWORD value = 0;
  if (RJOB_GetPageInfo(pdev, params, &value, page) != 0) return -1;
  const JobSettings& job = pdev->jobSettings;
  const bool blank = (value & RJOB_PAGE_VALUE_BLANK) != 0;
  // A poster page goes out once per tile; a blank page the sequencing added is one sheet.
  if (job.poster != 0 && !blank) return POSTER_ReplayPage(pdev, page);
  // Each cell's matrix was recorded as the identity: its cell's place on the
  // sheet is known only now that the side it goes out on is.
  ImpMatrix cells[kReplayMaxCells];
  WORD cellCount = 1;
  cells[0] = IMP_Identity();
  if (!blank) {
    LayoutRecord layout = pdev->layout;
    RJOB_UnpackPaper(params, &layout.currentPaper);
    layout.landscape = value & RJOB_PAGE_VALUE_LANDSCAPE;
    cellCount = job.nup >= 1 && job.nup <= kReplayMaxCells ? job.nup : 1;
    for (WORD cell = 0; cell < cellCount; ++cell) {
      if (IMP_PageCtm(&cells[cell], &layout, cell, side, pdev) != 0) return -1;
    }
    if (job.booklet == 0 && job.nup == 1)
      IMP_SetRotationCode(&job, &layout, &pdev->jobState.pageRotationCode, FALSE);
  }
  FLOAT matrices[6 * kReplayMaxCells];
  for (WORD cell = 0; cell < cellCount; ++cell) std::memcpy(matrices + 6 * cell, cells[cell].m, sizeof cells[cell].m);
  // A blank page of a job with a fixed colour mode states no colour.
  const INT forceUnstated = blank && job.colorMode != 0 ? 1 : 0;
  return RJOB_ReplayPageCells(pdev, page, kReplayKinds, matrices, cellCount, RJOB_REPLAY_NONE, forceUnstated,
                              RJOB_REPLAY_NONE);
}

// One pass of a manual-duplex group of `count` pages from `first`: the first
// pass sends the sheets' second sides, the second pass their first sides.
// A group of odd length lacks the last sheet's back, which goes out blank.
INT ReplayManualDuplexPass(DeviceRecord* pdev, WORD first, WORD count, bool firstPass) {
  const WORD sheets = static_cast<WORD>((count + 1) / 2);
  const WORD even = static_cast<WORD>(sheets * 2);
  const bool manualFeed = pdev->layout.mediaSource == static_cast<SHORT>(RJOB_SOURCE_MANUAL);
  INT result = 0;
  for (WORD i = 0; i < sheets && result == 0; ++i) {
    WORD k = static_cast<WORD>(2 * i);
    if (firstPass) k = manualFeed ? static_cast<WORD>(2 * i + 1) : static_cast<WORD>(even - 1 - 2 * i);
    if (k >= count) {
      result = RJOB_WriteBlankPage(pdev, static_cast<WORD>(pdev->layout.mediaSource));
    } else {
      result = ReplayStoredSide(pdev, static_cast<WORD>(first + k), static_cast<WORD>(k % 2));
    }
    ReplayNextSide(pdev);
  }
  return result;
}

// A cover or back cover sheet, with the output moved on by its sides.
INT ReplayCoverSheet(DeviceRecord* pdev, WORD tray) {
  WORD pages = 0;
  const INT result = RJOB_WriteCoverSheet(pdev, tray, &pages);
  for (WORD i = 0; i < pages; ++i) ReplayNextSide(pdev);
  return result;
}

// One copy of the job: its leading cover, the group, its closing cover; the
// covers only when `covers` says so.
INT ReplayOneCopy(DeviceRecord* pdev, bool covers) {
  const JobSettings& job = pdev->jobSettings;
  constexpr LONG kReplayCoverFromTray = 2;
  const bool reverse = job.reverseOrder != 0;
  const bool frontCover = covers && job.coverMode == kReplayCoverFromTray;
  const bool backCover = covers && job.backCover != 0;
  INT result = 0;
  if (reverse && backCover) result |= ReplayCoverSheet(pdev, job.backCoverTray);
  if (!reverse && frontCover) result |= ReplayCoverSheet(pdev, job.coverTray);
  result |= job.booklet != 0 ? BOOK_ImposeJob(pdev) : RJOB_ReplayGroup(pdev);
  if (reverse && frontCover) result |= ReplayCoverSheet(pdev, job.coverTray);
  if (!reverse && backCover) {
    WORD pages = 0;
    result |= RJOB_WriteBackCover(pdev, pdev->jobState.sideIndex, &pages);
    for (WORD i = 0; i < pages; ++i) ReplayNextSide(pdev);
  }
  return result;
}

}  // namespace

INT RJOB_ReplayGroup(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  const JobSettings& job = pdev->jobSettings;
  const WORD first = state.groupFirstPage;
  const WORD count = state.groupPageCount;
  if (state.duplexPass & RJOB_DUPLEX_COUNTING) {
    // A group of odd length still takes whole sheets.
    state.countedSides = static_cast<WORD>(state.countedSides + count + (count & 1));
    return 0;
  }
  if (count == 0) return 0;
  if (job.manualDuplex != 0 && (state.duplexPass & (RJOB_DUPLEX_FIRST_PASS | RJOB_DUPLEX_SECOND_PASS)) != 0)
    return ReplayManualDuplexPass(pdev, first, count, (state.duplexPass & RJOB_DUPLEX_FIRST_PASS) != 0);
  INT result = 0;
  for (WORD i = 0; i < count && result == 0; ++i) {
    const WORD k = job.reverseOrder != 0 ? static_cast<WORD>(count - 1 - i) : i;
    result = ReplayStoredSide(pdev, static_cast<WORD>(first + k), state.sideIndex);
    ReplayNextSide(pdev);
  }
  return result;
}

INT RJOB_ReplayCopies(DeviceRecord* pdev) {
  if (pdev == nullptr || (pdev->jobState.recordingState & RJOB_REC_ACTIVE) == 0) return -1;
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  const WORD copies = job.collateByDriver != 0 && job.copies > 1 ? static_cast<WORD>(job.copies) : 1;
  const LONG cache = XL_EnablePageCtmCache(pdev->pageTransform, 0);
  const DWORD cancelled = state.duplexPass & RJOB_DUPLEX_CANCELLED;
  const int passes = job.manualDuplex != 0 ? 2 : 1;
  INT result = 0;
  state.sideIndex = 0;
  // The job information counts the cover sheets of one copy; the later
  // copies write the same ones again. A manual-duplex job's covers go out
  // with the fronts only: the sheets of the backs' pass come back to the
  // printer for their fronts, and a cover among them would take a front.
  WORD blankSheets = state.blankSheets;
  for (int pass = 0; pass < passes; ++pass) {
    if (job.manualDuplex != 0)
      state.duplexPass = cancelled | (pass == 0 ? RJOB_DUPLEX_FIRST_PASS : RJOB_DUPLEX_SECOND_PASS);
    for (WORD copy = 0; copy < copies; ++copy) {
      // Each copy starts on a sheet of its own.
      if (copy > 0 && RJOB_NeedsBlankBack(pdev, RJOB_BLANK_FOR_JOB_END) != 0) {
        result |= RJOB_WriteBlankPage(pdev, static_cast<WORD>(pdev->layout.mediaSource));
        ReplayNextSide(pdev);
      }
      const bool lastPass = pass == passes - 1;
      result |= ReplayOneCopy(pdev, lastPass);
      if (lastPass && copy == 0) blankSheets = state.blankSheets;
    }
  }
  state.blankSheets = blankSheets;
  state.duplexPass = cancelled;
  XL_EnablePageCtmCache(pdev->pageTransform, cache);
  return result != 0 ? -1 : 0;
}

INT RJOB_CountManualDuplexSides(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  if (job.manualDuplex == 0) return 0;
  const DWORD saved = state.duplexPass;
  state.duplexPass = (saved & RJOB_DUPLEX_CANCELLED) | RJOB_DUPLEX_COUNTING;
  state.countedSides = 0;
  const WORD blankSheets = state.blankSheets;
  const INT result = job.booklet != 0 ? BOOK_ImposeJob(pdev) : RJOB_ReplayGroup(pdev);
  state.blankSheets = blankSheets;
  const WORD copies = job.collateByDriver != 0 && job.copies > 1 ? static_cast<WORD>(job.copies) : 1;
  state.countedSides = static_cast<WORD>(copies * (state.countedSides / 2));
  std::memset(&state.firstPaper, 0, sizeof state.firstPaper);
  state.duplexPass = saved;
  return result;
}

WORD RJOB_GetSide2Start(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 1;
  if (pdev->jobState.duplexPass & RJOB_DUPLEX_CANCELLED) return kReplaySide2Cancelled;
  return static_cast<WORD>(pdev->jobState.countedSides + 1);
}

INT RJOB_ReplaySide(DeviceRecord* pdev, WORD page, WORD side) {
  if (pdev == nullptr) return -1;
  return ReplayStoredSide(pdev, page, side);
}
