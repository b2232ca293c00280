// Device-option records: each names the printer's values for one setting and
// the rule that turns them into the setting's value, either the value itself
// or the value of one of the record's key/value pairs.
#include <windows.h>

#include <cstring>

#include "device/installed_options.h"
#include "item_values.h"
#include "le_bytes.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// One entry of a record's typed-value list, as the reader hands it.
struct TypedEntry {
  WORD wType;
  WORD cbLength;
  LPCVOID pData;  // the text itself for type 6
};

// A record's pairs: entries 2k + 1 (keys) and 2k + 2 (values) of its
// typed-value list, read where they lie.
struct ValuePairs {
  const DddTextListRecord* pRecord;
  WORD cPairs;
};

constexpr WORD kVersionNames = 3;

BOOL IsSignedType(WORD wType) {
  return wType == DMA_TYPE_SHORT || wType == DMA_TYPE_LONG || wType == DMA_TYPE_INT || wType == DMA_TYPE_FLAG;
}

// A number entry as a signed 64-bit value: 1, 2, 4 or 8 little-endian bytes.
BOOL EntryNumber(const TypedEntry& entry, LONGLONG* pllValue) {
  if (entry.pData == nullptr || entry.wType == DMA_TYPE_TEXT) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(entry.pData);
  switch (entry.cbLength) {
    case 1:
      *pllValue = bytes[0];
      return TRUE;
    case 2: {
      const WORD value = LE_ReadWord(bytes);
      *pllValue = IsSignedType(entry.wType) ? static_cast<SHORT>(value) : value;
      return TRUE;
    }
    case 4: {
      const DWORD value = LE_ReadDword(bytes);
      *pllValue = IsSignedType(entry.wType) ? static_cast<INT>(value) : static_cast<LONGLONG>(value);
      return TRUE;
    }
    case 8:
      *pllValue = static_cast<LONGLONG>(LE_ReadQword(bytes));
      return TRUE;
    default:
      return FALSE;
  }
}

// One list entry (from 1); an entry without data reads as a text, which no
// number rule takes.
TypedEntry ListEntry(const DddTextListRecord* pRecord, WORD wEntry) {
  TypedEntry entry{DMA_TYPE_TEXT, 0, nullptr};
  if (DDD_GetValueListEntry(&pRecord->head, wEntry, &entry.cbLength, &entry.wType, &entry.pData) != DDD_OK ||
      entry.pData == nullptr)
    return TypedEntry{DMA_TYPE_TEXT, 0, nullptr};
  return entry;
}

// The record's pairs: an even list of at least one pair.
BOOL DEVOPT_ReadValuePairs(const DddTextListRecord* pRecord, ValuePairs* pPairs) {
  WORD count = 0;
  if (DDD_GetValueListCount(&pRecord->head, &count) != DDD_OK || count == 0 || count % 2 != 0) return FALSE;
  *pPairs = ValuePairs{pRecord, static_cast<WORD>(count / 2)};
  return TRUE;
}

TypedEntry Key(const ValuePairs& pairs, WORD wPair) { return ListEntry(pairs.pRecord, static_cast<WORD>(2 * wPair + 1)); }
TypedEntry Value(const ValuePairs& pairs, WORD wPair) {
  return ListEntry(pairs.pRecord, static_cast<WORD>(2 * wPair + 2));
}

// Name n (from 1) of the record.
LPCWSTR RecordName(const DddTextListRecord* pRecord, WORD wName) {
  LPCWSTR name = nullptr;
  if (DDD_GetRecordString(&pRecord->head, wName, &name) != DDD_OK || name == nullptr) return nullptr;
  return name;
}

WORD RecordIndex(const DddTextListRecord* pRecord) {
  WORD flags = 0;
  DDD_GetRecordExtraValue(&pRecord->head, &flags);
  return (flags & DEVOPT_FLAG_INDEXED) != 0 ? pRecord->wThird : 0;
}

BOOL ReadInteger(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord, WORD wName, INT* pnValue) {
  LPCWSTR name = RecordName(pRecord, wName);
  return name != nullptr &&
         DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, hDevice, name, RecordIndex(pRecord), pnValue);
}

// The record's setting with a number value: its own type and size, the
// value zero-extended into the 8-byte field.
BOOL StoreNumber(const DddTextListRecord* pRecord, ULONGLONG ullValue, OptionValueRecord* pOut) {
  if (pRecord->wValueLength > sizeof(ULONGLONG) || pRecord->bValueType == DMA_TYPE_TEXT) return FALSE;
  pOut->wSettingId = pRecord->wSecond;
  pOut->wValueType = pRecord->bValueType;
  pOut->cbValue = pRecord->wValueLength;
  pOut->qwValue = ullValue;
  return TRUE;
}

