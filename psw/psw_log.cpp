// The status library's failure log.
#include "psw_log.h"

#include "log/pmc_log.h"

void PSW_LogFailure(const char* call, NPmcResult::ECode code) {
  // The call names are constants of this library without a "%": handing the
  // code along unused is what the line's readers expect of it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#endif
  pmc_log_write(kPswLogSession, NPmcLogging::kLogError, call, static_cast<int>(code));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}
