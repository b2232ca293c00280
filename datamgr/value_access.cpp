// dma_GetValue and dma_SetValue: reading and writing one setting, by its
// identifier, in place inside the caller's blocks. No state, no allocation.
#include "value_access.h"

#include <cstddef>
#include <cstring>

#include "dm_build.h"
#include "finishing_codes.h"
#include "le_bytes.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// Offsets in block 0 that some settings share or mirror.
constexpr DWORD kPrintQualityOffset = DM_PRINT_QUALITY_OFFSET;
constexpr DWORD kYResolutionOffset = DM_Y_RESOLUTION_OFFSET;
constexpr DWORD kWatermarkEscapement = DM_WATERMARK_ESCAPEMENT_OFFSET;
constexpr DWORD kWatermarkOrientation = DM_WATERMARK_ORIENTATION_OFFSET;
constexpr DWORD kSecondFontOrientation = DM_SECOND_FONT_ORIENTATION_OFFSET;
// The angles are written and compared in the width of type 10.
constexpr DWORD kAngleWidth = DM_TypeWidth(DMA_TYPE_INT);

// Where one setting lives for this call.
struct Located {
  const DmaIdEntry* row;
  BYTE* field;
};

// The lookup both operations share. *pwBlock is set once a range encloses the
// identifier, even when a later step fails.
WORD Locate(WORD wId, BYTE* pSettings, BYTE* pPrinter, Located* pOut, WORD* pwBlock, bool* pRangeFound) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  const WORD found = SETID_FindSetting(DM_IdTable(), wId, &row, &block);
  *pRangeFound = found != DMA_ERR_NO_RANGE;
  if (*pRangeFound) *pwBlock = block;
  if (found != DMA_OK) return found;

  BYTE* base = nullptr;
  switch (block) {
    case DMA_BLOCK_DEVMODE:
      base = pSettings;
      break;
    case DMA_BLOCK_EXTENSION:
      base = pSettings != nullptr ? pSettings + DM_DEVMODE_SIZE : nullptr;
      break;
    default:
      base = pPrinter;
      break;
  }
  if (base == nullptr || DM_TypeWidth(row->wType) == 0) return DMA_ERR_FAILED;
  pOut->row = row;
  pOut->field = base + row->uOffset;
  return DMA_OK;
}

bool IsSharedByteSetting(WORD wId) {
  return wId >= SETID_SHARED_BYTES_FIRST && wId <= SETID_SHARED_BYTES_LAST;
}

// Which byte of its shared word a setting of 392-403 names: 0, 1 or 2.
unsigned SharedByteIndex(WORD wId) {
  return (wId - SETID_SHARED_BYTES_FIRST) % 3;
}

bool IsRangeFlag(const DmaIdEntry* row) {
  return row->wType == DMA_TYPE_FLAG && SETID_IsFlagRangeId(row->wId);
}

// Byte length, with terminator, of a text of this build's characters when it
// ends within `capacity` bytes; 0 when it does not. Reads no further than the
// capacity allows.
DWORD TerminatedTextBytes(const BYTE* text, DWORD capacity) {
  constexpr DWORD kUnit = sizeof(DM_TCHAR);
  const DWORD units = capacity / kUnit;
  for (DWORD i = 0; i < units; ++i) {
    if (LE_ReadBytes(text + kUnit * i, kUnit) == 0) return kUnit * (i + 1);
  }
  return 0;
}

// Byte length, with terminator, of the text at the start of a field, looking for
// the terminator only inside the field: a field without one counts as full.
DWORD FieldTextBytes(const BYTE* field, DWORD capacity) {
  const DWORD bytes = TerminatedTextBytes(field, capacity);
  return bytes != 0 ? bytes : capacity;
}

