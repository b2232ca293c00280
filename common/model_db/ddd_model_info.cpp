// Model-wide answers of the database: the model name, colour kind, maximum
// copies, flag byte, model strings, registry bases, value lists and the grey
// form of the property pages' pictures.
#include <windows.h>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "model_queries.h"

namespace {

// Answers questions about a whole printer model from the header record and numbered properties of
// its main file. The calls that take a ModelContext check it first and turn failure into a mapped
// status or a marker value, while those that take a ModelDatabase return the database's own status
// codes. Texts are handed over to the caller. A list reference in a cell is replaced in place by
// the list's elements, and the picture conversion at the end uses no database at all.
constexpr WORD kMaxCopiesProperty = 4;
constexpr WORD kColourKindProperty = 5;
constexpr WORD kFlagByteProperty = 7;
constexpr WORD kFirstModelStringProperty = 17;  // selectors 0-5: properties 17-22
constexpr WORD kModelStringsProperty = 36;
constexpr WORD kMachineRegistryProperty = 30;
constexpr WORD kUserRegistryProperty = 33;

constexpr WORD kColourNotStated = 0xFFFF;
constexpr WORD kColour = 2;
constexpr WORD kMonochrome = 1;

BOOL HasMain(const ModelContext* pContext) {
  return pContext != nullptr && pContext->main != nullptr;
}

void SetStatus(WORD* pwStatus, WORD wStatus) {
  if (pwStatus != nullptr) *pwStatus = wStatus;
}

}  // namespace

// Folds each status without a case of its own into DDD_MAPPED_ERROR, so a new database status
// stays indistinguishable from a general error until it gets a case here.
WORD DDD_MapStatus(WORD wStatus) {
  switch (wStatus) {
    case DDD_OK:
      return DDD_MAPPED_OK;
    case DDD_NOT_FOUND:
      return DDD_MAPPED_NOT_FOUND;
    case DDD_NO_MEMORY:
      return DDD_MAPPED_NO_MEMORY;
    default:
      return DDD_MAPPED_ERROR;
  }
}

LPWSTR DDD_GetModelName(ModelContext* pContext, WORD* pwStatus) {
  if (!HasMain(pContext)) {
    SetStatus(pwStatus, DDD_MAPPED_ERROR);
    return nullptr;
  }
  DddHeaderRecord* header = nullptr;
  const WORD status = DDD_ReadHeaderRecord(pContext->main, &header);
  if (status != DDD_OK) {
    SetStatus(pwStatus, DDD_MapStatus(status));
    return nullptr;
  }
  // The header's copy of the name becomes the caller's.
  LPWSTR name = header->pszModelName;
  // Detached before the record is freed, so that freeing the header cannot take the returned text
  // with it.
  header->pszModelName = nullptr;
  ModelRecord* record = &header->head;
  DDD_FreeRecord(&record, -1);
  // A blank name counts as not found, so a non-null result has at least one character.
  if (name == nullptr || name[0] == 0) {
    DddFree(name);
    SetStatus(pwStatus, DDD_MAPPED_NOT_FOUND);
    return nullptr;
  }
  SetStatus(pwStatus, DDD_MAPPED_OK);
  return name;
}

// A stored 2 gives kColour, 0 gives kColourNotStated, and other numbers, such as 1 or 3, give
// kMonochrome.
WORD DDD_GetColorKind(ModelContext* pContext) {
  if (!HasMain(pContext)) return kColourNotStated;
  const DWORD kind = DDD_GetPropertyValue(pContext->main, kColourKindProperty, 1, 0);
  if (kind == 0) return kColourNotStated;
  return kind == kColour ? kColour : kMonochrome;
}

WORD DDD_GetMaxCopies(ModelContext* pContext) {
  if (!HasMain(pContext)) return 0;
  return static_cast<WORD>(DDD_GetPropertyValue(pContext->main, kMaxCopiesProperty, 2, 0));
}

// The result is an INT so that -1 for a failed read stays apart from the stored bytes 0 to 255.
INT DDD_GetModelFlagByte(ModelContext* pContext) {
  BYTE flag = 0;
  if (!HasMain(pContext) || DDD_ReadProperty(pContext->main, kFlagByteProperty, 1, 0, &flag) != DDD_OK)
    return -1;
  return flag;
}

WORD DDD_GetModelString(ModelDatabase* pDatabase, WORD wSelector, LPWSTR* ppszText) {
  if (ppszText == nullptr) return DDD_ERROR;
  *ppszText = nullptr;
  if (pDatabase == nullptr) return DDD_ERROR;
  if (wSelector <= 5)
    return DDD_GetPropertyString(pDatabase, kFirstModelStringProperty + wSelector, 0, ppszText);
  // Selector 6 is string 0 of the shared property and 11 is string 5; 14 then continues with
  // string 6, up to 23 with string 15.
  if (wSelector <= 11)
    return DDD_GetPropertyString(pDatabase, kModelStringsProperty, wSelector - 6, ppszText);
  // Selectors 12 and 13 have no string.
  if (wSelector >= 14 && wSelector <= 23)
    return DDD_GetPropertyString(pDatabase, kModelStringsProperty, wSelector - 8, ppszText);
  return DDD_ERROR;
}

