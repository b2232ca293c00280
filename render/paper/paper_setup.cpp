// Deciding the document and output papers at enable time. Model sizes and
// margins are tenths of a millimetre (x 100 to micrometres before the unit
// conversion); spooler forms are micrometres already.
#include "paper_setup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "units.h"

namespace {

// A model value in 0.1 mm as master units.
LONG PaperTenths(LONG lTenths) { return UNIT_FromMicrons(lTenths * 100); }

// The two databases of the record's model.
struct PaperDatabases {
  ModelDatabase* main;
  ModelDatabase* companion;
};

// The model context's pair wins when there is a context, otherwise the record's own pair serves.
// Both pointers come from one source, so a main database is not combined with the other source's
// companion.
PaperDatabases PaperDbOf(const DeviceRecord* pdev) {
  if (pdev->modelContext != nullptr) return {pdev->modelContext->main, pdev->modelContext->companion};
  return {pdev->mainDatabase, pdev->companionDatabase};
}

// Nulls the caller's pointer after the release, so calling it again, or on a record that was not
// found, does nothing.
void PaperRelease(ModelRecord** ppRecord) {
  if (*ppRecord != nullptr) DDD_ReleaseRecord(*ppRecord);
  *ppRecord = nullptr;
}

// Copies at most 31 characters of a name and zero-fills the rest.
void PaperCopyName(WCHAR (&dest)[PDEV_PAPER_NAME_CHARS], LPCWSTR pszName) {
  // A null name skips the copying loop and leaves the whole array zero; callers pass null on
  // purpose to clear a paper's name. Stopping one short of the array size keeps the last character
  // a terminator.
  int i = 0;
  for (; pszName != nullptr && i < PDEV_PAPER_NAME_CHARS - 1 && pszName[i] != 0; ++i) dest[i] = pszName[i];
  for (; i < PDEV_PAPER_NAME_CHARS; ++i) dest[i] = 0;
}

// Two null names do not count as equal, so a record or form without a name is not matched by
// accident.
bool PaperSameName(LPCWSTR a, LPCWSTR b) { return a != nullptr && b != nullptr && lstrcmpW(a, b) == 0; }

// The record's margin pairs, both {0, 0} for edge-to-edge printing.
bool PaperMargins(const ModelRecord* pModel, BOOL fEdgeToEdge, DddPair* pFirst, DddPair* pSecond) {
  // The pairs are read even for edge-to-edge printing, so a record without adjustments fails in
  // both modes.
  if (DDD_GetPaperAdjustments(pModel, pFirst, pSecond) != DDD_OK) return false;
  if (fEdgeToEdge) *pFirst = *pSecond = DddPair{0, 0};
  return true;
}

// The record's second size pair (the size record's second pair). Most papers
// leave it {0, 0}: they have one size, and then the second is the first.
const DddPair* PaperSecondSize(const ModelRecord* pModel) {
  const DddPair* second = DDD_GetPaperOrigin(pModel);
  if (second != nullptr && second->wFirst == 0 && second->wSecond == 0) return DDD_GetPaperSize(pModel);
  return second;
}

// The size pair's and the second size pair's first values agree.
bool PaperFirstSizesEqual(const ModelRecord* pModel) {
  // Only the widths are compared; the lengths may differ. A second pair of {0, 0} is replaced by
  // the first pair and so passes. The set-up steps use this to decide whether the model record's
  // margins apply or PAPER_SizeFallback must supply them.
  const DddPair* size = DDD_GetPaperSize(pModel);
  const DddPair* second = PaperSecondSize(pModel);
  return size != nullptr && second != nullptr && size->wFirst == second->wFirst;
}

void PaperSetSize(PaperRecord* pPaper, PaperSize size) {
  // Sizes arrive in tenths of a millimetre and are stored in master units: 2100 becomes 210000
  // micrometres and then goes through UNIT_FromMicrons.
  pPaper->width = PaperTenths(size.width);
  pPaper->length = PaperTenths(size.length);
}

PaperSize PaperMetricSize(const WORD (&metrics)[PAPER_METRIC_COUNT]) {
  return {metrics[PAPER_METRIC_WIDTH], metrics[PAPER_METRIC_LENGTH]};
}

BOOL PaperEdgeToEdge(DeviceRecord* pdev) { return PDEV_GetSettingShort(pdev, PAPER_SETID_EDGE_TO_EDGE) == 1; }

// Form values in micrometres as 0.1 mm, rounded.
WORD PaperFormTenths(LONG lMicrons) { return static_cast<WORD>((lMicrons + 50) / 100); }

// The model record of a paper: by code when it is a built-in form, by name otherwise.
WORD PaperRecordOf(DeviceRecord* pdev, const PaperRecord* pPaper, ModelRecord** ppRecord) {
  // PAPER_FindFormIndex gives a one-based place in the form list, or 0 for a name that is unknown
  // or not built in. That place doubles as the paper code. If the lookup by code fails for
  // whatever reason, the name is tried, and its status is what the caller sees.
  const PaperDatabases db = PaperDbOf(pdev);
  const DWORD index = PAPER_FindFormIndex(pdev->printer, pPaper);
  // The upper bound keeps a large index from being cut to 16 bits and finding an unrelated code.
  if (index != 0 && index <= 0xFFFF &&
      PAPER_FindRecordByCode(db.main, db.companion, static_cast<WORD>(index), ppRecord) == DDD_OK)
    return DDD_OK;
  return PAPER_FindRecordByName(db.main, db.companion, pPaper->name, ppRecord);
}

// The paper takes a model record's geometry, the record and a built-in form's name.
INT PaperTakeRecord(DeviceRecord* pdev, ModelRecord** ppRecord, PaperRecord* pPaper, DWORD dwKind) {
  // Ownership of the record leaves the caller either way: it moves to the paper on success and is
  // released on failure. The caller's pointer is null afterwards, so a later PaperRelease on it is
  // harmless.
  if (!PAPER_FillFromRecord(*ppRecord, pPaper, PaperEdgeToEdge(pdev))) {
    PaperRelease(ppRecord);
    pPaper->modelPaper = nullptr;
    return 0;
  }
  *ppRecord = nullptr;  // the paper holds it now
  pPaper->kind = dwKind;
  // This must come after the fill, because the form name is looked up with the code of the record
  // the paper now holds.
  return PAPER_UseBuiltinFormName(pdev, pPaper);
}

// The walk over the model's paper records: the first that the test accepts.
template <typename Accept>
WORD PaperWalk(ModelDatabase* pMain, ModelDatabase* pCompanion, ModelRecord** ppRecord, Accept accept) {
  // The output is nulled before anything can fail, so callers can release it on each path. The
  // accepted record passes to the caller, who must release it or hand it to a paper.
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  if (pMain == nullptr || pCompanion == nullptr) return DDD_ERROR;
  const WORD count = DDD_GetRecordCount(pMain, DDD_REC_PAPER);
  // Positions are one-based. The test against 0 ends the loop when the counter wraps: with a count
  // of 65535 the 16-bit position would otherwise go back to 0 and never exceed the count.
  for (WORD position = 1; position <= count && position != 0; ++position) {
    ModelRecord* record = nullptr;
    const WORD status = DDD_ReadRecordByIndex(FALSE, pMain, pCompanion, DDD_REC_PAPER, position, &record);
    // A read error ends the walk with its own status, so callers can tell it from DDD_NOT_FOUND,
    // which lets them go on to a fallback.
    if (status != DDD_OK) return status;
    if (accept(record)) {
      *ppRecord = record;
      return DDD_OK;
    }
    // A rejected record is released at once, so at most one is held during the walk.
    DDD_ReleaseRecord(record);
  }
  return DDD_NOT_FOUND;
}

// Both ranges include their ends. PAPER_FindRecordBySize skips these codes, so a size that happens
// to lie near such a record's does not select it.
bool PaperIsSlotCode(WORD wCode) {
  return wCode == PAPER_CODE_USER || (wCode >= 262 && wCode <= 266) || (wCode >= 287 && wCode <= 301);
}

// Releases the papers' records and zero-fills both papers.
void PaperClearBoth(DeviceRecord* pdev) {
  // The records must be released before the papers are overwritten, because the papers hold the
  // pointers needed for it.
  PAPER_FreeRecords(pdev);
  pdev->documentPaper = PaperRecord{};
  pdev->outputPaper = PaperRecord{};
}

// A paper with a size and an imageable area inside out or of nothing: margins
// larger than a small custom size or form would give the surface a negative
// or empty extent.
bool PaperLacksArea(const PaperRecord& paper) {
  // Equal edges count as no area too. A zero-filled paper therefore fails this test, which is why
  // PAPER_Setup makes a separate exception for a record-only output paper.
  return paper.width <= 0 || paper.length <= 0 || paper.left >= paper.right || paper.top >= paper.bottom;
}

}  // namespace

