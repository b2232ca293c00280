// Port I/O through the port monitor's table: start, write, read and end
// below with the serial pauses, USB time-outs and the USB read rule; the
// monitor's status-only document; the pending buffer and the writes that
// flush it; the two job writers; and reading the printer's replies.
#include <winsock2.h>

#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "replies/lm_replies.h"

namespace {

// Moves job bytes and requests down through the entry points in record->below and brings the
// printer's replies back up. The two job writers hand their block straight to LM_PortWrite, while
// LM_BidiWrite goes through WriteAttempts and can keep what was not taken in the pending buffer.
// LM_BidiWrite and the reply readers need a document open below, so they open one when
// LM_STATE_DOC_OPEN is clear and end only the one they opened. On a flow-controlled port,
// freeBuffer, freeBlocks and bufferChecked in the record decide whether a block goes out at once
// or first waits for a fresh device identifier.
constexpr DWORD kSerialPauseMs = 100;
// Fifty attempts have 49 pauses between them, so a port that takes nothing holds the caller for
// about 49 seconds plus the time of the writes.
constexpr DWORD kWriteAttempts = 50;
constexpr DWORD kWriteRetryMs = 1000;
constexpr DWORD kFlowPauseMs = 300;
constexpr DWORD kPacedChunk = 4096;
constexpr DWORD kUsbReadSize = 1024;
constexpr DWORD kOtherReadSize = 1023;
constexpr DWORD kReadGrowth = 4096;

BOOL IsSerial(const PortRecord* record) {
  return (record->kind & LM_KIND_SERIAL) != 0;
}

// A missing entry answers FALSE. LM_PortStartDoc ignores that, so such a port keeps the time-outs
// it has.
BOOL SetTimeouts(PortRecord* record, const COMMTIMEOUTS& timeouts) {
  if (record->below.pfnSetPortTimeOuts == nullptr) return FALSE;
  COMMTIMEOUTS copy = timeouts;
  return record->below.pfnSetPortTimeOuts(record->portHandle, &copy, 0);
}

}  // namespace

