// Page sequencing: physical and logical pages, their BeginPage attributes,
// the page counts and the pages held back until their colour is known.
#include "job/page_sequence.h"

#include "device_record.h"
#include "job/booklet_imposition.h"
#include "job/cell_marks.h"
#include "job/cell_transform.h"
#include "job/imposition_layout.h"
#include "job/job_framing.h"
#include "job/job_settings.h"
#include "job/job_sequence.h"
#include "job/media_source.h"
#include "job/overlay_modes.h"
#include "job/poster_tiles.h"
#include "job/session_framing.h"
#include "job/sheet_blanks.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "output/page_recording.h"
#include "paper/paper_setup.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_state_cache.h"
#include "utilities.h"

namespace {

constexpr WORD kSeqSetCellBorders = 1337;

// The custom size whose printer code is that of A4, in 0.1 mm.
constexpr SHORT kSeqA4Width = 2100;
constexpr SHORT kSeqA4Height = 2970;
constexpr BYTE kSeqMediaSizeA4 = 2;
constexpr WORD kSeqNoMediaCode = 0xFFFF;

// Recording kinds of a page held back for its colour and of a stored page.
constexpr DWORD kSeqKindsColourOnly = RJOB_REC_PAGE_BEGIN;
constexpr DWORD kSeqKindsStored = RJOB_REC_SEQUENCING | RJOB_REC_PAGE_BEGIN;

constexpr DWORD kSeqPageOpen = RJOB_REC_ACTIVE | RJOB_REC_PAGE;

// The colour code of a document page's BeginPage into `code`. -1 for a page
// colour mode the automatic job cannot have.
INT SeqColourCode(const DeviceRecord* pdev, BYTE* code) {
  switch (pdev->jobSettings.colorMode) {
    case RJOB_PAGE_COLOR_COLOR: *code = 2; return 0;
    case RJOB_PAGE_COLOR_MONO: *code = 1; return 0;
    case RJOB_PAGE_COLOR_UNSTATED: *code = 3; return 0;
    default: break;
  }
  switch (pdev->jobState.pageColorMode) {
    case RJOB_PAGE_COLOR_AUTO:
    case RJOB_PAGE_COLOR_MONO: *code = 1; return 0;
    case RJOB_PAGE_COLOR_COLOR: *code = 2; return 0;
    default: return -1;
  }
}

// Begins the page record of the physical page about to start when the job
// records it: every page of a poster or a booklet, pages of an
// automatic-colour job until their colour is known, every page of a job that
// needs the page store. 0 or -1.
INT SeqBeginRecording(DeviceRecord* pdev) {
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  if (job.poster != 0) return POSTER_BeginPageRecord(pdev);
  if (job.booklet != 0) return BOOK_BeginPageRecord(pdev);
  const bool colourPending = job.colorMode == 0 || job.colorCountRequested != 0;
  if (!colourPending && job.pageStoreNeeded == 0) return 0;
  // Inserts recorded into the group take stored pages of their own.
  const WORD page = static_cast<WORD>(state.physicalPageCount + state.storedBlankPages);
  DWORD kinds = kSeqKindsStored;
  if (job.pageStoreNeeded != 0) {
    if ((state.recordingState & RJOB_REC_ACTIVE) == 0) {
      if (RJOB_BeginRecording(pdev, page, RJOB_GROUP_MANY) != 0) return -1;
    } else if (static_cast<WORD>(state.groupFirstPage + state.groupPageCount) != page) {
      return -1;
    }
  } else {
    if (RJOB_BeginRecording(pdev, page, RJOB_GROUP_SINGLE) != 0) return -1;
    kinds = kSeqKindsColourOnly;
  }
  if (RJOB_BeginRecordedPage(pdev, page, state.pageColorMode, kinds, job.colorCountRequested,
                             job.colorCountRequested != 0 ? job.colorCountCapacity : 0,
                             static_cast<DWORD>(job.colorCountMode)) != 0) {
    return -1;
  }
  return RJOB_PutSequencedPageInfo(pdev, page, 0);
}

// The page-setup step of a physical page start: a changed tray or paper
// closes the current sheet first. The sheet's blank back belongs to the old
// sheet, so it goes out with the old tray and paper.
INT SeqCloseSheetOnSetupChange(DeviceRecord* pdev) {
  LayoutRecord& layout = pdev->layout;
  const SHORT oldSource = layout.mediaSource;
  const PaperGeometry oldPaper = layout.currentPaper;
  const INT change = RJOB_CheckPageSetupChange(pdev);
  if (change <= 0) return change;
  const SHORT newSource = layout.mediaSource;
  const PaperGeometry newPaper = layout.currentPaper;
  layout.mediaSource = oldSource;
  layout.currentPaper = oldPaper;
  const INT result = RJOB_SkipBackFace(pdev, RJOB_NeedsBlankBack(pdev, RJOB_BLANK_FOR_SETUP_CHANGE));
  layout.mediaSource = newSource;
  layout.currentPaper = newPaper;
  return result;
}

// The inserts due before the sheet about to start: a blank sheet from the
// insert tray for each entry naming it, the entry cleared once written. A
// job that needs the page store records them with its pages, so that they
// keep their place when the pages are reordered.
INT SeqWriteInserts(DeviceRecord* pdev) {
  JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  const WORD sheet = static_cast<WORD>(state.sheetCount + 1);
  INT result = 0;
  for (WORD& entry : job.insertPages) {
    if (entry == 0 || entry != sheet) continue;
    entry = 0;
    if (RJOB_RecordsPagesInStore(pdev) == 0) {
      result |= RJOB_WriteCoverSheet(pdev, job.insertTray, nullptr);
      continue;
    }
    if ((state.recordingState & RJOB_REC_ACTIVE) == 0 &&
        RJOB_BeginRecording(pdev, static_cast<WORD>(state.physicalPageCount + state.storedBlankPages),
                            RJOB_GROUP_MANY) != 0)
      return -1;
    RJOB_ResetPageGraphics(pdev);
    const WORD pages = RJOB_NeedsBlankBack(pdev, RJOB_BLANK_FOR_COVER) != 0 ? 2 : 1;
    // A booklet imposes the blank pages among its own; elsewhere they are a sheet.
    if (job.booklet == 0) ++state.blankSheets;
    for (WORD i = 0; i < pages; ++i) {
      result |= RJOB_RecordBlankPage(pdev, job.insertTray);
      ++state.storedBlankPages;
    }
  }
  return result;
}

// The physical page's BeginPage: the orientation comment when the job asks
// for it, then the page start with its colour, source and size.
INT SeqWritePhysicalBeginPage(DeviceRecord* pdev) {
  RenderJobState& state = pdev->jobState;
  INT result = 0;
  if (pdev->jobSettings.informOrientation != 0) result |= XL_Comment(pdev, "InformOrientation");
  BYTE color = 0;
  if (SeqColourCode(pdev, &color) != 0) return -1;
  state.pageKind = RJOB_PAGE_KIND_DOCUMENT;
  state.pageMediaSource = static_cast<WORD>(pdev->layout.mediaSource);
  BYTE source = 0;
  BYTE size = 0;
  FLOAT width = 0;
  FLOAT length = 0;
  if (RJOB_GetMediaSourceCode(pdev, state.pageMediaSource, &source) != 0 ||
      RJOB_GetMediaSize(pdev, &pdev->layout.currentPaper, &size, &width, &length) != 0) {
    return -1;
  }
  return result | RJOB_StartPage(pdev, color, source, size, width, length);
}

// The page record of the physical page being closed. 0 or -1.
INT SeqEndRecording(DeviceRecord* pdev) {
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  if ((state.recordingState & kSeqPageOpen) != kSeqPageOpen) return 0;
  const WORD page = static_cast<WORD>(state.groupFirstPage + state.groupPageCount);
  if (job.pageStoreNeeded != 0) return RJOB_EndRecordedPage(pdev, page);
  if (job.booklet != 0) return BOOK_EndPage(pdev);
  if (job.poster != 0) return POSTER_EndPage(pdev);
  if (job.colorMode != 0 && job.colorCountRequested == 0) return -1;
  // The page's colour is known now: it goes out with its BeginPage.
  if (RJOB_EndRecordedPage(pdev, page) != 0) return -1;
  if (RJOB_ReplayPage(pdev, page, RJOB_REPLAY_BEGIN_PAGE, nullptr, RJOB_REPLAY_NONE, 0, RJOB_REPLAY_NONE) != 0)
    return -1;
  return RJOB_EndRecording(pdev);
}

}  // namespace

