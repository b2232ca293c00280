// Printing a saved job file again: a page-description job that an earlier
// print run stored as a file is sent to the printer without the renderer,
// behind a fresh PJL job header made from the current settings and, when the
// stored job does not end the way the model's jobs end, before a fresh trailer.
#pragma once

#include <windows.h>

struct ModelContext;

// How a job ends (kinds of a stored file's header and ending, and of a model):
// 1 "@PL>" header or a plain universal exit and end-of-job line, 2 a
// language-entry header, 3 a job-information block behind the last exit.
enum : DWORD {
  DOCEV_SAVED_KIND_PL = 1,
  DOCEV_SAVED_KIND_LANGUAGE = 2,
  DOCEV_SAVED_KIND_JOB_INFO = 3,
};

// The pieces of the saved job's framing.
enum : INT {
  DOCEV_SAVED_HEADER = 0,
  DOCEV_SAVED_TRAILER = 1,
};

// The longest header line and the tail searched for the last universal exit.
constexpr DWORD DOCEV_SAVED_LINE_MAX = 1024;
constexpr DWORD DOCEV_SAVED_TAIL_MAX = 1024;
// Bytes of the owner text asked of the job-owner step, its terminator included.
constexpr DWORD DOCEV_SAVED_OWNER_CHARS = 50;

// Sends the file at pszPath (read) to the printer pszPrinterName as a job of
// its own, framed for the model of pContext with the settings (read) and the
// printer settings (read). 0 printed; -1 failed (the spooler job, when one
// was started, is aborted); -2 the file does not open (no printer is opened).
INT DOCEV_PrintSavedJobFile(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszPath,
                            LPCWSTR pszPrinterName, LPCWSTR pszPortName);

// Finds the stored body in an open file (read from its start; the file
// position moves): the file size, the offset behind the header's last line
// (*pdwBodyStart), the offset of the last universal exit (*pdwBodyEnd, always
// behind the start) and the kind of the job's ending (*pdwKind), all written;
// they are 0 when the answer is 0. 1 found, 0 not: no header line, a header
// line over the bound, no exit in the tail, a zero byte met in the tail, or
// the last exit not behind the body start.
INT DOCEV_FindSavedJobBody(HANDLE hFile, DWORD* pcbFile, DWORD* pdwBodyStart, DWORD* pdwBodyEnd, DWORD* pdwKind);

// Writes one piece of the framing to the open spooler job of hPrinter: the
// header (DOCEV_SAVED_HEADER) from a copy of the settings marked as a saved
// job, with the owner text when one is given (ANSI, may be null); or the
// trailer (DOCEV_SAVED_TRAILER) of the model's ending kind (1 or 3). TRUE
// when the piece was written whole.
BOOL DOCEV_WriteSavedJobFraming(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                                LPCSTR pszOwner, INT iPart, DWORD dwModelEnding);

// Hands the saved job's owner (port, stored job name, printer, user) to the
// job-owner hook; the owner text the hook produced, copied into pszOwner
// (DOCEV_SAVED_OWNER_CHARS bytes, written), or null when it produced none.
LPSTR DOCEV_BuildSavedJobOwner(LPSTR pszOwner, LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszPrinterName,
                               LPCWSTR pszPortName);
