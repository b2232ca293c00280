// The user-interface driver's role of the optional features: it probes.
#include "component_role.h"

#include "utilities.h"

BOOL UTIL_ProbeComComponentForRole(ModelDatabase* pDatabase, BOOL* pfPresent) {
  return UTIL_ProbeComComponent(pDatabase, pfPresent);
}
