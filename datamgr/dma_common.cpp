// The steps the DMA_ functions share.
#include <cstring>

#include "dma_internal.h"
#include "le_bytes.h"
#include "old_item_map.h"
#include "value_access.h"

namespace {

// The settings of the public identifiers 0x9001-0x9008, stored scrambled.
constexpr WORD kScrambledSettings[] = {5159, 5160, 5161, 5175, 1858, 5181, 5182, 5185};
// The table is indexed by public identifier minus 0x9001, so its order is the mapping and it needs
// exactly 0x9008 - 0x9001 + 1 = 8 entries.
static_assert(sizeof(kScrambledSettings) / sizeof(kScrambledSettings[0]) ==
              DMA_PUBLIC_SCRAMBLED_LAST - DMA_PUBLIC_SCRAMBLED_FIRST + 1);

BYTE* BlockBase(const DmaContext* pContext, WORD wBlock) {
  BYTE* settings = static_cast<BYTE*>(pContext->pSettings);
  switch (wBlock) {
    case DMA_BLOCK_DEVMODE:
      return settings;
    case DMA_BLOCK_EXTENSION:
      // Tested for null first, because adding the offset to a null pointer would give an address
      // that passes the null test in DMX_Locate.
      return settings != nullptr ? settings + DM_DEVMODE_SIZE : nullptr;
    default:
      return static_cast<BYTE*>(pContext->pPrinterSettings);
  }
}

// The type under which a value of cbSize bytes is given: the stored type when
// that is its width, else the reported type.
WORD TypeForSize(const DmaIdEntry* row, DWORD cbSize) {
  // In the ANSI build an INT is stored in two bytes, so a four-byte value takes the reported type,
  // unless the row has none.
  if (DM_TypeWidth(row->wType) == cbSize || row->wReportedType == DMA_TYPE_NONE) return row->wType;
  return row->wReportedType;
}

}  // namespace

// The scrambled range is answered from the local table before the old-item map is asked.
INT DMX_TranslatePublicId(DWORD dwPublicId, WORD* pwSetting) {
  if (dwPublicId >= DMA_PUBLIC_SCRAMBLED_FIRST && dwPublicId <= DMA_PUBLIC_SCRAMBLED_LAST) {
    *pwSetting = kScrambledSettings[dwPublicId - DMA_PUBLIC_SCRAMBLED_FIRST];
    return DMA_RESULT_OK;
  }
  // Checked before the cast to 16 bits, which would otherwise turn 0x10001 into identifier 1.
  if (dwPublicId > 0xFFFF || !UTIL_TranslateOldItemId(static_cast<WORD>(dwPublicId), pwSetting, 0))
    return DMA_RESULT_UNKNOWN_ID;
  return DMA_RESULT_OK;
}

// The reverse of DMX_TranslatePublicId. The old-item map is asked first and wins; otherwise the
// table position counts, so 5175 at index 3 gives 0x9004. On false the output is not written.
bool DMX_PublicIdOf(WORD wSetting, DWORD* pdwPublicId) {
  WORD old = 0;
  if (UTIL_TranslateToOldItemId(wSetting, &old)) {
    *pdwPublicId = old;
    return true;
  }
  for (DWORD i = 0; i < sizeof(kScrambledSettings) / sizeof(kScrambledSettings[0]); ++i) {
    if (kScrambledSettings[i] == wSetting) {
      *pdwPublicId = DMA_PUBLIC_SCRAMBLED_FIRST + i;
      return true;
    }
  }
  return false;
}

bool DMX_IsScrambledSetting(WORD wSetting) {
  for (WORD s : kScrambledSettings) {
    if (s == wSetting) return true;
  }
  return false;
}

// Fails for an unknown setting, a block the caller did not supply, or a type without a width. The
// outputs are written only on success, and ppField may be null when just the row is wanted.
bool DMX_Locate(const DmaContext* pContext, WORD wSetting, const DmaIdEntry** ppRow, BYTE** ppField) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  if (SETID_FindSetting(DM_IdTable(), wSetting, &row, &block) != DMA_OK) return false;
  BYTE* base = BlockBase(pContext, block);
  if (base == nullptr || DM_TypeWidth(row->wType) == 0) return false;
  *ppRow = row;
  if (ppField != nullptr) *ppField = base + row->uOffset;
  return true;
}

bool DMX_ReadNumber(const DmaContext* pContext, WORD wSetting, DWORD* pdwValue) {
  WORD type = 0;
  DM_SIZE_WORD size = 0;
  // Starts at zero so that a setting narrower than the word leaves no stray upper bytes in the
  // result.
  DM_VALUE_WORD value = 0;
  WORD block = 0;
  if (dma_GetValue(wSetting, pContext->pSettings, pContext->pPrinterSettings, &type, &size, &value, &block) !=
      DMA_OK)
    return false;
  *pdwValue = static_cast<DWORD>(value);
  return true;
}

