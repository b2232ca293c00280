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
#include "value_slots.h"

namespace {

// Offsets in block 0 that some settings share or mirror.
constexpr DWORD kPrintQualityOffset = DM_PRINT_QUALITY_OFFSET;
constexpr DWORD kYResolutionOffset = DM_Y_RESOLUTION_OFFSET;
constexpr DWORD kWatermarkEscapement = DM_WATERMARK_ESCAPEMENT_OFFSET;
constexpr DWORD kWatermarkOrientation = DM_WATERMARK_ORIENTATION_OFFSET;
constexpr DWORD kSecondFontOrientation = DM_SECOND_FONT_ORIENTATION_OFFSET;
// The angles are written and compared in the width of type 10.
constexpr DWORD kAngleWidth = DM_TypeWidth(DMA_TYPE_INT);

// Every identifier's record, in this build's layout.
constexpr auto kDmValueSlots = DMS_BuildSlots();
static_assert(DMS_SlotsStayInBlocks(kDmValueSlots));
constexpr auto kDmTypeWidths = DMS_BuildTypeWidths();

// The record of an identifier; identifiers past the table's last range have none.
inline DmValueSlot SlotOf(WORD wId) {
  if (wId > DMS_LAST_ID) return DMS_NO_RANGE_SLOT;
  return kDmValueSlots[wId];
}

// The caller's block pointer a setting is counted from, or null when missing.
inline BYTE* SlotBase(DmValueSlot slot, BYTE* pSettings, BYTE* pPrinter) {
  return DMS_Block(slot) == DMA_BLOCK_PRINTER ? pPrinter : pSettings;
}

// The value of a fixed-size setting or a flag: bits of the little-endian word
// at its field.
inline DWORD WordBits(DmValueSlot slot, const BYTE* base) {
  return static_cast<DWORD>(LE_ReadDword(base + DMS_Field(slot)) << DMS_UpShift(slot)) >> DMS_DownShift(slot);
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

// The kinds a read handles off its common path. Answers 16 when the angle has
// no single value.
WORD GetSpecialValue(DmValueSlot slot, BYTE* pSettings, const BYTE* base, ULONGLONG* pValue,
                     DWORD* pdwSize) {
  const BYTE* field = base + DMS_Field(slot);
  switch (DMS_Kind(slot)) {
    case DMS_KIND_TEXT:
      *pValue = DMS_Field(slot) - DMS_BlockStart(DMS_Block(slot));
      *pdwSize = FieldTextBytes(field, DMS_Size(slot));
      return DMA_OK;
    case DMS_KIND_FONT:
      *pValue = DMS_Field(slot) - DMS_BlockStart(DMS_Block(slot));
      return DMA_OK;
    case DMS_KIND_SHARED_BYTE:
      *pValue = LE_ReadDword(field) & (DWORD{0xFF} << (8 * DMS_UpShift(slot)));
      return DMA_OK;
    case DMS_KIND_RESOLUTION: {
      const LONG quality = static_cast<SHORT>(LE_ReadWord(pSettings + kPrintQualityOffset));
      const LONG yResolution = static_cast<SHORT>(LE_ReadWord(pSettings + kYResolutionOffset));
      *pValue = static_cast<DWORD>((static_cast<DWORD>(quality) << 16) + static_cast<DWORD>(yResolution));
      return DMA_OK;
    }
    case DMS_KIND_INVERTED_FLAG:
      *pValue = WordBits(slot, base) ^ 1u;
      return DMA_OK;
    case DMS_KIND_ANGLE:
      // The angle names escapement and orientation together; it has no single
      // value while they differ.
      if (LE_ReadBytes(pSettings + kWatermarkEscapement, kAngleWidth) !=
          LE_ReadBytes(pSettings + kWatermarkOrientation, kAngleWidth)) {
        return DMA_ERR_FAILED;
      }
      *pValue = WordBits(slot, base);
      return DMA_OK;
    default:  // DMS_KIND_BLOCK_END
      *pValue = LE_ReadBytes(field, DM_TypeWidth(DMS_StoredType(slot)));
      return DMA_OK;
  }
}

// Reads a setting: type, size and value as delivered, and how many low bytes of
// the caller's value word the value fills. *pwBlock is set once a range
// encloses the identifier, even when a later step fails.
inline WORD GetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD* pwType, DWORD* pdwSize, ULONGLONG* pValue,
                       DWORD* pdwWidth, WORD* pwBlock) {
  const DmValueSlot slot = SlotOf(wId);
  const BYTE kind = DMS_Kind(slot);
  if (kind == DMS_KIND_NO_RANGE) return DMA_ERR_NO_RANGE;
  *pwBlock = DMS_Block(slot);
  const BYTE* base = SlotBase(slot, pSettings, pPrinter);
  if (kind == DMS_KIND_NO_SETTING || base == nullptr) return DMA_ERR_FAILED;

  DWORD size = DMS_Size(slot);
  DWORD width = DMS_Size(slot);
  ULONGLONG value = 0;
  if (kind <= DMS_KIND_FLAG) {
    value = WordBits(slot, base);
  } else {
    const WORD special = GetSpecialValue(slot, pSettings, base, &value, &size);
    if (special != DMA_OK) return special;
    if (kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT) width = sizeof(DM_VALUE_WORD);
  }
  *pwType = DMS_DeliveredType(slot);
  *pValue = value;
  *pdwSize = size;
  *pdwWidth = width;
  return DMA_OK;
}

[[gnu::noinline]] WORD SetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wType, INT nSize,
                                  const BYTE* pValue);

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
  DWORD width = 0;
  WORD block = 0;
  if (GetSetting(SETID_FINISH_EDGE, pSettings, pPrinter, &type, &size, &edge, &width, &block) != DMA_OK)
    return DMA_ERR_FAILED;
  const WORD readOrientation =
      GetSetting(SETID_ORIENTATION, pSettings, pPrinter, &type, &size, &orientation, &width, &block);
  if (readOrientation != DMA_OK) return readOrientation;
  WORD code = 0;
  if (!FINISH_PositionCode(wId, wValue, static_cast<SHORT>(orientation), static_cast<WORD>(edge), &code)) {
    return DMA_ERR_FAILED;
  }
  return SetDerivedWord(wId == SETID_STAPLE ? SETID_STAPLE_CODE : SETID_PUNCH_CODE, pSettings, pPrinter,
                        code);
}

