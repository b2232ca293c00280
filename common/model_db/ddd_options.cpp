// The choices of an item as the property pages and the settings core ask for
// them: the item's own record, its n-th choice with name, value and picture,
// and the record an option's value refers to.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "model_queries.h"

namespace {

// Finds an item's record or one of its choices and hands out name, value and picture as copies
// that outlive the record. Going the other way, a value is matched to its option, and the option
// leads to the record it refers to, such as a paper with its size. The public calls report mapped
// statuses, while the Ddd copy helpers return database codes that still have to pass through
// Report. A lookup that succeeds with type 0 has returned the model name text in place of a
// record, so callers test the type before they use or release the result.
constexpr SHORT kIdentifierValueType = 3;  // a record identifier handed out as a u16

BOOL HasPair(const ModelContext* pContext) {
  return pContext != nullptr && pContext->main != nullptr && pContext->companion != nullptr;
}

// Sets the mapped status (when asked for) and answers whether it is success.
BOOL Report(WORD* pwStatus, WORD wDatabaseStatus) {
  if (pwStatus != nullptr) *pwStatus = DDD_MapStatus(wDatabaseStatus);
  return wDatabaseStatus == DDD_OK;
}

// A private copy of a value, followed by DDD_VALUE_COPY_TAIL zero bytes
// (DddAlloc zero-fills): the copy is looked up again by value among options
// whose values may be wider (up to 4 bytes) or texts.
WORD CopyBytes(LPCVOID pBytes, WORD cb, LPVOID* ppCopy) {
  *ppCopy = nullptr;
  // A missing value is no error: the caller gets success and a null copy.
  if (cb == 0 || pBytes == nullptr) return DDD_OK;
  auto* copy = static_cast<BYTE*>(DddAlloc(static_cast<SIZE_T>(cb) + DDD_VALUE_COPY_TAIL));
  if (copy == nullptr) return DDD_NO_MEMORY;
  memcpy(copy, pBytes, cb);
  *ppCopy = copy;
  return DDD_OK;
}

// The picture of a feature or option: its type-18 record's cell, taken over.
WORD ReadPicture(ModelContext* pContext, WORD wPicture, DddPictureCell** ppPicture) {
  *ppPicture = nullptr;
  // Picture number 0 stands for no picture and succeeds with a null cell.
  if (wPicture == 0) return DDD_OK;
  ModelRecord* record = nullptr;
  const WORD status =
      DDD_ReadRecord(FALSE, pContext->main, pContext->companion, DDD_REC_PICTURE, wPicture, 0, &record);
  if (status != DDD_OK) return status;
  auto* picture = reinterpret_cast<DddPictureRecord*>(record);
  *ppPicture = picture->pPicture;
  // Taken out of the record before its release, so the cell and its bytes now belong to the
  // caller.
  picture->pPicture = nullptr;
  DDD_ReleaseRecord(record);
  return DDD_OK;
}

// The record type decides which structure the pointer may be read as. Types without a picture
// field give 0, which ReadPicture takes as no picture.
WORD PictureOf(const ModelRecord* pRecord) {
  switch (pRecord->wType) {
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE:
      return reinterpret_cast<const DddFeatureRecord*>(pRecord)->wPicture;
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION:
      return reinterpret_cast<const DddOptionRecord*>(pRecord)->wPicture;
    default:
      return 0;
  }
}

}  // namespace

// Null text is copied as null with success, so a caller that needs a text must test for it. The
// size counts the terminator: "A4" takes (2 + 1) * 2 = 6 bytes. The caller frees the copy with
// DddFree.
WORD DddCopyText(LPCWSTR pszText, LPWSTR* ppszCopy) {
  *ppszCopy = nullptr;
  if (pszText == nullptr) return DDD_OK;
  const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR);
  LPWSTR copy = static_cast<LPWSTR>(DddAlloc(cb));
  if (copy == nullptr) return DDD_NO_MEMORY;
  memcpy(copy, pszText, cb);
  *ppszCopy = copy;
  return DDD_OK;
}

