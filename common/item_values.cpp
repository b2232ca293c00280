// Sizes and conversions of typed setting values, the settings-buffer helpers
// and the walk over the identifier table's ranges.
#include "item_values.h"

#include <cstring>

#include "item_table.h"
#include "le_bytes.h"
#include "settings_ids.h"

// nLength counts for text only. There -1 asks for the length to be measured, and any other value
// is returned as given, without looking at pValue.
INT ITEM_ValueSize(LPCVOID pValue, WORD wType, INT nLength) {
  switch (wType) {
    case DMA_TYPE_FONT:
      return static_cast<INT>(DMA_FONT_RECORD_SIZE);
    case DMA_TYPE_TEXT:
      if (nLength != -1) return nLength;
      if (pValue == nullptr) return 0;
      // UTF-16 units are two bytes each and the terminator adds two more, so "AB" gives 2 * 2 + 2
      // = 6.
      return 2 * lstrlenW(static_cast<LPCWSTR>(pValue)) + 2;
    default:
      return static_cast<INT>(SETID_TypeWidth(wType));
  }
}

DWORD ITEM_ValueAsDword(LPCVOID pValue, WORD wType) {
  if (pValue == nullptr) return 0;
  const BYTE* bytes = static_cast<const BYTE*>(pValue);
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      return LE_ReadDword(bytes);
    case DMA_TYPE_SHORT:
      // The steps through SHORT and INT carry the sign into the upper half: bytes FE FF read as
      // 0xFFFE, become -2 and return as 0xFFFFFFFE.
      return static_cast<DWORD>(static_cast<INT>(static_cast<SHORT>(LE_ReadWord(bytes))));
    case DMA_TYPE_WORD:
      return LE_ReadWord(bytes);
    case DMA_TYPE_BYTE:
      return bytes[0];
    default:
      return 0;
  }
}

INT ITEM_ValueAsInt(LPCVOID pValue, WORD wType) {
  return static_cast<INT>(ITEM_ValueAsDword(pValue, wType));
}

SHORT ITEM_ValueAsShort(LPCVOID pValue, WORD wType) {
  if (pValue == nullptr) return 0;
  const BYTE* bytes = static_cast<const BYTE*>(pValue);
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      // The low half comes first in memory, so two bytes serve the 32-bit types as well:
      // 0x00012345 gives 0x2345.
      return static_cast<SHORT>(LE_ReadWord(bytes));
    case DMA_TYPE_BYTE:
      return bytes[0];
    default:
      return 0;
  }
}

INT ITEM_LoadValueWord(WORD wType, ULONG_PTR* pWord, LPCVOID pValue) {
  if (pWord == nullptr || pValue == nullptr) return 0;
  // Only the pointer is stored, so the text must outlive the word.
  if (wType == DMA_TYPE_TEXT) {
    *pWord = reinterpret_cast<ULONG_PTR>(pValue);
    return 1;
  }
  const DWORD width = SETID_TypeWidth(wType);
  // A font record is larger than the word, and copying it would overrun the local bytes.
  if (width == 0 || wType == DMA_TYPE_FONT) return 0;
  // The word keeps its bytes above the low 32 bits, as the data manager's
  // reads do; the value lands in its low bytes in memory order.
  BYTE bytes[sizeof(ULONG_PTR)];
  std::memcpy(bytes, pWord, sizeof(bytes));
  // Without this a narrow value would keep old neighbours: a 64-bit word 0x1122334455667788 loaded
  // with the byte 5 becomes 0x1122334400000005.
  std::memset(bytes, 0, 4);
  std::memcpy(bytes, pValue, width);
  std::memcpy(pWord, bytes, sizeof(bytes));
  return 1;
}

DWORD ITEM_GetSettingsBufferSize(WORD wKind) {
  return wKind == ITEM_BUFFER_DEVMODE ? DMA_DEVMODE_SIZE : DMA_SETTINGS_BUFFER_SIZE;
}

LPVOID ITEM_AllocSettingsBuffer(WORD wKind) {
  return GlobalAlloc(GPTR, ITEM_GetSettingsBufferSize(wKind));
}

void ITEM_CopySettingsBuffer(LPVOID pDestination, LPCVOID pSource, WORD wKind) {
  if (pDestination == nullptr || pSource == nullptr) return;
  // memmove allows the two buffers to overlap.
  std::memmove(pDestination, pSource, ITEM_GetSettingsBufferSize(wKind));
}

void ITEM_ClearSettingsBuffer(LPVOID pBuffer, WORD wKind) {
  if (pBuffer == nullptr) return;
  std::memset(pBuffer, 0, ITEM_GetSettingsBufferSize(wKind));
}

// The block handed out is the shared table's own entry, not a copy, so the caller must not free
// it.
INT ITEM_GetIdRangeBlock(WORD wRange, const DmaIdRange** ppBlock) {
  if (ppBlock == nullptr || wRange >= DMA_ID_RANGE_COUNT) return 0;
  *ppBlock = &g_DmaIdRanges[wRange];
  return 1;
}

WORD ITEM_GetIdRangeEntryId(WORD wRange, WORD wEntry) {
  if (wRange >= DMA_ID_RANGE_COUNT) return 0;
  const DmaIdRange& range = g_DmaIdRanges[wRange];
  // An id of 0 ends the list and is its only length mark, so the walk must pass each entry; a
  // wEntry beyond the end stops there and gives 0.
  for (WORD i = 0; range.pEntries[i].wId != 0; ++i) {
    if (i == wEntry) return range.pEntries[i].wId;
  }
  return 0;
}

INT ITEM_CopyExtensionBlock(LPVOID pTargetSettings, LPCVOID pSourceSettings) {
  if (pTargetSettings == nullptr || pSourceSettings == nullptr) return 0;
  // Both buffers must be whole settings buffers, since one allocated as ITEM_BUFFER_DEVMODE ends
  // where this copy starts.
  std::memcpy(static_cast<BYTE*>(pTargetSettings) + DMA_DEVMODE_SIZE,
              static_cast<const BYTE*>(pSourceSettings) + DMA_DEVMODE_SIZE, DMA_EXTENSION_SIZE);
  return 1;
}
