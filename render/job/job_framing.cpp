// PJL framing, the PCL XL stream header and the job log.
#include "job/job_framing.h"

#include <winspool.h>

#include <cstdio>
#include <cstring>

#include "device_record.h"
#include "dm_client.h"
#include "job/booklet_imposition.h"
#include "job/fax_job.h"
#include "job/job_header_table.h"
#include "job/job_info.h"
#include "job/job_sequence.h"
#include "job/job_state.h"
#include "job/page_replay.h"
#include "le_bytes.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_stream.h"
#include "pjl/pjl_header.h"
#include "pjl/pjl_trailer.h"

namespace {

constexpr WORD kFrameSetOwnerText = 8201;
constexpr WORD kFrameSetOwnerSend = 1321;

// The job-owner table of the user-interface driver: a u32 count, then
// entries of a u32 copy index and a 64-byte owner text.
constexpr DWORD kFrameOwnerEntrySize = 68;
constexpr DWORD kFrameOwnerTextSize = 64;

// Size of one job-log comment: the quotes, the date, the names part, the
// elapsed part and the text.
constexpr size_t kFrameLogBytes = 2 + 32 + RJOB_LOG_PART_BYTES + 32 + RJOB_LOG_PART_BYTES + 1;

// Appends `text` (read) converted to the ANSI code page to `out` (at `*used`
// of `room` bytes), character by character, so that a character whose bytes
// do not all fit is left out whole: no DBCS pair is split. Stops at the
// first character that does not fit.
void FrameAppendAnsi(LPCWSTR text, char* out, size_t room, size_t* used) {
  if (text == nullptr) return;
  for (size_t i = 0; text[i] != 0;) {
    const int units = (text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ? 2 : 1;
    char bytes[8];
    const int n = WideCharToMultiByte(CP_ACP, 0, text + i, units, bytes, sizeof bytes, nullptr, nullptr);
    if (n <= 0 || *used + static_cast<size_t>(n) > room) return;
    std::memcpy(out + *used, bytes, static_cast<size_t>(n));
    *used += static_cast<size_t>(n);
    i += static_cast<size_t>(units);
  }
}

// The printer's port name (level-5 information of `printer`) into `port`
// (written, MAX_PATH units); empty when it cannot be read.
void FramePortName(HANDLE printer, WCHAR* port) {
  port[0] = 0;
  if (printer == nullptr) return;
  DWORD needed = 0;
  GetPrinterW(printer, 5, nullptr, 0, &needed);
  if (needed == 0) return;
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (buffer == nullptr) return;
  if (GetPrinterW(printer, 5, buffer, needed, &needed)) {
    const PRINTER_INFO_5W* info = reinterpret_cast<const PRINTER_INFO_5W*>(buffer);
    if (info->pPortName != nullptr) lstrcpynW(port, info->pPortName, MAX_PATH);
  }
  GlobalFree(buffer);
}

// Writes `length` bytes of a `size`-byte buffer that `fill` fills, taken on
// the record's heap. -1 when the size is not positive, the buffer cannot be
// had, `fill` answers a negative count or the write fails.
template <class Fill>
INT FrameWriteBuilt(DeviceRecord* pdev, INT size, Fill fill) {
  if (size <= 0) return -1;
  char* buffer = static_cast<char*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size)));
  if (buffer == nullptr) return -1;
  const INT written = fill(buffer, size);
  const INT result = written < 0 ? -1 : XL_WriteBytes(pdev, static_cast<DWORD>(written), buffer);
  HeapFree(pdev->heap, 0, buffer);
  return result;
}

// The owner text of the job-owner table's entry for `copyIndex` into `owner`
// (written, 64 bytes, zero-terminated); empty without a table or an entry.
void FrameOwnerText(DeviceRecord* pdev, WORD copyIndex, char* owner) {
  owner[0] = 0;
  const BYTE* table = static_cast<const BYTE*>(pdev->ownerTable);
  if (table == nullptr) return;
  const SIZE_T size = GlobalSize(pdev->ownerTable);
  if (size < sizeof(DWORD)) return;
  const DWORD count = LE_ReadDword(table);
  for (DWORD i = 0; i < count; ++i) {
    const SIZE_T offset = sizeof(DWORD) + static_cast<SIZE_T>(i) * kFrameOwnerEntrySize;
    if (offset + kFrameOwnerEntrySize > size) return;
    if (LE_ReadDword(table + offset) != copyIndex) continue;
    std::memcpy(owner, table + offset + sizeof(DWORD), kFrameOwnerTextSize);
    owner[kFrameOwnerTextSize - 1] = 0;
    return;
  }
}

