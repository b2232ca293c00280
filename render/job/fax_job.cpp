// Fax jobs: options, cover pages, one job per recipient and the job's files.
#include "job/fax_job.h"

#include <cstring>
#include <string>

#include "device_record.h"
#include "dm_client.h"
#include "job/cell_transform.h"
#include "job/fax_cover.h"
#include "job/job_framing.h"
#include "job/job_sequence.h"
#include "job/job_state.h"
#include "job/page_ctm.h"
#include "job/page_replay.h"
#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "output/job_output.h"
#include "output/output_channel.h"
#include "pclxl/xl_operators.h"
#include "pjl/pjl_fax_file.h"
#include "pjl/pjl_header.h"

namespace {

enum : WORD {
  // Device setting numbers, passed to the PDEV and DMAC lookups below. They are identifiers, so
  // their order here carries no meaning.
  kFaxJobSetCoverOnly = 381,
  kFaxJobSetCoverOn = 376,
  kFaxJobSetCoverKind = 377,
  kFaxJobSetSenderAsRecipient = 379,
  kFaxJobSetRecipients = 380,
  kFaxJobSetTimedSend = 1800,
  kFaxJobSetJobType = 334,
  kFaxJobSetInfoKit = 4125,
  kFaxJobSetInfoFile = 1799,
  kFaxJobSetOneTimeFile = 375,
};
constexpr INT kFaxJobTypeFax = 5;
constexpr LONG kFaxJobCoverFile = 2;
constexpr LONG kFaxJobCoverText = 1;
constexpr BYTE kFaxJobCoverColor = 1;
constexpr BYTE kFaxJobCoverSource = 0;
constexpr WORD kFaxJobCoverResolution = 600;
// Marks a paper without a media code of its own; FaxJobMediaOf then sends a custom size taken from
// the paper's dimensions.
constexpr WORD kFaxJobNoMediaCode = 0xFFFF;
constexpr DWORD kFaxJobCopyBlock = 16384;
constexpr int kFaxJobInfoChars = 261;

// Writes `size` bytes that `build` puts into a buffer on the record's heap.
// A build that fails (or answers another length) writes nothing.
template <class Build>
INT FaxJobWriteBuilt(DeviceRecord* pdev, INT size, Build build) {
  // The size comes from a measuring call, so a negative value is a failed measurement and is
  // passed on as -1. Zero is a success with nothing to write and needs no buffer.
  if (size < 0) return -1;
  if (size == 0) return 0;
  BYTE* buffer = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size)));
  if (buffer == nullptr) return -1;
  const INT built = build(buffer);
  // A length above `size` is refused, because RJOB_Write would otherwise read past the end of the
  // buffer. The buffer is freed below whether the build and the write succeed or not.
  const INT result = built < 0 || built > size ? -1 : RJOB_Write(pdev, static_cast<DWORD>(built), buffer);
  HeapFree(pdev->heap, 0, buffer);
  return result;
}

// The BeginPage media size of a paper in 0.1 mm with its model media value.
// The media size of the cover paper: its own code with the custom size the
// model gives with it. A record without a code of its own is sent as a
// custom size, which then must be the paper's (in millimetres), not 0 x 0.
void FaxJobMediaOf(const PaperGeometry& paper, WORD mediaValue, const FLOAT customSize[2], BYTE* code,
                   FLOAT* width, FLOAT* length) {
  // The paper is in 0.1 mm and BeginPage gets millimetres, so a 2100 x 2970 paper is sent as
  // custom 210.0 x 297.0. With a real code the model's own custom size is passed through
  // unchanged.
  if (mediaValue == kFaxJobNoMediaCode) {
    *code = RJOB_MEDIA_SIZE_CUSTOM;
    *width = static_cast<FLOAT>(paper.width) / 10.0f;
    *length = static_cast<FLOAT>(paper.height) / 10.0f;
    return;
  }
  *code = static_cast<BYTE>(mediaValue);
  *width = customSize[0];
  *length = customSize[1];
}

