// Media source selection with the cover-tray rules, and page-setup changes.
#include "job/media_source.h"

#include "device_record.h"
#include "job/imposition_layout.h"
#include "job/job_settings.h"
#include "job/sheet_blanks.h"
#include "utilities.h"

namespace {

constexpr WORD kSourceSetDefault = 13;
constexpr WORD kSourceSetPaper = 265;
constexpr WORD kSourceSetMode = 457;
constexpr SHORT kSourceByPaper = 15;
constexpr SHORT kSourceDriverDefined = 258;
constexpr BYTE kSourceModeFromPaper = 2;
constexpr DWORD kSourceCapFromDevmode = 0x10;
// Cover mode 1: the front cover comes from the cover tray.
constexpr LONG kSourceFrontCover = 1;

// All three fields must be zero to mean that no paper is remembered yet;
// RJOB_CountManualDuplexSides clears firstPaper back to this state.
bool SourcePaperEmpty(const PaperGeometry& paper) {
  return paper.paperValue == 0 && paper.width == 0 && paper.height == 0;
}

}  // namespace

// Takes a tray from the settings, then lets booklet, N-up and cover rules override it in that
// order. It also changes the job settings: page 0 stores the first page's tray, and coverMode may
// be cleared for good. Calls must therefore follow page order, starting at page 0.
INT RJOB_SelectMediaSource(DeviceRecord* pdev, SHORT* source) {
  if (pdev == nullptr || source == nullptr) return -1;
  JobSettings& job = pdev->jobSettings;
  const WORD page = pdev->jobState.physicalPageCount;
  DWORD words[2] = {};
  RJOB_ReadCapabilityWords(pdev, words);
  const BYTE mode = static_cast<BYTE>(PDEV_GetSettingInt(pdev, kSourceSetMode) & 0xFF);
  SHORT value = 0;
  // The two branches read the same settings in opposite order. Here setting 13 leads and the value
  // 15 defers to setting 265; otherwise 265 leads and 258 defers to 13. Whenever setting 13
  // supplies the final tray, cover mode 1 is dropped.
  if (UTIL_TestCapability(words, kSourceCapFromDevmode) && mode != kSourceModeFromPaper) {
    value = PDEV_GetSettingShort(pdev, kSourceSetDefault);
    if (value == kSourceByPaper) {
      value = PDEV_GetSettingShort(pdev, kSourceSetPaper);
    } else if (job.coverMode == kSourceFrontCover) {
      job.coverMode = 0;
    }
  } else {
    value = PDEV_GetSettingShort(pdev, kSourceSetPaper);
    if (value == kSourceDriverDefined) {
      value = PDEV_GetSettingShort(pdev, kSourceSetDefault);
      if (job.coverMode == kSourceFrontCover) job.coverMode = 0;
    }
  }
  // Stored before the cover override below, so later N-up sheets return to the ordinary tray and
  // not to the cover tray.
  if (page == 0) {
    job.firstPageSource = static_cast<WORD>(value);
    if (job.coverMode == kSourceFrontCover)
      job.singleSidedCover = RJOB_TrayAllowsBackSide(pdev, job.coverTray) != 0 ? 0 : 1;
  }
  // A booklet's sheets all come from the first page's tray, and so do
  // several pages on one sheet (which may still take a cover).
  if (job.booklet != 0) {
    *source = static_cast<SHORT>(job.firstPageSource);
    return 0;
  }
  if (job.nup > 1) value = static_cast<SHORT>(job.firstPageSource);
  if (job.coverMode == kSourceFrontCover) {
    // With duplex 2 and a tray that allows a back side, pages 0 and 1 use the cover tray and page
    // 2 ends cover mode. With a single-sided cover, page 1 already ends it.
    const bool coverSide = page == 0 || (page == 1 && job.duplex == 2 && job.singleSidedCover == 0);
    if (coverSide) {
      value = static_cast<SHORT>(job.coverTray);
    } else {
      job.coverMode = 0;
    }
  }
  *source = value;
  return 0;
}

INT RJOB_CheckPageSetupChange(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  JobSettings& job = pdev->jobSettings;
  LayoutRecord& layout = pdev->layout;
  RenderJobState& state = pdev->jobState;
  bool changed = false;
  // Cover mode needs this query even when the job does not follow page trays: the first page past
  // the cover must get its ordinary tray back.
  if (job.followPageSource != 0 || job.coverMode == kSourceFrontCover) {
    SHORT source = static_cast<SHORT>(RJOB_SOURCE_AUTOMATIC);
    if (RJOB_SelectMediaSource(pdev, &source) != 0) source = static_cast<SHORT>(RJOB_SOURCE_AUTOMATIC);
    if (source != layout.mediaSource) {
      layout.mediaSource = source;
      changed = true;
    }
  }
  if (job.followPageSize != 0 && IMP_SamePaper(&layout.pagePaper, &layout.currentPaper) == 0) {
    if (state.formAreaFlag == 0) layout.currentPaper = layout.pagePaper;
    // The cover's back still has the cover tray selected here. Returning it to automatic must come
    // before the next test, which reports a paper change only for the automatic tray.
    if (job.coverMode == kSourceFrontCover && job.duplex == 2 && state.physicalPageCount == 1 &&
        PDEV_GetSettingShort(pdev, kSourceSetPaper) == static_cast<SHORT>(RJOB_SOURCE_AUTOMATIC))
      layout.mediaSource = static_cast<SHORT>(RJOB_SOURCE_AUTOMATIC);
    if (layout.mediaSource == static_cast<SHORT>(RJOB_SOURCE_AUTOMATIC)) changed = true;
  }
  if (job.manualDuplex != 0) {
    // The user turns the whole stack over: every sheet must be of the first page's paper.
    if (SourcePaperEmpty(state.firstPaper)) {
      state.firstPaper = layout.currentPaper;
    } else if (IMP_SamePaper(&state.firstPaper, &layout.currentPaper) == 0) {
      // Clearing the setting stops this check on later pages and makes RJOB_ReplayCopies run a
      // single pass. The flag outlives it, so RJOB_GetSide2Start can still answer 0xFFFF.
      job.manualDuplex = 0;
      state.duplexPass |= RJOB_DUPLEX_CANCELLED;
    }
  }
  return changed ? 1 : 0;
}
