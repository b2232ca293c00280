// The setting identifier table, written once as runs of settings and expanded at
// compile time into the rows of the wide-character and the ANSI layout.
#include "settings_ids.h"

#include <array>
#include <cstddef>

#include "settings_id_runs.h"

// The table's offsets in block 0 are those of the device mode and of the two
// font records inside the private part.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76 && offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96 && offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(sizeof(LOGFONTW) == DMA_FONT_RECORD_SIZE);
static_assert(offsetof(LOGFONTW, lfWidth) == 4 && offsetof(LOGFONTW, lfEscapement) == 8);
static_assert(offsetof(LOGFONTW, lfOrientation) == 12 && offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfItalic) == 20 && offsetof(LOGFONTW, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

namespace {

constexpr std::size_t CountRows(std::size_t range) {
  std::size_t n = 0;
  for (const SetIdRun& run : kSetIdRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      if (id >= kSetIdRanges[range].first && id <= kSetIdRanges[range].last) ++n;
    }
  }
  return n;
}

// The rows of one range in identifier order, ended by the identifier-0 row.
template <std::size_t Range, bool Ansi>
constexpr std::array<DmaIdEntry, CountRows(Range) + 1> BuildRows() {
  std::array<DmaIdEntry, CountRows(Range) + 1> rows{};
  std::size_t n = 0;
  for (const SetIdRun& run : kSetIdRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      if (id < kSetIdRanges[Range].first || id > kSetIdRanges[Range].last) continue;
      const unsigned index = id - run.first;
      DmaIdEntry& row = rows[n++];
      row.wId = static_cast<WORD>(id);
      row.wType = run.type;
      row.wReportedType = run.reported;
      row.uOffset = Ansi ? run.ansiOffset + index * run.ansiStep : run.offset + index * run.step;
      row.dwCapacity = Ansi ? run.ansiCapacity : run.capacity;
    }
  }
  return rows;
}

constexpr bool RunsAreOrderedAndConsistent() {
  unsigned previous = 0;
  for (const SetIdRun& run : kSetIdRuns) {
    if (run.first > run.last || run.first <= previous) return false;
    // A run with several identifiers and no step is a flag run sharing one word.
    if (run.first != run.last && run.step == 0 && !SETID_IsFlagRangeId(run.first)) return false;
    // Text fields carry a capacity, fonts the record size, nothing else does.
    const bool sized = run.type == DMA_TYPE_TEXT || run.type == DMA_TYPE_FONT;
    if (sized != (run.capacity != 0) || sized != (run.ansiCapacity != 0)) return false;
    previous = run.last;
  }
  return true;
}
static_assert(RunsAreOrderedAndConsistent());

