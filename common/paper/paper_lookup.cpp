// Lookups in the merged paper list: counts, one entry by key or position, an
// array of one field over all entries, and a paper's geometry.
#include <cstring>

#include "paper_list.h"

namespace {

// The context's list, or the answer that says why there is none.
INT ListOf(const ModelContext* context, const PaperList** list) {
  // The public functions call this before they look at their own arguments, so a null context
  // answers -1 and a missing list -2 even when an output pointer is null as well. *list is set
  // only with PAPER_OK.
  if (context == nullptr) return PAPER_ERR_NO_CONTEXT;
  if (context->paperList == nullptr) return PAPER_ERR_NO_LIST;
  *list = context->paperList;
  return PAPER_OK;
}

WORD EntryCount(const PaperList* list) {
  return static_cast<WORD>(list->wModelCount + list->wFormCount);
}

// Only the model's entries are searched: added forms carry 1-based form numbers, so code 0 cannot
// come from them.
bool HasCustomPaper(const PaperList* list) {
  for (WORD i = 0; i < list->wModelCount; ++i)
    if (list->pEntries[i].wPaperCode == PAPER_CUSTOM_ENTRY_CODE) return true;
  return false;
}

// Must pass before WriteField, ElementBytes or WriteElement run, since their default branches
// treat any other number as the size field. The range test relies on the field constants being
// consecutive.
bool KnownField(WORD field) {
  return field >= PAPER_FIELD_ID && field <= PAPER_FIELD_SIZE;
}

// The size in tenths of a millimetre, width in the low half.
ULONGLONG PackedSize(const PaperListEntry& entry) {
  // The cast to DWORD keeps a negative value from spreading its sign bits into the other half.
  // 210000 by 297000 gives 2100 in the low and 2970 in the high 32 bits.
  return static_cast<ULONGLONG>(static_cast<DWORD>(entry.lWidth / 100)) |
         (static_cast<ULONGLONG>(static_cast<DWORD>(entry.lLength / 100)) << 32);
}

// The caller's buffer must suit the field: a WORD, a string pointer or a ULONGLONG. The name goes
// out as a pointer into the entry, so it dies with the list.
void WriteField(const PaperListEntry& entry, WORD field, LPVOID out) {
  switch (field) {
    case PAPER_FIELD_ID:
      *static_cast<WORD*>(out) = entry.wPaperId;
      break;
    case PAPER_FIELD_CODE:
      *static_cast<WORD*>(out) = entry.wPaperCode;
      break;
    case PAPER_FIELD_NAME:
      *static_cast<LPCWSTR*>(out) = entry.szName;
      break;
    default:
      *static_cast<ULONGLONG*>(out) = PackedSize(entry);
      break;
  }
}

bool EntryMatchesKey(const PaperListEntry& entry, WORD keyKind, LPCVOID key) {
  switch (keyKind) {
    case PAPER_KEY_ID:
      return entry.wPaperId == *static_cast<const WORD*>(key);
    case PAPER_KEY_CODE:
      return entry.wPaperCode == *static_cast<const WORD*>(key);
    // The list keeps at most 64 characters of a name, so the full name of a longer form matches
    // nothing. The comparison is case-sensitive.
    default:
      return lstrcmpW(entry.szName, static_cast<LPCWSTR>(key)) == 0;
  }
}

// Bytes of one array element of a field.
DWORD ElementBytes(WORD field) {
  switch (field) {
    case PAPER_FIELD_ID:
    case PAPER_FIELD_CODE:
      return sizeof(WORD);
    case PAPER_FIELD_NAME:
      return PAPER_ARRAY_NAME_BYTES;
    default:
      return 2 * sizeof(LONG);
  }
}

// Must write no more than ElementBytes gives for the field: 2 bytes for a WORD, 128 for a name, 8
// for a size.
void WriteElement(const PaperListEntry& entry, WORD field, BYTE* at) {
  switch (field) {
    case PAPER_FIELD_ID:
      memcpy(at, &entry.wPaperId, sizeof(WORD));
      break;
    case PAPER_FIELD_CODE:
      memcpy(at, &entry.wPaperCode, sizeof(WORD));
      break;
    case PAPER_FIELD_NAME: {
      // As DC_PAPERNAMES hands names out: 64 characters, terminated only when
      // shorter (the array is zero-filled).
      const int chars = lstrlenW(entry.szName);
      memcpy(at, entry.szName, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
      break;
    }
    default: {
      const LONG size[2] = {entry.lWidth / 100, entry.lLength / 100};
      memcpy(at, size, sizeof(size));
      break;
    }
  }
}

// (a - b) / 100 without overflow for any two values a form may carry.
LONG TenthsOfDifference(LONG a, LONG b) {
  // 2000000000 - (-2000000000) is 4000000000, too large for a LONG; formed in 64 bits, it gives
  // 40000000 after the division.
  return static_cast<LONG>((static_cast<LONGLONG>(a) - b) / 100);
}

}  // namespace

INT PAPER_GetPaperCount(const ModelContext* pContext, WORD* pwCount, WORD wKind) {
  const PaperList* list = nullptr;
  const INT found = ListOf(pContext, &list);
  if (found != PAPER_OK) return found;
  if (pwCount == nullptr) return PAPER_ERR_FAILED;
  switch (wKind) {
    case PAPER_COUNT_MODEL:
      *pwCount = list->wModelCount;
      return PAPER_OK;
    case PAPER_COUNT_ADDED:
      *pwCount = list->wFormCount;
      return PAPER_OK;
    case PAPER_COUNT_ALL:
      *pwCount = EntryCount(list);
      return PAPER_OK;
    case PAPER_COUNT_ALL_BUT_CUSTOM:
      *pwCount = static_cast<WORD>(EntryCount(list) - (HasCustomPaper(list) ? 1 : 0));
      return PAPER_OK;
    default:
      return PAPER_ERR_FAILED;
  }
}

INT PAPER_FindPaperEntry(const ModelContext* pContext, WORD wKeyKind, LPCVOID pKey, WORD wField, LPVOID pOut) {
  const PaperList* list = nullptr;
  const INT found = ListOf(pContext, &list);
  if (found != PAPER_OK) return found;
  if (pKey == nullptr || pOut == nullptr || wKeyKind < PAPER_KEY_ID || wKeyKind > PAPER_KEY_NAME ||
      !KnownField(wField))
    return PAPER_ERR_FAILED;
  const WORD count = EntryCount(list);
  // Model papers stand before the added forms, so when both share a name the model's entry
  // answers.
  for (WORD i = 0; i < count; ++i) {
    if (EntryMatchesKey(list->pEntries[i], wKeyKind, pKey)) {
      WriteField(list->pEntries[i], wField, pOut);
      return PAPER_OK;
    }
  }
  return PAPER_ERR_NOT_FOUND;
}

INT PAPER_GetPaperEntryAt(const ModelContext* pContext, WORD wPosition, WORD wField, LPVOID pOut) {
  const PaperList* list = nullptr;
  const INT found = ListOf(pContext, &list);
  if (found != PAPER_OK) return found;
  if (pOut == nullptr || !KnownField(wField)) return PAPER_ERR_FAILED;
  // Positions count the custom paper too, so they can differ from the indexes of an array built
  // without the include-all flag.
  if (wPosition >= EntryCount(list)) return PAPER_ERR_NOT_FOUND;
  WriteField(list->pEntries[wPosition], wField, pOut);
  return PAPER_OK;
}

INT PAPER_GetPaperArray(const ModelContext* pContext, WORD wField, LPVOID* ppArray, DWORD* pcbArray,
                        BOOL fIncludeAll, LPVOID* ppMarker) {
  const PaperList* list = nullptr;
  const INT found = ListOf(pContext, &list);
  if (found != PAPER_OK) return found;
  if (ppArray == nullptr || pcbArray == nullptr || !KnownField(wField)) return PAPER_ERR_FAILED;
  *ppArray = nullptr;
  *pcbArray = 0;
  if (ppMarker != nullptr) *ppMarker = nullptr;
  const WORD count = EntryCount(list);
  DWORD elements = 0;
  // This count and the fill loop below must skip the same entries, or the block would be too small
  // or end in unused zero elements.
  for (WORD i = 0; i < count; ++i)
    if (fIncludeAll || list->pEntries[i].wPaperCode != PAPER_CUSTOM_ENTRY_CODE) ++elements;
  if (elements == 0) return PAPER_OK;
  const DWORD cbElement = ElementBytes(wField);
  auto* array = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(elements) * cbElement));
  if (array == nullptr) return PAPER_ERR_FAILED;
  BYTE* at = array;
  for (WORD i = 0; i < count; ++i) {
    const PaperListEntry& entry = list->pEntries[i];
    if (entry.wPaperCode == PAPER_CUSTOM_ENTRY_CODE) {
      if (!fIncludeAll) continue;
      // Only the first code-0 entry is marked. With names and the custom paper third in the list,
      // the marker is the array's start plus 256 bytes; it points into the block and is void once
      // that is freed.
      if (ppMarker != nullptr && *ppMarker == nullptr) *ppMarker = at;
    }
    WriteElement(entry, wField, at);
    at += cbElement;
  }
  *ppArray = array;
  *pcbArray = elements * cbElement;
  return PAPER_OK;
}

