// The document settings without a sheet: the printer's device mode with the
// caller's merged in, handed back whole (1,568 bytes) or as its public part
// (220 bytes) when the caller's buffer can only be that.
#include <cstring>

#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/sheet_state.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "sheets/sheets.h"
#include "trace_log.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

// Whether a setting of the caller's device mode passes its item check; read
// from the bounded copy.
bool InputPasses(ModelContext* pContext, LPVOID pInputCopy, LPVOID pPrinterSettings, WORD wId) {
  return pInputCopy != nullptr &&
         ITEM_CheckValue(pContext, wId, pInputCopy, pPrinterSettings, DEVM_CHECK_SHEET) == 1;
}

// How many bytes of the result the caller's output takes.
DWORD OutputLength(ModelContext* pContext, const SettingsSet* pResult, LPVOID pInputCopy, LPVOID pOutput) {
  INT globalOutput = 0;
  DEVM_ReadNumber(UIDRV_SET_GLOBAL_OUTPUT, pResult->pSettings, pResult->pPrinterSettings, &globalOutput);
  const SIZE_T allocated = globalOutput != 0 ? UTIL_GetBufferSize(pOutput) : 0;
  // A block smaller than the whole device mode gets the public part only:
  // memory that happens to be writable past its end belongs to someone else.
  if (allocated != 0) return allocated >= UIDRV_SHEET_DEVMODE_SIZE ? UIDRV_SHEET_DEVMODE_SIZE : DEVM_PUBLIC_SIZE;
  // A caller that passed a device mode without a private part gets one back.
  INT extra = 0;
  const bool noPrivatePart =
      !DEVM_ReadNumber(SETID_DRIVER_EXTRA, pInputCopy, pResult->pPrinterSettings, &extra) || extra == 0;
  if (InputPasses(pContext, pInputCopy, pResult->pPrinterSettings, SETID_SPEC_VERSION) &&
      InputPasses(pContext, pInputCopy, pResult->pPrinterSettings, SETID_DM_SIZE) && noPrivatePart)
    return DEVM_PUBLIC_SIZE;
  return UIDRV_SHEET_DEVMODE_SIZE;
}

// The merge into pOutput: 1, or -1 when nothing could be loaded or the merge
// failed.
LONG MergeInto(const DOCUMENTPROPERTYHEADER* pHeader) {
  ModelContext* context = DDD_OpenModelContext(pHeader->hPrinter);
  if (context == nullptr) return -1;
  SettingsSet result{};
  LPVOID input = nullptr;
  LONG answer = -1;
  if (PG_AllocSettingsSet(&result)) {
    if (pHeader->pdmIn != nullptr) input = DEVM_BoundedCopy(pHeader->pdmIn, nullptr);
    DWORD size = UIDRV_SHEET_DEVMODE_SIZE;
    BOOL loaded = FALSE;
    PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(pHeader->hPrinter, context, result.pSettings, &size, &loaded);
    if (info != nullptr) GlobalFree(info);
    const BOOL settingsLoaded = UPG_LoadPrinterSettings(pHeader->hPrinter, result.pPrinterSettings, context);
    bool ok = loaded || settingsLoaded;
    const bool merge = input != nullptr && (pHeader->fMode & DM_USER_DEFAULT) == 0 &&
                       InputPasses(context, input, result.pPrinterSettings, SETID_DM_SIZE);
    if (ok && merge)
      ok = DEVM_MergeDevMode(context, result.pSettings, pHeader->pdmIn, result.pPrinterSettings, pHeader->hPrinter,
                             DEVM_CHECK_SHEET) == 1;
    if (ok) {
      const DWORD length = OutputLength(context, &result, input, pHeader->pdmOut);
      std::memcpy(pHeader->pdmOut, result.pSettings, length);
      if (length < UIDRV_SHEET_DEVMODE_SIZE) pHeader->pdmOut->dmDriverExtra = 0;
      if (TRACE_IsEnabled()) {
        if (input != nullptr)
          TRACE_DumpItems(TRACE_CAT_PROPERTY_SHEETS, TEXT("<INPUT  DEVMODE>"), input, result.pPrinterSettings);
        TRACE_DumpItems(TRACE_CAT_PROPERTY_SHEETS, TEXT("<OUTPUT DEVMODE>"), result.pSettings,
                        result.pPrinterSettings);
      }
      answer = 1;
    }
  }
  if (input != nullptr) GlobalFree(input);
  PG_FreeSettingsSet(&result);
  DDD_CloseModelContext(context);
  return answer;
}

}  // namespace

LONG UIDRV_DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* pHeader) {
  if (pHeader == nullptr) return -1;
  pHeader->cbOut = UIDRV_SHEET_DEVMODE_SIZE;
  if (pHeader->fMode == 0 || pHeader->pdmOut == nullptr) return static_cast<LONG>(UIDRV_SHEET_DEVMODE_SIZE);
  if ((pHeader->fMode & (DM_UPDATE | DM_COPY)) == 0) return 1;
  return MergeInto(pHeader);
}
