// The settings dump of the trace log: settings of a settings buffer and
// printer settings, read through the data-manager client, one line each. It
// sits above the log's core, which knows nothing of settings.
#include <windows.h>

#include <cstring>

#include "dm_client.h"
#include "settings_ids.h"
#include "trace_internal.h"
#include "trace_log.h"

namespace {


// Writes one line of a settings dump.
void DumpOneSetting(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // Identifier 0 and settings the client cannot answer leave no line, so gaps in the dumped
  // numbers are normal.
  if (wFuncID == 0 || DMAC_GetValue(wFuncID, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK)
    return;
  WCHAR line[kTraceLineCapacity] = {};
  // Tested before the type is looked at, so no branch of the switch can format a secret value.
  if (TraceIsSecretSetting(wFuncID)) {
    wsprintfW(line, TEXT("[0x%04x] = [***]"), wFuncID);
    TraceWriteText(line);
    return;
  }
  const DWORD low = static_cast<DWORD>(value);
  switch (type) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_INT:
      wsprintfW(line, TEXT("[0x%04x] = [%d]"), wFuncID, static_cast<INT>(low));
      break;
    case DMA_TYPE_SHORT:
      // The low word is sign-extended: 0xFFFF prints as -1, while the DMA_TYPE_WORD branch prints
      // the same bits as 0xffff.
      wsprintfW(line, TEXT("[0x%04x] = [%d]"), wFuncID, static_cast<INT>(static_cast<SHORT>(low & 0xFFFF)));
      break;
    case DMA_TYPE_WORD:
      wsprintfW(line, TEXT("[0x%04x] = [0x%02x]"), wFuncID, low & 0xFFFF);
      break;
    case DMA_TYPE_LONG:
      wsprintfW(line, TEXT("[0x%04x] = [%ld]"), wFuncID, static_cast<LONG>(low));
      break;
    case DMA_TYPE_DWORD:
      wsprintfW(line, TEXT("[0x%04x] = [0x%04x]"), wFuncID, low);
      break;
    case DMA_TYPE_TEXT: {
      // For a text, value is the address of its first character, not a number.
      WCHAR text[TRACE_MAX_LINE + 1] = {};
      TraceCopySettingText(value, size, text);
      wsprintfW(line, TEXT("[0x%04x] = [%s]"), wFuncID, text);
      break;
    }
    case DMA_TYPE_BYTE:
      wsprintfW(line, TEXT("[0x%04x] = [0x%x]"), wFuncID, low & 0xFF);
      break;
    default:
      lstrcpynW(line, TEXT("???"), kTraceLineCapacity);
      break;
  }
  TraceWriteText(line);
}

}  // namespace

// ---- shared with the roles ---------------------------------------------------

BOOL TraceIsSecretSetting(WORD wFuncID) {
  // Both setting dumps ask this list. Of its numbers only 436 lies in a range TRACE_DumpItems
  // walks; the others reach that dump through the identifier list.
  static const WORD kSecret[] = {436, 5130, 1858, 5159, 5160, 5161, 5175, 5181, 5182, 5185};
  for (WORD id : kSecret) {
    if (id == wFuncID) return TRUE;
  }
  return FALSE;
}

// cbField counts bytes: a field of 64 gives at most 32 characters. The copy ends at a zero, at the
// field's end or after TRACE_MAX_LINE characters, so pszOut needs room for one more. A null
// address gives an empty text.
void TraceCopySettingText(ULONG_PTR address, INT cbField, LPWSTR pszOut) {
  // A text of the private part may start at an odd offset of its buffer:
  // read it byte-wise.
  const auto* source = reinterpret_cast<const BYTE*>(address);
  const int capacity = cbField / static_cast<INT>(sizeof(WCHAR));
  int n = 0;
  for (; source != nullptr && n < capacity && n < TRACE_MAX_LINE; ++n) {
    WCHAR c = 0;
    std::memcpy(&c, source + n * sizeof(WCHAR), sizeof c);
    if (c == 0) break;
    pszOut[n] = c;
  }
  pszOut[n] = 0;
}

BOOL TRACE_DumpItems(DWORD dwCategory, LPCWSTR pszTitle, LPVOID pSettings, LPVOID pPrinterSettings) {
  if ((pSettings == nullptr && pPrinterSettings == nullptr) || !TraceIsOn(0)) return FALSE;
  WORD ids[TRACE_MAX_IDS] = {};
  DWORD flags = 0;
  const int cIds = TraceCopyIdentifiers(ids, &flags);
  // A list of identifiers is enough for a dump, even with both range bits clear.
  if ((flags & (TRACE_PUBLIC_ITEMS | TRACE_PRIVATE_ITEMS)) == 0 && cIds == 0) return FALSE;
  // Without category bits every caller is admitted; otherwise one shared bit is enough.
  // TRACE_CAT_MERGE (0x30000) thus passes with 0x10000 or 0x20000 set, but not with 0x40000 alone.
  if ((flags & TRACE_CATEGORIES) != 0 && (dwCategory & flags & TRACE_CATEGORIES) == 0) return FALSE;

  WCHAR rule[70] = {};
  for (int i = 0; i < 69; ++i) rule[i] = TEXT('-');
  if (pszTitle != nullptr) TraceWriteComposed(TEXT(""), pszTitle, TEXT(""));
  TraceWriteText(rule);
  if ((flags & TRACE_PUBLIC_ITEMS) != 0) {
    for (WORD id = 1; id <= 25; ++id) DumpOneSetting(id, pSettings, pPrinterSettings);
  }
  if ((flags & TRACE_PRIVATE_ITEMS) != 0) {
    for (WORD id = 257; id <= 470; ++id) DumpOneSetting(id, pSettings, pPrinterSettings);
  }
  // The list is not compared with the ranges above: a listed 300 is written a second time when
  // 0x20 is set.
  for (int i = 0; i < cIds; ++i) DumpOneSetting(ids[i], pSettings, pPrinterSettings);
  TraceWriteText(rule);
  return TRUE;
}
