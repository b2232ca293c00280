// The section index of a main file: for each record type, the entries of its
// section in file order and their order by identifier. Every record lookup
// used to read the section directory and walk the section entry by entry;
// with the index it is a binary search (by identifier) or one step (by
// position). The answers are those of the walk, damaged files included.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"

struct DddIndexEntry {
  WORD wId;
  BYTE bFile;
  DWORD dwOffset;
};

struct DddIndexedSection {
  WORD wStatus;      // of locating the section and reading its count
  WORD wCount;       // the stored count
  WORD wReadable;    // complete entries before the file ends
  DWORD dwEntries;   // position of the first entry in the main file
  DddIndexEntry* pEntries;  // wReadable entries in file order
  WORD* pById;              // positions into pEntries by identifier, then file order
};

struct DddRecordIndex {
  DddIndexedSection sections[DDD_SECTION_COUNT];
};

namespace {

// The place of a record type in the section order; DDD_SECTION_COUNT for none.
DWORD SectionSlot(WORD wType) {
  DWORD slot = 0;
  while (slot < DDD_SECTION_COUNT && DDD_SECTION_ORDER[slot] != wType) ++slot;
  return slot;
}

void FreeSections(DddRecordIndex* index) {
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

BOOL DddLookupIndexedRecord(ModelDatabase* pMain, WORD wType, BOOL fById, WORD wKey, WORD* pwStatus,
                            BYTE* pbFile, DWORD* pdwOffset) {
  const DddRecordIndex* index = pMain->recordIndex;
  if (index == nullptr) return FALSE;
  const DWORD slot = SectionSlot(wType);
  if (slot == DDD_SECTION_COUNT) {
    *pwStatus = DDD_NOT_FOUND;
    return TRUE;
  }
  const DddIndexedSection& section = index->sections[slot];
  if (section.wStatus != DDD_OK) {
    *pwStatus = section.wStatus;
    return TRUE;
  }
  // Where a walk stops: past the entry it took, or at the first entry it could not read.
  auto stopAt = [&](DWORD entries) { pMain->position = section.dwEntries + entries * DDD_INDEX_ENTRY_SIZE; };
  DWORD found = 0;
  if (fById) {
    const WORD* byId = section.pById;
    const WORD* first = std::lower_bound(byId, byId + section.wReadable, wKey,
                                         [&](WORD at, WORD key) { return section.pEntries[at].wId < key; });
    if (first == byId + section.wReadable || section.pEntries[*first].wId != wKey) {
      // A walk reads every entry; one cut short ends it with an error.
      *pwStatus = section.wReadable < section.wCount ? DDD_ERROR : DDD_NOT_FOUND;
      stopAt(section.wReadable);
      return TRUE;
    }
    found = *first;
  } else {
    if (wKey > section.wCount) {
      *pwStatus = DDD_NOT_FOUND;
      stopAt(0);
      return TRUE;
    }
    if (wKey > section.wReadable) {
      *pwStatus = DDD_ERROR;
      return TRUE;
    }
    found = wKey - 1u;
  }
  stopAt(found + 1);
  *pbFile = section.pEntries[found].bFile;
  *pdwOffset = section.pEntries[found].dwOffset;
  *pwStatus = DDD_OK;
  return TRUE;
}
