// What the job path and the port records ask of the port's printers, job
// queue, device information, reply parser and status poller. Those keep
// their state in the PortRecord fields named for them.
#pragma once

#include "lm_record.h"

// Printers on the port (lm_printer_nodes.cpp).
PrinterNode* LM_FindPrinterNode(LPCWSTR printerName, PortRecord* record);
// A new node for a printer of a model in the table, linked to the
// status-monitor application when the printer is one of its monitored
// printers and the application has it on this port; with pushAtLink a linked
// node gets the initial push. Null: no node (another model, a share port,
// the application terminating or naming another port).
PrinterNode* LM_LinkPrinterNode(LPCWSTR printerName, PortRecord* record, BOOL pushAtLink);
// Links the nodes that have no manager yet, until the terminate flag is set.
void LM_RelinkPrinterNodes(PortRecord* record);
BOOL LM_ReadDriverModelMask(LPCWSTR printerName, PrinterNode* node);  // TRUE: the driver is in the model table
BOOL LM_NodeLinked(const PrinterNode* node);

// The notification thread of a linked node (lm_notification.cpp).
BOOL LM_StartNotificationThread(PortRecord* record, PrinterNode* node);
DWORD WINAPI LM_NotificationThread(LPVOID start);
// Waits, holding no lock, for every notification thread of a closing port
// (its close event set); FALSE when one is still running after 30,000 ms.
BOOL LM_AwaitNotificationThreads(PortRecord* record);
// Keeps the handle of a thread that freed its own node until it has ended.
void LM_RetireThread(PortRecord* record, HANDLE thread);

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
// Releases the queued jobs to the spooler (each marked last page ejected,
// the entries stay) and publishes the queue as empty; TRUE.
BOOL LM_FlushJobList(PortRecord* record);

// Starting and ending the status poller, and the "Wake Up" request
// (lm_poller_start.cpp).
BOOL LM_PollerRuns(const PortRecord* record);
BOOL LM_StartPoller(PortRecord* record);  // FALSE for port kinds without poller
// The poller's last step on its own thread: the keep-running and started bits
// cleared, the wake event closed and cleared, the poller-ended event set.
void LM_EndPoller(PortRecord* record);
// At close: the poller asked to end and waited for until its thread is gone.
void LM_StopPoller(PortRecord* record);
// "Wake Up": 0, or -19 when polling was already requested.
INT LM_WakeUp(PortRecord* record);
// "Stop Polling": 0, or -19 when polling was not requested.
INT LM_StopPolling(PortRecord* record);
// "Suspend": -19 while a job runs; else a running poller is asked to end and
// waited for up to 4,000 ms; 0.
INT LM_Suspend(PortRecord* record);

// The status poller's body (lm_poller.cpp).
DWORD WINAPI LM_StatusPoller(LPVOID param);  // the thread procedure
BOOL LM_PollerShouldStop(PortRecord* record);  // under the port lock
BOOL LM_PollOnce(PortRecord* record);          // one cycle's reads, with the port-busy mutex held
BOOL LM_PollerStop(PortRecord* record);        // the stop steps that do not end the thread
BOOL LM_SendUstatusOff(PortRecord* record);    // TRUE when "@PJL USTATUSOFF" was sent
// Opens the StatusDocument on a bidirectional port without an open document
// and records that this cycle opened it; FALSE when opening failed.
BOOL LM_OpenStatusDocument(PortRecord* record);
// The port's job and status state cleared: the kept state bits, the error,
// job and panel values, held data, the reply parser, the queues freed
// without telling the spooler, the printers' port status and the tool
// session's in-use mark.
void LM_ResetPortState(PortRecord* record);

// The port's printers in step with the spooler (lm_port_printers.cpp).
// One entry of the port's printer list: the printer's level-2 information.
struct PortPrinterEntry {
  LPBYTE info;  // PRINTER_INFO_2W with its strings
  DWORD size;
  DWORD mark;
  PortPrinterEntry* next;
};
BOOL LM_FindPortPrinters(PortRecord* record, PortPrinterEntry** list);  // FALSE: none could be listed
void LM_FreePortPrinters(PortPrinterEntry* list);
// Nodes for the port's printers of this monitor, nodes of printers gone
// removed; TRUE.
BOOL LM_RefreshPortPrinters(PortRecord* record);

