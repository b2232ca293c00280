// The job-information block: "@PJL COMMENT ZQJOBINFO " lines that describe a
// job to the printer (language, kind, copies, finishing, page counts and one
// line per page). The values are collected in a JobInfoRecord while the job
// runs; the block is written at the end of the job, between the universal
// exit and the end-of-job line, in parts as small as one line.
#pragma once

#include <windows.h>

#include <cstddef>

// The lines of the block, in the order they are written.
enum : INT {
  JOBINFO_LINE_VERSION = 1,
  JOBINFO_LINE_BEGIN = 2,
  JOBINFO_LINE_PDLTYPE = 3,
  JOBINFO_LINE_JOBTYPE = 4,
  JOBINFO_LINE_STOREDJOBTYPE = 5,
  JOBINFO_LINE_JOBCOPIES = 6,
  JOBINFO_LINE_PAGECOPIES = 7,
  JOBINFO_LINE_DUPLEXTYPE = 8,
  JOBINFO_LINE_NUP = 9,
  JOBINFO_LINE_POSTER = 10,
  JOBINFO_LINE_BOOKLETTYPE = 11,
  JOBINFO_LINE_OUTTRAY = 12,
  JOBINFO_LINE_PAGEORDER = 13,
  JOBINFO_LINE_STAPLE = 14,
  JOBINFO_LINE_PUNCH = 15,
  JOBINFO_LINE_FOLD = 16,
  JOBINFO_LINE_SLIPSHEET = 17,
  JOBINFO_LINE_TONERSAVE = 18,
  JOBINFO_LINE_PHYSICALPAGES = 19,
  JOBINFO_LINE_LOGICALPAGES = 20,
  JOBINFO_LINE_ESTIMATEDSHEETS = 21,
  JOBINFO_LINE_PAGEINFOBEGIN = 22,
  JOBINFO_LINE_PAGEINFO = 23,
  JOBINFO_LINE_PAGEINFOEND = 24,
  JOBINFO_LINE_END = 25,
  // Present flags of the page sub-fields, in the order they are written.
  JOBINFO_FIELD_SIZE = 26,
  JOBINFO_FIELD_MODE = 27,
  JOBINFO_FIELD_COLORS = 28,
  JOBINFO_FIELD_INTRAY = 29,
  JOBINFO_FIELD_DUPLEX = 30,
  JOBINFO_FIELD_ORIENTATION = 31,
  JOBINFO_FIELD_POS = 32,
  // Writer state kept among the flags: the page being written (1-based) and
  // the number of pages the block describes.
  JOBINFO_STATE_PAGE = 34,
  JOBINFO_STATE_PAGE_COUNT = 35,
  JOBINFO_FLAG_COUNT = 36,
};

// Bytes of "@PJL COMMENT ZQJOBINFO " before every line's text.
constexpr INT JOBINFO_PREFIX_LENGTH = 23;
// Bit 0 of the incomplete flags: a required line or a page size is missing.
constexpr DWORD JOBINFO_INCOMPLETE_REQUIRED = 0x1;
// Entries of one chunk of the page table (64,000 bytes).
constexpr DWORD JOBINFO_CHUNK_ENTRIES = 1600;

// One page of the job.
struct JobInfoPage {
  INT iMode;  // 0 unknown, 1 colour, 2 monochrome, 3 empty
  INT iColors;
  DWORD dwInTray;
  INT iDuplex;       // 0 simplex, 1 duplex, 2 tumble
  INT iOrientation;  // 0 unknown, 1-4 portrait, landscape and their reverses
  DWORD dwPos;
  char szSize[16];  // at most 15 characters
};
static_assert(sizeof(JobInfoPage) == 40);
static_assert(offsetof(JobInfoPage, dwPos) == 20);
static_assert(offsetof(JobInfoPage, szSize) == 24);

struct JobInfoPageChunk {
  JobInfoPage* pEntries;
  DWORD cEntries;  // entries the buffer holds
  DWORD cUsed;     // entries in use
};

// The pages in chunks of at most JOBINFO_CHUNK_ENTRIES; every chunk but the
// last is full, so entry n lives in chunk n / JOBINFO_CHUNK_ENTRIES.
struct JobInfoPageTable {
  DWORD cCapacity;
  DWORD cUsed;
  DWORD cGrowth;
  DWORD iSelected;  // 1-based, 0 none
  DWORD cChunks;
  JobInfoPageChunk* pChunks;
};

