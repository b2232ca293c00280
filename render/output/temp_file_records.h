// What the temporary print file takes from its registry records: the records
// of one file are written and removed under the base it was created with, so a
// base replaced meanwhile (another printer in the same process) never strands
// them.
#pragma once

#include <windows.h>

// Copies the current registry base into `base` (written, OUT_REGISTRY_BASE_MAX
// + 1 characters).
void OutCopyRegistryBase(LPWSTR base);

// OUT_RegisterTempFile and OUT_UnregisterTempFile under a given base.
INT OutRegisterTempFileUnder(LPCWSTR base, LPCWSTR path);
INT OutUnregisterTempFileUnder(LPCWSTR base, LPCWSTR path);
