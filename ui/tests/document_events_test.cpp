// DrvDocumentEvent through the loaded kestui: the settings block of
// CREATEDCPRE and RESETDCPRE, the job records, the events without a row, and
// the margin record of STARTPAGE over a recording device context.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "devmode/devmode.h"
#include "document_events_env.h"
#include "pclxl_decoder.h"

namespace ui_entry_test {
namespace {

TEST_F(DocumentEvents, CreateDcPreBuildsTheSettingsBlock) {
  struct Row {
    const char* name;
    std::vector<BYTE> stored;  // the printer's stored device mode (empty: the model's defaults)
    std::vector<BYTE> given;   // the application's
    WORD paper;                // expected at 5,458 (0: bytes 5,458-5,469 zero)
    WORD code;
  };
  const std::vector<BYTE> marginsOn = OwnDevmode({{kSetUserMargins, 1}});
  const std::vector<BYTE> marginsOnA4 = OwnDevmode({{kSetUserMargins, 1}, {8, DMPAPER_A4}});
  const Row rows[] = {
      {"foreign A4 over stored margins on", marginsOn, ForeignDevmode(DMPAPER_A4), DMPAPER_A4, DMPAPER_A4},
      {"foreign letter over stored margins on", marginsOn, ForeignDevmode(DMPAPER_LETTER), DMPAPER_LETTER,
       DMPAPER_LETTER},
      {"own device mode with margins on", {}, marginsOnA4, DMPAPER_A4, DMPAPER_A4},
      {"no device mode: the stored one", marginsOnA4, {}, DMPAPER_A4, DMPAPER_A4},
      {"margins off (387 = 0)", {}, ForeignDevmode(DMPAPER_A4), 0, 0},
      {"a form no model paper maps to", marginsOn, ForeignDevmode(DMPAPER_A6), 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Install(kDefaultDatabase, row.stored);
    SeedPrinterMargins({{DMPAPER_A4, {11, 22, 33, 44}}, {DMPAPER_LETTER, {1, 2, 3, 4}}});
    int result = 0;
    PDEVMODEW block = CreatePre(row.given.empty() ? nullptr : &row.given, &result);
    ASSERT_EQ(result, 1);
    ASSERT_NE(block, nullptr);
    const BYTE* b = reinterpret_cast<const BYTE*>(block);
    EXPECT_EQ(GlobalSize(block), 5480u);
    EXPECT_EQ(block->dmSize, 220);
    EXPECT_EQ(block->dmDriverExtra, 5260);
    EXPECT_EQ(LE_ReadWord(b + 5456), 24);
    EXPECT_EQ(LE_ReadWord(b + 5458), row.paper);
    EXPECT_EQ(LE_ReadWord(b + 5460), row.code);
    std::vector<SHORT> margins;
    for (int i = 0; i < 4; ++i) margins.push_back(static_cast<SHORT>(LE_ReadWord(b + 5462 + 2 * i)));
    const std::vector<SHORT> expected = row.code == DMPAPER_A4       ? std::vector<SHORT>{33, 44, 11, 22}
                                        : row.code == DMPAPER_LETTER ? std::vector<SHORT>{3, 4, 1, 2}
                                                                     : std::vector<SHORT>{0, 0, 0, 0};
    EXPECT_EQ(margins, expected);
    EXPECT_EQ(LE_ReadWord(b + 5470), 0);
    EXPECT_EQ(LE_ReadDword(b + 5476), 2u) << "the default database's colour default is colour (2)";
    EXPECT_EQ(ModuleUses(), 1u) << "one record";
    Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
    EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);
    EXPECT_EQ(ModuleUses(), 0u);
    ClosePrinter(handle);
    handle = nullptr;
  }
}

// Byte 5,476 is the model's default of the colour mode; 5,472 the paper-list
// switch of the stored printer settings.
TEST_F(DocumentEvents, TrailerCarriesTheModelColourDefaultAndThePaperListSwitch) {
  for (const auto& [database, colour] : {std::pair{kDefaultDatabase, 2u}, std::pair{kGreyVariant, 1u}}) {
    Install(database);
    int result = 0;
    const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
    PDEVMODEW block = CreatePre(&given, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(LE_ReadDword(reinterpret_cast<const BYTE*>(block) + 5476), colour);
    EXPECT_EQ(LE_ReadDword(reinterpret_cast<const BYTE*>(block) + 5472), 0u);
    Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
    Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
    ClosePrinter(handle);
    handle = nullptr;
  }
}

TEST_F(DocumentEvents, AConvertedBlockPassesAndAMisshapenOneIsConverted) {
  // Converted: output untouched, a record still made.
  std::vector<BYTE> converted = OwnBlock();
  int result = 0;
  PDEVMODEW block = CreatePre(&converted, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(ModuleUses(), 1u);
  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);
  // The marker on a block of another shape (dmSize 156, the same 5,480 bytes)
  // is no converted block: it is converted like any device mode.
  std::vector<BYTE> misshapen = converted;
  LE_WriteWord(misshapen.data() + offsetof(DEVMODEW, dmSize), 156);
  LE_WriteWord(misshapen.data() + offsetof(DEVMODEW, dmDriverExtra), 5480 - 156);
  block = CreatePre(&misshapen, &result);
  EXPECT_EQ(result, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->dmSize, 220);
  EXPECT_EQ(block->dmDriverExtra, 5260);
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
  Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
}

// A failed build leaves nothing: no block, no record, the heap as it was.
// Any single allocation that fails either still gives a whole block or
// answers -1 with nothing left behind.
TEST_F(DocumentEvents, AFailedBuildLeavesNothing) {
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  int result = 0;
  // Warm the library up so that the heap count only sees the calls below.
  PDEVMODEW warm = CreatePre(&given, &result);
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof warm, &warm, 0, nullptr, Dc());
  Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
  auto expectNothingLeft = [&](const std::string& name) {
    SCOPED_TRACE(name);
    const std::size_t heap = pt::LiveHeapBlockCount();
    PDEVMODEW block = CreatePre(&given, &result);
    pt::ClearFailures();
    if (result == 1) {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block->dmDriverExtra, 5260);
      Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
      Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(block, nullptr);
    }
    EXPECT_EQ(ModuleUses(), 0u);
    EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
  };
  Install(kMissingDatabase);
  expectNothingLeft("no model database");
  EXPECT_EQ(result, -1);
  Install(kDefaultDatabase);
  pt::FailNthCall("GlobalAlloc", 1);
  expectNothingLeft("the printer settings cannot be allocated");
  EXPECT_EQ(result, -1);
  for (unsigned n : {2u, 3u, 5u, 20u, 100u, 300u, 600u, 900u, 1200u, 1500u}) {
    pt::FailNthCall("GlobalAlloc", n);
    expectNothingLeft("allocation " + std::to_string(n) + " fails");
  }
}

// A merge that fails answers -1 and leaves nothing. The merge's own
// allocation is its copy of the application's device mode: counted from the
// merge's start it is the first, and failing it fails the merge with the
// output untouched. Within CREATEDCPRE it is found with the merge's first
// trace dump, which follows the copy and allocates nothing: with every
// allocation from n on failing, the dump appears exactly when n lies past
// the copy.
TEST_F(DocumentEvents, AFailingMergeAnswersMinusOneAndLeavesNothing) {
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  {
    std::vector<BYTE> merged = SettingsWith({});
    const std::vector<BYTE> before = merged;
    const std::size_t heap = pt::LiveHeapBlockCount();
    pt::FailNthCall("GlobalAlloc", 1);
    EXPECT_EQ(DEVM_MergeDevModeTraced(context, merged.data(), given.data(), printer.data(), handle, DEVM_CHECK_SHEET),
              0);
    pt::ClearFailures();
    EXPECT_EQ(merged, before) << "the failed merge wrote nothing";
    EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
    EXPECT_EQ(DEVM_MergeDevModeTraced(context, merged.data(), given.data(), printer.data(), handle, DEVM_CHECK_SHEET),
              1);
  }

  // The trace with the device-mode dumps (0x4) of the merge category.
  WriteDriverConfig("Log=0x30037\r\n");
  FreeLibrary(kestui);
  kestui = nullptr;
  LoadUi();
  const WText log = WText(TEXT("C:\\DEBUG_LOG\\WIN2000\\DDI_PRNUI_TRACE_LOG.txt"));
  // Whether the merge's dump is in the log past `from` characters.
  auto mergeDumped = [&](std::size_t from) {
    const std::string text = driver_env::ReadText(log);
    return text.size() > from && text.find("Input DEVMODE(Public)", from) != std::string::npos;
  };
  // CREATEDCPRE with allocation n failing (and every later one with
  // `andAfter`): its answer, and whether the merge dumped its input.
  struct Run {
    int result;
    bool dumped;
  };
  auto createFailing = [&](unsigned n, bool andAfter) {
    const std::size_t logged = driver_env::ReadText(log).size();
    pt::FailNthCall("GlobalAlloc", n, andAfter);
    int result = 0;
    PDEVMODEW block = CreatePre(&given, &result);
    pt::ClearFailures();
    if (result == 1) {
      Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
      Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
    }
    return Run{result, mergeDumped(logged)};
  };
  createFailing(0, false);  // warm the library up
  unsigned low = 1, high = 1u << 12;  // the dump is missing at low and present at high
  ASSERT_FALSE(createFailing(low, true).dumped);
  ASSERT_TRUE(createFailing(high, true).dumped);
  while (high - low > 1) {
    const unsigned middle = low + (high - low) / 2;
    (createFailing(middle, true).dumped ? high : low) = middle;
  }
  const unsigned copy = low;

  const std::size_t heap = pt::LiveHeapBlockCount();
  pt::FailNthCall("GlobalAlloc", copy);
  int result = 0;
  PDEVMODEW block = CreatePre(&given, &result);
  pt::ClearFailures();
  EXPECT_EQ(result, -1) << "allocation " << copy;
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(ModuleUses(), 0u) << "no record";
  EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
  EXPECT_TRUE(createFailing(copy + 1, false).dumped) << "the allocation after the copy comes after the merge's start";
}

TEST_F(DocumentEvents, ResetBuildsABlockWithoutARecordAndThePostEventsFreeTheBlocks) {
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  std::vector<BYTE> copy = given;
  PDEVMODEW in = reinterpret_cast<PDEVMODEW>(copy.data());
  PDEVMODEW block = nullptr;
  const std::size_t heap = pt::LiveHeapBlockCount();
  EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof block, &block, Dc()), 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->dmDriverExtra, 5260);
  EXPECT_EQ(ModuleUses(), 0u);
  // The block is freed; the settings push that follows has no record to send.
  EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST, sizeof block, &block, 0, nullptr, Dc()), -1);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
  int result = 0;
  block = CreatePre(&given, &result);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc()), 1);
  EXPECT_EQ(pt::TakeHeapMisuse(), std::vector<std::string>());
  Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
}

