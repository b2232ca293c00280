// The kind of device a model database describes, and whether a job is a fax.
#include <windows.h>

#include "dm_client.h"
#include "model_db.h"

namespace {

constexpr WORD kDeviceKindProperty = 23;
constexpr WORD kJobTypeSetting = 334;
constexpr ULONG_PTR kFaxJobType = 5;

}  // namespace

WORD DDD_GetDeviceKind(ModelDatabase* pDatabase) {
  if (pDatabase == nullptr) return 0;
  // A property that cannot be read comes back as 0 and so yields kind 1; kind 0 is left for a null
  // database or a stored value above 3.
  const DWORD stored = DDD_GetPropertyValue(pDatabase, kDeviceKindProperty, 1, 0);
  return stored <= 3 ? static_cast<WORD>(stored + 1) : 0;
}

BOOL DDD_IsDeviceKind3Or4(ModelDatabase* pDatabase) {
  const WORD kind = DDD_GetDeviceKind(pDatabase);
  return kind == 3 || kind == 4;
}

BOOL DMAC_IsFaxJob(ModelDatabase* pDatabase, LPVOID pSettings) {
  const WORD kind = DDD_GetDeviceKind(pDatabase);
  // Kind 2 decides alone, so the settings are read for kind 4 only; a failed read there means no
  // fax.
  if (kind == 2) return TRUE;
  if (kind != 4) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  return DMAC_GetValue(kJobTypeSetting, pSettings, nullptr, &type, &size, &value) == 0 &&
         value == kFaxJobType;
}
