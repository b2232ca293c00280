// Typed reads and writes of single settings for the document events, and the
// settings more than one event reads.
#pragma once

#include <windows.h>

#include "dm_client.h"
#include "item_values.h"
#include "settings_ids.h"

constexpr WORD DOCEV_SET_USER_MARGINS = 387;      // byte: the creation-time margins are sent
constexpr WORD DOCEV_SET_PER_USER_MARGINS = 463;  // byte: the user's own margins come first

// Reads a numeric setting (printer settings may be null for the device-mode
// part); FALSE when it cannot be read or is a text.
inline BOOL DOCEV_ReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return FALSE;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return FALSE;
  *pnValue = ITEM_ValueAsInt(&value, type);
  return TRUE;
}

// Writes a number in the setting's own type and size.
inline BOOL DOCEV_WriteNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT nValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &current) != DMA_OK) return FALSE;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) return FALSE;
  const DWORD bits = static_cast<DWORD>(nValue);
  return DMAC_SetValue(wId, pSettings, pPrinterSettings, type, ITEM_ValueSize(&bits, type, -1), &bits) == DMA_OK;
}