// Copies a fixed-size value of 1, 2 or 4 bytes, as stored, from the caller.
inline void CopyValueBytes(BYTE* field, const BYTE* pValue, DWORD width) {
  switch (width) {
    case 1:
      field[0] = pValue[0];
      break;
    case 2:
      std::memcpy(field, pValue, 2);
      break;
    default:
      std::memcpy(field, pValue, 4);
      break;
  }
}

// The delivered type is the reported one when there is one, else the stored:
// a write may give either.
inline bool TypeMatches(DmValueSlot slot, WORD wType) {
  return wType == DMS_StoredType(slot) || wType == DMS_DeliveredType(slot);
}

// The size check of a value given by its bytes. A flag of the flag ranges
// without a reported type takes any size: only its first byte counts.
inline bool SizeFits(DmValueSlot slot, BYTE kind, WORD wType, INT nSize) {
  const bool anySize =
      (kind == DMS_KIND_FLAG || kind == DMS_KIND_INVERTED_FLAG) && DMS_DeliveredType(slot) == DMS_StoredType(slot);
  return anySize || nSize == static_cast<INT>(kDmTypeWidths[wType]);
}

inline void WriteFlagBit(BYTE* field, DmValueSlot slot, bool setBit) {
  const DWORD bit = 0x80000000u >> DMS_UpShift(slot);
  const DWORD word = LE_ReadDword(field);
  LE_WriteDword(field, setBit ? (word | bit) : (word & ~bit));
}

// Bytes of a fixed-size value as stored.
inline DWORD StoredWidth(DmValueSlot slot) {
  return (32u - DMS_UpShift(slot)) / 8;
}