TEST_F(DocumentEvents, RecordsComeAndGoPerCreationAndDeletion) {
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  int result = 0;
  PDEVMODEW first = CreatePre(&given, &result);
  PDEVMODEW second = CreatePre(&given, &result);
  EXPECT_EQ(ModuleUses(), 2u) << "two records for one handle";
  for (PDEVMODEW* block : {&first, &second}) Event(DOCUMENTEVENT_CREATEDCPOST, sizeof *block, block, 0, nullptr, Dc());
  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);
  EXPECT_EQ(ModuleUses(), 1u);
  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);
  EXPECT_EQ(ModuleUses(), 0u);
  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1) << "none left: still 1";
  // A creation whose device context failed hears CREATEDCPOST without one:
  // its record goes then, as no DELETEDC will come.
  PDEVMODEW failed = CreatePre(&given, &result);
  EXPECT_EQ(ModuleUses(), 1u);
  EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPOST, sizeof failed, &failed, 0, nullptr, nullptr), 1);
  EXPECT_EQ(ModuleUses(), 0u);
}

TEST_F(DocumentEvents, EventsWithoutARowAndANullPrinter) {
  for (int event : {9, 11, 12, 14, 15, 0, -1}) {
    SCOPED_TRACE(event);
    EXPECT_EQ(Event(event, 0, nullptr, 0, nullptr, Dc()), 0);
  }
  PDEVMODEW block = nullptr;
  EXPECT_EQ(Fn<DrvDocumentEventFn>("DrvDocumentEvent")(nullptr, Dc(), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0,
                                                       nullptr),
            -1);
  EXPECT_EQ(Fn<DrvDocumentEventFn>("DrvDocumentEvent")(nullptr, nullptr, DOCUMENTEVENT_RESETDCPOST, sizeof block,
                                                       &block, 0, nullptr),
            -1);
}