INT RJOB_ResetPageGraphics(DeviceRecord* pdev) {
  if (pdev != nullptr && pdev->pageTransform != nullptr) XL_RestartPageTransform(pdev->pageTransform);
  return 0;
}

INT RJOB_BeginPhysicalPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  const JobSettings& job = pdev->jobSettings;
  if (state.jobFlags & (RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE)) return -1;
  state.jobFlags |= RJOB_FLAG_PHYSICAL_PAGE;
  INT result = 0;
  if (pdev->features.pageGroupMode != 0) {
    if (pdev->features.pageGroupValue > RJOB_PAGE_COLOR_UNSTATED) return -1;
    state.pageColorMode = pdev->features.pageGroupValue;
  } else {
    state.pageColorMode = job.colorMode;
  }
  RJOB_ResetPageGraphics(pdev);
  if (job.booklet == 0 && job.nup == 1) result |= IMP_SetRotationCode(&job, &pdev->layout, &state.pageRotationCode, FALSE);
  result |= SeqCloseSheetOnSetupChange(pdev);
  if (state.physicalPageCount > 0 && state.sideIndex >= static_cast<WORD>(job.duplex)) {
    ++state.sheetCount;
    state.sideIndex = 0;
  }
  result |= SeqWriteInserts(pdev);
  // The blank pages closed their own physical pages; this one stays open.
  state.jobFlags |= RJOB_FLAG_PHYSICAL_PAGE;
  if (result != 0) return -1;
  if (SeqBeginRecording(pdev) != 0) return -1;
  return result | SeqWritePhysicalBeginPage(pdev);
}

