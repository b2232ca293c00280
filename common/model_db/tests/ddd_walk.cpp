/*
 * Calls the database queries one after another over a main database and an optional companion,
 * discarding what they answer, so the results lie in the calls completing and in the number of
 * records read. DddWalkEverything takes the properties first, then the header, raw data and
 * records, and passes each record it obtains to WalkRecord. Counts reported by a database are
 * overstepped by one and also capped, so a wrong count is exercised without making the walk
 * endless. Records and memory obtained through a successful call are released before the next
 * step.
 */
#include "ddd_walk.h"

#include <initializer_list>

namespace {

// Indexed by property id: the element size handed to the value queries. A 0 marks a property that
// is read as text instead.
constexpr WORD kPropertySizes[42] = {4, 2, 4, 2, 2, 1, 4, 1, 4, 4, 2, 4, 4, 0, 1, 4, 2, 0, 0, 0, 0,
                                     0, 0, 1, 2, 2, 4, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 2, 2};

void WalkProperties(ModelDatabase* db) {
  for (WORD id = 0; id < 42; ++id) {
    const WORD count = DDD_GetPropertyCount(db, id);
    if (kPropertySizes[id] == 0) {
      // Index count itself is tried too: a count of 3 asks for 0 to 3. The cap of 64 bounds the
      // work when the count is huge.
      for (WORD i = 0; i <= count && i < 64; ++i) DDD_FreeMemory(DDD_GetPropertyText(db, id, i));
      continue;
    }
    for (WORD i = 0; i <= count && i < 64; ++i) DDD_GetPropertyValue(db, id, kPropertySizes[id], i);
    WORD n = 0;
    LPVOID all = nullptr;
    if (DDD_ReadPropertyArray(db, id, kPropertySizes[id], &n, &all) == DDD_OK) DDD_FreeMemory(all);
  }
}

void WalkRecord(ModelDatabase* main, ModelDatabase* companion, ModelRecord* r) {
  WORD w = 0, t = 0, len = 0;
  BYTE b = 0;
  LPCVOID value = nullptr;
  LPCWSTR text = nullptr;
  DDD_GetRecordName(r);
  DDD_GetRecordExtraValue(r, &w);
  DDD_GetRecordFlagByte(r, &b);
  if (DDD_GetValueListCount(r, &w) == DDD_OK) {
    for (WORD i = 1; i <= w; ++i) DDD_GetValueListEntry(r, i, &len, &t, &value);
  }
  // Entries 1 to 3 are requested whatever the record's type or list lengths, so the lookups also
  // meet records that lack such lists.
  for (WORD i = 1; i < 4; ++i) {
    const DddCell* cell = nullptr;
    DDD_GetRangeListEntry(r, i, &cell);
    DDD_GetRangeCode(r, i, &w);
    DDD_GetFontFaceName(r, i, &text);
    DDD_GetRecordString(r, i, &text);
    const DddTypedValue* entry = nullptr;
    WORD setting = 0;
    DDD_GetPresetEntry(r, i, &setting, &len, &t, &entry);
  }
  if (r->wType == DDD_REC_PRINTER_FEATURE || r->wType == DDD_REC_DOCUMENT_FEATURE) {
    const auto* feature = reinterpret_cast<const DddFeatureRecord*>(r);
    // Options are numbered from 1, and one past the stated count is requested: 3 options give 1 to
    // 4, never beyond 15.
    for (WORD n = 1; n <= feature->wOptionCount + 1 && n < 16; ++n) {
      ModelRecord* option = nullptr;
      if (DDD_ReadRecord(FALSE, main, companion, r->wType, r->wId, n, &option) == DDD_OK) {
        ModelRecord* detail = nullptr;
        WORD type = 0;
        if (DDD_ReadOptionDetail(FALSE, main, companion, option, &type, &detail) == DDD_OK)
          DDD_ReleaseRecord(detail);
        DDD_ReleaseRecord(option);
      }
    }
  }
  if (r->wType == DDD_REC_IMAGE) {
    WORD width = 0, height = 0;
    BYTE* data = nullptr;
    if (DDD_GetImageData(main, companion, r, &width, &height, &data) == DDD_OK) DDD_FreeMemory(data);
  }
}

}  // namespace

unsigned DddWalkEverything(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  unsigned read = 0;
  WalkProperties(pMain);
  if (pCompanion != nullptr && pCompanion->open) WalkProperties(pCompanion);
  DddHeaderRecord* header = nullptr;
  if (DDD_ReadHeaderRecord(pMain, &header) == DDD_OK) {
    ModelRecord* r = &header->head;
    DDD_FreeRecord(&r, DDD_REC_HEADER);
  }
  for (WORD id : {1, 40}) {
    WORD first = 0, second = 0;
    DDD_FreeMemory(DDD_GetRawDataByProperty(pMain, pCompanion, id, &first, &second));
  }
  for (WORD type = 1; type <= 24; ++type) {
    const WORD count = DDD_GetRecordCount(pMain, type);
    for (WORD i = 1; i <= count + 1 && i < 512; ++i) {
      for (BOOL full : {FALSE, TRUE}) {
        ModelRecord* r = nullptr;
        if (DDD_ReadRecordByIndex(full, pMain, pCompanion, type, i, &r) != DDD_OK) continue;
        // Light and full reads count separately, so a record readable both ways adds 2. The second
        // read by id below adds nothing.
        ++read;
        WalkRecord(pMain, pCompanion, r);
        ModelRecord* again = nullptr;
        if (DDD_ReadRecord(full, pMain, pCompanion, type, r->wId, 0, &again) == DDD_OK)
          DDD_ReleaseRecord(again);
        DDD_ReleaseRecord(r);
      }
    }
  }
  return read;
}
