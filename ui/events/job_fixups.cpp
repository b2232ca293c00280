// The job fix-ups of the settings a device context starts with: the
// quick-print switch (setting 1333) goes off when the job asks for anything
// it cannot do, and two companions are tidied while it stays on. Values the
// model's configuration file enforces are never changed.
#include "config_file.h"
#include "dm_client.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr WORD kSetQuickPrint = 1333;
constexpr WORD kSetPrinterQuery = 1339;  // asked only for models the hook accepts
constexpr WORD kSetQuickCompanion = 5146;
constexpr WORD kSetWatermarkText = 299;
constexpr WORD kSetWatermarkBitmap = 1857;
constexpr WORD kSetAnnotationFirst = 1296;
constexpr WORD kSetAnnotationLast = 1301;

// A condition that switches the quick-print setting off: the setting's value
// against a test.
enum class OffTest { NotZero, IsOne, IsTwo };
struct OffCondition {
  WORD wSetting;
  OffTest test;
};
constexpr OffCondition kOffConditions[] = {
    {334, OffTest::NotZero},  // a job type (stored, secured, proof ...)
    {5203, OffTest::NotZero},
    {406, OffTest::IsOne},
    {286, OffTest::IsTwo},
    {1332, OffTest::IsOne},
    {336, OffTest::NotZero},  // a form job
    {339, OffTest::NotZero},
};

// Whether a text setting is empty (or unreadable).
bool TextEmpty(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT)
    return true;
  const auto* text = reinterpret_cast<const WCHAR*>(value);
  return text == nullptr || text[0] == 0;
}

bool Holds(const OffCondition& condition, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT value = 0;
  if (!DEVM_ReadNumber(condition.wSetting, pSettings, pPrinterSettings, &value)) return false;
  switch (condition.test) {
    case OffTest::NotZero: return value != 0;
    case OffTest::IsOne: return value == 1;
    case OffTest::IsTwo: return value == 2;
  }
  return false;
}

// Whether the model's hook asks for the printer query, which a job on the
// quick path cannot carry.
bool HookWantsQuery(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pContext == nullptr) return false;
  DWORD words[2] = {0, 0};
  if (!DDD_GetCapabilityWords(pContext->main, words)) return false;
  WORD status = 0;
  LPWSTR name = DDD_GetModelName(pContext, &status);
  const bool accepted = DOCEV_QueryModelHook(words, name) != 0;
  if (name != nullptr) DDD_FreeMemory(name);
  INT query = 0;
  return accepted && DEVM_ReadNumber(kSetPrinterQuery, pSettings, pPrinterSettings, &query) && query != 0;
}

bool SwitchesOff(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings) {
  for (const OffCondition& condition : kOffConditions)
    if (Holds(condition, pSettings, pPrinterSettings)) return true;
  // The annotation fields are read from the settings alone.
  for (WORD id = kSetAnnotationFirst; id <= kSetAnnotationLast; ++id) {
    INT value = 0;
    if (DEVM_ReadNumber(id, pSettings, nullptr, &value) && value == 1) return true;
  }
  return HookWantsQuery(pContext, pSettings, pPrinterSettings);
}

bool Enforced(ModelContext* pContext, WORD wId) {
  return pContext != nullptr && CFG_IsItemEnforced(wId, pContext->overrides);
}

}  // namespace

INT DOCEV_QueryModelHook(const DWORD* pdwCapabilityWords, LPCWSTR pszModelName) {
  (void)pdwCapabilityWords;
  (void)pszModelName;
  return 0;
}

void DOCEV_ApplyJobFixups(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT quick = 0;
  if (pSettings == nullptr || !DEVM_ReadNumber(kSetQuickPrint, pSettings, pPrinterSettings, &quick) || quick == 0) return;
  if (SwitchesOff(pContext, pSettings, pPrinterSettings)) {
    quick = 0;
  } else {
    INT companion = 0;
    if (DEVM_ReadNumber(kSetQuickCompanion, pSettings, pPrinterSettings, &companion) && companion == 1 &&
        !Enforced(pContext, kSetQuickCompanion))
      DEVM_WriteNumber(kSetQuickCompanion, pSettings, pPrinterSettings, 0);
    if (TextEmpty(kSetWatermarkText, pSettings, pPrinterSettings) &&
        !TextEmpty(kSetWatermarkBitmap, pSettings, pPrinterSettings)) {
      const WCHAR empty[1] = {0};
      const WCHAR* text = empty;
      DMAC_SetValue(kSetWatermarkBitmap, pSettings, pPrinterSettings, DMA_TYPE_TEXT, sizeof empty, &text);
    }
  }
  if (!Enforced(pContext, kSetQuickPrint)) DEVM_WriteNumber(kSetQuickPrint, pSettings, pPrinterSettings, quick);
}
