// Values through the language monitor: printer data whose name is "LM_" and
// the value's name, the input-tray table behind the tray keys with its media
// keywords, and which printers the monitor answers for.
#include <windows.h>

#include <winspool.h>

#include <cstring>

#include "device/device_values.h"
#include "le_bytes.h"
#include "utilities.h"

namespace {

// Tray keys answered from the input-tray table.
enum class TrayKey { kCount, kIndex, kDirection, kDimFeed, kDimXFeed, kMediaType };

// Each key with the entry word it answers (none for the count).
struct TrayKeyRow {
  LPCWSTR pszName;
  TrayKey key;
  DWORD InputTrayEntry::*pField;
};

const TrayKeyRow kTrayKeys[] = {
    {TEXT("NumberOfInputTray"), TrayKey::kCount, nullptr},
    {TEXT("InputTrayIndex"), TrayKey::kIndex, &InputTrayEntry::dwTrayNumber},
    {TEXT("InputTrayMediaDirection"), TrayKey::kDirection, &InputTrayEntry::dwMediaDirection},
    {TEXT("InputTrayMediaDimFeedDirChosen"), TrayKey::kDimFeed, &InputTrayEntry::dwDimFeed},
    {TEXT("InputTrayMediaDimXFeedDirChosen"), TrayKey::kDimXFeed, &InputTrayEntry::dwDimXFeed},
    {TEXT("InputTrayMediaType"), TrayKey::kMediaType, &InputTrayEntry::dwMediaType},
};

// Media type codes (compared by their low 16 bits) and their keywords.
struct MediaKeywordRow {
  WORD wCode;
  LPCWSTR pszKeyword;
};

const MediaKeywordRow kMediaKeywords[] = {
    {0, TEXT("Anything")},         {1, TEXT("stationery")},
    {17, TEXT("stationery(reverse)")}, {8, TEXT("fineQuality")},
    {24, TEXT("fineQuality(reverse)")}, {6, TEXT("recycled")},
    {22, TEXT("recycled(reverse)")},   {4, TEXT("heavyWeight")},
    {20, TEXT("heavyWeight(reverse)")}, {10, TEXT("heavyWeight2")},
    {26, TEXT("heavyWeight2(reverse)")}, {7, TEXT("coated")},
    {23, TEXT("coated(reverse)")},     {11, TEXT("coated2")},
    {27, TEXT("coated2(reverse)")},    {12, TEXT("coated3")},
    {28, TEXT("coated3(reverse)")},    {2, TEXT("dummy")},
    {3, TEXT("labels")},               {15, TEXT("envelope")},
    {14, TEXT("postcard")},            {30, TEXT("postcard(reverse)")},
};

constexpr LPCWSTR kMonitorPrefix = TEXT("LM_");
constexpr LPCWSTR kTrayTableName = TEXT("LM_InputTray");
constexpr DWORD kTrayEntryBytes = sizeof(InputTrayEntry);
// The tray index is 16 bits: a larger table could never be asked about all
// of its trays, and its size would only make the allocation fail.
constexpr DWORD kTrayTableMaxBytes = DEVOPT_TRAY_TABLE_HEAD_BYTES + kTrayEntryBytes * 0x10000;

BOOL DevoptEqual(LPCWSTR a, LPCWSTR b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

BOOL DevoptStartsWith(LPCWSTR text, LPCWSTR prefix) {
  for (; *prefix != 0; ++text, ++prefix) {
    if (*text != *prefix) return FALSE;
  }
  return TRUE;
}

const TrayKeyRow* DevoptFindTrayKey(LPCWSTR pszName) {
  for (const TrayKeyRow& row : kTrayKeys) {
    if (DevoptEqual(pszName, row.pszName)) return &row;
  }
  return nullptr;
}

LPCWSTR DevoptMediaKeyword(DWORD dwCode) {
  const WORD code = LOWORD(dwCode);
  for (const MediaKeywordRow& row : kMediaKeywords) {
    if (row.wCode == code) return row.pszKeyword;
  }
  return kMediaKeywords[0].pszKeyword;
}

// Asks the spooler for a value of the printer into `cbSize` bytes; the size
// the answer came with. The monitor answers its values with FALSE all the
// same, so only the size tells.
DWORD DevoptAskPrinterData(HANDLE hPrinter, LPCWSTR pszName, LPBYTE pBuffer, DWORD cbSize) {
  DWORD type = 0;
  DWORD needed = 0;
  GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pszName), &type, pBuffer, cbSize, &needed);
  return needed;
}

