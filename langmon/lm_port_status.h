// What the job path and the port records ask of the port's printers, job
// queue, device information, reply parser and status poller. Those keep
// their state in the PortRecord fields named for them. Until they are built
// the printer stays unidentified, no poller runs, and no node is linked to
// the status-monitor application.
#pragma once

#include "lm_record.h"

// Printers on the port (lm_printer_nodes.cpp). Linking finds the printer's
// node or creates one for a printer of a model in the table and makes it the
// current node; null: the job runs without a node.
PrinterNode* LM_LinkPrinterNode(PortRecord* record, LPCWSTR printerName);
PrinterNode* LM_FindPrinterNode(LPCWSTR printerName, PortRecord* record);
PrinterNode* LM_CreatePrinterNode(LPCWSTR printerName, PortRecord* record);
BOOL LM_ReadDriverModelMask(LPCWSTR printerName, PrinterNode* node);  // TRUE: the driver is in the model table
BOOL LM_NodeLinked(const PrinterNode* node);
void LM_SyncPrinterNodes(PortRecord* record);

// The port's job queue (lm_job_queue.cpp).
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

// Device information and the status poller.
void LM_RefreshDeviceInfo(PortRecord* record);
BOOL LM_PollerRuns(const PortRecord* record);
void LM_StartPoller(PortRecord* record);

// The PJL reply parser: hands one block of reply text over. Answers 0 when
// the block was taken, 1 when it is incomplete (*rest points at what must
// wait for more text), 2 when reading must stop.
INT LM_ParseReplyBlock(PortRecord* record, LPSTR text, BOOL publish, LPSTR* rest);
void LM_ResetReplyState(PortRecord* record);
