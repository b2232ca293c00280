// PCL XL session, page framing and page replay.
#include "job/session_framing.h"

#include <cstring>

#include "device_record.h"
#include "dm_client.h"
#include "form/form_creation.h"
#include "form/form_overlay.h"
#include "job/job_info.h"
#include "job/job_state.h"
#include "le_bytes.h"
#include "output/output_channel.h"
#include "output/page_recording.h"
#include "output/page_store.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"

namespace {

constexpr WORD kSessionSetResolutionX = 20;
constexpr WORD kSessionSetResolutionY = 21;
constexpr WORD kSessionSetErrorReport = 1336;
constexpr WORD kSessionSetUseVersion = 1332;
constexpr BYTE kSessionErrorReportOn = 3;
constexpr BYTE kSessionDataOrgLowFirst = 1;
constexpr WORD kSessionMillimetres = 1;

// Recording states under which the open record captures each framing item.
constexpr DWORD kSessionCaptureBegin = RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_PAGE_BEGIN;
constexpr DWORD kSessionCaptureEnd = RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_PAGE_END;
// Each framing item has its own bit, so a record may capture page starts and still leave page ends
// to be written as ordinary operators.
constexpr DWORD kSessionCaptureMarker = RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_END_MARKER;

// Colour codes of a page start (low four bits).
constexpr BYTE kSessionCodeMono = 1;
constexpr BYTE kSessionCodeColor = 2;
constexpr BYTE kSessionCodeUnstated = 3;

// Page bytes copied per read while a page is replayed.
constexpr DWORD kSessionReplayChunk = 1024;

// Offsets of the page-begin record.
constexpr size_t kBeginRecColor = 0;
// Byte 3, between the size code and the custom size, is unused and stays 0, as do bytes 46 and 47
// after the page's source. SessionStartPageBody and ReplayPageStart must agree on these offsets.
constexpr size_t kBeginRecSource = 1;
constexpr size_t kBeginRecSize = 2;
constexpr size_t kBeginRecCustom = 4;
// The packed paper has the 32 bytes from 12 to 43, so RJOB_PackPaper must not write more than that
// here.
constexpr size_t kBeginRecPaper = 12;
constexpr size_t kBeginRecPageSource = 44;
constexpr size_t kBeginRecPageKind = 48;

bool Captures(const DeviceRecord* pdev, DWORD state) {
  // All bits of the mask must be set: an active group without an open page captures nothing.
  return (pdev->jobState.recordingState & state) == state;
}

void PutFloat(BYTE* p, FLOAT value) {
  DWORD bits = 0;
  // The bits are copied, not converted, and then stored low byte first; GetFloat undoes exactly
  // this, so a value comes back unchanged.
  std::memcpy(&bits, &value, sizeof bits);
  LE_WriteDword(p, bits);
}

FLOAT GetFloat(const BYTE* p) {
  const DWORD bits = LE_ReadDword(p);
  FLOAT value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The colour decision of a replay: the decided page colour mode into `mode`
// and the merged collector into `collector`. -1 when a page's information
// cannot be read.
INT DecideReplayColour(DeviceRecord* pdev, WORD pageA, WORD pageB, LONG* mode, ColorCollector* collector) {
  const WORD pages[] = {pageA, pageB};
  bool any = false;
  *mode = RJOB_PAGE_COLOR_MONO;
  for (WORD page : pages) {
    // Either number may carry the RJOB_REPLAY_NONE bit, meaning no page there; it adds nothing to
    // the decision.
    if (page & RJOB_REPLAY_NONE) continue;
    PageInfoEntry entry;
    if (OUT_GetPageInfo(pdev->outputChannel, page, sizeof entry, &entry) != 0) return -1;
    if (entry.pageColorMode < RJOB_PAGE_COLOR_AUTO || entry.pageColorMode > RJOB_PAGE_COLOR_COLOR) return -1;
    // The first page's collector is copied and the second one's merged into it, so the caller's
    // earlier contents never count.
    if (!any) {
      *collector = entry.colorCollector;
    } else {
      CLR_AddColorList(collector, &entry.colorCollector);
    }
    // One colour page is enough to make the result colour. A page still marked automatic leaves it
    // mono, the value set at the start.
    if (entry.pageColorMode == RJOB_PAGE_COLOR_COLOR) *mode = RJOB_PAGE_COLOR_COLOR;
    any = true;
  }
  if (!any) std::memset(collector, 0, sizeof *collector);
  return 0;
}

// The page start of a page-begin record: the record read, the page's paper,
// source and kind restored, and with kind 0x1 its BeginPage written.
INT ReplayPageStart(DeviceRecord* pdev, WORD length, DWORD kinds, BYTE colorCode, WORD mediaSource) {
  if (length != RJOB_PAGE_BEGIN_RECORD_BYTES) return -1;
  // A form file opens with the comments that describe the form.
  if (pdev->jobSettings.formJob != 0 && FORM_WriteRegistrationComments(pdev, colorCode) != 1) return -1;
  BYTE record[RJOB_PAGE_BEGIN_RECORD_BYTES];
  // The record is read before the kinds are tested, so that a BeginPage that is not wanted is
  // still consumed and the copying goes on behind it.
  if (OUT_ReadStoredRecordData(pdev->outputChannel, sizeof record, record) != static_cast<INT>(sizeof record)) return -1;
  if ((kinds & RJOB_REPLAY_BEGIN_PAGE) == 0) return 0;
  FormOverlay overlay;
  if (FORM_BeforeReplayedPageStart(pdev, &overlay) != 0) return -1;
  // Restored before the form-job return, so a form job also gets the recorded paper, source and
  // kind although no BeginPage is written for it.
  RJOB_UnpackPaper(record + kBeginRecPaper, &pdev->layout.currentPaper);
  pdev->jobState.pageMediaSource = LE_ReadWord(record + kBeginRecPageSource);
  pdev->jobState.pageKind = static_cast<LONG>(LE_ReadDword(record + kBeginRecPageKind));
  if (pdev->jobSettings.formJob != 0) return 0;
  // An override replaces just the tray code sent to the printer, and is such a code itself, cut to
  // its low byte; pageMediaSource keeps the recorded value.
  const BYTE source = (mediaSource & RJOB_REPLAY_NONE) ? record[kBeginRecSource] : static_cast<BYTE>(mediaSource);
  // The colour code stored in the record is not used. The one passed in was decided from the
  // finished page, whose colour may have been unknown when the record was made.
  const INT result = RJOB_WritePageStart(pdev, FORM_ReplayColorCode(&overlay, colorCode), source,
                                         record[kBeginRecSize], GetFloat(record + kBeginRecCustom),
                                         GetFloat(record + kBeginRecCustom + 4));
  return result | FORM_AfterReplayedPageStart(pdev, &overlay);
}

// A matrix record: composed with the cell transformation and written.
INT ReplayMatrix(DeviceRecord* pdev, WORD length, DWORD kinds, const FLOAT* t) {
  // Six floats of 4 bytes. A missing transformation fails even when the kinds leave matrices out,
  // so a page replayed without cells must hold no matrix record.
  if (t == nullptr || length != 24) return -1;
  BYTE bytes[24];
  if (OUT_ReadStoredRecordData(pdev->outputChannel, sizeof bytes, bytes) != static_cast<INT>(sizeof bytes)) return -1;
  if ((kinds & RJOB_REPLAY_MATRICES) == 0) return 0;
  FLOAT m[6];
  for (int i = 0; i < 6; ++i) m[i] = GetFloat(bytes + 4 * i);
  // Points are row vectors: the page's matrix applies first, then the cell's. A page matrix (2, 0,
  // 0, 2, 10, 20) in a cell (0.5, 0, 0, 0.5, 100, 0) gives (1, 0, 0, 1, 105, 10), since 10 * 0.5 +
  // 100 = 105 and 20 * 0.5 = 10.
  const FLOAT out[6] = {m[0] * t[0] + m[1] * t[2],        m[0] * t[1] + m[1] * t[3],
                        m[2] * t[0] + m[3] * t[2],        m[2] * t[1] + m[3] * t[3],
                        m[4] * t[0] + m[5] * t[2] + t[4], m[4] * t[1] + m[5] * t[3] + t[5]};
  return XL_SetPageCtm(pdev->pageTransform, out);
}

// Copies the page's bytes and turns its records back into operators until
// the page ends. 0 or -1.
// The k-th matrix record of a page belongs to its k-th cell: it follows the
// k-th of `cellCount` cell transformations (the last one past the end).
INT ReplayStoredPage(DeviceRecord* pdev, DWORD kinds, const FLOAT* cellMatrices, WORD cellCount, BYTE colorCode,
                     WORD mediaSource) {
  OutputChannel* channel = pdev->outputChannel;
  WORD matrixIndex = 0;
  for (;;) {
    BYTE chunk[kSessionReplayChunk];
    INT got = 0;
    // A full chunk means more bytes may follow; a short or empty one means a record or the page's
    // end comes next. A run of 2500 bytes is read as 1024, 1024 and 452, and one of exactly 2048
    // needs a third read that returns 0.
    do {
      got = OUT_ReadStoredData(channel, sizeof chunk, chunk);
      if (got < 0 || got > static_cast<INT>(sizeof chunk)) return -1;
      if (got > 0 && OUT_Write(channel, static_cast<DWORD>(got), chunk) != got) return -1;
    } while (got == static_cast<INT>(sizeof chunk));
    BYTE headerBytes[OUT_RECORD_HEADER_SIZE];
    const INT read = OUT_ReadStoredRecordHeader(channel, headerBytes);
    // The sole successful way out; any other non-zero result is a read failure.
    if (read == OUT_STORE_PAGE_END) return 0;
    if (read != 0) return -1;
    StoredRecordHeader header;
    OUT_DecodeRecordHeader(headerBytes, &header);
    INT result = 0;
    switch (header.id) {
      case OUT_RECORD_PAGE_BEGIN:
        result = ReplayPageStart(pdev, header.length, kinds, colorCode, mediaSource);
        break;
      case OUT_RECORD_PAGE_END:
      case OUT_RECORD_END_MARKER:
        if (header.length != 0) return -1;
        // The end marker is consumed without output. A page end becomes an EndPage just when the
        // kinds ask for it, so a caller can leave the page open to put more on it.
        if (header.id == OUT_RECORD_PAGE_END && (kinds & RJOB_REPLAY_END_PAGE)) result = XL_EndPage(pdev, 0);
        break;
      case OUT_RECORD_MATRIX:
        result = ReplayMatrix(pdev, header.length, kinds,
                              cellMatrices == nullptr ? nullptr : cellMatrices + 6 * matrixIndex);
        if (matrixIndex + 1 < cellCount) ++matrixIndex;
        break;
      default:
        // A record with another id fails the replay. Bytes copied before it have already gone to
        // the output, as after every other failure in this loop.
        return -1;
    }
    if (result != 0) return -1;
  }
}

}  // namespace

// The buffer at p must hold sizeof(PaperGeometry) bytes.
void RJOB_PackPaper(const PaperGeometry& paper, BYTE* p) {
  const SHORT fields[] = {paper.paperValue,      paper.width,      paper.height,     paper.printableWidth,
                          paper.printableHeight, paper.leftOffset, paper.topOffset,  paper.leftMargin,
                          paper.rightMargin,     paper.topMargin,  paper.bottomMargin};
  // Clearing first gives the gaps and the reserved part a fixed value instead of stack contents.
  std::memset(p, 0, sizeof(PaperGeometry));
  // The order of the list is the stored format, one word per field, 22 bytes in all.
  // RJOB_UnpackPaper must list the same fields in the same order, or the sizes would come back
  // swapped.
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) LE_WriteWord(p + 2 * i, static_cast<WORD>(fields[i]));
  LE_WriteDword(p + offsetof(PaperGeometry, knownPaper), static_cast<DWORD>(paper.knownPaper));
}

