// Setting values the page arithmetic reads and writes.
#include "page_engine/setting_values.h"

#include "devmode/devmode_internal.h"
#include "devmode/paper_resolve.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

constexpr WORD kSettingHighQualityOnly = 443;
constexpr WORD kDpiLow = 300;
constexpr WORD kDpiHigh = 600;

// The resolution a colour sub-mode prints at; 0 for one that leaves it.
WORD ResolutionOfSubmode(INT nSubmode) {
  // Sub-modes not listed give 0, which PG_SyncResolution takes as leaving settings 20 and 21
  // alone.
  switch (nSubmode) {
    case 257:
    case 776:
    case 1288:
      return kDpiHigh;
    case 264:
      return kDpiLow;
    default:
      return 0;
  }
}

}  // namespace

BOOL PG_GetContextSettingValue(const ControlContext* pContext, WORD wSettingId, ULONG_PTR* pValue) {
  if (pValue == nullptr) return FALSE;
  *pValue = 0;
  // *pValue is already 0 here, so a context without settings leaves the caller with 0 and not an
  // old value.
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  WORD type = 0;
  INT size = 0;
  return DMAC_GetValue(wSettingId, settings, printer, &type, &size, pValue) == DMA_OK;
}

BOOL PG_SetResolution(LPVOID pSettings, LPVOID pPrinterSettings, WORD wDotsPerInch) {
  if (pSettings == nullptr) return FALSE;
  // Both results are taken before they are combined, so the second write runs even when the first
  // fails. FALSE can therefore mean that one of the two settings has changed; nothing is rolled
  // back.
  const BOOL quality = DEVM_WriteNumber(SETID_PRINT_QUALITY, pSettings, pPrinterSettings, wDotsPerInch);
  const BOOL vertical = DEVM_WriteNumber(SETID_Y_RESOLUTION, pSettings, pPrinterSettings, wDotsPerInch);
  return quality && vertical;
}

BOOL PG_SyncResolution(const ControlContext* pContext, WORD wSettingId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  ModelContext* model = PG_GetContextModel(pContext);
  if (model == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr)
    return FALSE;
  // A model without the capability is a success with nothing to do, not an error.
  if (!DDD_HasCapability(model->main, PG_CAPABILITY_RESOLUTION_FOLLOWS)) return TRUE;
  WORD dpi = 0;
  // Setting 443 matters only when the sub-mode itself was changed. With 443 at 0, a change of 271
  // to 257 gives 300 and the table's 600 is not consulted; with 443 at any other value dpi stays 0
  // and the table below decides.
  if (wSettingId == SETID_COLOR_SUBMODE) {
    INT highQualityOnly = 0;
    if (!DEVM_ReadNumber(kSettingHighQualityOnly, settings, printer, &highQualityOnly)) return FALSE;
    if (highQualityOnly == 0) dpi = kDpiLow;
  }
  if (dpi == 0) {
    INT submode = 0;
    if (!DEVM_ReadNumber(SETID_COLOR_SUBMODE, settings, printer, &submode)) return FALSE;
    dpi = ResolutionOfSubmode(submode);
  }
  // Zero means the sub-mode dictates no resolution, which is reported as done without writing.
  return dpi == 0 || PG_SetResolution(settings, printer, dpi);
}

BOOL PG_GetCustomSlotExtent(LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperCode, INT* pnWidth,
                            INT* pnLength, WORD wType) {
  if (pnWidth == nullptr || pnLength == nullptr) return FALSE;
  *pnWidth = 0;
  *pnLength = 0;
  WORD widthId = 0;
  WORD lengthId = 0;
  if (!DEVM_FindCustomPaperSlot(wPaperCode, wType, &widthId, &lengthId, nullptr, nullptr)) return FALSE;
  // Read into locals first, so a width that reads well is not handed out when the length fails:
  // the caller gets both sizes or two zeros.
  INT width = 0;
  INT length = 0;
  if (!DEVM_ReadNumber(widthId, pSettings, pPrinterSettings, &width) ||
      !DEVM_ReadNumber(lengthId, pSettings, pPrinterSettings, &length))
    return FALSE;
  *pnWidth = width;
  *pnLength = length;
  return TRUE;
}
