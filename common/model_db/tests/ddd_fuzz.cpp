// libFuzzer target: arbitrary bytes as a model database, opened and read
// through every property and record, then asked for its paper list against a
// fixed spooler world whose printer uses that database.
#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "ddd_query_walk.h"
#include "ddd_walk.h"
#include "dm_client.h"
#include "dme_policies.h"
#include "model_db.h"
#include "module_paths.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

namespace pt = platform::testing;

// The data manager of the fixed world: the paper-list switch (5201) is on;
// every other setting cannot be read, and nothing can be written.
WORD WINAPI FuzzGetValue(WORD wId, LPVOID, LPVOID, WORD* pwType, DWORD* pdwSize, ULONG_PTR* pValue, WORD* pwBlock) {
  if (wId != SETID_PAPER_LIST_SWITCH) return DMA_ERR_FAILED;
  *pwType = DMA_TYPE_SHORT;
  *pdwSize = 2;
  *pValue = 1;
  *pwBlock = 0;
  return DMA_OK;
}

WORD WINAPI FuzzSetValue(WORD, LPVOID, LPVOID, WORD, INT, LPCVOID) {
  return DMA_ERR_FAILED;
}

pt::SpoolerForm FuzzForm(const WCHAR* name, LONG width, LONG length) {
  pt::SpoolerForm form;
  form.name = name;
  form.width = width;
  form.length = length;
  return form;
}

// One printer whose driver's data file is the input, with the slot form named
// like paper record 262, a form of A4's size under another name, a form named
// longer than a list entry holds and an empty one.
HANDLE FixedWorld() {
  pt::SpoolerDescription world = pt::OnePrinterWorld(TEXT("Fuzz"), TEXT("Fuzz Driver"), TEXT("C:\\FUZZ.DDD"));
  const pt::SpoolerText longName(70, TEXT('N'));
  world.forms = {FuzzForm(TEXT("Custom Paper1"), 100000, 150000), FuzzForm(TEXT("Office A4"), 210000, 297000),
                 FuzzForm(longName.c_str(), 150000, 200000), FuzzForm(TEXT("Empty"), 0, 0)};
  pt::ConfigureSpooler(world);
  {
    std::ofstream config(pt::LinuxPathOf(TEXT("C:\\FUZZ.cfg")), std::ios::binary | std::ios::trunc);
    config << "[DME,1]\r\nformdb.mode=1\r\n";
  }
  pt::FakeModule dataManager;
  dataManager.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FuzzGetValue));
  dataManager.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FuzzSetValue));
  pt::RegisterFakeModule(u"kestdmfuzz.dll", dataManager);
  pt::FakeModule driverModule;
  driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdmfuzz.dll";
  pt::RegisterFakeModule(u"kestfuzzdrv.dll", driverModule);
  HMODULE module = LoadLibraryW(TEXT("kestfuzzdrv.dll"));
  UTIL_InitModulePaths(module, nullptr);
  DMAC_LoadDataManager(module);
  HANDLE handle = nullptr;
  OpenPrinterW(const_cast<LPWSTR>(TEXT("Fuzz")), &handle, nullptr);
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = pt::LinuxPathOf(TEXT("C:\\FUZZ.DDD"));
  static const HANDLE printer = FixedWorld();
  static std::uint8_t settings[DMA_SETTINGS_BUFFER_SIZE];
  static std::uint8_t printerSettings[DMA_PRINTER_SETTINGS_SIZE];
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\FUZZ.DDD"));
  if (context != nullptr) {
    DddWalkEverything(context->main, context->companion);
    DddQueryEverything(context);
    context->policies = DME_LoadPolicies(TEXT("C:\\FUZZ.cfg"), 1);
    DddQueryPapers(context, printer, settings, printerSettings);
    DDD_CloseModelContext(context);
  }
  return 0;
}