// Eight threads make and delete records of their own handles; the list
// empties and fills again between them. A converted block passes without the
// model, so only the records are made, and the handles need not be printers.
struct RecordWork {
  DrvDocumentEventFn event;
  HANDLE printer;
  PDEVMODEW converted;
  int failures;
};

DWORD WINAPI MakeAndDeleteRecords(LPVOID parameter) {
  auto* work = static_cast<RecordWork*>(parameter);
  for (int round = 0; round < 40; ++round) {
    const int records = 1 + round % 3;
    for (int k = 0; k < records; ++k) {
      DOCEVENT_CREATEDCPRE pre{nullptr, nullptr, work->converted, FALSE};
      PDEVMODEW out = nullptr;
      if (work->event(work->printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof out, &out) != 1 ||
          out != nullptr)
        ++work->failures;
    }
    for (int k = 0; k < records; ++k)
      if (work->event(work->printer, Dc(), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr) != 1)
        ++work->failures;
  }
  return 0;
}

TEST_F(DocumentEvents, RecordsOfEightThreads) {
  std::vector<BYTE> converted = OwnBlock();
  constexpr int kThreads = 8;
  std::vector<RecordWork> work(kThreads);
  std::vector<HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) {
    work[i] = RecordWork{Fn<DrvDocumentEventFn>("DrvDocumentEvent"),
                         reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x1000 + i)),
                         reinterpret_cast<PDEVMODEW>(converted.data()), 0};
    threads.push_back(CreateThread(nullptr, 0, MakeAndDeleteRecords, &work[i], 0, nullptr));
    ASSERT_NE(threads.back(), nullptr);
  }
  EXPECT_EQ(WaitForMultipleObjects(kThreads, threads.data(), TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
  for (const RecordWork& w : work) EXPECT_EQ(w.failures, 0);
  EXPECT_EQ(ModuleUses(), 0u);
}

TEST_F(DocumentEvents, StartPageSendsTheMarginRecord) {
  struct Row {
    const char* name;
    WORD paper;
    bool perUser;
    std::vector<std::pair<WORD, std::array<LONG, 4>>> printerMargins;
    std::vector<std::pair<WORD, std::array<LONG, 4>>> userMargins;
    std::array<SHORT, 5> expected;
  };
  const Row rows[] = {
      {"unknown paper", DMPAPER_A6, false, {{DMPAPER_A6, {1, 2, 3, 4}}}, {}, {256, 46, 46, 46, 46}},
      {"printer's margins", DMPAPER_A4, false, {{DMPAPER_A4, {10, 20, 30, 40}}}, {}, {DMPAPER_A4, 30, 40, 10, 20}},
      {"none stored: defaults", DMPAPER_A4, false, {{DMPAPER_LETTER, {10, 20, 30, 40}}}, {}, {DMPAPER_A4, 46, 46, 46, 46}},
      {"per user: the user's", DMPAPER_A4, true, {{DMPAPER_A4, {10, 20, 30, 40}}}, {{DMPAPER_A4, {5, 6, 7, 8}}},
       {DMPAPER_A4, 7, 8, 5, 6}},
      {"per user without the user's: the printer's", DMPAPER_A4, true, {{DMPAPER_A4, {10, 20, 30, 40}}},
       {{DMPAPER_LETTER, {5, 6, 7, 8}}}, {DMPAPER_A4, 30, 40, 10, 20}},
      {"per user, nothing stored", DMPAPER_A4, true, {}, {}, {DMPAPER_A4, 46, 46, 46, 46}},
      {"user's kept when the flag is off", DMPAPER_A4, false, {}, {{DMPAPER_A4, {5, 6, 7, 8}}},
       {DMPAPER_A4, 46, 46, 46, 46}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pt::ResetRegistry();
    Install(kDefaultDatabase);
    SeedPrinterMargins(row.printerMargins);
    SeedUserMargins(row.userMargins);
    std::vector<BYTE> settingsOut = SettingsWith({{8, row.paper}, {kSetPerUserMargins, row.perUser ? 1u : 0u}});
    std::vector<std::vector<BYTE>> sent;
    kest::testing::RecordingDc dc(MarginEscapes(settingsOut, &sent, 1, 1));
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, dc.get()), 1);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 10u);
    std::array<SHORT, 5> got{};
    for (int i = 0; i < 5; ++i) got[i] = static_cast<SHORT>(LE_ReadWord(sent[0].data() + 2 * i));
    EXPECT_EQ(got, row.expected);
    ClosePrinter(handle);
    handle = nullptr;
  }
}

