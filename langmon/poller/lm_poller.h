// The status poller: its start, stop and wake-up requests and its body.
#pragma once

#include "lm_record.h"

// ---- lm_poller_start.cpp: starting and ending the poller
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

// ---- lm_poller.cpp: the poller's body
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