// A monitor text: 2 to 512 bytes of whole characters, terminated within the
// caller's buffer.
BOOL DevoptReadMonitorText(HANDLE hPrinter, LPCWSTR pszName, LPWSTR pszOut) {
  BYTE buffer[DEVOPT_TEXT_BYTES] = {};
  const DWORD got = DevoptAskPrinterData(hPrinter, pszName, buffer, sizeof buffer);
  if (got < sizeof(WCHAR) || got > sizeof buffer || got % sizeof(WCHAR) != 0) return FALSE;
  const DWORD chars = got / sizeof(WCHAR);
  const DWORD end = chars < DEVOPT_TEXT_BYTES / sizeof(WCHAR) ? chars : chars - 1;
  std::memcpy(pszOut, buffer, end * sizeof(WCHAR));
  pszOut[end] = 0;
  return TRUE;
}

}  // namespace

BOOL DEVOPT_MakeMonitorValueName(LPCWSTR pszName, LPWSTR* ppszOut) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pszName == nullptr) return FALSE;
  const INT chars = lstrlenW(kMonitorPrefix) + lstrlenW(pszName) + 1;
  auto* out = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
  if (out == nullptr) return FALSE;
  lstrcpyW(out, kMonitorPrefix);
  lstrcatW(out, pszName);
  *ppszOut = out;
  return TRUE;
}

BOOL DEVOPT_GetMonitorValue(WORD wType, HANDLE hPrinter, LPCWSTR pszName, WORD wIndex, LPVOID pOut) {
  if (hPrinter == nullptr || pszName == nullptr || pOut == nullptr) return FALSE;
  if (DevoptFindTrayKey(pszName) != nullptr)
    return DEVOPT_GetTrayTableValue(hPrinter, pszName, wType, wIndex, pOut);
  LPWSTR name = nullptr;
  if (!DEVOPT_MakeMonitorValueName(pszName, &name)) return FALSE;
  BOOL read = FALSE;
  BYTE number[sizeof(DWORD)] = {};
  switch (wType) {
    case DEVOPT_TYPE_BOOLEAN:
      read = DevoptAskPrinterData(hPrinter, name, number, sizeof(WORD)) == sizeof(WORD);
      if (read) std::memcpy(pOut, number, sizeof(WORD));
      break;
    case DEVOPT_TYPE_INTEGER:
    case DEVOPT_TYPE_UINTEGER:
      read = DevoptAskPrinterData(hPrinter, name, number, sizeof(DWORD)) == sizeof(DWORD);
      if (read) std::memcpy(pOut, number, sizeof(DWORD));
      break;
    case DEVOPT_TYPE_TEXT:
      read = DevoptReadMonitorText(hPrinter, name, static_cast<LPWSTR>(pOut));
      break;
    default:
      break;
  }
  GlobalFree(name);
  return read;
}

