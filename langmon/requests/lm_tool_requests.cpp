// The status-monitor application's tool requests: it leaves request bytes in
// one of its status variables, the monitor carries them to the printer (over
// the port, or TCP port 9100 on Standard TCP/IP ports) and puts the answer
// and a result code back. "ToolBox:" and "ToolBox2:" are single exchanges,
// the USTATUS conversation keeps a session open, and "RefreshStatus" asks
// the printer for named status variables.
//
// The request bytes come from another program's store: every read is bounded
// by the size the library reported, whether the bytes end in a zero or not.
#include <cstring>

#include "device/lm_device.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "poller/lm_poller.h"
#include "printers/lm_printers.h"
#include "requests/lm_requests.h"
#include "status/lm_status.h"

namespace {

constexpr INT kTrDone = 0;
constexpr INT kTrIoFailed = 1;
constexpr INT kTrRefused = -19;
constexpr INT kTrOffline = -37;
constexpr INT kTrBusy = -38;
constexpr INT kTrOtherModel = -80;
constexpr DWORD kTrAnswerBytes = 4096;
constexpr DWORD kTrReadPasses = 5;
constexpr DWORD kTrReadPauseMs = 300;
constexpr DWORD kTrRewrites = 250;
constexpr DWORD kTrRewritePauseMs = 100;
constexpr DWORD kTrSizeAnswerA = static_cast<DWORD>(-33);
constexpr DWORD kTrSizeAnswerB = static_cast<DWORD>(-36);
constexpr DWORD kTrNameChars = 128;  // longer names match no status variable
constexpr DWORD kTrGroupsAsked = 0x8u | 0x10u | 0x20u;
constexpr DWORD kTrGroupStatus = 0x8u;
constexpr DWORD kTrGroupServiceTag = 0x10u;
constexpr DWORD kTrGroupLanguage = 0x20u;
constexpr DWORD kTrGroupPrinter = 0x2u;
constexpr DWORD kTrGroupPolled = 0x1u | 0x2u;
constexpr DWORD kTrGroupFresh = 0x4u;
constexpr DWORD kTrLanguageFailed = 1906;
constexpr DWORD kTrJobBusyConditions = 0x8u;  // PrinterStatus third word: a job is under way
constexpr char kTrGetResponse[] = "GetResponse";
constexpr DWORD kTrGetResponseLength = sizeof kTrGetResponse - 1;

// The answer of one exchange: at most 4,096 bytes and room for the zero byte
// that ends it when it is pushed.
struct TrAnswer {
  BYTE bytes[kTrAnswerBytes + 1];
  DWORD length;
};

// Request bytes read from the application, with a zero byte behind them.
struct TrRequest {
  LPBYTE bytes;
  DWORD length;
};

BOOL TrJobOrSession(const PortRecord* record) {
  return (record->state & LM_STATE_JOB_RUNNING) || !LM_JobQueueEmpty(record) || record->portBusy;
}

BOOL TrJobUnderWay(const PortRecord* record) {
  return (record->state & LM_STATE_JOB_RUNNING) || !LM_JobQueueEmpty(record);
}

// The printer's node when it can be read from: a manager and a read entry.
PrinterNode* TrReadableNode(PortRecord* record, LPCWSTR printerName) {
  PrinterNode* node = LM_FindPrinterNode(printerName, record);
  if (node == nullptr || node->manager == nullptr || node->entry.getPrinterStatusA == nullptr) return nullptr;
  return node;
}

// What every request does first; FALSE with *result set when it cannot go on.
BOOL TrCommonStart(PortRecord* record, LPCWSTR printerName, INT* result) {
  *result = kTrRefused;
  if (record == nullptr) return FALSE;
  record->statusRequest = 0;
  if (printerName == nullptr || record->statusValues == nullptr) return FALSE;
  LM_RefreshPortPrinters(record);
  LM_RelinkPrinterNodes(record);
  if (!(record->kind & LM_KIND_BIDI)) return FALSE;
  LM_LockEnter(record);
  const BOOL found = TrReadableNode(record, printerName) != nullptr;
  LM_LockLeave(record);
  if (!found) return FALSE;
  *result = kTrDone;
  return TRUE;
}

// Reads a request variable of the printer; FALSE when there is none or the
// read fails. The bytes (LM_Free) end with a zero byte of their own.
BOOL TrReadRequest(PortRecord* record, LPCWSTR printerName, LPCSTR name, TrRequest* request) {
  request->bytes = nullptr;
  request->length = 0;
  LM_LockEnter(record);
  PrinterNode* node = TrReadableNode(record, printerName);
  BOOL ok = FALSE;
  if (node != nullptr) {
    DWORD size = 0;
    const DWORD rc = node->entry.getPrinterStatusA(node->manager, name, nullptr, 0, &size);
    const BOOL sized = rc == 0 || rc == kTrSizeAnswerA || rc == kTrSizeAnswerB || rc == ERROR_INSUFFICIENT_BUFFER;
    if (sized && size > 0 && size < 0xFFFFFFFFu) {
      request->bytes = static_cast<LPBYTE>(LM_Alloc(static_cast<SIZE_T>(size) + 1));
      DWORD got = size;
      if (request->bytes != nullptr &&
          node->entry.getPrinterStatusA(node->manager, name, request->bytes, size, &got) == 0) {
        request->length = got < size ? got : size;
        ok = request->length > 0;
      }
    }
  }
  LM_LockLeave(record);
  if (!ok) {
    LM_Free(request->bytes);
    request->bytes = nullptr;
    request->length = 0;
  }
  return ok;
}

// Pushes a value to the printer: its update's answer, 0 for a no-bidi
// printer (it receives nothing), -19 when it cannot be pushed to.
INT TrPush(PortRecord* record, LPCWSTR printerName, LPCSTR name, const BYTE* data, DWORD size) {
  LM_LockEnter(record);
  PrinterNode* node = LM_FindPrinterNode(printerName, record);
  INT result = kTrRefused;
  if (node != nullptr && (node->flags & LM_NODE_NO_BIDI)) {
    result = kTrDone;
  } else if (node != nullptr && node->manager != nullptr && node->entry.updatePrinterStatusA != nullptr) {
    result = static_cast<INT>(node->entry.updatePrinterStatusA(node->manager, name, data, size));
  }
  LM_LockLeave(record);
  return result;
}

void TrPushResult(PortRecord* record, LPCWSTR printerName, INT result) {
  TrPush(record, printerName, "RWResult", reinterpret_cast<const BYTE*>(&result), sizeof(result));
}

// "TBValue": the answer and one zero byte.
INT TrPushAnswer(PortRecord* record, LPCWSTR printerName, TrAnswer* answer) {
  answer->bytes[answer->length] = 0;
  return TrPush(record, printerName, "TBValue", answer->bytes, answer->length + 1);
}

// The checks before the printer is spoken to: its status refreshed, then
// -19 without status, -37 offline, -80 another model, -38 a job under way.
INT TrCheckPrinter(PortRecord* record, LPCWSTR printerName) {
  LM_RefreshDeviceInfo(record);
  LM_LockEnter(record);
  PrinterStatusValue status{};
  INT result = kTrDone;
  PrinterNode* node = LM_FindPrinterNode(printerName, record);
  if (node == nullptr || !LM_ReadPrinterStatus(record, &status)) {
    result = kTrRefused;
  } else if (status.state & LM_PS_NOT_RESPONDING) {
    result = kTrOffline;
  } else if (!LM_NodeSharesPortModel(node, record)) {
    result = kTrOtherModel;
  } else if (status.conditions & kTrJobBusyConditions) {
    result = kTrBusy;
  }
  LM_LockLeave(record);
  return result;
}

// Reads the printer's answer by five reads 300 ms apart, each taking what
// has arrived; the first 4,096 bytes are kept. 1 when a read fails.
INT TrReadAnswer(PortRecord* record, TrAnswer* answer) {
  LPBYTE buffer = nullptr;
  DWORD capacity = 0, used = 0;
  INT result = kTrDone;
  for (DWORD pass = 0; pass < kTrReadPasses; ++pass) {
    Sleep(kTrReadPauseMs);
    if (!LM_ReadAllReplies(record, &buffer, &capacity, &used)) {
      result = kTrIoFailed;
      break;
    }
  }
  if (result == kTrDone) {
    answer->length = used < kTrAnswerBytes ? used : kTrAnswerBytes;
    if (answer->length > 0) std::memcpy(answer->bytes, buffer, answer->length);
  } else {
    answer->length = 0;
  }
  LM_Free(buffer);
  return result;
}

// Writes the request; a rest the port did not take is written again up to
// 250 times 100 ms apart. 0 once everything went out, 1 otherwise.
INT TrWriteRequest(PortRecord* record, const TrRequest& request) {
  DWORD written = 0;
  LM_BidiWrite(record, request.bytes, request.length, &written, FALSE, FALSE);
  if (written == 0) {
    LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
    return kTrIoFailed;
  }
  for (DWORD round = 0; round < kTrRewrites && record->pendingLength > 0; ++round) {
    Sleep(kTrRewritePauseMs);
    const DWORD before = record->pendingLength;
    LM_BidiWrite(record, nullptr, 0, &written, TRUE, FALSE);
    if (record->pendingLength >= before) break;  // the rest stopped shrinking
  }
  if (record->pendingLength == 0) return kTrDone;
  LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
  return kTrIoFailed;
}

// Drains what the printer sent, marks the status request and writes the
// request, then reads the answer when one is awaited.
INT TrExchangeOnPort(PortRecord* record, const TrRequest& request, BOOL wait, TrAnswer* answer) {
  LM_DrainReplies(FALSE, record);
  record->statusRequest = 1;
  const INT result = TrWriteRequest(record, request);
  if (result != kTrDone || !wait) return result;
  return TrReadAnswer(record, answer);
}

// A single exchange with the printer of a Standard TCP/IP port.
INT TrExchangeOverTcp(PortRecord* record, const TrRequest& request, BOOL wait, TrAnswer* answer) {
  LPSTR address = LM_GetPortAddress(record->portName);
  INT result = kTrIoFailed;
  if (address != nullptr && wait) {
    DWORD got = 0;
    const BOOL ok = LM_TcpTransact(address, request.bytes, request.length, answer->bytes, kTrAnswerBytes, &got);
    answer->length = got < kTrAnswerBytes ? got : kTrAnswerBytes;
    result = ok || answer->length > 0 ? kTrDone : kTrIoFailed;
  } else if (address != nullptr) {
    RawTcpLink* link = nullptr;
    const BOOL ok = LM_TcpOpen(&link, address) && LM_TcpSend(&link, request.bytes, request.length);
    LM_TcpClose(&link);
    result = ok ? kTrDone : kTrIoFailed;
  }
  LM_FreeA(address);
  return result;
}

BOOL TrBeginsWithGetResponse(const TrRequest& request) {
  return request.length >= kTrGetResponseLength &&
         std::memcmp(request.bytes, kTrGetResponse, kTrGetResponseLength) == 0;
}

// The pushes that end a tool request: "TBValue" when an answer is awaited,
// then "RWResult". The request's result, or that of the "TBValue" push.
INT TrFinish(PortRecord* record, LPCWSTR printerName, INT result, BOOL wait, TrAnswer* answer) {
  const INT pushed = wait ? TrPushAnswer(record, printerName, answer) : kTrDone;
  TrPushResult(record, printerName, result);
  return result == kTrDone ? pushed : result;
}

}  // namespace

