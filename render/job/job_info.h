// The renderer's job-information collection: one page entry at every page
// start and the job-wide values at its end, kept in the job's JobInfoRecord
// and written with the trailer when the model wants it.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Makes the record's JobInfoRecord when it has none (10 pages, growing by 10);
// LF line ends either way. 0, or -1 when it cannot be made.
INT RJOB_ResetJobInfo(DeviceRecord* pdev);
// Frees the record's JobInfoRecord and clears its pointer.
void RJOB_FreeJobInfo(DeviceRecord* pdev);
// The buffer size the trailer writes the block through: 513.
INT RJOB_GetJobInfoBufferSize();
// The block's next piece into `buffer` (513 bytes, written); `more` (written)
// says whether pieces remain. Bytes written, or -1 without record, buffer or flag.
INT RJOB_WriteJobInfoPart(DeviceRecord* pdev, char* buffer, DWORD* more);
// A page entry for the page being started; `custom` marks a custom media size.
// 0, or -1 without record or when the table cannot grow.
INT RJOB_AddPageInfo(DeviceRecord* pdev, INT custom);
// The job-wide values at the end of the job.
void RJOB_CompleteJobInfo(DeviceRecord* pdev);
