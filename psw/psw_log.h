// The status library's failure log: one line per failed call into kestpmc,
// written to the log session "PSW" at level 1 (Error).
#pragma once

#include "base/pmc_result.h"

// The log session of the status library.
inline constexpr char kPswLogSession[] = "PSW";

// Logs that call (read: the failed call's name, e.g. "pGetData->init()")
// answered code. The line holds the name alone; the code travels as an
// argument the text has no placeholder for.
void PSW_LogFailure(const char* call, NPmcResult::ECode code);
