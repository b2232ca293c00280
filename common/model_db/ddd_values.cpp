// Typed values and lists: the value encodings that records are built from.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"

namespace {

// Longest raw value that can be copied into the typed value itself; DddReadTypedValue applies it
// only when the caller passes fInlineSmall.
constexpr DWORD kInlineMax = 8;

// The fewest bytes one element of a list kind occupies in the file: counts
// are checked against what is left before anything is allocated.
DWORD MinimumElementSize(WORD wKind) {
  switch (wKind) {
    case DDD_CELL_WORD:
      return 2;
    case DDD_CELL_ELEMENT:
      return 8;  // u16, byte, u16, empty typed value
    case DDD_CELL_CONDITION:
      // The 8 bytes of an element plus the trailing byte that DddReadSettingElement reads for this
      // kind.
      return 9;
    case DDD_CELL_TRIPLE_518:
    case DDD_CELL_TRIPLE:
      return 6;
    case DDD_CELL_TEXT:
      return 2;
    case DDD_CELL_VALUE:
      return 3;
    default:
      // Zero marks an unknown kind; DddReadList rejects it before dividing by this result.
      return 0;
  }
}

}  // namespace

// For an inline value the result points into *pValue itself, so it is good only while that
// structure stays in place and unchanged.
LPCVOID DDD_TypedValueData(const DddTypedValue* pValue) {
  if (pValue == nullptr || pValue->wLength == 0) return nullptr;
  return pValue->fInline ? static_cast<LPCVOID>(pValue->u.abInline) : pValue->u.pValue;
}

WORD DddReadTypedValue(ModelDatabase* pDb, DddTypedValue* pValue, BOOL fInlineSmall, BOOL fRequireInline) {
  *pValue = DddTypedValue{};
  BYTE type = 0;
  WORD cb = 0;
  if (DddReadByte(pDb, &type) != DDD_OK || DddReadWord(pDb, &cb) != DDD_OK) return DDD_ERROR;
  pValue->wType = type;
  if (cb == 0) return DDD_OK;  // no value
  const BYTE* bytes = DddPeek(pDb, cb);
  if (bytes == nullptr) return DDD_ERROR;
  switch (type) {
    // Only the first byte decides, but all cb bytes are skipped so that the next read starts after
    // the value.
    case DDD_VALUE_FLAG: {
      // Any non-zero byte is set; the value becomes a 32-bit 0 or 1.
      LE_WriteDword(pValue->u.abInline, bytes[0] != 0 ? 1 : 0);
      pValue->fInline = 1;
      pValue->wLength = 4;
      return DddSkip(pDb, cb);
    }
    case DDD_VALUE_INT:
      if (cb != 4) return DDD_ERROR;
      memcpy(pValue->u.abInline, bytes, 4);
      pValue->fInline = 1;
      pValue->wLength = 4;
      return DddSkip(pDb, cb);
    case DDD_VALUE_TEXT: {
      LPWSTR text = nullptr;
      const WORD status = DddReadStringBody(pDb, cb, &text);
      if (status != DDD_OK) return status;
      pValue->u.pValue = text;
      // The text is a separate allocation that DddFreeTypedValue must release. An empty text still
      // gets length 2 for its terminator, which keeps it distinct from no value.
      pValue->fOwned = 1;
      pValue->wLength = static_cast<WORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
      return DDD_OK;
    }
    default:
      if (cb <= kInlineMax && fInlineSmall) {
        memcpy(pValue->u.abInline, bytes, cb);
        pValue->fInline = 1;
      } else if (fRequireInline) {
        return DDD_ERROR;  // an inline value longer than 8 bytes
      } else {
        // Points into the database's own bytes without copying, so fOwned stays 0 and the value
        // must not outlive them.
        pValue->u.pValue = const_cast<BYTE*>(bytes);
      }
      pValue->wLength = cb;
      return DddSkip(pDb, cb);
  }
}

void DddFreeTypedValue(DddTypedValue* pValue) {
  if (pValue->fOwned) DddFree(pValue->u.pValue);
  *pValue = DddTypedValue{};
}

