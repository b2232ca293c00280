// The warnings collected when a sheet opens: the settings the apply-time
// checks changed, the user papers whose margins were reset, and the paper
// size that does not fit the layout. At most two texts, shown once the
// sheet's first window is up.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "model_db/model_db.h"

// Texts 0 and 1 (GlobalAlloc), each owned by the record.
struct ChangeMessages {
  LPWSTR apszText[2];
};

// Check selection of PG_CollectChangeMessages.
enum : DWORD { PG_CHECK_CONFLICTS = 0x1, PG_CHECK_PAPER_SIZE = 0x2 };

// Statuses of PG_GetChangeMessage.
enum : INT { PG_MESSAGE_FOUND = 0, PG_MESSAGE_NONE = 1 };

// Collects the warnings into a new record (*ppMessages; null when there is
// nothing to say):
// - with PG_CHECK_CONFLICTS the apply-time checks (flags wCheckFlags,
//   template nMessageId); their changes become text 0;
// - for a document sheet (nSheetKind has PG_SHEET_DOCUMENT_BIT) the user
//   papers whose stored margins no longer fit are reset to the default
//   margins and listed (nMessageId: 711 when a sheet opens, -3 the lines
//   alone), after text 0 or as text 0. Margins are checked per user when the
//   owner window hOwner is of a non-zero class (UIDRV_ClassifyOwnerWindow for
//   pszPrinterName and the sheet kind), in the printer's set for class 0,
//   and without a window only when setting 463 is 1;
// - with PG_CHECK_PAPER_SIZE the paper-size message, as text 0 or else text 1.
// TRUE done, FALSE on a failure (no record).
BOOL PG_CollectChangeMessages(HMODULE hResource, HANDLE hPrinter, LPCWSTR pszPrinterName,
                              ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                              WORD wCheckFlags, DWORD dwCheckSelection, INT nSheetKind, INT nMessageId,
                              const ChoiceUnitMode* pUnits, HWND hOwner, ChangeMessages** ppMessages);

// Text nIndex (0 or 1) with status 0; null with status 1 for another index,
// null with status 0 for a null record.
LPCWSTR PG_GetChangeMessage(const ChangeMessages* pMessages, INT nIndex, INT* pnStatus);

// Frees both texts and the record; clears *ppMessages.
void PG_FreeChangeMessages(ChangeMessages** ppMessages);
