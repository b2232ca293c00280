// The named half of the printer-data requests (control code 0): the value
// names through which the user-interface driver reads the device information
// ("LM_" names) and the status-monitor application wakes, stops or suspends
// the status poller, asks for the service tag and panel language and runs
// its tool requests.
//
// A value name may come from any program: it is read only up to its own
// terminator, and the text after a request's colon (the printer's name) is
// taken from within it. Answered names end with FALSE and
// ERROR_INVALID_PARAMETER all the same: the callers read the answer from the
// output buffer and the returned size.
#include <cstring>

#include "device/lm_device.h"
#include "lm_helpers.h"
#include "poller/lm_poller.h"
#include "printers/lm_printers.h"
#include "requests/lm_requests.h"
#include "status/lm_status.h"

namespace {

constexpr INT kVnWakeupAnswer = 330;
constexpr INT kVnBusy = -38;
constexpr INT kVnNotResponding = -1;
constexpr INT kVnNoConversation = ERROR_INVALID_PARAMETER;  // 87
constexpr INT kVnSmallBuffer = ERROR_INSUFFICIENT_BUFFER;   // 122
constexpr DWORD kVnCodeBytes = sizeof(INT);

enum class VnName {
  kIsWakeup,
  kRefresh,
  kWakeUp,
  kStopPolling,
  kSuspend,
  kDeviceValue,
  kServiceTagStatus,
  kDisplayLangStatus,
  kDisplayLang,
  kServiceTag,
  kUstatusStart,
  kUstatusRead,
  kUstatusEnd,
  kToolBox2,
  kToolBox,
  kUnknown,
};

struct VnRow {
  LPCSTR text;
  BOOL whole;  // the name must match whole; else the text is a prefix of it
  VnName name;
};

// In the order the names are tested: a status name before the name it begins
// with.
constexpr VnRow kVnRows[] = {
    {"IsWakeup", TRUE, VnName::kIsWakeup},
    {"Refresh:", FALSE, VnName::kRefresh},
    {"Wake Up", TRUE, VnName::kWakeUp},
    {"Stop Polling", TRUE, VnName::kStopPolling},
    {"Suspend", TRUE, VnName::kSuspend},
    {"LM_InputTray", FALSE, VnName::kDeviceValue},
    {"LM_SysName", FALSE, VnName::kDeviceValue},
    {"LM_MemorySizeInKByte", FALSE, VnName::kDeviceValue},
    {"LM_MemorySizeInMByte", FALSE, VnName::kDeviceValue},
    {"LM_RamDisk", FALSE, VnName::kDeviceValue},
    {"LM_DuplexModule", FALSE, VnName::kDeviceValue},
    {"LM_HardDisk", FALSE, VnName::kDeviceValue},
    {"LM_ServiceTagStatus", FALSE, VnName::kServiceTagStatus},
    {"LM_DisplayLangStatus", FALSE, VnName::kDisplayLangStatus},
    {"LM_DisplayLang", FALSE, VnName::kDisplayLang},
    {"LM_ServiceTag", FALSE, VnName::kServiceTag},
    {"ToolBoxUstatusStart:", FALSE, VnName::kUstatusStart},
    {"ToolBoxUstatusRead:", FALSE, VnName::kUstatusRead},
    {"ToolBoxUstatusEnd:", FALSE, VnName::kUstatusEnd},
    {"ToolBox2:", FALSE, VnName::kToolBox2},
    {"ToolBox:", FALSE, VnName::kToolBox},
};

// Whether `value` begins with the ASCII text (or equals it, with whole); on
// a match *rest points behind the text, inside the value.
BOOL VnMatches(LPCWSTR value, const VnRow& row, LPCWSTR* rest) {
  LPCWSTR v = value;
  for (LPCSTR t = row.text; *t != 0; ++t, ++v) {
    if (*v != static_cast<WCHAR>(static_cast<BYTE>(*t))) return FALSE;  // the terminator never matches
  }
  if (row.whole && *v != 0) return FALSE;
  *rest = v;
  return TRUE;
}

VnName VnFind(LPCWSTR value, LPCWSTR* argument) {
  for (const VnRow& row : kVnRows) {
    if (VnMatches(value, row, argument)) return row.name;
  }
  *argument = nullptr;
  return VnName::kUnknown;
}

BOOL VnTakesCode(VnName name) {
  switch (name) {
    case VnName::kIsWakeup:
    case VnName::kRefresh:
    case VnName::kWakeUp:
    case VnName::kStopPolling:
    case VnName::kSuspend:
    case VnName::kServiceTagStatus:
    case VnName::kDisplayLangStatus:
    case VnName::kDisplayLang:
    case VnName::kServiceTag:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL VnClearsTerminate(VnName name) {
  switch (name) {
    case VnName::kRefresh:
    case VnName::kWakeUp:
    case VnName::kServiceTagStatus:
    case VnName::kDisplayLangStatus:
    case VnName::kDisplayLang:
    case VnName::kServiceTag:
    case VnName::kUstatusStart:
    case VnName::kToolBox2:
    case VnName::kToolBox:
      return TRUE;
    default:
      return FALSE;
  }
}

void VnClearTerminate(PortRecord* record) {
  LM_LockEnter(record);
  record->state &= ~LM_STATE_TERMINATE;
  LM_LockLeave(record);
}

void VnWriteCode(LPBYTE out, INT code) {
  std::memcpy(out, &code, sizeof code);
}

BOOL VnJobOrInUse(const PortRecord* record) {
  return (record->state & LM_STATE_JOB_RUNNING) || record->portBusy;
}

// One of the seven device values: the cache refreshed first when it is
// stale, -1 on a port that does not respond, else the cached value.
BOOL VnDeviceValue(PortRecord* record, LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
  // The poller's decoder fills the cache under the port lock.
  LM_LockEnter(record);
  const BOOL stale = LM_IsDeviceInfoStale(record);
  LM_LockLeave(record);
  if (stale) {
    VnClearTerminate(record);
    LM_RefreshPortPrinters(record);
    // The refresh talks to the printer: it waits its turn with the job path
    // and the poller, and a port still busy after that answers from the cache.
    const BOOL owned = LM_WaitBusy(record);
    if (owned || (record->kind & LM_KIND_SHARE)) LM_RefreshDeviceInfo(record);
    if (owned) LM_ReleaseBusy(record);
  }
  if (record->state & LM_STATE_NOT_RESPONDING) {
    *returned = kVnCodeBytes;
    if (out == nullptr || size < kVnCodeBytes) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    VnWriteCode(out, kVnNotResponding);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD valueSize = 0;
  LM_LockEnter(record);
  BOOL found = LM_CopyDeviceInfo(record, name, nullptr, 0, &valueSize);
  if (found && out != nullptr && size > 0) {
    DWORD copied = 0;
    found = LM_CopyDeviceInfo(record, name, out, size, &copied);
  }
  LM_LockLeave(record);
  if (!found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *returned = valueSize;
  SetLastError(out == nullptr || size == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
  return FALSE;
}

// "ToolBox:" and "ToolBox2:": the tool request's answer goes to the output
// buffer when it holds one.
void VnToolBox(PortRecord* record, LPCWSTR printer, BOOL wait, LPBYTE out, DWORD size, LPDWORD returned) {
  INT preset = 0;
  if (VnJobOrInUse(record)) {
    preset = kVnBusy;
  } else if (out == nullptr || size < kVnCodeBytes) {
    preset = kVnSmallBuffer;
  }
  const INT result = LM_ToolBox(printer, record, wait, preset);
  if (out != nullptr && size >= kVnCodeBytes) {
    VnWriteCode(out, result);
    *returned = kVnCodeBytes;
  }
}

}  // namespace

BOOL LM_AnswerValueName(PortRecord* record, LPCWSTR valueName, LPBYTE out, DWORD size, LPDWORD returned) {
  DWORD ignored = 0;
  if (returned == nullptr) returned = &ignored;
  *returned = 0;
  if (valueName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LPCWSTR argument = nullptr;
  const VnName name = VnFind(valueName, &argument);
  if (VnClearsTerminate(name)) VnClearTerminate(record);
  if (VnTakesCode(name)) {
    *returned = kVnCodeBytes;
    if (out == nullptr || size < kVnCodeBytes) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
  }
  switch (name) {
    case VnName::kIsWakeup:
      VnWriteCode(out, kVnWakeupAnswer);
      break;
    case VnName::kRefresh:
      VnWriteCode(out, VnJobOrInUse(record) ? kVnBusy : LM_RefreshStatus(argument, record));
      break;
    case VnName::kWakeUp:
      VnWriteCode(out, LM_WakeUp(record));
      break;
    case VnName::kStopPolling:
      VnWriteCode(out, LM_StopPolling(record));
      break;
    case VnName::kSuspend:
      VnWriteCode(out, LM_Suspend(record));
      break;
    case VnName::kDeviceValue:
      return VnDeviceValue(record, valueName, out, size, returned);
    case VnName::kServiceTagStatus:
      VnWriteCode(out, static_cast<INT>(record->serviceTagStatus));
      break;
    case VnName::kDisplayLangStatus:
      VnWriteCode(out, static_cast<INT>(record->displayLangStatus));
      break;
    case VnName::kDisplayLang:
      LM_QueryDisplayLanguage(record, out, size);
      break;
    case VnName::kServiceTag:
      LM_QueryServiceTag(record, out, size);
      break;
    case VnName::kUstatusStart: {
      INT preset = 0;
      if (VnJobOrInUse(record)) {
        preset = kVnBusy;
        SetLastError(ERROR_INVALID_PARAMETER);
      }
      if (LM_ToolUstatusStart(argument, record, preset) == 0) {
        record->portBusy = 1;
        return FALSE;  // with the tool request's own last error
      }
      break;
    }
    case VnName::kUstatusRead:
      if (LM_ToolUstatusRead(argument, record, record->portBusy ? 0 : kVnNoConversation) == 0) return FALSE;
      break;
    case VnName::kUstatusEnd:
      LM_ToolUstatusEnd(argument, record);
      record->portBusy = 0;
      return TRUE;
    case VnName::kToolBox2:
      VnToolBox(record, argument, FALSE, out, size, returned);
      break;
    case VnName::kToolBox:
      VnToolBox(record, argument, TRUE, out, size, returned);
      break;
    case VnName::kUnknown:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
