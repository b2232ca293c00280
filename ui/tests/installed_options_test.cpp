// The printer-option query: which source answers, the connection it opens
// and closes, the address and community records, a complete result or none
// with nothing left behind; the result's release; the custom paper rows.
#include <string>
#include <vector>

#include "dm_client.h"
#include "installed_options_env.h"

namespace {

using options_env::Le32;
using options_env::OptionEnv;
using options_env::Rec;
using options_env::ToRec;
using options_env::ToRecs;
using options_env::Tray;
using options_env::W;
using options_env::Word;
namespace pt = platform::testing;

// Runs the printer-option query against a scripted device library or a scripted monitor and
// compares the returned records as plain values. A test scripts the answers first, then Query
// stores what it gets in the shared result pointer, and TearDown releases whatever is still there.
// The failure and release tests count heap blocks around the calls, so scripting has to be
// finished before the first count. The last test goes another way: it writes paper rows as
// separate settings and reads them back by row number.
const std::vector<Tray> kThreeTrays = {{1, 1, 297000, 210000, "stationery"},
                                       {2, 1, 279400, 215900, "stationery"},
                                       {3, 2, 297000, 210000, "userType1(Thick)"}};

class InstalledOptionsTest : public OptionEnv {
 protected:
  InstalledOptionsResult* result = nullptr;

  // The result is released before the base class closes the models. A test that frees the result
  // itself has to set the pointer to null, or it would be freed a second time here.
  void TearDown() override {
    if (result != nullptr) DEVOPT_FreeOptionResult(result);
    OptionEnv::TearDown();
  }

  BOOL Query(ModelContext* model) {
    const CustomPaperEntry custom[] = {{263, 1000, 1500}};
    return DEVOPT_QueryInstalledOptions(window, model, W(u"IP_10.1.2.3"), W(u"ZQ Option Printer"), W(u"Office"), 1,
                                        custom, &result);
  }

  // ScriptLibraryTrays runs second and sets the tray count again from the list, 3 for kThreeTrays.
  // A list of another length would therefore also change the answer behind the tray unit's option.
  void ScriptNetworkPrinter() {
    ScriptLibraryOptions();
    ScriptLibraryTrays(kThreeTrays);
    fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.3");
  }

  // A text setting is passed as the address of the string pointer, while the size counts the bytes
  // of the text with its terminator: for "private" (7 + 1) * 2 = 16. A failed assertion here
  // leaves only this helper, not the calling test.
  void SetCommunity(const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(DEVOPT_SETTING_COMMUNITY, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }
};

TEST_F(InstalledOptionsTest, ANetworkPrinterIsAskedThroughAConnectionInMode1ClosedAtTheEnd) {
  ScriptNetworkPrinter();
  ASSERT_TRUE(Query(optPlain));
  ASSERT_NE(result, nullptr);
  ASSERT_NE(result->pAddress, nullptr);
  EXPECT_EQ(ToRec(*result->pAddress), (Rec{8209, 6, 18, 0, u"10.1.2.3"}));
  EXPECT_EQ(result->pCommunity, nullptr);
  EXPECT_EQ(ToRecs(result->cInstalled, result->pInstalled), ScriptedInstalled());
  EXPECT_EQ(ToRecs(result->cOther, result->pOther), ScriptedOther());
  ASSERT_EQ(result->cTrays, 18);
  // Each of the three trays takes six records, 18 in all. Index 12 = 2 * 6 therefore begins the
  // third tray and index 17 = 12 + 5 ends it, with the text found between the parentheses of
  // userType1(Thick).
  EXPECT_EQ(ToRec(result->pTrays[0]), Word(6145, 9));
  // Device tray 3 is the optional tray, as the installed tray unit says.
  EXPECT_EQ(ToRec(result->pTrays[12]), Word(6147, 9));
  EXPECT_EQ(ToRec(result->pTrays[17]), (Rec{6401, 6, 12, 0, u"Thick"}));
  const std::vector<std::string> calls = fake->TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().rfind("ZQZADC_OpenDevice(", 0), 0u) << calls.front();
  EXPECT_EQ(calls.back().rfind("ZQZADC_CloseDevice(", 0), 0u) << calls.back();
  EXPECT_TRUE(fake->OpenHandles().empty());
  EXPECT_EQ(fake->AttributesOf(reinterpret_cast<HANDLE>(1)).at("_ZQZADC_Mode"), "1");
}

TEST_F(InstalledOptionsTest, ALocalBidirectionalPrinterIsAskedThroughTheMonitor) {
  OpenMonitorPrinter();
  state.hPrinter = hPrinter;
  monitorValues[u"LM_MemorySizeInMByte"] = Le32(512);
  // The monitor counts in 0.1 mm, so 2970 by 2100 is the same sheet as the library's 297000 by
  // 210000 micrometres, and device tray 3 gives the same first record as in the network test.
  ScriptMonitorTrays({{1, 0, 0, 1, 0, 2970, 2100, 1}, {2, 0, 0, 1, 0, 2794, 2159, 1}, {3, 0, 0, 1, 0, 2970, 2100, 2}});
  ASSERT_TRUE(Query(optPlain));
  EXPECT_EQ(result->pAddress, nullptr);
  EXPECT_EQ(ToRecs(result->cInstalled, result->pInstalled),
            (std::vector<Rec>{{4097, 3, 2, 3, {}}, {4359, 3, 2, 1, {}}}));
  EXPECT_EQ(result->cTrays, 18);
  EXPECT_EQ(ToRec(result->pTrays[12]), Word(6147, 9));
  EXPECT_TRUE(fake->TakeCalls().empty()) << "no device connection";
  EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u);
}

