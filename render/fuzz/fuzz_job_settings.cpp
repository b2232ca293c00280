// The job's settings snapshot and the job-begin layout read over settings of
// any value: each of the settings the snapshot and the layout read takes a
// 16-bit value from the input (the paper set up from the model's defaults
// first). Both answer 0 or -1; a snapshot that succeeds leaves values inside
// the ranges the page code relies on.
//
// Input: little-endian 16-bit values, one per entry of kJobFuzzSettings in
// order; a short input leaves the rest at the model's defaults.
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device_record.h"
#include "dm_client.h"
#include "job/feature_overrides.h"
#include "job/job_sequence.h"
#include "job/job_settings.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "paper/paper_setup.h"
#include "value_access.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kJobFuzzPrinter = TEXT("Job Fuzz");

// Every setting whose value the snapshot or the layout read tests.
constexpr WORD kJobFuzzSettings[] = {270,  1289, 4129, 5153, 5126, 16,   295,  1334, 321,  296,  1285, 446,
                                     4364, 323,  1328, 1288, 1286, 1287, 262,  1293, 1294, 339,  404,  1340,
                                     332,  407,  333,  405,  406,  408,  409,  1834, 1296, 351,  326,  344,
                                     383,  387,  12,   18,   1344, 4123, 4099, 1312, 5149, 1320, 334,  1313,
                                     441,  8205, 20,   7,    13,   265,  457,  264,  294,  1292, 1283};

struct JobFuzzWorld {
  HANDLE printer = nullptr;
  ModelContext* context = nullptr;
  std::vector<BYTE> printerSettings = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  std::vector<BYTE> defaults = std::vector<BYTE>(PDEV_SETTINGS_BUFFER_SIZE, 0);
};

JobFuzzWorld& JobFuzzFixture() {
  static JobFuzzWorld world = [] {
    JobFuzzWorld made;
    pt::MapDrive('F', KEST_JOB_FUZZ_MODEL_DIR);
    pt::ConfigureSpooler(pt::OnePrinterWorld(kJobFuzzPrinter, TEXT("Job Fuzz Driver"), TEXT("F:\\ZQM5530P.DDD")));
    if (!OpenPrinterW(const_cast<LPWSTR>(kJobFuzzPrinter), &made.printer, nullptr)) std::abort();
    pt::FakeModule dataManager;
    dataManager.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_GetValue));
    dataManager.exports["dma_SetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&dma_SetValue));
    pt::RegisterFakeModule(u"kestdmjob.dll", dataManager);
    pt::FakeModule driverModule;
    driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdmjob.dll";
    pt::RegisterFakeModule(u"kestjobdrv.dll", driverModule);
    HMODULE module = LoadLibraryW(TEXT("kestjobdrv.dll"));
    if (module == nullptr) std::abort();
    UTIL_InitModulePaths(module, nullptr);
    if (!DMAC_LoadDataManager(module)) std::abort();
    made.context = DDD_OpenModelContextFromPath(TEXT("F:\\ZQM5530P.DDD"));
    if (made.context == nullptr) std::abort();
    return made;
  }();
  return world;
}

// Writes a setting in its own type and size; a setting the data manager does
// not hold is left alone.
void JobFuzzSet(DeviceRecord* pdev, WORD id, DWORD value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(id, pdev->settings, pdev->printerSettings, &type, &size, &current) != DMA_OK) return;
  if (size > static_cast<INT>(sizeof(DWORD))) return;
  DMAC_SetValue(id, pdev->settings, pdev->printerSettings, type, size, &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JobFuzzWorld& world = JobFuzzFixture();
  auto* pdev = static_cast<DeviceRecord*>(GlobalAlloc(GPTR, sizeof(DeviceRecord)));
  if (pdev == nullptr) std::abort();
  std::memset(world.printerSettings.data(), 0, world.printerSettings.size());
  pdev->signature = pdev->signatureTail = PDEV_SIGNATURE;
  pdev->printerSettings = world.printerSettings.data();
  pdev->printer = world.printer;
  pdev->modelContext = world.context;
  pdev->mainDatabase = world.context->main;
  pdev->companionDatabase = world.context->companion;
  pdev->heap = GetProcessHeap();
  FEAT_ClearOverrides(pdev);
  const std::size_t count = std::min(size / 2, std::size(kJobFuzzSettings));
  for (std::size_t i = 0; i < count; ++i)
    JobFuzzSet(pdev, kJobFuzzSettings[i], static_cast<DWORD>(data[2 * i] | (data[2 * i + 1] << 8)));
  if (PAPER_Setup(pdev) == 1) {
    DWORD words[2] = {};
    RJOB_ReadCapabilityWords(pdev, words);
    const INT snapshot = RJOB_TakeSettingsSnapshot(pdev, words);
    if (snapshot != 0 && snapshot != -1) std::abort();
    if (snapshot == 0) {
      const JobSettings& job = pdev->jobSettings;
      if (job.duplex != 1 && job.duplex != 2) std::abort();
      if (job.nup == 0 || job.nup > 32 || (job.nup & (job.nup - 1)) != 0) std::abort();
      if (job.colorMode < 0 || job.colorMode > 2 || job.coverMode < 0 || job.coverMode > 2) std::abort();
      if (job.poster != 0 && (job.posterColumns < 2 || job.posterColumns > 4)) std::abort();
    }
    const INT layout = RJOB_ReadJobLayout(pdev);
    if (layout != 0 && layout != -1) std::abort();
    FEAT_RestoreOverrides(pdev);
  }
  PAPER_FreeRecords(pdev);
  GlobalFree(pdev);
  return 0;
}
