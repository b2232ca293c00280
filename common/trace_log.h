// The drivers' trace log.
#pragma once

#include <windows.h>

// Formats one line (wsprintfW conventions, at most 1,024 characters) for the
// trace log. Answers TRUE when the line was written.
BOOL TRACE_Print(LPCWSTR pszFormat, ...);
