// Building the merged paper list: the model's paper records bound to spooler
// forms, then the other forms inside the custom-paper limits.
#include "paper_list.h"

#include "dm_client.h"
#include "dme_policies.h"
#include "form_match.h"
#include "model_db/model_queries.h"
#include "paper_internal.h"
#include "setting_names.h"

namespace {

// The name of a form or record as an entry holds it: cut to 64 characters.
void SetEntryName(PaperListEntry* entry, LPCWSTR name) {
  int i = 0;
  for (; name != nullptr && i < PAPER_NAME_CHARS && name[i] != 0; ++i) entry->szName[i] = name[i];
  entry->szName[i] = 0;
}

// Code, name, size and imageable area from form n (1-based).
void FillFromForm(PaperListEntry* entry, const FORM_INFO_1W& form, DWORD number) {
  entry->wPaperCode = static_cast<WORD>(number);
  SetEntryName(entry, form.pName);
  entry->lWidth = form.Size.cx;
  entry->lLength = form.Size.cy;
  entry->lLeft = form.ImageableArea.left;
  entry->lTop = form.ImageableArea.top;
  entry->lRight = form.ImageableArea.right;
  entry->lBottom = form.ImageableArea.bottom;
}

// True when a form's name, cut as an entry would hold it, equals an entry's.
bool SameEntryName(const PaperListEntry& entry, LPCWSTR name) {
  if (name == nullptr) return false;
  int i = 0;
  for (; i < PAPER_NAME_CHARS && name[i] != 0; ++i)
    if (entry.szName[i] != name[i]) return false;
  return entry.szName[i] == 0;
}

// The custom paper: the size of the paper-size item's default, the area from
// the record's own margins.
bool FillCustomPaper(ModelContext* context, const ModelRecord* record, PaperListEntry* entry) {
  WORD width = 0, length = 0, status = 0;
  if (!DDD_GetDefaultPaperSize(context, SETID_PAPER_SIZE, &width, &length, &status)) return false;
  DddPair leftBottom{}, rightTop{};
  if (DDD_GetPaperAdjustments(record, &leftBottom, &rightTop) != DDD_OK) return false;
  entry->wPaperCode = PAPER_CUSTOM_ENTRY_CODE;
  SetEntryName(entry, DDD_GetRecordName(record));
  entry->lWidth = static_cast<LONG>(width) * 100;
  entry->lLength = static_cast<LONG>(length) * 100;
  entry->lLeft = static_cast<LONG>(leftBottom.wFirst) * 100;
  entry->lTop = static_cast<LONG>(rightTop.wSecond) * 100;
  entry->lRight = (static_cast<LONG>(width) - rightTop.wFirst) * 100;
  entry->lBottom = (static_cast<LONG>(length) - leftBottom.wSecond) * 100;
  return true;
}

// Binds the model paper record at a position to its form; false fails the build.
bool AddModelPaper(ModelContext* context, const PaperFormsHolder& forms, WORD position, PaperListEntry* entry) {
  ModelRecord* record = nullptr;
  if (DDD_ReadRecordByIndex(FALSE, context->main, context->companion, DDD_REC_PAPER, position, &record) !=
      DDD_OK)
    return false;
  const WORD id = record->wId;
  bool bound = false;
  if (id == PAPER_CUSTOM_RECORD) {
    bound = FillCustomPaper(context, record, entry);
  } else if (id >= DMPAPER_FIRST && id <= DMPAPER_LAST && id <= forms.cForms &&
             (forms.pForms[id - 1].Flags & FORM_BUILTIN) != 0) {
    // A standard paper code is the number of the built-in form of that paper.
    FillFromForm(entry, forms.pForms[id - 1], id);
    bound = true;
  } else if (id < DMPAPER_FIRST || id > DMPAPER_LAST || id <= forms.cForms) {
    // Any other paper is the first form named exactly like its record; a
    // standard code beyond the forms has no form at all.
    const LPCWSTR name = DDD_GetRecordName(record);
    for (DWORD i = 0; name != nullptr && i < forms.cForms && !bound; ++i) {
      if (forms.pForms[i].pName != nullptr && lstrcmpW(forms.pForms[i].pName, name) == 0) {
        FillFromForm(entry, forms.pForms[i], i + 1);
        bound = true;
      }
    }
  }
  entry->wPaperId = id;
  DDD_ReleaseRecord(record);
  return bound;
}

bool Inside(LONG value, DWORD minimumTenths, DWORD maximumTenths) {
  const LONGLONG v = value;
  return v >= static_cast<LONGLONG>(minimumTenths) * 100 && v <= static_cast<LONGLONG>(maximumTenths) * 100;
}

// Appends the forms inside the limits that no model paper is named like,
// while the list has room. Answers the number added.
WORD AddFittingForms(const PaperFormsHolder& forms, PaperListEntry* entries, WORD modelCount, WORD room,
                     const DWORD limits[4]) {
  WORD added = 0;
  for (DWORD i = 0; i < forms.cForms && added < room; ++i) {
    const FORM_INFO_1W& form = forms.pForms[i];
    bool named = false;
    for (WORD m = 0; m < modelCount && !named; ++m) named = SameEntryName(entries[m], form.pName);
    if (named || !Inside(form.Size.cx, limits[0], limits[2]) || !Inside(form.Size.cy, limits[1], limits[3]))
      continue;
    PaperListEntry* entry = &entries[modelCount + added];
    FillFromForm(entry, form, i + 1);
    entry->wPaperId = static_cast<WORD>(PAPER_ADDED_FORM_BASE + added);
    ++added;
  }
  return added;
}

}  // namespace

