// The job path's view of the port's printers, queue, device information,
// reply parser and poller (see lm_port_status.h): the port's first printer
// node is the current one, the queue stays empty, and replies are read and
// let go.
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

BOOL LM_NodeLinked(const PrinterNode* node) {
  return node != nullptr && node->manager != nullptr;
}

void LM_SyncPrinterNodes(PortRecord*) {}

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