// The PJL job header built now from the job-begin settings.
INT FrameWriteBuiltHeader(DeviceRecord* pdev, WORD copyIndex) {
  PjlHeaderContext context{};
  context.pSettings = pdev->savedSettings;
  context.pPrinterSettings = pdev->printerSettings;
  context.fOwnerText =
      PDEV_GetSettingInt(pdev, kFrameSetOwnerText) != 0 && PDEV_GetSettingInt(pdev, kFrameSetOwnerSend) != 0 ? 1 : 0;
  FrameOwnerText(pdev, copyIndex, context.szOwnerText);
  context.pszDocumentName = pdev->jobSettings.documentName;
  context.fAttributeLines = 1;
  context.hPrinter = pdev->jobSettings.printerHandle;
  FaxRecipientRange range{};
  if (RJOB_GetFaxRange(pdev, copyIndex, &range) != 0) context.pFaxRange = &range;
  // The second side of a manual-duplex job starts after the sheets of its first pass.
  if (RJOB_CountManualDuplexSides(pdev) != 0) return -1;
  context.wSide2Start = RJOB_GetSide2Start(pdev);
  if (pdev->jobSettings.bookletSheetsInHeader != 0) context.wBookletValue = BOOK_HeaderSideCount(pdev);
  const INT size = PJL_GetHeaderSize(pdev->mainDatabase, pdev->companionDatabase);
  if (size <= 0) return -1;
  char* buffer = static_cast<char*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size)));
  if (buffer == nullptr) return -1;
  const INT written = PJL_WriteJobHeader(pdev->mainDatabase, pdev->companionDatabase, &context, buffer);
  const INT result =
      written < 0 ? -1 : RJOB_WriteHeaderText(pdev, buffer, static_cast<DWORD>(written), context.dwBookletOffset);
  HeapFree(pdev->heap, 0, buffer);
  return result;
}

// The trailer with the job-information block between the universal exit and
// the end-of-job line.
INT FrameWriteInfoTrailer(DeviceRecord* pdev) {
  constexpr INT kFrameUelRoom = 16;
  if (FrameWriteBuilt(pdev, kFrameUelRoom, [](char* buffer, INT room) { return PJL_WriteUel(buffer, room); }) != 0)
    return -1;
  // The block in pieces until it reports no more; a piece that holds no line
  // while more remain would never end, so it fails the trailer.
  const INT room = RJOB_GetJobInfoBufferSize();
  char* piece = static_cast<char*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(room)));
  if (piece == nullptr) return -1;
  INT result = 0;
  DWORD more = 1;
  while (more != 0 && result == 0) {
    const INT written = RJOB_WriteJobInfoPart(pdev, piece, &more);
    if (written < 0 || (written == 0 && more != 0)) {
      result = -1;
    } else {
      result = XL_WriteBytes(pdev, static_cast<DWORD>(written), piece);
    }
  }
  HeapFree(pdev->heap, 0, piece);
  if (result != 0) return -1;
  ModelDatabase* main = pdev->mainDatabase;
  ModelDatabase* companion = pdev->companionDatabase;
  return FrameWriteBuilt(pdev, PJL_GetEojSize(main, companion),
                         [&](char* buffer, INT room) { return PJL_WriteEoj(main, companion, buffer, room); });
}

}  // namespace

INT RJOB_LogJob(DeviceRecord* pdev, LPCWSTR text, DWORD flags) {
  if (pdev == nullptr) return -1;
  if (flags & RJOB_LOG_STORE_TICK) pdev->jobState.startTick = GetTickCount();
  if (text == nullptr) return 0;
  char comment[kFrameLogBytes];
  size_t used = 0;
  comment[used++] = '"';
  if (flags & RJOB_LOG_HEADER) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    used += static_cast<size_t>(std::snprintf(comment + used, sizeof comment - used, "[%04d,%02d/%02d,%02d:%02d:%02d]",
                                              now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond));
    // The names part: "[document][port]" within its bytes, the brackets included.
    const size_t namesEnd = used + RJOB_LOG_PART_BYTES;
    comment[used++] = '[';
    FrameAppendAnsi(pdev->jobSettings.documentName, comment, namesEnd - 3, &used);
    comment[used++] = ']';
    comment[used++] = '[';
    WCHAR port[MAX_PATH];
    FramePortName(pdev->jobSettings.printerHandle, port);
    FrameAppendAnsi(port, comment, namesEnd - 1, &used);
    comment[used++] = ']';
  }
  if (flags & RJOB_LOG_ELAPSED) {
    const DWORD elapsed = GetTickCount() - pdev->jobState.startTick;
    used += static_cast<size_t>(std::snprintf(comment + used, sizeof comment - used, "[%ums]",
                                              static_cast<unsigned>(elapsed)));
  }
  FrameAppendAnsi(text, comment, used + RJOB_LOG_PART_BYTES, &used);
  comment[used++] = '"';
  comment[used] = 0;
  return XL_Comment(pdev, comment);
}

