// The stored records of the DMA_ functions: the fax recipient count, the
// enumeration of public identifiers, and watermarks, fax cover texts, paper
// margins and fax recipients moved between the caller's lists and the settings.
#include <cstdio>
#include <cstring>
#include <vector>

#include "dma_internal.h"
#include "le_bytes.h"
#include "stores/paper_margin_entry.h"
#include "value_access.h"

namespace {

// Moves whole records between the caller's arrays in DmaContext and the single settings, and keeps
// the count of fax recipients. A layout from DMX_RecordLayout drives both directions:
// DMA_AccessibleData finds a record and writes its fields to the settings, while DMA_ApplyData
// reads the settings into a record, marks it used and then writes its key. The flag byte beside
// each record decides whether a search can see it, and DMA_DeleteData changes only that byte.
// Margins go through USTORE_ConvertMargins instead of the field table. Fax entries are addressed
// by position, the other records by a text key.
constexpr WORD kFaxCountSetting = 380;
constexpr WORD kOrientationSetting = 7;
// The margins in the settings, in the caller's order.
constexpr WORD kMarginSettings[4] = {1827, 1828, 1826, 1825};
// Flag masks of a record search.
constexpr BYTE kLoadMask = 0xFD;  // a record marked only deleted is not found
// Accepts a record with any flag bit set, so one marked only deleted can be found and filled
// again. A zero flag byte matches neither mask.
constexpr BYTE kStoreMask = 0xFF;

// The result points into the context itself. DMA_AccessibleData and DMA_ApplyData dereference it
// once DMX_RecordLayout has accepted the target, so a target added there needs a case here too.
const DmaTargetList* ListOf(const DmaContext* pContext, INT nTarget) {
  switch (nTarget) {
    case DMA_TARGET_WATERMARK:
      return &pContext->watermarks;
    case DMA_TARGET_FAX_COVER:
      return &pContext->coverTexts;
    case DMA_TARGET_MARGIN:
      return &pContext->margins;
    case DMA_TARGET_FAX_ENTRY:
      return &pContext->faxEntries;
    default:
      return nullptr;
  }
}

INT NotFound(INT nTarget) {
  switch (nTarget) {
    case DMA_TARGET_MARGIN:
      return DMA_RESULT_NO_MARGIN;
    case DMA_TARGET_FAX_ENTRY:
      return DMA_RESULT_NO_FAX_ENTRY;
    default:
      return DMA_RESULT_NO_RECORD;
  }
}

// A list the functions can walk with the target's record size: every store
// must stay inside the caller's array.
bool UsableList(const DmaTargetList& list, const DmaRecordLayout& layout) {
  // An empty list may have null pointers, because no record or flag of it is ever touched.
  if (list.dwCount == 0) return true;
  return list.pFlags != nullptr && list.pRecords != nullptr && list.dwRecordSize >= layout.cbRecord;
}

// Records are stepped by the layout's size, not by the list's dwRecordSize: with a cbRecord of
// 100, index 3 starts at byte 300. The index is widened first so that the product does not wrap at
// 32 bits in a 64-bit build.
BYTE* RecordAt(const DmaTargetList& list, const DmaRecordLayout& layout, DWORD index) {
  return list.pRecords + static_cast<size_t>(index) * layout.cbRecord;
}

// The key of a record as ANSI text: its name, or the paper code in decimal.
// The byte count, or -1 when the name cannot be converted.
INT RecordKey(const BYTE* pRecord, INT nTarget, const DmaRecordLayout& layout, CHAR* pszOut, INT cbOut) {
  // A margin record starts with its paper code as a word. The code 9 becomes "9" without leading
  // zeros, so a search for "09" does not find it.
  if (nTarget == DMA_TARGET_MARGIN) {
    CHAR digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%u", static_cast<unsigned>(LE_ReadWord(pRecord)));
    // snprintf returns the length without the terminator, so a length equal to cbOut would already
    // be one byte too long.
    if (n < 0 || n >= cbOut) return -1;
    std::memcpy(pszOut, digits, static_cast<size_t>(n) + 1);
    return n;
  }
  // The name has to be the first field of the layout; WriteName relies on the same order.
  const DmaRecordField& name = layout.pFields[0];
  const BYTE* text = pRecord + name.wOffset;
  const DWORD units = DMX_TextUnits(text, name.cbSize);
  INT bytes = 0;
  if (DM_ANSI_BUILD) {
    // Equality is refused as well, because the terminator written at the end needs one more byte.
    if (static_cast<INT>(units) >= cbOut) return -1;
    std::memcpy(pszOut, text, units);
    bytes = static_cast<INT>(units);
  } else {
    // One element more than the text, so that the vector is never empty and the text stays
    // terminated.
    std::vector<WCHAR> wide(units + 1, 0);
    for (DWORD i = 0; i < units; ++i) wide[i] = static_cast<WCHAR>(LE_ReadWord(text + 2 * i));
    // The converter is offered one byte less than the buffer, which leaves room for the
    // terminator.
    bytes = DMX_WideToAnsi(wide.data(), static_cast<INT>(units), pszOut, cbOut - 1);
    if (bytes < 0) return -1;
  }
  pszOut[bytes] = 0;
  return bytes;
}

// The first record whose key equals the name and whose flag byte has a bit of
// the mask; -1 when there is none.
INT FindByKey(const DmaTargetList& list, const DmaRecordLayout& layout, INT nTarget, LPCSTR pszName, BYTE mask) {
  // Names are compared byte for byte, so case matters, and of several equal names the lowest index
  // wins. A record whose name does not convert or fit this buffer is passed over and does not end
  // the search.
  CHAR key[1024];
  for (DWORD i = 0; i < list.dwCount; ++i) {
    if ((list.pFlags[i] & mask) == 0) continue;
    const INT bytes = RecordKey(RecordAt(list, layout, i), nTarget, layout, key, sizeof(key));
    if (bytes >= 0 && std::strcmp(key, pszName) == 0) return static_cast<INT>(i);
  }
  return -1;
}

// The index of a 1-based fax entry position that both the fax list and the
// target list hold; -1 when there is none.
INT FaxEntryIndex(const DmaContext* pContext, DWORD dwPosition) {
  // Reads the list header without a null check, so callers test pFaxList first. Position 3 gives
  // index 2 when both counts are at least 3; with a header count of 5 but only 2 records in the
  // target list it gives -1.
  const DWORD listCount = LE_ReadWord(pContext->pFaxList + DMX_FaxHeaderLayout().dwCountOffset);
  if (dwPosition == 0 || dwPosition > listCount || dwPosition > pContext->faxEntries.dwCount) return -1;
  return static_cast<INT>(dwPosition - 1);
}

// The orientation of the settings as the margin conversion's layout kind.
bool ReadLayoutKind(const DmaContext* pContext, INT* pnKind) {
  // The number is read as a DWORD and then narrowed to a signed 16-bit value, so 0xFFFF becomes
  // -1.
  DWORD orientation = 0;
  if (!DMX_ReadNumber(pContext, kOrientationSetting, &orientation)) return false;
  *pnKind = static_cast<SHORT>(orientation);
  return true;
}

// Record to settings. The orientation is read from the current settings, not from the record, so
// the same record can give other margins after the orientation changes.
INT LoadMargins(const DmaContext* pContext, const DmaRecordLayout& layout, const BYTE* pRecord) {
  INT kind = 0;
  if (!ReadLayoutKind(pContext, &kind)) return DMA_RESULT_FAILED;
  LONG stored[4];
  LONG caller[4];
  // The four margins are consecutive 4-byte values; the cast keeps the sign, so 0xFFFFFFFF is read
  // as -1.
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<LONG>(LE_ReadDword(pRecord + layout.wMarginsOffset + 4 * i));
  if (USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, kind, stored, caller) != USTORE_MARGIN_OK)
    return DMA_RESULT_FAILED;
  // Writing starts only after the whole conversion has succeeded. A write that fails at the third
  // margin leaves the first two settings changed.
  for (int i = 0; i < 4; ++i) {
    BYTE value[4];
    LE_WriteDword(value, static_cast<DWORD>(caller[i]));
    if (!DMX_WriteNumber(pContext, kMarginSettings[i], value, sizeof(value))) return DMA_RESULT_FAILED;
  }
  return DMA_RESULT_OK;
}

