// The default of an item: the stored default option's value, with the few
// adjustments by the user's locale, the model's capabilities and the resource
// file's language.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "model_queries.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

// The default option number, from a feature record's start past its name.
constexpr DWORD kFeatureDefaultOption = 9;


constexpr DWORD kLetterCountriesBit = 22;
constexpr DWORD kRegionClassBit = 32;
constexpr DWORD kRegionFlagBit = 33;
constexpr DWORD kRegionClassFoldBit = 39;
constexpr DWORD kJapaneseLanguage = 1041;

// Reads the default option number of a feature straight from the file.
WORD ReadDefaultOption(const DddFiles& files, WORD wType, WORD wId, WORD* pwOption) {
  ModelDatabase* db = nullptr;
  const WORD s = DddSeekFeatureField(files, wType, wId, kFeatureDefaultOption, &db);
  return s != DDD_OK ? s : DddReadWord(db, pwOption);
}

// A private copy of a typed value's bytes: at least 4 bytes so that a numeric
// adjustment always has room.
WORD CopyValue(const DddTypedValue& value, LPVOID* ppBlock) {
  // At least 4 bytes (numbers are adjusted as 32-bit values), and zero bytes
  // behind (DddAlloc zero-fills), as every value copy looked up by value.
  const SIZE_T size = (value.wLength < 4 ? 4 : value.wLength) + DDD_VALUE_COPY_TAIL;
  auto* block = static_cast<BYTE*>(DddAlloc(size));
  if (block == nullptr) return DDD_NO_MEMORY;
  memcpy(block, DDD_TypedValueData(&value), value.wLength);
  *ppBlock = block;
  return DDD_OK;
}

// The default's value as a 16-bit number, the rest of a wider value cleared.
void SetNumber(LPVOID pBlock, WORD wValue) {
  BYTE* bytes = static_cast<BYTE*>(pBlock);
  memset(bytes, 0, 4);
  LE_WriteWord(bytes, wValue);
}

void Adjust(ModelDatabase* pMain, WORD wSetting, LPVOID* ppBlock, WORD* pwType) {
  BYTE* first = static_cast<BYTE*>(*ppBlock);
  const BOOL text = *pwType == DDD_VALUE_TEXT;
  switch (wSetting) {
    case SETID_PAPER_SIZE:
    case SETID_SECOND_PAPER_SIZE:
    case SETID_EXTENSION_PAPER_SIZE:
      if (!text && DDD_HasCapability(pMain, UTIL_CAPABILITY_BIT(kLetterCountriesBit)) &&
          UTIL_GetLocaleUnitSystem(TRUE) == UTIL_UNITS_INCH)
        SetNumber(*ppBlock, wSetting == SETID_SECOND_PAPER_SIZE ? 3 : 1);
      break;
    case SETID_REGION_CLASS:
      if (!text && DDD_HasCapability(pMain, UTIL_CAPABILITY_BIT(kRegionClassBit))) {
        const BYTE region =
            UTIL_GetRegionClass(DDD_HasCapability(pMain, UTIL_CAPABILITY_BIT(kRegionClassFoldBit)));
        if (region != UTIL_REGION_UNKNOWN) first[0] = region;
      }
      break;
    case SETID_REGION_FLAG:
      if (!text && DDD_HasCapability(pMain, UTIL_CAPABILITY_BIT(kRegionFlagBit))) {
        const BYTE flag = UTIL_GetRegionFlag();
        if (flag != UTIL_REGION_UNKNOWN) first[0] = flag;
      }
      break;
    case SETID_SHARED_FOLDER: {
      // The folder replaces whatever the database stores; without one the
      // stored default stays.
      LPWSTR folder = UTIL_GetDefaultFolder();
      if (folder != nullptr) {
        DddFree(*ppBlock);
        *ppBlock = folder;
        *pwType = DDD_VALUE_TEXT;
      }
      break;
    }
    case SETID_LANGUAGE: {
      DWORD language = 0;
      if (!text && UTIL_GetUiLanguageId(&language) && language != kJapaneseLanguage) first[0] = 1;
      break;
    }
    default:
      break;
  }
}

}  // namespace

