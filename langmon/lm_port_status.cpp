// The job path's view of the port's printer-list synchronisation and poller
// body (see lm_port_status.h): the poller ends as it starts.
#include "lm_port_status.h"

void LM_SyncPrinterNodes(PortRecord*) {}

DWORD WINAPI LM_PollerThread(LPVOID param) {
  LM_EndPoller(static_cast<PortRecord*>(param));
  return 0;
}
