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
  // DDD_TypedValueData, inline: every option of a feature passes here.
  if (value.wLength == 0 || pProbe == nullptr) return FALSE;
  const BYTE* stored = value.fInline ? value.u.abInline : static_cast<const BYTE*>(value.u.pValue);
  if (stored == nullptr) return FALSE;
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

// A copy of a list of 16-bit numbers (its cells own nothing).
WORD CopyWordList(const DddList& source, DddList* pCopy) {
  *pCopy = DddList{source.wKind, 0, nullptr};
  if (source.wCount == 0 || source.pCells == nullptr) return DDD_OK;
  pCopy->pCells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * source.wCount));
  if (pCopy->pCells == nullptr) return DDD_NO_MEMORY;
  memcpy(pCopy->pCells, source.pCells, sizeof(DddCell) * source.wCount);
  pCopy->wCount = source.wCount;
  return DDD_OK;
}

// A new option record equal to one kept by the index, freed by the caller as
// any record read: its own name, lists and text value.
WORD CopyOptionRecord(const ModelRecord* pKept, ModelRecord** ppCopy) {
  const auto* source = reinterpret_cast<const DddOptionRecord*>(pKept);
  ModelRecord* record = DDD_NewRecord(pKept->pDatabase, pKept->wType);
  if (record == nullptr) return DDD_NO_MEMORY;
  auto* copy = reinterpret_cast<DddOptionRecord*>(record);
  *copy = *source;
  copy->pszName = nullptr;
  copy->forward = DddList{source->forward.wKind, 0, nullptr};
  copy->reverse = DddList{source->reverse.wKind, 0, nullptr};
  copy->value.fOwned = 0;
  WORD status = DddCopyText(source->pszName, &copy->pszName);
  if (status == DDD_OK) status = CopyWordList(source->forward, &copy->forward);
  if (status == DDD_OK) status = CopyWordList(source->reverse, &copy->reverse);
  if (status == DDD_OK && source->value.fOwned) {
    void* text = DddAlloc(source->value.wLength);
    if (text == nullptr) {
      status = DDD_NO_MEMORY;
    } else {
      memcpy(text, source->value.u.pValue, source->value.wLength);
      copy->value.u.pValue = text;
      copy->value.fOwned = 1;
    }
  }
  if (status != DDD_OK) {
    DDD_ReleaseRecord(record);
    return status;
  }
  *ppCopy = record;
  return DDD_OK;
}

// A feature or option record to look at: the one the index keeps, or, when
// it keeps none, one read for this lookup alone (owned, released by the caller).
struct RecordAtHand {
  const ModelRecord* record = nullptr;
  ModelRecord* owned = nullptr;
  ~RecordAtHand() {
    if (owned != nullptr) DDD_ReleaseRecord(owned);
  }
};

WORD ReadAtHand(BOOL fFull, const DddFiles& files, WORD wType, BOOL fById, WORD wKey, RecordAtHand* pAt) {
  WORD status = DDD_OK;
  if (DddReadKeptRecord(fFull, files, wType, fById, wKey, &status, &pAt->record)) return status;
  status = fById ? DDD_ReadRecord(fFull, files.main, files.companion, wType, wKey, 0, &pAt->owned)
                 : DDD_ReadRecordByIndex(fFull, files.main, files.companion, wType, wKey, &pAt->owned);
  pAt->record = pAt->owned;
  return status;
}

// The option of a feature holding a value: the feature's n-th option number
// is the option's position in its section. The feature and its options are
// those the index keeps after their first read; the option found is handed
// out as a copy.
WORD FindOptionByValue(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wFeatureType,
                       WORD wId, LPCVOID pValue, WORD* pwType, ModelRecord** ppRecord) {
  const DddFiles files{pMain, pCompanion};
  WORD status = DDD_OK;
  const DddKeptChoice* choices = nullptr;
  WORD count = 0;
  if (DddKeptChoices(fFull, files, wFeatureType, wId, &status, &choices, &count)) {
    if (status != DDD_OK) return status;
    // The files are left as reading the options up to the one that decides
    // would leave them.
    for (WORD n = 0; n < count; ++n) {
      const DddKeptChoice& choice = choices[n];
      if (choice.wStatus != DDD_OK) {
        DddSettleKeptChoice(files, &choice);
        return choice.wStatus;
      }
      if (!ValueMatches(reinterpret_cast<const DddOptionRecord*>(choice.pRecord)->value, pValue)) continue;
      DddSettleKeptChoice(files, &choice);
      status = CopyOptionRecord(choice.pRecord, ppRecord);
      if (status == DDD_OK) *pwType = OptionTypeOf(wFeatureType);
      return status;
    }
    if (count != 0) DddSettleKeptChoice(files, &choices[count - 1]);
    return DDD_NOT_FOUND;
  }
  // Without kept choices, each option as the index keeps it or as read now.
  RecordAtHand feature;
  status = ReadAtHand(TRUE, files, wFeatureType, TRUE, wId, &feature);
  if (status != DDD_OK) return status;
  const auto* f = reinterpret_cast<const DddFeatureRecord*>(feature.record);
  const WORD optionType = OptionTypeOf(wFeatureType);
  for (WORD n = 0; n < f->options.wCount; ++n) {
    RecordAtHand option;
    status = ReadAtHand(fFull, files, optionType, FALSE, f->options.pCells[n].wFirst, &option);
    if (status != DDD_OK) return status;
    if (!ValueMatches(reinterpret_cast<const DddOptionRecord*>(option.record)->value, pValue)) continue;
    if (option.owned != nullptr) {
      *ppRecord = option.owned;
      option.owned = nullptr;
    } else if ((status = CopyOptionRecord(option.record, ppRecord)) != DDD_OK) {
      return status;
    }
    *pwType = optionType;
    return DDD_OK;
  }
  return DDD_NOT_FOUND;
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
