// The job owner of the PJL job header.
#include "job/job_owner.h"

#include "util/util_internal.h"

INT RJOB_InitOwnerContext(RenderOwnerContext* context, LPVOID /*reserved*/, DWORD value) {
  if (context == nullptr) {
    return -1;
  }
  context->dwValue = value;
  context->pData = nullptr;
  return 0;
}

INT RJOB_GetJobOwnerName(RenderOwnerContext* /*context*/, HANDLE /*printer*/, LPWSTR owner) {
  if (owner == nullptr) {
    return -1;
  }
  // A service account says nothing about who prints. The comparison keeps
  // case: only the system account's own spelling is replaced.
  DWORD size = RJOB_OWNER_CHARS;
  if (GetUserNameW(owner, &size) && lstrcmpW(owner, TEXT("SYSTEM")) != 0) {
    return 0;
  }
  owner[0] = 0;
  // No buffer for the value is as good as no value: the owner stays empty.
  return UTIL_ReadDefaultUserName(owner, RJOB_OWNER_CHARS, TRUE) == UTIL_DEFAULT_USER_READ ? 0 : -1;
}
