// Tray records: the paper, media and orientation of a reported tray, the six
// record slots per tray, the trays no mapping takes, and the same records
// whichever source reported the trays.
#include <algorithm>
#include <string>
#include <vector>

#include "installed_options_env.h"

namespace {

using options_env::Installed;
using options_env::OptionEnv;
using options_env::Rec;
using options_env::ToRecs;
using options_env::Tray;
using options_env::W;
using options_env::Word;
namespace pt = platform::testing;

// The model papers of the table: a custom code of A4's size first (never
// taken), A4, Letter.
const ModelPaperSize kPapers[] = {{262, 2100, 2970}, {9, 2100, 2970}, {1, 2159, 2794}};

TEST(TrayPaperTest, PaperOfATray) {
  struct Row {
    const char* what;
    LONGLONG feed, across;  // micrometres
    std::vector<WORD> allowed;
    std::vector<CustomPaperEntry> custom;
    DddPair minimum, maximum;
    WORD code, width, length;
  };
  const DddPair wide{1000, 1000}, wideMax{3000, 4000}, narrowMax{2000, 2500};
  const Row rows[] = {
      {"A4 allowed", 297000, 210000, {9}, {}, wide, wideMax, 9, 2100, 2970},
      {"A4 not allowed: a custom row within 1 mm", 297000, 210000, {1}, {{263, 2105, 2965}, {264, 2100, 2970}},
       wide, wideMax, 263, 2100, 2970},
      {"a custom row 1.1 mm off is passed over", 297000, 210000, {1}, {{263, 2111, 2970}, {264, 2100, 2970}}, wide,
       wideMax, 264, 2100, 2970},
      {"A4 not allowed, no row: inside the custom range", 297000, 210000, {1}, {}, wide, wideMax, 275, 2100, 2970},
      {"A4 not allowed, no row, outside the range", 297000, 210000, {1}, {}, wide, narrowMax, 273, 2100, 2970},
      {"211 x 297.5 mm: A4 at the 1 mm tolerance", 297500, 211000, {9}, {}, wide, wideMax, 9, 2110, 2975},
      {"212 x 297 mm: no paper, inside the range", 297000, 212000, {9}, {}, wide, wideMax, 275, 2120, 2970},
      {"across the feed the longer side", 210000, 297000, {9}, {}, wide, wideMax, 9, 2100, 2970},
      {"a custom code is never a model paper", 297000, 210000, {262}, {}, wide, narrowMax, 273, 2100, 2970},
      {"Letter", 279400, 215900, {9, 1}, {}, wide, wideMax, 1, 2159, 2794},
      {"a negative dimension", -1, 210000, {9}, {}, wide, wideMax, 273, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<WORD> allowed = row.allowed;
    TrayMapping mapping{1, row.minimum, row.maximum, static_cast<WORD>(allowed.size()), allowed.data(), 1};
    TrayInfoEntry tray{};
    tray.llDimFeed = row.feed;
    tray.llDimXFeed = row.across;
    WORD width = 1, length = 1;
    EXPECT_EQ(DEVOPT_MatchTrayPaper(&tray, &mapping, 3, kPapers, static_cast<WORD>(row.custom.size()),
                                    row.custom.data(), &width, &length),
              row.code);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(length, row.length);
  }
}

TEST(TrayMediaTest, MediaKeywordOfATray) {
  WCHAR stationery[] = u"stationery", heavy[] = u"heavyWeight", user1[] = u"userType1", user2[] = u"userType2";
  const ModelMediaType media[] = {{1, stationery}, {4, heavy}, {13, user1}, {14, user2}};
  struct Row {
    const char16_t* keyword;
    WORD code;
    const char16_t* name;  // null: none
  };
  const Row rows[] = {
      {u"stationery", 1, nullptr},
      {u"heavyWeight(reverse)", 28, nullptr},
      {u"userType1(My paper)", 13, u"My paper"},
      {u"userType2(a (b) c)", 14, u"a (b) c"},
      {u"userType1(My paper", 28, nullptr},
      {u"userType1()", 13, nullptr},
      {u"userType1", 28, nullptr},
      {u"userType1x(My paper)", 28, nullptr},
      {u"Anything", 28, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.keyword, row.keyword + std::char_traits<char16_t>::length(row.keyword)));
    LPWSTR name = nullptr;
    EXPECT_EQ(DEVOPT_MatchMediaKeyword(W(row.keyword), 4, media, &name), row.code);
    if (row.name == nullptr) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), row.name);
    }
    if (name != nullptr) GlobalFree(name);
  }
}

class TrayRecordsTest : public OptionEnv {
 protected:
  // Installed memory and the optional tray unit: device trays 1, 2, 3 are
  // the model's trays 1, 3, 2.
  std::vector<OptionValueRecord> installed = Installed({{4097, 2}, {4359, 1}});