struct JobInfoRecord {
  JobInfoPageTable* pPages;
  INT iPdlKind;
  char szPdlVersion[65];
  INT iJobType;
  INT iStoredJobType;
  INT iJobCopies;
  INT iPageCopies;
  INT iDuplexType;
  INT iNup;
  INT iPoster;
  INT iBookletType;
  INT iBookletThreshold;
  INT iOutTray;
  INT iOutBin;
  INT iPageOrder;
  INT iStaple;
  INT iPunchHoles;
  INT iPunchPosition;
  INT iFold;
  INT iSlipSheet;
  INT iTonerSave;
  DWORD dwLogicalPages;
  DWORD dwPhysicalPages;
  DWORD dwEstimatedSheets;
  char achLineEnd[2];
  DWORD cbLineEnd;
  INT aiPresent[JOBINFO_FLAG_COUNT];
  INT iNextLine;  // 0 before the first write
  DWORD dwIncomplete;
};

// A record with LF line ends, lines 1, 2 and 25 present and room for
// cPageCapacity pages; the table grows by cGrowth pages when full. Null when
// an allocation fails (nothing is left allocated).
JobInfoRecord* JOBINFO_Create(DWORD cPageCapacity, DWORD cGrowth);
// Frees the record and its pages; null is ignored.
void JOBINFO_Free(JobInfoRecord* pRecord);
// CR LF when bCrLf is non-zero, else LF.
void JOBINFO_SetLineEnd(JobInfoRecord* pRecord, INT bCrLf);

// Job-wide values: each stores its value and marks its line present. The
// texts are kept up to 64 (version) and 15 (page size) bytes.
void JOBINFO_SetPdl(JobInfoRecord* pRecord, INT iKind, LPCSTR pszVersion);
void JOBINFO_SetJobType(JobInfoRecord* pRecord, INT iJobType);
void JOBINFO_SetStoredJobType(JobInfoRecord* pRecord, INT iStoredJobType);
void JOBINFO_SetJobCopies(JobInfoRecord* pRecord, INT iCopies);
void JOBINFO_SetPageCopies(JobInfoRecord* pRecord, INT iCopies);
void JOBINFO_SetDuplexType(JobInfoRecord* pRecord, INT iDuplexType);
void JOBINFO_SetNup(JobInfoRecord* pRecord, INT iNup);
void JOBINFO_SetPoster(JobInfoRecord* pRecord, INT iPoster);
void JOBINFO_SetBooklet(JobInfoRecord* pRecord, INT iType, INT iThreshold);
void JOBINFO_SetPageOrder(JobInfoRecord* pRecord, INT iPageOrder);
void JOBINFO_SetSlipSheet(JobInfoRecord* pRecord, INT iSlipSheet);
void JOBINFO_SetTonerSave(JobInfoRecord* pRecord, INT iTonerSave);
void JOBINFO_SetLogicalPages(JobInfoRecord* pRecord, DWORD cPages);
void JOBINFO_SetEstimatedSheets(JobInfoRecord* pRecord, DWORD cSheets);

// Appends a zero-filled page and selects it: 1, or 0 when the table cannot
// grow (no page is added).
INT JOBINFO_AddPage(JobInfoRecord* pRecord);
// The selected page (1-based), 0 when none.
DWORD JOBINFO_GetSelectedPage(const JobInfoRecord* pRecord);
// Selects page iPage (1-based): the index, or 0 (selection unchanged) when no
// such page is in use.
DWORD JOBINFO_SelectPage(JobInfoPageTable* pTable, DWORD iPage);

// Values of the selected page; each marks the page line and its sub-field
// present. Without a selected page nothing changes.
void JOBINFO_SetPageSize(JobInfoRecord* pRecord, LPCSTR pszSize);
void JOBINFO_SetPageMode(JobInfoRecord* pRecord, INT iMode);
void JOBINFO_SetPageColors(JobInfoRecord* pRecord, INT iColors);
void JOBINFO_SetPageInTray(JobInfoRecord* pRecord, DWORD dwInTray);
void JOBINFO_SetPageDuplex(JobInfoRecord* pRecord, INT iDuplex);

// Writes the block's next lines into pOut (cbCapacity bytes; no terminating
// zero): bytes written. *pMore becomes 1 when lines remain for a later call
// (0 bytes with more = 1: the buffer is smaller than the next line), 0 when
// the block is complete; the next call then starts the block again.
// *pIncomplete receives the incomplete flags. Either out pointer may be null.
INT JOBINFO_WriteBlock(JobInfoRecord* pRecord, char* pOut, INT cbCapacity, DWORD* pMore, WORD* pIncomplete);