// ---- model paper records ----------------------------------------------------------------

WORD PAPER_FindRecordByName(ModelDatabase* pMain, ModelDatabase* pCompanion, LPCWSTR pszName,
                            ModelRecord** ppRecord) {
  if (pszName == nullptr) {
    if (ppRecord != nullptr) *ppRecord = nullptr;
    return DDD_ERROR;
  }
  // When several records share the name, the one at the lowest position wins.
  return PaperWalk(pMain, pCompanion, ppRecord,
                   [&](const ModelRecord* r) { return PaperSameName(DDD_GetRecordName(r), pszName); });
}

WORD PAPER_FindRecordByCode(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wCode, ModelRecord** ppRecord) {
  if (wCode == 0) {
    if (ppRecord != nullptr) *ppRecord = nullptr;
    return DDD_ERROR;
  }
  return PaperWalk(pMain, pCompanion, ppRecord, [&](const ModelRecord* r) { return r->wId == wCode; });
}

WORD PAPER_FindRecordBySize(ModelDatabase* pMain, ModelDatabase* pCompanion, LONG lWidth, LONG lLength,
                            ModelRecord** ppRecord) {
  // Each side may differ by up to 10 units, that is 1 mm: 2105 x 2962 matches a 2100 x 2970
  // record, 2111 x 2970 does not. The first record within the tolerance is taken, even if a later
  // one is closer.
  return PaperWalk(pMain, pCompanion, ppRecord, [&](const ModelRecord* r) {
    const DddPair* size = DDD_GetPaperSize(r);
    return !PaperIsSlotCode(r->wId) && size != nullptr && std::abs(size->wFirst - lWidth) <= 10 &&
           std::abs(size->wSecond - lLength) <= 10;
  });
}