// A device context's pages share the model its record opened at the first
// page: later pages open no model file (here none can be opened), yet read
// the paper and the stored margins again, which may change between pages.
// Once the record is deleted its model goes with it, and a lone STARTPAGE
// opens the model for itself again.
TEST_F(DocumentEvents, PagesOfOneRecordShareItsModelAndReadTheStoresEachPage) {
  std::vector<BYTE> settingsOut = SettingsWith({{8, DMPAPER_A4}});
  std::vector<std::vector<BYTE>> sent;
  kest::testing::RecordingDc dc(MarginEscapes(settingsOut, &sent, 1, 1));
  auto startPage = [&] {
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, dc.get()), 1);
    std::array<SHORT, 5> got{};
    if (sent.empty() || sent.back().size() != 10u) return got;
    for (int i = 0; i < 5; ++i) got[i] = static_cast<SHORT>(LE_ReadWord(sent.back().data() + 2 * i));
    return got;
  };
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  int result = 0;
  PDEVMODEW block = CreatePre(&given, &result);
  ASSERT_EQ(result, 1);
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());

  SeedPrinterMargins({{DMPAPER_A4, {10, 20, 30, 40}}});
  EXPECT_EQ(startPage(), (std::array<SHORT, 5>{DMPAPER_A4, 30, 40, 10, 20}));
  SeedPrinterMargins({{DMPAPER_A4, {1, 2, 3, 4}}});
  pt::FailNthCall("CreateFileW", 1, true);
  EXPECT_EQ(startPage(), (std::array<SHORT, 5>{DMPAPER_A4, 3, 4, 1, 2})) << "the record's model, today's margins";
  settingsOut = SettingsWith({{8, DMPAPER_A6}});
  EXPECT_EQ(startPage(), (std::array<SHORT, 5>{256, 46, 46, 46, 46})) << "the page's own paper";

  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);
  settingsOut = SettingsWith({{8, DMPAPER_A4}});
  EXPECT_EQ(startPage(), (std::array<SHORT, 5>{256, 46, 46, 46, 46})) << "no record: the model must be opened";
  pt::ClearFailures();
  EXPECT_EQ(startPage(), (std::array<SHORT, 5>{DMPAPER_A4, 3, 4, 1, 2}));
  EXPECT_EQ(sent.size(), 5u);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore) << "the record's model is freed with it";
}

