// Loading the data manager, binding its entry points, and the guarded read.
#include "dm_client.h"

#include <cstdarg>

#include "activation_context.h"
#include "guarded_call.h"
#include "module_paths.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "trace_log.h"

namespace {

// Process-wide, unlocked: changed only while a driver attaches, detaches or
// enables and disables a device. Binding stores the same address whichever
// thread gets there first.
WORD g_wDataManagerUses = 0;
HMODULE g_hDataManager = nullptr;
PFN_DMA_GETVALUE g_pfnGetValue = nullptr;
PFN_DMA_SETVALUE g_pfnSetValue = nullptr;

PFN_DMA_GETVALUE BindGetValue() {
  if (g_pfnGetValue == nullptr && g_hDataManager != nullptr) {
    g_pfnGetValue = reinterpret_cast<PFN_DMA_GETVALUE>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_hDataManager, "dma_GetValue")));
  }
  return g_pfnGetValue;
}

PFN_DMA_SETVALUE BindSetValue() {
  if (g_pfnSetValue == nullptr && g_hDataManager != nullptr) {
    g_pfnSetValue = reinterpret_cast<PFN_DMA_SETVALUE>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_hDataManager, "dma_SetValue")));
  }
  return g_pfnSetValue;
}

// Loads the data manager named by the module's string 32766 from the driver
// directory, inside the module's activation context.
HMODULE LoadFromDriverDirectory(HINSTANCE hInstance) {
  WCHAR path[MAX_PATH + 1] = {};
  if (!UTIL_GetDriverDirectory(path, sizeof(path))) return nullptr;
  const int directoryLength = lstrlenW(path);
  WCHAR name[MAX_PATH + 1] = {};
  const int nameLength = LoadStringW(hInstance, DMAC_IDS_DATA_MANAGER, name, MAX_PATH + 1);
  if (nameLength <= 0 || directoryLength + nameLength > MAX_PATH - 1) return nullptr;
  lstrcpynW(path + directoryLength, name, MAX_PATH + 1 - directoryLength);
  return ACTX_LoadLibrary(hInstance, path, 0);
}

// The address of a value inside the caller's block, from the offset the data
// manager delivers.
ULONG_PTR BlockBase(WORD wBlock, LPVOID pSettings, LPVOID pPrinterSettings) {
  switch (wBlock) {
    case DMA_BLOCK_DEVMODE:
      return reinterpret_cast<ULONG_PTR>(pSettings);
    case DMA_BLOCK_EXTENSION:
      return reinterpret_cast<ULONG_PTR>(pSettings) + DMA_DEVMODE_SIZE;
    default:
      return reinterpret_cast<ULONG_PTR>(pPrinterSettings);
  }
}

// Takes the value that follows the fixed arguments: a pointer for texts and
// font records, else a 32-bit integer, and writes it from a local slot.
WORD SetFromArguments(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, WORD wType, INT nSize,
                      va_list args) {
  if (wType == DMA_TYPE_TEXT || wType == DMA_TYPE_FONT) {
    LPVOID pointer = va_arg(args, LPVOID);
    return DMAC_SetValue(wFuncID, pSettings, pPrinterSettings, wType, nSize, &pointer);
  }
  INT value = va_arg(args, INT);
  return DMAC_SetValue(wFuncID, pSettings, pPrinterSettings, wType, nSize, &value);
}

// Binds dma_GetValue and reads through it; 16 when it cannot be bound.
[[gnu::noinline]] WORD GetValueAfterBinding(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                            INT* pnSize, ULONG_PTR* pValue) {
  if (BindGetValue() == nullptr) return DMA_ERR_FAILED;
  return DMAC_GetValue(wFuncID, pSettings, pPrinterSettings, pwType, pnSize, pValue);
}

}  // namespace

BOOL DMAC_LoadDataManager(HINSTANCE hInstance) {
  ++g_wDataManagerUses;
  if (g_wDataManagerUses > 1) return TRUE;
  if (hInstance == nullptr) return FALSE;
  g_hDataManager = LoadFromDriverDirectory(hInstance);
  return g_hDataManager != nullptr;
}