void RJOB_UnpackPaper(const BYTE* p, PaperGeometry* paper) {
  SHORT* fields[] = {&paper->paperValue,      &paper->width,      &paper->height,    &paper->printableWidth,
                     &paper->printableHeight, &paper->leftOffset, &paper->topOffset, &paper->leftMargin,
                     &paper->rightMargin,     &paper->topMargin,  &paper->bottomMargin};
  // The cast back to SHORT restores negative values: -5 is stored as 0xFFFB and read as -5 again.
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) *fields[i] = static_cast<SHORT>(LE_ReadWord(p + 2 * i));
  paper->knownPaper = static_cast<LONG>(LE_ReadDword(p + offsetof(PaperGeometry, knownPaper)));
  // The reserved part is cleared rather than read from the bytes.
  std::memset(paper->reserved, 0, sizeof paper->reserved);
}

INT RJOB_BeginSession(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const WORD x = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSessionSetResolutionX));
  const WORD y = static_cast<WORD>(PDEV_GetSettingShort(pdev, kSessionSetResolutionY));
  const BYTE report = PDEV_GetSettingInt(pdev, kSessionSetErrorReport) != 0 ? kSessionErrorReportOn : 0;
  // The data source is opened inside the session, so a failed session start ends here without it.
  if (XL_BeginSession(pdev, x, y, 0, report) != 0) return -1;
  return XL_OpenDataSource(pdev, 0, kSessionDataOrgLowFirst);
}

