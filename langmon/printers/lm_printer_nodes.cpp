// The printers that print on a port: reading a printer's driver from the
// spooler's registry for the model table (lm_model_table.cpp), and finding,
// linking and relinking a port's printer nodes. A node is created for every
// printer of a model in the table; it keeps its own
// spooler printer handle so the port's job queue can mark its jobs, and it is
// linked to the status-monitor application (a manager and a notification
// thread) when the application monitors the printer on this port.
#include <cstring>

#include "lm_helpers.h"
#include "lm_model_table.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace {

constexpr WCHAR kPrintersKey[] = TEXT("System\\CurrentControlSet\\control\\Print\\Printers");
constexpr DWORD kDriverValueBytes = 512;  // "Printer Driver" is read into this many bytes
constexpr DWORD kPrinterKeyChars = 520;

}  // namespace

BOOL LM_ReadDriverModelMask(LPCWSTR printerName, PrinterNode* node) {
  if (printerName == nullptr || node == nullptr) return FALSE;
  const int nameChars = lstrlenW(printerName);
  if (nameChars <= 0 || static_cast<DWORD>(nameChars) >= kPrinterKeyChars) return FALSE;
  // The spooler keeps a printer under its name with every "\" turned into ",".
  WCHAR keyName[kPrinterKeyChars];
  for (int i = 0; i <= nameChars; ++i) keyName[i] = printerName[i] == TEXT('\\') ? TEXT(',') : printerName[i];
  HKEY printers = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, &printers) != ERROR_SUCCESS) return FALSE;
  HKEY printer = nullptr;
  const LONG opened = RegOpenKeyExW(printers, keyName, 0, KEY_READ, &printer);
  RegCloseKey(printers);
  if (opened != ERROR_SUCCESS) return FALSE;
  WCHAR value[kDriverValueBytes / sizeof(WCHAR)] = {};
  DWORD type = 0, size = sizeof(value);
  const LONG read = RegQueryValueExW(printer, TEXT("Printer Driver"), nullptr, &type, reinterpret_cast<LPBYTE>(value),
                                     &size);
  RegCloseKey(printer);
  if (read != ERROR_SUCCESS || type != REG_SZ) return FALSE;
  const DWORD valueChars = (size > sizeof(value) ? sizeof(value) : size) / sizeof(WCHAR);
  DWORD maskLow = 0, maskHigh = 0;
  if (!LM_FindModelByDriver(value, valueChars, &maskLow, &maskHigh)) return FALSE;
  LM_SetModelMask(&node->modelMaskLow, &node->modelMaskHigh, maskLow, maskHigh);
  return TRUE;
}

PrinterNode* LM_FindPrinterNode(LPCWSTR printerName, PortRecord* record) {
  if (printerName == nullptr || record == nullptr) return nullptr;
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
    if (node->printerName != nullptr && lstrcmpW(node->printerName, printerName) == 0) return node;
  }
  return nullptr;
}

namespace {

// Appends the node to the port's list and opens its own spooler handle,
// telling whoever waits for the handle once it is there. A printer that
// cannot be opened keeps its node: its jobs are still tracked, only their
// marks through the node's handle are left out. FALSE: no event, nothing done.
BOOL AppendWithPrinterHandle(PrinterNode* node, PortRecord* record) {
  node->printerReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (node->printerReady == nullptr) return FALSE;
  PrinterNode** tail = &record->nodes;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = node;
  if (!OpenPrinterW(node->printerName, &node->printer, nullptr)) node->printer = nullptr;
  SetEvent(node->printerReady);
  return TRUE;
}

// Whether the application keeps the printer on this port and goes on serving
// it; when it is terminating the manager, the port's terminate flag is set.
BOOL ApplicationKeepsPrinter(PrinterNode* node, PortRecord* record) {
  BOOL samePort = FALSE, terminating = FALSE;
  const BOOL portRead = LM_ReadManagerPort(node, record->portName, &samePort);
  const BOOL terminateRead = LM_ReadTerminateManager(node, &terminating);
  if (terminating) record->state |= LM_STATE_TERMINATE;
  return portRead && terminateRead && !terminating && samePort;
}

// The link of a node that has a manager: the initial push when asked, the
// stop event and notification thread, and the port status set afresh.
void ActivateLink(PortRecord* record, PrinterNode* node, BOOL push) {
  if (push) LM_PushAllToPrinter(record, node);
  node->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (node->stopEvent != nullptr) LM_StartNotificationThread(record, node);
  node->lastPortStatus = 0;
  LM_PublishPortStatus(record);
}

void FreeUnlistedNode(PrinterNode* node) {
  LM_ReleaseStatusLibrary(node);
  LM_FreeW(node->printerName);
  LM_Free(node);
}

}  // namespace

PrinterNode* LM_LinkPrinterNode(LPCWSTR printerName, PortRecord* record, BOOL pushAtLink) {
  if (printerName == nullptr || record == nullptr) return nullptr;
  LM_LockEnter(record);
  if ((record->kind & LM_KIND_SHARE) || (record->state & LM_STATE_TERMINATE)) {
    LM_LockLeave(record);
    return nullptr;
  }
  auto* node = static_cast<PrinterNode*>(LM_Alloc(sizeof(PrinterNode)));
  if (node != nullptr && !LM_ReadDriverModelMask(printerName, node)) {
    LM_Free(node);
    node = nullptr;
  }
  if (node != nullptr) node->printerName = LM_DupStringW(printerName);
  if (node != nullptr && node->printerName == nullptr) {
    LM_Free(node);
    node = nullptr;
  }
  if (node == nullptr) {
    LM_LockLeave(record);
    return nullptr;
  }
  if (LM_IsMonitoredPrinter(printerName)) LM_LoadStatusLibrary(node);
  if (!LM_OpenStatusManager(node)) {
    // Not linked: the node follows the printer's jobs and pushes nothing.
    if (!AppendWithPrinterHandle(node, record)) {
      FreeUnlistedNode(node);
      node = nullptr;
    }
    LM_LockLeave(record);
    return node;
  }
  if (!ApplicationKeepsPrinter(node, record) || !AppendWithPrinterHandle(node, record)) {
    FreeUnlistedNode(node);
    LM_LockLeave(record);
    return nullptr;
  }
  ActivateLink(record, node, pushAtLink);
  LM_LockLeave(record);
  return node;
}

void LM_RelinkPrinterNodes(PortRecord* record) {
  if (record == nullptr || (record->kind & LM_KIND_SHARE)) return;
  LM_LockEnter(record);
  PrinterNode* next = nullptr;
  for (PrinterNode* node = record->nodes; node != nullptr; node = next) {
    next = node->next;
    if (record->state & LM_STATE_TERMINATE) break;
    if (node->manager != nullptr) continue;
    if (node->library == nullptr && LM_IsMonitoredPrinter(node->printerName) && !LM_LoadStatusLibrary(node))
      continue;
    if (node->entry.getPrinterStatusA == nullptr || !LM_OpenStatusManager(node)) continue;
    if (!ApplicationKeepsPrinter(node, record)) {
      LM_FreePrinterNode(node, record);
      continue;
    }
    ActivateLink(record, node, TRUE);
  }
  LM_LockLeave(record);
}