// Settings to record. All four values are read and converted before the record is touched, so a
// failure leaves its old margins in place.
INT StoreMargins(const DmaContext* pContext, const DmaRecordLayout& layout, BYTE* pRecord) {
  INT kind = 0;
  if (!ReadLayoutKind(pContext, &kind)) return DMA_RESULT_FAILED;
  LONG caller[4];
  LONG stored[4];
  for (int i = 0; i < 4; ++i) {
    DWORD value = 0;
    if (!DMX_ReadNumber(pContext, kMarginSettings[i], &value)) return DMA_RESULT_FAILED;
    caller[i] = static_cast<LONG>(value);
  }
  // The array of stored values comes before the caller's array in both directions; the first
  // argument decides which of them is filled.
  if (USTORE_ConvertMargins(USTORE_MARGINS_TO_STORED, kind, stored, caller) != USTORE_MARGIN_OK)
    return DMA_RESULT_FAILED;
  for (int i = 0; i < 4; ++i) LE_WriteDword(pRecord + layout.wMarginsOffset + 4 * i, static_cast<DWORD>(stored[i]));
  return DMA_RESULT_OK;
}

// A paper code of 1 to 5 decimal digits from 1 to 65535.
bool ParsePaperCode(LPCSTR pszKey, WORD* pwCode) {
  DWORD value = 0;
  DWORD digits = 0;
  for (; pszKey[digits] != 0; ++digits) {
    // The sixth character fails here whatever it is, so value stays at or below 99999 and cannot
    // overflow.
    if (digits == 5 || pszKey[digits] < '0' || pszKey[digits] > '9') return false;
    value = value * 10 + static_cast<DWORD>(pszKey[digits] - '0');
  }
  // An empty key, "0" and "65536" are refused here, while "00123" passes and gives 123.
  if (digits == 0 || value == 0 || value > 0xFFFF) return false;
  *pwCode = static_cast<WORD>(value);
  return true;
}

