// The document and job state machine.
#include "job/job_sequence.h"

#include <cstring>

#include "device_record.h"
#include "dma_api.h"
#include "entry/driver_entry.h"
#include "fonts/font_download.h"
#include "fonts/font_substitution.h"
#include "form/form_creation.h"
#include "form/form_overlay.h"
#include "job/booklet_imposition.h"
#include "job/fax_cover.h"
#include "job/fax_job.h"
#include "job/feature_overrides.h"
#include "job/imposition_layout.h"
#include "entry/feature_escapes.h"
#include "job/job_framing.h"
#include "job/job_info.h"
#include "job/job_settings.h"
#include "job/job_state.h"
#include "job/media_source.h"
#include "job/overlay_modes.h"
#include "job/page_replay.h"
#include "job/page_sequence.h"
#include "job/sheet_blanks.h"
#include "job/session_framing.h"
#include "color/color_detect.h"
#include "color/color_object.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "output/image_temp_file.h"
#include "output/job_output.h"
#include "output/output_channel.h"
#include "output/page_recording.h"
#include "pclxl/xl_page_transform.h"
#include "raster/image_queue.h"
#include "raster/image_rotation.h"
#include "trace_log.h"
#include "vector/clip_cache.h"

namespace {

// Runs a print document from set-up to teardown: the PDEV_ functions take the outer calls and the
// RJOB_ steps beneath them do the work. PDEV_StartDoc resets the records and creates the job's
// objects; the job itself begins later, when RJOB_BeginPage finds none begun. The steps share
// jobFlags in the device record, which tell whether a document is set up, a job begun, a page open
// or the job aborted, and most steps refuse to run in the wrong state. RJOB_EndJob replays
// recorded pages or just writes the trailer, and PDEV_EndDoc then clears the job.
constexpr WORD kSeqJobSetNoTransform = 336;
constexpr WORD kSeqJobSetCompression = 330;
constexpr WORD kSeqJobSetFeatureBlock = 1339;
constexpr WORD kSeqJobPropertyTransform = 6;
constexpr INT kSeqJobSubstitutionTable = 2;

// Document flags StartDoc clears with the page flags: bits nothing sets.
constexpr DWORD kSeqJobStartDocKeep = 0xFFB03FFF;
// Document flags EndDoc clears: started, job to finish, 0x10000, continued.
constexpr DWORD kSeqJobEndDocKeep = 0xFFEEBFFB;

// `pdev` is read unchecked: callers test it for null first or go through PDEV_IsValid.
bool SeqJobAborted(const DeviceRecord* pdev) {
  return (pdev->jobState.jobFlags & RJOB_FLAG_ABORTED) != 0;
}

bool SeqJobSetUp(const DeviceRecord* pdev) {
  return (pdev->jobState.jobFlags & RJOB_FLAG_DOC_SET_UP) != 0;
}

// Copies at most RJOB_NAME_CHARS - 1 units of `name` (may be null) into `target`.
void SeqJobCopyName(WCHAR* target, LPCWSTR name) {
  // Terminated first, so a null name leaves an empty string and not the previous content.
  target[0] = 0;
  if (name != nullptr) lstrcpynW(target, name, RJOB_NAME_CHARS);
}

// The settings snapshot, with setting 1339 on while the job holds a feature
// block and put back afterwards.
INT SeqJobSnapshot(DeviceRecord* pdev, const DWORD* words) {
  if (pdev->featureBlock == nullptr) return RJOB_TakeSettingsSnapshot(pdev, words);
  // The old value is kept because setting 1339 is on just for the length of the snapshot.
  const SHORT previous = PDEV_GetSettingShort(pdev, kSeqJobSetFeatureBlock);
  INT result = PDEV_SetSettingShort(pdev, kSeqJobSetFeatureBlock, 1) == DMA_OK ? 0 : -1;
  result |= RJOB_TakeSettingsSnapshot(pdev, words);
  // Put back even when the snapshot failed. A failed restore is an error too, since later readers
  // would see the temporary value.
  if (PDEV_SetSettingShort(pdev, kSeqJobSetFeatureBlock, previous) != DMA_OK) result = -1;
  return result;
}

}  // namespace

