// The section index of a main file: for each record type, the entries of its
// section in file order and their order by identifier. Every record lookup
// used to read the section directory and walk the section entry by entry;
// with the index it is a binary search (by identifier) or one step (by
// position). The answers are those of the walk, damaged files included.
// Feature and option records read through the index are also kept there
// once read (the choice for a value reads a feature and its options on every
// lookup), so that a later read of the same record costs no decoding.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"

struct DddIndexEntry {
  WORD wId;
  BYTE bFile;
  DWORD dwOffset;
};

// A record read once through the index, and where that read left its file.
struct DddKeptRecord {
  ModelDatabase* pDb;     // the file read; null while nothing is kept
  const BYTE* pData;      // that file's copy when the record was read
  ModelRecord* pRecord;   // the record read; null when the read failed
  DWORD dwEnd;            // the file's position after the read
  WORD wStatus;           // the read's status
  // A feature's options, each as kept (read light and full), made on the
  // first choice lookup of the feature.
  DddKeptChoice* pChoices[2];
  WORD wChoices;
};

struct DddIndexedSection {
  WORD wStatus;      // of locating the section and reading its count
  WORD wCount;       // the stored count
  WORD wReadable;    // complete entries before the file ends
  DWORD dwEntries;   // position of the first entry in the main file
  DddIndexEntry* pEntries;  // wReadable entries in file order
  WORD* pById;              // positions into pEntries by identifier, then file order
  DddKeptRecord* pKept[2];  // by read (light, full); made on first use, kept types only
};

struct DddRecordIndex {
  DddIndexedSection sections[DDD_SECTION_COUNT];
};

namespace {

// The place of each record type in the section order; DDD_SECTION_COUNT for none.
constexpr WORD kTypeSlotCount = 256;
constexpr auto kSectionSlots = [] {
  std::array<BYTE, kTypeSlotCount> slots{};
  for (BYTE& slot : slots) slot = static_cast<BYTE>(DDD_SECTION_COUNT);
  for (DWORD slot = 0; slot < DDD_SECTION_COUNT; ++slot) slots[DDD_SECTION_ORDER[slot]] = static_cast<BYTE>(slot);
  return slots;
}();
static_assert(DDD_SECTION_COUNT < 256);

DWORD SectionSlot(WORD wType) {
  return wType < kTypeSlotCount ? kSectionSlots[wType] : DDD_SECTION_COUNT;
}

void ForgetKept(DddRecordIndex* index) {
  for (DddIndexedSection& section : index->sections) {
    for (DddKeptRecord*& kept : section.pKept) {
      if (kept == nullptr) continue;
      for (WORD i = 0; i < section.wReadable; ++i) {
        if (kept[i].pRecord != nullptr) DDD_ReleaseRecord(kept[i].pRecord);
        for (DddKeptChoice* choices : kept[i].pChoices) DddFree(choices);
      }
      DddFree(kept);
      kept = nullptr;
    }
  }
}

void FreeSections(DddRecordIndex* index) {
  ForgetKept(index);
  for (DddIndexedSection& section : index->sections) {
    DddFree(section.pEntries);
    DddFree(section.pById);
  }
  DddFree(index);
}

// Reads one section's entries as a walk would meet them.
WORD IndexSection(ModelDatabase* pMain, WORD wType, DddIndexedSection* section) {
  section->wStatus = DddLocateSection(pMain, wType);
  if (section->wStatus == DDD_OK) section->wStatus = DddReadWord(pMain, &section->wCount);
  if (section->wStatus != DDD_OK) return DDD_OK;
  section->dwEntries = pMain->position;
  if (section->wCount == 0) return DDD_OK;
  const DWORD whole = DddBytesLeft(pMain) / DDD_INDEX_ENTRY_SIZE;
  section->wReadable = static_cast<WORD>(whole < section->wCount ? whole : section->wCount);
  if (section->wReadable == 0) return DDD_OK;
  section->pEntries = static_cast<DddIndexEntry*>(DddAlloc(sizeof(DddIndexEntry) * section->wReadable));
  section->pById = static_cast<WORD*>(DddAlloc(sizeof(WORD) * section->wReadable));
  if (section->pEntries == nullptr || section->pById == nullptr) return DDD_NO_MEMORY;
  const BYTE* bytes = DddPeek(pMain, static_cast<DWORD>(section->wReadable) * DDD_INDEX_ENTRY_SIZE);
  for (WORD i = 0; i < section->wReadable; ++i) {
    const BYTE* entry = bytes + static_cast<DWORD>(i) * DDD_INDEX_ENTRY_SIZE;
    section->pEntries[i] = DddIndexEntry{LE_ReadWord(entry + 1), entry[0], LE_ReadDword(entry + 3)};
    section->pById[i] = i;
  }
  const DddIndexEntry* entries = section->pEntries;
  std::stable_sort(section->pById, section->pById + section->wReadable,
                   [entries](WORD a, WORD b) { return entries[a].wId < entries[b].wId; });
  return DDD_OK;
}

}  // namespace

