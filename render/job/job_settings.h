// The job's settings snapshot: every setting the document code and the page
// sequencing read during a job, validated once and kept in the JobSettings.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Reads the model's two capability words into `words` (written; zero when the
// database has none). 0, or -1 for a missing record.
INT RJOB_ReadCapabilityWords(DeviceRecord* pdev, DWORD* words);

// Takes the snapshot of the record's settings into its JobSettings, with the
// capability words `words` (read). Only the values that come from settings
// and the model are written; the document name, the handles and what the job
// sets while it runs are kept. -1 when a setting holds a value the driver
// cannot print with (the snapshot is then partly taken), else 0.
INT RJOB_TakeSettingsSnapshot(DeviceRecord* pdev, const DWORD* words);
