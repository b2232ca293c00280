// The printer-option query of the configuration page: the printer's address,
// its installed options and other settings, its trays and its community in
// one result, complete or not at all; and the custom paper rows the query
// matches tray sizes against.
#include <windows.h>

#include "custom_paper.h"
#include "device/installed_options.h"
#include "dm_client.h"
#include "page_engine/sheet_state.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// What the query makes on its way, freed together on a failure.
struct QueryParts {
  // Each part starts null or zero, so Free can run however far the query got.
  OptionValueRecord* pAddress = nullptr;
  OptionValueRecord* pCommunity = nullptr;
  OptionRecordList installed{};
  OptionRecordList other{};
  WORD cTrays = 0;
  OptionValueRecord* pTrays = nullptr;

  // Meant for the failure path only: there is no destructor, so after a success the pointers can
  // pass to the result without being freed here. The reset at the end keeps a second call from
  // freeing the same blocks again.
  void Free() {
    DEVOPT_FreeOptionValueRecord(pAddress);
    DEVOPT_FreeOptionValueRecord(pCommunity);
    DEVOPT_FreeOptionBlocks(&installed);
    DEVOPT_FreeOptionBlocks(&other);
    DEVOPT_FreeRecordArray(cTrays, pTrays);
    *this = QueryParts{};
  }
};

// Every read after the connection: options, trays, the community.
BOOL ReadParts(HANDLE hPrinter, DCL_DEVICE hDevice, const SheetState* pState, ModelContext* pModel,
               WORD cCustomPapers, const CustomPaperEntry* pCustomPapers, QueryParts* pParts) {
  // Options come first because the tray read below takes the installed records as input. On any
  // failure the parts already made stay in pParts for the caller to free.
  if (!DEVOPT_ReadOptionRecords(hPrinter, hDevice, pModel, &pParts->installed, &pParts->other)) return FALSE;
  if (!DEVOPT_ReadTrayRecords(hPrinter, hDevice, pModel, cCustomPapers, pCustomPapers, &pParts->cTrays,
                              &pParts->pTrays, pParts->installed.cRecords, pParts->installed.pRecords))
    return FALSE;
  // A model without this capability is no failure: pCommunity stays null and the query goes on.
  if (PG_HasModelFeature(pState, DEVOPT_CAP_COMMUNITY) &&
      !DEVOPT_GetCommunityRecord(hPrinter, hDevice, &pParts->pCommunity))
    return FALSE;
  return TRUE;
}

}  // namespace

// Chooses one source, reads all parts through it and hands them over in a single block. *ppResult
// is cleared before the other checks, so a caller that passed a valid pointer finds null after
// every failure.
BOOL DEVOPT_QueryInstalledOptions(HWND hWnd, ModelContext* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                  LPCWSTR pszDeviceName, WORD cCustomPapers, const CustomPaperEntry* pCustomPapers,
                                  InstalledOptionsResult** ppResult) {
  if (ppResult == nullptr) return FALSE;
  *ppResult = nullptr;
  if (pModel == nullptr || pModel->main == nullptr) return FALSE;
  const SheetState* state = PG_GetSheetState(hWnd);
  HANDLE printer = state != nullptr ? state->hPrinter : nullptr;
  // Dropping the handle here switches the whole query to the device connection. From this point a
  // null `printer` means the library is the source, as it also does when the window has no sheet
  // state.
  if (printer != nullptr && !DEVOPT_IsBidiLocalPrinter(printer, pModel->main)) printer = nullptr;

  QueryParts parts;
  DCL_DEVICE device = nullptr;
  if (printer == nullptr) {
    DeviceConnectionRecord record{};
    if (!DEVOPT_MakeConnectionRecord(pModel->main, pszPortName, pszModelName, pszDeviceName, &record)) return FALSE;
    device = DEVOPT_OpenDeviceConnection(hWnd, &record, DEVOPT_MODE_OPTIONS, nullptr);
    // The record serves only to open the connection, so it is released before the handle is
    // checked and both outcomes free it.
    DEVOPT_FreeConnectionRecord(&record);
    if (device == nullptr) return FALSE;
    // The address is read on this route only; with a monitor printer pAddress stays null in the
    // finished result.
    if (!DEVOPT_GetNetworkAddressRecord(device, &parts.pAddress)) {
      DCL_CloseDevice(device);
      return FALSE;
    }
  }

  BOOL done = ReadParts(printer, device, state, pModel, cCustomPapers, pCustomPapers, &parts);
  // A null result stands for a failed read and for failed memory alike, so one check below covers
  // both.
  auto* result = done ? static_cast<InstalledOptionsResult*>(GlobalAlloc(GPTR, sizeof(InstalledOptionsResult)))
                      : nullptr;
  // Closed before that check, so the connection ends on success and on failure; the parts are not
  // read through it afterwards.
  if (device != nullptr) DCL_CloseDevice(device);
  if (result == nullptr) {
    parts.Free();
    return FALSE;
  }
  // Ownership moves from here on: the result takes each pointer together with its count, and
  // `parts` must not be freed any more.
  result->pAddress = parts.pAddress;
  result->pCommunity = parts.pCommunity;
  result->cInstalled = parts.installed.cRecords;
  result->pInstalled = parts.installed.pRecords;
  result->cTrays = parts.cTrays;
  result->pTrays = parts.pTrays;
  result->cOther = parts.other.cRecords;
  result->pOther = parts.other.pRecords;
  *ppResult = result;
  return TRUE;
}

