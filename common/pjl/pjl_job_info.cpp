// The job-information record, its page table and the writer of its block.
#include "pjl/pjl_job_info.h"

#include <cstring>
#include <iterator>

namespace {

constexpr char kJobInfoPrefix[] = "@PJL COMMENT ZQJOBINFO ";
// JOBINFO_WriteBlock both counts and copies the prefix by JOBINFO_PREFIX_LENGTH, so a changed
// prefix with an old length would cut it or copy too much. The build stops here instead.
static_assert(sizeof(kJobInfoPrefix) - 1 == JOBINFO_PREFIX_LENGTH);

// These limits leave out the terminator: CopyJobInfoText writes one byte more, so the record
// fields need at least 65 and 16 bytes.
constexpr size_t kJobInfoVersionKeep = 64;
constexpr size_t kJobInfoSizeKeep = 15;

// --- value tables ---------------------------------------------------------

struct JobInfoTable {
  const char* const* ppTexts;
  INT cTexts;
};

// In this and the following tables the position of a text is the number kept in the record.
// Inserting or reordering texts therefore changes what existing callers print; new ones belong at
// the end.
constexpr const char* kPdlTexts[] = {"UNKNOWN", "MORAV", "POSTSCRIPT", "PCLXL"};
constexpr const char* kJobTypeTexts[] = {"PRINT", "QUORLIN", "INTERNETFAX", "FORMREGISTRATION"};
constexpr const char* kStoredJobTexts[] = {"IMMEDIATE", "SECURITY",  "PROOF",
                                           "DELAY",     "QUICKCOPY", "PERSONALBOX"};
constexpr const char* kDuplexTexts[] = {"SIMPLEX", "DUPLEX", "TUMBLE"};
constexpr const char* kBookletTexts[] = {"NOBOOKLET", "NONEDIVIDE", "AUTODIVIDE", "MANUALDIVIDE"};
constexpr const char* kOutTrayTexts[] = {"MAINTRAY", "SIDETRAY", "OUTBIN", "BOOKLETTRAY", "FOLDERTRAY"};
constexpr const char* kPageOrderTexts[] = {"1TON", "NTO1"};
constexpr const char* kStapleTexts[] = {"NOSTAPLE",    "TOPLEFT",    "TOPDUAL",    "TOPRIGHT", "RIGHTDUAL",
                                        "BOTTOMRIGHT", "BOTTOMDUAL", "BOTTOMLEFT", "LEFTDUAL", "SADDLE"};
constexpr const char* kPunchHoleTexts[] = {"NOPUNCH", "UNKNOWN", "TWO", "THREE", "FOUR"};
constexpr const char* kPunchPositionTexts[] = {"TOP", "LEFT", "RIGHT", "BOTTOM"};
constexpr const char* kFoldTexts[] = {"NOFOLD",          "BIFOLDINSIDE",   "BIFOLDOUTSIDE",
                                      "ZFOLDLEFT",       "ZFOLDRIGHT",     "TRIZFOLDINSIDE",
                                      "TRIZFOLDOUTSIDE", "TRICFOLDINSIDE", "TRICFOLDOUTSIDE"};
constexpr const char* kSlipSheetTexts[] = {"NOSLIPSHEET", "EMPTY", "COPY"};
constexpr const char* kTonerSaveTexts[] = {"OFF", "ON"};
constexpr const char* kPageModeTexts[] = {"UNKNOWN", "COLOR", "MONOCHROME", "EMPTY"};
constexpr const char* kOrientationTexts[] = {"UNKNOWN", "PORTRAIT", "LANDSCAPE", "REVPORTRAIT",
                                             "REVLANDSCAPE"};

// The count is deduced from the array, so a text added to a table widens the accepted range with
// no other edit.
template <size_t N>
constexpr JobInfoTable JobInfoTableOf(const char* const (&texts)[N]) {
  return {texts, static_cast<INT>(N)};
}

bool InJobInfoTable(const JobInfoTable& table, INT index) {
  return index >= 0 && index < table.cTexts;
}

// These three repeat positions in kPageModeTexts and kOutTrayTexts and must move with them.
constexpr INT kPageModeEmpty = 3;
constexpr INT kPageModeColor = 1;
constexpr INT kOutTrayBin = 2;

// --- line text ------------------------------------------------------------

// One line's text; a text that would not fit is cut (no line reaches it).
class JobInfoLine {
 public:
  // Only the count is reset. The text has no terminator, so readers must take Size() bytes from
  // Data() and not treat it as a C string.
  void Clear() { m_cb = 0; }
  void Text(const char* psz) {
    while (*psz != '\0' && m_cb < sizeof(m_ach)) m_ach[m_cb++] = *psz++;
  }
  void Unsigned(DWORD value) {
    // Ten digits hold the largest DWORD, 4294967295.
    char digits[10];
    size_t n = 0;
    // The digits come out lowest first and are copied back in reverse: 405 is stored as 5, 0, 4.
    // Testing after the first pass makes a value of 0 print as "0" rather than nothing.
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0 && m_cb < sizeof(m_ach)) m_ach[m_cb++] = digits[--n];
  }
  void Signed(INT value) {
    if (value < 0) {
      Text("-");
      // The negation is done unsigned because the lowest INT has no positive counterpart:
      // -2147483648 becomes 2147483648 here without overflow.
      Unsigned(0u - static_cast<DWORD>(value));
    } else {
      Unsigned(static_cast<DWORD>(value));
    }
  }
  const char* Data() const { return m_ach; }
  size_t Size() const { return m_cb; }