INT RJOB_EndSession(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // A form job writes neither closing operator here, and that counts as success.
  if (pdev->jobSettings.formJob != 0) return 0;
  return XL_CloseDataSource(pdev) | XL_EndSession(pdev);
}

INT RJOB_WritePageStart(DeviceRecord* pdev, BYTE colorCode, BYTE mediaSource, BYTE mediaSize, FLOAT customWidth,
                        FLOAT customLength) {
  INT result = 0;
  switch (colorCode & 0x0F) {
    // The comment precedes BeginPage. Only the low four bits choose it, so 0x12 counts as colour
    // and writes 3, while the unstated code writes no comment at all.
    case kSessionCodeMono: result |= XL_WritePcComment(pdev, 1); break;
    case kSessionCodeColor: result |= XL_WritePcComment(pdev, 3); break;
    default: break;
  }
  const bool custom = mediaSize == RJOB_MEDIA_SIZE_CUSTOM;
  // A custom size has no code to send, so the size attribute is omitted and the width and length
  // in millimetres describe the sheet.
  result |= XL_BeginPage(pdev, 0, mediaSource, custom ? XL_OMIT : mediaSize, customWidth, customLength,
                         kSessionMillimetres, "", XL_OMIT, XL_OMIT, XL_OMIT, XL_OMIT);
  result |= RJOB_AddPageInfo(pdev, custom ? 1 : 0);
  return result;
}

