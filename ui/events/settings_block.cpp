// The settings block of CREATEDCPRE and RESETDCPRE: the printer's own device
// mode with the application's merged in, the job fix-ups, the creation-time
// paper and margins, and the trailer the renderer reads at enable.
#include <cstddef>
#include <cstring>

#include "config_file.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "old_item_ids.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "trace_log.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"

namespace {

constexpr DWORD kDevmodeHeaderBytes = offsetof(DEVMODEW, dmFields);

// The bytes a device mode declares, public and private.
DWORD DeclaredBytes(const DEVMODEW* pDevMode) {
  return static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
}

// The creation-time paper and margins into the trailer: setting 8, the
// paper's code and its four margins; zeroes when the user margins are off or
// the form maps to no model paper.
void WritePaperTrailer(HANDLE hPrinter, ModelContext* pContext, BYTE* pBlock, LPVOID pPrinterSettings) {
  INT userMargins = 0, paperSize = 0, perUser = 0;
  if (!DEVM_ReadNumber(DOCEV_SET_USER_MARGINS, pBlock, pPrinterSettings, &userMargins) || userMargins == 0) return;
  if (!DEVM_ReadNumber(SETID_PAPER_SIZE, pBlock, pPrinterSettings, &paperSize)) return;
  WORD code = 0;
  if (PAPER_MapFormToPaperIn(hPrinter, pContext, static_cast<DWORD>(paperSize) & 0xFFFF, &code) != 1) return;
  DEVM_ReadNumber(DOCEV_SET_PER_USER_MARGINS, pBlock, pPrinterSettings, &perUser);
  SHORT margins[4];
  DOCEV_LookupPaperMarginsIn(hPrinter, pContext, code, perUser != 0, margins);
  BYTE* trailer = pBlock + PDEV_TRAILER_OFFSET;
  LE_WriteWord(trailer + offsetof(EscPaperTrailer, paperCode), static_cast<WORD>(paperSize));
  LE_WriteWord(trailer + offsetof(EscPaperTrailer, paperIndex), code);
  for (int i = 0; i < 4; ++i)
    LE_WriteWord(trailer + offsetof(EscPaperTrailer, margins) + 2 * i, static_cast<WORD>(margins[i]));
}

// The model's own default of the colour mode (setting 270), 0 when it has none.
DWORD ModelColorMode(ModelContext* pContext) {
  ULONG_PTR value = 0;
  WORD type = 0, status = 0;
  if (!DDD_GetDefaultValue(pContext, SETID_COLOR_MODE, &value, &type, &status)) return 0;
  if (type == DMA_TYPE_TEXT) {
    DDD_FreeDefaultValue(value, type);
    return 0;
  }
  return static_cast<DWORD>(value);
}

// Writes the application's device mode and the block into the trace, each
// as a whole settings buffer (the application's read no further than it
// declares).
void DumpDevmodes(const DEVMODEW* pDevMode, BYTE* pBlock, LPVOID pPrinterSettings) {
  if (!TRACE_IsEnabled()) return;
  if (pDevMode != nullptr) {
    LPVOID input = DEVM_BoundedCopy(pDevMode, nullptr);
    if (input != nullptr) {
      TRACE_DumpItems(TRACE_CAT_MERGE, TEXT("<INPUT  DEVMODE>"), input, pPrinterSettings);
      GlobalFree(input);
    }
  }
  TRACE_DumpItems(TRACE_CAT_MERGE, TEXT("<OUTPUT DEVMODE>"), pBlock, pPrinterSettings);
}

// Fills a zeroed block: the device mode, the fix-ups, the trailer. FALSE at
// the first step that fails.
BOOL FillBlock(HANDLE hPrinter, ModelContext* pContext, const DEVMODEW* pDevMode, BYTE* pBlock,
               LPVOID pPrinterSettings) {
  DWORD size = DMA_DEVMODE_SIZE;
  BOOL loaded = FALSE;
  PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(hPrinter, pContext, pBlock, &size, &loaded);
  if (info != nullptr) GlobalFree(info);
  if (!loaded) return FALSE;
  if (pDevMode != nullptr &&
      DEVM_MergeDevModeTraced(pContext, pBlock, pDevMode, pPrinterSettings, hPrinter, DEVM_CHECK_SHEET) != 1)
    return FALSE;
  if (DEVM_ClampResolution(pBlock)) {
    DOCEV_ApplyJobFixups(pContext, pBlock, pPrinterSettings);
    DumpDevmodes(pDevMode, pBlock, pPrinterSettings);
  }
  WritePaperTrailer(hPrinter, pContext, pBlock, pPrinterSettings);
  LE_WriteDword(pBlock + PDEV_LIST_MODE_OFFSET, PAPER_IsPaperListEnabled(pContext, pPrinterSettings));
  LE_WriteDword(pBlock + PDEV_COLOR_MODE_OFFSET, ModelColorMode(pContext));
  LE_WriteWord(pBlock + PDEV_MARKER_OFFSET, PDEV_MARKER);
  const WORD extra = PDEV_EVENT_DRIVER_EXTRA;
  return DMAC_SetValue(SETID_DRIVER_EXTRA, pBlock, pPrinterSettings, DMA_TYPE_WORD, sizeof extra, &extra) == DMA_OK;
}

}  // namespace

BOOL DOCEV_IsConvertedBlock(const DEVMODEW* pDevMode) {
  if (pDevMode == nullptr) return FALSE;
  if (pDevMode->dmSize != PDEV_PUBLIC_DEVMODE_SIZE || pDevMode->dmDriverExtra != PDEV_EVENT_DRIVER_EXTRA)
    return FALSE;
  return LE_ReadWord(reinterpret_cast<const BYTE*>(pDevMode) + PDEV_MARKER_OFFSET) == PDEV_MARKER;
}

INT DOCEV_BuildEventSettingsBlock(HANDLE hPrinter, const DEVMODEW* pDevMode, PDEVMODEW* ppOut) {
  if (ppOut == nullptr) return -1;
  // A device mode too short to say its own size is no device mode.
  if (pDevMode != nullptr && (pDevMode->dmSize < kDevmodeHeaderBytes || DeclaredBytes(pDevMode) < kDevmodeHeaderBytes))
    return -1;
  if (DOCEV_IsConvertedBlock(pDevMode)) return 1;
  auto* printerSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  ModelContext* context = printerSettings != nullptr ? DDD_OpenModelContext(hPrinter) : nullptr;
  BYTE* block = nullptr;
  INT result = -1;
  if (context != nullptr && UPG_LoadPrinterSettings(hPrinter, printerSettings, context)) {
    block = static_cast<BYTE*>(GlobalAlloc(GPTR, PDEV_EVENT_BLOCK_SIZE));
    if (block != nullptr && FillBlock(hPrinter, context, pDevMode, block, printerSettings)) {
      *ppOut = reinterpret_cast<PDEVMODEW>(block);
      block = nullptr;
      result = 1;
    }
  }
  if (block != nullptr) GlobalFree(block);
  if (context != nullptr) DDD_CloseModelContext(context);
  if (printerSettings != nullptr) GlobalFree(printerSettings);
  return result;
}
