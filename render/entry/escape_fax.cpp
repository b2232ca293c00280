// Escape 0x5024: the fax recipient list of the job.
#include "entry/escape.h"
#include "job/fax_job.h"

INT ESC_SetFaxData(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr) return 0;
  return RJOB_GetFaxOptions(pdev, cjIn, pvIn);
}