INT RJOB_ResetJob(DeviceRecord* pdev, HANDLE printer) {
  if (pdev == nullptr) return -1;
  // Zeroed before the snapshot, which fills this record field by field.
  std::memset(&pdev->jobSettings, 0, sizeof pdev->jobSettings);
  DWORD words[2] = {};
  RJOB_ReadCapabilityWords(pdev, words);
  // A first snapshot, for RJOB_SetUpDocument and the fax test below. RJOB_ReadJobLayout takes it
  // again at job begin, after the feature overrides are applied.
  const INT snapshot = RJOB_TakeSettingsSnapshot(pdev, words);
  std::memset(&pdev->layout, 0, sizeof pdev->layout);
  std::memset(&pdev->jobState, 0, sizeof pdev->jobState);
  // Checked after the two records are zeroed, so a failed reset leaves no layout or state of an
  // earlier job.
  if (snapshot != 0) return -1;
  pdev->jobSettings.printerHandle = printer;
  pdev->jobSettings.secondHandle = nullptr;
  FONT_SelectSubstitutionTable(kSeqJobSubstitutionTable);
  if (RJOB_IsFaxJob(pdev) != 0) RJOB_ResetFaxJob(pdev);
  return RJOB_CreateOutputChannel(pdev);
}

INT RJOB_SetUpDocument(DeviceRecord* pdev, LPCWSTR documentName, LPCWSTR outputFileName) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  JobSettings& job = pdev->jobSettings;
  state.jobFlags &= ~RJOB_FLAG_ABORTED;
  INT result = 0;
  // Every page step needs the page-transform context: a job that gets none fails here.
  const INT enable = PDEV_GetSettingShort(pdev, kSeqJobSetNoTransform) == 1
                         ? 0
                         : static_cast<INT>(DDD_GetPropertyValue(pdev->mainDatabase, kSeqJobPropertyTransform,
                                                                  sizeof(DWORD), 0));
  // The page transform is replaced each time because `enable` is given at creation; the colour,
  // image and rotation objects below are kept when they exist.
  if (pdev->pageTransform != nullptr) XL_FreePageTransform(pdev->pageTransform);
  pdev->pageTransform = XL_CreatePageTransform(pdev, enable);
  if (pdev->pageTransform == nullptr) result = -1;
  HMODULE module = UTIL_GetResourceModule();
  if (pdev->colorObject == nullptr &&
      CLR_CreateColorObject(&pdev->colorObject, pdev->settings, module, job.printerHandle) != 0)
    result = -1;
  // A typed local stands in for the untyped record pointer, and is stored back whatever the
  // outcome.
  INT* detect = static_cast<INT*>(pdev->colorDetect);
  if (detect == nullptr && CLR_CreateDetectResult(&detect) != 0) result = -1;
  pdev->colorDetect = detect;
  if (pdev->imageTempFile == nullptr) {
    // A job that stores its pages uses mode 0 whatever setting 330 holds.
    const INT mode = job.pageStoreNeeded != 0 ? 0 : PDEV_GetSettingShort(pdev, kSeqJobSetCompression);
    ImageQueue* queue = nullptr;
    if (OUT_CreateImageTempFile(&pdev->imageTempFile, &queue, mode, module) != 0) result = -1;
    pdev->imageQueue = queue;
  }
  if (pdev->rotateBuffer == nullptr) pdev->rotateBuffer = RAS_CreateRotateBuffer();
  if (pdev->rotateBuffer == nullptr) result = -1;
  PDEV_UseModelRegistryBase(pdev);
  RJOB_LogStart(pdev);
  // An assignment, not an OR: it drops all other job flags. It is made even when an object above
  // failed, so RJOB_AbortJob still accepts the job and can free what was created.
  state.jobFlags = RJOB_FLAG_DOC_SET_UP;
  state.recordingState = 0;
  state.duplexPass = 0;
  std::memset(&state.firstPaper, 0, sizeof state.firstPaper);
  SeqJobCopyName(job.documentName, documentName);
  SeqJobCopyName(job.outputFileName, outputFileName);
  result |= RJOB_ResetJobInfo(pdev);
  // The output is opened last and only when all objects exist. Objects made before a failure stay
  // in the record until RJOB_FreeJobResources.
  if (result == 0) result = RJOB_OpenOutput(pdev, job.printerHandle);
  return result;
}

