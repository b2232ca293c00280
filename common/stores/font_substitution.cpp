// The font substitution list: reading, writing and defaults in printer data,
// the default list from the model database, and lookups and changes.
#include "stores/font_substitution.h"

#include <cstring>

#include "model_db/model_db.h"
#include "stores/chunked_data.h"
#include "utilities.h"

namespace {

constexpr SIZE_T kInitialListBytes = 1279;
// Growth comes in fixed steps: 1,279 bytes, then 2,559, then 3,839.
constexpr SIZE_T kListGrowth = 1280;

DWORD ListTextLength(LPCWSTR psz) {
  DWORD n = 0;
  while (psz[n] != 0) ++n;
  return n;
}

BOOL SameFaceText(LPCWSTR a, LPCWSTR b) {
  for (DWORD i = 0;; ++i) {
    // Comparing before testing for the end makes a face that is only the beginning of the other
    // one differ at its NUL.
    if (a[i] != b[i]) return FALSE;
    if (a[i] == 0) return TRUE;
  }
}

// The positions of one pair: its face, its substitute and the unit after it.
struct PairSpan {
  DWORD dwFace;
  DWORD dwSubstitute;
  DWORD dwEnd;
};

// Walks the pairs of a terminated list; answers the pair of the face (TRUE)
// or, when it is not there, leaves *pdwClosing at the closing NUL.
BOOL FindPair(LPCWSTR pszList, LPCWSTR pszFace, PairSpan* pSpan, DWORD* pdwClosing) {
  DWORD p = 0;
  // An empty face marks the end of the list, so a face in a pair cannot be empty, while a
  // substitute can. The list must be properly terminated, since no length limits this walk. For
  // "A", "B" the face is at 0, the substitute at 2, and the end of the pair and the closing NUL at
  // 4.
  while (pszList[p] != 0) {
    PairSpan span{p, 0, 0};
    p += ListTextLength(pszList + p) + 1;
    span.dwSubstitute = p;
    p += ListTextLength(pszList + p) + 1;
    span.dwEnd = p;
    // A null face matches nothing, which callers use to walk to the closing NUL. On a match
    // *pdwClosing is left unwritten.
    if (pszFace != nullptr && SameFaceText(pszList + span.dwFace, pszFace)) {
      *pSpan = span;
      return TRUE;
    }
  }
  *pdwClosing = p;
  return FALSE;
}

// Whether cb stored bytes hold a whole list: even, at least one code unit,
// and every pair and the closing empty string inside the length.
BOOL IsWholeList(const BYTE* pBytes, DWORD cb) {
  if (cb < sizeof(WCHAR) || cb % sizeof(WCHAR) != 0) return FALSE;
  const DWORD units = cb / sizeof(WCHAR);
  auto unitAt = [pBytes](DWORD i) {
    // The units are put together from single bytes, low byte first, because the block is still
    // unverified raw data.
    return static_cast<WCHAR>(pBytes[2 * i] | (pBytes[2 * i + 1] << 8));
  };
  DWORD p = 0;
  for (;;) {
    // Every read is preceded by a bounds test, so a list cut off inside a pair or before its
    // closing NUL is refused. Units after the closing NUL are accepted and ignored.
    if (p >= units) return FALSE;
    if (unitAt(p) == 0) return TRUE;
    for (int text = 0; text < 2; ++text) {
      while (p < units && unitAt(p) != 0) ++p;
      if (p >= units) return FALSE;
      ++p;
    }
  }
}

LPWSTR NewList(DWORD dwUnits) {
  // GPTR fills the block with zeros, which UTIL_SetFontSubstitute relies on for the closing NUL
  // when it appends a pair.
  return static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(dwUnits) * sizeof(WCHAR)));
}

// Appends count units at *pdwAt.
void AppendUnits(LPWSTR pszOut, DWORD* pdwAt, LPCWSTR pszFrom, DWORD dwCount) {
  std::memcpy(pszOut + *pdwAt, pszFrom, dwCount * sizeof(WCHAR));
  *pdwAt += dwCount;
}