// The page start itself: its record and a PushGS while the open record
// captures page starts, else the written page start (none for a form job).
static INT SessionStartPageBody(DeviceRecord* pdev, BYTE colorCode, BYTE mediaSource, BYTE mediaSize, FLOAT customWidth,
                         FLOAT customLength) {
  // Tested before the form job, so a form page being captured still gets its record. Nothing about
  // the page start reaches the printer until ReplayPageStart turns the record into a BeginPage.
  if (Captures(pdev, kSessionCaptureBegin)) {
    BYTE record[RJOB_PAGE_BEGIN_RECORD_BYTES] = {};
    record[kBeginRecColor] = colorCode;
    record[kBeginRecSource] = mediaSource;
    record[kBeginRecSize] = mediaSize;
    PutFloat(record + kBeginRecCustom, customWidth);
    PutFloat(record + kBeginRecCustom + 4, customLength);
    RJOB_PackPaper(pdev->layout.currentPaper, record + kBeginRecPaper);
    LE_WriteWord(record + kBeginRecPageSource, pdev->jobState.pageMediaSource);
    LE_WriteDword(record + kBeginRecPageKind, static_cast<DWORD>(pdev->jobState.pageKind));
    if (OUT_WriteStoredRecord(pdev->outputChannel, OUT_RECORD_PAGE_BEGIN, sizeof record, record) != 0) return -1;
    // Written after the record, so that on replay it lands inside the page, behind the BeginPage.
    // RJOB_FinishPage adds the PopGS when page ends are captured as well.
    return XL_PushGS(pdev);
  }
  if (pdev->jobSettings.formJob != 0) return 0;
  return RJOB_WritePageStart(pdev, colorCode, mediaSource, mediaSize, customWidth, customLength);
}

