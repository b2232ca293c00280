// Every query over every feature of a database, and the paper list over it.
#include "ddd_query_walk.h"

#include <initializer_list>

#include "model_queries.h"
#include "paper/form_match.h"
#include "paper/paper_list.h"
#include "utilities.h"

namespace {

// Every lookup walks a section's index, so asking each choice of each feature
// costs the square of what a file claims; a few of each show every path.
constexpr WORD kMostFeatures = 32;
// Both caps are compared with <=, but choices count from 0 and positions from 1: at most 17 choice
// numbers (0 to 16) and 32 positions are asked.
constexpr WORD kMostChoices = 16;

// The choices of one feature item: each by number, then found again by value.
unsigned QueryChoices(ModelContext* context, WORD setting, WORD count) {
  unsigned answered = 0;
  // The cap also ends the loop for a count of 65535, where choice <= count would hold for every
  // WORD.
  for (WORD choice = 0; choice <= count && choice <= kMostChoices; ++choice) {
    OptionInfo* info = nullptr;
    WORD status = 0;
    // A number without an answer is skipped instead of ending the loop, so a gap does not hide the
    // choices after it.
    if (!DDD_GetOption(context, setting, choice, &info, &status)) continue;
    ++answered;
    // Values of type 6 go to the other branch, which hands over the stored pointer whole instead
    // of a four-byte copy.
    if (info->pValue != nullptr && info->nValueType != 6) {
      // Probes are read as up to four bytes, or as a text up to its first
      // difference: the zeros after the value end any text.
      BYTE probe[8] = {};
      // Bounded by cbValue as well as by 4, so a short value is not read past its end. A two-byte
      // 300 becomes 2C 01 followed by six zeros.
      for (WORD i = 0; i < info->cbValue && i < 4; ++i) probe[i] = static_cast<const BYTE*>(info->pValue)[i];
      answered += DDD_HasItemValue(context, setting, probe);
      WORD width = 0, length = 0;
      answered += DDD_GetValuePaperSize(context, setting, probe, &width, &length, nullptr, nullptr, &status);
      LPWSTR name = nullptr;
      answered += DDD_GetItemValueName(context->main, context->companion, setting, probe, &name) == DDD_OK;
      DDD_FreeMemory(name);
    } else if (info->pValue != nullptr) {
      answered += DDD_HasItemValue(context, setting, info->pValue);
    }
    DDD_FreeOptionInfo(&info);
  }
  return answered;
}

}  // namespace