// Adds one face and device-font pair, growing the buffer until the pair and
// the closing NUL fit.
BOOL AppendPair(BYTE** ppBuffer, SIZE_T* pcbCapacity, SIZE_T* pcbUsed, LPCWSTR pszFace, LPCWSTR pszFont) {
  const SIZE_T cbFace = (ListTextLength(pszFace) + 1) * sizeof(WCHAR);
  const SIZE_T cbFont = (ListTextLength(pszFont) + 1) * sizeof(WCHAR);
  // Two bytes stay reserved for the closing NUL. With 1,279 bytes the pairs may use 1,277: at
  // 1,270 used, a pair of 8 bytes makes the buffer grow to 2,559.
  while (*pcbUsed + cbFace + cbFont > *pcbCapacity - sizeof(WCHAR)) {
    LPVOID grown = UTIL_ReallocZeroed(*ppBuffer, *pcbCapacity, *pcbCapacity + kListGrowth);
    // *ppBuffer and the capacity are still the old ones here, so DDD_BuildFontSubstitutionTable
    // can free the buffer on its way out.
    if (grown == nullptr) return FALSE;
    *ppBuffer = static_cast<BYTE*>(grown);
    *pcbCapacity += kListGrowth;
  }
  std::memcpy(*ppBuffer + *pcbUsed, pszFace, cbFace);
  *pcbUsed += cbFace;
  std::memcpy(*ppBuffer + *pcbUsed, pszFont, cbFont);
  *pcbUsed += cbFont;
  return TRUE;
}

// Appends the pairs of one device-font record: DDD_OK, or a failure status.
WORD AppendRecordPairs(ModelRecord* pRecord, BYTE** ppBuffer, SIZE_T* pcbCapacity, SIZE_T* pcbUsed) {
  LPCWSTR font = DDD_GetRecordName(pRecord);
  if (font == nullptr || font[0] == 0) return DDD_ERROR;
  // Faces are numbered from 1. Running out of them is the normal end, also for a record without
  // faces; if the WORD wraps to 0 first, the record counts as an error.
  for (WORD i = 1; i != 0; ++i) {
    LPCWSTR face = nullptr;
    const WORD status = DDD_GetFontFaceName(pRecord, i, &face);
    if (status == DDD_NOT_FOUND) return DDD_OK;
    if (status != DDD_OK || face == nullptr) return DDD_ERROR;
    // The record's own name is the substitute, so a record with three faces adds three pairs with
    // the same second text.
    if (!AppendPair(ppBuffer, pcbCapacity, pcbUsed, face, font)) return DDD_NO_MEMORY;
  }
  return DDD_ERROR;
}

}  // namespace

DWORD UTIL_FontSubstitutionSize(LPCWSTR pszList) {
  if (pszList == nullptr) return 0;
  PairSpan span{};
  DWORD closing = 0;
  // The null face forces a walk over the whole list. For "A", "B" the closing NUL is unit 4, which
  // gives (4 + 1) * 2 = 10 bytes.
  FindPair(pszList, nullptr, &span, &closing);
  return (closing + 1) * sizeof(WCHAR);
}

LPWSTR PRND_ReadFontSubstitutionTable(HANDLE hPrinter) {
  DWORD cb = 0;
  // The first call, without a buffer, only asks for the size.
  if (!PRND_ReadIndexedData(hPrinter, PRND_FONT_SUBSTITUTION, nullptr, &cb)) return nullptr;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, cb));
  if (block == nullptr) return nullptr;
  DWORD read = cb;
  // The check uses the length reported by the second read. The other functions walk the list
  // without a bound, so an incomplete one must not leave this function.
  if (!PRND_ReadIndexedData(hPrinter, PRND_FONT_SUBSTITUTION, block, &read) || !IsWholeList(block, read)) {
    GlobalFree(block);
    return nullptr;
  }
  return reinterpret_cast<LPWSTR>(block);
}

LPWSTR PRND_GetFontSubstitutionTable(HANDLE hPrinter) {
  LPWSTR list = PRND_ReadFontSubstitutionTable(hPrinter);
  // Without a printer there is no model context to open, so the default is not tried. A default
  // built here is returned but not stored.
  if (list != nullptr || hPrinter == nullptr) return list;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return nullptr;
  list = DDD_BuildFontSubstitutionTable(context);
  DDD_CloseModelContext(context);
  return list;
}

BOOL PRND_WriteFontSubstitutionTable(HANDLE hPrinter, LPCWSTR pszList) {
  if (pszList == nullptr) return FALSE;
  return PRND_WriteIndexedData(hPrinter, reinterpret_cast<const BYTE*>(pszList),
                               UTIL_FontSubstitutionSize(pszList), PRND_FONT_SUBSTITUTION);
}

BOOL PRND_InitFontSubstitutionTable(HANDLE hPrinter, ModelContext* pContext) {
  LPWSTR stored = PRND_ReadFontSubstitutionTable(hPrinter);
  // A stored empty list counts as present, so a list whose pairs were all removed is not refilled
  // with the defaults. A damaged one reads as null and is replaced.
  if (stored != nullptr) {
    GlobalFree(stored);
    return TRUE;
  }
  LPWSTR list = DDD_BuildFontSubstitutionTable(pContext);
  if (list == nullptr) return FALSE;
  const BOOL written = PRND_WriteFontSubstitutionTable(hPrinter, list);
  GlobalFree(list);
  return written;
}