 private:
  char m_ach[192];
  size_t m_cb = 0;
};

// --- page table -----------------------------------------------------------

DWORD JobInfoChunksFor(DWORD cEntries) {
  // Rounds up, so one entry beyond a full chunk costs another chunk, and zero entries need none.
  return (cEntries + JOBINFO_CHUNK_ENTRIES - 1) / JOBINFO_CHUNK_ENTRIES;
}

JobInfoPage* NewJobInfoChunk(DWORD cEntries) {
  // GPTR gives fixed, zero-filled memory, so the handle is the pointer itself and can go to
  // GlobalFree directly.
  return static_cast<JobInfoPage*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cEntries) * sizeof(JobInfoPage)));
}

void FreeJobInfoTable(JobInfoPageTable* pTable) {
  if (pTable == nullptr) return;
  // The entries go first, since their addresses are in the chunk list. Only the first cChunks
  // descriptors are visited, so a chunk not yet counted there must be freed by whoever made it.
  for (DWORD i = 0; i < pTable->cChunks; ++i) GlobalFree(pTable->pChunks[i].pEntries);
  GlobalFree(pTable->pChunks);
  GlobalFree(pTable);
}

// Makes the chunk list hold cChunks descriptors; the new ones are zero.
bool ReserveJobInfoChunks(JobInfoPageTable* pTable, DWORD cChunks) {
  const SIZE_T cb = static_cast<SIZE_T>(cChunks) * sizeof(JobInfoPageChunk);
  // GMEM_MOVEABLE lets GlobalReAlloc move the fixed block when it cannot grow in place. If it
  // fails, the old list is untouched and still owned by the table; if it succeeds, earlier
  // pointers into the list may be stale.
  void* pNew = pTable->pChunks == nullptr ? GlobalAlloc(GPTR, cb)
                                          : GlobalReAlloc(pTable->pChunks, cb, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (pNew == nullptr) return false;
  pTable->pChunks = static_cast<JobInfoPageChunk*>(pNew);
  return true;
}

// Adds cEntries of room in new chunks of up to JOBINFO_CHUNK_ENTRIES after
// the last one; on failure nothing is added.
bool AppendJobInfoChunks(JobInfoPageTable* pTable, DWORD cEntries) {
  const DWORD cNew = JobInfoChunksFor(cEntries);
  if (cNew == 0) return true;
  if (!ReserveJobInfoChunks(pTable, pTable->cChunks + cNew)) return false;
  for (DWORD i = 0; i < cNew; ++i) {
    // Each chunk but the last of this call is full; the last takes the remainder. A request for
    // two full chunks and 5 entries makes three chunks, the third with room for 5.
    const DWORD cThis = cEntries - i * JOBINFO_CHUNK_ENTRIES < JOBINFO_CHUNK_ENTRIES
                            ? cEntries - i * JOBINFO_CHUNK_ENTRIES
                            : JOBINFO_CHUNK_ENTRIES;
    JobInfoPage* pEntries = NewJobInfoChunk(cThis);
    if (pEntries == nullptr) {
      // Only the chunks made by this call are undone. They are not counted in cChunks yet, so
      // FreeJobInfoTable would not find them. The longer list is kept, with its extra descriptors
      // zeroed again.
      for (DWORD j = 0; j < i; ++j) {
        GlobalFree(pTable->pChunks[pTable->cChunks + j].pEntries);
        pTable->pChunks[pTable->cChunks + j] = {};
      }
      return false;
    }
    pTable->pChunks[pTable->cChunks + i] = {pEntries, cThis, 0};
  }
  // The count is raised last, once every new descriptor is filled.
  pTable->cChunks += cNew;
  return true;
}

// Grows a full table by its growth step: the last chunk first (up to a full
// chunk), the rest in new chunks. All or nothing.
bool GrowJobInfoTable(JobInfoPageTable* pTable) {
  const DWORD cStep = pTable->cGrowth;
  // A growth step of 0 makes the capacity fixed. The second test keeps the capacity sum below from
  // wrapping.
  if (cStep == 0 || pTable->cCapacity > 0xFFFFFFFFu - cStep) return false;
  JobInfoPageChunk* pLast = pTable->cChunks > 0 ? &pTable->pChunks[pTable->cChunks - 1] : nullptr;
  DWORD cIntoLast = 0;
  if (pLast != nullptr) {
    // The last chunk has to be filled before another follows, because JobInfoPageAt finds pages by
    // plain division. If it lacks 10 entries and the step is 25, 10 go into it and 15 into a new
    // chunk.
    const DWORD cFree = JOBINFO_CHUNK_ENTRIES - pLast->cEntries;
    cIntoLast = cStep < cFree ? cStep : cFree;
  }
  const DWORD cFirstNew = pTable->cChunks;
  // New chunks are added before the last one is enlarged, since they can simply be freed again if
  // the second step fails.
  if (!AppendJobInfoChunks(pTable, cStep - cIntoLast)) return false;
  if (cIntoLast > 0) {
    pLast = &pTable->pChunks[cFirstNew - 1];  // the list may have moved
    const SIZE_T cbOld = static_cast<SIZE_T>(pLast->cEntries) * sizeof(JobInfoPage);
    const SIZE_T cbNew = cbOld + static_cast<SIZE_T>(cIntoLast) * sizeof(JobInfoPage);
    // The entries may move, so a JobInfoPage pointer must not be kept across JOBINFO_AddPage. The
    // added part is zero-filled.
    void* pNew = GlobalReAlloc(pLast->pEntries, cbNew, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // The old entries are still valid after a failed reallocation; dropping the new chunks returns
    // the table to its former state.
    if (pNew == nullptr) {
      for (DWORD i = cFirstNew; i < pTable->cChunks; ++i) {
        GlobalFree(pTable->pChunks[i].pEntries);
        pTable->pChunks[i] = {};
      }
      pTable->cChunks = cFirstNew;
      return false;
    }
    pLast->pEntries = static_cast<JobInfoPage*>(pNew);
    pLast->cEntries += cIntoLast;
  }
  pTable->cCapacity += cStep;
  return true;
}

// Page n (0-based) of the table; the caller has checked n < cUsed.
JobInfoPage* JobInfoPageAt(const JobInfoPageTable* pTable, DWORD iPage) {
  // Holds only while every chunk before the last has JOBINFO_CHUNK_ENTRIES entries, which
  // AppendJobInfoChunks and GrowJobInfoTable keep up.
  return &pTable->pChunks[iPage / JOBINFO_CHUNK_ENTRIES].pEntries[iPage % JOBINFO_CHUNK_ENTRIES];
}

JobInfoPage* SelectedJobInfoPage(JobInfoRecord* pRecord) {
  if (pRecord == nullptr) return nullptr;
  const JobInfoPageTable* pTable = pRecord->pPages;
  // The selection counts from 1, and 0 means that no page is selected, as in a new record.
  if (pTable->iSelected == 0 || pTable->iSelected > pTable->cUsed) return nullptr;
  return JobInfoPageAt(pTable, pTable->iSelected - 1);
}

// Marks the page line and one of its sub-fields present; the selected page,
// or null when none.
JobInfoPage* JobInfoPageField(JobInfoRecord* pRecord, INT iField) {
  JobInfoPage* pPage = SelectedJobInfoPage(pRecord);
  if (pPage != nullptr) {
    // Presence is kept for the whole record, not for each page. If only page 1 is given a mode,
    // page 2 also prints the sub-field, with its zeroed value: MODE[UNKNOWN].
    pRecord->aiPresent[JOBINFO_LINE_PAGEINFO] = 1;
    pRecord->aiPresent[iField] = 1;
  }
  return pPage;
}

// Copies at most cbKeep characters and then a terminator, so the destination needs cbKeep + 1
// bytes. A longer text is cut and a null source gives an empty one.
void CopyJobInfoText(char* pDest, size_t cbKeep, LPCSTR pszSource) {
  size_t n = 0;
  if (pszSource != nullptr) {
    while (n < cbKeep && pszSource[n] != '\0') ++n;
    std::memcpy(pDest, pszSource, n);
  }
  pDest[n] = '\0';
}

// Stores an i32 line value and marks the line present.
void SetJobInfoValue(JobInfoRecord* pRecord, INT JobInfoRecord::*pField, INT iLine, INT value) {
  // The value is stored as it comes; its range is tested only when the line text is built. The
  // line is marked present even for a value that will print no text.
  if (pRecord == nullptr) return;
  pRecord->*pField = value;
  pRecord->aiPresent[iLine] = 1;
}

// --- lines ----------------------------------------------------------------

// "KEY=TEXT" from a table, or an empty text outside it.
void TableLine(JobInfoLine& line, const char* pszKey, const JobInfoTable& table, INT index) {
  // The empty text does not drop the line: JOBINFO_WriteBlock still writes the prefix and the line
  // end for it.
  if (!InJobInfoTable(table, index)) return;
  line.Text(pszKey);
  line.Text(table.ppTexts[index]);
}

// "KEY=n" for a positive count, else an empty text.
void CountLine(JobInfoLine& line, const char* pszKey, INT value) {
  if (value <= 0) return;
  line.Text(pszKey);
  line.Signed(value);
}

// Unlike CountLine, this prints a zero, as in "LOGICALPAGES=0".
void UnsignedLine(JobInfoLine& line, const char* pszKey, DWORD value) {
  line.Text(pszKey);
  line.Unsigned(value);
}

// The PAGEINFO line of one page: its sub-fields in order, ":" before each
// but the first. Answers whether the SIZE sub-field was written.
bool PageInfoLine(JobInfoLine& line, const JobInfoRecord& record, const JobInfoPage& page) {
  const INT* present = record.aiPresent;
  bool first = true;
  // Called before a value's range is tested, so a value outside its table leaves an empty place
  // between colons: size A4, a mode of 9 and tray 1 give "PAGEINFO=SIZE[A4]::INTRAY[1]".
  auto field = [&]() {
    if (!first) line.Text(":");
    first = false;
  };
  line.Text("PAGEINFO=");
  // A page whose size was left empty prints no SIZE even though the record marks the field
  // present. The writer uses this answer to flag the block as incomplete.
  const bool withSize = present[JOBINFO_FIELD_SIZE] != 0 && page.szSize[0] != '\0';
  if (withSize) {
    field();
    line.Text("SIZE[");
    line.Text(page.szSize);
    line.Text("]");
  }
  if (present[JOBINFO_FIELD_MODE] != 0) {
    field();
    if (InJobInfoTable(JobInfoTableOf(kPageModeTexts), page.iMode)) {
      line.Text("MODE[");
      line.Text(kPageModeTexts[page.iMode]);
      line.Text("]");
    }
    // COLORS depends on MODE: it is considered only when the mode field is present and this page
    // is in colour. A negative number leaves just the separator.
    if (present[JOBINFO_FIELD_COLORS] != 0 && page.iMode == kPageModeColor) {
      field();
      if (page.iColors >= 0) {
        line.Text("COLORS[");
        line.Signed(page.iColors);
        line.Text("]");
      }
    }
  }
  if (present[JOBINFO_FIELD_INTRAY] != 0) {
    field();
    line.Text("INTRAY[");
    line.Unsigned(page.dwInTray);
    line.Text("]");
  }
  if (present[JOBINFO_FIELD_DUPLEX] != 0) {
    field();
    if (InJobInfoTable(JobInfoTableOf(kDuplexTexts), page.iDuplex)) {
      line.Text("DUPLEX[");
      line.Text(kDuplexTexts[page.iDuplex]);
      line.Text("]");
    }
  }
  if (present[JOBINFO_FIELD_ORIENTATION] != 0) {
    field();
    if (InJobInfoTable(JobInfoTableOf(kOrientationTexts), page.iOrientation)) {
      line.Text("ORIENTATION[");
      line.Text(kOrientationTexts[page.iOrientation]);
      line.Text("]");
    }
  }
  if (present[JOBINFO_FIELD_POS] != 0) {
    field();
    line.Text("POS[");
    line.Unsigned(page.dwPos);
    line.Text("]");
  }
  return withSize;
}

// The text of one job-wide line (every line but the page lines).
void JobInfoLineText(JobInfoLine& line, const JobInfoRecord& r, INT iLine) {
  switch (iLine) {
    case JOBINFO_LINE_VERSION:
      line.Text("VERSION=1.1.0");
      break;
    case JOBINFO_LINE_BEGIN:
      line.Text("BEGIN");
      break;
    case JOBINFO_LINE_PDLTYPE:
      // The version is printed even when empty. Kind 3 with version "2.0" gives
      // "PDLTYPE=PDL[PCLXL]:VERSION[2.0]".
      if (InJobInfoTable(JobInfoTableOf(kPdlTexts), r.iPdlKind)) {
        line.Text("PDLTYPE=PDL[");
        line.Text(kPdlTexts[r.iPdlKind]);
        line.Text("]:VERSION[");
        line.Text(r.szPdlVersion);
        line.Text("]");
      }
      break;
    case JOBINFO_LINE_JOBTYPE:
      TableLine(line, "JOBTYPE=", JobInfoTableOf(kJobTypeTexts), r.iJobType);
      break;
    case JOBINFO_LINE_STOREDJOBTYPE:
      TableLine(line, "STOREDJOBTYPE=", JobInfoTableOf(kStoredJobTexts), r.iStoredJobType);
      break;
    case JOBINFO_LINE_JOBCOPIES:
      CountLine(line, "JOBCOPIES=", r.iJobCopies);
      break;
    case JOBINFO_LINE_PAGECOPIES:
      CountLine(line, "PAGECOPIES=", r.iPageCopies);
      break;
    case JOBINFO_LINE_DUPLEXTYPE:
      TableLine(line, "DUPLEXTYPE=", JobInfoTableOf(kDuplexTexts), r.iDuplexType);
      break;
    case JOBINFO_LINE_NUP:
      CountLine(line, "NUP=", r.iNup);
      break;
    case JOBINFO_LINE_POSTER:
      CountLine(line, "POSTER=", r.iPoster);
      break;
    case JOBINFO_LINE_BOOKLETTYPE: {
      // Dividing booklets name their threshold and need one.
      const bool divides = r.iBookletType == 2 || r.iBookletType == 3;
      if (divides && r.iBookletThreshold <= 0) break;
      TableLine(line, "BOOKLETTYPE=TYPE[", JobInfoTableOf(kBookletTexts), r.iBookletType);
      // TableLine writes nothing for an unknown type, so the closing bracket has to be held back
      // too. Type 2 with threshold 40 gives "BOOKLETTYPE=TYPE[AUTODIVIDE]:THRESHOLD[40]".
      if (!InJobInfoTable(JobInfoTableOf(kBookletTexts), r.iBookletType)) break;
      line.Text("]");
      if (divides) {
        line.Text(":THRESHOLD[");
        line.Signed(r.iBookletThreshold);
        line.Text("]");
      }
      break;
    }
    case JOBINFO_LINE_OUTTRAY:
      // The bin number is part of the name, as in "OUTTRAY=OUTBIN3", so without a positive number
      // the text stays empty.
      if (r.iOutTray == kOutTrayBin && r.iOutBin <= 0) break;
      TableLine(line, "OUTTRAY=", JobInfoTableOf(kOutTrayTexts), r.iOutTray);
      if (r.iOutTray == kOutTrayBin) line.Signed(r.iOutBin);
      break;
    case JOBINFO_LINE_PAGEORDER:
      TableLine(line, "PAGEORDER=", JobInfoTableOf(kPageOrderTexts), r.iPageOrder);
      break;
    case JOBINFO_LINE_STAPLE:
      TableLine(line, "STAPLE=", JobInfoTableOf(kStapleTexts), r.iStaple);
      break;
    case JOBINFO_LINE_PUNCH:
      // Without holes there is no position to name or check.
      if (!InJobInfoTable(JobInfoTableOf(kPunchHoleTexts), r.iPunchHoles)) break;
      // Both parts are tested before anything is written, so a bad position leaves no
      // half-finished text. Holes 2 at position 1 give "PUNCH=HOLES[TWO]:POSITION[LEFT]", and
      // holes 0 give "PUNCH=HOLES[NOPUNCH]".
      if (r.iPunchHoles != 0 && !InJobInfoTable(JobInfoTableOf(kPunchPositionTexts), r.iPunchPosition)) break;
      line.Text("PUNCH=HOLES[");
      line.Text(kPunchHoleTexts[r.iPunchHoles]);
      line.Text("]");
      if (r.iPunchHoles != 0) {
        line.Text(":POSITION[");
        line.Text(kPunchPositionTexts[r.iPunchPosition]);
        line.Text("]");
      }
      break;
    case JOBINFO_LINE_FOLD:
      TableLine(line, "FOLD=", JobInfoTableOf(kFoldTexts), r.iFold);
      break;
    case JOBINFO_LINE_SLIPSHEET:
      TableLine(line, "SLIPSHEET=", JobInfoTableOf(kSlipSheetTexts), r.iSlipSheet);
      break;
    case JOBINFO_LINE_TONERSAVE:
      TableLine(line, "TONERSAVE=", JobInfoTableOf(kTonerSaveTexts), r.iTonerSave);
      break;
    case JOBINFO_LINE_PHYSICALPAGES:
      UnsignedLine(line, "PHYSICALPAGES=", r.dwPhysicalPages);
      break;
    case JOBINFO_LINE_LOGICALPAGES:
      UnsignedLine(line, "LOGICALPAGES=", r.dwLogicalPages);
      break;
    case JOBINFO_LINE_ESTIMATEDSHEETS:
      UnsignedLine(line, "ESTIMATEDSHEETS=", r.dwEstimatedSheets);
      break;
    case JOBINFO_LINE_PAGEINFOBEGIN:
      line.Text("PAGEINFOBEGIN");
      break;
    case JOBINFO_LINE_PAGEINFOEND:
      line.Text("PAGEINFOEND");
      break;
    case JOBINFO_LINE_END:
      line.Text("END");
      break;
    default:
      break;
  }
}

// The first write's step: required lines by job type, the page counts and
// the lines that frame the pages.
void PrepareJobInfoWrite(JobInfoRecord* r) {
  static constexpr INT kRequiredPrint[] = {JOBINFO_LINE_PDLTYPE,   JOBINFO_LINE_JOBTYPE,
                                           JOBINFO_LINE_JOBCOPIES, JOBINFO_LINE_PAGECOPIES,
                                           JOBINFO_LINE_PAGEINFO,  JOBINFO_FIELD_SIZE};
  static constexpr INT kRequiredOther[] = {JOBINFO_LINE_PDLTYPE, JOBINFO_LINE_JOBTYPE, JOBINFO_LINE_PAGEINFO,
                                           JOBINFO_FIELD_SIZE};
  // A job type outside the table skips this check altogether. Type 0 also requires both copy
  // counts; the other types do not.
  if (InJobInfoTable(JobInfoTableOf(kJobTypeTexts), r->iJobType)) {
    const INT* pFirst = r->iJobType == 0 ? kRequiredPrint : kRequiredOther;
    const size_t count = r->iJobType == 0 ? std::size(kRequiredPrint) : std::size(kRequiredOther);
    for (size_t i = 0; i < count; ++i) {
      // A missing line is only reported through the flag; the block is still written without it.
      // Nothing in the writer clears the bit again.
      if (r->aiPresent[pFirst[i]] == 0) r->dwIncomplete |= JOBINFO_INCOMPLETE_REQUIRED;
    }
  }
  const JobInfoPageTable* pTable = r->pPages;
  DWORD cPhysical = 0;
  for (DWORD c = 0; c < pTable->cChunks; ++c) {
    const JobInfoPageChunk& chunk = pTable->pChunks[c];
    // Walks the used entries chunk by chunk and leaves out EMPTY pages. Three pages with modes 1,
    // 3 and 0 count as 2, since a page with no mode set is still physical.
    for (DWORD i = 0; i < chunk.cUsed; ++i) {
      if (chunk.pEntries[i].iMode != kPageModeEmpty) ++cPhysical;
    }
  }
  // aiPresent also holds the writer's own state: the page total and the page to write next. The
  // total is fixed here, so pages added between two partial writes do not join the block.
  r->aiPresent[JOBINFO_STATE_PAGE_COUNT] = static_cast<INT>(pTable->cUsed);
  r->dwPhysicalPages = cPhysical;
  // With no pages, neither the physical count nor the two framing lines are marked present.
  if (pTable->cUsed > 0) {
    r->aiPresent[JOBINFO_LINE_PHYSICALPAGES] = 1;
    r->aiPresent[JOBINFO_LINE_PAGEINFOBEGIN] = 1;
    r->aiPresent[JOBINFO_LINE_PAGEINFOEND] = 1;
  }
  r->iNextLine = JOBINFO_LINE_VERSION;
  r->aiPresent[JOBINFO_STATE_PAGE] = 1;
}

void HandOutJobInfoState(const JobInfoRecord* r, DWORD more, DWORD* pMore, WORD* pIncomplete) {
  if (pMore != nullptr) *pMore = more;
  // Only the low 16 bits of the flags reach the caller.
  if (pIncomplete != nullptr) *pIncomplete = static_cast<WORD>(r->dwIncomplete);
}

}  // namespace

JobInfoRecord* JOBINFO_Create(DWORD cPageCapacity, DWORD cGrowth) {
  auto* pRecord = static_cast<JobInfoRecord*>(GlobalAlloc(GPTR, sizeof(JobInfoRecord)));
  if (pRecord == nullptr) return nullptr;
  auto* pTable = static_cast<JobInfoPageTable*>(GlobalAlloc(GPTR, sizeof(JobInfoPageTable)));
  // A capacity of 0 makes no chunks, so the first JOBINFO_AddPage has to grow the table. On
  // failure FreeJobInfoTable accepts a null table as well as one without chunks.
  if (pTable == nullptr || !AppendJobInfoChunks(pTable, cPageCapacity)) {
    FreeJobInfoTable(pTable);
    GlobalFree(pRecord);
    return nullptr;
  }
  pTable->cCapacity = cPageCapacity;
  pTable->cGrowth = cGrowth;
  pRecord->pPages = pTable;
  // The record starts zeroed, with cbLineEnd at 0, so without this call the lines would run
  // together. The default is a bare line feed.
  JOBINFO_SetLineEnd(pRecord, 0);
  // These three lines need no setter and frame every block, even one with nothing else set.
  pRecord->aiPresent[JOBINFO_LINE_VERSION] = 1;
  pRecord->aiPresent[JOBINFO_LINE_BEGIN] = 1;
  pRecord->aiPresent[JOBINFO_LINE_END] = 1;
  return pRecord;
}

void JOBINFO_Free(JobInfoRecord* pRecord) {
  if (pRecord == nullptr) return;
  FreeJobInfoTable(pRecord->pPages);
  GlobalFree(pRecord);
}

void JOBINFO_SetLineEnd(JobInfoRecord* pRecord, INT bCrLf) {
  if (pRecord == nullptr) return;
  if (bCrLf != 0) {
    pRecord->achLineEnd[0] = '\r';
    pRecord->achLineEnd[1] = '\n';
    pRecord->cbLineEnd = 2;
  } else {
    pRecord->achLineEnd[0] = '\n';
    pRecord->achLineEnd[1] = '\0';
    // The length decides what is written, so the zero in the second place does not reach the
    // output.
    pRecord->cbLineEnd = 1;
  }
}

void JOBINFO_SetPdl(JobInfoRecord* pRecord, INT iKind, LPCSTR pszVersion) {
  if (pRecord == nullptr) return;
  CopyJobInfoText(pRecord->szPdlVersion, kJobInfoVersionKeep, pszVersion);
  SetJobInfoValue(pRecord, &JobInfoRecord::iPdlKind, JOBINFO_LINE_PDLTYPE, iKind);
}

void JOBINFO_SetJobType(JobInfoRecord* pRecord, INT iJobType) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iJobType, JOBINFO_LINE_JOBTYPE, iJobType);
}
void JOBINFO_SetStoredJobType(JobInfoRecord* pRecord, INT iStoredJobType) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iStoredJobType, JOBINFO_LINE_STOREDJOBTYPE, iStoredJobType);
}
void JOBINFO_SetJobCopies(JobInfoRecord* pRecord, INT iCopies) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iJobCopies, JOBINFO_LINE_JOBCOPIES, iCopies);
}
void JOBINFO_SetPageCopies(JobInfoRecord* pRecord, INT iCopies) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iPageCopies, JOBINFO_LINE_PAGECOPIES, iCopies);
}
void JOBINFO_SetDuplexType(JobInfoRecord* pRecord, INT iDuplexType) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iDuplexType, JOBINFO_LINE_DUPLEXTYPE, iDuplexType);
}
void JOBINFO_SetNup(JobInfoRecord* pRecord, INT iNup) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iNup, JOBINFO_LINE_NUP, iNup);
}
void JOBINFO_SetPoster(JobInfoRecord* pRecord, INT iPoster) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iPoster, JOBINFO_LINE_POSTER, iPoster);
}
void JOBINFO_SetBooklet(JobInfoRecord* pRecord, INT iType, INT iThreshold) {
  if (pRecord == nullptr) return;
  // Stored for every type, but printed only for types 2 and 3.
  pRecord->iBookletThreshold = iThreshold;
  SetJobInfoValue(pRecord, &JobInfoRecord::iBookletType, JOBINFO_LINE_BOOKLETTYPE, iType);
}
void JOBINFO_SetPageOrder(JobInfoRecord* pRecord, INT iPageOrder) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iPageOrder, JOBINFO_LINE_PAGEORDER, iPageOrder);
}
void JOBINFO_SetSlipSheet(JobInfoRecord* pRecord, INT iSlipSheet) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iSlipSheet, JOBINFO_LINE_SLIPSHEET, iSlipSheet);
}
void JOBINFO_SetTonerSave(JobInfoRecord* pRecord, INT iTonerSave) {
  SetJobInfoValue(pRecord, &JobInfoRecord::iTonerSave, JOBINFO_LINE_TONERSAVE, iTonerSave);
}
void JOBINFO_SetLogicalPages(JobInfoRecord* pRecord, DWORD cPages) {
  if (pRecord == nullptr) return;
  pRecord->dwLogicalPages = cPages;
  pRecord->aiPresent[JOBINFO_LINE_LOGICALPAGES] = 1;
}
void JOBINFO_SetEstimatedSheets(JobInfoRecord* pRecord, DWORD cSheets) {
  if (pRecord == nullptr) return;
  pRecord->dwEstimatedSheets = cSheets;
  pRecord->aiPresent[JOBINFO_LINE_ESTIMATEDSHEETS] = 1;
}

