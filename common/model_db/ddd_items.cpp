// From a setting identifier to the records of the database: the item map,
// the choice that stands for a value, choices by number, the names of values
// and records, and the availability of the printer-setting items.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "model_queries.h"
#include "setting_names.h"

namespace {

constexpr WORD kAvailabilityProperty = 12;
constexpr WORD kFirstPrinterSetting = SETID_FIRST_PRINTER_SETTING;
constexpr WORD kLastAvailabilitySetting = 4160;
// From a record's start: the skipped u32 and the identifier, then the name.
constexpr DWORD kRecordNameOffset = 6;

BOOL IsFeatureType(WORD wType) {
  return wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE;
}

WORD OptionTypeOf(WORD wFeatureType) {
  return wFeatureType == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
}

// A new copy of the model name from the main file's header.
WORD CopyModelName(ModelDatabase* pMain, LPWSTR* ppszName) {
  DddHeaderRecord* header = nullptr;
  const WORD status = DDD_ReadHeaderRecord(pMain, &header);
  if (status != DDD_OK) return status;
  *ppszName = header->pszModelName;
  header->pszModelName = nullptr;
  ModelRecord* record = &header->head;
  DDD_FreeRecord(&record, -1);
  return DDD_OK;
}

// Exact, case-sensitive equality that reads the probe only as far as it agrees
// with the stored text: a probe of another kind is left at its first difference.
BOOL SameText(LPCWSTR pszStored, LPCWSTR pszProbe) {
  for (int i = 0;; ++i) {
    if (pszStored[i] != pszProbe[i]) return FALSE;
    if (pszStored[i] == 0) return TRUE;
  }
}

// Whether an option's value equals the probe, compared by the option's type.
BOOL ValueMatches(const DddTypedValue& value, LPCVOID pProbe) {
  const BYTE* stored = static_cast<const BYTE*>(DDD_TypedValueData(&value));
  if (stored == nullptr || pProbe == nullptr) return FALSE;
  const BYTE* probe = static_cast<const BYTE*>(pProbe);
  switch (value.wType) {
    case 1:
    case 4:
    case 5:
    case 10:
      return value.wLength >= 4 && memcmp(stored, probe, 4) == 0;
    case 2:
    case 3:
      return value.wLength >= 2 && memcmp(stored, probe, 2) == 0;
    case 8:
      return stored[0] == probe[0];
    case DDD_VALUE_TEXT:
      return SameText(static_cast<LPCWSTR>(static_cast<LPCVOID>(stored)), static_cast<LPCWSTR>(pProbe));
    case DDD_VALUE_FLOAT: {
      if (value.wLength < 4) return FALSE;
      FLOAT a = 0, b = 0;
      memcpy(&a, stored, 4);
      memcpy(&b, probe, 4);
      return a == b;  // a NaN never equals anything
    }
    default:
      return FALSE;
  }
}

// The option of a feature holding a value: the feature's n-th option number
// is the option's position in its section.
WORD FindOptionByValue(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wFeatureType,
                       WORD wId, LPCVOID pValue, WORD* pwType, ModelRecord** ppRecord) {
  ModelRecord* feature = nullptr;
  WORD status = DDD_ReadRecord(TRUE, pMain, pCompanion, wFeatureType, wId, 0, &feature);
  if (status != DDD_OK) return status;
  const auto* f = reinterpret_cast<const DddFeatureRecord*>(feature);
  const WORD optionType = OptionTypeOf(wFeatureType);
  status = DDD_NOT_FOUND;
  for (WORD n = 0; n < f->options.wCount; ++n) {
    ModelRecord* option = nullptr;
    const WORD read =
        DDD_ReadRecordByIndex(fFull, pMain, pCompanion, optionType, f->options.pCells[n].wFirst, &option);
    if (read != DDD_OK) {
      status = read;
      break;
    }
    if (ValueMatches(reinterpret_cast<const DddOptionRecord*>(option)->value, pValue)) {
      *pwType = optionType;
      *ppRecord = option;
      status = DDD_OK;
      break;
    }
    DDD_ReleaseRecord(option);
  }
  DDD_ReleaseRecord(feature);
  return status;
}

}  // namespace