// An error not listed, such as a time-out, lets WriteAttempts try again on a port that is not USB.
BOOL LM_ConnectionGone(DWORD error) {
  switch (error) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
    case ERROR_PRINT_CANCELLED:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL LM_PortReadRule(PortRecord* record, LPBYTE buffer, DWORD size, LPDWORD read, BOOL* byRule) {
  *byRule = FALSE;
  DWORD got = 0;
  if (record->below.pfnReadPort == nullptr) {
    *read = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  BOOL ok = record->below.pfnReadPort(record->portHandle, buffer, size, &got);
  // The error is read before the helper calls, which could overwrite it.
  if (!ok && got == 0 && GetLastError() == ERROR_GEN_FAILURE && LM_IsWindowsXpOrLater() &&
      LM_IsUsbName(record->portName)) {
    // A size of 1024 stays 1024, 1023 becomes 960, and a size below 64 becomes 0. The count says
    // nothing about the buffer, which received no bytes, so callers that use the data must look at
    // byRule.
    got = size & ~63u;
    ok = TRUE;
    *byRule = TRUE;
  }
  *read = got;
  return ok;
}

namespace {

// Writes with up to 50 attempts 1,000 ms apart until one sends a byte; a
// failed USB write ends the attempts, and so does a write that failed because
// the connection is gone (LM_ConnectionGone): the attempts are for a port
// that took nothing yet. *error receives the failure's error.
DWORD WriteAttempts(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* error) {
  const BOOL usb = LM_IsUsbName(record->portName);
  for (DWORD attempt = 1;; ++attempt) {
    DWORD sent = 0;
    const BOOL ok = LM_PortWrite(record, const_cast<LPBYTE>(bytes), length, &sent);
    if (!ok) *error = GetLastError();
    if (!ok && (usb || LM_ConnectionGone(*error))) return 0;
    // A count above the length is cut to it, so callers can subtract the result from the length.
    if (sent > 0) return sent < length ? sent : length;
    if (attempt >= kWriteAttempts) break;
    Sleep(kWriteRetryMs);
  }
  // Writes that succeeded without taking a byte leave no error behind, as when LM_PortWrite holds
  // a block back for flow control; the caller still needs one to report.
  if (*error == ERROR_SUCCESS) *error = ERROR_TIMEOUT;
  return 0;
}

void SubtractFree(PortRecord* record, DWORD bytes) {
  // The count is unsigned, so it stops at 0: 4096 bytes taken from 3000 free give 0 instead of
  // wrapping to a huge number.
  record->freeBuffer = bytes < record->freeBuffer ? record->freeBuffer - bytes : 0;
}

}  // namespace

void LM_EndDocumentIfOpened(PortRecord* record, BOOL opened) {
  if (opened) {
    LM_PortEndDoc(record);
    record->state &= ~LM_STATE_DOC_OPEN;
  }
}

BOOL LM_OpenDocumentIfClosed(PortRecord* record, BOOL* opened) {
  *opened = FALSE;
  if (record->state & LM_STATE_DOC_OPEN) return TRUE;
  if (!LM_OpenStatusDocumentBelow(record)) return FALSE;
  // The bit keeps nested calls, such as the identifier refresh inside LM_PortWrite, from starting
  // a second document on the port.
  record->state |= LM_STATE_DOC_OPEN;
  *opened = TRUE;
  return TRUE;
}

BOOL LM_PortStartDoc(PortRecord* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  if (IsSerial(record)) Sleep(kSerialPauseMs);
  if (record->below.pfnStartDocPort == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const BOOL ok = record->below.pfnStartDocPort(record->portHandle, printerName, jobId, level, docInfo);
  // Set after every start on a USB port, even a failed one. Writes get 10 seconds in all, whatever
  // their length. The start's error is put back afterwards because setting time-outs may change
  // it.
  if (LM_IsUsbName(record->portName)) {
    const DWORD error = GetLastError();
    // A read returns at once with what is there, or after at most 10 ms.
    SetTimeouts(record, COMMTIMEOUTS{0xFFFFFFFFu, 0xFFFFFFFFu, 10, 0, 10000});
    SetLastError(error);
  }
  return ok;
}

// LM_STATE_DOC_OPEN is left as it is; a caller that set the bit must clear it, as
// LM_EndDocumentIfOpened does.
BOOL LM_PortEndDoc(PortRecord* record) {
  const BOOL ok = record->below.pfnEndDocPort != nullptr ? record->below.pfnEndDocPort(record->portHandle) : FALSE;
  if (IsSerial(record)) Sleep(kSerialPauseMs);
  return ok;
}

BOOL LM_PortRead(PortRecord* record, LPBYTE buffer, DWORD size, LPDWORD read) {
  BOOL byRule = FALSE;
  return LM_PortReadRule(record, buffer, size, read, &byRule);
}

BOOL LM_SetPlainReadTimeouts(PortRecord* record) {
  // A read ends after a gap of 10 ms between bytes or 100 ms in all; the zeros leave writes
  // without a time-out.
  return SetTimeouts(record, COMMTIMEOUTS{10, 0, 100, 0, 0});
}

// Does not set LM_STATE_DOC_OPEN, so the caller either sets it or ends the document itself.
BOOL LM_OpenStatusDocumentBelow(PortRecord* record) {
  DOC_INFO_3W info{const_cast<LPWSTR>(TEXT("TORVEX Doc")), nullptr, nullptr, 0};
  return LM_PortStartDoc(record, record->printerName, 0xFFFFFFFFu, 3, reinterpret_cast<LPBYTE>(&info));
}

BOOL LM_PortWrite(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written) {
  *written = 0;
  record->lastWriteError = 0;
  record->writeFailed = 0;
  const BOOL flow = (record->portMode & LM_MODE_FLOW_CONTROL) != 0;
  if (flow) {
    // With 4 KB blocks, 20000 free bytes make 4 whole blocks: enough when the current node is
    // linked, too few when it is not. A block size of 0 counts as no room, so the identifier is
    // then read before every write.
    const DWORD threshold = LM_NodeLinked(record->currentNode) ? 2 : 5;
    const DWORD blockBytes = static_cast<DWORD>(record->blockSizeKb) * 1024;
    const DWORD remaining = blockBytes == 0 ? 0 : record->freeBuffer / blockBytes;
    if (remaining < threshold || record->freeBlocks < threshold) {
      // Must be cleared before the refresh: while it is set, LM_PortIoctl skips the identifier
      // request on a flow-controlled port. Cleared, it also lets LM_MarkNotResponding keep a
      // running job's queue if the identifier does not arrive.
      record->bufferChecked = 0;
      Sleep(kFlowPauseMs);
      LM_RefreshDeviceInfo(record);
      if (record->freeBlocks < threshold) {
        // Still no room: the call succeeds with *written at 0, and writeFailed tells this from a
        // real write. The caller has to offer the same bytes again.
        record->writeFailed = 1;
        return TRUE;
      }
    }
    record->bufferChecked = 1;
  }
  if (record->below.pfnWritePort == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const BOOL ok = record->below.pfnWritePort(record->portHandle, bytes, length, written);
  // Taken at once, since the calls below may change the last error; it is restored before
  // returning.
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!ok && LM_IsUsbName(record->portName)) {
    record->writeFailed = 1;
    record->lastWriteError = static_cast<INT>(error);
    if (LM_IsWindowsXpOrLater() && (record->state & LM_STATE_JOB_RUNNING) && error == ERROR_CANCELLED &&
        !(record->state & LM_STATE_NOT_RESPONDING)) {
      LM_FinishJobQueue(record, FALSE);
    }
  }
  if (flow && (record->state & LM_STATE_JOB_RUNNING)) {
    if (*written > 0 || error == ERROR_TIMEOUT) record->bufferChecked = 1;
    if (!LM_NodeLinked(record->currentNode)) SubtractFree(record, *written);
  }
  if (!ok) SetLastError(error);
  return ok;
}

// Pending bytes go first, and new ones follow only when all of those went out, so the printer sees
// them in order. With 100 pending, 50 new, keepOnFailure set and a port that takes 60, the buffer
// ends up holding 40 + 50 bytes and the call fails with ERROR_TIMEOUT and *written at 0.
BOOL LM_BidiWrite(PortRecord* record, const BYTE* bytes, DWORD length, LPDWORD written, BOOL keepOnFailure,
                  BOOL identifiedOnly) {
  DWORD sentNew = 0;
  if (written != nullptr) *written = 0;
  if (identifiedOnly && (!(record->kind & LM_KIND_BIDI) || !(record->state & LM_STATE_IDENTIFIED))) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  BOOL opened = FALSE;
  if (!(record->state & LM_STATE_DOC_OPEN)) {
    if (!LM_OpenStatusDocumentBelow(record)) return FALSE;
    record->state |= LM_STATE_DOC_OPEN;
    opened = TRUE;
  }
  const BOOL haveNew = bytes != nullptr && length > 0;
  BOOL ok = TRUE;
  DWORD error = ERROR_SUCCESS;
  if (record->pendingLength > 0) {
    const DWORD sent = WriteAttempts(record, record->pendingData, record->pendingLength, &error);
    if (sent == record->pendingLength) {
      LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, sent);
    } else {
      // What went out leaves the buffer; the rest stays in front of newer bytes.
      if (sent > 0) LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, sent);
      if (error == ERROR_SUCCESS) error = ERROR_TIMEOUT;
      ok = FALSE;
      if (keepOnFailure && haveNew) LM_AppendPending(&record->pendingData, &record->pendingLength, bytes, length);
    }
  }
  if (ok && haveNew) {
    sentNew = WriteAttempts(record, bytes, length, &error);
    if (sentNew > 0) {
      // The unsent rest is now pending and the call succeeds, so a caller must not send it again
      // although *written is less than length.
      if (sentNew < length)
        LM_AppendPending(&record->pendingData, &record->pendingLength, bytes + sentNew, length - sentNew);
      if (sentNew == 1) record->headerWriteTime = GetTickCount();
      error = ERROR_SUCCESS;
    } else {
      ok = FALSE;
      if (keepOnFailure) LM_AppendPending(&record->pendingData, &record->pendingLength, bytes, length);
    }
  }
  LM_EndDocumentIfOpened(record, opened);
  if (ok && (record->portMode & LM_MODE_FLOW_CONTROL)) SubtractFree(record, sentNew);
  if (written != nullptr) *written = sentNew;
  // Set last because ending the document may change the error.
  SetLastError(error);
  return ok;
}

void LM_RememberLastBytes(PortRecord* record, const BYTE* bytes, DWORD length) {
  const DWORD considered = length > kPacedChunk ? kPacedChunk : length;
  const DWORD take = considered > LM_LAST_BYTES ? LM_LAST_BYTES : considered;
  // Clearing first keeps the tail of an earlier block from showing behind a shorter one; an empty
  // block leaves only zeros.
  std::memset(record->lastBytes, 0, sizeof(record->lastBytes));
  if (take > 0) std::memcpy(record->lastBytes, bytes + considered - take, take);
}

// Apart from a reset connection or a cancelled job, failures also answer TRUE, so progress has to
// be read from *written.
BOOL LM_WriteRemember(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written) {
  const BOOL ok = LM_PortWrite(record, bytes, length, written);
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  // LM_PortWrite clears this field and sets it only for USB names, so a time-out on other ports is
  // noted here.
  if (!ok && error == ERROR_TIMEOUT) record->lastWriteError = ERROR_TIMEOUT;
  if (!ok && (error == WSAECONNRESET || error == ERROR_PRINT_CANCELLED)) {
    SetLastError(error);
    return FALSE;
  }
  LM_RememberLastBytes(record, bytes, length);
  return TRUE;
}

// Sends at most 4096 bytes, so the free space is checked again before each chunk. If the port
// takes all it is offered, 10000 bytes need three calls: 4096, 4096 and 1808. The answer is TRUE
// even on failure; the caller advances by *written.
BOOL LM_WritePaced(PortRecord* record, LPBYTE bytes, DWORD length, LPDWORD written) {
  const DWORD chunk = length > kPacedChunk ? kPacedChunk : length;
  const BOOL ok = LM_PortWrite(record, bytes, chunk, written);
  if (!ok && GetLastError() == ERROR_TIMEOUT) record->lastWriteError = ERROR_TIMEOUT;
  LM_RememberLastBytes(record, bytes, chunk);
  SubtractFree(record, *written);
  return TRUE;
}

BOOL LM_ReadReplies(PortRecord* record, BOOL publish) {
  if (!(record->kind & LM_KIND_BIDI)) return TRUE;
  BOOL opened = FALSE;
  if (!LM_OpenDocumentIfClosed(record, &opened)) {
    if (LM_IsUsbName(record->portName)) {
      record->state |= LM_STATE_NOT_RESPONDING;
      record->portMode = 0;
    }
    return FALSE;
  }
  const BOOL usb = LM_IsUsbName(record->portName);
  const DWORD chunk = usb ? kUsbReadSize : kOtherReadSize;
  // One byte more than a read can fill, so the text handed to LM_FeedReplies is always terminated.
  auto* buffer = static_cast<LPSTR>(LM_Alloc(chunk + 1));
  if (buffer == nullptr) {
    LM_EndDocumentIfOpened(record, opened);
    return FALSE;
  }
  DWORD total = 0;
  for (;;) {
    std::memset(buffer, 0, chunk + 1);
    DWORD got = 0;
    BOOL byRule = FALSE;
    if (!LM_PortReadRule(record, reinterpret_cast<LPBYTE>(buffer), chunk, &got, &byRule)) got = 0;
    if (byRule) got = 0;  // nothing real arrived: the text stays empty
    buffer[got] = 0;
    LM_FeedReplies(record, buffer, publish);
    // The limit is tested after a read is added, so the total can pass it by less than one chunk:
    // full reads of 1023 bytes stop at the 65th, with 66495 bytes.
    total += got;
    // A read of nothing ends; so does a read the USB rule made a success
    // (else the loop would never end) and 64 KiB in one call.
    if (got == 0 || byRule || total >= LM_READ_LIMIT) break;
  }
  LM_Free(buffer);
  LM_EndDocumentIfOpened(record, opened);
  return TRUE;
}

// Appends to the caller's buffer, which must come from LM_Alloc because it is freed and replaced
// when it grows; the caller owns whatever *buffer holds afterwards. A failed read simply ends the
// loop with TRUE, and FALSE means that no document could be opened or memory ran out.
BOOL LM_ReadAllReplies(PortRecord* record, LPBYTE* buffer, DWORD* capacity, DWORD* used) {
  BOOL opened = FALSE;
  if (!LM_OpenDocumentIfClosed(record, &opened)) return FALSE;
  const DWORD chunk = LM_IsUsbName(record->portName) ? kUsbReadSize : kOtherReadSize;
  BYTE piece[kUsbReadSize + 1];
  BOOL ok = TRUE;
  DWORD total = 0;
  for (;;) {
    DWORD got = 0;
    BOOL byRule = FALSE;
    if (!LM_PortReadRule(record, piece, chunk, &got, &byRule) || got == 0 || byRule) break;
    // With 4000 bytes used of 4096, a piece of 1024 needs 5024, so one step to 8192 is enough.
    while (*used + got > *capacity) {
      auto* grown = static_cast<LPBYTE>(LM_Alloc(static_cast<SIZE_T>(*capacity) + kReadGrowth));
      if (grown == nullptr) {
        ok = FALSE;
        break;
      }
      if (*used > 0) std::memcpy(grown, *buffer, *used);
      LM_Free(*buffer);
      *buffer = grown;
      *capacity += kReadGrowth;
    }
    // The break above leaves only the growth loop. The piece just read is dropped, while the bytes
    // gathered earlier stay valid in *buffer.
    if (!ok) break;
    std::memcpy(*buffer + *used, piece, got);
    *used += got;
    total += got;
    if (total >= LM_READ_LIMIT) break;
  }
  LM_EndDocumentIfOpened(record, opened);
  return ok;
}