// The default paper is found in two steps: the default value of the paper size setting gives a
// code, and the code gives the record. A default of 0 ends in DDD_ERROR through
// PAPER_FindRecordByCode.
WORD PAPER_FindDefaultRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, ModelRecord** ppRecord) {
  if (ppRecord == nullptr) return DDD_ERROR;
  *ppRecord = nullptr;
  LPVOID block = nullptr;
  WORD type = 0;
  WORD status = DDD_GetItemDefault(pMain, pCompanion, SETID_PAPER_SIZE, &block, &type);
  if (status != DDD_OK) return status;
  if (block == nullptr) return DDD_NOT_FOUND;
  // A number default is stored little-endian with at least four bytes.
  const BYTE* bytes = static_cast<const BYTE*>(block);
  // Only the low 16 bits matter: the bytes 09 00 give code 9. The code is taken out before the
  // block is freed.
  const WORD code = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
  DDD_FreeMemory(block);
  return PAPER_FindRecordByCode(pMain, pCompanion, code, ppRecord);
}

// A record with one size, its second pair {0, 0}, answers FALSE, and so does one whose sizes
// cannot be read.
BOOL PAPER_IsDifferentSecondSize(const ModelRecord* pModel) {
  const DddPair* size = DDD_GetPaperSize(pModel);
  const DddPair* second = PaperSecondSize(pModel);
  if (size == nullptr || second == nullptr) return FALSE;
  return size->wFirst != second->wFirst || size->wSecond != second->wSecond;
}

// Width and length are in master units, so the limits are converted before comparing. The limits
// themselves are allowed; a record without limits accepts no size.
BOOL PAPER_SizeWithinLimits(const ModelRecord* pModel, LONG lWidth, LONG lLength) {
  const DddPair* minimum = DDD_GetPaperMinimum(pModel);
  const DddPair* maximum = DDD_GetPaperMaximum(pModel);
  if (minimum == nullptr || maximum == nullptr) return FALSE;
  return PaperTenths(minimum->wFirst) <= lWidth && lWidth <= PaperTenths(maximum->wFirst) &&
         PaperTenths(minimum->wSecond) <= lLength && lLength <= PaperTenths(maximum->wSecond);
}

// Being short in one direction is enough. The arguments are in master units, and a record without
// a size answers FALSE.
BOOL PAPER_IsSmallerThan(const ModelRecord* pModel, LONG lWidth, LONG lLength) {
  const DddPair* size = DDD_GetPaperSize(pModel);
  if (size == nullptr) return FALSE;
  return PaperTenths(size->wFirst) < lWidth || PaperTenths(size->wSecond) < lLength;
}

// ---- spooler forms ------------------------------------------------------------------------

INT PAPER_GetSpoolerForm(HANDLE hPrinter, LPCWSTR pszName, FORM_INFO_1W** ppForm) {
  if (ppForm == nullptr) return PAPER_FORMS_NO_MEMORY;
  *ppForm = nullptr;
  if (hPrinter == nullptr || pszName == nullptr) return PAPER_FORMS_NO_MEMORY;
  DWORD needed = 0;
  LPWSTR name = const_cast<LPWSTR>(pszName);
  // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, which
  // supplies the size needed. An invalid form name is reported as PAPER_FORMS_BEYOND, so callers
  // can go on to another source instead of giving up.
  if (!GetFormW(hPrinter, name, 1, nullptr, 0, &needed)) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_FORM_NAME) return PAPER_FORMS_BEYOND;
    if (error != ERROR_INSUFFICIENT_BUFFER || needed == 0) return PAPER_FORMS_FAILED;
  }
  auto* block = static_cast<LPBYTE>(GlobalAlloc(GPTR, needed));
  if (block == nullptr) return PAPER_FORMS_NO_MEMORY;
  // The form can be removed between the two calls, so the invalid name is checked for again here.
  if (!GetFormW(hPrinter, name, 1, block, needed, &needed)) {
    const DWORD error = GetLastError();
    GlobalFree(block);
    return error == ERROR_INVALID_FORM_NAME ? PAPER_FORMS_BEYOND : PAPER_FORMS_FAILED;
  }
  *ppForm = reinterpret_cast<FORM_INFO_1W*>(block);
  // The strings of the form lie in the same block, so the caller frees everything with one
  // GlobalFree.
  return PAPER_FORMS_OK;
}

INT PAPER_GetSpoolerFormByIndex(HANDLE hPrinter, DWORD dwIndex, FORM_INFO_1W** ppForm) {
  if (ppForm == nullptr) return PAPER_FORMS_NO_MEMORY;
  *ppForm = nullptr;
  // The index is one-based, so 0 is refused here together with a missing printer.
  if (hPrinter == nullptr || dwIndex == 0) return PAPER_FORMS_NO_MEMORY;
  FORM_INFO_1W* forms = nullptr;
  DWORD cbForms = 0, count = 0;
  const INT status = PAPER_EnumForms(hPrinter, &forms, &cbForms, &count);
  if (status != PAPER_FORMS_OK) return status;
  INT answer = PAPER_FORMS_OK;
  // An empty list is a failure and not PAPER_FORMS_BEYOND: PaperFromCode then stops the set-up
  // instead of falling back to the default paper.
  if (count == 0) {
    answer = PAPER_FORMS_FAILED;
  } else if (dwIndex > count) {
    answer = PAPER_FORMS_BEYOND;
  } else {
    const FORM_INFO_1W& form = forms[dwIndex - 1];
    // The count includes the terminator. A form without a name gets one character, which the
    // zero-filled allocation turns into an empty name.
    const DWORD chars = form.pName != nullptr ? static_cast<DWORD>(lstrlenW(form.pName)) + 1 : 1;
    // Structure and name share one block, so the result is freed like that of
    // PAPER_GetSpoolerForm, with a single GlobalFree.
    auto* block = static_cast<LPBYTE>(GlobalAlloc(GPTR, sizeof(FORM_INFO_1W) + chars * sizeof(WCHAR)));
    if (block == nullptr) {
      answer = PAPER_FORMS_NO_MEMORY;
    } else {
      auto* copy = reinterpret_cast<FORM_INFO_1W*>(block);
      *copy = form;
      // The structure copy still points at the name inside the enumerated list, which is freed
      // below, so the pointer is moved to the copy's own text.
      copy->pName = reinterpret_cast<LPWSTR>(block + sizeof(FORM_INFO_1W));
      if (form.pName != nullptr) std::memcpy(copy->pName, form.pName, chars * sizeof(WCHAR));
      *ppForm = copy;
    }
  }
  GlobalFree(forms);
  return answer;
}

