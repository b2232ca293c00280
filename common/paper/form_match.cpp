// Matching a paper to the spooler's forms by size, by name or by form index,
// with the custom-size range as the fallback.
#include "form_match.h"

#include "custom_paper.h"
#include "model_db/model_queries.h"
#include "paper_internal.h"
#include "paper_list.h"
#include "setting_names.h"

namespace {

// A working result that owns its name until it is handed out.
struct SpecHolder {
  PaperSpec paper{};
  SpecHolder() = default;
  SpecHolder(const SpecHolder&) = delete;
  SpecHolder& operator=(const SpecHolder&) = delete;
  ~SpecHolder() { PAPER_FreeSpecName(&paper); }
  // Moves the paper to the caller's record (whatever it held is overwritten).
  void HandTo(PaperSpec* out) {
    *out = paper;
    paper = PaperSpec{};
  }
};

// Form n (1-based) as a paper with a new copy of its name (the record's previous
// contents are overwritten); false when its size does not fit or the name
// cannot be copied.
bool SpecOfForm(const FORM_INFO_1W& form, DWORD number, PaperSpec* paper) {
  PaperSpec made{static_cast<WORD>(number), 0, 0, nullptr};
  if (number > 0xFFFF || !PaperFormTenths(form.Size.cx, &made.wWidth) ||
      !PaperFormTenths(form.Size.cy, &made.wLength))
    return false;
  if (form.pName != nullptr && (made.pszName = PaperCopyName(form.pName)) == nullptr) return false;
  *paper = made;
  return true;
}

// A user-defined size: code 256 and no name, when the size lies in the
// custom-size range of the paper (the record is overwritten).
bool UserSizeInRange(ModelContext* context, WORD width, WORD length, PaperSpec* paper) {
  DWORD minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  if (!PAPER_GetCustomSizeRange(context, PAPER_CUSTOM_RANGE_RECORD, &minWidth, &minLength, &maxWidth,
                                &maxLength))
    return false;
  if (width < minWidth || width > maxWidth || length < minLength || length > maxLength) return false;
  *paper = PaperSpec{PAPER_USER_DEFINED, width, length, nullptr};
  return true;
}

bool SameName(LPCWSTR a, LPCWSTR b) {
  return a != nullptr && b != nullptr && lstrcmpW(a, b) == 0;
}

// The forms whose size matches the key's, as 0-based positions in form order.
DWORD SizeCandidates(const PaperFormsHolder& forms, const PaperSpec& key, DWORD* candidates) {
  DWORD count = 0;
  for (DWORD i = 0; i < forms.cForms; ++i) {
    WORD width = 0, length = 0;
    if (PaperFormTenths(forms.pForms[i].Size.cx, &width) && PaperFormTenths(forms.pForms[i].Size.cy, &length) &&
        DDD_SizesMatch(width, length, key.wWidth, key.wLength))
      candidates[count++] = i;
  }
  return count;
}

}  // namespace

void PAPER_FreeSpecName(PaperSpec* pSpec) {
  if (pSpec == nullptr) return;
  if (pSpec->pszName != nullptr) GlobalFree(pSpec->pszName);
  pSpec->pszName = nullptr;
}

INT PAPER_PickCandidateForm(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                            const FORM_INFO_1W* pForms, const DWORD* pdwCandidates, DWORD cCandidates, WORD wKind,
                            const PaperSpec* pKey, PaperSpec* pResult) {
  if (pForms == nullptr || pdwCandidates == nullptr || pKey == nullptr || pResult == nullptr) return 0;
  if (wKind != PAPER_MATCH_NAME && wKind != PAPER_MATCH_INDEX) return 0;
  // A key named after a custom paper slot is never taken by its name.
  if (wKind == PAPER_MATCH_NAME &&
      (pKey->pszName == nullptr ||
       PAPER_IsCustomPaperName(pSettings, pPrinterSettings, pKey->pszName, PAPER_NAMES_FROM_SETTINGS)))
    return 0;
  for (DWORD c = 0; c < cCandidates; ++c) {
    const DWORD position = pdwCandidates[c];
    const FORM_INFO_1W& form = pForms[position];
    const bool taken = wKind == PAPER_MATCH_NAME ? SameName(form.pName, pKey->pszName)
                                                 : position + 1 == pKey->wPaperCode;
    if (!taken) continue;
    if (PaperModelKnowsName(pContext, form.pName)) return SpecOfForm(form, position + 1, pResult) ? 1 : 0;
    if (wKind == PAPER_MATCH_INDEX) return 0;
  }
  return 0;
}

