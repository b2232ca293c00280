// Blank backs, covers, back covers and inserts, and the trays that can feed
// a sheet's back side.
#include "job/sheet_blanks.h"

#include "device_record.h"
#include "job/cell_transform.h"
#include "job/imposed_pages.h"
#include "job/job_framing.h"
#include "job/page_ctm.h"
#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "output/page_recording.h"
#include "pclxl/xl_operators.h"

namespace {

constexpr WORD kBlankSetMediaType = 266;
// The media type the manual feed holds: a media code, the identifier of the
// model's media-type record (item 32779, a flagged name: the printer's keyword
// and a flag that is 1 when the media takes printing on its back side). The
// printer-option query reads the same records as the model's media types.
constexpr WORD kBlankSetManualFeedMedia = 388;
// Media types of setting 266 (item 32771) and of the manual feed (item 32779).
constexpr WORD kBlankItemMediaType = DDD_ITEM_RANGE2;
constexpr WORD kBlankItemManualFeedMedia = DDD_ITEM_FLAGGED_NAME;

// Colour codes of a blank page's BeginPage.
constexpr BYTE kBlankCodeMono = 1;
constexpr BYTE kBlankCodeUnstated = 3;

// The back-side byte of the record that item `item` has for `value` into
// `allowed`: 1 when the byte (the back-side flag of a media-type record for
// item 32779) is not 0. Answers the lookup's status; DDD_NOT_FOUND when the
// model has no such record.
WORD BlankRecordAllows(DeviceRecord* pdev, WORD item, WORD value, bool* allowed) {
  *allowed = false;
  WORD type = 0;
  ModelRecord* record = nullptr;
  const WORD status =
      DDD_FindItemRecord(FALSE, pdev->mainDatabase, pdev->companionDatabase, item, &value, &type, &record);
  if (status != DDD_OK) return status;
  BYTE byte = 0;
  const WORD read = item == kBlankItemManualFeedMedia ? DDD_GetRecordFlagByte(record, &byte) : DDD_GetRangeByte(record, &byte);
  DDD_ReleaseRecord(record);
  if (read != DDD_OK) return read;
  *allowed = byte != 0;
  return DDD_OK;
}

// Counts a closed side as a physical page of the sheet.
void BlankCountSide(RenderJobState& state) {
  ++state.physicalPageCount;
  ++state.sideIndex;
  state.cellIndex = 0;
  state.unclippedOverlayOnSheet = 0;
}

// Runs `write` inside a page record of its own at the end of the open
// group, with `flags` (RJOB_PAGE_VALUE_*) in its page information; the
// page's colour mode is monochrome, and the one of the page being started
// is kept.
template <class Write>
INT BlankInOwnRecord(DeviceRecord* pdev, DWORD flags, Write write) {
  RenderJobState& state = pdev->jobState;
  if ((state.recordingState & RJOB_REC_ACTIVE) == 0) return -1;
  const WORD page = static_cast<WORD>(state.groupFirstPage + state.groupPageCount);
  const LONG pageColorMode = state.pageColorMode;
  // In a booklet the blank page shares a side with another: all its framing
  // is kept as records, as a booklet page's is.
  const DWORD kinds = pdev->jobSettings.booklet != 0 ? RJOB_KINDS_BOOKLET_PAGE : RJOB_REC_SEQUENCING;
  if (RJOB_BeginRecordedPage(pdev, page, RJOB_PAGE_COLOR_MONO, kinds, 0, 0, 0) != 0) {
    state.pageColorMode = pageColorMode;
    return -1;
  }
  INT result = RJOB_PutSequencedPageInfo(pdev, page, flags);
  result |= write();
  result |= RJOB_EndRecordedPage(pdev, page);
  state.pageColorMode = pageColorMode;
  return result != 0 ? -1 : 0;
}

}  // namespace

INT RJOB_RecordBlankPage(DeviceRecord* pdev, WORD source) {
  if (pdev == nullptr) return -1;
  return BlankInOwnRecord(pdev, RJOB_PAGE_VALUE_BLANK, [&] { return RJOB_WriteBlankPage(pdev, source); });
}

INT RJOB_TrayAllowsBackSide(DeviceRecord* pdev, WORD tray) {
  if (pdev == nullptr) return 0;
  bool allowed = false;
  if (tray != 0) {
    // A tray the model does not describe is not held back; one it cannot read is.
    const WORD status = BlankRecordAllows(pdev, DDD_ITEM_TRAY, tray, &allowed);
    if (status != DDD_NOT_FOUND && !allowed) return 0;
    const bool knownPaper = pdev->layout.currentPaper.knownPaper != 0;
    if ((tray == RJOB_SOURCE_AUTOMATIC || tray == RJOB_SOURCE_MANUAL) && !knownPaper) return 0;
    if (tray == RJOB_SOURCE_MANUAL) {
      const WORD feedMedia = static_cast<WORD>(PDEV_GetSettingShort(pdev, kBlankSetManualFeedMedia));
      const WORD feed = BlankRecordAllows(pdev, kBlankItemManualFeedMedia, feedMedia, &allowed);
      if (feed != DDD_NOT_FOUND && !allowed) return 0;
    }
  }
  const WORD media = static_cast<WORD>(PDEV_GetSettingShort(pdev, kBlankSetMediaType));
  if (media != 0 && (BlankRecordAllows(pdev, kBlankItemMediaType, media, &allowed) != DDD_OK || !allowed)) return 0;
  return 1;
}