// The u16 or byte value of a pair.
BOOL StorePairValue(const DddTextListRecord* pRecord, const TypedEntry& value, ULONGLONG ullMask,
                    OptionValueRecord* pOut) {
  LONGLONG number = 0;
  return EntryNumber(value, &number) && StoreNumber(pRecord, static_cast<ULONGLONG>(number) & ullMask, pOut);
}

// Types 1, 4, 5, 6: the first name read with that type.
BOOL DEVOPT_ReadDirectOption(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                             OptionValueRecord* pOut) {
  LPCWSTR name = RecordName(pRecord, 1);
  if (name == nullptr) return FALSE;
  const WORD type = pRecord->bByte;
  const WORD index = RecordIndex(pRecord);
  if (type == DEVOPT_TYPE_TEXT) {
    if (pRecord->bValueType != DMA_TYPE_TEXT) return FALSE;  // a text kept in a number setting
    WCHAR text[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
    if (!DEVOPT_GetDeviceValue(type, hPrinter, hDevice, name, index, text)) return FALSE;
    text[DEVOPT_TEXT_BYTES / sizeof(WCHAR) - 1] = 0;
    return DEVOPT_MakeTextValue(pRecord->wSecond, text, pOut);
  }
  DWORD value = 0;  // a boolean fills its low WORD
  if (!DEVOPT_GetDeviceValue(type, hPrinter, hDevice, name, index, &value)) return FALSE;
  return StoreNumber(pRecord, type == DEVOPT_TYPE_BOOLEAN ? (value & 0xFFFF) : value, pOut);
}

// Three integers a, b, c make the key (a << 16) | (b << 8) | c; the first
// pair whose key is greater, else the last.
BOOL DEVOPT_ReadOptionByVersion(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                const ValuePairs& pairs, OptionValueRecord* pOut) {
  INT parts[kVersionNames] = {};
  for (WORD i = 0; i < kVersionNames; ++i)
    if (!ReadInteger(hPrinter, hDevice, pRecord, static_cast<WORD>(i + 1), &parts[i])) return FALSE;
  const LONGLONG key = (static_cast<LONGLONG>(parts[0]) << 16) | (static_cast<LONGLONG>(parts[1]) << 8) | parts[2];
  WORD chosen = static_cast<WORD>(pairs.cPairs - 1);
  for (WORD p = 0; p < pairs.cPairs; ++p) {
    LONGLONG pairKey = 0;
    if (EntryNumber(Key(pairs, p), &pairKey) && pairKey > key) {
      chosen = p;
      break;
    }
  }
  return StorePairValue(pRecord, Value(pairs, chosen), 0xFFFF, pOut);
}

// One integer: the pair whose key equals it (u16 or byte); none: not read.
BOOL DEVOPT_ReadOptionByExactInt(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                 const ValuePairs& pairs, ULONGLONG ullMask, OptionValueRecord* pOut) {
  INT read = 0;
  if (!ReadInteger(hPrinter, hDevice, pRecord, 1, &read)) return FALSE;
  for (WORD p = 0; p < pairs.cPairs; ++p) {
    LONGLONG pairKey = 0;
    if (EntryNumber(Key(pairs, p), &pairKey) && pairKey == read)
      return StorePairValue(pRecord, Value(pairs, p), ullMask, pOut);
  }
  return FALSE;
}

BOOL DEVOPT_ReadOptionByExactIntByte(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                     const ValuePairs& pairs, OptionValueRecord* pOut) {
  return DEVOPT_ReadOptionByExactInt(hPrinter, hDevice, pRecord, pairs, 0xFF, pOut);
}

// One integer: the first pair whose key is at least it, else the last.
BOOL DEVOPT_ReadOptionByThreshold(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                  const ValuePairs& pairs, OptionValueRecord* pOut) {
  INT read = 0;
  if (!ReadInteger(hPrinter, hDevice, pRecord, 1, &read)) return FALSE;
  WORD chosen = static_cast<WORD>(pairs.cPairs - 1);
  for (WORD p = 0; p < pairs.cPairs; ++p) {
    LONGLONG pairKey = 0;
    if (EntryNumber(Key(pairs, p), &pairKey) && pairKey >= read) {
      chosen = p;
      break;
    }
  }
  return StorePairValue(pRecord, Value(pairs, chosen), 0xFFFF, pOut);
}

// Up to 32 booleans: bit n set when name n + 1 reads true; the byte value of
// the pair whose key equals the bits, 0 when none does.
BOOL DEVOPT_ReadOptionByFlagBits(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                 const ValuePairs& pairs, OptionValueRecord* pOut) {
  const WORD names = pRecord->texts.wCount;
  if (names == 0 || names > DEVOPT_MAX_BIT_NAMES) return FALSE;
  ULONGLONG bits = 0;
  for (WORD n = 0; n < names; ++n) {
    LPCWSTR name = RecordName(pRecord, static_cast<WORD>(n + 1));
    WORD value = 0;
    if (name == nullptr ||
        !DEVOPT_GetDeviceValue(DEVOPT_TYPE_BOOLEAN, hPrinter, hDevice, name, RecordIndex(pRecord), &value))
      return FALSE;
    if (value != 0) bits |= 1ULL << n;
  }
  for (WORD p = 0; p < pairs.cPairs; ++p) {
    LONGLONG pairKey = 0;
    if (EntryNumber(Key(pairs, p), &pairKey) && static_cast<ULONGLONG>(pairKey) == bits)
      return StorePairValue(pRecord, Value(pairs, p), 0xFF, pOut);
  }
  return StoreNumber(pRecord, 0, pOut);
}

// An 8-byte copy of a number entry, zero-filled.
BOOL EntryBytes(const TypedEntry& entry, BYTE (&abOut)[8]) {
  std::memset(abOut, 0, sizeof abOut);
  if (entry.pData == nullptr || entry.wType == DMA_TYPE_TEXT || entry.cbLength > sizeof abOut) return FALSE;
  std::memcpy(abOut, entry.pData, entry.cbLength);
  return TRUE;
}

// The name read with the first key's type (1, 4 or 5); the 8-byte value of
// the first pair whose key compares equal. Keys of another type never match.
BOOL DEVOPT_ReadOptionByCompare(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                                const ValuePairs& pairs, OptionValueRecord* pOut) {
  const WORD type = Key(pairs, 0).wType;
  if (type != DEVOPT_TYPE_BOOLEAN && type != DEVOPT_TYPE_INTEGER && type != DEVOPT_TYPE_UINTEGER) return FALSE;
  LPCWSTR name = RecordName(pRecord, 1);
  DWORD read = 0;  // 32 bits for the comparison; a boolean fills the low WORD
  if (name == nullptr || !DEVOPT_GetDeviceValue(type, hPrinter, hDevice, name, RecordIndex(pRecord), &read))
    return FALSE;
  if (type == DEVOPT_TYPE_BOOLEAN) read = (read & 0xFFFF) != 0 ? 1 : 0;
  BYTE readBytes[8] = {};
  LE_WriteDword(readBytes, read);
  for (WORD p = 0; p < pairs.cPairs; ++p) {
    BYTE key[8];
    const TypedEntry entry = Key(pairs, p);
    if (entry.wType != type || !EntryBytes(entry, key)) continue;
    if (ITEM_CompareValues(type, readBytes, key) != 0) continue;
    BYTE value[8];
    if (!EntryBytes(Value(pairs, p), value)) return FALSE;
    return StoreNumber(pRecord, LE_ReadQword(value), pOut);
  }
  return FALSE;
}

// A mapped record by the first of its flags, in the order the flags are tested.
BOOL ReadMappedOption(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord, WORD wFlags,
                      OptionValueRecord* pOut) {
  ValuePairs pairs{};
  if (!DEVOPT_ReadValuePairs(pRecord, &pairs)) return FALSE;
  const WORD names = pRecord->texts.wCount;
  if ((wFlags & DEVOPT_FLAG_VERSION) != 0)
    return names >= kVersionNames && DEVOPT_ReadOptionByVersion(hPrinter, hDevice, pRecord, pairs, pOut);
  if ((wFlags & DEVOPT_FLAG_EXACT) != 0)
    return DEVOPT_ReadOptionByExactInt(hPrinter, hDevice, pRecord, pairs, 0xFFFF, pOut);
  if ((wFlags & DEVOPT_FLAG_THRESHOLD) != 0)
    return DEVOPT_ReadOptionByThreshold(hPrinter, hDevice, pRecord, pairs, pOut);
  if ((wFlags & DEVOPT_FLAG_BITS) != 0) return DEVOPT_ReadOptionByFlagBits(hPrinter, hDevice, pRecord, pairs, pOut);
  if ((wFlags & DEVOPT_FLAG_EXACT_BYTE) != 0)
    return DEVOPT_ReadOptionByExactIntByte(hPrinter, hDevice, pRecord, pairs, pOut);
  if ((wFlags & DEVOPT_FLAG_COMPARE) != 0) return DEVOPT_ReadOptionByCompare(hPrinter, hDevice, pRecord, pairs, pOut);
  return FALSE;
}

BOOL GrowList(OptionRecordList* pList) {
  if (pList->cRecords < pList->cCapacity) return TRUE;
  if (pList->cCapacity >= 0x8000) return FALSE;
  const WORD capacity = static_cast<WORD>(pList->cCapacity == 0 ? 8 : pList->cCapacity * 2);
  auto* grown = static_cast<OptionValueRecord*>(GlobalAlloc(GPTR, capacity * sizeof(OptionValueRecord)));
  if (grown == nullptr) return FALSE;
  if (pList->pRecords != nullptr) {
    std::memcpy(grown, pList->pRecords, pList->cRecords * sizeof(OptionValueRecord));
    GlobalFree(pList->pRecords);
  }
  pList->pRecords = grown;
  pList->cCapacity = capacity;
  return TRUE;
}

void FreeValueText(OptionValueRecord* pRecord) {
  if (pRecord->wValueType == DEVOPT_TYPE_TEXT && pRecord->pszText != nullptr) GlobalFree(pRecord->pszText);
  pRecord->pszText = nullptr;
}

}  // namespace

