// The port's printers as the spooler lists them: every local printer on this
// port whose driver names this language monitor, and the synchronisation
// that gives each a printer node and removes the nodes of printers that are
// gone.
#include <cstring>

#include "lm_helpers.h"
#include "printers/lm_printers.h"

namespace {

constexpr WCHAR kPpDefaultMonitor[] = TEXT("Tallyview Language Monitor for ZQ Lumora M5530");
constexpr DWORD kPpBidiAttribute = 0x800u;  // PRINTER_ATTRIBUTE_ENABLE_BIDI

// A spooler answer by the size protocol: the block (LM_Free) or null.
template <typename Query>
LPBYTE PpQuery(Query query, DWORD minimum, DWORD* size) {
  DWORD needed = 0;
  query(nullptr, 0, &needed);
  if (needed < minimum) return nullptr;
  auto* block = static_cast<LPBYTE>(LM_Alloc(needed));
  if (block == nullptr) return nullptr;
  if (!query(block, needed, &needed)) {
    LM_Free(block);
    return nullptr;
  }
  if (size != nullptr) *size = needed;
  return block;
}

// A printer's level-2 information and its driver's monitor name (heap copy,
// may be null), read through a handle opened for this and closed again.
LPBYTE PpReadPrinter(LPCWSTR name, DWORD* size, LPWSTR* monitor) {
  *monitor = nullptr;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr)) return nullptr;
  LPBYTE info = PpQuery(
      [&](LPBYTE out, DWORD bytes, DWORD* needed) { return GetPrinterW(printer, 2, out, bytes, needed); },
      sizeof(PRINTER_INFO_2W), size);
  LPBYTE driver = PpQuery(
      [&](LPBYTE out, DWORD bytes, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, 3, out, bytes, needed);
      },
      sizeof(DRIVER_INFO_3W), nullptr);
  ClosePrinter(printer);
  if (driver != nullptr) {
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(driver);
    if (d->pMonitorName != nullptr) *monitor = LM_DupStringW(d->pMonitorName);
    LM_Free(driver);
  }
  return info;
}

BOOL PpNonEmpty(LPCWSTR text) {
  return text != nullptr && text[0] != 0;
}

BOOL PpSameText(LPCWSTR a, LPCWSTR b) {
  return a != nullptr && b != nullptr && lstrcmpiW(a, b) == 0;
}

// A share path "\\server\name" never names a port of this machine.
BOOL PpIsSharePath(LPCWSTR port) {
  return port != nullptr && port[0] == TEXT('\\') && port[1] == TEXT('\\');
}

BOOL PpAppend(PortPrinterEntry*** tail, LPBYTE info, DWORD size) {
  auto* entry = static_cast<PortPrinterEntry*>(LM_Alloc(sizeof(PortPrinterEntry)));
  if (entry == nullptr) return FALSE;
  entry->info = info;
  entry->size = size;
  **tail = entry;
  *tail = &entry->next;
  return TRUE;
}

const PRINTER_INFO_2W* PpInfo(const PortPrinterEntry* entry) {
  return reinterpret_cast<const PRINTER_INFO_2W*>(entry->info);
}

}  // namespace

void LM_FreePortPrinters(PortPrinterEntry* list) {
  while (list != nullptr) {
    PortPrinterEntry* next = list->next;
    LM_Free(list->info);
    LM_Free(list);
    list = next;
  }
}

