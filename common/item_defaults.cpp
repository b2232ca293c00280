// Defaults of the setting items: resolving and releasing one default, building
// a complete settings buffer and printer-settings record, writing a value and
// judging a setting's current value.
#include <cstring>

#include "config_file.h"
#include "dma_api.h"
#include "dm_client.h"
#include "item_table.h"
#include "item_values.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

bool SpecGivesDefault(const ItemSpec* spec) {
  return spec != nullptr && (spec->wFlags & ITEM_SPEC_DEFAULT) != 0;
}

// A fixed text as a new zero-filled buffer of length + 1 characters holding at
// most length characters of the text.
LPWSTR CopyFixedText(const ItemFixedDefault& fixed) {
  const INT length = fixed.nLength < 0 ? 0 : fixed.nLength;
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return nullptr;
  const auto* text = reinterpret_cast<LPCWSTR>(fixed.value);
  for (INT i = 0; text != nullptr && i < length && text[i] != 0; ++i) copy[i] = text[i];
  return copy;
}

// The field capacity (bytes) of a text setting; 0 when the setting is no text.
DWORD TextCapacity(WORD wId) {
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  if (SETID_FindSetting(g_DmaIdRanges, wId, &row, &block) != DMA_OK || row->wType != DMA_TYPE_TEXT) return 0;
  return row->dwCapacity;
}

// A text longer than its field is cut to the field before it is written: the
// data manager refuses it whole, which would end the item's group.
void FitTextToField(WORD wId, ULONG_PTR value, WORD wType, INT* pnSize) {
  if (wType != DMA_TYPE_TEXT || value == 0) return;
  const DWORD capacity = TextCapacity(wId);
  if (capacity < 2) return;
  auto* text = reinterpret_cast<LPWSTR>(value);
  const DWORD maxChars = capacity / 2 - 1;
  if (static_cast<DWORD>(lstrlenW(text)) > maxChars) text[maxChars] = 0;
  if (*pnSize > static_cast<INT>(capacity) || *pnSize < ITEM_ValueSize(text, DMA_TYPE_TEXT, -1))
    *pnSize = ITEM_ValueSize(text, DMA_TYPE_TEXT, -1);
}

// Settings the data manager derives when their source is written: the
// finishing position from 267, the staple code from 320 and the punch code
// from 341. Their sources come earlier in the build, so a default of their
// own would overwrite what the source just derived.
bool IsDerivedInBuild(WORD wId) {
  return wId == SETID_FINISH_POSITION || wId == SETID_STAPLE_CODE || wId == SETID_PUNCH_CODE;
}

}  // namespace

INT ITEM_ResolveDefault(ModelContext* pContext, LPVOID pPrinterSettings, LPCWSTR pszPrinterName,
                        const SettingItem* pItem, ULONG_PTR* pValue, WORD* pwType, INT* pnSize,
                        WORD* pwStatus) {
  WORD scratchStatus = 0;
  WORD* status = pwStatus != nullptr ? pwStatus : &scratchStatus;
  *status = DDD_MAPPED_ERROR;
  if (pItem == nullptr || pValue == nullptr || pwType == nullptr || pnSize == nullptr) return 0;
  *pValue = 0;
  *pwType = 0;
  *pnSize = 0;

  const ItemSpec* spec = pItem->pSpec;
  INT answer = 0;
  if (!SpecGivesDefault(spec)) {
    answer = DDD_GetDefaultValue(pContext, pItem->wId, pValue, pwType, status);
    if (answer) {
      const LPCVOID value = *pwType == DMA_TYPE_TEXT ? reinterpret_cast<LPCVOID>(*pValue) : pValue;
      *pnSize = ITEM_ValueSize(value, *pwType, -1);
    }
  } else if (spec->pFixed != nullptr && (spec->pFixed->wFlags & ITEM_FIXED_DEFAULT) != 0) {
    const ItemFixedDefault& fixed = *spec->pFixed;
    *pwType = fixed.wType;
    if (fixed.wType == DMA_TYPE_TEXT) {
      LPWSTR copy = CopyFixedText(fixed);
      if (copy == nullptr) return 0;
      *pValue = reinterpret_cast<ULONG_PTR>(copy);
      *pnSize = ITEM_ValueSize(copy, fixed.wType, 2 * fixed.nLength + 2);
    } else {
      *pValue = fixed.value;
      *pnSize = ITEM_ValueSize(pValue, fixed.wType, fixed.nLength);
    }
    *status = DDD_MAPPED_OK;
    answer = 1;
  } else {
    if (spec->pfnHandler == nullptr) return 0;
    ItemDefaultArgs args{pPrinterSettings, pszPrinterName, pwType, pValue, pnSize};
    answer = spec->pfnHandler(pContext, ITEM_MODE_DEFAULT, pItem->wId, &args);
    if (answer) *status = DDD_MAPPED_OK;
  }
  if (answer && pContext != nullptr) {
    // The per-model configuration file may replace a delivered default.
    CFG_GetOverrideValue(pItem->wId, pContext->overrides, pValue, *pwType);
  }
  return answer;
}

