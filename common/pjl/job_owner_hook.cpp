// The job-owner hook of this system: it accepts the owner and produces
// nothing, so the builder never has a result to give.
#include "pjl/job_owner.h"

INT DOCEV_InvokeJobOwnerHook(LPVOID* ppResult, LPVOID pHookData, const JobOwnerInfo* pInfo) {
  (void)ppResult;
  (void)pHookData;
  (void)pInfo;
  return 1;
}
