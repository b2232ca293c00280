// What the monitor keeps of jobs: the port's job queue, the printing-job
// records, the printer's job table, job-control identifiers and the PJL frame
// of a job.
#pragma once

#include "lm_record.h"

// The universal exit language sequence that opens and closes every PJL job.
constexpr char LM_UEL[] = "\x1B%-12345X";
constexpr DWORD LM_UEL_LENGTH = sizeof LM_UEL - 1;

// ---- lm_job_queue.cpp: the port's job queue
#define LM_ENTRY_FIRST_TEXT 1
#define LM_ENTRY_SECOND_TEXT 2
BOOL LM_JobQueueEmpty(const PortRecord* record);
void LM_AppendJobEntry(PortRecord* record, DWORD jobId);
void LM_PopJobEntry(PortRecord* record);  // marks the head's job ejected and frees the entry
void LM_SetJobEntryText(LPCSTR text, int which, PortRecord* record);  // which: LM_ENTRY_* bits
JobEntry* LM_FindJobEntryByText(LPCSTR text, int which, PortRecord* record);
BOOL LM_FinishJobQueue(PortRecord* record, BOOL cancel);  // TRUE when a running job was deleted
// Empties the queue; with markEjected, every job but the last is marked
// ejected twice and the last adds 2 to the port's last-page-ejected count.
void LM_DropJobQueue(PortRecord* record, BOOL markEjected);
// Releases the queued jobs to the spooler (each marked last page ejected,
// the entries stay) and publishes the queue as empty; TRUE.
BOOL LM_FlushJobList(PortRecord* record);

// ---- lm_printing_jobs.cpp: the printing-job records
void LM_JobStart(PortRecord* record);
void LM_JobEnd(PortRecord* record);
void LM_JobName(PortRecord* record, DWORD jobNumber);  // hands the scratch record to PrintingJobInfo2
void LM_JobPages(PortRecord* record, DWORD pages);
// Push class 2 (PrintingJobInfo2, SendingJobInfo): 1 when a queued job had
// the value's job number; 0 when none had, -19 when its printer cannot be
// pushed to (the row stays dirty and nothing changes).
INT LM_PushJobRecord(PortRecord* record, StatusVariable* row, INT size);
// Reports and releases the jobs queued before `started`.
void LM_CatchUpJobs(JobEntry* started, StatusVariable* row, PortRecord* record);
// The queued job whose first or second text is `text`; none for texts
// shorter than 10 characters.
JobEntry* LM_FindJobByName(LPCSTR text, PortRecord* record);
void LM_EmptyPrintedJobs(PortRecord* record);  // the record queue freed

// ---- lm_job_table.cpp: the printer's job table over SNMP
INT LM_ReadJobTable(PortRecord* record);  // the result of the last SNMP request

// ---- lm_job_id.cpp: job-control identifiers
WORD LM_IdChecksum(const BYTE* bytes, DWORD length);
void LM_MakeJobControlId(char out[25]);
void LM_MakeJobControlIdGuid(char out[33]);

// ---- lm_pjl_frame.cpp: own header and trailer, the driver's header lines
struct HeaderOptions {
  DWORD statusLines;
  DWORD jobLine;
  DWORD nameFlag;
  char identifier[LM_ID_CHARS + 1];
};
DWORD LM_BuildJobHeader(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record);
DWORD LM_BuildJobTrailer(char* out, DWORD capacity, const HeaderOptions* options, const PortRecord* record);
void LM_SniffJobStream(PortRecord* record, LPBYTE buffer, DWORD length);