INT RJOB_EndPhysicalPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  const JobSettings& job = pdev->jobSettings;
  if (state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) return -1;
  INT result = 0;
  if (job.poster != 0 && job.posterMarks != 0) result |= MARK_DrawPosterMarks(pdev);
  if (PDEV_GetSettingInt(pdev, kSeqSetCellBorders) != 0) result |= MARK_DrawCellBorders(pdev);
  if (job.formJob == 0) result |= RJOB_FinishPage(pdev) | RJOB_MarkPageEnd(pdev);
  result |= RJOB_LogStep(pdev, RJOB_LOG_END_PHYSICAL);
  result |= SeqEndRecording(pdev);
  ++state.physicalPageCount;
  ++state.sideIndex;
  state.cellIndex = 0;
  state.unclippedOverlayOnSheet = 0;
  state.jobFlags &= ~RJOB_FLAG_PHYSICAL_PAGE;
  return result;
}

INT RJOB_BeginLogicalPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  if (state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) return -1;
  state.jobFlags |= RJOB_FLAG_LOGICAL_PAGE;
  if (RJOB_IsOverlayUnclipped(pdev) == 1) state.unclippedOverlayOnSheet = 1;
  INT result = RJOB_LogStep(pdev, RJOB_LOG_START_PAGE);
  result |= IMP_ApplyCellCtm(pdev);
  result |= XL_WriteSrComment(pdev, static_cast<DWORD>(pdev->jobSettings.srFirst),
                              static_cast<DWORD>(pdev->jobSettings.srSecond));
  // Also the image code's cue to turn images on this page.
  state.paperMismatch = IMP_CheckPaperOrientation(pdev);
  return result;
}

