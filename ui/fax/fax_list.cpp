// Packing the sheet's fax recipients into the stored "QRLN001" record and
// unpacking a record into the sheet's list.
#include "fax/fax_list.h"

#include <cstring>
#include <iterator>

#include "stores/fax_records.h"

namespace {

constexpr const WCHAR kSignature[] = TEXT("QRLN001");

// Copies a text field of cchField characters, always terminated within the
// destination of the same size.
void FaxlCopyField(LPWSTR pszOut, LPCWSTR pszField, int cchField) {
  lstrcpynW(pszOut, pszField, cchField);
}

// Takes the last cAdded nodes added at the head off the list again, freeing
// their recipients.
void FaxlDropNewest(KeyedList* pEntries, INT cAdded) {
  for (; cAdded > 0; --cAdded) {
    const INT head = PG_GetListCount(pEntries) - 1;
    LPVOID entry = PG_GetListDataAt(pEntries, head);
    PG_RemoveListNodeAt(pEntries, head);
    if (entry != nullptr) GlobalFree(entry);
  }
}

}  // namespace

INT FAXL_PackList(INT nCount, const SheetFaxList* pList, BYTE* pRecord, DWORD cbRecord) {
  if (pList == nullptr || pRecord == nullptr || nCount < 0) return 0;
  // The record's length travels in 16 bits: a longer list would be stored
  // with a count its length does not match, and lost at the next load.
  if (static_cast<DWORD>(nCount) > FAXR_MAX_ENTRIES || cbRecord < FAXR_ListSize(static_cast<DWORD>(nCount))) return 0;
  if (nCount > 0 && PG_GetListCount(pList->pEntries) < nCount) return 0;

  FaxListHeader header{};
  lstrcpyW(header.szSignature, kSignature);
  header.wCount = static_cast<WORD>(nCount);
  FaxlCopyField(header.szFirstText, pList->szFirstText, static_cast<int>(std::size(header.szFirstText)));
  FaxlCopyField(header.szSecondText, pList->szSecondText, static_cast<int>(std::size(header.szSecondText)));
  std::memcpy(pRecord, &header, FAXR_HEADER_SIZE);

  // The head is the newest recipient: the i-th node from the head goes to
  // position count - 1 - i, so the record keeps the order of adding.
  KeyedListNode* next = nullptr;
  LPVOID entry = nCount > 0 ? PG_GetFirstListData(pList->pEntries, &next) : nullptr;
  for (INT i = 0; i < nCount; ++i) {
    if (entry == nullptr) return 0;
    std::memcpy(pRecord + FAXR_ListSize(static_cast<DWORD>(nCount - 1 - i)), entry, FAXR_ENTRY_SIZE);
    entry = PG_GetNextListData(&next);
  }
  return 1;
}

INT FAXL_UnpackList(const BYTE* pRecord, DWORD cbRecord, SheetFaxList* pList) {
  if (pRecord == nullptr || pList == nullptr || pList->pEntries == nullptr) return 0;
  WORD count = 0;
  BYTE* checked = FAXR_GetFaxList(nullptr, cbRecord, pRecord, &count);
  if (checked == nullptr) return 0;
  FaxListHeader header{};
  INT answer = FAXR_CopyHeader(checked, reinterpret_cast<BYTE*>(&header)) ? 1 : 0;
  INT added = 0;
  for (WORD i = 0; answer != 0 && i < count; ++i) {
    auto* entry = static_cast<BYTE*>(GlobalAlloc(GPTR, FAXR_ENTRY_SIZE));
    if (entry == nullptr || !FAXR_CopyEntry(checked, i, entry) ||
        !PG_PushListNode(pList->pEntries, FAXL_ENTRY_KEY, FAXL_ENTRY_SUBKEY, entry)) {
      if (entry != nullptr) GlobalFree(entry);
      answer = 0;
    } else {
      ++added;
    }
  }
  if (answer != 0) {
    FaxlCopyField(pList->szFirstText, header.szFirstText, static_cast<int>(std::size(header.szFirstText)));
    FaxlCopyField(pList->szSecondText, header.szSecondText, static_cast<int>(std::size(header.szSecondText)));
  } else {
    FaxlDropNewest(pList->pEntries, added);
  }
  FAXR_FreeFaxList(checked);
  return answer;
}

void FAXL_FreeEntries(SheetFaxList* pList) {
  if (pList == nullptr || pList->pEntries == nullptr) return;
  FaxlDropNewest(pList->pEntries, PG_GetListCount(pList->pEntries));
}