BOOL DEVOPT_AppendOptionRecord(OptionRecordList* pList, const OptionValueRecord* pRecord) {
  if (pList == nullptr || pRecord == nullptr || !GrowList(pList)) return FALSE;
  pList->pRecords[pList->cRecords++] = *pRecord;
  return TRUE;
}

void DEVOPT_FreeOptionBlocks(OptionRecordList* pList) {
  if (pList == nullptr) return;
  for (WORD i = 0; i < pList->cRecords; ++i) FreeValueText(&pList->pRecords[i]);
  if (pList->pRecords != nullptr) GlobalFree(pList->pRecords);
  *pList = OptionRecordList{};
}

void DEVOPT_FreeRecordArray(WORD cRecords, OptionValueRecord* pRecords) {
  OptionRecordList list{cRecords, cRecords, pRecords};
  DEVOPT_FreeOptionBlocks(&list);
}

BOOL DEVOPT_ReadOptionRecord(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                             OptionValueRecord* pOut) {
  if (pRecord == nullptr || pOut == nullptr) return FALSE;
  *pOut = OptionValueRecord{};
  WORD flags = 0;
  // Below level 4096 a record has no flag word and is not read.
  if (DDD_GetRecordExtraValue(&pRecord->head, &flags) != DDD_OK) return FALSE;
  switch (pRecord->bByte) {
    case DEVOPT_TYPE_BOOLEAN:
    case DEVOPT_TYPE_INTEGER:
    case DEVOPT_TYPE_UINTEGER:
    case DEVOPT_TYPE_TEXT:
      return DEVOPT_ReadDirectOption(hPrinter, hDevice, pRecord, pOut);
    case DEVOPT_DEVICE_MAPPED:
      return ReadMappedOption(hPrinter, hDevice, pRecord, flags, pOut);
    default:
      return FALSE;
  }
}