// A text setting of the job-begin settings, at most `chars` units.
std::basic_string<WCHAR> FaxJobBeginText(DeviceRecord* pdev, WORD id, size_t chars) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The value comes back as an integer that holds the address of the text. A failed lookup or a
  // zero address gives an empty string, which the caller treats as no path.
  if (DMAC_GetValue(id, pdev->savedSettings, pdev->printerSettings, &type, &size, &value) != DMA_OK || value == 0)
    return {};
  const WCHAR* text = reinterpret_cast<const WCHAR*>(value);
  // The scan stops after `chars` units even when no terminator has turned up, so it reads no
  // further than that limit.
  size_t n = 0;
  while (n < chars && text[n] != 0) ++n;
  return std::basic_string<WCHAR>(text, n);
}

}  // namespace

// Accepts a null record and answers 0 for it. Other functions here use this as their null check
// before they touch the record.
INT RJOB_IsFaxJob(const DeviceRecord* pdev) {
  return pdev != nullptr && pdev->faxDevice != 0 ? 1 : 0;
}

// Reads setting 381 afresh on each call instead of using faxOptions.coverOnly, so the answer does
// not depend on RJOB_GetFaxOptions having run.
INT RJOB_IsFaxCoverOnly(DeviceRecord* pdev) {
  return RJOB_IsFaxJob(pdev) != 0 && PDEV_GetSettingShort(pdev, kFaxJobSetCoverOnly) == 1 ? 1 : 0;
}

// Relies on the options RJOB_GetFaxOptions stored. Before that call has filled them, or after
// RJOB_ResetFaxJob, perRecipient is 0 and so is the answer.
INT RJOB_IsFaxCoverPerRecipient(const DeviceRecord* pdev) {
  return RJOB_IsFaxJob(pdev) != 0 && pdev->faxOptions.perRecipient != 0 ? 1 : 0;
}

INT RJOB_GetFaxOptions(DeviceRecord* pdev, DWORD length, const void* block) {
  if (pdev == nullptr) return -1;
  FaxJobOptions& options = pdev->faxOptions;
  // Cleared before the new list is taken, so a refused list leaves all options at zero and none
  // from the previous job.
  std::memset(&options, 0, sizeof options);
  if (FAX_SetFaxData(pdev, length, block) != 1) return -1;
  options.coverOnly = PDEV_GetSettingShort(pdev, kFaxJobSetCoverOnly) == 1 ? 1 : 0;
  options.coverOn = PDEV_GetSettingShort(pdev, kFaxJobSetCoverOn) == 1 ? 1 : 0;
  options.coverKind = PDEV_GetSettingShort(pdev, kFaxJobSetCoverKind) != 0 ? kFaxJobCoverFile : kFaxJobCoverText;
  options.recipients = static_cast<WORD>(PDEV_GetSettingInt(pdev, kFaxJobSetRecipients));
  // All four conditions must hold. With the cover on, a full document, setting 379 at 0 and 3
  // recipients this becomes 1; with a single recipient it stays 0 and the job takes the ordinary
  // path with one cover.
  options.perRecipient = options.coverOn != 0 && options.coverOnly == 0 &&
                                 PDEV_GetSettingShort(pdev, kFaxJobSetSenderAsRecipient) == 0 && options.recipients >= 2
                             ? 1
                             : 0;
  options.timedSend = PDEV_GetSettingShort(pdev, kFaxJobSetTimedSend) == 1 ? 1 : 0;
  return 1;
}

void RJOB_ResetFaxJob(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  FAX_FreeFaxData(pdev);
  std::memset(&pdev->faxOptions, 0, sizeof pdev->faxOptions);
}

// The covers are written only when the recorded pages are replayed, so the media size is taken
// now, while currentPaper still describes the document's sheet. RJOB_WriteFaxCoverPage reads it
// back from the options.
INT RJOB_BeginFaxPerRecipient(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  FaxJobOptions& options = pdev->faxOptions;
  if (RJOB_GetMediaSize(pdev, &pdev->layout.currentPaper, &options.jobMediaSize, &options.jobMediaWidth,
                        &options.jobMediaLength) != 0)
    return -1;
  // The pages must be stored because RJOB_ReplayPerRecipient sends the same pages once for each
  // recipient.
  pdev->jobSettings.pageStoreNeeded = 1;
  return 0;
}