DWORD PAPER_IsPaperListEnabled(const ModelContext* pContext, LPVOID pPrinterSettings) {
  if (pContext == nullptr || !DME_IsFormDbMode(pContext->policies)) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(SETID_PAPER_LIST_SWITCH, nullptr, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  return static_cast<DWORD>(value);
}

INT PAPER_BuildPaperList(HANDLE hPrinter, ModelContext* pContext, LPVOID pPrinterSettings) {
  if (pContext == nullptr) return PAPER_ERR_NO_CONTEXT;
  pContext->paperList = nullptr;
  if (hPrinter == nullptr || pPrinterSettings == nullptr) return PAPER_ERR_FAILED;
  if (PAPER_IsPaperListEnabled(pContext, pPrinterSettings) == 0) return PAPER_OK;

  const auto capacity = static_cast<WORD>(DDD_GetPropertyValue(pContext->main, PAPER_PROPERTY_CAPACITY, 2, 0));
  const WORD modelCount = DDD_GetRecordCount(pContext->main, DDD_REC_PAPER);
  if (capacity < modelCount) return PAPER_ERR_FAILED;

  // One entry at least, so that an empty list is still a block.
  const SIZE_T cbEntries = sizeof(PaperListEntry) * (capacity > 0 ? capacity : 1);
  auto* entries = static_cast<PaperListEntry*>(GlobalAlloc(GPTR, cbEntries));
  auto* list = static_cast<PaperList*>(GlobalAlloc(GPTR, sizeof(PaperList)));
  PaperFormsHolder forms;
  bool built = entries != nullptr && list != nullptr && forms.Enumerate(hPrinter) == PAPER_FORMS_OK;
  for (WORD position = 1; built && position <= modelCount; ++position)
    built = AddModelPaper(pContext, forms, position, &entries[position - 1]);
  DWORD limits[4] = {};
  built = built && PAPER_GetCustomSizeRange(pContext, PAPER_CUSTOM_RANGE_RECORD, &limits[0], &limits[1],
                                            &limits[2], &limits[3]);
  if (!built) {
    if (entries != nullptr) GlobalFree(entries);
    if (list != nullptr) GlobalFree(list);
    return PAPER_ERR_FAILED;
  }
  list->pEntries = entries;
  list->wModelCount = modelCount;
  list->wFormCount = AddFittingForms(forms, entries, modelCount, static_cast<WORD>(capacity - modelCount), limits);
  pContext->paperList = list;
  return PAPER_OK;
}

INT PAPER_FreePaperList(ModelContext* pContext) {
  if (pContext == nullptr) return PAPER_ERR_NO_CONTEXT;
  PaperList* list = pContext->paperList;
  if (list != nullptr) {
    if (list->pEntries != nullptr) GlobalFree(list->pEntries);
    GlobalFree(list);
  }
  pContext->paperList = nullptr;
  return PAPER_OK;
}

BOOL PAPER_HasPaperList(const ModelContext* pContext) {
  return pContext != nullptr && pContext->paperList != nullptr;
}