// Gives each kind of record the same form: name, value bytes, length and type. Features have only
// a name, papers and ranges use their identifier as the value, and options copy their stored
// value. Other record types are refused with the outputs cleared.
WORD DddCopyRecordChoice(const ModelRecord* pRecord, LPWSTR* ppszName, LPVOID* ppValue, WORD* pcbValue,
                         SHORT* pnValueType) {
  *ppszName = nullptr;
  *ppValue = nullptr;
  *pcbValue = 0;
  *pnValueType = 0;
  WORD status = DDD_OK;
  switch (pRecord->wType) {
    case DDD_REC_PRINTER_FEATURE:
    case DDD_REC_DOCUMENT_FEATURE:
      break;  // a feature has no value of its own
    case DDD_REC_PAPER:
    case DDD_REC_RANGE:
    case DDD_REC_RANGE2: {
      BYTE id[2];
      // Stored in the byte order that DDD_FindItemRecord reads, so the copied value finds the same
      // record again: identifier 9 becomes the bytes 9, 0.
      LE_WriteWord(id, pRecord->wId);
      status = CopyBytes(id, 2, ppValue);
      *pcbValue = 2;
      *pnValueType = kIdentifierValueType;
      break;
    }
    case DDD_REC_PRINTER_OPTION:
    case DDD_REC_DOCUMENT_OPTION: {
      const DddTypedValue& value = reinterpret_cast<const DddOptionRecord*>(pRecord)->value;
      // The reported length is the stored one and leaves out the zero bytes that CopyBytes
      // appends.
      status = CopyBytes(DDD_TypedValueData(&value), value.wLength, ppValue);
      *pcbValue = value.wLength;
      *pnValueType = static_cast<SHORT>(value.wType);
      break;
    }
    default:
      return DDD_ERROR;
  }
  // The name is copied last, so when this fails only the value copy has to be undone.
  if (status == DDD_OK) status = DddCopyText(DDD_GetRecordName(pRecord), ppszName);
  if (status != DDD_OK) {
    DddFree(*ppValue);
    *ppValue = nullptr;
    *pcbValue = 0;
  }
  return status;
}

// Hands the item's own record to the caller, who releases it. Attribute and option count stay 0
// when the item is not a feature.
BOOL DDD_GetFeature(ModelContext* pContext, WORD wSetting, WORD* pwAttribute, WORD* pwOptionCount,
                    LPCWSTR* ppszName, ModelRecord** ppRecord, WORD* pwStatus) {
  if (!HasPair(pContext) || ppRecord == nullptr) return Report(pwStatus, DDD_ERROR);
  *ppRecord = nullptr;
  if (pwAttribute != nullptr) *pwAttribute = 0;
  if (pwOptionCount != nullptr) *pwOptionCount = 0;
  if (ppszName != nullptr) *ppszName = nullptr;
  WORD type = 0;
  ModelRecord* record = nullptr;
  const WORD status =
      DDD_FindItemRecord(TRUE, pContext->main, pContext->companion, wSetting, nullptr, &type, &record);
  if (status != DDD_OK) return Report(pwStatus, status);
  if (type == 0) {  // the model name items have a text, not a record
    // The pointer is really the model name cast to a record, so it is freed as plain memory;
    // DDD_ReleaseRecord would read its characters as record fields.
    DddFree(record);
    return Report(pwStatus, DDD_ERROR);
  }
  if (type == DDD_REC_PRINTER_FEATURE || type == DDD_REC_DOCUMENT_FEATURE) {
    const auto* feature = reinterpret_cast<const DddFeatureRecord*>(record);
    if (pwAttribute != nullptr) *pwAttribute = feature->wAttribute;
    if (pwOptionCount != nullptr) *pwOptionCount = feature->wOptionCount;
  }
  // The name is not copied here; it belongs to the record and must not be used after the record's
  // release.
  if (ppszName != nullptr) *ppszName = DDD_GetRecordName(record);
  *ppRecord = record;
  return Report(pwStatus, DDD_OK);
}