INT RJOB_BeginFaxCover(DeviceRecord* pdev) {
  if (RJOB_IsFaxJob(pdev) == 0) return 0;
  INT result = 0;
  // With the cover off no recipient is looked up, but a cover-only job still gets its page counted
  // below.
  if (pdev->faxOptions.coverOn != 0) {
    FaxRecipientRecord recipient{};
    result = FAX_GetRecipient(pdev, 0, &recipient);
    if (result == 0) result = RJOB_WriteFaxCoverPage(pdev, &recipient);
  }
  // The cover is the job's one page, so the job ends with its trailer.
  if (result == 0 && RJOB_IsFaxCoverOnly(pdev) != 0) ++pdev->jobState.logicalPageCount;
  return result;
}

INT RJOB_EndFaxCoverOnlyPage(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // Either a counted page or a begun job means there is nothing left to start, so calling this
  // again after the job has begun does nothing.
  if (pdev->jobState.logicalPageCount != 0 || RJOB_IsJobBegun(pdev) != 0) return 0;
  return RJOB_BeginPage(pdev);
}

INT RJOB_WriteFaxCoverPage(DeviceRecord* pdev, const FaxRecipientRecord* recipient) {
  if (pdev == nullptr || recipient == nullptr) return -1;
  RenderJobState& state = pdev->jobState;
  const FaxJobOptions& options = pdev->faxOptions;
  // A full copy of the layout. The cover overwrites its papers and resolutions, and the document
  // pages that follow need the original values back.
  const LayoutRecord saved = pdev->layout;
  PaperGeometry faxPaper{};
  WORD faxMedia = 0;
  FLOAT faxCustom[2] = {0.0f, 0.0f};
  BYTE size = 0;
  FLOAT width = 0;
  FLOAT length = 0;
  INT result = FAX_GetCoverPaper(pdev, &faxPaper, &faxMedia, faxCustom);
  if (result == 0) {
    // The media size has three sources. A cover-only job or a cover file uses the cover paper; a
    // text cover in a job per recipient uses the size kept at job begin; any other text cover uses
    // the document's current sheet.
    if (options.coverOnly != 0 || options.coverKind == kFaxJobCoverFile) {
      FaxJobMediaOf(faxPaper, faxMedia, faxCustom, &size, &width, &length);
    } else if (options.perRecipient != 0) {
      size = options.jobMediaSize;
      width = options.jobMediaWidth;
      length = options.jobMediaLength;
    } else {
      // Reads the saved copy, which still holds the document's sheet; pdev->layout is switched to
      // the fax paper only after this choice.
      result = RJOB_GetMediaSize(pdev, &saved.currentPaper, &size, &width, &length);
    }
  }
  if (result == 0) {
    LayoutRecord& layout = pdev->layout;
    // Both papers and both resolutions are replaced, so the page steps below work on the fax paper
    // at 600 dpi whatever the document uses.
    layout.pagePaper = faxPaper;
    layout.currentPaper = faxPaper;
    layout.xResolution = kFaxJobCoverResolution;
    layout.yResolution = kFaxJobCoverResolution;
    state.jobFlags |= RJOB_FLAG_PHYSICAL_PAGE;
    RJOB_ResetPageGraphics(pdev);
    result = RJOB_StartPage(pdev, kFaxJobCoverColor, kFaxJobCoverSource, size, width, length);
    if (result == 0)
      result = XL_WriteSrComment(pdev, static_cast<DWORD>(pdev->jobSettings.srFirst),
                                 static_cast<DWORD>(pdev->jobSettings.srSecond));
    // Set even when the page start failed; both page flags are cleared together below. From here
    // on each step runs only while the result is still 0.
    state.jobFlags |= RJOB_FLAG_LOGICAL_PAGE;
    if (result == 0) result = RJOB_LogStep(pdev, RJOB_LOG_START_PAGE);
    // The model's cover goes under the page transformation, the text block over it.
    if (result == 0 && options.coverKind == kFaxJobCoverFile)
      result = RJOB_CopyCoverFile(pdev) | RJOB_WriteCoverDocName(pdev);
    if (result == 0) result = RJOB_ApplyPageCtm(pdev, IMP_Identity().m);
    if (result == 0 && options.coverKind != kFaxJobCoverFile) result = RJOB_WriteCoverText(pdev, recipient);
    if (result == 0) result = RJOB_LogStep(pdev, RJOB_LOG_END_LOGICAL);
    if (result == 0) result = RJOB_FinishPage(pdev);
    if (result == 0) result = RJOB_LogStep(pdev, RJOB_LOG_END_PHYSICAL);
  }
  // Runs on success and failure alike, and before the abort, so neither RJOB_AbortJob nor the
  // caller sees the cover's layout or its page flags.
  pdev->layout = saved;
  state.jobFlags &= ~(RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE);
  if (result != 0) {
    RJOB_AbortJob(pdev);
    return -1;
  }
  return 0;
}