constexpr bool RunBlocksMatchRanges() {
  for (const SetIdRun& run : kSetIdRuns) {
    bool found = false;
    for (const SetIdRangeBounds& range : kSetIdRanges) {
      if (run.first >= range.first && run.last <= range.last) {
        if (found || range.block != run.block) return false;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}
static_assert(RunBlocksMatchRanges(), "every run lies inside exactly one range of its own block");

// Bytes a setting occupies in its block: the field, or the whole flag word.
constexpr unsigned FieldBytes(const SetIdRun& run, bool ansi) {
  switch (run.type) {
    case DMA_TYPE_FLAG:
      return (ansi && !SETID_IsFlagRangeId(run.first)) ? 2 : 4;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      return 2;
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
      return 4;
    case DMA_TYPE_INT:
      return ansi ? 2 : 4;
    case DMA_TYPE_BYTE:
      return 1;
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      return ansi ? run.ansiCapacity : run.capacity;
    default:
      return 0;
  }
}

// The end of the last field of a block in one layout.
constexpr unsigned BlockEnd(unsigned block, bool ansi) {
  unsigned end = 0;
  for (const SetIdRun& run : kSetIdRuns) {
    if (run.block != block) continue;
    const unsigned count = run.last - run.first;
    const unsigned last = ansi ? run.ansiOffset + count * run.ansiStep : run.offset + count * run.step;
    const unsigned fieldEnd = last + FieldBytes(run, ansi);
    if (fieldEnd > end) end = fieldEnd;
  }
  return end;
}
static_assert(BlockEnd(0, false) <= DMA_DEVMODE_SIZE);
static_assert(BlockEnd(1, false) <= DMA_EXTENSION_SIZE);
static_assert(BlockEnd(2, false) <= DMA_PRINTER_SETTINGS_SIZE);
static_assert(BlockEnd(0, true) == 935 && BlockEnd(1, true) == 1974 && BlockEnd(2, true) == 2963);

constexpr std::size_t CountAllRows() {
  std::size_t n = 0;
  for (std::size_t r = 0; r < DMA_ID_RANGE_COUNT; ++r) n += CountRows(r);
  return n;
}
static_assert(CountAllRows() == DMA_ID_SETTING_COUNT);
static_assert(CountRows(0) == 45 && CountRows(1) == 46 && CountRows(2) == 47 && CountRows(3) == 28);
static_assert(CountRows(4) == 23 && CountRows(5) == 96 && CountRows(6) == 73 && CountRows(7) == 80);
static_assert(CountRows(8) == 32 && CountRows(9) == 74 && CountRows(10) == 294 && CountRows(11) == 25);

#define KEST_ID_ROWS(r)                            \
  constexpr auto kWide##r = BuildRows<r, false>(); \
  constexpr auto kAnsi##r = BuildRows<r, true>();
KEST_ID_ROWS(0)
KEST_ID_ROWS(1)
KEST_ID_ROWS(2)
KEST_ID_ROWS(3)
KEST_ID_ROWS(4)
KEST_ID_ROWS(5)
KEST_ID_ROWS(6)
KEST_ID_ROWS(7)
KEST_ID_ROWS(8)
KEST_ID_ROWS(9)
KEST_ID_ROWS(10)
KEST_ID_ROWS(11)
#undef KEST_ID_ROWS

}  // namespace

#define KEST_RANGE(r, rows) \
  { kSetIdRanges[r].block, kSetIdRanges[r].first, kSetIdRanges[r].last, rows##r.data() }

const DmaIdRange g_DmaIdRanges[DMA_ID_RANGE_COUNT + 1] = {
    KEST_RANGE(0, kWide), KEST_RANGE(1, kWide), KEST_RANGE(2, kWide),  KEST_RANGE(3, kWide),
    KEST_RANGE(4, kWide), KEST_RANGE(5, kWide), KEST_RANGE(6, kWide),  KEST_RANGE(7, kWide),
    KEST_RANGE(8, kWide), KEST_RANGE(9, kWide), KEST_RANGE(10, kWide), KEST_RANGE(11, kWide),
    {0, 0, 0, nullptr},
};

const DmaIdRange g_DmaIdRangesAnsi[DMA_ID_RANGE_COUNT + 1] = {
    KEST_RANGE(0, kAnsi), KEST_RANGE(1, kAnsi), KEST_RANGE(2, kAnsi),  KEST_RANGE(3, kAnsi),
    KEST_RANGE(4, kAnsi), KEST_RANGE(5, kAnsi), KEST_RANGE(6, kAnsi),  KEST_RANGE(7, kAnsi),
    KEST_RANGE(8, kAnsi), KEST_RANGE(9, kAnsi), KEST_RANGE(10, kAnsi), KEST_RANGE(11, kAnsi),
    {0, 0, 0, nullptr},
};

#undef KEST_RANGE

namespace {

// Every identifier's place in the two package tables, which share ranges and
// row order: the enclosing range plus one (0: none) and the row within it
// (kIdWithoutRow: the range has no such row). Settings are read thousands of times per
// job, so a lookup is one load instead of a walk over the ranges and rows.
constexpr WORD kIdWithoutRow = 0xFFFF;

struct IdPlace {
  BYTE range;
  WORD row;
};

constexpr WORD kLastTableId = SETID_LAST_RANGE_ID;

constexpr std::array<IdPlace, kLastTableId + 1u> BuildIdPlaces() {
  std::array<IdPlace, kLastTableId + 1u> places{};
  for (std::size_t r = DMA_ID_RANGE_COUNT; r-- > 0;) {
    // Walked backwards so that the first range enclosing an identifier wins.
    for (unsigned id = kSetIdRanges[r].first; id <= kSetIdRanges[r].last; ++id) {
      places[id] = IdPlace{static_cast<BYTE>(r + 1), kIdWithoutRow};
    }
  }
  std::array<WORD, DMA_ID_RANGE_COUNT> rowsSoFar{};
  for (const SetIdRun& run : kSetIdRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      IdPlace& place = places[id];
      if (place.range != 0) place.row = rowsSoFar[place.range - 1u]++;
    }
  }
  return places;
}
constexpr auto kIdPlaces = BuildIdPlaces();

// The index agrees with the rows the tables were expanded into.
constexpr bool IdPlacesMatchRows() {
  // Each range's row count once: counting per identifier made the check
  // quadratic, past clang's constant-evaluation step limit.
  std::array<std::size_t, DMA_ID_RANGE_COUNT> rowCounts{};
  for (std::size_t range = 0; range < DMA_ID_RANGE_COUNT; ++range) rowCounts[range] = CountRows(range);
  std::size_t found = 0;
  for (unsigned id = 0; id <= kLastTableId; ++id) {
    const IdPlace& place = kIdPlaces[id];
    if (place.range == 0 || place.row == kIdWithoutRow) continue;
    if (place.row >= rowCounts[place.range - 1u]) return false;
    ++found;
  }
  return found == DMA_ID_SETTING_COUNT;
}
static_assert(IdPlacesMatchRows());

// The walk any other table is looked up by.
WORD FindByWalk(const DmaIdRange* pTable, WORD wId, const DmaIdEntry** ppEntry, WORD* pwBlock) {
  for (const DmaIdRange* range = pTable; range->pEntries != nullptr; ++range) {
    if (wId < range->wFirst || wId > range->wLast) continue;
    if (pwBlock != nullptr) *pwBlock = range->wBlock;
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      if (row->wId == wId) {
        if (ppEntry != nullptr) *ppEntry = row;
        return 0;
      }
    }
    return 16;
  }
  return 1;
}

}  // namespace

WORD SETID_FindSetting(const DmaIdRange* pTable, WORD wId, const DmaIdEntry** ppEntry, WORD* pwBlock) {
  if (pTable != g_DmaIdRanges && pTable != g_DmaIdRangesAnsi) return FindByWalk(pTable, wId, ppEntry, pwBlock);
  if (wId > kLastTableId || kIdPlaces[wId].range == 0) return 1;
  const IdPlace place = kIdPlaces[wId];
  const DmaIdRange& range = pTable[place.range - 1u];
  if (pwBlock != nullptr) *pwBlock = range.wBlock;
  if (place.row == kIdWithoutRow) return 16;
  if (ppEntry != nullptr) *ppEntry = &range.pEntries[place.row];
  return 0;
}
