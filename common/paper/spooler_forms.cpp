// The spooler's forms as the settings core reads them without a paper list:
// the level-1 enumeration, the built-in flag and name of form n, whether a
// code is a model paper, and the paper code a form stands for.
#include <cstring>

#include "paper_internal.h"
#include "paper_list.h"

#include "model_db/model_queries.h"
#include "setting_names.h"

INT PaperFormsHolder::Enumerate(HANDLE hPrinter) {
  DWORD needed = 0;
  return PAPER_EnumForms(hPrinter, &pForms, &needed, &cForms);
}

LPWSTR PaperCopyName(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(pszText)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
  if (copy != nullptr) memcpy(copy, pszText, cb);
  return copy;
}

BOOL PaperFormTenths(LONG lMicrometres, WORD* pwTenths) {
  if (lMicrometres < 0 || lMicrometres / 100 > 0xFFFF) return FALSE;
  *pwTenths = static_cast<WORD>(lMicrometres / 100);
  return TRUE;
}

BOOL PaperModelKnowsName(ModelContext* pContext, LPCWSTR pszName) {
  if (pszName == nullptr) return FALSE;
  PaperMatch probe{0, 0, 0, const_cast<LPWSTR>(pszName)};
  PaperMatch found{};
  WORD status = 0;
  const BOOL known = DDD_FindPaperOption(pContext, SETID_PAPER_SIZE, DDD_PAPER_BY_NAME, &probe, &found, &status);
  DDD_FreePaperMatch(&found);
  return known;
}

BOOL PaperModelHasCode(ModelContext* pContext, WORD wCode) {
  // Values are compared as the option's own type from a 32-bit number.
  const DWORD value = wCode;
  return DDD_HasItemValue(pContext, SETID_PAPER_SIZE, &value);
}

