// The driver's own life: the module's attach and detach, DrvEnableDriver's
// table and process-wide locks, DrvDisableDriver and the user-mode query.
#include "entry/driver_entry.h"

#include "fonts/device_fonts.h"
#include "guarded_call.h"
#include "module_paths.h"

#include <cstring>

namespace {

// The table handed to the engine: the rows whose functions exist, in order.
DRVFN g_driverTable[DRV_TABLE_ROWS];
FLONG g_surfaceHooks = 0;

// The model-context lock, made by DrvEnableDriver and deleted by DrvDisableDriver.
CRITICAL_SECTION g_modelLock;
bool g_modelLockMade = false;

// Which hook each drawing row supplies.
struct HookOfIndex {
  ULONG index;
  FLONG hook;
};
constexpr HookOfIndex kDrawingHooks[] = {
    {INDEX_DrvBitBlt, HOOK_BITBLT},
    {INDEX_DrvStretchBlt, HOOK_STRETCHBLT},
    {INDEX_DrvTextOut, HOOK_TEXTOUT},
    {INDEX_DrvStrokePath, HOOK_STROKEPATH},
    {INDEX_DrvFillPath, HOOK_FILLPATH},
    {INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH},
    {INDEX_DrvCopyBits, HOOK_COPYBITS},
    {INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP},
};

}  // namespace

FLONG DRV_HooksOfRows(const DriverFunctionRow* rows, ULONG count) {
  FLONG hooks = 0;
  for (ULONG i = 0; rows != nullptr && i < count; ++i) {
    if (rows[i].function == nullptr) continue;
    for (const HookOfIndex& h : kDrawingHooks) {
      if (h.index == rows[i].index) hooks |= h.hook;
    }
  }
  return hooks;
}

FLONG DRV_SurfaceHooks() {
  return g_surfaceHooks;
}

void DRV_ProcessAttach(HINSTANCE hInstance) {
  UTIL_InitModulePaths(hInstance, nullptr);
}

void DRV_ProcessDetach() {
  // DrvDisableDriver is not in the engine's table, so an engine may unload
  // the library without calling it: what DrvEnableDriver made goes now.
  DRV_DisableDriver();
  // No fault handler of this copy may outlive its code.
  kest::ReleaseGuardedCalls();
}

BOOL DRV_EnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded, const DriverFunctionRow* rows,
                      ULONG count) {
  if (iEngineVersion < DRV_LOWEST_ENGINE_VERSION || cj < DRV_ENABLE_DATA_SIZE || pded == nullptr ||
      rows == nullptr || count > DRV_TABLE_ROWS) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  ULONG filled = 0;
  for (ULONG i = 0; i < count; ++i) {
    if (rows[i].function == nullptr) continue;
    g_driverTable[filled].iFunc = rows[i].index;
    g_driverTable[filled].pfn = rows[i].function;
    ++filled;
  }
  g_surfaceHooks = DRV_HooksOfRows(rows, count);
  pded->iDriverVersion = DRV_DRIVER_VERSION;
  pded->c = filled;
  pded->pdrvfn = g_driverTable;
  if (!g_modelLockMade) {
    InitializeCriticalSection(&g_modelLock);
    g_modelLockMade = true;
  }
  return FONT_InitGlyphSetCache();
}

void DRV_DisableDriver() {
  if (g_modelLockMade) {
    DeleteCriticalSection(&g_modelLock);
    g_modelLockMade = false;
  }
  FONT_FreeGlyphSetCache();
  UTIL_UnloadResourceModule();
}

BOOL DRV_QueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded != nullptr) *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD userMode = 1;
  memcpy(pBuffer, &userMode, sizeof userMode);
  return TRUE;
}

void DRV_EnterModelLock() {
  if (g_modelLockMade) EnterCriticalSection(&g_modelLock);
}

void DRV_LeaveModelLock() {
  if (g_modelLockMade) LeaveCriticalSection(&g_modelLock);
}