// A name takes precedence, and the index is used only when the name is null. The metrics are
// written only on success.
INT PAPER_GetFormMetrics(HANDLE hPrinter, LPCWSTR pszName, DWORD dwIndex, WORD awMetrics[PAPER_METRIC_COUNT]) {
  if (awMetrics == nullptr) return PAPER_FORMS_NO_MEMORY;
  FORM_INFO_1W* form = nullptr;
  const INT status = pszName != nullptr ? PAPER_GetSpoolerForm(hPrinter, pszName, &form)
                                        : PAPER_GetSpoolerFormByIndex(hPrinter, dwIndex, &form);
  if (status != PAPER_FORMS_OK) return status;
  // Rounding is to the nearest tenth: 215900 micrometres give 2159, and 210050 give 2101.
  awMetrics[PAPER_METRIC_WIDTH] = PaperFormTenths(form->Size.cx);
  awMetrics[PAPER_METRIC_LENGTH] = PaperFormTenths(form->Size.cy);
  awMetrics[PAPER_METRIC_LEFT] = PaperFormTenths(form->ImageableArea.left);
  awMetrics[PAPER_METRIC_TOP] = PaperFormTenths(form->ImageableArea.top);
  awMetrics[PAPER_METRIC_RIGHT] = PaperFormTenths(form->ImageableArea.right);
  awMetrics[PAPER_METRIC_BOTTOM] = PaperFormTenths(form->ImageableArea.bottom);
  GlobalFree(form);
  return PAPER_FORMS_OK;
}

// Any failure gives 0, the same as a name that is not found, and callers then look the paper up by
// name.
DWORD PAPER_FindFormIndex(HANDLE hPrinter, const PaperRecord* pPaper) {
  if (hPrinter == nullptr || pPaper == nullptr || pPaper->name[0] == 0) return 0;
  FORM_INFO_1W* forms = nullptr;
  DWORD cbForms = 0, count = 0;
  if (PAPER_EnumForms(hPrinter, &forms, &cbForms, &count) != PAPER_FORMS_OK) return 0;
  DWORD index = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (PaperSameName(forms[i].pName, pPaper->name)) {
      // The first form with the name decides. If it is one the user added, its place in the list
      // is no paper code, so the answer is 0.
      index = (forms[i].Flags & FORM_BUILTIN) != 0 ? i + 1 : 0;
      break;
    }
  }
  GlobalFree(forms);
  return index;
}

// ---- filling a paper ----------------------------------------------------------------------

INT PAPER_MarginsForSize(PaperRecord* pPaper, const ModelRecord* pModel, PaperSize size, BOOL fEdgeToEdge) {
  // The pairs are distances from the paper's edges, while the paper stores the edges of the area.
  // For 2100 x 2970 with 42 on all sides, the area runs from 42, 42 to 2058, 2928, in tenths
  // before conversion. Nothing is written when the margins cannot be read.
  DddPair first{}, second{};
  if (pPaper == nullptr || !PaperMargins(pModel, fEdgeToEdge, &first, &second)) return 0;
  pPaper->left = PaperTenths(first.wFirst);
  pPaper->top = PaperTenths(first.wSecond);
  pPaper->right = PaperTenths(size.width - second.wFirst);
  pPaper->bottom = PaperTenths(size.length - second.wSecond);
  return 1;
}

// The steps that can fail come first, so a refused record leaves the paper unchanged and still
// belongs to the caller. On success the paper holds the pointer. The kind is left for the caller
// to set.
INT PAPER_FillFromRecord(ModelRecord* pModel, PaperRecord* pPaper, BOOL fEdgeToEdge) {
  const DddPair* size = DDD_GetPaperSize(pModel);
  if (pPaper == nullptr || size == nullptr) return 0;
  const PaperSize tenths{size->wFirst, size->wSecond};
  if (!PAPER_MarginsForSize(pPaper, pModel, tenths, fEdgeToEdge)) return 0;
  PaperCopyName(pPaper->name, DDD_GetRecordName(pModel));
  PaperSetSize(pPaper, tenths);
  pPaper->landscape = 0;
  pPaper->modelPaper = pModel;
  return 1;
}