// Choices count from 1, and choice 0 stands for the item itself: for a feature that gives its name
// and picture but no value. On success the caller owns the result and frees it with
// DDD_FreeOptionInfo.
BOOL DDD_GetOption(ModelContext* pContext, WORD wSetting, WORD wChoice, OptionInfo** ppInfo, WORD* pwStatus) {
  if (!HasPair(pContext) || ppInfo == nullptr) return Report(pwStatus, DDD_ERROR);
  *ppInfo = nullptr;
  WORD type = 0;
  ModelRecord* record = nullptr;
  WORD status = wChoice == 0 ? DDD_FindItemRecord(FALSE, pContext->main, pContext->companion, wSetting,
                                                  nullptr, &type, &record)
                             : DDD_ReadItemRecordByIndex(FALSE, pContext->main, pContext->companion, wSetting,
                                                         wChoice, &type, &record);
  if (status != DDD_OK) return Report(pwStatus, status);
  if (type == 0) {  // the model name items: a text, not a choice record
    DddFree(record);
    return Report(pwStatus, DDD_ERROR);
  }
  // The zero-filled block lets DDD_FreeOptionInfo run on a half-filled structure when a later step
  // fails.
  auto* info = static_cast<OptionInfo*>(DddAlloc(sizeof(OptionInfo)));
  if (info == nullptr) {
    DDD_ReleaseRecord(record);
    return Report(pwStatus, DDD_NO_MEMORY);
  }
  info->head.wKind = DDD_CELL_OPTION_INFO;
  info->head.pDatabase = record->pDatabase;
  status = DddCopyRecordChoice(record, &info->pszName, &info->pValue, &info->cbValue, &info->nValueType);
  if (status == DDD_OK) status = ReadPicture(pContext, PictureOf(record), &info->pPicture);
  // Released on success and failure alike, but only after PictureOf has read the picture number
  // from it; by now the info holds copies of its own.
  DDD_ReleaseRecord(record);
  if (status != DDD_OK) {
    DDD_FreeOptionInfo(&info);
    return Report(pwStatus, status);
  }
  *ppInfo = info;
  return Report(pwStatus, DDD_OK);
}

// Clears the caller's pointer, so a second call with the same variable does nothing and still
// returns TRUE.
BOOL DDD_FreeOptionInfo(OptionInfo** ppInfo) {
  if (ppInfo == nullptr || *ppInfo == nullptr) return TRUE;
  OptionInfo* info = *ppInfo;
  DddFree(info->pszName);
  DddFree(info->pValue);
  // The bytes go before the cell, because the cell holds the only pointer to them here.
  if (info->pPicture != nullptr) DddFree(info->pPicture->pBytes);
  DddFree(info->pPicture);
  DddFree(info);
  *ppInfo = nullptr;
  return TRUE;
}

// The pointers handed out still belong to pInfo and end with it. Each output may be null when the
// caller does not need it.
BOOL DDD_GetOptionInfoFields(const OptionInfo* pInfo, LPCVOID* ppValue, LPCWSTR* ppszName, SHORT* pnValueType,
                             const DddPictureCell** ppPicture) {
  if (pInfo == nullptr) return FALSE;
  if (ppValue != nullptr) *ppValue = pInfo->pValue;
  if (ppszName != nullptr) *ppszName = pInfo->pszName;
  if (pnValueType != nullptr) *pnValueType = pInfo->nValueType;
  if (ppPicture != nullptr) *ppPicture = pInfo->pPicture;
  return TRUE;
}

// Runs the full lookup and throws the result away. FALSE therefore covers a failed read as well as
// a value that matches no choice.
BOOL DDD_HasItemValue(ModelContext* pContext, WORD wSetting, LPCVOID pValue) {
  if (!HasPair(pContext) || pValue == nullptr) return FALSE;
  WORD type = 0;
  ModelRecord* record = nullptr;
  if (DDD_FindItemRecord(FALSE, pContext->main, pContext->companion, wSetting, pValue, &type, &record) !=
      DDD_OK)
    return FALSE;
  if (type == 0) {
    DddFree(record);
  } else {
    DDD_ReleaseRecord(record);
  }
  return TRUE;
}

// Works in two steps: the value selects an option, then DDD_ReadOptionDetail reads the record that
// option refers to and sets its type. The caller releases the returned record; the status is
// already mapped.
ModelRecord* DDD_GetValueTarget(ModelContext* pContext, WORD wSetting, LPCVOID pValue, WORD* pwType,
                                WORD* pwStatus) {
  if (pwType != nullptr) *pwType = 0;
  if (!HasPair(pContext) || pValue == nullptr || pwType == nullptr) {
    Report(pwStatus, DDD_ERROR);
    return nullptr;
  }
  WORD type = 0;
  ModelRecord* option = nullptr;
  WORD status =
      DDD_FindItemRecord(FALSE, pContext->main, pContext->companion, wSetting, pValue, &type, &option);
  if (status != DDD_OK) {
    Report(pwStatus, status);
    return nullptr;
  }
  ModelRecord* target = nullptr;
  if (type == DDD_REC_PRINTER_OPTION || type == DDD_REC_DOCUMENT_OPTION) {
    // The option is an input to this read, so it can be released only afterwards.
    status = DDD_ReadOptionDetail(FALSE, pContext->main, pContext->companion, option, pwType, &target);
    DDD_ReleaseRecord(option);
  } else {
    // Only the options of features refer to other records.
    if (type == 0) {
      DddFree(option);
    } else {
      DDD_ReleaseRecord(option);
    }
    status = DDD_ERROR;
  }
  Report(pwStatus, status);
  return target;
}

