// The user-interface driver's role of the job-owner texts: the form job's
// name and text are joined by template 5144.
#include "pjl/job_owner.h"

UINT JownFormTemplateId() {
  return 5144;
}
