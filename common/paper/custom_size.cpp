// The model's custom-size range and the names of the custom paper slots.
#include "custom_paper.h"
#include "dm_client.h"
#include "form_match.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Room for a default slot name ("Custom Paper20" and any longer resource text).
constexpr int kSlotNameChars = 40;

// True when the slot name is the beginning of the text. An empty slot name
// begins every text, so it matches nothing.
bool BeginsWith(LPCWSTR text, LPCWSTR slotName) {
  if (slotName == nullptr || slotName[0] == 0) return false;
  for (int i = 0; slotName[i] != 0; ++i)
    if (text[i] != slotName[i]) return false;
  return true;
}

}  // namespace

BOOL PAPER_GetCustomSizeRange(ModelContext* pContext, WORD wSetting, DWORD* pdwMinWidth, DWORD* pdwMinLength,
                              DWORD* pdwMaxWidth, DWORD* pdwMaxLength) {
  if (pContext == nullptr || pdwMinWidth == nullptr || pdwMinLength == nullptr || pdwMaxWidth == nullptr ||
      pdwMaxLength == nullptr)
    return FALSE;
  ModelRecord* record = nullptr;
  if (DDD_ReadRecord(FALSE, pContext->main, pContext->companion, DDD_REC_PAPER, wSetting, 0, &record) != DDD_OK)
    return FALSE;
  // The limits are the least and the largest paper, as the custom paper
  // dialog offers them and the constraint engine and the renderer accept
  // them: the margins lie inside the paper, not around its limits.
  const DddPair* minimum = DDD_GetPaperMinimum(record);
  const DddPair* maximum = DDD_GetPaperMaximum(record);
  const BOOL whole = minimum != nullptr && maximum != nullptr;
  if (whole) {
    *pdwMinWidth = minimum->wFirst;
    *pdwMinLength = minimum->wSecond;
    *pdwMaxWidth = maximum->wFirst;
    *pdwMaxLength = maximum->wSecond;
  }
  DDD_ReleaseRecord(record);
  return whole;
}

BOOL PAPER_IsCustomPaperName(LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszText, INT nSource) {
  if (pszText == nullptr) return FALSE;
  for (WORD slot = 0; slot < PAPER_CUSTOM_SLOTS; ++slot) {
    if (nSource == PAPER_NAMES_FROM_SETTINGS) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      if (DMAC_GetValue(static_cast<WORD>(SETID_SLOT_NAME_FIRST + slot), pSettings, pPrinterSettings, &type, &size,
                        &value) != DMA_OK ||
          type != DMA_TYPE_TEXT)
        return FALSE;
      if (BeginsWith(pszText, reinterpret_cast<LPCWSTR>(value))) return TRUE;
    } else if (nSource == PAPER_NAMES_DEFAULT) {
      WCHAR name[kSlotNameChars + 1] = {};
      if (PAPER_GetCustomPaperName(slot, name) && BeginsWith(pszText, name)) return TRUE;
    } else {
      return FALSE;
    }
  }
  return FALSE;
}
