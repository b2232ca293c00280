// What the query handlers of the device capabilities share: one query's
// arguments and the handlers that live beside the enumerations they use.
#pragma once

#include <windows.h>

#include "devcaps/device_caps.h"
#include "model_db/model_queries.h"

// The arguments of one query as the dispatcher received them.
struct DcapQuery {
  HANDLE hPrinter;
  WORD wIndex;
  LPVOID pOutput;
  WORD wSources;
  LPVOID pDevmode;
  LPVOID pPrinterSettings;
  ModelContext* pContext;
};

// DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES.
INT DcapAnswerPapers(const DcapQuery& query);
// DC_MINEXTENT and DC_MAXEXTENT.
INT DcapAnswerExtent(const DcapQuery& query);
// DC_BINS and DC_BINNAMES.
INT DcapAnswerBins(const DcapQuery& query);

// Reads a setting of the device mode or the printer settings as a number.
BOOL DcapReadNumber(const DcapQuery& query, WORD wSettingId, INT* pnValue);

// Copies a name into a field of cchField characters: at most cchMax
// characters, then a terminator when there is room for one.
void DcapCopyName(LPWSTR pszField, int cchField, int cchMax, LPCWSTR pszName);

// The number of choices of a setting's feature; DCAP_FAILED when the database
// fails, DCAP_NO_FEATURE when it does not describe the setting.
constexpr INT DCAP_NO_FEATURE = -2;
INT DcapChoiceCount(ModelContext* pContext, WORD wSettingId);

// A choice's value as a number.
DWORD DcapChoiceValue(const OptionInfo* pOption);

// Calls visit(index, option) for each of the first wCount choices of a
// setting, in order; FALSE when a choice cannot be read or visit answers FALSE.
template <typename Visit>
BOOL DcapForEachChoice(ModelContext* pContext, WORD wSettingId, WORD wCount, Visit visit) {
  for (WORD i = 0; i < wCount; ++i) {
    OptionInfo* option = nullptr;
    WORD status = 0;
    if (!DDD_GetOption(pContext, wSettingId, static_cast<WORD>(i + 1), &option, &status)) return FALSE;
    const BOOL ok = visit(i, option);
    DDD_FreeOptionInfo(&option);
    if (!ok) return FALSE;
  }
  return TRUE;
}