INT PAPER_CustomMargins(DeviceRecord* pdev, LONG lWidth, LONG lLength, PaperRecord* pPaper) {
  // A size of nothing or less would give an area turned inside out.
  if (pdev == nullptr || pPaper == nullptr || lWidth <= 0 || lLength <= 0) return 0;
  const PaperDatabases db = PaperDbOf(pdev);
  ModelRecord* slot = nullptr;
  // The first slot's record supplies the margins and the largest printable size for custom papers;
  // without it there is no answer.
  if (PAPER_FindRecordByCode(db.main, db.companion, PAPER_CODE_FIRST_SLOT, &slot) != DDD_OK) return 0;
  DddPair first{}, second{};
  const DddPair* maximum = DDD_GetPaperMaximum(slot);
  WORD granularity = 0;
  // The outcome is kept in a flag so that the slot record is released on success and failure
  // alike.
  const bool read = PaperMargins(slot, PaperEdgeToEdge(pdev), &first, &second) && maximum != nullptr &&
                    DDD_ReadProperty(db.main, PAPER_PROPERTY_GRANULARITY, sizeof(WORD), 0, &granularity) == DDD_OK;
  // The maximum was obtained from the slot record, so its values are copied before that record is
  // released.
  const LONG maxWidth = maximum != nullptr ? maximum->wFirst : 0;
  const LONG maxLength = maximum != nullptr ? maximum->wSecond : 0;
  PaperRelease(&slot);
  if (!read) return 0;
  LONG left = first.wFirst, top = first.wSecond, right = second.wFirst, bottom = second.wSecond;
  // Wider or longer than the printable maximum: the rest is shared, the odd unit first.
  if (maxWidth + right + left < lWidth) {
    // With a width of 3301, a maximum of 3200 and margins of 42, the sum 3284 is less than 3301.
    // The spare 101 is split into 51 on the left and 50 on the right, which leaves exactly 3200
    // printable.
    left = (lWidth - maxWidth + 1) / 2;
    right = lWidth - maxWidth - left;
  }
  if (bottom + maxLength + top < lLength) {
    top = (lLength - maxLength + 1) / 2;
    bottom = lLength - maxLength - top;
  }
  // The remainder is added to the right and bottom margins. With granularity 4 and width 2103 the
  // remainder is 3, so a right margin of 42 becomes 45 and the edge lies at 2058. The test also
  // keeps 0 from being used as a divisor.
  if (granularity > 1) {
    right += lWidth % granularity;
    bottom += lLength % granularity;
  }
  pPaper->left = PaperTenths(left);
  pPaper->top = PaperTenths(top);
  pPaper->right = PaperTenths(lWidth - right);
  pPaper->bottom = PaperTenths(lLength - bottom);
  return 1;
}

// One key is used, in the order index, name, size, and a key that finds nothing does not lead to
// the next. Only the area's edges are written; width and length stay as the caller set them.
INT PAPER_FormListMatch(DeviceRecord* pdev, LONG lWidth, LONG lLength, LPCWSTR pszName, DWORD dwIndex,
                        PaperRecord* pPaper) {
  if (pdev == nullptr || pPaper == nullptr) return 0;
  FORM_INFO_1W* forms = nullptr;
  DWORD cbForms = 0, count = 0;
  if (PAPER_EnumForms(pdev->printer, &forms, &cbForms, &count) != PAPER_FORMS_OK) return 0;
  const FORM_INFO_1W* match = nullptr;
  if (dwIndex != 0) {
    if (dwIndex <= count) match = &forms[dwIndex - 1];
  } else if (pszName != nullptr) {
    for (DWORD i = 0; i < count && match == nullptr; ++i)
      if (PaperSameName(forms[i].pName, pszName)) match = &forms[i];
  } else if (lWidth != 0 && lLength != 0) {
    // The size must match to the micrometre: 2159 finds a form 215900 wide but not one 215930
    // wide, although that one also rounds to 2159.
    for (DWORD i = 0; i < count && match == nullptr; ++i)
      if (forms[i].Size.cx == lWidth * 100 && forms[i].Size.cy == lLength * 100) match = &forms[i];
  }
  if (match != nullptr) {
    const RECTL& area = match->ImageableArea;
    pPaper->left = UNIT_FromMicrons(area.left);
    // Taking the smaller and the larger value puts top above bottom whichever way round the form
    // stores them.
    pPaper->top = UNIT_FromMicrons(std::min(area.top, area.bottom));
    pPaper->right = UNIT_FromMicrons(area.right);
    pPaper->bottom = UNIT_FromMicrons(std::max(area.top, area.bottom));
  }
  // The match points into this list, so it may be freed only after the edges have been copied.
  GlobalFree(forms);
  return match != nullptr ? 1 : 0;
}

INT PAPER_SizeFallback(DeviceRecord* pdev, LONG lWidth, LONG lLength, LPCWSTR pszName, DWORD dwIndex,
                       PaperRecord* pPaper) {
  if (pdev == nullptr) return 0;
  // The spooler's form list is consulted only in paper list mode; a miss there still falls through
  // to the custom margins.
  if (pdev->paperListMode != 0 && PAPER_FormListMatch(pdev, lWidth, lLength, pszName, dwIndex, pPaper)) return 1;
  return PAPER_CustomMargins(pdev, lWidth, lLength, pPaper);
}

