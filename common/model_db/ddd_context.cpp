// Opening and closing a database pair and the model context that holds it.
#include <windows.h>
#include <winspool.h>

#include "config_file.h"
#include "ddd_internal.h"
#include "dme_policies.h"
#include "model_queries.h"
#include "utilities.h"

namespace {

// The extension after the path's last '.' must be "DDD", in any case; a dot
// inside a folder name leaves a backslash after it and is refused.
BOOL HasDatabaseExtension(LPCWSTR pszPath) {
  int dot = -1;
  int length = 0;
  for (; pszPath[length] != 0; ++length) {
    if (pszPath[length] == TEXT('.')) dot = length;
  }
  if (dot < 0 || length - dot != 4) return FALSE;
  for (int i = 1; i <= 3; ++i) {
    const WCHAR c = pszPath[dot + i];
    if (c != TEXT('D') && c != TEXT('d')) return FALSE;
  }
  return TRUE;
}

void CloseBoth(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  DDD_CloseDatabase(pCompanion);
  DDD_CloseDatabase(pMain);
}

}  // namespace

WORD DDD_OpenDatabasePair(LPCWSTR pszPath, ModelDatabase* pMain, ModelDatabase* pCompanion) {
  if (pszPath == nullptr || pMain == nullptr || pCompanion == nullptr || !HasDatabaseExtension(pszPath))
    return DDD_ERROR;
  WORD s = DddLoadFile(pszPath, pMain, DDD_KIND_MAIN, nullptr);
  if (s != DDD_OK) return s;
  LPWSTR companion = nullptr;
  if ((s = DddCheckVersion(pMain, nullptr)) != DDD_OK ||
      (s = DddReadCompanionName(pMain, &companion)) != DDD_OK) {
    CloseBoth(pMain, pCompanion);
    return s;
  }
  if (companion[0] == 0) {
    DddFree(companion);
    return DDD_OK;
  }
  // The companion lies beside the main file; its name comes from the file, so
  // it may name nothing but a file in that folder.
  WCHAR path[MAX_PATH] = {};
  int directoryLength = 0;
  for (int i = 0; pszPath[i] != 0; ++i) {
    if (pszPath[i] == TEXT('\\')) directoryLength = i + 1;
  }
  const int nameLength = lstrlenW(companion);
  if (!DddIsPlainFileName(companion) || directoryLength + nameLength >= MAX_PATH) {
    DddFree(companion);
    CloseBoth(pMain, pCompanion);
    return DDD_ERROR;
  }
  lstrcpynW(path, pszPath, directoryLength + 1);
  lstrcpynW(path + directoryLength, companion, MAX_PATH - directoryLength);
  DddFree(companion);
  if ((s = DddLoadFile(path, pCompanion, DDD_KIND_COMPANION, pMain)) != DDD_OK ||
      (s = DddCheckVersion(pCompanion, nullptr)) != DDD_OK) {
    CloseBoth(pMain, pCompanion);
    return s;
  }
  return DDD_OK;
}

ModelContext* DDD_OpenModelContextFromPath(LPCWSTR pszPath) {
  auto* context = static_cast<ModelContext*>(DddAlloc(sizeof(ModelContext)));
  if (context == nullptr) return nullptr;
  context->main = static_cast<ModelDatabase*>(DddAlloc(sizeof(ModelDatabase)));
  context->companion = static_cast<ModelDatabase*>(DddAlloc(sizeof(ModelDatabase)));
  if (context->main == nullptr || context->companion == nullptr ||
      DDD_OpenDatabasePair(pszPath, context->main, context->companion) != DDD_OK) {
    DddFree(context->main);
    DddFree(context->companion);
    DddFree(context);
    return nullptr;
  }
  return context;
}

BOOL DDD_CloseModelContext(ModelContext* pContext) {
  if (pContext == nullptr) return FALSE;
  const WORD companion = DDD_CloseDatabase(pContext->companion);
  const WORD main = DDD_CloseDatabase(pContext->main);
  DddFree(pContext->companion);
  DddFree(pContext->main);
  CFG_FreeOverrideTable(pContext->overrides);
  DME_FreePolicyTable(pContext->policies);
  DddFree(pContext);
  return companion == DDD_OK && main == DDD_OK;
}

LPWSTR DDD_GetDataFilePath(HANDLE hPrinter) {
  if (hPrinter == nullptr) return nullptr;
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(UTIL_GetPrinterDriverInfo(hPrinter, 2));
  if (info == nullptr) return nullptr;
  LPWSTR path = nullptr;
  const int length = info->pDataFile != nullptr ? lstrlenW(info->pDataFile) : 0;
  if (length > 0) {
    path = static_cast<LPWSTR>(DddAlloc((static_cast<SIZE_T>(length) + 1) * sizeof(WCHAR)));
    if (path != nullptr) lstrcpynW(path, info->pDataFile, length + 1);
  }
  UTIL_FreeIfSet(info);
  return path;
}

ModelContext* DDD_OpenModelContext(HANDLE hPrinter) {
  LPWSTR path = DDD_GetDataFilePath(hPrinter);
  if (path == nullptr) return nullptr;
  ModelContext* context = DDD_OpenModelContextFromPath(path);
  DddFree(path);
  if (context == nullptr) return nullptr;
  // The per-model configuration file's override and policy tables; without
  // the file, or when they cannot be built, both stay null and the context
  // stays open.
  WORD status = DDD_OK;
  LPWSTR modelName = DDD_GetModelName(context, &status);
  CFG_AttachContextTables(context, modelName);
  DddFree(modelName);
  return context;
}