INT RJOB_WriteCoverText(DeviceRecord* pdev, const FaxRecipientRecord* recipient) {
  if (pdev == nullptr || recipient == nullptr) return -1;
  FaxCoverSettings cover{};
  FaxDialSettings dial{};
  if (FAX_GetCoverSettings(pdev, &cover) != 0 || FAX_GetDialSettings(pdev, &dial) != 0) return -1;
  // Measuring and building take the same recipient, cover and dial records. They must stay in
  // step, since the measured size is the room the builder gets.
  const INT size = FAX_MeasureCoverText(recipient, &cover, &dial);
  return FaxJobWriteBuilt(pdev, size,
                          [&](BYTE* buffer) { return FAX_BuildCoverText(recipient, &cover, &dial, pdev, buffer); });
}

INT RJOB_WriteCoverDocName(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  return FaxJobWriteBuilt(pdev, FAX_MeasureDocName(pdev), [&](BYTE* buffer) { return FAX_BuildDocName(pdev, buffer); });
}

INT RJOB_CopyCoverFile(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  HANDLE file = FAX_OpenCoverFile(pdev);
  // No cover file is not an error: the cover page goes on without that content.
  if (file == INVALID_HANDLE_VALUE) return 0;
  BYTE* buffer = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, kFaxJobCopyBlock));
  if (buffer == nullptr) {
    CloseHandle(file);
    return -1;
  }
  INT result = 0;
  for (;;) {
    // If the reader fills each block, a 40,000-byte file arrives as 16,384, 16,384 and 7,232
    // bytes, and the next read answers 0 and ends the loop.
    const INT read = FAX_ReadCoverFile(file, kFaxJobCopyBlock, buffer);
    // The reader closed the file at its end or on an error.
    if (read <= 0) {
      if (read < 0) result = -1;
      break;
    }
    if (RJOB_Write(pdev, static_cast<DWORD>(read), buffer) != 0) {
      // The reader has not reached its end here, so the handle is still open and must be closed by
      // this function. After a read of 0 or less a second close would be wrong.
      CloseHandle(file);
      result = -1;
      break;
    }
  }
  HeapFree(pdev->heap, 0, buffer);
  return result;
}