TEST_F(InstalledOptionsTest, TheCommunityRecordWithCapabilityBit49) {
  UseModel(optComm);
  SetCommunity(u"private");
  ScriptNetworkPrinter();
  // The stored setting and the device's answer differ, which tells the two directions apart:
  // "private" goes out as a connection attribute, "public" comes back in the record.
  fake->SetText("_ZQZADC_CommunityName", 0, "public");
  ASSERT_TRUE(Query(optComm));
  ASSERT_NE(result->pCommunity, nullptr);
  EXPECT_EQ(ToRec(*result->pCommunity), (Rec{8212, 6, 14, 0, u"public"}));
  EXPECT_EQ(fake->AttributesOf(reinterpret_cast<HANDLE>(1)).at("_ZQZADC_CommunityName"), "private");
}

TEST_F(InstalledOptionsTest, AModelWithoutDeviceOptionRecordsStillGivesItsTrays) {
  ScriptNetworkPrinter();
  ASSERT_TRUE(Query(optBare));
  EXPECT_EQ(result->cInstalled, 0);
  EXPECT_EQ(result->pInstalled, nullptr);
  EXPECT_EQ(result->cOther, 0);
  // No tray unit record: the optional tray's rule cannot be tested, so
  // device tray 3 is no model tray; the memory rule needs memory too.
  ASSERT_EQ(result->cTrays, 18);
  for (WORD i = 0; i < result->cTrays; ++i) EXPECT_EQ(result->pTrays[i].wSettingId, 0) << i;
}