BOOL PAPER_MatchFormBySize(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                           WORD wKinds, const PaperSpec* pKey, PaperSpec* pResult) {
  if (pKey == nullptr || pResult == nullptr) return FALSE;
  PaperFormsHolder forms;
  if (forms.Enumerate(hPrinter) != PAPER_FORMS_OK) return FALSE;
  auto* candidates = static_cast<DWORD*>(GlobalAlloc(GPTR, sizeof(DWORD) * (forms.cForms > 0 ? forms.cForms : 1)));
  if (candidates == nullptr) return FALSE;
  const DWORD count = SizeCandidates(forms, *pKey, candidates);

  SpecHolder found;
  bool matched = false;
  if (count > 0) {
    if (wKinds & PAPER_MATCH_INDEX)
      matched = PAPER_PickCandidateForm(pContext, pSettings, pPrinterSettings, forms.pForms, candidates, count,
                                        PAPER_MATCH_INDEX, pKey, &found.paper) == 1;
    if (!matched && (wKinds & PAPER_MATCH_NAME) && pKey->pszName != nullptr)
      matched = PAPER_PickCandidateForm(pContext, pSettings, pPrinterSettings, forms.pForms, candidates, count,
                                        PAPER_MATCH_NAME, pKey, &found.paper) == 1;
    for (DWORD c = 0; !matched && c < count; ++c) {
      const FORM_INFO_1W& form = forms.pForms[candidates[c]];
      if (PaperModelKnowsName(pContext, form.pName)) {
        // A form the model knows but whose name cannot be copied fails.
        if (!SpecOfForm(form, candidates[c] + 1, &found.paper)) break;
        matched = true;
      }
    }
  }
  GlobalFree(candidates);
  if (!matched && !UserSizeInRange(pContext, pKey->wWidth, pKey->wLength, &found.paper)) return FALSE;
  found.HandTo(pResult);
  return TRUE;
}

BOOL PAPER_AcceptForm(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                      PaperSpec* pSpec) {
  if (pSpec == nullptr) return FALSE;
  if (PAPER_IsBuiltinForm(hPrinter, pSpec->wPaperCode)) return TRUE;
  if (PaperModelKnowsName(pContext, pSpec->pszName)) return TRUE;
  // A form of a model paper's size stands for the spooler form named like it.
  PaperMatch probe{0, pSpec->wWidth, pSpec->wLength, nullptr};
  PaperMatch paper{};
  WORD status = 0;
  if (!DDD_FindPaperOption(pContext, SETID_PAPER_SIZE, DDD_PAPER_BY_SIZE, &probe, &paper, &status)) {
    DDD_FreePaperMatch(&paper);
    return FALSE;
  }
  const PaperSpec key{0, 0, 0, paper.pszName};
  PaperSpec replaced{};
  const BOOL found = paper.pszName != nullptr &&
                     PAPER_MatchFormByNameOrIndex(pContext, pSettings, pPrinterSettings, hPrinter, PAPER_MATCH_NAME,
                                                  &key, &replaced);
  DDD_FreePaperMatch(&paper);
  if (!found) return FALSE;
  PAPER_FreeSpecName(pSpec);
  *pSpec = replaced;
  return TRUE;
}

BOOL PAPER_MatchFormByNameOrIndex(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                                  HANDLE hPrinter, WORD wKind, const PaperSpec* pKey, PaperSpec* pResult) {
  if (pKey == nullptr || pResult == nullptr) return FALSE;
  if (wKind != PAPER_MATCH_INDEX && (wKind != PAPER_MATCH_NAME || pKey->pszName == nullptr)) return FALSE;
  PaperFormsHolder forms;
  if (forms.Enumerate(hPrinter) != PAPER_FORMS_OK) return FALSE;
  DWORD position = 0;
  for (; position < forms.cForms; ++position) {
    const bool taken = wKind == PAPER_MATCH_NAME ? SameName(forms.pForms[position].pName, pKey->pszName)
                                                 : position + 1 == pKey->wPaperCode;
    if (taken) break;
  }
  if (position == forms.cForms) return FALSE;
  const FORM_INFO_1W& form = forms.pForms[position];
  SpecHolder found;
  if (!SpecOfForm(form, position + 1, &found.paper)) return FALSE;
  if (PAPER_IsPaperListEnabled(pContext, pPrinterSettings) ||
      PAPER_AcceptForm(pContext, pSettings, pPrinterSettings, hPrinter, &found.paper)) {
    found.HandTo(pResult);
    return TRUE;
  }
  const WORD width = found.paper.wWidth, length = found.paper.wLength;
  PAPER_FreeSpecName(&found.paper);
  if (!UserSizeInRange(pContext, width, length, &found.paper)) return FALSE;
  found.HandTo(pResult);
  return TRUE;
}