WORD DDD_GetRegistryPath(ModelDatabase* pDatabase, WORD wSelector, LPWSTR* ppszText) {
  if (ppszText == nullptr) return DDD_ERROR;
  *ppszText = nullptr;
  if (pDatabase == nullptr) return DDD_ERROR;
  switch (wSelector) {
    case 0:
      return DDD_GetPropertyString(pDatabase, kMachineRegistryProperty, 0, ppszText);
    case 1:
      return DDD_GetPropertyString(pDatabase, kUserRegistryProperty, 0, ppszText);
    default:
      return DDD_ERROR;
  }
}

// Turns a cell that names a list by position into one that holds the list's elements. Cells of
// other types succeed unchanged, so a caller need not test the type first.
WORD DDD_ResolveValueList(ModelDatabase* pDatabase, DddCell* pElement) {
  if (pDatabase == nullptr || pElement == nullptr) return DDD_ERROR;
  DddTypedValue& value = pElement->value;
  if (value.wType != DDD_VALUE_LIST_REF) return DDD_OK;
  const BYTE* reference = static_cast<const BYTE*>(DDD_TypedValueData(&value));
  if (reference == nullptr || value.wLength < 2) return DDD_ERROR;
  const WORD position = LE_ReadWord(reference);

  // Read through a copy of the handle so that the caller's position stays; the
  // list must live in the main file itself.
  ModelDatabase copy = *pDatabase;
  const DddFiles files{&copy, nullptr};
  ModelDatabase* holder = nullptr;
  BYTE file = 0;
  ModelRecord* record = nullptr;
  // FALSE looks the list up by its position in the section, not by an identifier.
  WORD status = DddLocateRecord(files, DDD_REC_VALUE_LIST, FALSE, position, &holder, &file);
  if (status == DDD_OK) status = DddReadRecordAt(FALSE, files, holder, DDD_REC_VALUE_LIST, &record);
  if (status != DDD_OK) return status;
  const auto* list = reinterpret_cast<const DddValueListRecord*>(record);

  LPVOID elements = nullptr;
  BOOL owned = FALSE;
  WORD length = list->wElementSize;
  if (list->wCount != 0 && (list->bValueType == DDD_VALUE_FLAG || list->bValueType == DDD_VALUE_INT)) {
    // Flags and 32-bit integers become an array of 32-bit values of their own.
    if (list->bValueType == DDD_VALUE_INT && list->wElementSize < 4) {
      // LE_ReadDword takes four bytes, so a narrower element would be read past its end.
      DDD_FreeFlatRecord(record);
      return DDD_ERROR;
    }
    BYTE* array = static_cast<BYTE*>(DddAlloc(static_cast<SIZE_T>(list->wCount) * 4));
    if (array == nullptr) {
      DDD_FreeFlatRecord(record);
      return DDD_NO_MEMORY;
    }
    for (WORD i = 0; i < list->wCount; ++i) {
      const BYTE* element = list->pElements + static_cast<SIZE_T>(i) * list->wElementSize;
      // A flag is judged by its first byte alone and becomes 0 or 1: a stored 5 gives 1.
      const DWORD v = list->bValueType == DDD_VALUE_FLAG
                          ? (list->wElementSize != 0 && element[0] != 0 ? 1 : 0)
                          : LE_ReadDword(element);
      LE_WriteDword(array + 4 * i, v);
    }
    elements = array;
    owned = TRUE;
    // The length is that of one element, not of the array; the element count goes into fHasValue
    // below.
    length = 4;
  } else if (list->wCount != 0) {
    elements = const_cast<BYTE*>(list->pElements);  // inside the database copy
  }
  // The old reference is dropped only after the last step that can fail, so an error leaves the
  // cell as it was.
  DddFreeTypedValue(&value);
  value.wType = list->bValueType;
  value.wLength = length;
  value.u.pValue = elements;
  value.fOwned = owned;
  // Holds the number of elements rather than a plain yes or no; an empty list leaves 0 here and a
  // null pointer in the value.
  pElement->fHasValue = list->wCount;
  DDD_FreeFlatRecord(record);
  return DDD_OK;
}

// Writes one byte per three-byte pixel, with no padding between rows. The weights 85, 86 and 85
// add up to 256, so equal channels keep their value either way, and swapping the first and third
// channel changes nothing. The triple 255, 0, 0 gives 21675 >> 8 = 84.
void UTIL_RgbToGray(const BYTE* pRgb, BYTE* pGray, DWORD dwPixelsPerRow, DWORD dwRows) {
  if (pRgb == nullptr || pGray == nullptr) return;
  // Multiplied in 64 bits, since 65536 by 65536 pixels would wrap to 0 in a DWORD.
  const ULONGLONG pixels = static_cast<ULONGLONG>(dwPixelsPerRow) * dwRows;
  for (ULONGLONG i = 0; i < pixels; ++i) {
    const BYTE first = pRgb[3 * i];
    const BYTE second = pRgb[3 * i + 1];
    const BYTE third = pRgb[3 * i + 2];
    pGray[i] = first == second && second == third
                   ? first
                   : static_cast<BYTE>(((first + third) * 85 + second * 86) >> 8);
  }
}