LPWSTR DDD_BuildFontSubstitutionTable(ModelContext* pContext) {
  if (pContext == nullptr || pContext->main == nullptr || pContext->companion == nullptr) return nullptr;
  SIZE_T capacity = kInitialListBytes;
  SIZE_T used = 0;
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, capacity));
  if (buffer == nullptr) return nullptr;
  // Records are numbered from 1 and the loop ends at the first index that is not found. Any other
  // failure leaves the loop and discards the partial list.
  for (WORD index = 1; index != 0; ++index) {
    ModelRecord* record = nullptr;
    WORD status = DDD_ReadRecordByIndex(FALSE, pContext->main, pContext->companion, DDD_REC_DEVICE_FONT, index,
                                        &record);
    // The buffer is zero-filled: the closing NUL is already in place.
    if (status == DDD_NOT_FOUND) return reinterpret_cast<LPWSTR>(buffer);
    if (status == DDD_OK) {
      status = AppendRecordPairs(record, &buffer, &capacity, &used);
      // The record is released before its status is judged, so a failed append does not leak it.
      // AppendPair has already copied the name and the faces.
      DDD_ReleaseRecord(record);
    }
    if (status != DDD_OK) break;
  }
  GlobalFree(buffer);
  return nullptr;
}

LPCWSTR UTIL_FindFontSubstitute(LPCWSTR pszList, LPCWSTR pszFace) {
  if (pszList == nullptr || pszFace == nullptr) return nullptr;
  PairSpan span{};
  DWORD closing = 0;
  // The result points into pszList, so it is valid only as long as that list is.
  return FindPair(pszList, pszFace, &span, &closing) ? pszList + span.dwSubstitute : nullptr;
}

LPWSTR UTIL_SetFontSubstitute(LPCWSTR pszList, LPCWSTR pszFace, LPCWSTR pszSubstitute) {
  if (pszList == nullptr || pszFace == nullptr) return nullptr;
  PairSpan span{};
  DWORD closing = 0;
  const BOOL found = FindPair(pszList, pszFace, &span, &closing);
  PairSpan scratch{};
  // A match leaves closing unset, so a second walk with a null face finds the end. It writes to
  // scratch only to leave span alone.
  if (found) FindPair(pszList, nullptr, &scratch, &closing);  // the list's end
  const DWORD total = closing + 1;  // units through the closing NUL
  LPWSTR out = nullptr;
  DWORD at = 0;
  if (found && pszSubstitute != nullptr) {
    const DWORD cchNew = ListTextLength(pszSubstitute) + 1;
    // Everything up to the substitute is kept, then the new text, then the rest through the
    // closing NUL. Changing "B" to "CD" in the list "A", "B" takes 2 + 3 + (5 - 4) = 6 units.
    out = NewList(span.dwSubstitute + cchNew + (total - span.dwEnd));
    if (out == nullptr) return nullptr;
    AppendUnits(out, &at, pszList, span.dwSubstitute);
    AppendUnits(out, &at, pszSubstitute, cchNew);
    AppendUnits(out, &at, pszList + span.dwEnd, total - span.dwEnd);
  } else if (found) {
    // The pair is cut from its face to its end. If the same face occurs again later, that pair
    // remains and becomes the one that lookups find.
    out = NewList(span.dwFace + (total - span.dwEnd));
    if (out == nullptr) return nullptr;
    AppendUnits(out, &at, pszList, span.dwFace);
    AppendUnits(out, &at, pszList + span.dwEnd, total - span.dwEnd);
  } else if (pszSubstitute != nullptr) {
    const DWORD cchFace = ListTextLength(pszFace) + 1;
    const DWORD cchNew = ListTextLength(pszSubstitute) + 1;
    // Both terminators count, so the two texts may have 74 characters together. Only an added pair
    // is limited here.
    if (cchFace + cchNew > UTIL_MAX_NEW_SUBSTITUTE_PAIR) return nullptr;
    out = NewList(closing + cchFace + cchNew + 1);
    if (out == nullptr) return nullptr;
    AppendUnits(out, &at, pszList, closing);
    AppendUnits(out, &at, pszFace, cchFace);
    AppendUnits(out, &at, pszSubstitute, cchNew);  // the closing NUL is the zero fill
  } else {
    // There is nothing to remove, yet the caller still gets a copy of its own, so null keeps
    // meaning failure.
    out = NewList(total);
    if (out == nullptr) return nullptr;
    AppendUnits(out, &at, pszList, total);
  }
  return out;
}