void DMAC_UnloadDataManager() {
  if (g_wDataManagerUses == 0) return;
  if (--g_wDataManagerUses != 0) return;
  if (g_hDataManager != nullptr) FreeLibrary(g_hDataManager);
  g_hDataManager = nullptr;
  g_pfnGetValue = nullptr;
  g_pfnSetValue = nullptr;
}

WORD DMAC_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType, INT* pnSize,
                   ULONG_PTR* pValue) {
  if (pwType == nullptr || pnSize == nullptr || pValue == nullptr) return DMA_ERR_FAILED;
  if (wFuncID == DMAC_ID_ALWAYS_ONE || wFuncID == DMAC_ID_FIXED_FOUR) {
    const bool one = wFuncID == DMAC_ID_ALWAYS_ONE;
    *pwType = one ? DMA_TYPE_FLAG : DMA_TYPE_WORD;
    *pnSize = one ? 4 : 2;
    *pValue = one ? 1 : 4;
    return DMA_OK;
  }
  // Bound by the first read after loading.
  const PFN_DMA_GETVALUE getValue = g_pfnGetValue;
  if (getValue == nullptr) return GetValueAfterBinding(wFuncID, pSettings, pPrinterSettings, pwType, pnSize, pValue);

  // The guard's jump point is set in this frame, so the data manager is
  // called straight from here: no context record, no second call through a
  // pointer. Its answers are handed on only when it returned.

  WORD type = 0;
  DWORD size = 0;
  WORD block = 0;
  WORD result = DMA_ERR_FAILED;
  kest::GuardedFault fault;
  KEST_GUARDED(fault, result = getValue(wFuncID, pSettings, pPrinterSettings, &type, &size, pValue, &block));
  if (fault != kest::GuardedFault::None) {
    TRACE_Print(TEXT("An exception occurred in dma_GetValue. wFuncID[0x%04x]"), wFuncID);
    *pwType = DMA_TYPE_FLAG;
    return DMA_ERR_FAILED;
  }
  if (result != DMA_OK) return result;
  *pwType = type;
  *pnSize = static_cast<INT>(size);
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) *pValue += BlockBase(block, pSettings, pPrinterSettings);
  return DMA_OK;
}

WORD DMAC_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType, INT nSize,
                   LPCVOID pValue) {
  const PFN_DMA_SETVALUE setValue = BindSetValue();
  if (setValue == nullptr) return DMA_ERR_FAILED;
  return setValue(wFuncID, pSettings, pPrinterSettings, wType, nSize, pValue);
}

ULONG_PTR DMAC_GetInt(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, WORD wExpectedType) {
  if (pSettings == nullptr) return 0;
  // Types 1-6 and 8 only; a text is not size-checked and yields its address.
  if (wExpectedType == DMA_TYPE_INT || wExpectedType == DMA_TYPE_FONT) return 0;
  const INT width = static_cast<INT>(SETID_TypeWidth(wExpectedType));
  if (width == 0) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wFuncID, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  if (wExpectedType != DMA_TYPE_TEXT && size != width) return 0;
  return value;
}

INT DMAC_SetValues(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, WORD wType, INT nSize, ...) {
  if (pSettings == nullptr) return -1;
  va_list args;
  va_start(args, nSize);
  SetFromArguments(pSettings, pPrinterSettings, wFuncID, wType, nSize, args);
  va_end(args);
  return 0;
}

WORD DMAC_SetValueVarArg(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, UINT wType, ...) {
  const WORD type = static_cast<WORD>(wType);
  INT size = 0;
  if (type >= DMA_TYPE_FLAG && type <= DMA_TYPE_WORD) {
    size = 2;
  } else if (type >= DMA_TYPE_LONG && type <= DMA_TYPE_TEXT) {
    size = 4;
  } else if (type == DMA_TYPE_BYTE) {
    size = 1;
  }
  va_list args;
  va_start(args, wType);
  const WORD result = SetFromArguments(pSettings, pPrinterSettings, wFuncID, type, size, args);
  va_end(args);
  return result;
}

BOOL DMAC_IsWatermarkItem(WORD wFuncID) {
  return (wFuncID >= SETID_WATERMARK_NAME && wFuncID <= SETID_WATERMARK_LAST) ||
         (wFuncID >= SETID_WATERMARK_EXTRA_FIRST && wFuncID <= SETID_WATERMARK_EXTRA_LAST);
}