// Reads the fields in file order and stops at the first failure. It releases nothing itself: if
// the trailing byte of a condition fails, the cell may already own a text, which the caller must
// free.
WORD DddReadSettingElement(ModelDatabase* pDb, DddCell* pCell, WORD wKind) {
  pCell->head.wKind = wKind;
  pCell->head.pDatabase = pDb;
  WORD status = DDD_OK;
  if ((status = DddReadWord(pDb, &pCell->wFirst)) != DDD_OK ||
      (status = DddReadByte(pDb, &pCell->bByte)) != DDD_OK ||
      (status = DddReadWord(pDb, &pCell->wSecond)) != DDD_OK ||
      (status = DddReadTypedValue(pDb, &pCell->value, FALSE, FALSE)) != DDD_OK)
    return status;
  pCell->fHasValue = pCell->value.wLength != 0;
  if (wKind == DDD_CELL_CONDITION) status = DddReadByte(pDb, &pCell->bTrail);
  return status;
}

WORD DddReadList(ModelDatabase* pDb, WORD wKind, DddList* pList) {
  *pList = DddList{};
  pList->wKind = wKind;
  DWORD cbList = 0;
  WORD count = 0;
  // A full read does not rely on the byte length; the elements say where they end.
  if (DddReadDword(pDb, &cbList) != DDD_OK || DddReadWord(pDb, &count) != DDD_OK) return DDD_ERROR;
  const DWORD minimum = MinimumElementSize(wKind);
  if (minimum == 0) return DDD_ERROR;
  if (count == 0) return DDD_OK;
  // Bounds the allocation by what the file can hold: with 20 bytes left and 6-byte triples, 20 / 6
  // allows 3, so a count of 4 is refused.
  if (DddBytesLeft(pDb) / minimum < count) return DDD_ERROR;
  // The cells must start zeroed, because DddFreeCell looks at the value and pszText even for kinds
  // that never set them.
  auto* cells = static_cast<DddCell*>(DddAlloc(sizeof(DddCell) * count));
  if (cells == nullptr) return DDD_NO_MEMORY;
  pList->pCells = cells;
  WORD status = DDD_OK;
  for (WORD i = 0; i < count && status == DDD_OK; ++i) {
    DddCell& cell = cells[i];
    cell.head.wKind = wKind;
    cell.head.pDatabase = pDb;
    // Counted before the read so that a half-read cell is released too: a failure at i = 2 leaves
    // wCount at 3.
    pList->wCount = static_cast<WORD>(i + 1);  // what needs releasing so far
    switch (wKind) {
      case DDD_CELL_WORD:
        status = DddReadWord(pDb, &cell.wFirst);
        break;
      case DDD_CELL_ELEMENT:
      case DDD_CELL_CONDITION:
        status = DddReadSettingElement(pDb, &cell, wKind);
        break;
      case DDD_CELL_TRIPLE_518:
      case DDD_CELL_TRIPLE:
        if ((status = DddReadWord(pDb, &cell.wFirst)) == DDD_OK &&
            (status = DddReadWord(pDb, &cell.wSecond)) == DDD_OK)
          status = DddReadWord(pDb, &cell.wThird);
        break;
      case DDD_CELL_TEXT:
        status = DddReadString(pDb, &cell.pszText);
        break;
      case DDD_CELL_VALUE:
        status = DddReadTypedValue(pDb, &cell.value, TRUE, FALSE);
        cell.fHasValue = cell.value.wLength != 0;
        break;
    }
  }
  if (status != DDD_OK) DddFreeList(pList);
  return status;
}

// The byte length covers everything after itself, including the count word, so a list of three
// words stores 2 + 6 = 8.
WORD DddSkipList(ModelDatabase* pDb) {
  DWORD cbList = 0;
  if (DddReadDword(pDb, &cbList) != DDD_OK) return DDD_ERROR;
  return DddSkip(pDb, cbList);
}

void DddFreeCell(DddCell* pCell) {
  DddFreeTypedValue(&pCell->value);
  DddFree(pCell->pszText);
  pCell->pszText = nullptr;
}

void DddFreeList(DddList* pList) {
  for (WORD i = 0; i < pList->wCount && pList->pCells != nullptr; ++i) DddFreeCell(&pList->pCells[i]);
  DddFree(pList->pCells);
  // The reset below clears the kind, so it is saved to leave an empty list of the same kind.
  const WORD kind = pList->wKind;
  *pList = DddList{};
  pList->wKind = kind;
}
