// The job path's view of the port's reply parser,
// printer-list synchronisation and poller body (see lm_port_status.h):
// replies are read and let go, and the poller ends as it starts.
#include "lm_port_status.h"

void LM_SyncPrinterNodes(PortRecord*) {}

DWORD WINAPI LM_PollerThread(LPVOID param) {
  LM_EndPoller(static_cast<PortRecord*>(param));
  return 0;
}

INT LM_ParseReplyBlock(PortRecord*, LPSTR, BOOL, LPSTR* rest) {
  *rest = nullptr;
  return 0;
}

void LM_ResetReplyState(PortRecord* record) {
  record->replyFlags = 0;
}
