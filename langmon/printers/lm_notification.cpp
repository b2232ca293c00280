// The notification thread of a printer node linked to the status-monitor
// application: it registers four events with kestsm for the printer's
// "Port", "PrinterName", "TerminateManager" and "PrinterExtStatus", watches
// the application's named delete event for the printer, and follows what
// they report: a printer moved to another port, renamed, deleted or given up
// by the application loses its node; a change of the extended status wakes
// the port's polling.
//
// Whoever else frees a node sets its stop event and waits for its thread,
// possibly holding the port lock; the thread therefore takes the port lock
// only as long as neither its stop event nor the port's close event is set.
// A thread that frees its own node hands its handle to the port, which keeps
// it until the thread is gone, so a closing port never frees its record
// under a thread still leaving it.
#include <cstring>

#include "lm_helpers.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace {

constexpr SIZE_T kNotificationStack = 0x4000;
constexpr char kWatchedNames[] = "Port;PrinterName;TerminateManager;PrinterExtStatus";
constexpr DWORD kWatchedCount = 4;
constexpr WCHAR kDeleteEventPrefix[] = TEXT("ZQTVAPPWD:DEL_PRN:");
constexpr int kDeleteEventChars = 256;      // the event's name is cut to this length
constexpr DWORD kPrinterNameBytes = 520;    // "PrinterName" is read into this many bytes
constexpr DWORD kThreadEndWaitMs = 30000;

// The four registered events, in the order of kWatchedNames.
enum Watched { kPortChanged, kNameChanged, kTerminate, kExtStatusChanged };

// What a new thread is handed: its port, and its node's stop event so that
// it can give up the port lock from the very start.
struct NotificationStart {
  PortRecord* record;
  HANDLE stopEvent;
};

struct Watch {
  PortRecord* record;
  PrinterNode* node;
  HANDLE stopEvent;
  HANDLE events[kWatchedCount];
  HANDLE deleteEvent;
  HANDLE registration;
  BOOL registered;
};

PrinterNode* NodeOfThread(PortRecord* record, DWORD threadId) {
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
    if (node->threadId == threadId) return node;
  }
  return nullptr;
}

BOOL NodeListed(PortRecord* record, const PrinterNode* wanted) {
  for (const PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
    if (node == wanted) return TRUE;
  }
  return FALSE;
}

BOOL LockUnlessEnding(Watch& w) {
  return LM_LockEnterUnless(w.record, w.record->closeEvent, w.stopEvent);
}

// The application's delete event for a printer, opened or made auto-reset.
HANDLE OpenDeleteEvent(LPCWSTR printerName) {
  WCHAR name[kDeleteEventChars + 1];
  int n = 0;
  for (const WCHAR* p = kDeleteEventPrefix; *p != 0 && n < kDeleteEventChars; ++p) name[n++] = *p;
  for (const WCHAR* p = printerName; *p != 0 && n < kDeleteEventChars; ++p) name[n++] = *p;
  name[n] = 0;
  HANDLE event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
  return event != nullptr ? event : CreateEventW(nullptr, FALSE, FALSE, name);
}

// Ends the registration and closes the thread's events.
void EndWatch(Watch& w) {
  if (w.registered) w.node->entry.killNotificationEvent(w.node->manager, w.registration);
  w.registered = FALSE;
  for (HANDLE& event : w.events) {
    if (event != nullptr) CloseHandle(event);
    event = nullptr;
  }
  if (w.deleteEvent != nullptr) CloseHandle(w.deleteEvent);
  w.deleteEvent = nullptr;
}

// The thread frees its own node: under the port lock, unless the node is
// being freed by another thread or the port closes meanwhile.
void FreeOwnNode(Watch& w) {
  if (!LockUnlessEnding(w)) {
    EndWatch(w);
    return;
  }
  EndWatch(w);
  if (NodeListed(w.record, w.node)) LM_FreePrinterNode(w.node, w.record);
  LM_LockLeave(w.record);
}

// "PrinterName" as the application holds it, terminated within `out`
// (kPrinterNameBytes / 2 + 1 characters); FALSE when the read fails.
BOOL ReadPrinterName(const Watch& w, WCHAR* out) {
  BYTE value[kPrinterNameBytes] = {};
  DWORD size = 0;
  if (w.node->entry.getPrinterStatusW == nullptr ||
      w.node->entry.getPrinterStatusW(w.node->manager, TEXT("PrinterName"), value, sizeof(value), &size) != 0)
    return FALSE;
  // Another program's text: taken within its buffer, terminated or not.
  const DWORD chars = kPrinterNameBytes / sizeof(WCHAR);
  DWORD n = 0;
  for (; n < chars; ++n) {
    WCHAR unit = 0;
    std::memcpy(&unit, value + n * sizeof(WCHAR), sizeof(unit));
    if (unit == 0) break;
    out[n] = unit;
  }
  out[n] = 0;
  return TRUE;
}