// Puts the given name into a record's name field; it must fit with its terminator.
bool WriteName(BYTE* pRecord, const DmaRecordLayout& layout, LPCSTR pszName) {
  const DmaRecordField& name = layout.pFields[0];
  BYTE* field = pRecord + name.wOffset;
  const DWORD bytes = static_cast<DWORD>(lstrlenA(pszName));
  if (DM_ANSI_BUILD) {
    // The byte after the text must fit too: a 32-byte field takes 31 bytes of name.
    if (bytes + 1 > name.cbSize) return false;
    // Clearing the whole field supplies the terminator and removes the rest of a longer old name.
    std::memset(field, 0, name.cbSize);
    std::memcpy(field, pszName, bytes);
    return true;
  }
  // The call without an output buffer only asks for the number of wide characters.
  const INT chars = DMX_AnsiToWide(pszName, static_cast<INT>(bytes), nullptr, 0);
  // Each character and the terminator take 2 bytes, so a 64-byte field holds 31 characters.
  if (chars < 0 || static_cast<DWORD>(chars + 1) * 2 > name.cbSize) return false;
  std::vector<WCHAR> wide(static_cast<size_t>(chars) + 1, 0);
  // The field is cleared only after this conversion has succeeded, so a failure leaves the old
  // name.
  if (DMX_AnsiToWide(pszName, static_cast<INT>(bytes), wide.data(), chars) != chars) return false;
  std::memset(field, 0, name.cbSize);
  for (INT i = 0; i < chars; ++i) LE_WriteWord(field + 2 * i, wide[static_cast<size_t>(i)]);
  return true;
}