// The answer is 1 on every path: when there is no built-in name to take, the paper keeps the name
// it has.
INT PAPER_UseBuiltinFormName(DeviceRecord* pdev, PaperRecord* pPaper) {
  if (pdev == nullptr || pPaper == nullptr || pPaper->modelPaper == nullptr) return 1;
  const WORD code = pPaper->modelPaper->wId;
  if (!PAPER_IsBuiltinForm(pdev->printer, code)) return 1;
  LPWSTR name = PAPER_GetFormName(pdev->printer, code);
  if (name != nullptr) {
    PaperCopyName(pPaper->name, name);
    GlobalFree(name);
  }
  return 1;
}

// ---- the set-up ---------------------------------------------------------------------------

INT PAPER_SetupDefaultPaper(DeviceRecord* pdev, PaperRecord* pPaper) {
  if (pdev == nullptr || pPaper == nullptr) return 0;
  const PaperDatabases db = PaperDbOf(pdev);
  ModelRecord* record = nullptr;
  if (PAPER_FindDefaultRecord(db.main, db.companion, &record) != DDD_OK) return 0;
  const DddPair* size = DDD_GetPaperSize(record);
  INT done = 0;
  if (size != nullptr) {
    const PaperSize tenths{size->wFirst, size->wSecond};
    done = PAPER_MarginsForSize(pPaper, record, tenths, PaperEdgeToEdge(pdev));
    // Only the size and the edges are set. The record is released below, so a paper filled here
    // has no model record and gets no name.
    if (done) PaperSetSize(pPaper, tenths);
  }
  PaperRelease(&record);
  return done;
}

namespace {

// Step 1: the form the device mode names. 2 when the spooler has no such form.
INT PaperFromFormName(DeviceRecord* pdev, PaperRecord* pPaper) {
  // The application's name is read within its 32 characters, terminated or not.
  WCHAR name[PDEV_PAPER_NAME_CHARS] = {};
  PaperCopyName(name, PDEV_GetSettingString(pdev, SETID_FORM_NAME));
  WORD metrics[PAPER_METRIC_COUNT] = {};
  const INT found = PAPER_GetFormMetrics(pdev->printer, name, 0, metrics);
  if (found == PAPER_FORMS_BEYOND) return 2;
  if (found != PAPER_FORMS_OK) return 0;
  // The name must be in place before the model lookup, because PaperRecordOf searches by it.
  PaperCopyName(pPaper->name, name);
  const PaperSize size = PaperMetricSize(metrics);
  PaperSetSize(pPaper, size);
  pPaper->kind = PDEV_PAPER_MATCHED;
  ModelRecord* record = nullptr;
  const WORD status = PaperRecordOf(pdev, pPaper, &record);
  if (status == DDD_NOT_FOUND) return PAPER_SizeFallback(pdev, size.width, size.length, name, 0, pPaper);
  if (status != DDD_OK) return 0;
  // The model's margins are applied to the form's own size, and only if the record's two widths
  // agree; otherwise the fallback works out the area. Either way the paper keeps the record on
  // success.
  const INT done = PaperFirstSizesEqual(record)
                       ? PAPER_MarginsForSize(pPaper, record, size, PaperEdgeToEdge(pdev))
                       : PAPER_SizeFallback(pdev, size.width, size.length, name, 0, pPaper);
  if (!done) {
    PaperRelease(&record);
    return 0;
  }
  pPaper->modelPaper = record;
  return 1;
}

// Step 2: the width and length of the device mode.
INT PaperFromDimensions(DeviceRecord* pdev, PaperRecord* pPaper) {
  const PaperDatabases db = PaperDbOf(pdev);
  const PaperSize size{PDEV_GetSettingShort(pdev, SETID_PAPER_WIDTH),
                       PDEV_GetSettingShort(pdev, SETID_PAPER_LENGTH)};
  PaperSetSize(pPaper, size);
  pPaper->kind = PDEV_PAPER_MATCHED;
  ModelRecord* record = nullptr;
  const WORD status = PAPER_FindRecordBySize(db.main, db.companion, size.width, size.length, &record);
  if (status == DDD_NOT_FOUND) {
    const INT done = PAPER_SizeFallback(pdev, size.width, size.length, nullptr, 0, pPaper);
    if (done) PaperCopyName(pPaper->name, nullptr);
    return done;
  }
  if (status != DDD_OK) return 0;
  // The paper takes the record's size, not the requested one: a request for 2105 x 2970 that
  // matched a 2100 x 2970 record becomes 2100 wide.
  if (PaperFirstSizesEqual(record)) return PaperTakeRecord(pdev, &record, pPaper, PDEV_PAPER_MATCHED);
  // The record's two widths differ, so the requested size stays and the fallback supplies the
  // area; the record is still attached to the paper.
  if (!PAPER_SizeFallback(pdev, size.width, size.length, nullptr, 0, pPaper)) {
    PaperRelease(&record);
    pPaper->modelPaper = nullptr;
    return 0;
  }
  pPaper->modelPaper = record;
  return 1;
}

// Step 3: the paper code of the device mode. 2 when neither the model nor the
// form list has it.
INT PaperFromCode(DeviceRecord* pdev, PaperRecord* pPaper) {
  const PaperDatabases db = PaperDbOf(pdev);
  const WORD code = static_cast<WORD>(PDEV_GetSettingShort(pdev, SETID_PAPER_SIZE));
  const DWORD value = code;
  ModelRecord* record = nullptr;
  WORD type = 0;
  const WORD status = DDD_FindItemRecord(FALSE, db.main, db.companion, DDD_ITEM_PAPER, &value, &type, &record);
  // The item may be found in a record of another type. That one is released, and the code is tried
  // in the form list instead.
  if (status == DDD_OK && type != DDD_REC_PAPER) PaperRelease(&record);
  if (status == DDD_OK && record != nullptr && PaperFirstSizesEqual(record))
    return PaperTakeRecord(pdev, &record, pPaper, PDEV_PAPER_MATCHED);
  if (status != DDD_OK && status != DDD_NOT_FOUND) return 0;
  // Code 0 names no form: the model default serves.
  WORD metrics[PAPER_METRIC_COUNT] = {};
  // The code serves as a one-based index into the spooler's form list.
  const INT found = code != 0 ? PAPER_GetFormMetrics(pdev->printer, nullptr, code, metrics) : PAPER_FORMS_BEYOND;
  if (found != PAPER_FORMS_OK) {
    PaperRelease(&record);
    return found == PAPER_FORMS_BEYOND ? 2 : 0;
  }
  PaperCopyName(pPaper->name, nullptr);
  const PaperSize size = PaperMetricSize(metrics);
  PaperSetSize(pPaper, size);
  pPaper->kind = PDEV_PAPER_MATCHED;
  // The record may be null here. When it is not, the paper owns it even if the fallback below
  // fails, and PAPER_Setup releases it through PaperClearBoth.
  pPaper->modelPaper = record;
  return PAPER_SizeFallback(pdev, size.width, size.length, nullptr, code, pPaper);
}

}  // namespace

