// The sheets' store and load of the extension block with the fax recipient
// list: the list travels as its record through the settings-block stores.
#include "fax/fax_list.h"

#include "stores/settings_blocks.h"
#include "utilities.h"

INT FAXL_SaveSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                            const SheetFaxList* pList, const BYTE* pBlock, const BYTE* pTmbData, DWORD cbTmbData) {
  if ((hPrinter == nullptr && pszPath == nullptr) || pBlock == nullptr) return 0;
  BYTE* record = nullptr;
  DWORD cbRecord = 0;
  if (pList != nullptr) {
    const INT count = PG_GetListCount(pList->pEntries);
    if (count < 0 || static_cast<DWORD>(count) > FAXR_MAX_ENTRIES) return 0;
    cbRecord = FAXR_ListSize(static_cast<DWORD>(count));
    record = static_cast<BYTE*>(GlobalAlloc(GPTR, cbRecord));
    if (record == nullptr) return 0;
    if (!FAXL_PackList(count, pList, record, cbRecord)) {
      GlobalFree(record);
      return 0;
    }
  }
  const INT stored = PRND_SaveSettingsBlocks(hPrinter, pContext, pszPath, nStore, record,
                                             static_cast<WORD>(cbRecord), pBlock, pTmbData, cbTmbData)
                         ? 1
                         : 0;
  if (record != nullptr) GlobalFree(record);
  return stored;
}

INT FAXL_LoadSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                            SheetFaxList* pList, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData) {
  if ((hPrinter == nullptr && pszPath == nullptr) || pBlock == nullptr) return 0;
  if (pList == nullptr)
    return PRND_LoadSettingsBlocks(hPrinter, pContext, pszPath, nStore, nullptr, pBlock, ppTmbData, pcbTmbData) ? 1
                                                                                                                : 0;
  BYTE* record = nullptr;
  if (!PRND_LoadSettingsBlocks(hPrinter, pContext, pszPath, nStore, &record, pBlock, ppTmbData, pcbTmbData))
    return 0;
  if (record == nullptr) return 1;
  // The load checked the record's length against its count; its block's own
  // size is what the unpacking may read.
  const INT unpacked = FAXL_UnpackList(record, static_cast<DWORD>(UTIL_GetBufferSize(record)), pList);
  GlobalFree(record);
  // As with a failed load, nothing is handed out with a 0.
  if (!unpacked && ppTmbData != nullptr && *ppTmbData != nullptr) {
    GlobalFree(*ppTmbData);
    *ppTmbData = nullptr;
    if (pcbTmbData != nullptr) *pcbTmbData = 0;
  }
  return unpacked;
}
