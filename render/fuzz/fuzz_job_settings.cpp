// The job's settings snapshot and the job-begin layout read over settings of
// any value: each of the settings the snapshot and the layout read takes a
// 16-bit value from the input (the paper set up from the model's defaults
// first). Both answer 0 or -1; a snapshot that succeeds leaves values inside
// the ranges the page code relies on. On a layout that was read, the page
// sequencing's blank-back, back-side and media-source decisions run too, over
// a model whose trays, media types and manual-feed options carry back-side
// bytes. A booklet's sheets per signature (settings 4364 and 323) split runs
// of every length into signatures that cover each page once, and a poster's
// tiles (setting 296) walk a grid of finite tile matrices.
//
// Input: little-endian 16-bit values, one per entry of kJobFuzzSettings in
// order; a short input leaves the rest at the model's defaults.
#include <windows.h>

#include <platform/testing.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device_record.h"
#include "dm_client.h"
#include "job/booklet_side_count.h"
#include "job/feature_overrides.h"
#include "job/job_sequence.h"
#include "job/job_settings.h"
#include "job/media_source.h"
#include "job/poster_tiles.h"
#include "job/sheet_blanks.h"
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
                                     441,  8205, 20,   7,    13,   265,  457,  264,  294,  1292, 1283,
                                     // the other inserts, the media type and the manual-feed option
                                     1835, 1836, 1837, 1838, 1839, 1840, 1841, 1842, 1843, 1844, 1845, 1846,
                                     1847, 1848, 1849, 1850, 1851, 1852, 1853, 266,  388};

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

// The sequencing's decisions on the job the settings made: blank backs for
// every purpose and side, the trays it may feed back sides from, and the
// media source of the first pages with the cover rules; `sides` picks the
// side index and the current paper's known flag.
void JobFuzzSequencing(DeviceRecord* pdev, std::uint8_t sides) {
  JobSettings& job = pdev->jobSettings;
  pdev->jobState.sideIndex = static_cast<WORD>(sides % 3);
  pdev->layout.currentPaper.knownPaper = (sides & 0x4) != 0 ? 1 : 0;
  for (INT purpose = 0; purpose < 3; ++purpose) {
    const INT needs = RJOB_NeedsBlankBack(pdev, purpose);
    if (needs != 0 && needs != 1) std::abort();
    if (needs == 1 && job.duplex != 2) std::abort();
  }
  for (WORD tray : {job.coverTray, job.insertTray, job.backCoverTray, static_cast<WORD>(pdev->layout.mediaSource)}) {
    const INT allows = RJOB_TrayAllowsBackSide(pdev, tray);
    if (allows != 0 && allows != 1) std::abort();
  }
  for (WORD page = 0; page < 3; ++page) {
    pdev->jobState.physicalPageCount = page;
    SHORT source = 0;
    if (RJOB_SelectMediaSource(pdev, &source) != 0) std::abort();
    if (job.coverMode < 0 || job.coverMode > 2) std::abort();
    // A front cover never comes back once a page went without it.
    if (page > 0 && job.coverMode == 1 && job.singleSidedCover != 0 && job.duplex == 2) std::abort();
  }
}

// The booklet's signatures over runs of every length up to a few hundred
// pages, whatever the device mode's sheets per signature: each page lies in
// exactly one signature, in order, none longer than asked.
void JobFuzzSignatures(const JobSettings& job, std::uint8_t pick) {
  const INT pages = 1 + pick * 2;
  const INT sheets = job.sheetsPerSignature;
  const INT count = BOOK_SplitSignatures(pages, FALSE, sheets, nullptr);
  if (count < 1 || count > pages) std::abort();
  std::vector<BookSignature> records(static_cast<std::size_t>(count));
  if (BOOK_SplitSignatures(pages, (pick & 1) != 0, sheets, records.data()) != 0) std::abort();
  if ((pick & 1) != 0) std::reverse(records.begin(), records.end());
  INT next = 0;
  for (const BookSignature& record : records) {
    if (record.firstPage != next || record.lastPage < record.firstPage) std::abort();
    if (sheets >= 1 && record.lastPage - record.firstPage + 1 > 4 * sheets) std::abort();
    next = record.lastPage + 1;
  }
  if (next != pages) std::abort();
  const INT full = BOOK_SignatureFull(0, pages - 1, sheets, job.singleSidedCover);
  if (full != BOOK_SIGNATURE_FULL && full != BOOK_SIGNATURE_OPEN) std::abort();
}

// The poster's tiles over the layout that was read: a walk that can be made
// covers the grid with finite matrices.
void JobFuzzPosterTiles(const DeviceRecord* pdev) {
  PosterTileWalk walk;
  if (POSTER_WalkForPage(&pdev->layout, &walk) != 0) return;
  const INT tiles = walk.columns * walk.rows;
  if (tiles < 1 || tiles > 16) std::abort();
  for (INT t = 0; t < tiles; ++t) {
    INT x = 0;
    INT y = 0;
    ImpMatrix matrix;
    if (POSTER_TileMatrix(walk, t, &x, &y, &matrix) != 0) std::abort();
    if (x < 0 || x >= walk.columns || y < 0 || y >= walk.rows) std::abort();
    for (FLOAT v : matrix.m)
      if (!std::isfinite(v)) std::abort();
  }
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
      if (job.booklet != 0) JobFuzzSignatures(job, size > 1 ? data[size - 2] : 0);
    }
    const INT layout = RJOB_ReadJobLayout(pdev);
    if (layout != 0 && layout != -1) std::abort();
    if (layout == 0) JobFuzzSequencing(pdev, size > 0 ? data[size - 1] : 0);
    if (layout == 0 && pdev->jobSettings.poster != 0) JobFuzzPosterTiles(pdev);
    FEAT_RestoreOverrides(pdev);
  }
  PAPER_FreeRecords(pdev);
  GlobalFree(pdev);
  return 0;
}
