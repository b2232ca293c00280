// Pre-building the job headers of an 86-recipient fax job (device kind 2), one
// header per recipient into a header table, as the user-interface driver does
// at the start of a document; beside it the peer: copying the finished table.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <cstring>
#include <vector>

#include "dm_client.h"
#include "fax_list_builder.h"
#include "fake_jcl.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "module_paths.h"
#include "pjl/pjl_header.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

namespace pt = platform::testing;

// Two benchmarks share one fixture that sets up a fake driver module, a model context and the
// settings buffers. The first times the whole table build, one header written per recipient; the
// second builds the table once before its loop and times only a memcpy of it. Open has to succeed
// before a table is built, because the build reads the context it opens. Both count 86 items per
// iteration, so their rates compare per header.
constexpr WORD kRecipients = 86;

// Owns all that a job needs, and the destructor also runs after an Open that stopped half way, so
// pointers not yet reached are still null there.
struct FaxJobWorld {
  HMODULE driver = nullptr;
  ModelContext* context = nullptr;
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer = std::vector<BYTE>(DMA_PRINTER_SETTINGS_SIZE, 0);
  std::vector<BYTE> faxList = pjl_test::MakeFaxList(kRecipients);
  testsupport::FakeJobControlLibrary* jcl = nullptr;

  bool Open() {
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\x64\\3\\"));
    pt::SetLibraryDirectory(KEST_DM_LIBRARY_DIR);
    pt::MapDrive('F', KEST_PJL_FIXTURES);
    // The fake module is registered before LoadLibraryW asks for it by name, and its string table
    // carries the data manager's file name.
    pt::FakeModule driverModule;
    driverModule.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestdrvbench.dll", driverModule);
    driver = LoadLibraryW(TEXT("kestdrvbench.dll"));
    UTIL_InitModulePaths(driver, nullptr);
    if (!DMAC_LoadDataManager(driver)) return false;
    context = DDD_OpenModelContextFromPath(TEXT("F:\\PJLFAX.DDD"));
    if (context == nullptr) return false;
    ITEM_BuildDefaults(context, settings.data(), printer.data(), TEXT("Bench Fax"));
    const DWORD recipients = kRecipients;
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    // Read first for the type and size of setting 380, which the write below passes back with the
    // new number.
    DMAC_GetValue(380, settings.data(), printer.data(), &type, &size, &current);
    DMAC_SetValue(380, settings.data(), printer.data(), type, size, &recipients);
    jcl = new testsupport::FakeJobControlLibrary();
    return true;
  }

  // Releases in the reverse order of Open: the model context goes before the data manager, and the
  // driver module last.
  ~FaxJobWorld() {
    delete jcl;
    if (context != nullptr) DDD_CloseModelContext(context);
    DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    if (driver != nullptr) FreeLibrary(driver);
  }
};

// One header per recipient into a header table: head, entries, then the
// booklet and the second-side patch tables. Answers the table's bytes.
std::vector<BYTE> BuildTable(FaxJobWorld& world) {
  const INT bound = PJL_GetHeaderSize(world.context->main, world.context->companion);
  const DWORD entrySize = 4 + static_cast<DWORD>(bound);
  // The patch table offsets depend on the entry size and are filled in below. With a bound of 100,
  // an entry takes 104 bytes, the entries 8944 and each patch table 344.
  JobHeaderTable head = {kRecipients, entrySize, sizeof(JobHeaderTable), 0, 0};
  head.dwBookletTableOffset = head.dwEntriesOffset + kRecipients * entrySize;
  head.dwSide2TableOffset = head.dwBookletTableOffset + 4 * kRecipients;
  std::vector<BYTE> table(head.dwSide2TableOffset + 4 * kRecipients, 0);
  std::memcpy(table.data(), &head, sizeof(head));
  for (WORD i = 0; i < kRecipients; ++i) {
    FaxRecipientRange range = {i, i, world.faxList.data()};
    PjlHeaderContext job = {};
    job.pSettings = world.settings.data();
    job.pPrinterSettings = world.printer.data();
    job.pszDocumentName = TEXT("Quarterly report");
    job.fAttributeLines = 1;
    job.pFaxRange = &range;
    BYTE* entry = table.data() + head.dwEntriesOffset + static_cast<size_t>(i) * entrySize;
    // The writer is given no room size, so the entry relies on the bound from PJL_GetHeaderSize.
    // The first four bytes are left for the length.
    const INT length =
        PJL_WriteJobHeader(world.context->main, world.context->companion, &job, reinterpret_cast<char*>(entry + 4));
    if (length <= 0) return {};
    std::memcpy(entry, &length, 4);
    // Copied only after the write, since job starts zeroed for each recipient.
    std::memcpy(table.data() + head.dwBookletTableOffset + 4 * i, &job.dwBookletOffset, 4);
    std::memcpy(table.data() + head.dwSide2TableOffset + 4 * i, &job.dwSide2Offset, 4);
  }
  return table;
}

void BM_PrebuildFaxHeaders(benchmark::State& state) {
  FaxJobWorld world;
  if (!world.Open()) {
    state.SkipWithError("the fax fixture or kestdm could not be opened");
    return;
  }
  for (auto _ : state) {
    // Allocating, zeroing and freeing the table are part of the measured time.
    std::vector<BYTE> table = BuildTable(world);
    if (table.empty()) {
      state.SkipWithError("a header failed");
      return;
    }
    benchmark::DoNotOptimize(table.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(BM_PrebuildFaxHeaders)->Unit(benchmark::kMicrosecond);

// The peer: copying the finished table once.
void BM_CopyHeaderTable(benchmark::State& state) {
  FaxJobWorld world;
  if (!world.Open()) {
    state.SkipWithError("the fax fixture or kestdm could not be opened");
    return;
  }
  const std::vector<BYTE> table = BuildTable(world);
  std::vector<BYTE> copy(table.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), table.data(), table.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat the copied bytes as read, so the memcpy is kept in every iteration.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(BM_CopyHeaderTable)->Unit(benchmark::kMicrosecond);

}  // namespace
