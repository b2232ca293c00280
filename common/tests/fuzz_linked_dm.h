// What the fuzz targets that link the data manager share: its entries stand
// behind "kestdm.dll", and a stand-in driver module of the given name, whose
// strings name it and the resource file, loads it. Aborts when it cannot.
#pragma once

#include <platform/testing.h>

#include <cstdlib>
#include <string>

#include "dm_client.h"
#include "module_paths.h"
#include "value_access.h"

inline void FUZZ_LoadLinkedDataManager(const char16_t* pszDriverModule) {
  namespace pt = platform::testing;
  pt::FakeModule dataManager;
  dataManager.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_GetValue));
  dataManager.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_SetValue));
  pt::RegisterFakeModule(u"kestdm.dll", dataManager);
  pt::FakeModule module;
  module.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
  module.strings[DMAC_IDS_RESOURCE_FILE] = u"kestres.xrs";
  pt::RegisterFakeModule(pszDriverModule, module);
  HMODULE driver = LoadLibraryW(reinterpret_cast<LPCWSTR>(pszDriverModule));
  if (driver == nullptr) std::abort();
  UTIL_InitModulePaths(driver, nullptr);
  if (!DMAC_LoadDataManager(driver)) std::abort();
}

// The world most driver-side fuzz targets start from: an empty file system,
// the driver folder, the model folder as drive L:, and the data manager
// linked behind the named stand-in driver module. With fResourcesBesideDriver
// the resource file is copied into the driver folder first, for the code
// that reads the driver's strings from there.
inline void FUZZ_OpenDriverWorld(const char16_t* pszDriverModule, const std::string& modelFolder,
                                 bool fResourcesBesideDriver = false) {
  namespace pt = platform::testing;
  pt::ResetFileSystem();
  pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
  pt::MapDrive('L', modelFolder);
  if (fResourcesBesideDriver) {
    CreateDirectoryW(TEXT("C:\\Drivers"), nullptr);
    if (!CopyFileW(TEXT("L:\\kestres.xrs"), TEXT("C:\\Drivers\\kestres.xrs"), FALSE)) std::abort();
  }
  FUZZ_LoadLinkedDataManager(pszDriverModule);
}
