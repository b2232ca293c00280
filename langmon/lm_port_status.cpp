// The job path's view of the port's printers, queue, device information,
// reply parser and poller (see lm_port_status.h): replies are read and let
// go.
#include "lm_port_status.h"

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