void DDD_MapItem(WORD wSetting, const WORD* pwValue, WORD* pwType, WORD* pwId) {
  WORD type = DDD_REC_DOCUMENT_FEATURE;
  WORD id = wSetting;
  const WORD value = pwValue != nullptr ? *pwValue : 0;
  if (wSetting == DDD_ITEM_MODEL || wSetting == DDD_ITEM_MODEL_NAME) {
    type = DDD_REC_HEADER;
    id = 0;
  } else if ((wSetting >= 4097 && wSetting <= 4128) || (wSetting >= 4130 && wSetting <= 4362) ||
             (wSetting >= 4366 && wSetting <= 4368)) {
    type = DDD_REC_PRINTER_FEATURE;
  } else if (wSetting >= 274 && wSetting <= 285) {
    // Four settings share each record: 274-277, 278-281, 282-285.
    id = static_cast<WORD>(274 + (wSetting - 274) / 4 * 4);
  } else if (wSetting == DDD_ITEM_PAPER) {
    type = DDD_REC_PAPER;
    id = value;
  } else if (wSetting == DDD_ITEM_RANGE) {
    type = DDD_REC_RANGE;
    id = value;
  } else if (wSetting == DDD_ITEM_RANGE2) {
    type = DDD_REC_RANGE2;
    id = value;
  } else if (wSetting == DDD_ITEM_FLAGGED_NAME) {
    type = DDD_REC_FLAGGED_NAME;
    id = value;
  }
  if (pwType != nullptr) *pwType = type;
  if (pwId != nullptr) *pwId = id;
}

WORD DDD_FindItemRecord(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting,
                        LPCVOID pValue, WORD* pwType, ModelRecord** ppRecord) {
  if (pwType == nullptr || ppRecord == nullptr) return DDD_ERROR;
  *pwType = 0;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr) return DDD_ERROR;
  // Only the pseudo-items take their record identifier from the value, a u16.
  const BOOL pseudo = wSetting == DDD_ITEM_PAPER || wSetting == DDD_ITEM_RANGE ||
                      wSetting == DDD_ITEM_RANGE2 || wSetting == DDD_ITEM_FLAGGED_NAME;
  WORD value = 0;
  if (pseudo && pValue != nullptr) value = LE_ReadWord(static_cast<const BYTE*>(pValue));
  WORD type = 0, id = 0;
  DDD_MapItem(wSetting, pseudo && pValue != nullptr ? &value : nullptr, &type, &id);
  if (type == DDD_REC_HEADER) {
    LPWSTR name = nullptr;
    const WORD status = CopyModelName(pMain, &name);
    if (status == DDD_OK) *ppRecord = reinterpret_cast<ModelRecord*>(name);
    return status;
  }
  if (IsFeatureType(type) && pValue != nullptr)
    return FindOptionByValue(fFull, pMain, pCompanion, type, id, pValue, pwType, ppRecord);
  const WORD status = DDD_ReadRecord(fFull, pMain, pCompanion, type, id, 0, ppRecord);
  if (status == DDD_OK) *pwType = type;
  return status;
}

WORD DDD_ReadItemRecordByIndex(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting,
                               WORD wChoice, WORD* pwType, ModelRecord** ppRecord) {
  if (pwType == nullptr || ppRecord == nullptr) return DDD_ERROR;
  *pwType = 0;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr || wChoice == 0) return DDD_ERROR;
  WORD type = 0, id = 0;
  DDD_MapItem(wSetting, nullptr, &type, &id);
  WORD status = DDD_NOT_FOUND;
  if (IsFeatureType(type)) {
    status = DDD_ReadRecord(fFull, pMain, pCompanion, type, id, wChoice, ppRecord);
    type = OptionTypeOf(type);
  } else if (type == DDD_REC_RANGE || type == DDD_REC_RANGE2 || type == DDD_REC_PAPER) {
    status = DDD_ReadRecordByIndex(fFull, pMain, pCompanion, type, wChoice, ppRecord);
  }
  if (status == DDD_OK) *pwType = type;
  return status;
}