  // Reads the trays through the library (or the monitor with a printer).
  bool Read(ModelContext* model, std::vector<Rec>* records, HANDLE printer = nullptr) {
    DCL_DEVICE device = printer == nullptr ? OpenFakeDevice() : nullptr;
    WORD count = 0;
    OptionValueRecord* out = nullptr;
    const CustomPaperEntry custom[] = {{263, 1000, 1500}};
    const BOOL read = DEVOPT_ReadTrayRecords(printer, device, model, 1, custom, &count, &out,
                                             static_cast<WORD>(installed.size()), installed.data());
    if (read) {
      *records = ToRecs(count, out);
      DEVOPT_FreeRecordArray(count, out);
    }
    if (device != nullptr) DCL_CloseDevice(device);
    return read;
  }

  static std::vector<Rec> Slots(std::vector<Rec> records) {
    records.resize(DEVOPT_RECORDS_PER_TRAY);
    return records;
  }
};

TEST_F(TrayRecordsTest, SixSlotsPerTrayInTheTraysSettings) {
  ScriptLibraryTrays({{1, 1, 297000, 210000, "stationery"},
                      {3, 1, 210000, 297000, "userType1(My paper)"},
                      {2, 2, 297000, 210000, "heavyWeight(reverse)"}});
  std::vector<Rec> records;
  ASSERT_TRUE(Read(optPlain, &records));
  const Rec none{};
  const std::vector<Rec> expected = {
      // Device tray 1 is model tray 1 (settings 6145...): paper size, width,
      // length, orientation, media type; no custom name.
      Word(6145, 9), Word(6190, 2100), Word(6205, 2970), Word(6160, 1), Word(6175, 1), none,
      // Device tray 3 is the optional tray (code 2, settings 6147...): across
      // the feed the longer side, a named media of code 13.
      Word(6147, 9), Word(6192, 2100), Word(6207, 2970), Word(6162, 2), Word(6177, 13),
      Rec{6401, 6, 18, 0, u"My paper"},
      // Device tray 2 is model tray 3 (settings 6146...): only Letter is
      // allowed and A4 lies outside its custom range; direction 2; media unknown.
      Word(6146, 273), Word(6191, 2100), Word(6206, 2970), Word(6161, 2), Word(6176, 28), none,
  };
  EXPECT_EQ(records, expected);
}