WORD DddBuildRecordIndex(ModelDatabase* pMain) {
  pMain->recordIndex = nullptr;
  auto* index = static_cast<DddRecordIndex*>(DddAlloc(sizeof(DddRecordIndex)));
  if (index == nullptr) return DDD_NO_MEMORY;
  const DWORD position = pMain->position;
  WORD status = DDD_OK;
  for (DWORD slot = 0; slot < DDD_SECTION_COUNT && status == DDD_OK; ++slot)
    status = IndexSection(pMain, DDD_SECTION_ORDER[slot], &index->sections[slot]);
  pMain->position = position;
  if (status != DDD_OK) {
    FreeSections(index);
    return status;
  }
  pMain->recordIndex = index;
  return DDD_OK;
}

void DddFreeRecordIndex(ModelDatabase* pMain) {
  if (pMain->recordIndex == nullptr) return;
  FreeSections(pMain->recordIndex);
  pMain->recordIndex = nullptr;
}

void DddForgetKeptRecords(ModelDatabase* pMain) {
  if (pMain != nullptr && pMain->recordIndex != nullptr) ForgetKept(pMain->recordIndex);
}

namespace {

// The first place in the identifier order whose entry's identifier is not
// below wKey (the end when there is none). Without branches on the
// comparisons: lookups of different identifiers follow different paths, which
// a predictor cannot learn.
const WORD* FirstWithId(const DddIndexedSection& section, WORD wKey) {
  const WORD* base = section.pById;
  DWORD length = section.wReadable;
  if (length == 0) return base;
  while (length > 1) {
    const DWORD half = length / 2;
    base = section.pEntries[base[half]].wId < wKey ? base + half : base;
    length -= half;
  }
  return base + (section.pEntries[*base].wId < wKey ? 1 : 0);
}

// Finds an index entry as DddLookupIndexedRecord answers it, also naming the
// section and the entry's place in it (when the status is DDD_OK).
void LookupEntry(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                 DddIndexedSection** ppSection, DWORD* pdwEntry) {
  DddRecordIndex* index = pMain->recordIndex;
  const DWORD slot = SectionSlot(wType);
  if (slot == DDD_SECTION_COUNT) {
    *pwStatus = DDD_NOT_FOUND;
    return;
  }
  DddIndexedSection& section = index->sections[slot];
  if (section.wStatus != DDD_OK) {
    *pwStatus = section.wStatus;
    return;
  }
  // Where a walk stops: past the entry it took, or at the first entry it could not read.
  auto stopAt = [&](DWORD entries) { pMain->position = section.dwEntries + entries * DDD_INDEX_ENTRY_SIZE; };
  DWORD found = 0;
  if (fById) {
    const WORD* byId = section.pById;
    const WORD* first = FirstWithId(section, wKey);
    if (first == byId + section.wReadable || section.pEntries[*first].wId != wKey) {
      // A walk reads every entry; one cut short ends it with an error.
      *pwStatus = section.wReadable < section.wCount ? DDD_ERROR : DDD_NOT_FOUND;
      stopAt(section.wReadable);
      return;
    }
    found = *first;
  } else {
    if (wKey > section.wCount) {
      *pwStatus = DDD_NOT_FOUND;
      stopAt(0);
      return;
    }
    if (wKey > section.wReadable) {
      *pwStatus = DDD_ERROR;
      return;
    }
    found = wKey - 1u;
  }
  stopAt(found + 1);
  *ppSection = &section;
  *pdwEntry = found;
  *pwStatus = DDD_OK;
}

BOOL IsReadable(const ModelDatabase* pDb) {
  return pDb != nullptr && pDb->open != 0 && pDb->data != nullptr;
}

BOOL IsKeptType(WORD wType) {
  return wType == DDD_REC_PRINTER_FEATURE || wType == DDD_REC_DOCUMENT_FEATURE ||
         wType == DDD_REC_PRINTER_OPTION || wType == DDD_REC_DOCUMENT_OPTION;
}

}  // namespace

BOOL DddLookupIndexedRecord(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                            BYTE* pbFile, DWORD* pdwOffset) {
  if (pMain->recordIndex == nullptr) return FALSE;
  DddIndexedSection* section = nullptr;
  DWORD entry = 0;
  LookupEntry(pMain, wType, fById, wKey, pwStatus, &section, &entry);
  if (*pwStatus == DDD_OK) {
    *pbFile = section->pEntries[entry].bFile;
    *pdwOffset = section->pEntries[entry].dwOffset;
  }
  return TRUE;
}