BOOL DEVOPT_ReadInputTrayTable(HANDLE hPrinter, InputTrayTable* pTable) {
  if (pTable == nullptr) return FALSE;
  *pTable = InputTrayTable{};
  if (hPrinter == nullptr) return FALSE;
  const DWORD asked = DevoptAskPrinterData(hPrinter, kTrayTableName, nullptr, 0);
  if (asked < DEVOPT_TRAY_TABLE_HEAD_BYTES || asked > kTrayTableMaxBytes) return FALSE;
  auto* bytes = static_cast<LPBYTE>(GlobalAlloc(GPTR, asked));
  if (bytes == nullptr) return FALSE;
  BOOL kept = FALSE;
  const DWORD got = DevoptAskPrinterData(hPrinter, kTrayTableName, bytes, asked);
  const INT count = static_cast<INT>(LE_ReadDword(bytes));
  // A count of -1 marks device information that is not valid; a count the
  // bytes read do not hold would send the tray keys past them.
  if (got == asked && count >= 0 &&
      static_cast<ULONGLONG>(count) * kTrayEntryBytes + DEVOPT_TRAY_TABLE_HEAD_BYTES <= got) {
    InputTrayEntry* entries = nullptr;
    if (count > 0)
      entries = static_cast<InputTrayEntry*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * kTrayEntryBytes));
    if (count == 0 || entries != nullptr) {
      for (INT n = 0; n < count; ++n) {
        const BYTE* at = bytes + DEVOPT_TRAY_TABLE_HEAD_BYTES + static_cast<SIZE_T>(n) * kTrayEntryBytes;
        DWORD words[8];
        for (INT w = 0; w < 8; ++w) words[w] = LE_ReadDword(at + w * sizeof(DWORD));
        entries[n] = InputTrayEntry{words[0], words[1], words[2], words[3],
                                    words[4], words[5], words[6], words[7]};
      }
      pTable->nCount = count;
      pTable->pEntries = entries;
      kept = TRUE;
    }
  }
  GlobalFree(bytes);
  return kept;
}

void DEVOPT_FreeInputTrayTable(InputTrayTable* pTable) {
  if (pTable == nullptr) return;
  if (pTable->pEntries != nullptr) GlobalFree(pTable->pEntries);
  *pTable = InputTrayTable{};
}

BOOL DEVOPT_GetTrayTableValue(HANDLE hPrinter, LPCWSTR pszKey, WORD wType, WORD wIndex, LPVOID pOut) {
  if (pszKey == nullptr || pOut == nullptr) return FALSE;
  const TrayKeyRow* row = DevoptFindTrayKey(pszKey);
  if (row == nullptr) return FALSE;
  const WORD expected = row->key == TrayKey::kMediaType ? DEVOPT_TYPE_TEXT : DEVOPT_TYPE_INTEGER;
  if (wType != expected) return FALSE;
  InputTrayTable table{};
  if (!DEVOPT_ReadInputTrayTable(hPrinter, &table)) return FALSE;
  BOOL read = FALSE;
  if (row->key == TrayKey::kCount) {
    // The count answers for any index up to it.
    if (wIndex <= table.nCount) {
      const INT count = table.nCount;
      std::memcpy(pOut, &count, sizeof count);
      read = TRUE;
    }
  } else if (wIndex < table.nCount) {
    const DWORD word = table.pEntries[wIndex].*(row->pField);
    if (row->key == TrayKey::kMediaType) {
      lstrcpyW(static_cast<LPWSTR>(pOut), DevoptMediaKeyword(word));
    } else {
      std::memcpy(pOut, &word, sizeof word);
    }
    read = TRUE;
  }
  DEVOPT_FreeInputTrayTable(&table);
  return read;
}

BOOL DEVOPT_IsBidiLocalPort(ModelDatabase* pModel, const PRINTER_INFO_2W* pInfo) {
  if (pInfo == nullptr || pInfo->pPortName == nullptr) return FALSE;
  LPCWSTR port = pInfo->pPortName;
  const BOOL local = DevoptEqual(port, TEXT("LPT1:")) || DevoptEqual(port, TEXT("LPT2:")) ||
                     DevoptEqual(port, TEXT("LPT3:")) || DevoptStartsWith(port, TEXT("USB")) ||
                     (DevoptStartsWith(port, TEXT("ZQUSB")) && pModel != nullptr &&
                      DDD_HasCapability(pModel, DEVOPT_CAP_ZQUSB_LOCAL));
  return local && (pInfo->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
}

BOOL DEVOPT_IsBidiLocalPrinter(HANDLE hPrinter, ModelDatabase* pModel) {
  if (hPrinter == nullptr) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return FALSE;
  const BOOL bidi = DEVOPT_IsBidiLocalPort(pModel, info);
  UTIL_FreeIfSet(info);
  return bidi;
}
