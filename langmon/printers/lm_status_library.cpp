// The status-monitor application's library kestsm: loaded per printer node,
// its entry points bound by name, the manager opened for the node's printer,
// and the application's "Port" and "TerminateManager" values read back.
#include <cstring>

#include "lm_helpers.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace {

constexpr WCHAR kStatusLibrary[] = TEXT("kestsm.DLL");
constexpr WCHAR kClientName[] = TEXT("\\\\.\\torvex");
constexpr DWORD kOpenFlags = 1;
constexpr DWORD kPortValueBytes = 516;  // a first word, then the port name
constexpr DWORD kPortTextOffset = 4;
constexpr DWORD kPortEndUnitOffset = 256;  // bytes into the text: this unit must be 0
constexpr DWORD kNodeThreadWaitMs = 30000;

template <class F>
void Bind(HMODULE library, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

BOOL LM_LoadStatusLibrary(PrinterNode* node) {
  if (node == nullptr) return FALSE;
  if (node->library == nullptr) {
    node->library = LoadLibraryW(kStatusLibrary);
    if (node->library == nullptr) return FALSE;
  }
  StatusLibraryEntries& e = node->entry;
  Bind(node->library, "OpenManagerExW", &e.openManagerExW);
  Bind(node->library, "CloseManager", &e.closeManager);
  Bind(node->library, "GetPrinterStatusA", &e.getPrinterStatusA);
  Bind(node->library, "GetPrinterStatusW", &e.getPrinterStatusW);
  Bind(node->library, "UpdatePrinterStatusA", &e.updatePrinterStatusA);
  Bind(node->library, "SetNotificationEventExA", &e.setNotificationEventExA);
  Bind(node->library, "KillNotificationEvent", &e.killNotificationEvent);
  return TRUE;
}

BOOL LM_OpenStatusManager(PrinterNode* node) {
  if (node == nullptr || node->entry.openManagerExW == nullptr || node->printerName == nullptr) return FALSE;
  HANDLE manager = nullptr;
  if (node->entry.openManagerExW(node->printerName, kClientName, kOpenFlags, &manager) != 0 ||
      manager == nullptr)
    return FALSE;
  node->manager = manager;
  return TRUE;
}

void LM_ReleaseStatusLibrary(PrinterNode* node) {
  if (node == nullptr) return;
  if (node->manager != nullptr && node->entry.closeManager != nullptr)
    node->entry.closeManager(node->manager);
  node->manager = nullptr;
  if (node->library != nullptr) FreeLibrary(node->library);
  node->library = nullptr;
  node->entry = StatusLibraryEntries{};
}

BOOL LM_PortValueNamesPort(const BYTE* value, DWORD size, LPCWSTR portName) {
  if (value == nullptr || portName == nullptr || size < kPortTextOffset + kPortEndUnitOffset + sizeof(WCHAR))
    return FALSE;
  DWORD first = 0;
  std::memcpy(&first, value, sizeof(first));
  if (first == 0) return FALSE;
  // The text is compared only within the value, and must end there.
  const DWORD units = (size - kPortTextOffset) / sizeof(WCHAR);
  const int nameLength = lstrlenW(portName);
  if (nameLength == 0 || static_cast<DWORD>(nameLength) > units) return FALSE;
  WCHAR text[kPortValueBytes / sizeof(WCHAR)];
  const DWORD copied = units < sizeof(text) / sizeof(WCHAR) ? units : sizeof(text) / sizeof(WCHAR);
  std::memcpy(text, value + kPortTextOffset, copied * sizeof(WCHAR));
  if (static_cast<DWORD>(nameLength) >= copied ||
      CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text, nameLength, portName, nameLength) !=
          CSTR_EQUAL)
    return FALSE;
  // The text must end with the name: "USB0010" does not name port "USB001".
  if (text[nameLength] != 0) return FALSE;
  WCHAR end = 0;
  std::memcpy(&end, value + kPortTextOffset + kPortEndUnitOffset, sizeof(end));
  return end == 0;
}

BOOL LM_ReadManagerPort(PrinterNode* node, LPCWSTR portName, BOOL* samePort, BOOL* anyPort) {
  *samePort = FALSE;
  if (anyPort != nullptr) *anyPort = FALSE;
  if (node == nullptr || node->manager == nullptr || node->entry.getPrinterStatusW == nullptr) return FALSE;
  BYTE value[kPortValueBytes] = {};
  DWORD size = 0;
  if (node->entry.getPrinterStatusW(node->manager, TEXT("Port"), value, sizeof(value), &size) != 0)
    return FALSE;
  *samePort = LM_PortValueNamesPort(value, sizeof(value), portName);
  if (anyPort != nullptr) {
    DWORD first = 0;
    std::memcpy(&first, value, sizeof(first));
    *anyPort = first != 0;
  }
  return TRUE;
}

BOOL LM_ReadTerminateManager(PrinterNode* node, BOOL* terminating) {
  *terminating = FALSE;
  if (node == nullptr || node->manager == nullptr || node->entry.getPrinterStatusA == nullptr) return FALSE;
  DWORD value = 0, size = 0;
  if (node->entry.getPrinterStatusA(node->manager, "TerminateManager", &value, sizeof(value), &size) != 0)
    return FALSE;
  *terminating = value != 0;
  return TRUE;
}

void LM_FreePrinterNode(PrinterNode* node, PortRecord* record) {
  if (node == nullptr || record == nullptr) return;
  LM_LockEnter(record);
  PrinterNode** link = &record->nodes;
  while (*link != nullptr && *link != node) link = &(*link)->next;
  if (*link == nullptr) {
    LM_LockLeave(record);
    return;
  }
  *link = node->next;
  // Nothing of the port may point at the node once it is gone.
  if (record->currentNode == node) record->currentNode = nullptr;
  for (JobEntry* job = record->queueHead; job != nullptr; job = job->next) {
    if (job->node == node) job->node = nullptr;
  }
  HANDLE thread = node->thread;
  node->thread = nullptr;
  const BOOL ownThread = node->threadId != 0 && node->threadId == GetCurrentThreadId();
  if (node->stopEvent != nullptr) SetEvent(node->stopEvent);
  if (thread != nullptr && !ownThread) {
    // The thread ends on its stop event without needing the port lock.
    const BOOL ended = WaitForSingleObject(thread, kNodeThreadWaitMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    thread = nullptr;
    if (!ended) {
      // It may still read the node: the block is left to the heap's end.
      LM_LockLeave(record);
      return;
    }
  }
  LM_FreeW(node->printerName);
  node->printerName = nullptr;
  LM_SetPortStatus(record, node, nullptr);
  if (node->printerReady != nullptr) CloseHandle(node->printerReady);
  if (node->stopEvent != nullptr) CloseHandle(node->stopEvent);
  if (node->printer != nullptr) ClosePrinter(node->printer);
  LM_ReleaseStatusLibrary(node);
  // A thread freeing its own node is still running: the port keeps its handle.
  if (thread != nullptr) LM_RetireThread(record, thread);
  LM_Free(node);
  LM_LockLeave(record);
}

void LM_FreePrinterNodes(PortRecord* record) {
  while (record->nodes != nullptr) LM_FreePrinterNode(record->nodes, record);
  record->currentNode = nullptr;
}
