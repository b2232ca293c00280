// What the job path and the port records ask of the port's printers, job
// queue, device information, reply parser and status poller. Those keep
// their state in the PortRecord fields named for them; until they are built
// a port links no printer nodes itself, keeps an empty job queue, the printer
// stays unidentified and no poller runs.
#pragma once

#include "lm_record.h"

// Printers on the port and the port's job queue.
PrinterNode* LM_LinkPrinterNode(PortRecord* record, LPCWSTR printerName);  // null: no node
BOOL LM_JobQueueEmpty(const PortRecord* record);
void LM_AppendJobEntry(PortRecord* record, DWORD jobId);
void LM_SetLastEntryText(PortRecord* record, int which, LPCSTR text);  // which: 1 or 2
void LM_FinishJobQueue(PortRecord* record, BOOL cancel);
void LM_DropJobQueue(PortRecord* record, BOOL keepFirst);
BOOL LM_NodeLinked(const PrinterNode* node);
void LM_SyncPrinterNodes(PortRecord* record);

// Device information and the status poller.
void LM_RefreshDeviceInfo(PortRecord* record);
BOOL LM_PollerRuns(const PortRecord* record);
void LM_StartPoller(PortRecord* record);

// The PJL reply parser: hands one block of reply text over. Answers 0 when
// the block was taken, 1 when it is incomplete (*rest points at what must
// wait for more text), 2 when reading must stop.
INT LM_ParseReplyBlock(PortRecord* record, LPSTR text, BOOL publish, LPSTR* rest);
void LM_ResetReplyState(PortRecord* record);