// A write of any setting; dma_SetValue's common path answers fixed-size values
// and flags that change nothing else without it.
[[gnu::noinline]] WORD SetSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD wType, INT nSize,
                                  const BYTE* pValue) {
  if (pValue == nullptr) return DMA_ERR_FAILED;
  const DmValueSlot slot = SlotOf(wId);
  const BYTE kind = DMS_Kind(slot);
  if (kind == DMS_KIND_NO_RANGE) return DMA_ERR_NO_RANGE;
  BYTE* base = SlotBase(slot, pSettings, pPrinter);
  if (kind == DMS_KIND_NO_SETTING || base == nullptr) return DMA_ERR_FAILED;

  if (!TypeMatches(slot, wType)) return DMA_ERR_TYPE;

  // Texts and font records are given by address; past the type check their
  // kind and the given type agree.
  DWORD textBytes = 0;
  const BYTE* source = nullptr;
  if (kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT) {
    std::memcpy(&source, pValue, sizeof(source));
    if (source == nullptr) return DMA_ERR_FAILED;
    if (kind == DMS_KIND_TEXT) {
      if (nSize > static_cast<INT>(DMS_Size(slot))) return DMA_ERR_TOO_LONG;
      textBytes = TerminatedTextBytes(source, DMS_Size(slot));
      if (textBytes == 0 || static_cast<INT>(textBytes) > nSize) return DMA_ERR_TOO_LONG;
    } else if (nSize > static_cast<INT>(DM_FONT_SIZE)) {
      return DMA_ERR_TOO_LONG;
    }
  } else if (!SizeFits(slot, kind, wType, nSize)) {
    return DMA_ERR_SIZE;
  }

  BYTE* field = base + DMS_Field(slot);
  switch (kind) {
    case DMS_KIND_FLAG:
      WriteFlagBit(field, slot, pValue[0] != 0);
      break;
    case DMS_KIND_INVERTED_FLAG:
      // Written by bit 0 of its first byte alone.
      WriteFlagBit(field, slot, (pValue[0] & 1) == 0);
      break;
    case DMS_KIND_TEXT:
      std::memcpy(field, source, textBytes);
      break;
    case DMS_KIND_FONT:
      std::memcpy(field, source, DM_FONT_SIZE);
      break;
    case DMS_KIND_SHARED_BYTE: {
      const DWORD mask = DWORD{0xFF} << (8 * DMS_UpShift(slot));
      const DWORD word = LE_ReadDword(field);
      LE_WriteDword(field, (word & ~mask) | (LE_ReadDword(pValue) & mask));
      break;
    }
    case DMS_KIND_RESOLUTION:
      LE_WriteWord(pSettings + kPrintQualityOffset, static_cast<WORD>(LE_ReadDword(pValue) >> 16));
      LE_WriteWord(pSettings + kYResolutionOffset, static_cast<WORD>(LE_ReadDword(pValue)));
      return DMA_OK;
    default:  // a fixed-size value, also at a block's end and the watermark angle
      CopyValueBytes(field, pValue, StoredWidth(slot));
      break;
  }
  if (!DMS_FollowsUp(slot)) return DMA_OK;

  switch (wId) {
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

// Hands a read's answer to the caller. Only the width of the delivered type is
// the caller's value: its low bytes (the word is little-endian); the rest of
// the word keeps what the caller put there. Merged as a word: bytes written one
// by one and read back as a word stall the store buffer on every call. The
// width is 1 to the whole word, so the shift is split to stay below the word's
// bits.
inline void DeliverRead(WORD wType, DWORD dwSize, ULONGLONG value, DWORD dwWidth, WORD* pwType,
                        DM_SIZE_WORD* pdwSize, DM_VALUE_WORD* pValue) {
  const DM_VALUE_WORD kept = static_cast<DM_VALUE_WORD>((~DM_VALUE_WORD{0} << (8 * dwWidth - 1)) << 1);
  *pValue = static_cast<DM_VALUE_WORD>((*pValue & kept) | (static_cast<DM_VALUE_WORD>(value) & ~kept));
  *pwType = wType;
  *pdwSize = static_cast<DM_SIZE_WORD>(dwSize);
}

// A read of any setting, off the common path: kept out of line so that the
// common path saves no registers.
[[gnu::noinline]] WORD GetOtherSetting(WORD wId, BYTE* pSettings, BYTE* pPrinter, WORD* pwType,
                                       DM_SIZE_WORD* pdwSize, DM_VALUE_WORD* pValue, WORD* pwBlock) {
  WORD type = 0;
  DWORD size = 0;
  ULONGLONG value = 0;
  DWORD width = 0;
  const WORD result = GetSetting(wId, pSettings, pPrinter, &type, &size, &value, &width, pwBlock);
  if (result != DMA_OK) return result;
  DeliverRead(type, size, value, width, pwType, pdwSize, pValue);
  return DMA_OK;
}

}  // namespace

EXTERN_C WORD WINAPI dma_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                  DM_SIZE_WORD* pdwSize, DM_VALUE_WORD* pValue, WORD* pwBlock) {
  if (pwType == nullptr || pdwSize == nullptr || pValue == nullptr || pwBlock == nullptr)
    return DMA_ERR_FAILED;
  const DmValueSlot slot = SlotOf(wFuncID);
  if (DMS_Kind(slot) > DMS_KIND_FLAG) {
    return GetOtherSetting(wFuncID, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings), pwType,
                           pdwSize, pValue, pwBlock);
  }
  // A fixed-size value or a flag: the common path, which calls nothing.
  *pwBlock = DMS_Block(slot);
  const BYTE* base = SlotBase(slot, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings));
  if (base == nullptr) return DMA_ERR_FAILED;
  DeliverRead(DMS_DeliveredType(slot), DMS_Size(slot), WordBits(slot, base), DMS_Size(slot), pwType, pdwSize, pValue);
  return DMA_OK;
}

EXTERN_C WORD WINAPI dma_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType,
                                  INT nSize, LPCVOID pValue) {
  const BYTE* value = static_cast<const BYTE*>(pValue);
  const DmValueSlot slot = SlotOf(wFuncID);
  const BYTE kind = DMS_Kind(slot);
  if (value == nullptr || kind > DMS_KIND_FLAG || DMS_FollowsUp(slot)) {
    return SetSetting(wFuncID, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings), wType, nSize,
                      value);
  }
  // A fixed-size value or a flag that changes nothing else: the common path,
  // which calls nothing.
  BYTE* base = SlotBase(slot, static_cast<BYTE*>(pSettings), static_cast<BYTE*>(pPrinterSettings));
  if (base == nullptr) return DMA_ERR_FAILED;
  if (!TypeMatches(slot, wType)) return DMA_ERR_TYPE;
  if (!SizeFits(slot, kind, wType, nSize)) return DMA_ERR_SIZE;
  BYTE* field = base + DMS_Field(slot);
  if (kind == DMS_KIND_FLAG) {
    WriteFlagBit(field, slot, value[0] != 0);
  } else {
    CopyValueBytes(field, value, StoredWidth(slot));
  }
  return DMA_OK;
}