INT RJOB_StartPage(DeviceRecord* pdev, BYTE colorCode, BYTE mediaSource, BYTE mediaSize, FLOAT customWidth,
                   FLOAT customLength) {
  // Callers must set pageMediaSource and pageKind beforehand, as SeqWritePhysicalBeginPage does: a
  // captured start stores both from the job state.
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0) return -1;
  FormOverlay overlay;
  if (FORM_BeforePageStart(pdev, &overlay) != 0) return -1;
  // The same overlay object links the form steps before and after the page start; after a failed
  // start the second step is not run.
  if (SessionStartPageBody(pdev, colorCode, mediaSource, mediaSize, customWidth, customLength) != 0) return -1;
  return FORM_AfterPageStart(pdev, &overlay);
}

INT RJOB_FinishPage(DeviceRecord* pdev) {
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0) return -1;
  // The PopGS goes in ahead of the end record, so it closes the captured PushGS while the page is
  // still open on replay.
  if (Captures(pdev, kSessionCaptureEnd)) {
    if (XL_PopGS(pdev) != 0) return -1;
    return OUT_WriteStoredRecord(pdev->outputChannel, OUT_RECORD_PAGE_END, 0, nullptr);
  }
  // Also reached for a page whose record captures its start but not its end; the EndPage operator
  // is then written like the page's other output.
  return XL_EndPage(pdev, 0);
}

INT RJOB_MarkPageEnd(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // Without the capture bit there is nothing to mark, which is not an error, so
  // RJOB_EndPhysicalPage can call it for any page that is not a form's.
  if (!Captures(pdev, kSessionCaptureMarker)) return 0;
  return OUT_WriteStoredRecord(pdev->outputChannel, OUT_RECORD_END_MARKER, 0, nullptr);
}

INT RJOB_ReplayPage(DeviceRecord* pdev, WORD pageA, DWORD kinds, const FLOAT* cellMatrix, WORD pageB,
                    INT forceUnstated, WORD mediaSource) {
  return RJOB_ReplayPageCells(pdev, pageA, kinds, cellMatrix, 1, pageB, forceUnstated, mediaSource);
}