INT PAPER_SetupDocumentPaper(DeviceRecord* pdev, PaperRecord* pPaper) {
  if (pdev == nullptr || pPaper == nullptr) return 0;
  const DWORD fields = static_cast<DWORD>(PDEV_GetSettingInt(pdev, SETID_FIELDS));
  // The order is form name, dimensions, paper code, model default. A step's answer of 2 passes
  // control on, while 0 ends the set-up without trying the rest.
  if ((fields & PAPER_DM_FORMNAME) != 0) {
    const INT done = PaperFromFormName(pdev, pPaper);
    if (done != 2) return done;
  }
  // This step has no answer of 2, so once the device mode gives dimensions, neither its paper code
  // nor the default is tried.
  if ((fields & PAPER_DM_PAPERLENGTH_WIDTH) != 0) return PaperFromDimensions(pdev, pPaper);
  if ((fields & PAPER_DM_PAPERSIZE) != 0) {
    const INT done = PaperFromCode(pdev, pPaper);
    if (done != 2) return done;
  }
  if (!PAPER_SetupDefaultPaper(pdev, pPaper)) return 0;
  pPaper->kind = PDEV_PAPER_DEFAULT;
  return 1;
}

namespace {

// The output paper is the document paper with a model record of its own.
INT PaperAsDocument(const PaperRecord* pDocument, PaperRecord* pOutput, ModelRecord* pRecord) {
  *pOutput = *pDocument;
  pOutput->kind = PDEV_PAPER_MATCHED;
  // The structure copy also duplicated the document's record pointer. Replacing it is essential:
  // PAPER_FreeRecords releases the record of each paper, and a shared one would be released twice.
  pOutput->modelPaper = pRecord;
  return 1;
}

// Step 1: an output size of its own. 2 to go on with the document's paper.
INT PaperFromOutputSize(DeviceRecord* pdev, WORD wCode, PaperRecord* pOutput) {
  const PaperDatabases db = PaperDbOf(pdev);
  ModelRecord* record = nullptr;
  const WORD status = PAPER_FindRecordByCode(db.main, db.companion, wCode, &record);
  if (status == DDD_NOT_FOUND) return 2;
  if (status != DDD_OK) return 0;
  WORD metrics[PAPER_METRIC_COUNT] = {};
  // A built-in form is looked up by its code as a list index, other papers by the record's name.
  const INT found = PAPER_IsBuiltinForm(pdev->printer, wCode)
                        ? PAPER_GetFormMetrics(pdev->printer, nullptr, wCode, metrics)
                        : PAPER_GetFormMetrics(pdev->printer, DDD_GetRecordName(record), 0, metrics);
  if (found == PAPER_FORMS_OK) {
    const PaperSize size = PaperMetricSize(metrics);
    if (!PAPER_MarginsForSize(pOutput, record, size, PaperEdgeToEdge(pdev))) {
      PaperRelease(&record);
      return 0;
    }
    PaperSetSize(pOutput, size);
    PaperCopyName(pOutput->name, DDD_GetRecordName(record));
    pOutput->modelPaper = record;
    pOutput->kind = PDEV_PAPER_MATCHED;
    return PAPER_UseBuiltinFormName(pdev, pOutput);
  }
  if (found == PAPER_FORMS_BEYOND) {
    // Without a spooler form the record's own size serves, but only if it has a single size; with
    // two there is nothing here to choose by, so the document's paper decides.
    if (!PAPER_IsDifferentSecondSize(record)) return PaperTakeRecord(pdev, &record, pOutput, PDEV_PAPER_MATCHED);
    PaperRelease(&record);
    return 2;
  }
  PaperRelease(&record);
  return 0;
}

// Step 2: the document paper's own model record. 2 to go on.
INT PaperFromDocumentRecord(DeviceRecord* pdev, const PaperRecord* pDocument, PaperRecord* pOutput) {
  const PaperDatabases db = PaperDbOf(pdev);
  ModelRecord* record = nullptr;
  // The record is looked up afresh rather than taken from the document paper, so that each paper
  // has its own to release.
  const WORD status = PaperRecordOf(pdev, pDocument, &record);
  if (status == DDD_NOT_FOUND) return 2;
  if (status != DDD_OK) return 0;
  if (static_cast<SHORT>(DDD_GetPaperSizeValue(record)) != -1) {
    // A record with two different sizes is accepted only if the document's size lies within its
    // limits.
    if (!PAPER_IsDifferentSecondSize(record) ||
        PAPER_SizeWithinLimits(record, pDocument->width, pDocument->length))
      return PaperAsDocument(pDocument, pOutput, record);
    PaperRelease(&record);
    return 2;
  }
  PaperRelease(&record);
  ModelRecord* fallback = nullptr;
  if (PAPER_FindDefaultRecord(db.main, db.companion, &fallback) != DDD_OK) return 0;
  // When the default paper is at least as large as the document in both directions, only its
  // record is passed on. When it is smaller in either, the output takes the default's full
  // geometry.
  if (!PAPER_IsSmallerThan(fallback, pDocument->width, pDocument->length)) {
    // No geometry of its own: the imposition reads the kind and the record.
    pOutput->kind = PDEV_PAPER_DEFAULT;
    pOutput->modelPaper = fallback;
    return 1;
  }
  return PaperTakeRecord(pdev, &fallback, pOutput, PDEV_PAPER_DEFAULT);
}

}  // namespace