INT ITEM_ReleaseDefault(const SettingItem* pItem, ULONG_PTR value, WORD wType) {
  if (pItem == nullptr) return 0;
  if (SpecGivesDefault(pItem->pSpec)) {
    if ((wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) && value != 0)
      GlobalFree(reinterpret_cast<HGLOBAL>(value));
    return 1;
  }
  DDD_FreeDefaultValue(value, wType);
  return 1;
}

INT ITEM_GetDefault(ModelContext* pContext, WORD wId, WORD* pwType, INT* pnSize, ULONG_PTR* pValue) {
  const SettingItem* item = ITEM_FindItem(wId);
  if (item == nullptr) return -1;
  WORD status = 0;
  if (ITEM_ResolveDefault(pContext, nullptr, nullptr, item, pValue, pwType, pnSize, &status)) return 1;
  return status == DDD_MAPPED_NOT_FOUND ? 2 : -1;
}

INT ITEM_FreeDefault(WORD wId, ULONG_PTR value, WORD wType) {
  return ITEM_ReleaseDefault(ITEM_FindItem(wId), value, wType);
}

INT ITEM_SetValue(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT nSize, WORD wType,
                  LPCVOID pValue) {
  if (pValue == nullptr) return 0;
  if (nSize == -1) {
    // Texts and font records travel as a pointer to them.
    LPCVOID value = pValue;
    if (wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) std::memcpy(&value, pValue, sizeof(value));
    nSize = ITEM_ValueSize(value, wType, -1);
  }
  return DMAC_SetValue(wId, pSettings, pPrinterSettings, wType, nSize, pValue) == DMA_OK ? 1 : 0;
}

INT ITEM_WriteDefault(ModelContext* pContext, const SettingItem* pItem, LPVOID pSettings, LPVOID pPrinterSettings,
                      LPCWSTR pszPrinterName, WORD* pwStatus) {
  ULONG_PTR value = 0;
  WORD type = 0;
  INT size = 0;
  if (!ITEM_ResolveDefault(pContext, pPrinterSettings, pszPrinterName, pItem, &value, &type, &size, pwStatus))
    return 0;
  FitTextToField(pItem->wId, value, type, &size);
  const INT written = ITEM_SetValue(pItem->wId, pSettings, pPrinterSettings, size, type, &value);
  const INT released = ITEM_ReleaseDefault(pItem, value, type);
  if (!written || !released) *pwStatus = DDD_MAPPED_ERROR;
  return written && released ? 1 : 0;
}

INT ITEM_BuildDefaults(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                       LPCWSTR pszPrinterName) {
  if (pSettings != nullptr) ITEM_ClearSettingsBuffer(pSettings, ITEM_BUFFER_SETTINGS);
  if (pPrinterSettings != nullptr) std::memset(pPrinterSettings, 0, DMA_PRINTER_SETTINGS_SIZE);

  INT result = 1;
  for (DWORD group = 0; group < ITEM_GROUP_COUNT; ++group) {
    const SettingItem* items = nullptr;
    WORD count = 0;
    WORD kind = 0;
    if (!ITEM_FindGroup(group, &items, &count, &kind)) return 0;
    const bool given = kind == ITEM_KIND_PRINTER ? pPrinterSettings != nullptr : pSettings != nullptr;
    if (!given) continue;

    result = 1;
    for (WORD i = 0; i < count; ++i) {
      if (IsDerivedInBuild(items[i].wId)) continue;
      WORD status = 0;
      if (ITEM_WriteDefault(pContext, &items[i], pSettings, pPrinterSettings, pszPrinterName, &status) == 1)
        continue;
      if (status == DDD_MAPPED_NOT_FOUND) continue;  // no database default: the setting keeps 0
      result = 0;
      break;
    }
  }
  return result;
}

INT ITEM_CheckValue(ModelContext* pContext, WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, WORD wMode) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  const SettingItem* item = ITEM_FindItem(wId);
  if (item == nullptr) return 0;

  // Only the judging modes are answered here: a choice-list request carries a
  // request record, which this call does not have.
  if (wMode != ITEM_MODE_CHECK && wMode != ITEM_MODE_CHECK_OUTSIDE) return 0;
  const ItemSpec* spec = item->pSpec;
  const bool databaseJudges = spec == nullptr || spec->pfnHandler == nullptr ||
                              (wMode == ITEM_MODE_CHECK && (spec->wFlags & ITEM_SPEC_CHECK) == 0);
  if (databaseJudges) {
    const LPCVOID probe = type == DMA_TYPE_TEXT ? reinterpret_cast<LPCVOID>(value) : &value;
    return DDD_HasItemValue(pContext, wId, probe) ? 1 : 0;
  }
  ItemCheckArgs args{&value, pSettings, pPrinterSettings};
  return spec->pfnHandler(pContext, wMode, wId, &args);
}