TEST_F(DocumentEvents, StartPageFailsWhenAnEscapeFailsOrNoDeviceContext) {
  std::vector<BYTE> settingsOut = SettingsWith({{8, DMPAPER_A4}});
  for (const auto& [getAnswer, setAnswer] : {std::pair{0, 1}, std::pair{-1, 1}, std::pair{1, 0}, std::pair{1, -1}}) {
    SCOPED_TRACE(std::to_string(getAnswer) + " " + std::to_string(setAnswer));
    std::vector<std::vector<BYTE>> sent;
    kest::testing::RecordingDc dc(MarginEscapes(settingsOut, &sent, getAnswer, setAnswer));
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, dc.get()), -1);
  }
  EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, nullptr), -1);
}

TEST_F(DocumentEvents, TraceLinesAndTheDevmodeDumps) {
  WriteDriverConfig("Log=0x30033\r\n");
  // The switch is read when the library loads.
  FreeLibrary(kestui);
  kestui = nullptr;
  LoadUi();
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  int result = 0;
  PDEVMODEW block = CreatePre(&given, &result);
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
  Event(9, 0, nullptr, 0, nullptr, Dc());
  Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc());
  const std::string log = driver_env::ReadText(WText(TEXT("C:\\DEBUG_LOG\\WIN2000\\DDI_PRNUI_TRACE_LOG.txt")));
  for (const char* line : {"IN <<DrvDocumentEvent", "OUT>>DrvDocumentEvent RetValue = 1",
                           "OUT>>DrvDocumentEvent RetValue = 0", "<INPUT  DEVMODE>", "<OUTPUT DEVMODE>"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 2000);
}

