// The warnings collected when a sheet opens.
#include "page_engine/change_messages.h"

#include "constraints/conflict_resolution.h"
#include "devmode/devmode_internal.h"
#include "page_engine/margin_checks.h"
#include "page_engine/owner_window.h"
#include "page_engine/sheet_state.h"

namespace {

// What CNF_CheckOnApply and CNF_BuildPaperSizeMessage answer with a text.
constexpr WORD kApplyChanged = 4;
// Both codes arrive together with a text the record takes over. With another answer the text is
// freed and collecting goes on, so an unexpected code is not a failure here.
constexpr WORD kPaperSizeText = 11;

// The capacity of a text, from its block.
INT CapacityOf(LPCWSTR pszText) {
  // GlobalSize answers in bytes, so a block of 200 bytes holds 100 characters, terminator
  // included. The block can be larger than what was asked for, which makes this an upper limit for
  // writing and not the length of the text.
  return static_cast<INT>(GlobalSize(const_cast<LPWSTR>(pszText)) / sizeof(WCHAR));
}

// The margin step: repairs the user papers whose margins no longer fit and
// puts their lines after text 0 or into it. FALSE on a failure.
BOOL CollectMarginMessage(HMODULE hResource, HANDLE hPrinter, const ConflictContext& blocks, BOOL fPerUser,
                          INT nMessageId, ChangeMessages* pMessages) {
  // Zeroed so that papers[0] == 0 below reads as an empty list.
  WORD papers[PG_USER_PAPERS_MAX] = {};
  const INT found = PG_FindPapersWithBadMargins(hPrinter, blocks.pSettings, blocks.pPrinterSettings,
                                                blocks.pModelContext, fPerUser, papers);
  if (found == PG_MARGINS_FAILED) return FALSE;
  if (found == PG_MARGINS_FIT || papers[0] == 0) return TRUE;
  // The reset comes before the message, so the papers are listed only once their margins have been
  // put back.
  if (PG_ResetBadMargins(hPrinter, &blocks, fPerUser, papers) != 1) return FALSE;
  // A reference to the slot, so a text the formatter creates or replaces lands in the record,
  // which frees it later.
  LPWSTR& text = pMessages->apszText[0];
  if (text != nullptr)
    return PG_FormatMarginMessage(hResource, &blocks, nMessageId, papers, &text, CapacityOf(text), TRUE) == 1;
  return PG_FormatMarginMessage(hResource, &blocks, nMessageId, papers, &text, 0, FALSE) == 1;
}

}  // namespace

// The steps run in a fixed order because each looks at what the one before left in text 0:
// conflicts fill it, margins extend or fill it, and the paper size takes the first free slot. A
// failure drops the collected texts, but nothing here takes back changes the steps made to
// settings or margins.
BOOL PG_CollectChangeMessages(HMODULE hResource, HANDLE hPrinter, LPCWSTR pszPrinterName,
                              ModelContext* pModelContext, LPVOID pSettings, LPVOID pPrinterSettings,
                              WORD wCheckFlags, DWORD dwCheckSelection, INT nSheetKind, INT nMessageId,
                              const ChoiceUnitMode* pUnits, HWND hOwner, ChangeMessages** ppMessages) {
  if (ppMessages == nullptr) return FALSE;
  *ppMessages = nullptr;
  if (pModelContext == nullptr || pSettings == nullptr) return FALSE;
  // GPTR zeroes the record. The slot choice and PG_FreeChangeMessages both rely on unused texts
  // being null.
  auto* messages = static_cast<ChangeMessages*>(GlobalAlloc(GPTR, sizeof(ChangeMessages)));
  if (messages == nullptr) return FALSE;
  const ConflictContext blocks{pModelContext, pSettings, pPrinterSettings};
  BOOL ok = TRUE;
  if (dwCheckSelection & PG_CHECK_CONFLICTS) {
    LPWSTR changed = nullptr;
    const WORD answer = CNF_CheckOnApply(wCheckFlags, hResource, hPrinter, pModelContext, pSettings,
                                         pPrinterSettings, nMessageId, pUnits, &changed);
    if (answer == kApplyChanged && changed != nullptr)
      messages->apszText[0] = changed;
    else if (changed != nullptr)
      GlobalFree(changed);
  }
  INT perUserSetting = 0;
  // Read for every sheet kind, so a failed read ends the collection even where the margin step
  // would not run.
  ok = DEVM_ReadNumber(PG_SETTING_MARGINS_PER_USER, pSettings, pPrinterSettings, &perUserSetting);
  if (ok && (nSheetKind & PG_SHEET_DOCUMENT_BIT) != 0) {
    BOOL check = TRUE;
    BOOL perUser = FALSE;
    if (hOwner != nullptr) {
      perUser = UIDRV_ClassifyOwnerWindow(hOwner, pszPrinterName, nSheetKind) != UIDRV_OWNER_FOLDER_OTHER;
    } else {
      // Without a window the setting decides both things: 1 checks the margins per user, any other
      // value skips the margin step.
      check = perUserSetting == 1;
      perUser = check;
    }
    if (check) ok = CollectMarginMessage(hResource, hPrinter, blocks, perUser, nMessageId, messages);
  }
  if (ok && (dwCheckSelection & PG_CHECK_PAPER_SIZE)) {
    LPWSTR paper = nullptr;
    const WORD answer = CNF_BuildPaperSizeMessage(hResource, hPrinter, pModelContext, pSettings,
                                                  pPrinterSettings, pUnits, &paper);
    if (answer == kPaperSizeText && paper != nullptr)
      messages->apszText[messages->apszText[0] == nullptr ? 0 : 1] = paper;
    else if (paper != nullptr)
      GlobalFree(paper);
  }
  // Two cases share this exit: a failure answers FALSE, and a run with nothing to say answers TRUE
  // with *ppMessages still null.
  if (!ok || (messages->apszText[0] == nullptr && messages->apszText[1] == nullptr)) {
    PG_FreeChangeMessages(&messages);
    return ok;
  }
  *ppMessages = messages;
  return TRUE;
}

// A null text can come with PG_MESSAGE_FOUND, for instance index 1 when only text 0 was filled, so
// test the pointer as well as the status. The text still belongs to the record and ends with it.
LPCWSTR PG_GetChangeMessage(const ChangeMessages* pMessages, INT nIndex, INT* pnStatus) {
  INT status = PG_MESSAGE_FOUND;
  LPCWSTR text = nullptr;
  if (pMessages != nullptr) {
    if (nIndex == 0 || nIndex == 1)
      text = pMessages->apszText[nIndex];
    else
      status = PG_MESSAGE_NONE;
  }
  if (pnStatus != nullptr) *pnStatus = status;
  return text;
}

void PG_FreeChangeMessages(ChangeMessages** ppMessages) {
  if (ppMessages == nullptr || *ppMessages == nullptr) return;
  // The texts go first, since their pointers live in the record.
  for (LPWSTR text : (*ppMessages)->apszText)
    if (text != nullptr) GlobalFree(text);
  GlobalFree(*ppMessages);
  *ppMessages = nullptr;
}