// Counts the public identifiers of a list of settings into the output pairs.
INT AddPairs(const WORD* pSettings, DWORD dwCount, DWORD* pdwFound, DWORD dwCapacity, DWORD* pdwPairs) {
  // pdwFound runs on across calls, so the callers can add one setting at a time and the pairs
  // still follow each other.
  for (DWORD i = 0; i < dwCount; ++i) {
    DWORD publicId = 0;
    // A setting without a public identifier is left out and is no error.
    if (!DMX_PublicIdOf(pSettings[i], &publicId)) continue;
    const DmaIdEntry* row = nullptr;
    WORD block = 0;
    if (SETID_FindSetting(DM_IdTable(), pSettings[i], &row, &block) != DMA_OK) return DMA_RESULT_FAILED;
    DWORD kind = 0;
    switch (row->wType) {
      case DMA_TYPE_FLAG:
      case DMA_TYPE_SHORT:
      case DMA_TYPE_WORD:
      case DMA_TYPE_LONG:
      case DMA_TYPE_DWORD:
      case DMA_TYPE_BYTE:
      case DMA_TYPE_INT:
        kind = 0;
        break;
      case DMA_TYPE_TEXT:
        kind = 1;
        break;
      case DMA_TYPE_FONT:
        kind = 2;
        break;
      // A type with no kind ends the enumeration, even when only the count was asked for.
      default:
        return DMA_RESULT_FAILED;
    }
    // Without an output array the pairs are only counted, and the capacity plays no part.
    if (pdwPairs != nullptr) {
      if (*pdwFound >= dwCapacity) return DMA_RESULT_BUFFER;
      DWORD* pair = pdwPairs + 2 * static_cast<size_t>(*pdwFound);
      pair[0] = publicId;
      // Only the two lowest bits are replaced; the other 30 keep what the caller had there.
      // 0xFFFFFFFF with kind 1 becomes 0xFFFFFFFD.
      pair[1] = (pair[1] & ~DWORD{3}) | kind;
    }
    ++*pdwFound;
  }
  return DMA_RESULT_OK;
}

}  // namespace

// An unknown target gives 0, not an error code. The fax header is answered first because its size
// comes from its own layout.
EXTERN_C INT WINAPI DMA_QueryStructSize(INT nTarget) {
  if (nTarget == DMA_TARGET_FAX_HEADER) return static_cast<INT>(DMX_FaxHeaderLayout().cbHeader);
  const DmaRecordLayout* layout = DMX_RecordLayout(nTarget);
  return layout != nullptr ? static_cast<INT>(layout->cbRecord) : 0;
}

