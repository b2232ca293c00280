// Recording of pages into the page store and the page colour queries.
#include "output/page_recording.h"

#include <cstring>

#include "device_record.h"
#include "output/page_store.h"

namespace {

// Moves the recording state from 0 to active, to active plus page and kind bits, and back again. A
// group is begun first, its pages are begun and ended one at a time, and then the group is ended.
// While a page is drawn, its colour mode and collector live in the job state; ending the page
// copies them into its information entry, which also holds the page parameters and value. The
// colour queries work on that same colour mode, so a page marked as colour while it is recorded is
// stored as such.
constexpr DWORD kRecordPageAndKinds = RJOB_REC_PAGE | RJOB_REC_KINDS;

OutputChannel* RecordChannel(DeviceRecord* pdev) {
  return pdev != nullptr ? pdev->outputChannel : nullptr;
}

// The whole information entry of `page`. 0 or -1.
INT ReadPageInfo(DeviceRecord* pdev, WORD page, PageInfoEntry* entry) {
  return OUT_GetPageInfo(RecordChannel(pdev), page, sizeof *entry, entry);
}

INT WritePageInfo(DeviceRecord* pdev, WORD page, const PageInfoEntry& entry) {
  return OUT_PutPageInfo(RecordChannel(pdev), page, sizeof entry, &entry);
}

}  // namespace

INT RJOB_BeginRecording(DeviceRecord* pdev, WORD firstPage, WORD initialCapacity) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0 ||
      pdev->jobState.recordingState != 0) {
    return -1;
  }
  RenderJobState& state = pdev->jobState;
  state.recordingState = RJOB_REC_ACTIVE;
  state.groupFirstPage = firstPage;
  state.groupPageCount = 0;
  if (OUT_BeginPageStore(pdev->outputChannel, firstPage, sizeof(PageInfoEntry), initialCapacity) != 0) {
    // Back to 0, so that a new group can be tried; the first page and page count keep their new
    // values.
    state.recordingState = 0;
    return -1;
  }
  return 0;
}

INT RJOB_BeginRecordedPage(DeviceRecord* pdev, WORD page, LONG pageColorMode, DWORD kinds, INT collectorOn,
                           INT collectorCapacity, DWORD collectorMode) {
  // The state must be exactly active, which refuses a page begun inside another. A kind bit
  // outside the mask, such as 0x40, is refused too.
  if (pdev == nullptr || pdev->jobState.recordingState != RJOB_REC_ACTIVE || kinds == 0 ||
      (kinds & ~RJOB_REC_KINDS) != 0 || collectorCapacity < 0 || collectorCapacity > CLR_COLLECTOR_MAX_CAPACITY) {
    return -1;
  }
  if (pdev->jobSettings.pageStoreNeeded != 0) {
    kinds |= RJOB_REC_STORE_KINDS;
  }
  RenderJobState& state = pdev->jobState;
  // Kept for the failure path, since mode and collector are replaced before the store accepts the
  // page.
  const LONG previousMode = state.pageColorMode;
  const ColorCollector previousCollector = state.colorCollector;
  state.pageColorMode = pageColorMode;
  // The bits do not overlap, so adding equals combining: kinds 0x08 with the store kinds 0x36 give
  // 0x3E, and the state becomes 0x803F.
  state.recordingState = kinds + RJOB_REC_ACTIVE + RJOB_REC_PAGE;
  CLR_InitColorCollector(&state.colorCollector, collectorOn, collectorCapacity, collectorMode);
  if (OUT_BeginStoredPage(pdev->outputChannel, page) != 0) {
    state.recordingState = RJOB_REC_ACTIVE;
    state.pageColorMode = previousMode;
    state.colorCollector = previousCollector;
    return -1;
  }
  return 0;
}

INT RJOB_EndRecordedPage(DeviceRecord* pdev, WORD page) {
  if (pdev == nullptr) {
    return -1;
  }
  RenderJobState& state = pdev->jobState;
  if ((state.recordingState & RJOB_REC_PAGE) == 0) {
    return 0;
  }
  INT result = 0;
  PageInfoEntry entry;
  // The entry is read before it is changed, so parameters and value put there earlier survive.
  if (ReadPageInfo(pdev, page, &entry) == 0) {
    entry.colorCollector = state.colorCollector;
    entry.pageColorMode = state.pageColorMode;
    result = WritePageInfo(pdev, page, entry);
  } else {
    result = -1;
  }
  // Runs even when the entry could not be updated, so the page does not stay open; the page counts
  // only if this step succeeds.
  const INT ended = OUT_EndStoredPage(pdev->outputChannel);
  state.recordingState &= ~kRecordPageAndKinds;
  if (ended == 0) {
    ++state.groupPageCount;
  } else {
    result = -1;
  }
  // A leftover flag would make both the next page and the end of the group fail, so it is reported
  // here.
  if (state.recordingState != RJOB_REC_ACTIVE) {
    result = -1;
  }
  return result;
}

INT RJOB_EndRecording(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return -1;
  }
  RenderJobState& state = pdev->jobState;
  if ((state.recordingState & RJOB_REC_ACTIVE) == 0) {
    return 0;
  }
  if (state.recordingState != RJOB_REC_ACTIVE) {
    return -1;
  }
  // Cleared before the store is deleted: even if that fails, a new group may begin.
  state.recordingState = 0;
  return OUT_EndPageStore(pdev->outputChannel);
}

INT RJOB_PutPageInfo(DeviceRecord* pdev, const void* params, DWORD value, WORD page) {
  PageInfoEntry entry;
  if (params == nullptr || ReadPageInfo(pdev, page, &entry) != 0) {
    return -1;
  }
  // Only parameters and value change; the colour mode and collector in the entry are written back
  // as read.
  std::memcpy(entry.pageParams, params, RJOB_PAGE_PARAMS_SIZE);
  entry.value = value;
  return WritePageInfo(pdev, page, entry);
}

INT RJOB_GetPageInfo(DeviceRecord* pdev, void* params, DWORD* value, WORD page) {
  PageInfoEntry entry;
  if (params == nullptr || value == nullptr || ReadPageInfo(pdev, page, &entry) != 0) {
    return -1;
  }
  std::memcpy(params, entry.pageParams, RJOB_PAGE_PARAMS_SIZE);
  *value = entry.value;
  return 0;
}

INT RJOB_IsPageColorDecided(const DeviceRecord* pdev) {
  constexpr DWORD kPageOpen = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
  if (pdev == nullptr) {
    // Counting null as decided lets the two functions below return before they touch the record.
    return 1;
  }
  // All three flags must be set: with 0x3, where no physical page is open, the colour counts as
  // decided.
  const bool undecided = (pdev->jobState.jobFlags & kPageOpen) == kPageOpen &&
                         pdev->jobState.pageColorMode == RJOB_PAGE_COLOR_AUTO;
  return undecided ? 0 : 1;
}

INT RJOB_UseStrictGrayTest(const DeviceRecord* pdev) {
  if (RJOB_IsPageColorDecided(pdev) != 0) {
    return 0;
  }
  return pdev->jobSettings.nearGray == 0 ? 1 : 0;
}

INT RJOB_MarkPageColor(DeviceRecord* pdev) {
  if (RJOB_IsPageColorDecided(pdev) != 0) {
    return -1;
  }
  // This decides the colour, so a second call for the same page answers -1.
  pdev->jobState.pageColorMode = RJOB_PAGE_COLOR_COLOR;
  return 0;
}