INT PAPER_EnumForms(HANDLE hPrinter, FORM_INFO_1W** ppForms, DWORD* pcbNeeded, DWORD* pcForms) {
  if (ppForms == nullptr || pcbNeeded == nullptr || pcForms == nullptr) return PAPER_FORMS_FAILED;
  *ppForms = nullptr;
  *pcbNeeded = 0;
  *pcForms = 0;
  if (hPrinter == nullptr) return PAPER_FORMS_FAILED;
  DWORD needed = 0, count = 0;
  // The size query; a call that already succeeds found no forms at all.
  if (EnumFormsW(hPrinter, 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed == 0)
    return PAPER_FORMS_FAILED;
  auto* forms = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
  if (forms == nullptr) return PAPER_FORMS_NO_MEMORY;
  if (!EnumFormsW(hPrinter, 1, reinterpret_cast<LPBYTE>(forms), needed, &needed, &count)) {
    GlobalFree(forms);
    return PAPER_FORMS_FAILED;
  }
  *ppForms = forms;
  *pcbNeeded = needed;
  *pcForms = count;
  return PAPER_FORMS_OK;
}

BOOL PAPER_IsBuiltinForm(HANDLE hPrinter, DWORD dwForm) {
  if (dwForm == 0) return FALSE;
  PaperFormsHolder forms;
  if (forms.Enumerate(hPrinter) != PAPER_FORMS_OK || dwForm > forms.cForms) return FALSE;
  return (forms.pForms[dwForm - 1].Flags & FORM_BUILTIN) != 0;
}

INT PAPER_GetFormNameRecord(HANDLE hPrinter, DWORD dwForm, LPWSTR* ppszName) {
  if (ppszName == nullptr) return PAPER_FORMS_NO_MEMORY;
  *ppszName = nullptr;
  if (dwForm == 0) return PAPER_FORMS_NO_MEMORY;
  PaperFormsHolder forms;
  const INT enumerated = forms.Enumerate(hPrinter);
  if (enumerated == PAPER_FORMS_NO_MEMORY) return PAPER_FORMS_NO_MEMORY;
  if (enumerated != PAPER_FORMS_OK) return PAPER_FORMS_FAILED;
  if (dwForm > forms.cForms) return PAPER_FORMS_BEYOND;
  const LPCWSTR name = forms.pForms[dwForm - 1].pName;
  if (name == nullptr) return PAPER_FORMS_NO_MEMORY;
  *ppszName = PaperCopyName(name);
  return *ppszName != nullptr ? PAPER_FORMS_OK : PAPER_FORMS_NO_MEMORY;
}

LPWSTR PAPER_GetFormName(HANDLE hPrinter, DWORD dwForm) {
  LPWSTR name = nullptr;
  return PAPER_GetFormNameRecord(hPrinter, dwForm, &name) == PAPER_FORMS_OK ? name : nullptr;
}

BOOL PAPER_IsModelPaperCode(HANDLE hPrinter, WORD wCode) {
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return FALSE;
  const BOOL known = PaperModelHasCode(context, wCode);
  DDD_CloseModelContext(context);
  return known;
}

namespace {

// The value of a paper choice as a number, when it is one of at most 32 bits.
bool ChoiceNumber(const OptionInfo* info, DWORD* value) {
  LPCVOID bytes = nullptr;
  SHORT type = 0;
  if (!DDD_GetOptionInfoFields(info, &bytes, nullptr, &type, nullptr) || bytes == nullptr ||
      type == DDD_VALUE_TEXT || info->cbValue == 0 || info->cbValue > 4)
    return false;
  DWORD number = 0;
  for (WORD i = 0; i < info->cbValue; ++i)
    number |= static_cast<DWORD>(static_cast<const BYTE*>(bytes)[i]) << (8 * i);
  *value = number;
  return true;
}

// The first paper choice whose record is named exactly like the form; the
// mapped status that ended the walk otherwise.
WORD WalkChoicesFor(ModelContext* context, LPCWSTR formName, WORD* code) {
  WORD count = 0, status = DDD_MAPPED_OK;
  ModelRecord* feature = nullptr;
  if (!DDD_GetFeature(context, SETID_PAPER_SIZE, nullptr, &count, nullptr, &feature, &status)) return status;
  DDD_ReleaseRecord(feature);
  for (WORD choice = 1; choice <= count; ++choice) {
    OptionInfo* info = nullptr;
    if (!DDD_GetOption(context, SETID_PAPER_SIZE, choice, &info, &status)) return status;
    WORD type = 0;
    ModelRecord* paper =
        info->pValue != nullptr ? DDD_GetValueTarget(context, SETID_PAPER_SIZE, info->pValue, &type, &status)
                                : nullptr;
    if (paper == nullptr) {
      DDD_FreeOptionInfo(&info);
      return status == DDD_MAPPED_OK ? static_cast<WORD>(DDD_MAPPED_ERROR) : status;
    }
    const LPCWSTR name = DDD_GetRecordName(paper);
    DWORD value = 0;
    const bool same = type == DDD_REC_PAPER && name != nullptr && lstrcmpW(name, formName) == 0 &&
                      ChoiceNumber(info, &value) && value <= 0xFFFF;
    DDD_ReleaseRecord(paper);
    DDD_FreeOptionInfo(&info);
    if (same) {
      *code = static_cast<WORD>(value);
      return DDD_MAPPED_OK;
    }
  }
  return DDD_MAPPED_NOT_FOUND;
}

// The walk's answer: 1 found, 2 when the choices ran out. A read that failed
// otherwise answers 10: its own status 1 would read as success.
INT FindChoiceNamed(ModelContext* context, LPCWSTR formName, WORD* code) {
  const WORD status = WalkChoicesFor(context, formName, code);
  if (status == DDD_MAPPED_OK) return PAPER_FORMS_OK;
  return status == DDD_MAPPED_NOT_FOUND ? PAPER_FORMS_BEYOND : PAPER_FORMS_NO_MEMORY;
}

// The paper code of a form whose name and built-in flag were read: the
// number itself for a built-in form that is a model paper, else the first
// choice named like it.
INT MapNamedForm(ModelContext* context, DWORD dwForm, LPCWSTR name, BOOL builtin, WORD* code) {
  if (dwForm <= 0xFFFF && builtin && PaperModelHasCode(context, static_cast<WORD>(dwForm))) {
    *code = static_cast<WORD>(dwForm);
    return PAPER_FORMS_OK;
  }
  return FindChoiceNamed(context, name, code);
}

}  // namespace

INT PAPER_MapFormToPaperIn(HANDLE hPrinter, ModelContext* pContext, DWORD dwForm, WORD* pwCode) {
  if (pwCode == nullptr || pContext == nullptr || dwForm == 0) return PAPER_FORMS_NO_MEMORY;
  // One enumeration gives both the form's name and its built-in flag: this
  // runs at every page start.
  PaperFormsHolder forms;
  if (forms.Enumerate(hPrinter) != PAPER_FORMS_OK || dwForm > forms.cForms) return PAPER_FORMS_NO_MEMORY;
  const FORM_INFO_1W& form = forms.pForms[dwForm - 1];
  if (form.pName == nullptr) return PAPER_FORMS_NO_MEMORY;
  return MapNamedForm(pContext, dwForm, form.pName, (form.Flags & FORM_BUILTIN) != 0, pwCode);
}

INT PAPER_MapFormToPaper(HANDLE hPrinter, DWORD dwForm, WORD* pwCode) {
  if (pwCode == nullptr) return PAPER_FORMS_NO_MEMORY;
  LPWSTR name = PAPER_GetFormName(hPrinter, dwForm);
  if (name == nullptr) return PAPER_FORMS_NO_MEMORY;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) {
    GlobalFree(name);
    return PAPER_FORMS_NO_MEMORY;
  }
  const BOOL builtin = dwForm <= 0xFFFF && PAPER_IsBuiltinForm(hPrinter, dwForm);
  const INT answer = MapNamedForm(context, dwForm, name, builtin, pwCode);
  DDD_CloseModelContext(context);
  GlobalFree(name);
  return answer;
}