INT LM_ToolBox(LPCWSTR printerName, PortRecord* record, BOOL wait, INT preset) {
  INT result = kTrRefused;
  if (!TrCommonStart(record, printerName, &result)) return result;
  auto* answer = static_cast<TrAnswer*>(LM_Alloc(sizeof(TrAnswer)));
  if (answer == nullptr) return kTrRefused;
  TrRequest request{};
  BOOL owned = FALSE;
  if (preset != 0) {
    result = preset;
  } else if (!TrReadRequest(record, printerName, wait ? "TBValue" : "TBValue2", &request) ||
             TrJobOrSession(record)) {
    result = kTrRefused;
  } else {
    owned = LM_WaitBusy(record);
    if (!owned && !(record->kind & LM_KIND_SHARE)) {
      result = kTrBusy;
    } else if (TrJobOrSession(record)) {
      result = kTrBusy;
    } else {
      result = TrCheckPrinter(record, printerName);
    }
    if (result == kTrDone && (record->kind & LM_KIND_TCPIP)) {
      result = TrExchangeOverTcp(record, request, wait, answer);
    } else if (result == kTrDone) {
      BOOL opened = FALSE;
      result = LM_OpenDocumentIfClosed(record, &opened) ? TrExchangeOnPort(record, request, wait, answer) : kTrRefused;
      LM_EndDocumentIfOpened(record, opened);
    }
  }
  result = TrFinish(record, printerName, result, wait, answer);
  if (owned) LM_ReleaseBusy(record);
  LM_Free(request.bytes);
  LM_Free(answer);
  return result;
}