INT RJOB_LogStart(DeviceRecord* pdev) {
  return RJOB_LogJob(pdev, nullptr, RJOB_LOG_STORE_TICK);
}

INT RJOB_LogJobHeader(DeviceRecord* pdev) {
  return RJOB_LogJob(pdev, TEXT(""), RJOB_LOG_HEADER);
}

INT RJOB_LogStep(DeviceRecord* pdev, INT kind) {
  LPCWSTR text = nullptr;
  switch (kind) {
    case RJOB_LOG_START_PAGE: text = TEXT("StartPage"); break;
    case RJOB_LOG_END_PHYSICAL: text = TEXT("EndPage of Physical"); break;
    case RJOB_LOG_END_LOGICAL: text = TEXT("EndPage of Logical"); break;
    case RJOB_LOG_END_JOB: text = TEXT("EndJob"); break;
    case RJOB_LOG_END_WITHOUT_PAGE: text = TEXT("EndJob without EndPage"); break;
    case RJOB_LOG_END_WITH_NUP: text = TEXT("EndJob with left Nup"); break;
    case RJOB_LOG_SKIP_BACK: text = TEXT("skip backface of duplex"); break;
    default: return -1;
  }
  return RJOB_LogJob(pdev, text, RJOB_LOG_ELAPSED);
}

INT RJOB_WriteHeaderText(DeviceRecord* pdev, const char* text, DWORD length, DWORD placeholderAt) {
  if (pdev == nullptr || text == nullptr) return -1;
  DWORD end = placeholderAt;
  if (placeholderAt != 0) {
    while (end < length && text[end] == ' ') ++end;
  }
  // Patched (or no placeholder at all): the text as it is.
  if (placeholderAt == 0 || end == placeholderAt || end >= length || text[end] != '\n')
    return XL_WriteBytes(pdev, length, text) < 0 ? -1 : 0;
  if (XL_WriteBytes(pdev, placeholderAt, text) < 0) return -1;
  return XL_WriteBytes(pdev, length - end - 1, text + end + 1) < 0 ? -1 : 0;
}

INT RJOB_WriteStreamHeader(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  const DWORD version = RJOB_GetPclXlVersion(pdev);
  char line[96];
  int n = std::snprintf(line, sizeof line, ") HP-PCL XL;2;1;ZQRPL2-%d.%d.%d,", static_cast<int>((version >> 16) & 0xFF),
                        static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF));
  const INT first = XL_WriteBytes(pdev, static_cast<DWORD>(n), line);
  if (first != 0) return first;
  OSVERSIONINFOW os{};
  os.dwOSVersionInfoSize = sizeof os;
  DWORD major = 5;
  DWORD minor = 0;
  if (GetVersionExW(&os)) {
    major = os.dwMajorVersion;
    minor = os.dwMinorVersion;
  }
  n = std::snprintf(line, sizeof line, "%s%x.%x,%s%d.%d.%d.%d%c", "WINNT-", static_cast<unsigned>(major),
                    static_cast<unsigned>(minor), "RPL2DRV-", 2, 6, 6, 0, 10);
  return XL_WriteBytes(pdev, static_cast<DWORD>(n), line);
}

INT RJOB_WritePjl(DeviceRecord* pdev, INT header, WORD copyIndex) {
  if (pdev == nullptr) return -1;
  if (header != 0) {
    const INT infoFile = RJOB_CheckFaxInfoFile(pdev);
    // A copy the pre-built table has no entry for gets its header built now.
    const INT result = RJOB_HasPrebuiltHeader(pdev, copyIndex) ? RJOB_WritePrebuiltHeader(pdev, copyIndex)
                                                               : FrameWriteBuiltHeader(pdev, copyIndex);
    // A fax whose information file is missing cannot be sent: the header is
    // written, then the job is aborted.
    if (infoFile != 0) RJOB_AbortJob(pdev);
    return result;
  }
  if (pdev->jobSettings.jobInfoInTrailer != 0) return FrameWriteInfoTrailer(pdev);
  ModelDatabase* main = pdev->mainDatabase;
  ModelDatabase* companion = pdev->companionDatabase;
  return FrameWriteBuilt(pdev, PJL_GetTrailerSize(main, companion),
                         [&](char* buffer, INT room) { return PJL_WriteTrailer(main, companion, buffer, room); });
}