// The signature is checked before the count is read, and a failure leaves pwCount as it was.
EXTERN_C INT WINAPI DMA_GetFaxAddressNum(const BYTE* pFaxList, WORD* pwCount) {
  if (pFaxList == nullptr || pwCount == nullptr || !DMX_HasFaxSignature(pFaxList)) return DMA_RESULT_FAILED;
  *pwCount = LE_ReadWord(pFaxList + DMX_FaxHeaderLayout().dwCountOffset);
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_SetFaxAddressNum(DmaContext* pContext, INT nCount, BOOL fRelative) {
  // The count goes to the setting and to the list: without a list nothing is written.
  if (pContext == nullptr || pContext->pFaxList == nullptr) return DMA_RESULT_FAILED;
  // The sum is formed in 64 bits, so the range check sees the true result: -1 on a current count
  // of 3 gives 2, while -5 gives -2 and is refused.
  LONGLONG count = nCount;
  if (fRelative) {
    DWORD current = 0;
    if (!DMX_ReadNumber(pContext, kFaxCountSetting, &current)) return DMA_RESULT_FAILED;
    count += current;
  }
  if (count < 0 || count > 0xFFFF) return DMA_RESULT_FAILED;
  BYTE value[2];
  LE_WriteWord(value, static_cast<WORD>(count));
  // The setting is written first and the list header only after that succeeds, so a refused write
  // changes neither count.
  if (dma_SetValue(kFaxCountSetting, pContext->pSettings, pContext->pPrinterSettings, DMA_TYPE_WORD, 2, value) !=
      DMA_OK)
    return DMA_RESULT_FAILED;
  LE_WriteWord(pContext->pFaxList + DMX_FaxHeaderLayout().dwCountOffset, static_cast<WORD>(count));
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_EnumDMAID_ByTargetInfo(DmaContext* pContext, INT nTarget, DWORD* pdwCount,
                                               DWORD* pdwPairs) {
  if (pContext == nullptr || pdwCount == nullptr) return DMA_RESULT_FAILED;
  // On entry the count is the capacity in pairs, not in DWORDs; on success it becomes the number
  // found.
  const DWORD capacity = *pdwCount;
  DWORD found = 0;
  INT result = DMA_RESULT_OK;
  if (nTarget == DMA_TARGET_ALL) {
    // The table ends at a range without entries, and each range ends at an entry with wId 0. Both
    // loops also stop at the first failure.
    for (const DmaIdRange* range = DM_IdTable(); range->pEntries != nullptr && result == DMA_RESULT_OK; ++range) {
      for (const DmaIdEntry* row = range->pEntries; row->wId != 0 && result == DMA_RESULT_OK; ++row) {
        result = AddPairs(&row->wId, 1, &found, capacity, pdwPairs);
      }
    }
  } else if (nTarget == DMA_TARGET_MARGIN) {
    result = AddPairs(kMarginSettings, 4, &found, capacity, pdwPairs);
  } else if (const DmaRecordLayout* layout = DMX_RecordLayout(nTarget)) {
    for (DWORD i = 0; i < layout->dwFieldCount && result == DMA_RESULT_OK; ++i) {
      result = AddPairs(&layout->pFields[i].wSetting, 1, &found, capacity, pdwPairs);
    }
  } else {
    return DMA_RESULT_TARGET;
  }
  // A failure, a too small array included, leaves the caller's count unchanged, though pairs
  // already written stay in the array.
  if (result != DMA_RESULT_OK) return result;
  *pdwCount = found;
  // The counting call answers DMA_RESULT_BUFFER even though it succeeded; the caller then
  // allocates two DWORDs for each pair.
  return pdwPairs != nullptr ? DMA_RESULT_OK : DMA_RESULT_BUFFER;
}

EXTERN_C INT WINAPI DMA_GetNameFromInfo(const BYTE* pRecord, INT nTarget, DWORD* pcbLength, LPSTR pszOut) {
  if (nTarget != DMA_TARGET_WATERMARK && nTarget != DMA_TARGET_FAX_COVER && nTarget != DMA_TARGET_MARGIN)
    return DMA_RESULT_TARGET;
  if (pRecord == nullptr || pcbLength == nullptr) return DMA_RESULT_FAILED;
  // Dereferenced without a check because only the three targets admitted above get here.
  const DmaRecordLayout& layout = *DMX_RecordLayout(nTarget);
  CHAR key[1024];
  const INT bytes = RecordKey(pRecord, nTarget, layout, key, sizeof(key));
  if (bytes < 0) return DMA_RESULT_FAILED;
  const DWORD needed = static_cast<DWORD>(bytes) + 1;
  if (pszOut == nullptr) {
    // A size query must pass a length of 0 with the null buffer; another length is treated as a
    // mistake.
    if (*pcbLength != 0) return DMA_RESULT_FAILED;
    *pcbLength = needed;
    return DMA_RESULT_BUFFER;
  }
  // The length includes the terminator, so a 5-byte name needs 6. When the buffer is large enough,
  // the length stays as the caller passed it.
  if (*pcbLength < needed) {
    *pcbLength = needed;
    return DMA_RESULT_BUFFER;
  }
  std::memcpy(pszOut, key, needed);
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_AccessibleData(DmaContext* pContext, INT nTarget, LPCSTR pszKey) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  const DmaRecordLayout* layout = DMX_RecordLayout(nTarget);
  if (layout == nullptr) return DMA_RESULT_TARGET;
  const DmaTargetList& list = *ListOf(pContext, nTarget);
  if (!UsableList(list, *layout)) return DMA_RESULT_FAILED;
  INT index = -1;
  if (nTarget == DMA_TARGET_FAX_ENTRY) {
    if (pContext->pFaxList == nullptr) return DMA_RESULT_FAILED;
    // For fax entries the key is no string: the low 16 bits of the pointer value are the 1-based
    // position, and it is not dereferenced.
    index = FaxEntryIndex(pContext, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(pszKey)));
    if (index < 0 || (list.pFlags[index] & kLoadMask) == 0) return DMA_RESULT_NO_FAX_ENTRY;
  } else {
    if (pszKey == nullptr) return DMA_RESULT_FAILED;
    index = FindByKey(list, *layout, nTarget, pszKey, kLoadMask);
    if (index < 0) return NotFound(nTarget);
  }
  const BYTE* record = RecordAt(list, *layout, static_cast<DWORD>(index));
  if (nTarget == DMA_TARGET_MARGIN) return LoadMargins(pContext, *layout, record);
  // Fields are written one by one without undoing, so a failure midway leaves the earlier settings
  // changed.
  for (DWORD i = 0; i < layout->dwFieldCount; ++i) {
    if (!DMX_StoreField(pContext, layout->pFields[i], record)) return DMA_RESULT_FAILED;
  }
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_ApplyData(DmaContext* pContext, INT nTarget, INT nMode, LPCSTR pszKey) {
  if (pContext == nullptr) return DMA_RESULT_FAILED;
  if (nMode != DMA_STORE_EXISTING && nMode != DMA_STORE_LAST) return DMA_RESULT_MODE;
  const DmaRecordLayout* layout = DMX_RecordLayout(nTarget);
  if (layout == nullptr) return DMA_RESULT_TARGET;
  const DmaTargetList& list = *ListOf(pContext, nTarget);
  if (!UsableList(list, *layout)) return DMA_RESULT_FAILED;
  if (nTarget == DMA_TARGET_FAX_ENTRY && pContext->pFaxList == nullptr) return DMA_RESULT_FAILED;
  // A text key is needed in both modes, because it is also written into the record at the end.
  if (nTarget != DMA_TARGET_FAX_ENTRY && pszKey == nullptr) return DMA_RESULT_FAILED;

  INT index = -1;
  if (nMode == DMA_STORE_LAST) {
    // The caller grew the list beforehand; an empty one has no last record.
    if (list.dwCount == 0) return NotFound(nTarget);
    index = static_cast<INT>(list.dwCount - 1);
    // The header of the fax list must already count the new entry: 4 records with a header count
    // of 3 end here.
    if (nTarget == DMA_TARGET_FAX_ENTRY && FaxEntryIndex(pContext, list.dwCount) < 0) return NotFound(nTarget);
  } else if (nTarget == DMA_TARGET_FAX_ENTRY) {
    index = FaxEntryIndex(pContext, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(pszKey)));
    // Any nonzero flag will do, so a deleted entry can be filled again, but one never marked
    // cannot.
    if (index < 0 || list.pFlags[index] == 0) return DMA_RESULT_NO_FAX_ENTRY;
  } else {
    index = FindByKey(list, *layout, nTarget, pszKey, kStoreMask);
    if (index < 0) return NotFound(nTarget);
  }

  BYTE* record = RecordAt(list, *layout, static_cast<DWORD>(index));
  if (nTarget == DMA_TARGET_MARGIN) {
    if (StoreMargins(pContext, *layout, record) != DMA_RESULT_OK) return DMA_RESULT_FAILED;
  } else {
    for (DWORD i = 0; i < layout->dwFieldCount; ++i) {
      if (!DMX_LoadField(pContext, layout->pFields[i], record)) return DMA_RESULT_FAILED;
    }
  }
  // Set only after all fields are in, so a failed load keeps the old flag. This also brings a
  // deleted record back into use.
  list.pFlags[index] = DMA_RECORD_USED;

  // The key goes in last because the field loop has just filled the name field from the settings,
  // and the caller's name must replace that.
  switch (nTarget) {
    case DMA_TARGET_MARGIN: {
      WORD code = 0;
      if (!ParsePaperCode(pszKey, &code)) return DMA_RESULT_FAILED;
      LE_WriteWord(record, code);
      return DMA_RESULT_OK;
    }
    case DMA_TARGET_FAX_ENTRY:
      // DMA_GetFaxAddressNum refuses a list without a signature, so storing an entry also marks
      // the list.
      DMX_WriteFaxSignature(pContext->pFaxList);
      return DMA_RESULT_OK;
    default:
      return WriteName(record, *layout, pszKey) ? DMA_RESULT_OK : DMA_RESULT_FAILED;
  }
}

EXTERN_C INT WINAPI DMA_DeleteData(DmaContext* pContext, INT nTarget, LPCSTR pszKey) {
  if (nTarget != DMA_TARGET_WATERMARK && nTarget != DMA_TARGET_FAX_COVER && nTarget != DMA_TARGET_MARGIN)
    return DMA_RESULT_TARGET;
  if (pContext == nullptr || pszKey == nullptr) return DMA_RESULT_FAILED;
  const DmaRecordLayout& layout = *DMX_RecordLayout(nTarget);
  const DmaTargetList& list = *ListOf(pContext, nTarget);
  if (!UsableList(list, layout)) return DMA_RESULT_FAILED;
  const INT index = FindByKey(list, layout, nTarget, pszKey, kStoreMask);
  if (index < 0) return NotFound(nTarget);
  // Only the flag changes: the record's bytes and the list's count stay, so DMA_ApplyData can find
  // the record by the same key and refill it. Deleting it twice succeeds both times.
  list.pFlags[index] = DMA_RECORD_DELETED;
  return DMA_RESULT_OK;
}
