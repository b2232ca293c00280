// The renderer's document life cycle behind the engine's document and page
// calls: the job reset and document set-up at DrvStartDoc, the lazy begin of
// the PCL XL job at the first drawing call (or an empty page), the job
// header, the page steps, the end of the job with its trailer, and abort.
// Every step answers 0 or -1; results of a sequence are ORed.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Zeroes the job records, takes the settings snapshot, selects the font
// substitution table and creates the output channel; `printer` is kept.
INT RJOB_ResetJob(DeviceRecord* pdev, HANDLE printer);
// Creates the job's objects (page transform, colour, image file and queue,
// rotation buffer, job information), stores the start tick and the names
// (read; may be null) and, when all of that succeeded, opens the output.
INT RJOB_SetUpDocument(DeviceRecord* pdev, LPCWSTR documentName, LPCWSTR outputFileName);

// Called by every drawing operation before it writes: begins the page when
// none is open and sends a page held back for its colour once that is
// known. -1 (document failed set when the failure came from here) when the
// job is aborted, no document is set up or a step failed.
INT RJOB_EnsurePageStarted(DeviceRecord* pdev);

INT RJOB_BeginJob(DeviceRecord* pdev);
INT RJOB_BeginPage(DeviceRecord* pdev);
INT RJOB_EndPage(DeviceRecord* pdev);
INT RJOB_EndJob(DeviceRecord* pdev);
INT RJOB_AbortJob(DeviceRecord* pdev);

// Re-reads the job's settings and layout at job begin.
INT RJOB_ReadJobLayout(DeviceRecord* pdev);
// The PJL job header of copy `copyIndex`, the stream header, the session and
// the first job-log comment; the first failure is the result.
INT RJOB_WriteJobHeader(DeviceRecord* pdev, WORD copyIndex);
// Job-log "EndJob", the session's end, the job information and the PJL trailer.
INT RJOB_WriteJobTrailer(DeviceRecord* pdev);

// Frees what the job made (each pointer cleared). 0, or -1 when a release failed.
INT RJOB_FreeJobResources(DeviceRecord* pdev);
// After a normal end of the document: forgets the job and destroys the channel.
INT RJOB_ClearJob(DeviceRecord* pdev);

// The bodies of DrvStartDoc, DrvStartPage, DrvSendPage and DrvEndDoc.
BOOL PDEV_StartDoc(DeviceRecord* pdev, LPCWSTR documentName, DWORD jobId);
BOOL PDEV_StartPage(DeviceRecord* pdev);
BOOL PDEV_SendPage(DeviceRecord* pdev);
BOOL PDEV_EndDoc(DeviceRecord* pdev, DWORD flags);