INT RJOB_NeedsBlankBack(DeviceRecord* pdev, INT purpose) {
  if (pdev == nullptr) return 0;
  const JobSettings& job = pdev->jobSettings;
  if (job.duplex != 2) return 0;
  if (purpose == RJOB_BLANK_FOR_COVER) return RJOB_TrayAllowsBackSide(pdev, job.coverTray);
  if (pdev->jobState.sideIndex != 1 || job.booklet != 0) return 0;
  if (RJOB_TrayAllowsBackSide(pdev, static_cast<WORD>(pdev->layout.mediaSource)) == 0) return 0;
  if (job.reverseOrder != 0 || job.manualDuplex != 0) return 1;
  return purpose == RJOB_BLANK_FOR_JOB_END && job.collateByDriver != 0 ? 1 : 0;
}

INT RJOB_SkipBackFace(DeviceRecord* pdev, INT writeBlank) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  if (job.reverseOrder != 0 || job.manualDuplex != 0) writeBlank = 1;
  // Only a two-sided sheet with its front printed has a back left to skip.
  if (job.duplex != 2 || state.sideIndex != 1) return 0;
  const WORD source = static_cast<WORD>(pdev->layout.mediaSource);
  const auto closeSide = [&] {
    INT written = writeBlank != 0 ? RJOB_WriteBlankPage(pdev, source) : 0;
    return written | RJOB_LogStep(pdev, RJOB_LOG_SKIP_BACK);
  };
  // In a recorded job the side is a stored page of its own, even when nothing is written on it.
  const INT result = RJOB_RecordsPagesInStore(pdev) != 0
                         ? BlankInOwnRecord(pdev, writeBlank != 0 ? RJOB_PAGE_VALUE_BLANK : 0, closeSide)
                         : closeSide();
  BlankCountSide(state);
  return result != 0 ? -1 : 0;
}

INT RJOB_WriteBlankPage(DeviceRecord* pdev, WORD source) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  state.jobFlags |= RJOB_FLAG_PHYSICAL_PAGE;
  state.pageKind = RJOB_PAGE_KIND_BLANK;
  state.pageMediaSource = source;
  const BYTE color = pdev->jobSettings.colorMode != 0 ? kBlankCodeUnstated : kBlankCodeMono;
  BYTE code = 0;
  BYTE size = 0;
  FLOAT width = 0;
  FLOAT length = 0;
  INT result = 0;
  if (RJOB_GetMediaSourceCode(pdev, source, &code) != 0 ||
      RJOB_GetMediaSize(pdev, &pdev->layout.currentPaper, &size, &width, &length) != 0) {
    result = -1;
  } else {
    // No form macro runs on a blank page.
    state.recordingState |= RJOB_REC_BLANK_PAGE;
    result = RJOB_StartPage(pdev, color, code, size, width, length);
    state.recordingState &= ~RJOB_REC_BLANK_PAGE;
    const ImpMatrix identity = IMP_Identity();
    if (result == 0) result = RJOB_ApplyPageCtm(pdev, identity.m);
    if (result == 0) result = XL_WriteCcComment(pdev) | RJOB_FinishPage(pdev) | RJOB_MarkPageEnd(pdev);
  }
  state.jobFlags &= ~RJOB_FLAG_PHYSICAL_PAGE;
  return result != 0 ? -1 : 0;
}

INT RJOB_WriteCoverSheet(DeviceRecord* pdev, WORD tray, WORD* pages) {
  WORD written = 0;
  if (pages == nullptr) pages = &written;
  *pages = 0;
  if (pdev == nullptr) return -1;
  RJOB_ResetPageGraphics(pdev);
  INT result = RJOB_WriteBlankPage(pdev, tray);
  ++*pages;
  // A sheet of its own: its blank back, when it gets one, lies on it too.
  ++pdev->jobState.blankSheets;
  if (result == 0 && RJOB_NeedsBlankBack(pdev, RJOB_BLANK_FOR_COVER) != 0) {
    result = RJOB_WriteBlankPage(pdev, tray);
    ++*pages;
  }
  return result;
}

INT RJOB_WriteBackCover(DeviceRecord* pdev, WORD sideIndex, WORD* pages) {
  WORD written = 0;
  if (pages == nullptr) pages = &written;
  *pages = 0;
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  const WORD current = static_cast<WORD>(pdev->layout.mediaSource);
  RJOB_ResetPageGraphics(pdev);
  INT result = 0;
  // From the same tray the cover would land on the last sheet's back.
  if (job.backCoverTray == current && job.duplex == 2 && sideIndex == 1 &&
      RJOB_TrayAllowsBackSide(pdev, current) != 0) {
    result = RJOB_WriteBlankPage(pdev, current);
    ++*pages;
  }
  if (result == 0) {
    result = RJOB_WriteBlankPage(pdev, job.backCoverTray);
    ++*pages;
    ++pdev->jobState.blankSheets;
  }
  return result;
}