INT LM_ToolUstatusStart(LPCWSTR printerName, PortRecord* record, INT preset) {
  INT result = kTrRefused;
  if (!TrCommonStart(record, printerName, &result)) return result;
  if (preset != 0) {
    result = preset;
  } else if (TrJobOrSession(record)) {
    result = kTrBusy;
  } else {
    result = TrCheckPrinter(record, printerName);
  }
  if (result == kTrDone && (record->kind & LM_KIND_TCPIP)) {
    LM_CloseToolSession(record);
    LPSTR address = LM_GetPortAddress(record->portName);
    RawTcpLink* link = nullptr;
    if (address != nullptr && LM_TcpOpen(&link, address)) {
      record->rawTcpClient = link;
    } else {
      LM_TcpClose(&link);
      result = kTrIoFailed;
    }
    LM_FreeA(address);
  } else if (result == kTrDone) {
    BOOL opened = FALSE;
    if (LM_OpenDocumentIfClosed(record, &opened)) {
      LM_DrainReplies(FALSE, record);
    } else {
      result = kTrIoFailed;
    }
    LM_EndDocumentIfOpened(record, opened);
  }
  TrPushResult(record, printerName, result);
  return result;
}

INT LM_ToolUstatusRead(LPCWSTR printerName, PortRecord* record, INT preset) {
  INT result = kTrRefused;
  if (!TrCommonStart(record, printerName, &result)) return result;
  auto* answer = static_cast<TrAnswer*>(LM_Alloc(sizeof(TrAnswer)));
  if (answer == nullptr) return kTrRefused;
  TrRequest request{};
  if (preset != 0) {
    result = preset;
  } else if (!TrReadRequest(record, printerName, "ToolBoxUstatusRead", &request)) {
    result = kTrRefused;
  } else if (TrJobUnderWay(record)) {
    result = kTrBusy;
  } else {
    result = TrCheckPrinter(record, printerName);
  }
  const BOOL onlyRead = result == kTrDone && TrBeginsWithGetResponse(request);
  if (result == kTrDone && (record->kind & LM_KIND_TCPIP)) {
    auto* link = static_cast<RawTcpLink*>(record->rawTcpClient);
    if (link == nullptr || (!onlyRead && !LM_TcpSend(&link, request.bytes, request.length))) {
      result = kTrIoFailed;
    } else {
      DWORD got = 0;
      LM_TcpReceive(&link, answer->bytes, kTrAnswerBytes, &got);
      answer->length = got < kTrAnswerBytes ? got : kTrAnswerBytes;
      if (answer->length == 0) result = kTrIoFailed;
    }
  } else if (result == kTrDone) {
    BOOL opened = FALSE;
    if (!LM_OpenDocumentIfClosed(record, &opened)) {
      result = kTrIoFailed;
    } else if (onlyRead) {
      result = TrReadAnswer(record, answer);
    } else {
      result = TrExchangeOnPort(record, request, TRUE, answer);
    }
    LM_EndDocumentIfOpened(record, opened);
  }
  result = TrFinish(record, printerName, result, TRUE, answer);
  LM_Free(request.bytes);
  LM_Free(answer);
  return result;
}

