// The document code's operations on the device record's output channel: they
// find the channel in the record and keep the record's recording state and
// page colour collector in step with it.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Clears the recording state and creates the record's channel with the
// driver's resource module (a previous channel is destroyed first). 0 or -1.
INT RJOB_CreateOutputChannel(DeviceRecord* pdev);

// Clears the recording state and destroys the record's channel. 0, or -1 for
// a null record or a failed tear-down.
INT RJOB_DestroyOutputChannel(DeviceRecord* pdev);

// Clears the recording state, switches the page colour collector off and
// starts the channel's document on the spooler's `printer` handle (OUT_Open).
INT RJOB_OpenOutput(DeviceRecord* pdev, HANDLE printer);

// Closes the channel when it has a sink (OUT_Close); always 0.
INT RJOB_CloseOutput(DeviceRecord* pdev);

// Writes `length` bytes at `bytes` (read) only while the PCL XL job has begun
// (job flag 0x2). 0, or -1 when the job has not begun or the write failed.
INT RJOB_Write(DeviceRecord* pdev, DWORD length, const void* bytes);

// OUT_OpenOwnJob on the record's channel.
INT RJOB_OpenOwnJob(DeviceRecord* pdev, HANDLE printer, LPCWSTR documentName);

// Closes the job's output: OUT_Close when the sink is the record's own printer
// handle, else OUT_CloseOwnJob.
INT RJOB_CloseJobOutput(DeviceRecord* pdev);

// Makes a temporary file name with the default prefix, sends the output into
// that file (created afresh) and keeps its name in the record. -1 (no name
// kept, no file left behind) when the name or the file cannot be made.
INT RJOB_OpenTempOutputFile(DeviceRecord* pdev);

// OUT_CloseFile on the record's channel.
INT RJOB_CloseOutputFile(DeviceRecord* pdev);

// OUT_SwitchToPrinter on the record's channel; always 0.
INT RJOB_SwitchToPrinter(DeviceRecord* pdev);
