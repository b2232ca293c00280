// The job path's view of the port's printers, queue, status values, device
// information, reply parser and poller (see lm_port_status.h): a port without
// printer nodes keeps no queue and no values, and replies are read and let go.
#include "lm_port_status.h"

PrinterNode* LM_LinkPrinterNode(PortRecord* record, LPCWSTR) {
  record->currentNode = record->nodes;
  return record->currentNode;
}

BOOL LM_JobQueueEmpty(const PortRecord* record) {
  return record->queueHead == nullptr;
}

void LM_AppendJobEntry(PortRecord*, DWORD) {}

void LM_SetLastEntryText(PortRecord*, int, LPCSTR) {}

void LM_FinishJobQueue(PortRecord*, BOOL) {}

void LM_DropJobQueue(PortRecord*, BOOL) {}

void LM_FreePrinterNodes(PortRecord* record) {
  record->nodes = nullptr;
  record->currentNode = nullptr;
}

BOOL LM_NodeLinked(const PrinterNode*) {
  return FALSE;
}

void LM_SyncPrinterNodes(PortRecord*) {}

BOOL LM_CreateStatusValues(PortRecord*) {
  return TRUE;
}

void LM_FreeStatusValues(PortRecord* record) {
  record->statusValues = nullptr;
}

void LM_PublishPortOpened(PortRecord*) {}

void LM_PublishPortClosed(PortRecord*) {}

void LM_SetJobStatusBits(PortRecord*, DWORD, DWORD) {}

void LM_PublishJobStarted(PortRecord*) {}

void LM_ClearSendingJobInfo(PortRecord*) {}

void LM_PublishQueueEmpty(PortRecord*) {}

void LM_ClearJobActive(PortRecord*) {}

void LM_RefreshDeviceInfo(PortRecord*) {}

BOOL LM_PollerRuns(const PortRecord* record) {
  return (record->state & LM_STATE_POLLER_STARTED) != 0;
}

void LM_StartPoller(PortRecord*) {}

INT LM_ParseReplyBlock(PortRecord*, LPSTR, BOOL, LPSTR* rest) {
  *rest = nullptr;
  return 0;
}

void LM_ResetReplyState(PortRecord* record) {
  record->replyFlags = 0;
}