INT LM_ToolUstatusEnd(LPCWSTR printerName, PortRecord* record) {
  if (record == nullptr || printerName == nullptr) return kTrRefused;
  LM_LockEnter(record);
  const BOOL found = TrReadableNode(record, printerName) != nullptr;
  LM_LockLeave(record);
  if (!found) return kTrRefused;
  if (record->kind & LM_KIND_TCPIP) LM_CloseToolSession(record);
  TrPushResult(record, printerName, kTrDone);
  return kTrDone;
}

DWORD LM_RequestGroups(const char* names, DWORD length, const PrinterNode* printer, PortRecord* record) {
  if (names == nullptr || record == nullptr || record->statusValues == nullptr) return 0;
  DWORD groups = 0;
  DWORD at = 0;
  while (at < length) {
    DWORD end = at;
    while (end < length && names[end] != ';' && names[end] != 0) ++end;
    const DWORD chars = end - at;
    if (chars > 0 && chars < kTrNameChars) {
      char name[kTrNameChars];
      std::memcpy(name, names + at, chars);
      name[chars] = 0;
      LM_LockEnter(record);
      StatusVariable* row = LM_FindVariableForPrinter(name, record->statusValues, printer, record);
      if (row != nullptr) {
        // Until the printer reports the last job's end these two are read
        // from the printer again.
        if (record->jobEndPending &&
            (std::strcmp(name, "PrinterQueue") == 0 || std::strcmp(name, "PrintingJobInfo2") == 0)) {
          row->requestGroup = kTrGroupPrinter;
        }
        groups |= row->requestGroup;
      }
      LM_LockLeave(record);
    }
    if (end < length && names[end] == 0) break;
    at = end + 1;
  }
  return groups;
}

