// What the settings-core benchmarks share: the real data manager loaded
// through a stand-in driver module, with drive L: on the build's library
// folder (the default database is L:\ZQM5530P.DDD).
#pragma once

#include <platform/testing.h>
#include <winspool.h>

#include "dm_client.h"
#include "module_paths.h"

// Registers a stand-in driver module of this name whose strings name kestdm
// and the resource file (kestres unless given), loads it and, through it, the
// data manager. Answers the module (the caller frees it after
// DMAC_UnloadDataManager); *pfLoaded (written) says whether the data manager
// loaded.
inline HMODULE BENCH_LoadDataManager(const char16_t* pszModule, bool* pfLoaded,
                                     const char16_t* pszResourceFile = u"kestres.xrs") {
  namespace pt = platform::testing;
  pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
  pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
  pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
  pt::FakeModule driverModule;
  driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
  driverModule.strings[DMAC_IDS_RESOURCE_FILE] = pszResourceFile;
  pt::RegisterFakeModule(pszModule, driverModule);
  HMODULE driver = LoadLibraryW(reinterpret_cast<LPCWSTR>(pszModule));
  UTIL_InitModulePaths(driver, nullptr);
  *pfLoaded = DMAC_LoadDataManager(driver) != FALSE;
  return driver;
}

// A spooler world of one printer on LPT1: whose driver's data file is the
// default database (benchmarks and fuzz targets). Callers add what they need
// and configure it.
inline platform::testing::SpoolerDescription BENCH_DefaultWorld(LPCWSTR pszPrinter) {
  return platform::testing::OnePrinterWorld(pszPrinter, TEXT("Bench Driver"), TEXT("L:\\ZQM5530P.DDD"));
}