// Through the layer's graphics engine: CreateDCW and ResetDCW hand the
// application's public device modes to kestui, whose blocks the real kestgr
// enables and resets with; a page prints. The printer has no stored device
// mode: the model's defaults hold what the renderer needs (a resolution, a
// device font, a tray and the pages per sheet).
TEST_F(DocumentEvents, ThroughCreateDcAndResetDcTheRendererPrintsFromPublicDeviceModes) {
  const std::vector<BYTE> portrait = ForeignDevmode(DMPAPER_A4);
  std::vector<BYTE> landscape = ForeignDevmode(DMPAPER_A4);
  LE_WriteDword(landscape.data() + offsetof(DEVMODEW, dmFields), DM_PAPERSIZE | DM_ORIENTATION);
  LE_WriteWord(landscape.data() + offsetof(DEVMODEW, dmOrientation), DMORIENT_LANDSCAPE);
  const unsigned usesBefore = ModuleUses();
  HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(portrait.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_GT(ModuleUses(), usesBefore) << "the record's reference";
  const int portraitWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  DOCINFOW info{sizeof(DOCINFOW), TEXT("Two pages"), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_NE(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(landscape.data())), nullptr) << GetLastError();
  EXPECT_GT(GetDeviceCaps(dc, PHYSICALWIDTH), portraitWidth) << "the reset's landscape block took";
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(ModuleUses(), usesBefore);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
  ASSERT_EQ(jobs.size(), 1u);
  CheckedJobBytes(jobs[0]);
}

// Where the job places its pages on the sheet: every page origin and scale
// the job sets, in order. The pages of a two-up sheet sit inside the page
// margins the renderer holds.
std::vector<double> PagePlacement(const std::vector<std::uint8_t>& bytes) {
  const pclxl::Job job = pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  std::vector<double> placement;
  for (const pclxl::Operator* op : job.Operators()) {
    for (const char* name : {"PageOrigin", "PageScale"}) {
      const pclxl::Attribute* a = op->Find(name);
      if (a == nullptr) continue;
      for (std::size_t i = 0; i < a->value.Count(); ++i) placement.push_back(a->value.Number(i));
    }
  }
  return placement;
}

// The renderer keeps the margins kestui looked up when the device context
// was made for the paper they were made for: a STARTPAGE record of that
// paper, sent after the stored margins changed, leaves the page where the
// creation-time margins put it; the same record given to a device context
// made with it puts the page elsewhere.
TEST_F(DocumentEvents, ARecordOfTheCreationPaperKeepsTheCreationTimeMargins) {
  const MarginRows wide = {{DMPAPER_A4, {300, 200, 250, 150}}};
  const MarginRows narrow = {{DMPAPER_A4, {20, 30, 40, 50}}};
  const std::vector<BYTE> a4 = ForeignDevmode(DMPAPER_A4);
  // One two-up job with the stored margins `atCreation` when the device
  // context is made and `atPage` when its page starts.
  auto print = [&](const MarginRows& atCreation, const MarginRows& atPage) {
    pt::ResetRegistry();
    Install(kDefaultDatabase, OwnDevmode({{kSetUserMargins, 1}, {295, 2}, {264, 1}}));
    SeedPrinterMargins(atCreation);
    HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(a4.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (dc == nullptr) return std::vector<double>();
    SeedPrinterMargins(atPage);
    DOCINFOW info{sizeof(DOCINFOW), TEXT("Margins"), nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(Rectangle(dc, 100, 100, 900, 600));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
    EXPECT_FALSE(jobs.empty());
    if (jobs.empty()) return std::vector<double>();
    return PagePlacement(CheckedJobBytes(jobs.back()));
  };
  const std::vector<double> wideThroughout = print(wide, wide);
  const std::vector<double> narrowThroughout = print(narrow, narrow);
  ASSERT_FALSE(wideThroughout.empty());
  ASSERT_NE(wideThroughout, narrowThroughout) << "the margins move the page";
  EXPECT_EQ(print(wide, narrow), wideThroughout) << "the record of the creation paper: the creation-time margins";
  EXPECT_EQ(print(narrow, wide), narrowThroughout);
}

// A device context the renderer refuses (the printer's stored settings lack
// the device font it needs) leaves no record: kestui hears CREATEDCPOST
// without a device context and lets the record go.
TEST_F(DocumentEvents, ARefusedEnableLeavesNoRecord) {
  Install(kDefaultDatabase, OwnDevmode({{20, 600}, {21, 600}, {384, 0}}));
  const std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
  // kestui itself makes the block: the renderer is the one that refuses.
  int result = 0;
  PDEVMODEW block = CreatePre(&given, &result);
  ASSERT_EQ(result, 1);
  Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, nullptr);
  const unsigned usesBefore = ModuleUses();
  const std::size_t heap = pt::LiveHeapBlockCount();
  EXPECT_EQ(CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(given.data())), nullptr);
  EXPECT_EQ(ModuleUses(), usesBefore);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
}

}  // namespace
}  // namespace ui_entry_test