BOOL LM_ReadPanelLanguageNet(PortRecord* record) {
  LPSTR address = LM_GetPortAddress(record->portName);
  INT value = 0;
  const BOOL ok = address != nullptr && LM_SnmpGetConsoleLocalization(address, &value);
  LM_FreeA(address);
  LM_LockEnter(record);
  record->displayLangStatus = ok ? 0 : kTrLanguageFailed;
  if (ok) {
    record->displayLang = static_cast<WORD>(value);
    if (record->statusRequest) {
      const DWORD language = static_cast<DWORD>(value);
      StatusVariable* row = LM_FindVariable("DisplayLang", record->statusValues, record, TRUE);
      if (row != nullptr && LM_StoreValue(row, &language, FALSE)) {
        row->dirty = 1;
        LM_PublishVariables(record);
      }
    }
  }
  LM_LockLeave(record);
  return ok;
}

namespace {

// The PJL queries of the groups asked, in one block between universal exits.
DWORD TrBuildQueries(DWORD groups, char* out, DWORD capacity) {
  DWORD length = 0;
  auto add = [&](LPCSTR text) {
    const DWORD n = static_cast<DWORD>(std::strlen(text));
    if (length + n < capacity) {
      std::memcpy(out + length, text, n);
      length += n;
    }
  };
  add(LM_UEL);
  if (groups & kTrGroupLanguage) add("@PJL DINQUIRE LANG\r\n");
  if (groups & kTrGroupStatus) add("@PJL INFO STATUS\r\n");
  if (groups & kTrGroupServiceTag) add("@PJL INFO SERVICETAG\r\n");
  add(LM_UEL);
  out[length] = 0;
  return length;
}

// Asks the printer of a port for the queried groups and reads its replies
// into the status variables.
INT TrQueryOnPort(PortRecord* record, LPCWSTR printerName, DWORD groups) {
  INT result = TrCheckPrinter(record, printerName);
  if (result != kTrDone) return result;
  BOOL opened = FALSE;
  if (!LM_OpenDocumentIfClosed(record, &opened)) return kTrRefused;
  LM_DrainReplies(FALSE, record);
  char query[128];
  const DWORD length = TrBuildQueries(groups, query, sizeof query);
  DWORD written = 0;
  LM_BidiWrite(record, reinterpret_cast<const BYTE*>(query), length, &written, FALSE, FALSE);
  record->statusRequest = 1;
  if (written == length) {
    for (DWORD pass = 0; pass < kTrReadPasses; ++pass) {
      Sleep(kTrReadPauseMs);
      LM_ReadReplies(record, TRUE);
    }
    result = kTrDone;
  } else {
    LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, record->pendingLength);
    result = kTrBusy;
  }
  LM_EndDocumentIfOpened(record, opened);
  return result;
}

}  // namespace

INT LM_RefreshStatus(LPCWSTR printerName, PortRecord* record) {
  INT result = kTrRefused;
  if (!TrCommonStart(record, printerName, &result)) return result;
  TrRequest names{};
  if (!TrReadRequest(record, printerName, "RefreshStatus", &names)) return kTrRefused;
  LM_LockEnter(record);
  const DWORD groups = LM_RequestGroups(reinterpret_cast<const char*>(names.bytes), names.length,
                                        LM_FindPrinterNode(printerName, record), record);
  LM_LockLeave(record);
  LM_Free(names.bytes);
  if (groups == 0) return kTrRefused;
  // What the poller reads anyway is not asked for while it runs.
  if ((groups & kTrGroupPolled) && !(groups & kTrGroupFresh) && LM_PollerRuns(record)) return kTrRefused;
  if (TrJobOrSession(record)) return kTrRefused;
  const BOOL owned = LM_WaitBusy(record);
  if (!owned && !(record->kind & LM_KIND_SHARE)) return kTrBusy;
  if (TrJobOrSession(record)) {
    if (owned) LM_ReleaseBusy(record);
    return kTrRefused;
  }
  LM_RefreshDeviceInfo(record);
  if (record->kind & LM_KIND_TCPIP) {
    // The panel language is read by SNMP; its answer updates "DisplayLang".
    record->statusRequest = 1;
    LM_ReadPanelLanguageNet(record);
    if (owned) LM_ReleaseBusy(record);
    return kTrDone;
  }
  if (groups & kTrGroupsAsked) {
    result = TrQueryOnPort(record, printerName, groups);
  } else {
    PrinterStatusValue status{};
    LM_ReadPrinterStatus(record, &status);
    result = (groups & kTrGroupPrinter) && (status.state & LM_PS_NOT_RESPONDING) ? kTrOffline : kTrDone;
  }
  if (!LM_PollerRuns(record)) LM_ResetPortState(record);
  if (owned) LM_ReleaseBusy(record);
  return result;
}