INT RJOB_EnsurePageStarted(DeviceRecord* pdev) {
  if (pdev == nullptr || SeqJobAborted(pdev)) return -1;
  if (!SeqJobSetUp(pdev)) {
    pdev->documentFlags |= PDEV_DOC_FAILED;
    return -1;
  }
  // Overlay drawing must not open a page of its own, so it passes without the page checks below.
  if (RJOB_IsOverlayDrawing(pdev) != 0) return 0;
  if ((pdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE) == 0) {
    if (RJOB_BeginPage(pdev) != 0) {
      pdev->documentFlags |= PDEV_DOC_FAILED;
      return -1;
    }
    // RJOB_BeginPage can succeed without opening a page, as for a cover-only fax. The drawing call
    // is then refused, but the document is not marked as failed.
    if ((pdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE) == 0) return -1;
  }
  if (RJOB_FlushColourPendingPage(pdev) != 0) {
    // The page's start never reached the output: the job cannot be finished.
    RJOB_AbortJob(pdev);
    pdev->documentFlags |= PDEV_DOC_FAILED;
    return -1;
  }
  return 0;
}

INT RJOB_BeginPage(DeviceRecord* pdev) {
  if (pdev == nullptr || SeqJobAborted(pdev) || !SeqJobSetUp(pdev) ||
      (pdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE) != 0)
    return -1;
  RenderJobState& state = pdev->jobState;
  // The abort flag is tested again because beginning the job can abort it. RJOB_BeginJob aborts on
  // its own failures, so no abort is needed here.
  if ((state.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0 && (RJOB_BeginJob(pdev) != 0 || SeqJobAborted(pdev))) return -1;
  // A cover-only fax is its cover page: the document's pages draw nothing.
  if (RJOB_IsFaxCoverOnly(pdev) != 0) return 0;
  INT result = 0;
  // The order matters: a stale layout is refreshed before a sheet side is opened with it, and the
  // logical page is begun on an open physical page. With several logical pages to a side, the
  // physical page may already be open and is kept.
  if (state.jobFlags & RJOB_FLAG_LAYOUT_STALE) result = RJOB_RefreshLayout(pdev);
  if (result == 0 && (state.jobFlags & RJOB_FLAG_PHYSICAL_PAGE) == 0) result = RJOB_BeginPhysicalPage(pdev);
  if (result == 0) result = RJOB_BeginLogicalPage(pdev);
  if (result != 0) RJOB_AbortJob(pdev);
  return result;
}

INT RJOB_BeginJob(DeviceRecord* pdev) {
  constexpr DWORD kSeqJobPageRecord = RJOB_REC_ACTIVE | RJOB_REC_PAGE;
  // Refused only when both recording bits are set; either bit alone does not match the combined
  // mask.
  if (pdev == nullptr || SeqJobAborted(pdev) || !SeqJobSetUp(pdev) ||
      (pdev->jobState.recordingState & kSeqJobPageRecord) == kSeqJobPageRecord)
    return -1;
  pdev->jobState.jobFlags |= RJOB_FLAG_JOB_BEGUN;
  INT result = RJOB_ReadJobLayout(pdev);
  // Copied after RJOB_ReadJobLayout, so after FEAT_ApplyOverrides has run.
  std::memcpy(pdev->savedSettings, pdev->settings, sizeof pdev->savedSettings);
  RJOB_ResetPageGraphics(pdev);
  if (result == 0) {
    if (pdev->jobSettings.formJob != 0) {
      // Every page is recorded; the framing is written when the document ends.
      pdev->jobSettings.pageStoreNeeded = 1;
    } else if (RJOB_IsFaxCoverPerRecipient(pdev) != 0) {
      // Every page is recorded and sent once per recipient when the document ends.
      result = RJOB_BeginFaxPerRecipient(pdev);
    } else if (pdev->jobSettings.manualDuplex == 0 && BOOK_HeaderWaitsForPages(pdev) == 0) {
      // Manual duplex and booklets whose header waits for the page count skip this branch;
      // RJOB_EndJob writes their header before the replay.
      result = RJOB_WriteJobHeader(pdev, 0);
      if (result == 0) result = RJOB_BeginFaxCover(pdev);
      // A job whose pages go out as drawn takes its cover now; a recorded
      // one gets it with each replayed copy.
      constexpr LONG kSeqJobCoverFromTray = 2;
      if (result == 0 && pdev->jobSettings.coverMode == kSeqJobCoverFromTray && pdev->jobSettings.pageStoreNeeded == 0)
        result = RJOB_WriteCoverSheet(pdev, pdev->jobSettings.coverTray, nullptr);
    }
  }
  // The abort also clears the job-begun flag set above.
  if (result != 0) RJOB_AbortJob(pdev);
  return result;
}

INT RJOB_ReadJobLayout(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  LayoutRecord& layout = pdev->layout;
  RenderJobState& state = pdev->jobState;
  // The overrides come first so that the snapshot and the layout reads below see the changed
  // settings. Results are ORed, so a failed step does not stop the later ones, but one failure is
  // enough for -1.
  INT result = FEAT_ApplyOverrides(pdev);
  DWORD words[2] = {};
  result |= RJOB_ReadCapabilityWords(pdev, words);
  result |= SeqJobSnapshot(pdev, words);
  result |= IMP_ReadResolution(pdev, &layout);
  DWORD landscape = 0;
  LONG noMediaCode = 0;
  result |= IMP_ReadPageGeometry(pdev, &layout, &landscape, &noMediaCode);
  layout.landscape = landscape;
  state.formAreaFlag = noMediaCode;
  result |= IMP_ReadCurrentPaper(pdev, &layout.currentPaper);
  SHORT source = 0;
  result |= RJOB_SelectMediaSource(pdev, &source);
  layout.mediaSource = source;
  result |= IMP_ReadImpositionSettings(&layout, &pdev->jobSettings, pdev, words);
  // All page and sheet counters restart here, at job begin, and not at document set-up.
  state.sheetCount = state.physicalPageCount = state.logicalPageCount = 0;
  state.cellIndex = state.sideIndex = 0;
  state.groupFirstPage = state.groupPageCount = 0;
  state.storedBlankPages = 0;
  state.blankSheets = 0;
  state.watermarkMode = state.annotationMode = 0;
  state.paperMismatch = 0;
  state.lastDuplexValue = 0;
  state.unclippedOverlayOnSheet = 0;
  // Last, because it works from the job settings and the layout filled in above.
  result |= IMP_SetRotationCode(&pdev->jobSettings, &layout, &state.pageRotationCode, TRUE);
  return result != 0 ? -1 : 0;
}

INT RJOB_WriteJobHeader(DeviceRecord* pdev, WORD copyIndex) {
  if (pdev == nullptr) return -1;
  const bool form = pdev->jobSettings.formJob != 0;
  // A form-creation job gets just the stream header: no PJL, session or log comment.
  if (!form && RJOB_WritePjl(pdev, 1, copyIndex) != 0) return -1;
  if (RJOB_WriteStreamHeader(pdev) != 0) return -1;
  if (form) return 0;
  if (RJOB_BeginSession(pdev) != 0) return -1;
  return RJOB_LogJobHeader(pdev);
}

INT RJOB_WriteJobTrailer(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  INT result = RJOB_LogStep(pdev, RJOB_LOG_END_JOB);
  result |= RJOB_EndSession(pdev);
  // The job-wide values are completed before the PJL trailer, which carries the job information.
  RJOB_CompleteJobInfo(pdev);
  if (pdev->jobSettings.formJob == 0) result |= RJOB_WritePjl(pdev, 0, 0);
  return result;
}

INT RJOB_EndPage(DeviceRecord* pdev) {
  if (pdev == nullptr || SeqJobAborted(pdev)) return -1;
  // A cover-only fax opens no logical page, so it has its own page end.
  if (RJOB_IsFaxCoverOnly(pdev) != 0) return RJOB_EndFaxCoverOnlyPage(pdev);
  const INT result = RJOB_EndLogicalPage(pdev);
  if (result != 0) RJOB_AbortJob(pdev);
  return result;
}

INT RJOB_EndJob(DeviceRecord* pdev) {
  if (pdev == nullptr || SeqJobAborted(pdev) || !SeqJobSetUp(pdev)) return -1;
  RenderJobState& state = pdev->jobState;
  const JobSettings& job = pdev->jobSettings;
  INT result = 0;
  // A page still open at the end is closed here. If its flag stays set, the job stops with -1
  // before anything is freed, and RJOB_ClearJob, called by PDEV_EndDoc, does the freeing.
  if (state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) {
    result |= RJOB_LogStep(pdev, RJOB_LOG_END_WITHOUT_PAGE);
    result |= RJOB_EndLogicalPage(pdev);
    if (state.jobFlags & RJOB_FLAG_LOGICAL_PAGE) return -1;
  }
  // The physical page is closed after the logical one on it, for instance when an N-up side is
  // only partly filled.
  if (state.jobFlags & RJOB_FLAG_PHYSICAL_PAGE) {
    result |= RJOB_LogStep(pdev, RJOB_LOG_END_WITH_NUP);
    result |= RJOB_EndPhysicalPage(pdev);
    if (state.jobFlags & RJOB_FLAG_PHYSICAL_PAGE) return -1;
  }
  // A sheet left with its front printed gets its back before the job ends.
  if (RJOB_NeedsBlankBack(pdev, RJOB_BLANK_FOR_JOB_END) != 0) result |= RJOB_SkipBackFace(pdev, 1);
  // The last sheet counts whether one or both of its sides were printed.
  if (state.sideIndex > 0) ++state.sheetCount;
  // Sheets of one copy become sheets of the job: a count of 2 with a started third sheet becomes
  // 3, and with 2 copies 6.
  state.sheetCount = static_cast<WORD>(state.sheetCount * job.copies);
  // Without a logical page there is nothing to replay and no trailer to write, and the channel
  // gets 1 whatever `result` holds.
  if (state.logicalPageCount == 0) {
    result |= OUT_EndDocument(pdev->outputChannel, 1);
  } else {
    // The order of the tests decides: fax per recipient, then form creation, then stored pages or
    // booklets. Each of these branches ends the recording even after a failed replay.
    if ((state.recordingState & RJOB_REC_ACTIVE) && RJOB_IsFaxCoverPerRecipient(pdev) != 0) {
      result |= RJOB_ReplayPerRecipient(pdev);
      result |= RJOB_EndRecording(pdev);
    } else if ((state.recordingState & RJOB_REC_ACTIVE) && job.formJob != 0) {
      // A form-creation job's first page becomes the form.
      result |= FORM_WriteCreationJob(pdev);
      result |= RJOB_EndRecording(pdev);
    } else if (state.recordingState & RJOB_REC_ACTIVE) {
      // Only the page store and booklets keep pages for the end of the job:
      // any other open group is not a finished job, and the channel drops
      // it unsent.
      if (job.pageStoreNeeded == 0 && job.booklet == 0) return -1;
      // A manual-duplex job's header waits for the counting pass.
      if (job.manualDuplex != 0 || (state.duplexPass & RJOB_DUPLEX_CANCELLED) != 0) {
        result |= RJOB_WriteJobHeader(pdev, 0);
      } else if (BOOK_HeaderWaitsForPages(pdev) != 0) {
        result |= BOOK_WriteWaitingHeader(pdev);
      }
      // The form goes out before the first replayed page, whichever it is
      // (a booklet sends it before each of its pages instead).
      if (result == 0) result |= FORM_DownloadForStoredPages(pdev);
      // The page store wins when both apply: a booklet job that also needs stored pages goes
      // through RJOB_ReplayCopies.
      if (result == 0) result |= job.pageStoreNeeded != 0 ? RJOB_ReplayCopies(pdev) : BOOK_ImposeJob(pdev);
      // The trailer is written only after a complete replay; after a failure the channel is ended
      // with 0 below.
      if (result == 0) result |= RJOB_WriteJobTrailer(pdev);
      result |= RJOB_EndRecording(pdev);
    } else {
      // Pages already went out as drawn, so just the back cover and the trailer remain, in that
      // order.
      if (job.backCover != 0) result |= RJOB_WriteBackCover(pdev, state.sideIndex, nullptr);
      result |= RJOB_WriteJobTrailer(pdev);
    }
    RJOB_DeleteFaxOneTimeFile(pdev);
    result |= OUT_EndDocument(pdev->outputChannel, result == 0 ? 1 : 0);
  }
  RJOB_FreeJobResources(pdev);
  FEAT_RestoreOverrides(pdev);
  // With the set-up flag gone, a second RJOB_EndJob or a late RJOB_AbortJob returns -1 and does
  // nothing.
  state.jobFlags &= ~(RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN);
  return result != 0 ? -1 : 0;
}

INT RJOB_AbortJob(DeviceRecord* pdev) {
  if (pdev == nullptr || SeqJobAborted(pdev) || !SeqJobSetUp(pdev)) return -1;
  RenderJobState& state = pdev->jobState;
  // Set before the channel is ended, so steps that test the flag refuse from here on. It outlives
  // the abort until RJOB_ClearJob or the next set-up, while the cleared set-up flag makes a second
  // abort return -1.
  state.jobFlags |= RJOB_FLAG_ABORTED;
  OUT_EndDocument(pdev->outputChannel, 0);
  RJOB_FreeJobResources(pdev);
  state.jobFlags &= ~(RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN);
  return 0;
}

INT RJOB_FreeJobResources(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  INT result = 0;
  // Pointers are cleared even when a release fails, so the second pass through RJOB_ClearJob does
  // not release an object twice.
  if (pdev->colorObject != nullptr && CLR_DestroyColorObject(&pdev->colorObject) != 0) result = -1;
  pdev->colorObject = nullptr;
  INT* detect = static_cast<INT*>(pdev->colorDetect);
  if (detect != nullptr && CLR_FreeDetectResult(&detect) != 0) result = -1;
  pdev->colorDetect = nullptr;
  ImageQueue* queue = static_cast<ImageQueue*>(pdev->imageQueue);
  if (OUT_DestroyImageTempFile(&pdev->imageTempFile, &queue) != 0) result = -1;
  pdev->imageQueue = nullptr;
  if (pdev->rotateBuffer != nullptr && RAS_FreeRotateBuffer(pdev->rotateBuffer) != 0) result = -1;
  pdev->rotateBuffer = nullptr;
  if (pdev->pageTransform != nullptr) XL_FreePageTransform(pdev->pageTransform);
  pdev->pageTransform = nullptr;
  // A fax job's result is that of releasing its recipient list.
  if (RJOB_IsFaxJob(pdev) != 0) result = FAX_ReleaseFaxData(pdev);
  // These blocks are freed with GlobalFree, so whoever fills the pointers must allocate them to
  // match. The fax release above runs before the loop frees and clears faxData.
  for (LPVOID* block : {&pdev->jobHeaders, &pdev->faxData, &pdev->paperBlock}) {
    if (*block != nullptr) GlobalFree(*block);
    *block = nullptr;
  }
  pdev->paperBlockLength = 0;
  RJOB_FreeJobInfo(pdev);
  pdev->uiStartedDoc = 0;
  return result;
}

INT RJOB_ClearJob(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  pdev->jobSettings.printerHandle = nullptr;
  // Clears the aborted flag as well, so the next document does not inherit it.
  state.jobFlags = 0;
  state.recordingState = 0;
  state.duplexPass = 0;
  std::memset(&state.firstPaper, 0, sizeof state.firstPaper);
  INT result = RJOB_DestroyOutputChannel(pdev);
  result |= RJOB_FreeJobResources(pdev);
  return result;
}

BOOL PDEV_StartDoc(DeviceRecord* pdev, LPCWSTR documentName, DWORD jobId) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TRACE_DumpItems(TRACE_CAT_START_DOC, TEXT("<INPUT  DEVMODE>"), pdev->settings, pdev->printerSettings);
  pdev->documentFlags |= PDEV_DOC_STARTED;
  // A continued document keeps its running job: resetting here would zero the counters and
  // settings it still uses.
  if (pdev->documentFlags & PDEV_DOC_CONTINUED) return TRUE;
  INT result = RJOB_ResetJob(pdev, pdev->printer);
  if (result == 0) result = RJOB_SetUpDocument(pdev, documentName, nullptr);
  pdev->jobId = jobId;
  // The mask is applied before the failed flag is set below, so it cannot wipe the result of this
  // call.
  pdev->documentFlags &= kSeqJobStartDocKeep;
  if (result != 0) {
    pdev->documentFlags |= PDEV_DOC_FAILED;
    return FALSE;
  }
  return TRUE;
}