// Takes one to four little-endian bytes; bytes beyond the fourth are ignored. The size handed on
// is the width of the chosen type, not cbSize.
bool DMX_WriteNumber(const DmaContext* pContext, WORD wSetting, const BYTE* pValue, DWORD cbSize) {
  const DmaIdEntry* row = nullptr;
  if (!DMX_Locate(pContext, wSetting, &row, nullptr)) return false;
  // Zero-filled, so a short value is widened without sign: the single byte 0xFF becomes 255 in a
  // four-byte type.
  BYTE value[4] = {};
  std::memcpy(value, pValue, cbSize > sizeof(value) ? sizeof(value) : cbSize);
  const WORD type = TypeForSize(row, cbSize);
  return dma_SetValue(wSetting, pContext->pSettings, pContext->pPrinterSettings, type,
                      static_cast<INT>(DM_TypeWidth(type)), value) == DMA_OK;
}

// Counts characters before the terminator without reading past cbMax. An odd last byte is left out
// for wide texts: 9 bytes hold at most 4 units.
DWORD DMX_TextUnits(const BYTE* pText, DWORD cbMax) {
  constexpr DWORD kUnit = sizeof(DM_TCHAR);
  DWORD units = 0;
  while (units < cbMax / kUnit && LE_ReadBytes(pText + kUnit * units, kUnit) != 0) ++units;
  return units;
}

bool DMX_WriteTextField(const DmaContext* pContext, WORD wSetting, const BYTE* pField, DWORD cbField) {
  constexpr DWORD kUnit = sizeof(DM_TCHAR);
  // A terminated copy: a field filled to its end is cut there.
  BYTE copy[1024 + kUnit] = {};
  // The copy has one unit more than this limit, so even a completely filled field of 1024 bytes
  // keeps a zero behind it.
  if (cbField > 1024) return false;
  const DWORD units = DMX_TextUnits(pField, cbField);
  std::memcpy(copy, pField, units * kUnit);
  // dma_SetValue expects the address of a pointer to the text, and the size given includes the
  // terminator.
  const BYTE* text = copy;
  return dma_SetValue(wSetting, pContext->pSettings, pContext->pPrinterSettings, DMA_TYPE_TEXT,
                      static_cast<INT>((units + 1) * kUnit), &text) == DMA_OK;
}

// Reads a whole font record of this build, so pField must have DM_FONT_SIZE bytes behind it.
bool DMX_WriteFontField(const DmaContext* pContext, WORD wSetting, const BYTE* pField) {
  const BYTE* font = pField;
  return dma_SetValue(wSetting, pContext->pSettings, pContext->pPrinterSettings, DMA_TYPE_FONT,
                      static_cast<INT>(DM_FONT_SIZE), &font) == DMA_OK;
}

// Copies one setting into its place in a record; DMX_StoreField goes the other way. On failure the
// record is left as it was.
bool DMX_LoadField(const DmaContext* pContext, const DmaRecordField& field, BYTE* pRecord) {
  const DmaIdEntry* row = nullptr;
  BYTE* source = nullptr;
  if (!DMX_Locate(pContext, field.wSetting, &row, &source)) return false;
  BYTE* out = pRecord + field.wOffset;
  if (row->wType == DMA_TYPE_TEXT || row->wType == DMA_TYPE_FONT) {
    // Texts and fonts are copied whole; a record field wider than the
    // setting's field is cleared behind it.
    const DWORD bytes = row->dwCapacity < field.cbSize ? row->dwCapacity : field.cbSize;
    // With a capacity of 64 and a record field of 80, 64 bytes are copied and 16 cleared. A
    // narrower record field cuts the text, possibly without a terminator, which DMX_WriteTextField
    // allows for.
    std::memcpy(out, source, bytes);
    std::memset(out + bytes, 0, field.cbSize - bytes);
    return true;
  }
  DWORD value = 0;
  if (!DMX_ReadNumber(pContext, field.wSetting, &value)) return false;
  // Only the low cbSize bytes of the number reach the record.
  LE_WriteBytes(out, value, field.cbSize);
  return true;
}

// Unlike loading, which copies texts and fonts directly, storing sends each kind through
// dma_SetValue.
bool DMX_StoreField(const DmaContext* pContext, const DmaRecordField& field, const BYTE* pRecord) {
  const DmaIdEntry* row = nullptr;
  if (!DMX_Locate(pContext, field.wSetting, &row, nullptr)) return false;
  const BYTE* in = pRecord + field.wOffset;
  if (row->wType == DMA_TYPE_TEXT) return DMX_WriteTextField(pContext, field.wSetting, in, field.cbSize);
  if (row->wType == DMA_TYPE_FONT) return DMX_WriteFontField(pContext, field.wSetting, in);
  return DMX_WriteNumber(pContext, field.wSetting, in, field.cbSize);
}

INT DMX_WideToAnsi(const WCHAR* pText, INT cchText, LPSTR pszOut, INT cbOut) {
  // The Windows conversion treats a length of 0 as an error, so empty text is answered here and -1
  // is left to mean failure.
  if (cchText == 0) return 0;
  // The explicit length means no terminator is added unless the count covers one. With cbOut 0 the
  // call answers the bytes needed.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, pText, cchText, pszOut, cbOut, nullptr, nullptr);
  return bytes > 0 ? bytes : -1;
}

// The counterpart of DMX_WideToAnsi with the same results: 0 for empty input, -1 on failure, else
// the characters written, or needed when cchOut is 0.
INT DMX_AnsiToWide(LPCSTR pText, INT cbText, WCHAR* pOut, INT cchOut) {
  if (cbText == 0) return 0;
  const int chars = MultiByteToWideChar(CP_ACP, 0, pText, cbText, pOut, cchOut);
  return chars > 0 ? chars : -1;
}