// Reads a setting: type, size and value as delivered.
WORD GetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD* pwType, DWORD* pdwSize, ULONGLONG* pValue,
                WORD* pwBlock) {
  Located at{};
  bool rangeFound = false;
  const WORD located = Locate(wId, pSettings, pPrinter, &at, pwBlock, &rangeFound);
  if (located != DMA_OK) return located;
  const DmaIdEntry* row = at.row;

  // The angle names escapement and orientation together; it has no single value
  // while they differ.
  if (wId == SETID_WATERMARK_ANGLE && LE_ReadBytes(pSettings + kWatermarkEscapement, kAngleWidth) !=
                                          LE_ReadBytes(pSettings + kWatermarkOrientation, kAngleWidth)) {
    return DMA_ERR_FAILED;
  }

  ULONGLONG value = 0;
  if (wId == SETID_RESOLUTION) {
    const LONG quality = static_cast<SHORT>(LE_ReadWord(pSettings + kPrintQualityOffset));
    const LONG yResolution = static_cast<SHORT>(LE_ReadWord(pSettings + kYResolutionOffset));
    value = static_cast<DWORD>((static_cast<DWORD>(quality) << 16) + static_cast<DWORD>(yResolution));
  } else if (IsSharedByteSetting(wId)) {
    static constexpr DWORD kMasks[3] = {0xFF, 0xFF00, 0xFF0000};
    value = LE_ReadDword(at.field) & kMasks[SharedByteIndex(wId)];
  } else if (IsRangeFlag(row)) {
    const bool set = (LE_ReadDword(at.field) & SETID_FlagBit(wId)) != 0;
    value = (wId == SETID_INVERTED_FLAG) ? !set : set;
  } else if (row->wType == DMA_TYPE_TEXT || row->wType == DMA_TYPE_FONT) {
    value = row->uOffset;
  } else {
    value = LE_ReadBytes(at.field, DM_TypeWidth(row->wType));
  }

  const WORD delivered = row->wReportedType != DMA_TYPE_NONE ? row->wReportedType : row->wType;
  *pwType = delivered;
  *pValue = value;
  if (row->wType == DMA_TYPE_TEXT) {
    *pdwSize = FieldTextBytes(at.field, row->dwCapacity);
  } else if (row->wType == DMA_TYPE_FONT) {
    *pdwSize = DM_FONT_SIZE;
  } else {
    *pdwSize = DM_TypeWidth(delivered);
  }
  return DMA_OK;
}

WORD SetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wType, INT nSize, const BYTE* pValue);

// The caller's new value of a choice whose derived setting is mapped from it:
// 16 bits when given as type 3, the byte when given as type 8.
WORD ChoiceValue(WORD wType, const BYTE* pValue) {
  return wType == DMA_TYPE_WORD ? LE_ReadWord(pValue) : pValue[0];
}

WORD SetDerivedWord(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wValue) {
  BYTE bytes[2];
  LE_WriteWord(bytes, wValue);
  return SetSetting(wId, pSettings, pPrinter, DMA_TYPE_WORD, sizeof(bytes), bytes);
}