// Releases everything a successful query handed over. The block itself goes last because the
// pointers and counts are read from it; a null result answers FALSE.
BOOL DEVOPT_FreeOptionResult(InstalledOptionsResult* pResult) {
  if (pResult == nullptr) return FALSE;
  DEVOPT_FreeOptionValueRecord(pResult->pAddress);
  DEVOPT_FreeOptionValueRecord(pResult->pCommunity);
  DEVOPT_FreeRecordArray(pResult->cTrays, pResult->pTrays);
  DEVOPT_FreeRecordArray(pResult->cInstalled, pResult->pInstalled);
  DEVOPT_FreeRecordArray(pResult->cOther, pResult->pOther);
  GlobalFree(pResult);
  return TRUE;
}

// Works in two modes: index 0 asks for the number of rows, which comes back in *pwIndex, and
// indexes from 1 ask for one row. In row mode each output is optional.
BOOL DEVOPT_GetCustomPaperRow(WORD* pwIndex, LPVOID pPrinterSettings, CustomPaperEntry* pEntry, WORD* pwWidth,
                              WORD* pwLength, LPWSTR* ppszName) {
  if (pwIndex == nullptr) return FALSE;
  if (*pwIndex == 0) {
    // A count request must come without outputs; a single one given makes it fail and leaves
    // *pwIndex at 0.
    if (pEntry != nullptr || pwWidth != nullptr || pwLength != nullptr || ppszName != nullptr) return FALSE;
    *pwIndex = DEVOPT_CUSTOM_PAPER_ROWS;
    return TRUE;
  }
  if (*pwIndex > DEVOPT_CUSTOM_PAPER_ROWS || pPrinterSettings == nullptr) return FALSE;
  // Rows count from 1 and slots from 0: row 1 reads SETID_SLOT_WIDTH_FIRST itself, row 3 the
  // setting two above it.
  const WORD slot = static_cast<WORD>(*pwIndex - 1);
  WORD type = 0;
  INT size = 0;
  ULONG_PTR width = 0, length = 0, name = 0;
  // All three values are fetched before any output is written, so a failure leaves the caller's
  // variables as they were.
  if (DMAC_GetValue(static_cast<WORD>(SETID_SLOT_WIDTH_FIRST + slot), nullptr, pPrinterSettings, &type, &size,
                    &width) != DMA_OK ||
      DMAC_GetValue(static_cast<WORD>(SETID_SLOT_LENGTH_FIRST + slot), nullptr, pPrinterSettings, &type, &size,
                    &length) != DMA_OK ||
      DMAC_GetValue(static_cast<WORD>(SETID_SLOT_NAME_FIRST + slot), nullptr, pPrinterSettings, &type, &size,
                    &name) != DMA_OK)
    return FALSE;
  if (pEntry != nullptr)
    *pEntry = CustomPaperEntry{PAPER_CustomCodeOfSlot(slot), static_cast<WORD>(width), static_cast<WORD>(length)};
  if (pwWidth != nullptr) *pwWidth = static_cast<WORD>(width);
  if (pwLength != nullptr) *pwLength = static_cast<WORD>(length);
  // The value is itself the text's pointer and is passed on without a copy made here.
  if (ppszName != nullptr) *ppszName = reinterpret_cast<LPWSTR>(name);
  return TRUE;
}