// Over the model the package ships, as "Get from Printer" reads it: first the
// installed options as the printer reports them (the lower tray unit a flag
// word the query computes from the number of trays), then the trays through
// the model's tray rules. Tray 1 is device tray 1 whether the unit is there
// or not; Tray 2 is device tray 2 only with it. Its media-type records are
// the media codes and keywords the trays' media are matched by (the renderer
// reads the same records for the manual feed's back side), and each tray's
// papers are the ones its tray record takes.
TEST_F(TrayRecordsTest, TheShippedModelsTrayRulesTakeThePrintersTrays) {
  pt::MapDrive('S', KEST_SHIPPED_MODEL_DIR);
  ModelContext* shipped = Open(u"S:\\ZQM5530P.DDD");
  ASSERT_NE(shipped, nullptr);
  struct Row {
    const char* what;
    std::int32_t trays;          // as the printer counts them (the unit adds one)
    std::vector<Rec> expected;   // every record with a setting
  };
  const Row rows[] = {
      {"with the lower tray unit", 3,
       {Word(6145, 9), Word(6160, 1), Word(6175, 1), Word(6190, 2100), Word(6205, 2970),  // Tray 1: A4, plain
        Word(6146, 1), Word(6161, 1), Word(6176, 2), Word(6191, 2159), Word(6206, 2794)}},  // Tray 2: Letter
      {"the printer alone: device tray 2 is no model tray", 2,
       {Word(6145, 9), Word(6160, 1), Word(6175, 1), Word(6190, 2100), Word(6205, 2970)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake->SetInteger("NumberOfInputTray", 0, row.trays);
    fake->SetValue("FinisherInstalled", 0, {0, options_env::Le16(0)});
    fake->SetValue("PunchUnitInstalled", 0, {0, options_env::Le16(0)});
    DCL_DEVICE device = OpenFakeDevice();
    OptionRecordList options{}, other{};
    ASSERT_TRUE(DEVOPT_ReadOptionRecords(nullptr, device, shipped, &options, &other));
    DCL_CloseDevice(device);
    installed.assign(options.pRecords, options.pRecords + options.cRecords);
    EXPECT_EQ(ToRecs(options.cRecords, options.pRecords).front(), (Rec{4097, 1, 4, row.trays > 2 ? 1u : 0u, {}}))
        << "the lower tray unit as the printer reports it";
    // The printer reports its second tray's index even without the unit
    // (a tray left in the slot): no rule takes it.
    ScriptLibraryTrays({{1, 1, 297000, 210000, "stationery"}, {2, 1, 279400, 215900, "transparency"}});
    std::vector<Rec> records;
    const bool read = Read(shipped, &records);
    DEVOPT_FreeOptionBlocks(&options);
    DEVOPT_FreeOptionBlocks(&other);
    ASSERT_TRUE(read);
    std::vector<Rec> filled, expected = row.expected;
    for (const Rec& record : records)
      if (record.setting != 0) filled.push_back(record);
    const auto bySetting = [](const Rec& a, const Rec& b) { return a.setting < b.setting; };
    std::sort(filled.begin(), filled.end(), bySetting);
    std::sort(expected.begin(), expected.end(), bySetting);
    EXPECT_EQ(filled, expected);
  }
  DDD_CloseModelContext(shipped);
}

TEST_F(TrayRecordsTest, TraysNoMappingTakesLeaveTheirSlotsEmpty) {
  // Two trays with device index 1 both use model tray 1; index 0 (no rule
  // assigns it) and index 7 take nothing.
  ScriptLibraryTrays({{1, 1, 297000, 210000, "stationery"},
                      {0, 1, 297000, 210000, "stationery"},
                      {1, 1, 279400, 215900, "stationery"},
                      {7, 1, 297000, 210000, "stationery"}});
  std::vector<Rec> records;
  ASSERT_TRUE(Read(optPlain, &records));
  ASSERT_EQ(records.size(), 24u);
  const std::vector<Rec> empty(6);
  EXPECT_EQ(records[0], Word(6145, 9));
  EXPECT_EQ(std::vector<Rec>(records.begin() + 6, records.begin() + 12), empty);
  EXPECT_EQ(records[12], Word(6145, 1));
  EXPECT_EQ(std::vector<Rec>(records.begin() + 18, records.end()), empty);
  // Without the tray unit the optional tray is assigned no device tray
  // (index 0): neither device tray 3 nor a tray reporting index 0 takes it.
  installed = Installed({{4097, 2}});
  ScriptLibraryTrays({{3, 1, 297000, 210000, "stationery"}, {0, 1, 297000, 210000, "stationery"}});
  ASSERT_TRUE(Read(optPlain, &records));
  EXPECT_EQ(records, std::vector<Rec>(12));
}

TEST_F(TrayRecordsTest, TrayCountsAndUnreadableTrays) {
  struct Row {
    const char* what;
    std::int32_t count;
    std::size_t trays;
    bool read;
  };
  const Row rows[] = {
      {"no trays", 0, 0, true},
      {"sixteen trays", 16, 16, true},
      {"seventeen trays", 17, 17, false},
      {"a negative count", -1, 0, false},
      {"a tray whose values are not given", 2, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake.reset();
    fake = std::make_unique<device_env::FakeDeviceLibrary>();
    ScriptLibraryTrays(std::vector<Tray>(row.trays, Tray{1, 1, 297000, 210000, "stationery"}), row.count);
    const std::size_t before = pt::LiveHeapBlockCount();
    std::vector<Rec> records;
    EXPECT_EQ(Read(optPlain, &records), row.read);
    EXPECT_EQ(pt::LiveHeapBlockCount(), before);
    if (row.read) {
      EXPECT_EQ(records.size(), row.trays * 6);
    }
  }
}

TEST_F(TrayRecordsTest, OrientationByDirectionDimensionsAndProperty26) {
  struct Row {
    std::int32_t direction, feed, across;
    WORD plain, swapped;
  };
  const Row rows[] = {
      {1, 297000, 210000, 1, 2}, {1, 210000, 297000, 2, 1}, {1, 250000, 250000, 2, 2},
      {2, 297000, 210000, 2, 3}, {0, 210000, 297000, 1, 1}, {3, 210000, 297000, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("direction " + std::to_string(row.direction) + " feed " + std::to_string(row.feed));
    for (ModelContext* model : {optPlain, optSwap}) {
      ScriptLibraryTrays({{1, row.direction, row.feed, row.across, "stationery"}});
      std::vector<Rec> records;
      ASSERT_TRUE(Read(model, &records));
      EXPECT_EQ(records[3], Word(6160, model == optSwap ? row.swapped : row.plain));
    }
  }
}

TEST_F(TrayRecordsTest, TheMonitorsTenthsOfAMillimetreGiveTheLibrarysRecords) {
  ScriptLibraryTrays({{1, 1, 297000, 210000, "stationery"}, {2, 2, 279400, 215900, "heavyWeight(reverse)"}});
  std::vector<Rec> fromLibrary;
  ASSERT_TRUE(Read(optPlain, &fromLibrary));
  OpenMonitorPrinter();
  // Tray number, kind, second word, media code, size code, feed, across, direction.
  ScriptMonitorTrays({{1, 0, 0, 1, 0, 2970, 2100, 1}, {2, 0, 0, 20, 0, 2794, 2159, 2}});
  std::vector<Rec> fromMonitor;
  ASSERT_TRUE(Read(optPlain, &fromMonitor, hPrinter));
  EXPECT_EQ(fromMonitor, fromLibrary);
  EXPECT_EQ(fromMonitor[0], Word(6145, 9));
  EXPECT_EQ(fromMonitor[6], Word(6146, 1));
  // A monitor table whose count is -1 is no table.
  monitorValues[u"LM_InputTray"] = options_env::TrayTable(-1, {});
  EXPECT_FALSE(Read(optPlain, &fromMonitor, hPrinter));
}

}  // namespace