WORD DDD_GetItemDefault(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting, LPVOID* ppBlock,
                        WORD* pwType) {
  if (ppBlock == nullptr || pwType == nullptr) return DDD_ERROR;
  *ppBlock = nullptr;
  *pwType = 0;
  if (pMain == nullptr || pCompanion == nullptr) return DDD_ERROR;
  WORD type = 0, id = 0;
  DDD_MapItem(wSetting, nullptr, &type, &id);
  if (type != DDD_REC_PRINTER_FEATURE && type != DDD_REC_DOCUMENT_FEATURE) return DDD_ERROR;

  const DddFiles files{pMain, pCompanion};
  WORD option = 0;
  WORD status = ReadDefaultOption(files, type, id, &option);
  if (status != DDD_OK) return status;
  if (option == 0) return DDD_ERROR;  // the item has no database default
  WORD optionId = 0;
  status = DddReadFeatureOptionNumber(files, type, id, option, &optionId);
  if (status == DDD_NOT_FOUND) return DDD_ERROR;  // a default beyond the option count
  if (status != DDD_OK) return status;
  const WORD optionType = type == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
  ModelRecord* record = nullptr;
  status = DDD_ReadRecord(FALSE, pMain, pCompanion, optionType, optionId, 0, &record);
  if (status != DDD_OK) return status;
  const DddTypedValue& value = reinterpret_cast<const DddOptionRecord*>(record)->value;
  *pwType = value.wType;
  if (value.wLength != 0) status = CopyValue(value, ppBlock);
  DDD_ReleaseRecord(record);
  // A default without a value is kept as it is: no block, no adjustments.
  if (status == DDD_OK && *ppBlock != nullptr) Adjust(pMain, wSetting, ppBlock, pwType);
  return status;
}

BOOL DDD_GetDefaultValue(ModelContext* pContext, WORD wSetting, ULONG_PTR* pValue, WORD* pwType,
                         WORD* pwStatus) {
  WORD scratch = 0;
  WORD* status = pwStatus != nullptr ? pwStatus : &scratch;
  if (pContext == nullptr || pValue == nullptr || pwType == nullptr) {
    *status = DDD_MAPPED_ERROR;
    return FALSE;
  }
  *pValue = 0;
  *pwType = 0;
  LPVOID block = nullptr;
  const WORD s = DDD_GetItemDefault(pContext->main, pContext->companion, wSetting, &block, pwType);
  if (s != DDD_OK) {
    *status = DDD_MapStatus(s);
    return FALSE;
  }
  if (block == nullptr) {
    // A stored default without a value: no database default, which the
    // default builder takes as "keep 0".
    *status = DDD_MAPPED_NOT_FOUND;
    return FALSE;
  }
  if (*pwType == DDD_VALUE_TEXT) {
    *pValue = reinterpret_cast<ULONG_PTR>(block);
  } else {
    *pValue = LE_ReadDword(static_cast<const BYTE*>(block));
    DddFree(block);
  }
  *status = DDD_MAPPED_OK;
  return TRUE;
}

void DDD_FreeDefaultValue(ULONG_PTR value, WORD wType) {
  if (wType == DDD_VALUE_TEXT && value != 0) DddFree(reinterpret_cast<LPVOID>(value));
}

BOOL DDD_GetDefaultBlock(ModelContext* pContext, WORD wSetting, LPVOID* ppBlock, WORD* pwStatus) {
  WORD scratch = 0;
  WORD* status = pwStatus != nullptr ? pwStatus : &scratch;
  if (pContext == nullptr || ppBlock == nullptr) {
    *status = DDD_MAPPED_ERROR;
    return FALSE;
  }
  WORD type = 0;
  const WORD s = DDD_GetItemDefault(pContext->main, pContext->companion, wSetting, ppBlock, &type);
  if (s != DDD_OK) {
    *status = DDD_MapStatus(s);
  } else {
    *status = *ppBlock == nullptr ? DDD_MAPPED_NOT_FOUND : DDD_MAPPED_OK;
  }
  return *ppBlock != nullptr;
}