INT JOBINFO_AddPage(JobInfoRecord* pRecord) {
  if (pRecord == nullptr) return 0;
  JobInfoPageTable* pTable = pRecord->pPages;
  // A failed growth leaves the old page selected, so page setters called after an answer of 0
  // would change that page.
  if (pTable->cUsed >= pTable->cCapacity && !GrowJobInfoTable(pTable)) return 0;
  const DWORD iPage = pTable->cUsed;
  // The reference is taken after any growth, because growing can move the chunk list.
  JobInfoPageChunk& chunk = pTable->pChunks[iPage / JOBINFO_CHUNK_ENTRIES];
  std::memset(&chunk.pEntries[iPage % JOBINFO_CHUNK_ENTRIES], 0, sizeof(JobInfoPage));
  // The chunk's count and the table's count must rise together: PrepareJobInfoWrite counts
  // physical pages by the first, while the page lines follow the second.
  ++chunk.cUsed;
  pTable->cUsed = iPage + 1;
  pTable->iSelected = iPage + 1;
  return 1;
}

DWORD JOBINFO_GetSelectedPage(const JobInfoRecord* pRecord) {
  return pRecord == nullptr ? 0 : pRecord->pPages->iSelected;
}

DWORD JOBINFO_SelectPage(JobInfoPageTable* pTable, DWORD iPage) {
  // A page number outside 1 to cUsed answers 0 and leaves the selection as it was.
  if (pTable == nullptr || iPage == 0 || iPage > pTable->cUsed) return 0;
  pTable->iSelected = iPage;
  return iPage;
}

