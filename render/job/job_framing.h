// The bytes that frame a print job around its PCL XL pages: the PJL job
// header and trailer, the PCL XL stream header line, and the job-log comments
// the renderer writes into the stream at each step of the job.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Flags of RJOB_LogJob.
constexpr DWORD RJOB_LOG_STORE_TICK = 0x1;  // the current tick becomes the job's start tick
constexpr DWORD RJOB_LOG_ELAPSED = 0x2;     // "[%ums]" since the start tick
constexpr DWORD RJOB_LOG_HEADER = 0x4;      // the local date and time, the document and the port

// Job-log steps and their texts.
enum : INT {
  RJOB_LOG_START_PAGE = 1,         // "StartPage"
  RJOB_LOG_END_PHYSICAL = 2,       // "EndPage of Physical"
  RJOB_LOG_END_LOGICAL = 3,        // "EndPage of Logical"
  RJOB_LOG_END_JOB = 4,            // "EndJob"
  RJOB_LOG_END_WITHOUT_PAGE = 6,   // "EndJob without EndPage"
  RJOB_LOG_END_WITH_NUP = 7,       // "EndJob with left Nup"
  RJOB_LOG_SKIP_BACK = 8,          // "skip backface of duplex"
};

// Bytes of the names part and of the text of one job-log comment at most.
constexpr INT RJOB_LOG_PART_BYTES = 261;

// Writes one job-log comment: `text` (read; null writes nothing) with the
// parts that `flags` ask for, as a PCL XL Comment. 0, or -1 when the write
// failed or the record is missing.
INT RJOB_LogJob(DeviceRecord* pdev, LPCWSTR text, DWORD flags);
// The start tick stored, nothing written (at document set-up).
INT RJOB_LogStart(DeviceRecord* pdev);
// The first comment of the job: date, document and port.
INT RJOB_LogJobHeader(DeviceRecord* pdev);
// The step's text with the elapsed time. -1, nothing written, for a kind
// outside the table.
INT RJOB_LogStep(DeviceRecord* pdev, INT kind);

// Writes a job header's `length` bytes at `text` (read), leaving out the line
// of the booklet attribute's placeholder at `placeholderAt` (0: none) when it
// is still spaces: the side count it waits for is known only when the header
// waits for the pages, and a line of spaces is no PJL command. 0 or -1.
INT RJOB_WriteHeaderText(DeviceRecord* pdev, const char* text, DWORD length, DWORD placeholderAt);

// The stream header line ") HP-PCL XL;2;1;ZQRPL2-a.b.c,WINNT-x.y,RPL2DRV-2.6.6.0" LF.
INT RJOB_WriteStreamHeader(DeviceRecord* pdev);

// header 1: the PJL job header of copy (or recipient) `copyIndex`, taken from
// the pre-built table when the user-interface driver sent one, else built
// now; header 0: the PJL trailer, with the job-information block between the
// universal exit and the end-of-job line when the model wants it. 0 or -1.
INT RJOB_WritePjl(DeviceRecord* pdev, INT header, WORD copyIndex);