// Whether the application's name is a new one for the node; an empty name is
// never taken, as the node would lose the name it is found by.
BOOL NameDiffers(const Watch& w, LPCWSTR appName) {
  return w.node->printerName != nullptr && w.node->printerName[0] != 0 && appName[0] != 0 &&
         lstrcmpW(w.node->printerName, appName) != 0;
}

BOOL SetTerminateFlag(Watch& w) {
  if (!LockUnlessEnding(w)) return FALSE;
  w.record->state |= LM_STATE_TERMINATE;
  LM_LockLeave(w.record);
  return TRUE;
}

// The events, the delete event and the registration; FALSE when any fails.
BOOL BeginWatch(Watch& w) {
  for (HANDLE& event : w.events) {
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) return FALSE;
  }
  w.deleteEvent = OpenDeleteEvent(w.node->printerName);
  if (w.deleteEvent == nullptr) return FALSE;
  if (w.node->entry.setNotificationEventExA(w.node->manager, kWatchedCount, kWatchedNames, w.events,
                                            &w.registration) != 0)
    return FALSE;
  w.registered = TRUE;
  return TRUE;
}

// What has changed before the registration took effect; FALSE when a read
// fails or the thread must end.
BOOL InitialCheck(Watch& w) {
  BOOL samePort = FALSE, anyPort = FALSE;
  if (!LM_ReadManagerPort(w.node, w.record->portName, &samePort, &anyPort)) return FALSE;
  if (anyPort && !samePort) SetEvent(w.events[kPortChanged]);
  WCHAR appName[kPrinterNameBytes / sizeof(WCHAR) + 1];
  if (!ReadPrinterName(w, appName)) return FALSE;
  if (NameDiffers(w, appName)) SetEvent(w.events[kNameChanged]);
  BOOL terminating = FALSE;
  if (!LM_ReadTerminateManager(w.node, &terminating)) return FALSE;
  if (terminating) {
    if (!SetTerminateFlag(w)) return FALSE;
    SetEvent(w.events[kTerminate]);
  }
  return TRUE;
}

// The handlers answer whether to wait again; those that end the thread have
// ended the registration and closed the events.
BOOL OnPortChanged(Watch& w) {
  BOOL samePort = FALSE;
  if (!LM_ReadManagerPort(w.node, w.record->portName, &samePort)) {
    EndWatch(w);
    return FALSE;
  }
  if (!LockUnlessEnding(w)) {
    EndWatch(w);
    return FALSE;
  }
  LM_SetPortStatus(w.record, w.node, nullptr);
  LM_LockLeave(w.record);
  if (samePort) {
    ResetEvent(w.events[kPortChanged]);
    return TRUE;
  }
  FreeOwnNode(w);
  return FALSE;
}

BOOL OnNameChanged(Watch& w) {
  WCHAR appName[kPrinterNameBytes / sizeof(WCHAR) + 1];
  if (!ReadPrinterName(w, appName)) {
    EndWatch(w);
    return FALSE;
  }
  ResetEvent(w.events[kNameChanged]);
  if (!NameDiffers(w, appName)) return TRUE;
  if (!LockUnlessEnding(w)) {
    EndWatch(w);
    return FALSE;
  }
  LPWSTR renamed = LM_DupStringW(appName);
  HANDLE deleteEvent = renamed != nullptr ? OpenDeleteEvent(renamed) : nullptr;
  if (deleteEvent == nullptr) {
    LM_FreeW(renamed);
    LM_LockLeave(w.record);
    FreeOwnNode(w);
    return FALSE;
  }
  LM_FreeW(w.node->printerName);
  w.node->printerName = renamed;
  CloseHandle(w.deleteEvent);
  w.deleteEvent = deleteEvent;
  LM_LockLeave(w.record);
  return TRUE;
}

BOOL OnExtStatusChanged(Watch& w) {
  if (!LockUnlessEnding(w)) {
    EndWatch(w);
    return FALSE;
  }
  if (w.record->wakePoller != nullptr) w.record->wakePoller(w.record);
  LM_LockLeave(w.record);
  return TRUE;
}

}  // namespace