void JOBINFO_SetPageSize(JobInfoRecord* pRecord, LPCSTR pszSize) {
  if (JobInfoPage* pPage = JobInfoPageField(pRecord, JOBINFO_FIELD_SIZE)) {
    // A null or empty size still marks the field present, yet the page then prints no SIZE.
    CopyJobInfoText(pPage->szSize, kJobInfoSizeKeep, pszSize);
  }
}
void JOBINFO_SetPageMode(JobInfoRecord* pRecord, INT iMode) {
  if (JobInfoPage* pPage = JobInfoPageField(pRecord, JOBINFO_FIELD_MODE)) pPage->iMode = iMode;
}
void JOBINFO_SetPageColors(JobInfoRecord* pRecord, INT iColors) {
  if (JobInfoPage* pPage = JobInfoPageField(pRecord, JOBINFO_FIELD_COLORS)) pPage->iColors = iColors;
}
void JOBINFO_SetPageInTray(JobInfoRecord* pRecord, DWORD dwInTray) {
  if (JobInfoPage* pPage = JobInfoPageField(pRecord, JOBINFO_FIELD_INTRAY)) pPage->dwInTray = dwInTray;
}
void JOBINFO_SetPageDuplex(JobInfoRecord* pRecord, INT iDuplex) {
  if (JobInfoPage* pPage = JobInfoPageField(pRecord, JOBINFO_FIELD_DUPLEX)) pPage->iDuplex = iDuplex;
}

