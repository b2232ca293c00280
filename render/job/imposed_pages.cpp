// Page records of booklet and poster jobs.
#include "job/imposed_pages.h"

#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "output/page_recording.h"

INT RJOB_BeginImposedPage(DeviceRecord* pdev, WORD capacity, DWORD kinds) {
  if (pdev == nullptr) return -1;
  const JobSettings& job = pdev->jobSettings;
  RenderJobState& state = pdev->jobState;
  // A page record is still open; a new one may start only after it has ended.
  if ((state.recordingState & RJOB_REC_PAGE) != 0) return -1;
  // Inserts recorded into the group take stored pages of their own.
  const WORD page = static_cast<WORD>(state.physicalPageCount + state.storedBlankPages);
  if ((state.recordingState & RJOB_REC_ACTIVE) == 0) {
    if (RJOB_BeginRecording(pdev, page, capacity) != 0) return -1;
  } else if (static_cast<WORD>(state.groupFirstPage + state.groupPageCount) != page) {
    return -1;
  }
  // A colour capacity is passed only when colour counting was requested; otherwise it is 0.
  if (RJOB_BeginRecordedPage(pdev, page, state.pageColorMode, kinds, job.colorCountRequested,
                             job.colorCountRequested != 0 ? job.colorCountCapacity : 0,
                             static_cast<DWORD>(job.colorCountMode)) != 0)
    return -1;
  // The page is placed by its own paper, which may differ from the sheet's.
  BYTE paper[RJOB_PAGE_PARAMS_SIZE];
  RJOB_PackPaper(pdev->layout.pagePaper, paper);
  const DWORD value = pdev->layout.landscape != 0 ? RJOB_PAGE_VALUE_LANDSCAPE : 0;
  return RJOB_PutPageInfo(pdev, paper, value, page);
}

// Counterpart of RJOB_BeginImposedPage: unpacks the paper and the flag bits stored there.
INT RJOB_ReadImposedPage(DeviceRecord* pdev, WORD page, LayoutRecord* layout, BOOL* blank) {
  if (pdev == nullptr || layout == nullptr || blank == nullptr) return -1;
  BYTE paper[RJOB_PAGE_PARAMS_SIZE];
  DWORD value = 0;
  // A failed lookup returns before anything is written, so the caller's layout and blank flag keep
  // their values.
  if (RJOB_GetPageInfo(pdev, paper, &value, page) != 0) return -1;
  RJOB_UnpackPaper(paper, &layout->pagePaper);
  layout->landscape = (value & RJOB_PAGE_VALUE_LANDSCAPE) != 0 ? 1 : 0;
  *blank = (value & RJOB_PAGE_VALUE_BLANK) != 0 ? TRUE : FALSE;
  return 0;
}
