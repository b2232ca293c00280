// What the paper list, the form helpers and form matching share.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "model_db/model_db.h"

// The printer's forms, freed when the holder goes.
struct PaperFormsHolder {
  FORM_INFO_1W* pForms = nullptr;
  DWORD cForms = 0;

  PaperFormsHolder() = default;
  PaperFormsHolder(const PaperFormsHolder&) = delete;
  PaperFormsHolder& operator=(const PaperFormsHolder&) = delete;
  ~PaperFormsHolder() {
    if (pForms != nullptr) GlobalFree(pForms);
  }
  // PAPER_EnumForms into the holder.
  INT Enumerate(HANDLE hPrinter);
};

// A new zero-filled copy of a text (GlobalAlloc); null for no text or no memory.
LPWSTR PaperCopyName(LPCWSTR pszText);

// A form's extent in micrometres as tenths of a millimetre; FALSE when it does
// not fit a WORD (negative or above 6,553.5 mm).
BOOL PaperFormTenths(LONG lMicrometres, WORD* pwTenths);

// TRUE when the model database has a paper choice of the paper-size item whose
// record is named exactly like the text.
BOOL PaperModelKnowsName(ModelContext* pContext, LPCWSTR pszName);

// TRUE when a choice of the paper-size item has that value.
BOOL PaperModelHasCode(ModelContext* pContext, WORD wCode);