BOOL PDEV_StartPage(DeviceRecord* pdev) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TRACE_DumpItems(TRACE_CAT_START_PAGE, TEXT("<INPUT  DEVMODE>"), pdev->settings, pdev->printerSettings);
  if (pdev->documentFlags & PDEV_DOC_FAILED) return FALSE;
  // A repeated call for an open page succeeds without resetting the clip cache again.
  if (pdev->documentFlags & PDEV_DOC_PAGE_OPEN) return TRUE;
  // Until the job has begun, the page start resets the font download state and notes that
  // PDEV_EndDoc has a job to finish.
  if (RJOB_IsJobBegun(pdev) == 0) {
    FONT_ResetDownloadState(pdev);
    pdev->documentFlags |= PDEV_DOC_JOB_TO_FINISH;
  }
  PATH_ResetClipCache(pdev);
  pdev->documentFlags |= PDEV_DOC_PAGE_OPEN;
  pdev->documentFlags &= ~(PDEV_DOC_CONTINUED | PDEV_DOC_DRAWING_OFF);
  return TRUE;
}

BOOL PDEV_SendPage(DeviceRecord* pdev) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  INT result = 0;
  // Image data still open or queued belongs to this page and must be out before RJOB_EndPage. The
  // single | runs both calls even when one fails.
  if (!SeqJobAborted(pdev)) result |= FEAT_CloseOpenImage(pdev) | RAS_FlushImageQueue(pdev, 0);
  FONT_RemoveDownloadedFonts(pdev);
  result |= RJOB_EndPage(pdev);
  // Cleared on failure too; otherwise the next PDEV_StartPage would take the page for still open
  // and skip its set-up.
  pdev->documentFlags &= ~PDEV_DOC_PAGE_OPEN;
  return result == 0 ? TRUE : FALSE;
}