BOOL DEVOPT_ReadOptionRecords(HANDLE hPrinter, DCL_DEVICE hDevice, ModelContext* pModel,
                              OptionRecordList* pInstalled, OptionRecordList* pOther) {
  if (pModel == nullptr || pInstalled == nullptr || pOther == nullptr) return FALSE;
  *pInstalled = OptionRecordList{};
  *pOther = OptionRecordList{};
  const WORD count = DDD_GetRecordCount(pModel->main, DDD_REC_TEXT_LIST);
  for (WORD position = 1; position <= count && position != 0; ++position) {
    ModelRecord* record = nullptr;
    if (DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_TEXT_LIST, position, &record) !=
            DDD_OK ||
        record == nullptr)
      continue;  // an unreadable record is left out like one that reads nothing
    const auto* options = reinterpret_cast<const DddTextListRecord*>(record);
    OptionValueRecord value{};
    BOOL kept = TRUE;
    if (DEVOPT_ReadOptionRecord(hPrinter, hDevice, options, &value)) {
      OptionRecordList* list = options->wFirst == DEVOPT_TARGET_INSTALLED ? pInstalled : pOther;
      kept = DEVOPT_AppendOptionRecord(list, &value);
      if (!kept) FreeValueText(&value);
    }
    DDD_ReleaseRecord(record);
    if (!kept) {
      DEVOPT_FreeOptionBlocks(pInstalled);
      DEVOPT_FreeOptionBlocks(pOther);
      return FALSE;
    }
  }
  return TRUE;
}