BOOL LM_StartNotificationThread(PortRecord* record, PrinterNode* node) {
  if (record == nullptr || node == nullptr || node->stopEvent == nullptr) return FALSE;
  auto* start = static_cast<NotificationStart*>(LM_Alloc(sizeof(NotificationStart)));
  if (start == nullptr) return FALSE;
  start->record = record;
  start->stopEvent = node->stopEvent;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, kNotificationStack, LM_NotificationThread, start, CREATE_SUSPENDED, &id);
  if (thread == nullptr) {
    LM_Free(start);
    return FALSE;
  }
  // The thread finds its node by this id, so it is stored before it runs.
  node->threadId = id;
  node->thread = thread;
  ResumeThread(thread);
  return TRUE;
}

DWORD WINAPI LM_NotificationThread(LPVOID param) {
  auto* start = static_cast<NotificationStart*>(param);
  Watch w{};
  w.record = start->record;
  w.stopEvent = start->stopEvent;
  LM_Free(start);
  PortRecord* record = w.record;
  if (record->kind & LM_KIND_SHARE) return 0;
  if (!LockUnlessEnding(w)) return 0;
  w.node = NodeOfThread(record, GetCurrentThreadId());
  LM_LockLeave(record);
  if (w.node == nullptr) return 0;
  const StatusLibraryEntries& entry = w.node->entry;
  if (entry.setNotificationEventExA == nullptr || entry.getPrinterStatusA == nullptr ||
      entry.killNotificationEvent == nullptr)
    return 0;
  if (!BeginWatch(w) || !InitialCheck(w)) {
    EndWatch(w);
    return 0;
  }
  for (;;) {
    // The lowest index wins when several are set: this order is the rule.
    const HANDLE handles[] = {record->closeEvent,      w.events[kPortChanged],      w.events[kNameChanged],
                              w.events[kTerminate],    w.deleteEvent,               w.events[kExtStatusChanged],
                              w.stopEvent};
    const DWORD rc = WaitForMultipleObjects(sizeof(handles) / sizeof(handles[0]), handles, FALSE, INFINITE);
    BOOL again = FALSE;
    switch (rc) {
      case WAIT_OBJECT_0 + 1:
        again = OnPortChanged(w);
        break;
      case WAIT_OBJECT_0 + 2:
        again = OnNameChanged(w);
        break;
      case WAIT_OBJECT_0 + 3:
        if (SetTerminateFlag(w)) {
          FreeOwnNode(w);
        } else {
          EndWatch(w);
        }
        break;
      case WAIT_OBJECT_0 + 4:
        FreeOwnNode(w);
        break;
      case WAIT_OBJECT_0 + 5:
        again = OnExtStatusChanged(w);
        break;
      default:  // the close event, the stop event or a failed wait
        EndWatch(w);
        break;
    }
    if (!again) return 0;
  }
}

BOOL LM_AwaitNotificationThreads(PortRecord* record) {
  BOOL allEnded = TRUE;
  for (;;) {
    HANDLE thread = nullptr;
    LM_LockEnter(record);
    for (PrinterNode* node = record->nodes; node != nullptr && thread == nullptr; node = node->next) {
      thread = node->thread;
      node->thread = nullptr;
    }
    if (thread == nullptr && record->retiredCount > 0) thread = record->retiredThreads[--record->retiredCount];
    LM_LockLeave(record);
    if (thread == nullptr) break;
    // A thread may be waiting for the port lock: it is not held here.
    if (WaitForSingleObject(thread, kThreadEndWaitMs) != WAIT_OBJECT_0) allEnded = FALSE;
    CloseHandle(thread);
  }
  return allEnded;
}

void LM_RetireThread(PortRecord* record, HANDLE thread) {
  LM_LockEnter(record);
  DWORD kept = 0;
  for (DWORD i = 0; i < record->retiredCount; ++i) {
    if (WaitForSingleObject(record->retiredThreads[i], 0) == WAIT_OBJECT_0) {
      CloseHandle(record->retiredThreads[i]);
    } else {
      record->retiredThreads[kept++] = record->retiredThreads[i];
    }
  }
  record->retiredCount = kept;
  auto* grown = static_cast<HANDLE*>(LM_Alloc((kept + 1) * sizeof(HANDLE)));
  if (grown == nullptr) {
    // Without room the handle goes now; the thread is already past the node.
    CloseHandle(thread);
  } else {
    for (DWORD i = 0; i < kept; ++i) grown[i] = record->retiredThreads[i];
    grown[kept] = thread;
    LM_Free(record->retiredThreads);
    record->retiredThreads = grown;
    record->retiredCount = kept + 1;
  }
  LM_LockLeave(record);
}
