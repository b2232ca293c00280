// The printers that print on a port: the model table that decides which
// printers the monitor follows, reading a printer's driver from the spooler's
// registry, and finding or creating a port's printer node. A node is created
// for every printer of a model in the table; it keeps its own spooler printer
// handle so the port's job queue can mark its jobs.
#include <cstring>

#include "langmon.h"
#include "lm_port_status.h"

namespace {

constexpr WCHAR kPrintersKey[] = TEXT("System\\CurrentControlSet\\control\\Print\\Printers");
constexpr DWORD kDriverValueBytes = 512;  // "Printer Driver" is read into this many bytes
constexpr DWORD kPrinterKeyChars = 520;

struct ModelRow {
  const char* modelText;  // compared with the device identifier's MDL
  DWORD modelTextBytes;
  LPCWSTR driverName;  // compared with the printer's "Printer Driver"
  DWORD driverNameChars;
  DWORD maskLow;
  DWORD maskHigh;
};

constexpr ModelRow kModelRows[] = {
    {"Lumora M5530", 12, TEXT("ZQ Lumora M5530 PS"), 18, LM_THIS_MODEL_LOW, LM_THIS_MODEL_HIGH},
    {"Lumora M5530", 12, TEXT("ZQ Lumora M5530 PCL 6"), 21, LM_THIS_MODEL_LOW, LM_THIS_MODEL_HIGH},
    {nullptr, 0, nullptr, 0, 0, 0},
};

// Whether a driver name read from the registry (terminated or not within its
// buffer) equals a row's driver name exactly.
BOOL DriverNameMatches(const WCHAR* value, DWORD valueChars, const ModelRow& row) {
  if (row.driverNameChars > valueChars) return FALSE;
  if (std::memcmp(value, row.driverName, row.driverNameChars * sizeof(WCHAR)) != 0) return FALSE;
  return row.driverNameChars == valueChars || value[row.driverNameChars] == 0;
}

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
  for (const ModelRow* row = kModelRows; row->driverName != nullptr; ++row) {
    if (DriverNameMatches(value, valueChars, *row)) {
      LM_SetModelMask(&node->modelMaskLow, &node->modelMaskHigh, row->maskLow, row->maskHigh);
      return TRUE;
    }
  }
  return FALSE;
}

PrinterNode* LM_FindPrinterNode(LPCWSTR printerName, PortRecord* record) {
  if (printerName == nullptr || record == nullptr) return nullptr;
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) {
    if (node->printerName != nullptr && lstrcmpW(node->printerName, printerName) == 0) return node;
  }
  return nullptr;
}

PrinterNode* LM_CreatePrinterNode(LPCWSTR printerName, PortRecord* record) {
  if (printerName == nullptr || record == nullptr) return nullptr;
  if ((record->kind & LM_KIND_SHARE) || (record->state & LM_STATE_TERMINATE)) return nullptr;
  PrinterNode* node = static_cast<PrinterNode*>(LM_Alloc(sizeof(PrinterNode)));
  if (node == nullptr) return nullptr;
  if (!LM_ReadDriverModelMask(printerName, node)) {
    LM_Free(node);
    return nullptr;
  }
  node->printerName = LM_DupStringW(printerName);
  node->printerReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (node->printerName == nullptr || node->printerReady == nullptr) {
    if (node->printerReady != nullptr) CloseHandle(node->printerReady);
    LM_FreeW(node->printerName);
    LM_Free(node);
    return nullptr;
  }
  PrinterNode** tail = &record->nodes;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = node;
  // A printer that cannot be opened keeps a node: its jobs are still tracked,
  // only their marks through the node's handle are left out.
  if (!OpenPrinterW(const_cast<LPWSTR>(node->printerName), &node->printer, nullptr)) node->printer = nullptr;
  SetEvent(node->printerReady);
  return node;
}

PrinterNode* LM_LinkPrinterNode(PortRecord* record, LPCWSTR printerName) {
  PrinterNode* node = LM_FindPrinterNode(printerName, record);
  if (node == nullptr) node = LM_CreatePrinterNode(printerName, record);
  record->currentNode = node;
  return node;
}

BOOL LM_NodeLinked(const PrinterNode* node) {
  return node != nullptr && node->manager != nullptr;
}