WORD DDD_GetItemValueName(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, LPCVOID pValue,
                          LPWSTR* ppszName) {
  if (ppszName == nullptr) return DDD_ERROR;
  *ppszName = nullptr;
  WORD type = 0;
  ModelRecord* record = nullptr;
  WORD status = DDD_FindItemRecord(FALSE, pMain, pCompanion, wSetting, pValue, &type, &record);
  if (status != DDD_OK) return status;
  if (type == 0) {  // the model name itself
    *ppszName = reinterpret_cast<LPWSTR>(record);
    return DDD_OK;
  }
  status = DddCopyText(DDD_GetRecordName(record), ppszName);
  DDD_ReleaseRecord(record);
  return status;
}

WORD DDD_GetItemChoice(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, WORD wChoice,
                       LPWSTR* ppszName, LPVOID* ppValue, WORD* pwValueType) {
  if (ppszName == nullptr || ppValue == nullptr || pwValueType == nullptr) return DDD_ERROR;
  *ppszName = nullptr;
  *ppValue = nullptr;
  *pwValueType = 0;
  WORD type = 0;
  ModelRecord* record = nullptr;
  WORD status = DDD_ReadItemRecordByIndex(FALSE, pMain, pCompanion, wSetting, wChoice, &type, &record);
  if (status != DDD_OK) return status;
  WORD cbValue = 0;
  SHORT valueType = 0;
  status = DddCopyRecordChoice(record, ppszName, ppValue, &cbValue, &valueType);
  DDD_ReleaseRecord(record);
  if (status == DDD_OK) *pwValueType = static_cast<WORD>(valueType);
  return status;
}

WORD DDD_ReadRecordNameDirect(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wType, WORD wId,
                              WORD wOption, LPWSTR* ppszName) {
  if (ppszName == nullptr) return DDD_ERROR;
  *ppszName = nullptr;
  if (pMain == nullptr || pCompanion == nullptr) return DDD_ERROR;
  switch (wType) {
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE:
    case DDD_REC_RANGE:
    case DDD_REC_RANGE2:
    case DDD_REC_PAPER:
    case DDD_REC_DEVICE_FONT:
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION:
      break;
    default:
      return DDD_ERROR;
  }
  const DddFiles files{pMain, pCompanion};
  WORD type = wType;
  WORD id = wId;
  WORD status = DDD_OK;
  if (IsFeatureType(wType) && wOption != 0) {
    status = DddReadFeatureOptionNumber(files, wType, wId, wOption, &id);
    if (status != DDD_OK) return status;
    type = OptionTypeOf(wType);
  }
  ModelDatabase* db = nullptr;
  BYTE file = 0;
  if ((status = DddLocateRecord(files, type, TRUE, id, &db, &file)) != DDD_OK ||
      (status = DddSkip(db, kRecordNameOffset)) != DDD_OK)
    return status;
  WORD cb = 0;
  const BYTE* lengthBytes = DddPeek(db, 2);
  if (lengthBytes == nullptr) return DDD_ERROR;
  cb = LE_ReadWord(lengthBytes);
  if (cb == 0) return DDD_NOT_FOUND;
  return DddReadString(db, ppszName);
}

BOOL DDD_IsItemAvailable(ModelDatabase* pMain, ModelDatabase* /*pCompanion*/, WORD wSetting) {
  if (pMain == nullptr || wSetting < kFirstPrinterSetting || wSetting > kLastAvailabilitySetting) return TRUE;
  BYTE mask[4] = {};
  if (DDD_ReadProperty(pMain, kAvailabilityProperty, 4, 0, mask) != DDD_OK) return TRUE;
  const DWORD bit = static_cast<DWORD>(wSetting - kFirstPrinterSetting) % 32;
  return ((LE_ReadDword(mask) >> bit) & 1u) == 0;
}
