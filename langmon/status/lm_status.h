// The port's status values: the variables' table, the spine's values, the
// pushes to the status-monitor application and the spooler's port status.
#pragma once

#include "lm_record.h"

// ---- lm_status_table.cpp: the status variables of a port
StatusVariable* LM_CopyStatusTable();  // a port's copy of the program's table, null on failure
void LM_FreeStatusTable(StatusVariable* table);
// The first row of that name for the port's model; with allocate a fixed-size
// row without a value gets a zero-filled one (a list or size-0 row: none).
StatusVariable* LM_FindVariable(LPCSTR name, StatusVariable* table, const PortRecord* record, BOOL allocate);
StatusVariable* LM_FindVariableNoAlloc(LPCSTR name, StatusVariable* table, const PortRecord* record);
StatusVariable* LM_FindVariableForPrinter(LPCSTR name, StatusVariable* table, const PrinterNode* printer,
                                          const PortRecord* record);
INT LM_VariableSize(const StatusVariable* row);  // -1 for a counted list without value
// 1 when the value was written; the caller marks the row dirty then.
INT LM_StoreValue(StatusVariable* row, const void* source, BOOL force);
void LM_MarkAllDirty(StatusVariable* table);

// ---- lm_status_values.cpp: the spine's status values
BOOL LM_ReadPrinterStatus(PortRecord* record, PrinterStatusValue* value);  // FALSE (zeros) without value
BOOL LM_HasValidStatus(PortRecord* record);
void LM_SetPrinterStatusIdle(PortRecord* record, BOOL publish);
void LM_ResetErrorValues(PortRecord* record, BOOL publish);
void LM_ResetPanelValues(PortRecord* record, BOOL publish);
void LM_ClearJobStatus(PortRecord* record);
void LM_SetSendingJobInfo(PortRecord* record, BOOL fill);
BOOL LM_SetJobActiveBit(PortRecord* record, BOOL set);
BOOL LM_UpdateJobStatusBits(PortRecord* record, DWORD bits, BOOL set);
void LM_SetPrinterExtStatus(PortRecord* record);
// PrinterStatus "not responding" (the job-active bit kept) with the error
// and panel values reset, all published.
void LM_PublishNotResponding(PortRecord* record);
BOOL LM_CheckJobPaused(PortRecord* record);
BOOL LM_JobExists(PortRecord* record);
// Over the port's life: the table copy at creation, the first values once
// the record is in the list, the closing values, and the queue's end.
BOOL LM_CreateStatusValues(PortRecord* record);
void LM_InitStatusValues(PortRecord* record);
void LM_FreeStatusValues(PortRecord* record);
void LM_PublishPortClosed(PortRecord* record);
void LM_PublishQueueEmpty(PortRecord* record);  // PrinterQueue 0, published
void LM_PublishQueueEmptyAfter(PortRecord* record, DWORD pauseMs);  // stored, then published after the pause

// ---- lm_publish.cpp: pushing values to the status-monitor application
// Pushes `size` bytes as the row's value to the printers its class names;
// TRUE when every printer that should receive it did.
BOOL LM_PushVariable(PortRecord* record, const StatusVariable* row, const BYTE* data, INT size);
INT LM_PublishVariables(PortRecord* record);                        // variables pushed
INT LM_PushAllToPrinter(PortRecord* record, PrinterNode* printer);  // -1 without table or printer

// ---- lm_queue_view_status.cpp: the spooler's port status
BOOL LM_PublishPortStatus(PortRecord* record);
BOOL LM_SetPortStatus(PortRecord* record, PrinterNode* printer, const PrinterStatusValue* value);

// ---- lm_device_info.cpp: the "LM_" device-information answers
// TRUE when the port's device information is older than 1,000 ms, was never
// filled, or the tick count wrapped since. The caller holds the port lock,
// under which the decoder fills the information.
BOOL LM_IsDeviceInfoStale(const PortRecord* record);
// A device-information row of the port by its wide name: with a buffer and a
// non-zero length, min(length, row size) bytes copied; with length 0 the row
// size written to *size. FALSE for an unknown name or a row without data.
BOOL LM_CopyDeviceInfo(const PortRecord* record, LPCWSTR name, LPBYTE buffer, DWORD length, LPDWORD size);

// ---- lm_printer_options.cpp: the PrinterOptConfig value ---------------------
// PrinterOptConfig edits; TRUE when the value changed.
BOOL LM_AddOption(WORD number, WORD value, DWORD extra, PortRecord* record);
BOOL LM_RemoveOption(WORD number, WORD value, PortRecord* record);