TEST_F(InstalledOptionsTest, AnyFailureAnswers0WithNothingLeftBehind) {
  enum Fault { kOpenFails, kNoAddress, kNoTrayCount, kSeventeenTrays, kNoCommunity };
  struct Row {
    const char* what;
    Fault fault;
  };
  const Row rows[] = {
      {"the connection fails", kOpenFails},
      {"no address", kNoAddress},
      {"the tray count is not given", kNoTrayCount},
      {"seventeen trays", kSeventeenTrays},
      {"the community is not given", kNoCommunity},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The old fake is destroyed before the next one is built; a plain assignment would construct
    // the new one while the old one still existed.
    fake.reset();
    fake = std::make_unique<device_env::FakeDeviceLibrary>();
    UseModel(optPlain);
    SetCommunity(u"private");
    ScriptNetworkPrinter();
    ModelContext* model = optPlain;
    switch (row.fault) {
      case kOpenFails:
        fake->FailOpen(true);
        break;
      case kNoAddress:
        fake->SetValue("_ZQZADC_NetworkAddress", 0, {1, ""});
        break;
      case kNoTrayCount:
        fake->SetValue("NumberOfInputTray", 0, {1, ""});
        break;
      case kSeventeenTrays:
        ScriptLibraryTrays(std::vector<Tray>(17, kThreeTrays[0]));
        break;
      case kNoCommunity:
        // No row scripts an answer for the community name. Only this model asks for it, so the
        // same script fails here and would pass with optPlain.
        model = optComm;
        UseModel(optComm);
        break;
    }
    const std::size_t before = pt::LiveHeapBlockCount();
    EXPECT_FALSE(Query(model));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(pt::LiveHeapBlockCount(), before);
    EXPECT_TRUE(fake->OpenHandles().empty());
    EXPECT_EQ(pt::ModuleUseCount(u"zqzadc.dll"), 0u);
  }
}

TEST_F(InstalledOptionsTest, FreeingAResult) {
  EXPECT_FALSE(DEVOPT_FreeOptionResult(nullptr));
  ScriptNetworkPrinter();
  const std::size_t before = pt::LiveHeapBlockCount();
  ASSERT_TRUE(Query(optPlain));
  EXPECT_GT(pt::LiveHeapBlockCount(), before);
  EXPECT_TRUE(DEVOPT_FreeOptionResult(result));
  result = nullptr;
  EXPECT_EQ(pt::LiveHeapBlockCount(), before);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
}

TEST_F(InstalledOptionsTest, CustomPaperRows) {
  WORD index = 0;
  // Row 0 without buffers asks for the number of rows, answered through index; with an entry
  // buffer, as below, row 0 is refused.
  ASSERT_TRUE(DEVOPT_GetCustomPaperRow(&index, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(index, 20);
  CustomPaperEntry entry{};
  index = 0;
  EXPECT_FALSE(DEVOPT_GetCustomPaperRow(&index, printer.data(), &entry, nullptr, nullptr, nullptr));
  struct Row {
    WORD row;
    WORD code;
    WORD widthSetting;
  };
  // In these rows the width setting is 5888 + row, while the code is 261 + row up to row 5 and 281
  // + row from row 6: 5 gives 266, 6 gives 287.
  const Row rows[] = {{1, 262, 5889}, {5, 266, 5893}, {6, 287, 5894}, {20, 301, 5908}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    const WORD width = static_cast<WORD>(1000 + row.row), length = static_cast<WORD>(2000 + row.row);
    ASSERT_EQ(DMAC_SetValue(row.widthSetting, nullptr, printer.data(), DMA_TYPE_WORD, 2, &width), DMA_OK);
    // Length and name lie 20 and 40 settings above the width, so 20 rows do not overlap: row 20's
    // width is 5908, row 1's length 5909.
    ASSERT_EQ(DMAC_SetValue(static_cast<WORD>(row.widthSetting + 20), nullptr, printer.data(), DMA_TYPE_WORD, 2, &length),
              DMA_OK);
    LPCWSTR name = W(u"Postcard");
    ASSERT_EQ(DMAC_SetValue(static_cast<WORD>(row.widthSetting + 40), nullptr, printer.data(), DMA_TYPE_TEXT, 18, &name),
              DMA_OK);
    index = row.row;
    WORD w = 0, l = 0;
    LPWSTR text = nullptr;
    ASSERT_TRUE(DEVOPT_GetCustomPaperRow(&index, printer.data(), &entry, &w, &l, &text));
    EXPECT_EQ(entry.wCode, row.code);
    EXPECT_EQ(entry.wWidth, width);
    EXPECT_EQ(entry.wLength, length);
    EXPECT_EQ(w, width);
    EXPECT_EQ(l, length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"Postcard");
  }
  index = 21;
  EXPECT_FALSE(DEVOPT_GetCustomPaperRow(&index, printer.data(), &entry, nullptr, nullptr, nullptr));
}

}  // namespace