// Runs the groups of queries one after another and adds each success as 0 or 1. Buffers and
// records are released right after their query, so a caller that compares heap counts sees only
// what the queries themselves keep.
unsigned DddQueryEverything(ModelContext* pContext) {
  if (pContext == nullptr) return 0;
  unsigned answered = 0;
  for (WORD type : {WORD{DDD_REC_PRINTER_FEATURE}, WORD{DDD_REC_DOCUMENT_FEATURE}}) {
    const WORD features = DDD_GetRecordCount(pContext->main, type);
    for (WORD position = 1; position <= features && position <= kMostFeatures; ++position) {
      ModelRecord* record = nullptr;
      // A light read is enough, because only the identifier is taken from the record.
      if (DDD_ReadRecordByIndex(FALSE, pContext->main, pContext->companion, type, position, &record) !=
          DDD_OK)
        continue;
      // Copied out first, since the record is gone after the release and the remaining lookups go
      // by this number.
      const WORD setting = record->wId;
      DDD_ReleaseRecord(record);
      WORD count = 0, status = 0;
      ModelRecord* feature = nullptr;
      if (DDD_GetFeature(pContext, setting, nullptr, &count, nullptr, &feature, &status)) {
        DDD_ReleaseRecord(feature);
        answered += QueryChoices(pContext, setting, count);
      }
      ULONG_PTR value = 0;
      WORD valueType = 0;
      // The value comes back as an integer together with its type, and the release needs both. It
      // happens only after a successful answer.
      if (DDD_GetDefaultValue(pContext, setting, &value, &valueType, &status)) {
        ++answered;
        DDD_FreeDefaultValue(value, valueType);
      }
      LPWSTR name = DDD_GetDefaultTargetName(pContext, setting, &status);
      answered += name != nullptr;
      DDD_FreeMemory(name);
    }
  }
  // No feature record is read for these items, so a fixed count stands in: numbers 0 to 4 are
  // tried for each.
  for (WORD pseudo : {DDD_ITEM_PAPER, DDD_ITEM_RANGE, DDD_ITEM_RANGE2})
    answered += QueryChoices(pContext, pseudo, 4);
  // The trays of the first media source values and what they say of three papers.
  for (WORD source = 0; source <= 16; ++source) {
    WORD answer = 0;
    // Only the status is counted; answer is overwritten by the next call. Each source adds at most
    // four, one here and one for each paper.
    answered += DDD_GetTrayCode(pContext->main, pContext->companion, source, &answer) == DDD_OK;
    for (WORD paper : {WORD{1}, WORD{9}, WORD{262}})
      answered += DDD_GetTrayFeedValue(pContext->main, pContext->companion, source, paper, &answer) == DDD_OK;
  }
  for (WORD mode = DDD_PAPER_BY_ID; mode <= DDD_PAPER_BY_SIZE; ++mode) {
    // One probe serves every mode. 2100 by 2970 is A4 in tenths of a millimetre.
    PaperMatch probe{1, 2100, 2970, nullptr};
    // Zeroed for each mode, because it is released whether or not the search filled it.
    PaperMatch found{};
    WORD status = 0;
    answered += DDD_FindPaperOption(pContext, 8, mode, &probe, &found, &status);
    DDD_FreePaperMatch(&found);
  }
  for (WORD selector = 0; selector < 26; ++selector) {
    LPWSTR text = nullptr;
    answered += DDD_GetModelString(pContext->main, selector, &text) == DDD_OK;
    DDD_FreeMemory(text);
    answered += DDD_GetRegistryPath(pContext->main, selector, &text) == DDD_OK;
    DDD_FreeMemory(text);
  }
  for (WORD type : {WORD{DDD_REC_CONSTRAINT}, WORD{DDD_REC_CONSTRAINT2}}) {
    const WORD constraints = DDD_GetRecordCount(pContext->main, type);
    for (WORD position = 1; position <= constraints && position <= kMostFeatures; ++position) {
      ModelRecord* record = nullptr;
      if (DDD_ReadRecordByIndex(TRUE, pContext->main, pContext->companion, type, position, &record) != DDD_OK)
        continue;
      // The list is resolved inside the record, through a pointer to its element, so the record
      // must live until the call returns.
      answered += DDD_ResolveValueList(pContext->main,
                                       &reinterpret_cast<DddConstraintRecord*>(record)->element) == DDD_OK;
      DDD_ReleaseRecord(record);
    }
  }
  WORD status = 0;
  LPWSTR model = DDD_GetModelName(pContext, &status);
  answered += model != nullptr;
  DDD_FreeMemory(model);
  DWORD words[2] = {};
  answered += DDD_GetCapabilityWords(pContext->main, words);
  return answered;
}

