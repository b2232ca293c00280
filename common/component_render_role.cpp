// The renderer's role of the optional features: no COM component is probed
// and the optional printer query never succeeds.
#include "component_role.h"

BOOL UTIL_ProbeComComponentStub(ModelDatabase* pDatabase, BOOL* pfPresent) {
  if (pDatabase == nullptr || pfPresent == nullptr) return FALSE;
  *pfPresent = FALSE;
  return TRUE;
}

BOOL UTIL_ProbeComComponentForRole(ModelDatabase* pDatabase, BOOL* pfPresent) {
  return UTIL_ProbeComComponentStub(pDatabase, pfPresent);
}

INT UTIL_OptionalQueryStatus(const HANDLE* phHolder, INT nMode, LPCVOID pArgument) {
  if (phHolder == nullptr || pArgument == nullptr) return -1;
  const bool held = *phHolder != nullptr && *phHolder != INVALID_HANDLE_VALUE;
  if (!held) return -10;
  return nMode == 1 ? -7 : -9;
}