BOOL PDEV_EndDoc(DeviceRecord* pdev, DWORD flags) {
  if (!PDEV_IsValid(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FONT_RemoveDownloadedFonts(pdev);
  BOOL ok = TRUE;
  if (flags & ED_ABORTDOC) {
    RJOB_AbortJob(pdev);
  } else if (pdev->documentFlags & PDEV_DOC_JOB_TO_FINISH) {
    // A document whose calls already failed, or whose job was aborted, said so then.
    const bool failedBefore = SeqJobAborted(pdev) || !SeqJobSetUp(pdev) || (pdev->documentFlags & PDEV_DOC_FAILED);
    // `failedBefore` is taken before this call because RJOB_EndJob itself can abort the job or
    // clear the set-up flag. Only a new failure is reported.
    if (RJOB_EndJob(pdev) != 0 && !failedBefore) ok = FALSE;
  }
  // Runs on every path, also after an abort or when no page was started, so the channel is
  // destroyed in each case.
  RJOB_ClearJob(pdev);
  FEAT_RestoreOverrides(pdev);
  pdev->documentFlags &= kSeqJobEndDocKeep;
  // Set after the clean-up, whose system calls could change the last error.
  if (!ok) SetLastError(ERROR_GEN_FAILURE);
  return ok;
}