namespace {

// Reads a record through the index and keeps it, as DddReadKeptRecord
// describes; *ppSlot names where it is kept (null when the status came before
// any read: a lookup failure, an unreadable file, a failed seek, no memory).
BOOL ReadKept(BOOL fFull, const DddFiles& files, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
              DddKeptRecord** ppSlot) {
  *ppSlot = nullptr;
  if (!IsKeptType(wType) || files.main == nullptr || files.companion == nullptr ||
      files.main->recordIndex == nullptr)
    return FALSE;
  // The steps and statuses of locating a record (DddLocateRecord).
  if (!IsReadable(files.main) || (!fById && wKey == 0)) {
    *pwStatus = DDD_ERROR;
    return TRUE;
  }
  DddIndexedSection* section = nullptr;
  DWORD entry = 0;
  LookupEntry(files.main, wType, fById, wKey, pwStatus, &section, &entry);
  if (*pwStatus != DDD_OK) return TRUE;
  const DddIndexEntry& located = section->pEntries[entry];
  ModelDatabase* db = located.bFile == DDD_KIND_MAIN ? files.main : files.companion;
  if (!IsReadable(db)) {
    *pwStatus = DDD_ERROR;
    return TRUE;
  }
  DddKeptRecord*& kept = section->pKept[fFull ? 1 : 0];
  if (kept == nullptr) kept = static_cast<DddKeptRecord*>(DddAlloc(sizeof(DddKeptRecord) * section->wReadable));
  if (kept == nullptr) return FALSE;  // the caller reads it as the index would, unkept
  DddKeptRecord* slot = &kept[entry];
  if (slot->pDb != nullptr) {
    // Kept from another copy of the file: left alone (choices may point at it),
    // and this read is made unkept.
    if (slot->pDb != db || slot->pData != db->data) return FALSE;
    db->position = slot->dwEnd;
    *pwStatus = slot->wStatus;
    *ppSlot = slot;
    return TRUE;
  }
  // First read of the record.
  if (DddSeek(db, located.dwOffset) != DDD_OK) {
    *pwStatus = DDD_ERROR;
    return TRUE;
  }
  ModelRecord* record = nullptr;
  *pwStatus = DddReadRecordAt(fFull, files, db, wType, &record);
  if (record != nullptr) record->wSource = located.bFile;
  // Short of memory for the read, nothing is kept: the next read tries again.
  if (*pwStatus == DDD_NO_MEMORY) return TRUE;
  *slot = DddKeptRecord{db, db->data, record, db->position, *pwStatus, {nullptr, nullptr}, 0};
  *ppSlot = slot;
  return TRUE;
}

}  // namespace

BOOL DddReadKeptRecord(BOOL fFull, const DddFiles& files, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                       const ModelRecord** ppRecord) {
  DddKeptRecord* slot = nullptr;
  const BOOL handled = ReadKept(fFull, files, wType, fById, wKey, pwStatus, &slot);
  *ppRecord = slot != nullptr ? slot->pRecord : nullptr;
  return handled;
}

BOOL DddKeptChoices(BOOL fFull, const DddFiles& files, WORD wFeatureType, WORD wId, WORD* pwStatus,
                    const DddKeptChoice** ppChoices, WORD* pwCount) {
  *ppChoices = nullptr;
  *pwCount = 0;
  if (wFeatureType != DDD_REC_PRINTER_FEATURE && wFeatureType != DDD_REC_DOCUMENT_FEATURE) return FALSE;
  DddKeptRecord* feature = nullptr;
  if (!ReadKept(TRUE, files, wFeatureType, TRUE, wId, pwStatus, &feature)) return FALSE;
  if (*pwStatus != DDD_OK) return TRUE;
  DddKeptChoice*& choices = feature->pChoices[fFull ? 1 : 0];
  const auto* f = reinterpret_cast<const DddFeatureRecord*>(feature->pRecord);
  if (choices == nullptr && f->options.wCount != 0) {
    // Read every option once; where the files stand after the feature's read
    // is put back, as the lookup settles them itself.
    const DWORD mainAt = files.main->position;
    const DWORD companionAt = files.companion->position;
    auto* made = static_cast<DddKeptChoice*>(DddAlloc(sizeof(DddKeptChoice) * f->options.wCount));
    BOOL complete = made != nullptr;
    const WORD optionType =
        wFeatureType == DDD_REC_PRINTER_FEATURE ? DDD_REC_PRINTER_OPTION : DDD_REC_DOCUMENT_OPTION;
    for (WORD n = 0; complete && n < f->options.wCount; ++n) {
      DddKeptRecord* option = nullptr;
      WORD status = DDD_OK;
      // An option not found, unreadable or short of memory is left to the
      // lookup's own reads, which answer it as before.
      complete = ReadKept(fFull, files, optionType, FALSE, f->options.pCells[n].wFirst, &status, &option) &&
                 option != nullptr;
      if (complete) made[n] = DddKeptChoice{option->pRecord, option->wStatus, option->pDb, option->dwEnd,
                                            files.main->recordIndex->sections[SectionSlot(optionType)].dwEntries +
                                                (f->options.pCells[n].wFirst) * DDD_INDEX_ENTRY_SIZE};
    }
    files.main->position = mainAt;
    files.companion->position = companionAt;
    if (!complete) {
      DddFree(made);
      return FALSE;
    }
    choices = made;
    feature->wChoices = f->options.wCount;
  }
  *ppChoices = choices;
  *pwCount = feature->wChoices;
  return TRUE;
}

void DddSettleKeptChoice(const DddFiles& files, const DddKeptChoice* pChoice) {
  files.main->position = pChoice->dwMainAfter;
  pChoice->pDb->position = pChoice->dwEnd;
}
