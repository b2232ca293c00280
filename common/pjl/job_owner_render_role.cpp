// The renderer's role of the job-owner texts: the form job's name and text
// are joined by string 12 of its resources. Linked as objects ahead of the
// common library, so the user-interface role is never taken from it.
#include "pjl/job_owner.h"

UINT JownFormTemplateId() {
  return 12;
}