INT PAPER_SetupOutputPaper(DeviceRecord* pdev, const PaperRecord* pDocument, PaperRecord* pOutput) {
  if (pdev == nullptr || pDocument == nullptr || pOutput == nullptr) return 0;
  const PaperDatabases db = PaperDbOf(pdev);
  const WORD code = static_cast<WORD>(PDEV_GetSettingShort(pdev, PAPER_SETID_OUTPUT_SIZE));
  // 0 is no paper code: the extension block is still empty at enable time.
  if (code != PAPER_OUTPUT_AS_DOCUMENT && code != 0) {
    const INT done = PaperFromOutputSize(pdev, code, pOutput);
    if (done != 2) return done;
  }
  const INT done = PaperFromDocumentRecord(pdev, pDocument, pOutput);
  if (done != 2) return done;
  const WORD documentCode = static_cast<WORD>(PDEV_GetSettingShort(pdev, SETID_PAPER_SIZE));
  // If the document's own record did not settle it, a user-defined size or paper list mode lets
  // the output keep the document's geometry with the first slot's record. If that slot is missing,
  // the model default follows.
  if (documentCode == PAPER_CODE_USER || pdev->paperListMode != 0) {
    ModelRecord* slot = nullptr;
    if (PAPER_FindRecordByCode(db.main, db.companion, PAPER_CODE_FIRST_SLOT, &slot) == DDD_OK)
      return PaperAsDocument(pDocument, pOutput, slot);
  }
  ModelRecord* fallback = nullptr;
  if (PAPER_FindDefaultRecord(db.main, db.companion, &fallback) != DDD_OK) return 0;
  return PaperTakeRecord(pdev, &fallback, pOutput, PDEV_PAPER_DEFAULT);
}

BOOL PAPER_IsRecordOnly(const PaperRecord* pPaper) {
  // Zero width and length mark this case, so the output paper must have been zero-filled before
  // the set-up, as PAPER_Setup does.
  return pPaper != nullptr && pPaper->kind == PDEV_PAPER_DEFAULT && pPaper->width == 0 && pPaper->length == 0;
}

void PAPER_FreeRecords(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  PaperRelease(&pdev->documentPaper.modelPaper);
  PaperRelease(&pdev->outputPaper.modelPaper);
}

INT PAPER_Setup(DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  PaperClearBoth(pdev);
  PaperRecord& document = pdev->documentPaper;
  // The document must be set up first, because the output is derived from it and compared with its
  // size. A failure of either, or a paper without area, clears both, so no half-filled pair
  // remains.
  if (!PAPER_SetupDocumentPaper(pdev, &document) || !PAPER_SetupOutputPaper(pdev, &document, &pdev->outputPaper) ||
      PaperLacksArea(document) || (PaperLacksArea(pdev->outputPaper) && !PAPER_IsRecordOnly(&pdev->outputPaper))) {
    PaperClearBoth(pdev);
    return 0;
  }
  const DWORD fields = static_cast<DWORD>(PDEV_GetSettingInt(pdev, SETID_FIELDS));
  // The turn comes last, after the output paper was chosen from the unturned document. Only the
  // document is turned; the output paper keeps its landscape value of 0.
  if ((fields & PAPER_DM_ORIENTATION) != 0 && PDEV_GetSettingShort(pdev, SETID_ORIENTATION) == DMORIENT_LANDSCAPE) {
    // The old values are needed after width and length are swapped. A 2100 x 2970 paper with the
    // area 10, 20 to 2070, 2930 becomes 2970 x 2100 with left 20, top 2100 - 2070 = 30, right 2930
    // and bottom 2100 - 10 = 2090.
    const PaperRecord old = document;
    document.landscape = 1;
    document.width = old.length;
    document.length = old.width;
    document.left = old.top;
    document.top = old.width - old.right;
    document.right = old.bottom;
    document.bottom = old.width - old.left;
  }
  return 1;
}