INT RJOB_ReplayPageCells(DeviceRecord* pdev, WORD pageA, DWORD kinds, const FLOAT* cellMatrices, WORD cellCount,
                         WORD pageB, INT forceUnstated, WORD mediaSource) {
  if (cellCount == 0) return -1;
  if (pdev == nullptr || (pdev->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN) == 0) return -1;
  // No active group means nothing to replay and returns 0, so a caller must finish its replays
  // before RJOB_EndRecording; afterwards they would succeed without output.
  if ((pdev->jobState.recordingState & RJOB_REC_ACTIVE) == 0) return 0;
  const bool hasA = (pageA & RJOB_REPLAY_NONE) == 0;
  const bool hasB = (pageB & RJOB_REPLAY_NONE) == 0;
  // Naming one page in both places is refused; its colours would otherwise be merged with
  // themselves.
  if (hasA && hasB && pageA == pageB) return -1;
  LONG mode = RJOB_PAGE_COLOR_MONO;
  ColorCollector collector{};
  if (DecideReplayColour(pdev, pageA, pageB, &mode, &collector) != 0) return -1;
  BYTE colorCode = kSessionCodeMono;
  if (forceUnstated != 0) {
    // Forcing changes just the code sent in the BeginPage; the job state below still receives the
    // decided mode.
    colorCode = kSessionCodeUnstated;
  } else if (mode == RJOB_PAGE_COLOR_COLOR) {
    // The collector is consulted for a colour result alone; a mono result keeps code 1.
    if (CLR_GetPageColorCode(&collector, kSessionCodeColor, &colorCode) != 0) return -1;
  }
  RenderJobState& state = pdev->jobState;
  state.pageColorMode = mode;
  state.colorCount = collector.enabled != 0 ? static_cast<SHORT>(collector.count) : 0;
  // Only the first page's bytes are opened and written. The second takes part in the colour
  // decision alone, so a call without a first page fails here, with the job state's colour already
  // updated.
  if (OUT_IsPageStoreUsable(pdev->outputChannel) != 1 || !hasA || OUT_OpenStoredPage(pdev->outputChannel, pageA) != 0)
    return -1;
  const LONG cache = XL_EnablePageCtmCache(pdev->pageTransform, 0);
  const INT result = ReplayStoredPage(pdev, kinds, cellMatrices, cellCount, colorCode, mediaSource);
  // The earlier setting is put back after a failure as well. A caller that switched the cache off
  // around several replays therefore finds it still off.
  XL_EnablePageCtmCache(pdev->pageTransform, cache);
  return result;
}

INT RJOB_FlushColourPendingPage(DeviceRecord* pdev) {
  constexpr DWORD kPendingFlags =
      RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE | RJOB_FLAG_LOGICAL_PAGE;
  if (pdev == nullptr || (pdev->jobState.jobFlags & kPendingFlags) != kPendingFlags) return -1;
  RenderJobState& state = pdev->jobState;
  const DWORD open = RJOB_REC_ACTIVE | RJOB_REC_PAGE;
  // What remains is a page held back just for its colour, now known, with counting off and no
  // earlier page in its group. Pages recorded with the sequencing kind stay in the store until
  // their own replay, and an undecided colour keeps the page waiting; both return 0.
  if ((state.recordingState & open) != open || (state.recordingState & RJOB_REC_SEQUENCING) != 0 ||
      state.pageColorMode == RJOB_PAGE_COLOR_AUTO || state.colorCollector.enabled != 0 || state.groupPageCount != 0) {
    return 0;
  }
  // A failure here leaves no page open on the output, so it is passed on.
  const WORD page = state.groupFirstPage;
  // The order matters: the record is ended so its bytes can be read, replayed while the group is
  // still active, and only then is the group closed.
  if (RJOB_EndRecordedPage(pdev, page) != 0) return -1;
  // No EndPage is asked for, so the page stays open on the output and the rest of its drawing
  // follows directly.
  if (RJOB_ReplayPage(pdev, page, RJOB_REPLAY_BEGIN_PAGE, nullptr, RJOB_REPLAY_NONE, 0, RJOB_REPLAY_NONE) != 0)
    return -1;
  return RJOB_EndRecording(pdev);
}

DWORD RJOB_GetColorVersion(DWORD version, LPVOID settings, LPVOID printerSettings) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR use = 0;
  // A failed read of the setting counts as switched off.
  const bool useVersion =
      DMAC_GetValue(kSessionSetUseVersion, settings, printerSettings, &type, &size, &use) == DMA_OK && use != 0;
  // A version outside the range is not moved to the nearest limit: one above the highest also
  // falls back to the lowest.
  if (useVersion && version >= RJOB_PCLXL_VERSION_LOWEST && version <= RJOB_PCLXL_VERSION_HIGHEST) return version;
  return RJOB_PCLXL_VERSION_LOWEST;
}
