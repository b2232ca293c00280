// The paper sources an application may choose: the choices of the source
// setting (dmDefaultSource) that the constraint engine lets stand with the
// working settings. A choice whose value is also one of the driver's own
// paper-source setting is judged as that setting.
#include <cstring>

#include "constraints/constraint_engine.h"
#include "devcaps/devcaps_internal.h"
#include "model_db/model_queries.h"
#include "setting_names.h"

namespace {

// The driver's own paper-source setting, whose values the check judges with
// their unsigned type; choices of dmDefaultSource alone are judged signed.
constexpr WORD kDcapDriverSourceSetting = 265;
constexpr WORD kDcapDriverSourceType = 3;
constexpr WORD kDcapDefaultSourceType = 2;

// Conflict codes that make a source unavailable.
constexpr WORD kDcapStoredConflict = 1;
constexpr WORD kDcapNotHandled = 6;

// The choices of a setting: their count and their options (each freed with
// DDD_FreeOptionInfo, the array with GlobalFree). A setting the database does
// not describe has none. FALSE when the database fails or memory is short.
BOOL DcapReadChoices(ModelContext* pContext, WORD wSettingId, WORD* pwCount, OptionInfo*** pppOptions) {
  *pwCount = 0;
  *pppOptions = nullptr;
  const INT choices = DcapChoiceCount(pContext, wSettingId);
  if (choices == DCAP_NO_FEATURE || choices == 0) return TRUE;
  if (choices < 0) return FALSE;
  const WORD count = static_cast<WORD>(choices);
  WORD status = 0;
  auto** options = static_cast<OptionInfo**>(GlobalAlloc(GPTR, count * sizeof(OptionInfo*)));
  if (options == nullptr) return FALSE;
  for (WORD i = 0; i < count; ++i) {
    if (!DDD_GetOption(pContext, wSettingId, static_cast<WORD>(i + 1), &options[i], &status)) {
      for (WORD j = 0; j < i; ++j) DDD_FreeOptionInfo(&options[j]);
      GlobalFree(options);
      return FALSE;
    }
  }
  *pwCount = count;
  *pppOptions = options;
  return TRUE;
}

void DcapFreeChoices(WORD wCount, OptionInfo** ppOptions) {
  for (WORD i = 0; ppOptions != nullptr && i < wCount; ++i) DDD_FreeOptionInfo(&ppOptions[i]);
  if (ppOptions != nullptr) GlobalFree(ppOptions);
}

BOOL DcapHasChoiceValue(WORD wCount, OptionInfo* const* ppOptions, WORD wValue) {
  for (WORD i = 0; i < wCount; ++i)
    if (static_cast<WORD>(DcapChoiceValue(ppOptions[i])) == wValue) return TRUE;
  return FALSE;
}

}  // namespace

INT DCAP_ListAvailableBins(HANDLE hPrinter, ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings,
                           WORD* pwCount, DcapSourceEntry** ppEntries) {
  if (pwCount == nullptr || ppEntries == nullptr) return 0;
  *pwCount = 0;
  *ppEntries = nullptr;
  if (pContext == nullptr) return 0;
  WORD sourceCount = 0, driverCount = 0;
  OptionInfo** sources = nullptr;
  OptionInfo** driverSources = nullptr;
  if (!DcapReadChoices(pContext, SETID_DEFAULT_SOURCE, &sourceCount, &sources)) return 0;
  if (!DcapReadChoices(pContext, kDcapDriverSourceSetting, &driverCount, &driverSources)) {
    DcapFreeChoices(sourceCount, sources);
    return 0;
  }
  ConflictResult* result = CNF_CreateConflictResult();
  auto* entries =
      sourceCount != 0
          ? static_cast<DcapSourceEntry*>(GlobalAlloc(GPTR, sourceCount * sizeof(DcapSourceEntry)))
          : nullptr;
  BOOL ok = result != nullptr && (sourceCount == 0 || entries != nullptr);
  WORD available = 0;
  for (WORD i = 0; ok && i < sourceCount; ++i) {
    const DWORD value = static_cast<WORD>(DcapChoiceValue(sources[i]));
    const BOOL shared = DcapHasChoiceValue(driverCount, driverSources, static_cast<WORD>(value));
    CNF_ResetConflictResult(result);
    const WORD checked =
        CNF_CheckSetting(CNF_MODE_PLAIN, hPrinter, pContext, pDevmode, pPrinterSettings, nullptr,
                         shared ? kDcapDriverSourceSetting : static_cast<WORD>(SETID_DEFAULT_SOURCE),
                         shared ? kDcapDriverSourceType : kDcapDefaultSourceType, &value, result, nullptr, 0);
    if (checked != 0) {
      ok = FALSE;
      break;
    }
    const WORD code = result->wConflictCode;
    if (code == kDcapStoredConflict || code == kDcapNotHandled) continue;
    entries[available].wValue = static_cast<WORD>(value);
    DcapCopyName(entries[available].szName, DCAP_BIN_NAME_CHARS, DCAP_BIN_NAME_CHARS - 1,
                 sources[i]->pszName);
    ++available;
  }
  if (result != nullptr) CNF_FreeConflictResult(result);
  DcapFreeChoices(sourceCount, sources);
  DcapFreeChoices(driverCount, driverSources);
  if (!ok || available == 0) {
    if (entries != nullptr) GlobalFree(entries);
    return ok ? 1 : 0;
  }
  *pwCount = available;
  *ppEntries = entries;
  return 1;
}

INT DcapAnswerBins(const DcapQuery& query) {
  WORD count = 0;
  DcapSourceEntry* entries = nullptr;
  if (!DCAP_ListAvailableBins(query.hPrinter, query.pContext, query.pDevmode, query.pPrinterSettings, &count,
                              &entries))
    return DCAP_FAILED;
  for (WORD i = 0; query.pOutput != nullptr && i < count; ++i) {
    if (query.wIndex == DC_BINS) {
      static_cast<WORD*>(query.pOutput)[i] = entries[i].wValue;
    } else {
      std::memcpy(static_cast<WCHAR*>(query.pOutput) + static_cast<SIZE_T>(i) * DCAP_BIN_NAME_CHARS,
                  entries[i].szName, sizeof(entries[i].szName));
    }
  }
  if (entries != nullptr) GlobalFree(entries);
  return count;
}