BOOL LM_FindPortPrinters(PortRecord* record, PortPrinterEntry** list) {
  *list = nullptr;
  if (record == nullptr) return FALSE;
  DWORD count = 0;
  LPBYTE printers = PpQuery(
      [&](LPBYTE out, DWORD bytes, DWORD* needed) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, out, bytes, needed, &count);
      },
      0, nullptr);
  // A world without printers answers a size of 0: an empty list, not a failure.
  if (printers == nullptr) {
    DWORD needed = 0;
    count = 0;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count) || needed != 0) return FALSE;
    return TRUE;
  }
  PortPrinterEntry** tail = list;
  LPWSTR reference = nullptr;
  LM_LockEnter(record);
  LPWSTR own = LM_DupStringW(record->printerName);
  LM_LockLeave(record);
  DWORD ownSize = 0;
  LPBYTE ownInfo = PpNonEmpty(own) ? PpReadPrinter(own, &ownSize, &reference) : nullptr;
  LPCWSTR monitor = kPpDefaultMonitor;
  if (ownInfo != nullptr) {
    monitor = reference != nullptr ? reference : TEXT("");
  } else {
    LM_FreeW(reference);
    reference = nullptr;
  }
  BOOL ownListed = FALSE;
  if (ownInfo != nullptr) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(ownInfo);
    if (PpSameText(info->pPortName, record->portName) && PpNonEmpty(info->pPrintProcessor)) {
      ownListed = PpAppend(&tail, ownInfo, ownSize);
    }
    if (!ownListed) LM_Free(ownInfo);
  }
  for (DWORD i = 0; i < count; ++i) {
    PRINTER_INFO_5W entry;
    std::memcpy(&entry, printers + i * sizeof(PRINTER_INFO_5W), sizeof(entry));
    if (!PpNonEmpty(entry.pPrinterName) || PpIsSharePath(entry.pPortName)) continue;
    if (ownInfo != nullptr && PpSameText(entry.pPrinterName, own)) continue;
    DWORD size = 0;
    LPWSTR driverMonitor = nullptr;
    LPBYTE info = PpReadPrinter(entry.pPrinterName, &size, &driverMonitor);
    BOOL kept = FALSE;
    if (info != nullptr) {
      const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info);
      const BOOL sameMonitor = lstrcmpiW(driverMonitor != nullptr ? driverMonitor : TEXT(""), monitor) == 0;
      if (PpSameText(p->pPortName, record->portName) && PpNonEmpty(p->pPrintProcessor) &&
          PpNonEmpty(p->pDriverName) && sameMonitor) {
        kept = PpAppend(&tail, info, size);
      }
    }
    if (!kept) LM_Free(info);
    LM_FreeW(driverMonitor);
  }
  LM_FreeW(reference);
  LM_FreeW(own);
  LM_Free(printers);
  return TRUE;
}

BOOL LM_RefreshPortPrinters(PortRecord* record) {
  if (record == nullptr) return TRUE;
  PortPrinterEntry* list = nullptr;
  // When the spooler cannot list its printers, the nodes stay as they are.
  if (!LM_FindPortPrinters(record, &list)) return TRUE;
  LM_LockEnter(record);
  for (PrinterNode* node = record->nodes; node != nullptr; node = node->next) node->flags &= ~LM_NODE_SEEN;
  for (PortPrinterEntry* entry = list; entry != nullptr; entry = entry->next) {
    const PRINTER_INFO_2W* info = PpInfo(entry);
    const BOOL bidi = (info->Attributes & kPpBidiAttribute) != 0;
    PrinterNode* node = LM_FindPrinterNode(info->pPrinterName, record);
    // A closing port links nobody new: its notification threads are ending.
    if (node == nullptr && !(record->state & LM_STATE_CLOSING))
      node = LM_LinkPrinterNode(info->pPrinterName, record, bidi);
    if (node == nullptr) continue;
    node->flags = bidi ? (node->flags & ~LM_NODE_NO_BIDI) : (node->flags | LM_NODE_NO_BIDI);
    node->flags |= LM_NODE_SEEN;
  }
  PrinterNode* next = nullptr;
  for (PrinterNode* node = record->nodes; node != nullptr; node = next) {
    next = node->next;
    if (!(node->flags & LM_NODE_SEEN)) LM_FreePrinterNode(node, record);
  }
  BOOL named = FALSE;
  for (PortPrinterEntry* entry = list; entry != nullptr && !named; entry = entry->next)
    named = PpSameText(PpInfo(entry)->pPrinterName, record->printerName);
  if (!named && list != nullptr) {
    LPWSTR first = LM_DupStringW(PpInfo(list)->pPrinterName);
    if (first != nullptr) {
      LM_FreeW(record->printerName);
      record->printerName = first;
    }
  }
  LM_LockLeave(record);
  LM_FreePortPrinters(list);
  return TRUE;
}