INT RJOB_EndLogicalPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  if ((state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) == 0) {
    if (pdev->jobSettings.skipBlankPages != 0) return 0;
    if (RJOB_EnsurePageStarted(pdev) != 0) return -1;
  }
  INT result = RJOB_LogStep(pdev, RJOB_LOG_END_LOGICAL);
  state.jobFlags &= ~(RJOB_FLAG_LOGICAL_PAGE | RJOB_FLAG_LAYOUT_STALE);
  ++state.logicalPageCount;
  ++state.cellIndex;
  if (state.cellIndex >= pdev->jobSettings.nup) result |= RJOB_EndPhysicalPage(pdev);
  return result;
}

INT RJOB_GetMediaSize(DeviceRecord* pdev, const PaperGeometry* paper, BYTE* code, FLOAT* width, FLOAT* length) {
  if (pdev == nullptr || paper == nullptr || code == nullptr || width == nullptr || length == nullptr) return -1;
  *code = RJOB_MEDIA_SIZE_CUSTOM;
  *width = static_cast<FLOAT>(paper->width) / 10.0f;
  *length = static_cast<FLOAT>(paper->height) / 10.0f;
  // A sheet that is the page's paper (an output paper with only the default
  // paper's record: a custom slot's) takes its media code from the page's
  // paper record, so that the printer is asked for the slot's size.
  const ModelRecord* model = PAPER_IsRecordOnly(&pdev->outputPaper) ? pdev->documentPaper.modelPaper
                                                                    : pdev->outputPaper.modelPaper;
  if (model == nullptr || model->wType != DDD_REC_PAPER) return 0;
  const WORD media = DDD_GetPaperSizeValue(model);
  const BYTE media8 = media == kSeqNoMediaCode ? RJOB_MEDIA_SIZE_CUSTOM : static_cast<BYTE>(media);
  // A size range has a least and a largest size that differ in width and in
  // length; a fixed size carries its printable area as both (or no limits).
  const DddPair* minimum = DDD_GetPaperMinimum(model);
  const DddPair* maximum = DDD_GetPaperMaximum(model);
  const bool range = minimum != nullptr && maximum != nullptr && minimum->wFirst != maximum->wFirst &&
                     minimum->wSecond != maximum->wSecond;
  if (range) {
    if (media8 != RJOB_MEDIA_SIZE_CUSTOM) return -1;
    if (paper->width == kSeqA4Width && paper->height == kSeqA4Height) *code = kSeqMediaSizeA4;
    return 0;
  }
  *code = media8;
  return 0;
}

INT RJOB_RefreshLayout(DeviceRecord* pdev) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE)) return -1;
  DWORD landscape = 0;
  LONG noMediaCode = 0;
  INT result = IMP_ReadPageGeometry(pdev, &pdev->layout, &landscape, &noMediaCode);
  pdev->layout.landscape = landscape;
  pdev->jobState.formAreaFlag = noMediaCode;
  if (noMediaCode != 0 && pdev->jobSettings.followPageSize != 0)
    result |= IMP_ReadCurrentPaper(pdev, &pdev->layout.currentPaper);
  return result;
}

INT RJOB_GetMediaSourceCode(DeviceRecord* pdev, WORD source, BYTE* code) {
  if (pdev == nullptr || code == nullptr) return -1;
  WORD tray = 0;
  if (DDD_GetTrayCode(pdev->mainDatabase, pdev->companionDatabase, source, &tray) != DDD_OK) return -1;
  *code = static_cast<BYTE>(tray);
  return 0;
}

INT RJOB_PutSequencedPageInfo(DeviceRecord* pdev, WORD page, DWORD flags) {
  if (pdev == nullptr) return -1;
  BYTE paper[RJOB_PAGE_PARAMS_SIZE];
  RJOB_PackPaper(pdev->layout.currentPaper, paper);
  const DWORD value = (pdev->layout.landscape != 0 ? RJOB_PAGE_VALUE_LANDSCAPE : 0) | flags;
  return RJOB_PutPageInfo(pdev, paper, value, page);
}

INT RJOB_RecordsPagesInStore(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  const JobSettings& job = pdev->jobSettings;
  // A booklet records every page; a poster records its pages for the end of
  // the job only when the page store is needed.
  return job.pageStoreNeeded != 0 || job.booklet != 0 ? 1 : 0;
}