INT JOBINFO_WriteBlock(JobInfoRecord* pRecord, char* pOut, INT cbCapacity, DWORD* pMore, WORD* pIncomplete) {
  if (pRecord == nullptr) {
    if (pMore != nullptr) *pMore = 0;
    if (pIncomplete != nullptr) *pIncomplete = 0;
    return 0;
  }
  // A null buffer counts as one without room: the call writes nothing, prepares the record if
  // needed and reports more to come.
  if (pOut == nullptr || cbCapacity < 0) cbCapacity = 0;
  // Zero means that the record has not been prepared, as in a new one, so JOBINFO_LINE_VERSION has
  // to be non-zero. Later calls resume at the stored line with the same totals.
  if (pRecord->iNextLine == 0) PrepareJobInfoWrite(pRecord);
  INT* const aiState = pRecord->aiPresent;
  const DWORD cPages = static_cast<DWORD>(aiState[JOBINFO_STATE_PAGE_COUNT]);
  JobInfoLine line;
  INT cbWritten = 0;
  INT iLine = pRecord->iNextLine;
  while (iLine <= JOBINFO_LINE_END) {
    const bool pageLine = iLine == JOBINFO_LINE_PAGEINFO;
    if (aiState[iLine] != 0 && !(pageLine && cPages == 0)) {
      line.Clear();
      if (pageLine) {
        const DWORD iPage = static_cast<DWORD>(aiState[JOBINFO_STATE_PAGE]);
        // The stored page number starts at 1, hence the subtraction.
        if (!PageInfoLine(line, *pRecord, *JobInfoPageAt(pRecord->pPages, iPage - 1))) {
          pRecord->dwIncomplete |= JOBINFO_INCOMPLETE_REQUIRED;
        }
      } else {
        JobInfoLineText(line, *pRecord, iLine);
      }
      const INT cbLine =
          JOBINFO_PREFIX_LENGTH + static_cast<INT>(line.Size()) + static_cast<INT>(pRecord->cbLineEnd);
      // Only whole lines are written: BEGIN with a line feed takes 23 + 5 + 1 = 29 bytes. A line
      // that does not fit is built afresh on the next call, so the caller must empty its buffer
      // and call again while more is 1. A buffer smaller than the pending line makes no progress.
      if (cbCapacity - cbWritten < cbLine) {
        pRecord->iNextLine = iLine;
        HandOutJobInfoState(pRecord, 1, pMore, pIncomplete);
        return cbWritten;
      }
      char* pAt = pOut + cbWritten;
      std::memcpy(pAt, kJobInfoPrefix, JOBINFO_PREFIX_LENGTH);
      std::memcpy(pAt + JOBINFO_PREFIX_LENGTH, line.Data(), line.Size());
      // No terminator follows the last line; the returned byte count marks the end.
      std::memcpy(pAt + JOBINFO_PREFIX_LENGTH + line.Size(), pRecord->achLineEnd, pRecord->cbLineEnd);
      cbWritten += cbLine;
      // The line number stays on PAGEINFO until the last page is out. The page number is kept in
      // the record, so a full buffer between two pages resumes at the right one.
      if (pageLine && static_cast<DWORD>(aiState[JOBINFO_STATE_PAGE]) < cPages) {
        ++aiState[JOBINFO_STATE_PAGE];
        continue;
      }
    }
    ++iLine;
  }
  // Rewinds to the first line and page, so another call writes the whole block again.
  pRecord->iNextLine = JOBINFO_LINE_VERSION;
  aiState[JOBINFO_STATE_PAGE] = 1;
  HandOutJobInfoState(pRecord, 0, pMore, pIncomplete);
  return cbWritten;
}
