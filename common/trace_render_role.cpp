// The renderer's role of the trace log: its own file name, and no system log
// or device-mode dumps. Linked as objects ahead of the common library, so the
// user-interface driver's role is never taken from it.
#include "trace_internal.h"

LPCWSTR TraceRoleFileName() {
  return TEXT("DDI_UM_TRACE_LOG.txt");
}