namespace {

// Every lookup of a built list over at most this many entries.
constexpr WORD kMostEntries = 64;

// Needs a paper list already built for the context. It asks the counts first, then looks up single
// entries, then fetches whole arrays.
unsigned QueryListEntries(ModelContext* context) {
  unsigned answered = 0;
  WORD all = 0;
  // Runs one past the last named kind, so a kind without a name is asked as well.
  for (WORD kind = PAPER_COUNT_MODEL; kind <= PAPER_COUNT_ALL_BUT_CUSTOM + 1; ++kind) {
    WORD count = 0;
    answered += PAPER_GetPaperCount(context, &count, kind) == PAPER_OK;
    if (kind == PAPER_COUNT_ALL) all = count;
  }
  // The upper bound is inclusive: with five papers the positions 0 to 5 are asked. A position that
  // gives no identifier is skipped.
  for (WORD position = 0; position <= all && position < kMostEntries; ++position) {
    WORD id = 0, code = 0;
    LPCWSTR name = nullptr;
    ULONGLONG size = 0;
    if (PAPER_GetPaperEntryAt(context, position, PAPER_FIELD_ID, &id) != PAPER_OK) continue;
    answered += PAPER_GetPaperEntryAt(context, position, PAPER_FIELD_CODE, &code) == PAPER_OK;
    answered += PAPER_GetPaperEntryAt(context, position, PAPER_FIELD_NAME, &name) == PAPER_OK;
    // From here each lookup feeds the next: the code finds a name, the name finds an identifier,
    // and that identifier asks for the geometry. Reordering them changes the keys.
    answered += PAPER_FindPaperEntry(context, PAPER_KEY_ID, &id, PAPER_FIELD_SIZE, &size) == PAPER_OK;
    answered += PAPER_FindPaperEntry(context, PAPER_KEY_CODE, &code, PAPER_FIELD_NAME, &name) == PAPER_OK;
    answered += PAPER_FindPaperEntry(context, PAPER_KEY_NAME, name, PAPER_FIELD_ID, &id) == PAPER_OK;
    SIZEL paper{}, printable{};
    POINTL leftBottom{}, rightTop{};
    answered += PAPER_GetPaperGeometry(context, id, &paper, &printable, &leftBottom, &rightTop) == PAPER_OK;
  }
  for (WORD field = PAPER_FIELD_ID; field <= PAPER_FIELD_SIZE; ++field) {
    for (BOOL includeAll : {FALSE, TRUE}) {
      LPVOID array = nullptr, marker = nullptr;
      DWORD cb = 0;
      answered += PAPER_GetPaperArray(context, field, &array, &cb, includeAll, &marker) == PAPER_OK;
      if (array != nullptr) GlobalFree(array);
    }
  }
  return answered;
}

// The match runs while the arguments are evaluated, so result is filled before its name is freed
// here. Any nonzero BOOL counts as one.
unsigned Matched(BOOL found, PaperSpec* result) {
  PAPER_FreeSpecName(result);
  return found ? 1 : 0;
}

}  // namespace

// The list is built, queried and freed first; the form matches that follow run without it. A list
// that cannot be built skips only its own lookups.
unsigned DddQueryPapers(ModelContext* pContext, HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pContext == nullptr) return 0;
  unsigned answered = 0;
  if (PAPER_BuildPaperList(hPrinter, pContext, pPrinterSettings) == PAPER_OK && PAPER_HasPaperList(pContext)) {
    answered += QueryListEntries(pContext);
    PAPER_FreePaperList(pContext);
  }
  DWORD range[4] = {};
  answered += PAPER_GetCustomSizeRange(pContext, 262, &range[0], &range[1], &range[2], &range[3]);
  // The numbers are combined as bits: 2 is in every mask, giving 2, 6 and 3.
  for (WORD kinds : {WORD{2}, WORD{4 | 2}, WORD{1 | 2}}) {
    PaperSpec key{9, 2100, 2970, const_cast<LPWSTR>(TEXT("A4"))};
    PaperSpec result{};
    answered += Matched(PAPER_MatchFormBySize(pContext, pSettings, pPrinterSettings, hPrinter, kinds, &key, &result),
                        &result);
  }
  for (WORD kind : {WORD{1}, WORD{4}}) {
    // One code from the system's own paper numbers and two just above the last of them. With two
    // kinds this makes six matches.
    for (WORD code : {WORD{9}, WORD{DMPAPER_LAST + 1}, WORD{DMPAPER_LAST + 2}}) {
      PaperSpec key{code, 0, 0, const_cast<LPWSTR>(TEXT("Office A4"))};
      PaperSpec result{};
      answered += Matched(
          PAPER_MatchFormByNameOrIndex(pContext, pSettings, pPrinterSettings, hPrinter, kind, &key, &result),
          &result);
    }
  }
  WORD code = 0;
  answered += PAPER_MapFormToPaper(hPrinter, DMPAPER_LAST + 2, &code) == PAPER_FORMS_OK;
  return answered;
}