// For a 210000 by 297000 sheet with an area from (3000, 4000) to (207000, 292000), the size is
// 2100 by 2970, the printable part 2040 by 2880, left and bottom 30 and 50, right and top 30 and
// 40. Each value is cut to tenths by itself, so margins plus printable part can fall slightly
// short of the size.
INT PAPER_GetPaperGeometry(const ModelContext* pContext, WORD wPaperId, SIZEL* pSize, SIZEL* pPrintable,
                           POINTL* pLeftBottom, POINTL* pRightTop) {
  const PaperList* list = nullptr;
  const INT found = ListOf(pContext, &list);
  if (found != PAPER_OK) return found;
  if (pSize == nullptr || pPrintable == nullptr || pLeftBottom == nullptr || pRightTop == nullptr)
    return PAPER_ERR_FAILED;
  const WORD count = EntryCount(list);
  for (WORD i = 0; i < count; ++i) {
    const PaperListEntry& e = list->pEntries[i];
    if (e.wPaperId != wPaperId) continue;
    *pSize = SIZEL{e.lWidth / 100, e.lLength / 100};
    *pPrintable = SIZEL{TenthsOfDifference(e.lRight, e.lLeft), TenthsOfDifference(e.lBottom, e.lTop)};
    *pLeftBottom = POINTL{e.lLeft / 100, TenthsOfDifference(e.lLength, e.lBottom)};
    *pRightTop = POINTL{TenthsOfDifference(e.lWidth, e.lRight), e.lTop / 100};
    return PAPER_OK;
  }
  return PAPER_ERR_NOT_FOUND;
}
