// The PJL job header that precedes the PCL XL stream of every job, built in
// both drivers from the job's settings and the model database, and the two
// patches the renderer applies to a pre-built header.
#pragma once

#include <windows.h>

#include <cstddef>

#include "pjl/pjl_text.h"

struct ModelDatabase;

// The recipients of one header: indexes into the job's fax list (0-based,
// both inclusive) and the list itself (stores/fax_list_layout.h).
struct FaxRecipientRange {
  WORD wFirst;
  WORD wLast;
  const BYTE* pFaxList;
};

// The caller's description of one job. The builder reads it and fills the two
// offsets; it also clears setting 329 in the settings once that was written.
struct PjlHeaderContext {
  LPVOID pSettings;         // the job's settings buffer
  LPVOID pPrinterSettings;  // the printer's settings
  DWORD fOwnerText;         // 1: szOwnerText is the text written for setting 8201
  char szOwnerText[64];     // ANSI, zero-terminated
  LPCWSTR pszDocumentName;  // may be null
  INT fAttributeLines;      // non-zero: the "%" records write the attribute lines
  const FaxRecipientRange* pFaxRange;  // null without a recipient list
  HANDLE hPrinter;                     // for the spooler's form queries
  WORD wBookletValue;                  // the "@BKTP=" value; 0 asks for a placeholder
  DWORD dwBookletOffset;               // out: offset of the placeholder, else 0
  WORD wSide2Start;                    // the IWASIDE2START value
  DWORD dwSide2Offset;                 // out: offset of the IWASIDE2START line, else 0
};
constexpr bool kPjlWidePointers = sizeof(void*) == 8;
static_assert(offsetof(PjlHeaderContext, szOwnerText) == (kPjlWidePointers ? 20 : 12));
static_assert(offsetof(PjlHeaderContext, pszDocumentName) == (kPjlWidePointers ? 88 : 76));
static_assert(offsetof(PjlHeaderContext, hPrinter) == (kPjlWidePointers ? 112 : 88));
static_assert(offsetof(PjlHeaderContext, dwBookletOffset) == (kPjlWidePointers ? 124 : 96));
static_assert(offsetof(PjlHeaderContext, dwSide2Offset) == (kPjlWidePointers ? 132 : 104));
static_assert(sizeof(PjlHeaderContext) == (kPjlWidePointers ? 136 : 108));

// What one header call keeps of the records it skipped as repeats: the last
// remembered command and attribute texts.
constexpr int PJL_FILTER_TEXT = 128;
struct PjlRecordFilter {
  DWORD fRemembered;
  WCHAR szCommand[PJL_FILTER_TEXT];
  WCHAR szAttribute[PJL_FILTER_TEXT];
  DWORD dwMode;  // bit 0: setting 336 is 1, only records marked for saved jobs are written
};
constexpr DWORD PJL_FILTER_SAVED_JOB = 0x1;

// One header call: the job, both databases, the job-control library (loaded
// by the first attribute that needs it, freed when the call ends) and the
// model's capability words.
struct PjlBuildContext {
  PjlHeaderContext* pJob;
  ModelDatabase* pMain;
  ModelDatabase* pCompanion;
  HMODULE hJobControl;
  DWORD dwCapabilities;       // property 26
  DWORD adwCapabilityWords[2];  // properties 26 and 39
};

// Bytes a caller allocates for one header; PJL_ERR_HEADER_BOUND when property
// 2 (or, for a fax device, property 24 or 25) is missing or not positive.
INT PJL_GetHeaderSize(ModelDatabase* pMain, ModelDatabase* pCompanion);

// Writes the header into pOut, which holds at least PJL_GetHeaderSize bytes.
// Answers the bytes written (a zero byte follows them) or a negative code; a
// text that would pass the bound fails the header with PJL_ERR_CONVERT.
INT PJL_WriteJobHeader(ModelDatabase* pMain, ModelDatabase* pCompanion, PjlHeaderContext* pJob, char* pOut);

// Patches a pre-built header of cbHeader bytes in place: "@BKTP=" and the
// value over the placeholder (quoted under capability bit 18), or the
// IWASIDE2START line with the new value. No zero byte and no line end are
// written, nothing past cbHeader (answer 0 then). Offset 0 changes nothing
// and answers 1; 0 also on allocation failure.
INT PJL_PatchBookletCount(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wValue, DWORD dwOffset,
                          char* pHeader, DWORD cbHeader);
INT PJL_PatchSide2Start(ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wValue, DWORD dwOffset,
                        char* pHeader, DWORD cbHeader);

// The block of pre-built headers the user-interface driver hands the renderer:
// this head, n entries of s bytes (u32 text length, then the text), then the
// booklet patch table and the second-side patch table (n u32 offsets each).
struct JobHeaderTable {
  DWORD dwCount;
  DWORD cbEntry;
  DWORD dwEntriesOffset;  // 20
  DWORD dwBookletTableOffset;
  DWORD dwSide2TableOffset;
};
static_assert(sizeof(JobHeaderTable) == 20);
static_assert(offsetof(JobHeaderTable, dwBookletTableOffset) == 12);
static_assert(offsetof(JobHeaderTable, dwSide2TableOffset) == 16);