BOOL DDD_GetValuePaperSize(ModelContext* pContext, WORD wSetting, LPCVOID pValue, WORD* pwWidth,
                           WORD* pwLength, SHORT* pnOriginX, SHORT* pnOriginY, WORD* pwStatus) {
  if (pwWidth == nullptr || pwLength == nullptr) return Report(pwStatus, DDD_ERROR);
  WORD type = 0;
  WORD status = DDD_MAPPED_OK;
  ModelRecord* target = DDD_GetValueTarget(pContext, wSetting, pValue, &type, &status);
  if (target == nullptr) {
    // DDD_GetValueTarget has already mapped this status, and sending it through Report would map
    // it a second time.
    if (pwStatus != nullptr) *pwStatus = status;
    return FALSE;
  }
  const BOOL paper = type == DDD_REC_PAPER;
  // Only a paper record has these sizes. With a target of another type the outputs stay untouched
  // and the call reports an error.
  if (paper) {
    const DddPair* size = DDD_GetPaperSize(target);
    const DddPair* origin = DDD_GetPaperOrigin(target);
    *pwWidth = size->wFirst;
    *pwLength = size->wSecond;
    // The pair stores unsigned words, and the cast brings back negative origins: 65526 becomes
    // -10.
    if (pnOriginX != nullptr) *pnOriginX = static_cast<SHORT>(origin->wFirst);
    if (pnOriginY != nullptr) *pnOriginY = static_cast<SHORT>(origin->wSecond);
  }
  DDD_ReleaseRecord(target);
  return Report(pwStatus, paper ? DDD_OK : DDD_ERROR);
}

BOOL DDD_GetDefaultPaperSize(ModelContext* pContext, WORD wSetting, WORD* pwWidth, WORD* pwLength,
                             WORD* pwStatus) {
  LPVOID block = nullptr;
  WORD status = DDD_MAPPED_OK;
  if (!DDD_GetDefaultBlock(pContext, wSetting, &block, &status)) {
    if (pwStatus != nullptr) *pwStatus = status;
    return FALSE;
  }
  // A null block needs no test here, because DDD_GetValueTarget refuses a null value with an
  // error.
  const BOOL found =
      DDD_GetValuePaperSize(pContext, wSetting, block, pwWidth, pwLength, nullptr, nullptr, pwStatus);
  // The sizes were copied out as numbers, so nothing refers to the block any more.
  DddFree(block);
  return found;
}

// Follows the setting's default value to the record it refers to and returns a new copy of that
// record's name, which the caller frees with DddFree.
LPWSTR DDD_GetDefaultTargetName(ModelContext* pContext, WORD wSetting, WORD* pwStatus) {
  LPVOID block = nullptr;
  WORD status = DDD_MAPPED_OK;
  if (!DDD_GetDefaultBlock(pContext, wSetting, &block, &status)) {
    if (pwStatus != nullptr) *pwStatus = status;
    return nullptr;
  }
  WORD type = 0;
  ModelRecord* target = DDD_GetValueTarget(pContext, wSetting, block, &type, &status);
  DddFree(block);
  if (target == nullptr) {
    if (pwStatus != nullptr) *pwStatus = status;
    return nullptr;
  }
  LPWSTR name = nullptr;
  const LPCWSTR stored = DDD_GetRecordName(target);
  // DddCopyText would report success for a null name, so this case is caught first and a null
  // result comes with a not-found status.
  const WORD s = stored == nullptr ? static_cast<WORD>(DDD_NOT_FOUND) : DddCopyText(stored, &name);
  // The stored name belongs to the target, so the copy has to be made before this release.
  DDD_ReleaseRecord(target);
  // Unlike the statuses passed on above, this one is a database code and still needs the mapping.
  Report(pwStatus, s);
  return name;
}