// The finishing position follows the finishing choice by a fixed table.
WORD DeriveFrom267(BYTE* pSettings, BYTE* pPrinter, WORD wValue) {
  static constexpr WORD kMap[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  if (wValue >= sizeof(kMap) / sizeof(kMap[0])) return DMA_ERR_FAILED;
  return SetDerivedWord(SETID_FINISH_POSITION, pSettings, pPrinter, kMap[wValue]);
}

// The staple and punch code settings hold the position code of the staple and
// punch choice for the current orientation and edge.
WORD DerivePositionCode(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wValue) {
  WORD type = 0;
  DWORD size = 0;
  ULONGLONG edge = 0;
  ULONGLONG orientation = 0;
  WORD block = 0;
  if (GetSetting(SETID_FINISH_EDGE, pSettings, pPrinter, &type, &size, &edge, &block) != DMA_OK)
    return DMA_ERR_FAILED;
  const WORD readOrientation =
      GetSetting(SETID_ORIENTATION, pSettings, pPrinter, &type, &size, &orientation, &block);
  if (readOrientation != DMA_OK) return readOrientation;
  WORD code = 0;
  if (!FINISH_PositionCode(wId, wValue, static_cast<SHORT>(orientation), static_cast<WORD>(edge), &code)) {
    return DMA_ERR_FAILED;
  }
  return SetDerivedWord(wId == SETID_STAPLE ? SETID_STAPLE_CODE : SETID_PUNCH_CODE, pSettings, pPrinter,
                        code);
}

WORD SetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wType, INT nSize, const BYTE* pValue) {
  if (pValue == nullptr) return DMA_ERR_FAILED;
  Located at{};
  WORD block = 0;
  bool rangeFound = false;
  const WORD located = Locate(wId, pSettings, pPrinter, &at, &block, &rangeFound);
  if (located != DMA_OK) return located;
  const DmaIdEntry* row = at.row;

  if (wType != row->wType && (row->wReportedType == DMA_TYPE_NONE || wType != row->wReportedType)) {
    return DMA_ERR_TYPE;
  }

  DWORD textBytes = 0;
  const BYTE* source = nullptr;
  if (wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) {
    std::memcpy(&source, pValue, sizeof(source));
    if (source == nullptr) return DMA_ERR_FAILED;
    if (wType == DMA_TYPE_TEXT) {
      if (nSize > static_cast<INT>(row->dwCapacity)) return DMA_ERR_TOO_LONG;
      textBytes = TerminatedTextBytes(source, row->dwCapacity);
      if (textBytes == 0 || static_cast<INT>(textBytes) > nSize) return DMA_ERR_TOO_LONG;
    } else if (nSize > static_cast<INT>(DM_FONT_SIZE)) {
      return DMA_ERR_TOO_LONG;
    }
  } else {
    // A flag of the flag ranges without a reported type takes any size: only its
    // first byte counts.
    const bool anySize = IsRangeFlag(row) && row->wReportedType == DMA_TYPE_NONE;
    if (!anySize && nSize != static_cast<INT>(DM_TypeWidth(wType))) return DMA_ERR_SIZE;
  }

  BYTE* field = at.field;
  if (wId == SETID_RESOLUTION) {
    LE_WriteWord(pSettings + kPrintQualityOffset, static_cast<WORD>(LE_ReadDword(pValue) >> 16));
  } else if (IsSharedByteSetting(wId)) {
    static constexpr DWORD kMasks[3] = {0xFF, 0xFF00, 0xFF0000};
    const DWORD mask = kMasks[SharedByteIndex(wId)];
    const DWORD word = LE_ReadDword(field);
    LE_WriteDword(field, (word & ~mask) | (LE_ReadDword(pValue) & mask));
  } else if (IsRangeFlag(row)) {
    const DWORD bit = SETID_FlagBit(wId);
    // The inverted flag is written by bit 0 of its first byte alone.
    const bool setBit = (wId == SETID_INVERTED_FLAG) ? (pValue[0] & 1) == 0 : pValue[0] != 0;
    const DWORD word = LE_ReadDword(field);
    LE_WriteDword(field, setBit ? (word | bit) : (word & ~bit));
  } else if (wType == DMA_TYPE_TEXT) {
    std::memcpy(field, source, textBytes);
  } else if (wType == DMA_TYPE_FONT) {
    std::memcpy(field, source, DM_FONT_SIZE);
  } else {
    const DWORD width = DM_TypeWidth(row->wType);
    LE_WriteBytes(field, LE_ReadBytes(pValue, width), width);
  }

  switch (wId) {
    case SETID_RESOLUTION:
      LE_WriteWord(pSettings + kYResolutionOffset, static_cast<WORD>(LE_ReadDword(pValue)));
      return DMA_OK;
    case SETID_WATERMARK_ANGLE:
      LE_WriteBytes(pSettings + kWatermarkOrientation, LE_ReadBytes(pValue, kAngleWidth), kAngleWidth);
      return DMA_OK;
    case SETID_SECOND_FONT_ANGLE:
      LE_WriteBytes(pSettings + kSecondFontOrientation, LE_ReadBytes(pValue, kAngleWidth), kAngleWidth);
      return DMA_OK;
    case SETID_FINISH_CHOICE:
      return DeriveFrom267(pSettings, pPrinter, ChoiceValue(wType, pValue));
    case SETID_STAPLE:
    case SETID_PUNCH:
      return DerivePositionCode(wId, pSettings, pPrinter, ChoiceValue(wType, pValue));
    default:
      return DMA_OK;
  }
}

}  // namespace

EXTERN_C WORD WINAPI dma_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                  DM_SIZE_WORD* pdwSize, DM_VALUE_WORD* pValue, WORD* pwBlock) {
  if (pwType == nullptr || pdwSize == nullptr || pValue == nullptr || pwBlock == nullptr)
    return DMA_ERR_FAILED;
  WORD type = 0;
  DWORD size = 0;
  ULONGLONG value = 0;
  const WORD result = GetSetting(wFuncID, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings),
                                 &type, &size, &value, pwBlock);
  if (result != DMA_OK) return result;
  // Only the width of the delivered type is the caller's value: its low bytes
  // (the word is little-endian); the rest of the word keeps what the caller put
  // there. Merged as a word: bytes written one by one and read back as a word
  // stall the store buffer on every call.
  const DWORD width = DM_TypeWidth(type);
  const ULONGLONG kept = width >= sizeof(DM_VALUE_WORD) ? 0 : ~ULONGLONG{0} << (8 * width);
  *pValue = static_cast<DM_VALUE_WORD>((*pValue & kept) | (value & ~kept));
  *pwType = type;
  *pdwSize = static_cast<DM_SIZE_WORD>(size);
  return DMA_OK;
}

EXTERN_C WORD WINAPI dma_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType,
                                  INT nSize, LPCVOID pValue) {
  return SetSetting(wFuncID, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings), wType,
                    nSize, static_cast<const BYTE*>(pValue));
}
