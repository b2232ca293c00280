// The trace line writer. Until the trace log's file and switches exist, every
// line is formatted and then dropped, as with the trace switched off.
#include <cstdarg>

#include "trace_log.h"

namespace {

constexpr int kLineCapacity = 1024;

}  // namespace

BOOL TRACE_Print(LPCWSTR pszFormat, ...) {
  if (pszFormat == nullptr) return FALSE;
  WCHAR line[kLineCapacity + 1] = {};
  va_list args;
  va_start(args, pszFormat);
  wvsprintfW(line, pszFormat, args);
  va_end(args);
  return FALSE;
}