// With 3 recipients, index 0 goes into the document's spooler job, while 1 and 2 each open a job
// and end it here. The loop stops at the first failure.
INT RJOB_ReplayPerRecipient(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const FaxJobOptions& options = pdev->faxOptions;
  INT result = 0;
  for (WORD i = 0; i < options.recipients && result == 0; ++i) {
    FaxRecipientRecord recipient{};
    if (options.coverOn != 0) result = FAX_GetRecipient(pdev, i, &recipient);
    // The first recipient's job is the document's own; every further one is
    // a spooler job of its own, ended here.
    const bool own = i > 0 && result == 0;
    if (own) result = RJOB_OpenOwnJob(pdev, pdev->jobSettings.printerHandle, pdev->jobSettings.documentName);
    // Remembers that this pass really opened a job, because `result` may change in the steps below
    // and only an opened job may be ended.
    const bool opened = own && result == 0;
    if (result == 0) result = RJOB_WriteJobHeader(pdev, i);
    if (result == 0 && options.coverOn != 0) result = RJOB_WriteFaxCoverPage(pdev, &recipient);
    if (result == 0) result = RJOB_ReplayCopies(pdev);
    if (result == 0) result = RJOB_WriteJobTrailer(pdev);
    // An aborted job is not ended here; a failed cover page aborts the job itself. Otherwise the
    // end call is told whether all steps succeeded, and its own failure is merged into the result.
    if (opened && (pdev->jobState.jobFlags & RJOB_FLAG_ABORTED) == 0)
      result |= OUT_EndDocument(pdev->outputChannel, result == 0 ? 1 : 0);
  }
  return result != 0 ? -1 : 0;
}

INT RJOB_GetFaxRange(DeviceRecord* pdev, WORD copyIndex, FaxRecipientRange* range) {
  // The fax test comes before faxData is read because it also rejects a null record.
  if (range == nullptr || RJOB_IsFaxJob(pdev) == 0 || pdev->faxData == nullptr || RJOB_IsFaxCoverOnly(pdev) != 0)
    return 0;
  const WORD recipients = pdev->faxOptions.recipients;
  // Without this test, recipients - 1 would wrap to 65535 as a WORD below.
  if (recipients == 0) return 0;
  // The range borrows the kept list and does not copy it, so it must not be used after
  // RJOB_ResetFaxJob has released the list.
  range->pFaxList = static_cast<const BYTE*>(pdev->faxData);
  if (pdev->faxOptions.perRecipient != 0) {
    // One job per recipient: copy 2 names recipient 2 alone. Otherwise one header names them all,
    // and since both ends are inclusive, 5 recipients give 0 to 4.
    range->wFirst = copyIndex;
    range->wLast = copyIndex;
  } else {
    range->wFirst = 0;
    range->wLast = static_cast<WORD>(recipients - 1);
  }
  return 1;
}

INT RJOB_CheckFaxInfoFile(DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  const ULONG_PTR jobType = DMAC_GetEffectiveInt(pdev->savedSettings, pdev->printerSettings, kFaxJobSetJobType);
  // Only the low 16 bits of the job type count. Any other type, or a printer with setting 4125 at
  // 0, has nothing to check and passes.
  if ((jobType & 0xFFFF) != kFaxJobTypeFax || PDEV_GetSettingInt(pdev, kFaxJobSetInfoKit) == 0) return 0;
  std::basic_string<WCHAR> path = FaxJobBeginText(pdev, kFaxJobSetInfoFile, kFaxJobInfoChars);
  LPCWSTR oneTime = PDEV_GetSettingString(pdev, kFaxJobSetOneTimeFile);
  // A one-time file takes precedence over the path from the job-begin settings. If neither gives a
  // path the check fails, since this job needs the file.
  if (oneTime != nullptr && oneTime[0] != 0) path.assign(oneTime);
  if (path.empty()) return -1;
  // Only tests that the file can be read. Writers are not shared, so a file another program holds
  // open for writing also fails the check.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(file);
  return 0;
}

void RJOB_DeleteFaxOneTimeFile(DeviceRecord* pdev) {
  if (RJOB_IsFaxJob(pdev) == 0) return;
  LPCWSTR path = PDEV_GetSettingString(pdev, kFaxJobSetOneTimeFile);
  if (path == nullptr || path[0] == 0) return;
  // The path comes from the document's settings: only a file in a temporary
  // folder is ever deleted.
  const std::basic_string<WCHAR> copy(path);
  // The same copied string goes through both tests and the delete. A failed delete is ignored, as
  // the job is already ending.
  if (PJL_IsTemporaryFolderPath(copy.c_str()) && PJL_IsRegularFile(copy.c_str())) DeleteFileW(copy.c_str());
}
