// The job-owner record: who prints which document on which printer and port,
// of which kind, and for a fax job the two texts of its cover file. Built at
// the start of a job and handed to the job-owner hook, which answers what the
// builder returns.
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelContext;

// What the caller knows of the job; the builder only reads it.
struct JobOwnerContext {
  HANDLE hPrinter;
  ModelContext* pModel;
  LPVOID pSettings;
  LPVOID pPrinterSettings;
  LPCWSTR pszUserName;      // may be null
  LPCWSTR pszDocumentName;  // may be null
  LPCWSTR pszPortName;      // may be null
  LPCWSTR pszPrinterName;   // may be null
  HMODULE hResources;       // the string table of the kind-9 template
};

// The texts of one job owner, ANSI in the system code page, each terminated.
struct JobOwnerRecord {
  char szKindText[81];
  char szPortName[261];
  char szDocumentName[261];
  char szPrinterName[257];
  char szUserName[65];
  char szSpare[65];
  char szFaxText1[33];
  char szFaxText2[33];
};

// What the hook receives; its pointers lead into a JobOwnerRecord.
struct JobOwnerInfo {
  WORD fFax;
  DWORD fStaple;
  WORD wKind;
  LPCSTR pszPortName;
  LPCSTR pszDocumentName;
  LPCSTR pszKindText;  // null for kinds without a text and for fax jobs
  LPCSTR pszPrinterName;
  LPCSTR pszUserName;
  LPCSTR pszSpare;
  LPCSTR pszFaxText1;  // null unless a fax job
  LPCSTR pszFaxText2;
  BYTE bScheduleHour;    // kind 5 only
  BYTE bScheduleMinute;  // kind 5 only
};
constexpr bool kJobOwnerWidePointers = sizeof(void*) == 8;
static_assert(offsetof(JobOwnerInfo, fStaple) == 4);
static_assert(offsetof(JobOwnerInfo, wKind) == 8);
static_assert(offsetof(JobOwnerInfo, pszPortName) == (kJobOwnerWidePointers ? 16 : 12));
static_assert(offsetof(JobOwnerInfo, bScheduleHour) == (kJobOwnerWidePointers ? 80 : 44));
static_assert(sizeof(JobOwnerInfo) == (kJobOwnerWidePointers ? 88 : 48));

// Kinds of job owner.
enum : WORD {
  JOWN_KIND_NORMAL = 0,
  JOWN_KIND_FAX = 1,
  JOWN_KIND_SECURE = 3,
  JOWN_KIND_STORED = 4,
  JOWN_KIND_SCHEDULED = 5,
  JOWN_KIND_FAX_DELAYED = 6,
  JOWN_KIND_SAVED = 8,
  JOWN_KIND_FORM = 9,
};

// Bytes of each cover-file text, and the bytes read from the file.
constexpr DWORD JOWN_COVER_TEXT = 32;
constexpr DWORD JOWN_COVER_READ = 64;

// Builds the record and hands it to DOCEV_InvokeJobOwnerHook: what the hook
// put in its result slot when it answered 1, else null. Null at once for null
// hook data, and without calling the hook when memory is short, a fax job's
// cover file cannot be read or a form job's text cannot be made.
LPVOID JOWN_BuildJobOwnerInfo(const JobOwnerContext* pContext, LPVOID pHookData);

// The owner's name into pszOut (65 bytes, ANSI, terminated): by setting 5127
// from settings 5121 or 5150, else the context's name, else the thread's
// user; "UnknownUser" when none can be had. 1, or 0 for a null output.
INT JOWN_GetUserName(const JobOwnerContext* pContext, LPSTR pszOut);

// Printer and port names (257 and 261 bytes): from the context, the missing
// ones from the spooler; both empty when the spooler cannot answer. 1 when
// both are known.
INT JOWN_GetPrinterAndPort(const JobOwnerContext* pContext, LPSTR pszPrinter, LPSTR pszPort);

// Reads and so deletes the cover file at pszPath: its texts at bytes 0 and 32
// into the 33-byte outputs. 1 read, 0 not (missing, unreadable).
INT JOWN_LoadCoverTexts(LPCWSTR pszPath, LPSTR pszText1, LPSTR pszText2);

// The kind texts (81 bytes): of a form job (kind 9), from setting 435, and of
// the kinds named after the output setting 266. 1 made, 0 not.
INT JOWN_BuildStoredJobText(const JobOwnerContext* pContext, LPSTR pszOut);
INT JOWN_BuildOutputText(const JobOwnerContext* pContext, LPSTR pszOut);

// Where a finished owner record is handed on. This system's hook accepts it
// and writes nothing: 1. Defined in a file of its own so that a driver (or a
// test) can link its own in place.
INT DOCEV_InvokeJobOwnerHook(LPVOID* ppResult, LPVOID pHookData, const JobOwnerInfo* pInfo);

// The string of the resource module that joins the form job's name and text:
// the user-interface driver's template, or the renderer's own string, by the
// role the driver links.
UINT JownFormTemplateId();
