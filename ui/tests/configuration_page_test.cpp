// The configuration page (window 6) in the driver's template over the
// printer-option fixture with the page's settings added, asking the fake
// device-communication library (never a network): the status-monitor link
// that a failed fetch leaves off, what a fetch writes, the stale address,
// the tray fields and names.
#include <gtest/gtest.h>
#include <platform/testing_user.h>

#include <string>

#include "installed_options_env.h"
#include "old_item_ids.h"
#include "one_page_sheet.h"
#include "page_engine/item_bindings.h"
#include "page_engine/slot_table.h"
#include "pages/configuration_page.h"

namespace configuration_page_test {

using options_env::OptionEnv;
using options_env::W;
namespace pt = platform::testing;
using WText = std::basic_string<WCHAR>;

// Capabilities are kept in 32-bit words, so bit 50 is bit 18 of adwCapabilities[1], the mask
// 0x40000. It must not be applied to word 0.
constexpr DWORD kBit50 = 1u << (50 - 32);

// The trays the fake library reports to a fetch. The word in brackets in the third one is the text
// the fetch test expects afterwards in setting 6401.
const std::vector<options_env::Tray> kTrays = {{1, 1, 297000, 210000, "stationery"},
                                               {2, 1, 279400, 215900, "stationery"},
                                               {3, 2, 297000, 210000, "userType1(Thick)"}};

// A missing control gives a null window and so reads as disabled; an expectation of false does not
// prove that the control exists.
bool Enabled(HWND window, INT id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
// IsWindowVisible also needs every parent to be visible, so this is meaningful only while the
// sheet is on screen.
bool Visible(HWND window, INT id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
WText Text(HWND window, INT id) { return pt::WindowText(GetDlgItem(window, id)); }

// Tests prepare settings and state first, then open the page with RunPage. The two models are
// opened here and closed in TearDown; pageSheet is valid only while RunPage runs its function.
class ConfigurationPage : public OptionEnv {
 protected:
  SheetData* pageSheet = nullptr;
  ModelContext* pageModel = nullptr;
  ModelContext* communityModel = nullptr;

  void SetUp() override {
    OptionEnv::SetUp();
    pageModel = Open(u"F:\\OPTPAGE.DDD");
    communityModel = Open(u"F:\\OPTPAGEC.DDD");
    ASSERT_NE(pageModel, nullptr);
    ASSERT_NE(communityModel, nullptr);
    UsePageModel(pageModel);
    // A network printer: the query opens a connection through the fake.
    pt::SpoolerDescription world = pt::OnePrinterWorld(W(u"P"), W(u"P Driver"), W(u"F:\\OPTPAGE.DDD"));
    world.printers[0].port = W(u"IP_10.1.2.3");
    pt::ConfigureSpooler(world);
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(u"P")), &hPrinter, nullptr));
    state.hPrinter = hPrinter;
    static const char16_t kPort[] = u"IP_10.1.2.3";
    // The port name comes from GlobalAlloc because state owns it and PG_FreePortName releases it
    // in TearDown; a pointer to the static array would not do. The size covers the terminator: 12
    // characters, 24 bytes.
    state.pszPortName = static_cast<LPWSTR>(GlobalAlloc(GPTR, sizeof(kPort)));
    ASSERT_NE(state.pszPortName, nullptr);
    // Copied one by one because char16_t and WCHAR are different types. The count includes the
    // terminator.
    for (size_t i = 0; i < sizeof(kPort) / sizeof(kPort[0]); ++i) state.pszPortName[i] = kPort[i];
    state.dwPermission = 1;
    state.nSheetKind = PG_SHEET_DEVICE;
  }

  // Also runs when an assertion stopped SetUp half way, hence the null checks on the models. The
  // port name and the models go before the base class takes down the state they were used with.
  void TearDown() override {
    PG_FreePortName(&state);
    for (ModelContext* model : {pageModel, communityModel})
      if (model != nullptr) DDD_CloseModelContext(model);
    OptionEnv::TearDown();
  }

  // Fills both settings buffers with the defaults of the model, so a test has to call this before
  // it stores its own values with Set or SetText.
  void UsePageModel(ModelContext* model) {
    UseModel(model);
    ASSERT_NE(ITEM_BuildDefaults(model, settings.data(), printer.data(), W(u"ZQ Option Printer")), 0);
  }

  void SetText(WORD id, const char16_t* text) {
    LPCWSTR value = W(text);
    // The size is in bytes and includes the terminator: "public" is passed as 7 * 2 = 14.
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }

  // A setting of the open sheet's current settings.
  ULONG_PTR Current(WORD id, WORD* pwType = nullptr) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_NE(pageSheet, nullptr);
    if (pageSheet == nullptr) return 0;
    EXPECT_EQ(DMAC_GetValue(id, pageSheet->current.pSettings, pageSheet->current.pPrinterSettings, &type, &size,
                            &value),
              DMA_OK)
        << id;
    if (pwType != nullptr) *pwType = type;
    return value;
  }
  WText CurrentText(WORD id) {
    WORD type = 0;
    const ULONG_PTR value = Current(id, &type);
    EXPECT_EQ(type, DMA_TYPE_TEXT) << id;
    // The type is checked before the cast, since a number read as a pointer would crash the test
    // program instead of failing one expectation. The text is copied, so it outlives later changes
    // to the setting.
    return type == DMA_TYPE_TEXT && value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }

  void RunPage(const std::function<void(HWND sheetWindow, HWND page)>& act, INT nRecord = 0) {
    one_page_sheet::Run(&state, &pageSheet, settings.data(), printer.data(), PG_GetWindowEntry(6, nRecord),
                        W(u"ZQ Option Printer Properties"), act);
    // The sheet is gone once Run returns. With the pointer cleared, a late call of Current fails
    // plainly instead of reading freed data.
    pageSheet = nullptr;
  }

  std::string Picture(const char* name) { return std::string(KEST_UI_PICTURES) + "/" + name; }
};

// Address and community start with texts, so the test can see that the failed query empties both.
// The click itself goes through; it is the check mark that must not stay.
TEST_F(ConfigurationPage, CheckingTheLinkWithAnUnreachablePrinterLeavesItOff) {
  fake->FailOpen(true);
  SetText(CONF_SET_ADDRESS, u"10.9.9.9");
  SetText(CONF_SET_COMMUNITY, u"public");
  RunPage([&](HWND sheetWindow, HWND page) {
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, Picture("configuration_page_6.png")));
    EXPECT_EQ(Text(page, CONF_ADDRESS_EDIT), W(u"10.9.9.9"));
    ASSERT_TRUE(pt::ClickDlgItem(page, CONF_MONITOR_CHECK));
    EXPECT_NE(IsDlgButtonChecked(page, CONF_MONITOR_CHECK), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Current(CONF_SET_MONITOR_LINK), 0u);
    EXPECT_EQ(CurrentText(CONF_SET_ADDRESS), W(u""));
    EXPECT_EQ(CurrentText(CONF_SET_COMMUNITY), W(u""));
    EXPECT_EQ(Text(page, CONF_ADDRESS_EDIT), W(u""));
  });
}

TEST_F(ConfigurationPage, TheSecondPageRecordIsTheSamePageUnderItsOwnTitle) {
  SetText(CONF_SET_ADDRESS, u"10.9.9.9");
  // PG_GetWindowEntry finds two records for window 6, told apart by this number; everything but
  // the title must be the same.
  for (INT record : {0, 1}) {
    SCOPED_TRACE(record);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          const auto shown = pt::ReadPropertySheet(sheetWindow);
          ASSERT_TRUE(shown);
          // The first record names no title: the template's caption shows.
          if (record == 1) {
            EXPECT_EQ(shown->pages[0].title, W(u"Options"));
            EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, Picture("configuration_page_6_options_record.png")));
          } else {
            EXPECT_NE(shown->pages[0].title, W(u"Options"));
          }
          // The items are the page's own: bound, filled and working.
          EXPECT_EQ(Text(page, CONF_ADDRESS_EDIT), W(u"10.9.9.9"));
          // A list with entries shows that the page was filled and not merely created under the
          // other title.
          EXPECT_GT(SendDlgItemMessageW(page, CONF_OPTION_LIST, LB_GETCOUNT, 0, 0), 0);
        },
        record);
  }
}

TEST_F(ConfigurationPage, AFetchWritesWhatThePrinterAnswersAndLinksTheMonitor) {
  struct Case {
    bool community;  // capability bit 49
    bool noLink;     // capability bit 50
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "community " << c.community << ", no link " << c.noLink);
    // Each case starts again from the defaults of its model, so what the previous case stored
    // cannot pass for a result of this fetch.
    UsePageModel(c.community ? communityModel : pageModel);
    // The bit sits in state, which lasts through the loop, so it is set for this case only and
    // cleared again at the end of the pass.
    if (c.noLink) state.adwCapabilities[1] |= kBit50;
    ScriptLibraryOptions();
    ScriptLibraryTrays(kTrays);
    fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.3");
    fake->SetText("_ZQZADC_CommunityName", 0, "secret");
    SetText(CONF_SET_COMMUNITY, u"public");
    RunPage([&](HWND sheetWindow, HWND page) {
      // Read before the click, because the later expectation is that the fetch leaves this value
      // as it was, whatever the default is.
      const ULONG_PTR lowerTray = Current(4097);
      EXPECT_EQ(Visible(page, CONF_MONITOR_CHECK), !c.noLink);
      if (c.noLink) {
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, Picture("configuration_page_6_no_link.png")));
      }
      ASSERT_TRUE(pt::ClickDlgItem(page, CONF_FETCH_BUTTON));
      EXPECT_EQ(Text(page, CONF_ADDRESS_EDIT), W(u"10.1.2.3"));
      EXPECT_EQ(CurrentText(CONF_SET_ADDRESS), W(u"10.1.2.3"));
      // The fake answers "secret" in all cases, but only the model with the community capability
      // takes it; the others keep the stored "public".
      EXPECT_EQ(CurrentText(CONF_SET_COMMUNITY), W(c.community ? u"secret" : u"public"));
      EXPECT_EQ(Current(CONF_SET_MONITOR_LINK), c.noLink ? 0u : 1u);
      // Installed options through the checked write, trays as they are. The
      // answer for 4097 (2) is none of its choices and 8200 is no setting of
      // the driver: neither is written, and the rest is kept.
      EXPECT_EQ(Current(4097), lowerTray);
      EXPECT_EQ(Current(4363), 1u);
      EXPECT_EQ(Current(6145), 9u);
      EXPECT_EQ(CurrentText(6401), W(u"Thick"));
      if (!c.noLink) {
        EXPECT_EQ(IsDlgButtonChecked(page, CONF_MONITOR_CHECK), static_cast<UINT>(BST_CHECKED));
        if (!c.community) {
          // Lets waiting paint messages run first, so the picture shows the fetched values.
          pt::PumpMessages();
          EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, Picture("configuration_page_6_fetched.png")));
        }
      }
    });
    state.adwCapabilities[1] &= ~kBit50;
  }
}

// A text the printer answers that is longer than its setting's field is
// refused whole (never cut), and the rest of the answer is kept.
TEST_F(ConfigurationPage, APrinterTextLongerThanItsFieldIsRefused) {
  // The community model is needed here: the other one keeps its community name in any case, and
  // the refusal would prove nothing.
  UsePageModel(communityModel);
  ScriptLibraryOptions();
  ScriptLibraryTrays(kTrays);
  fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.3");
  // 250 characters are more than the field holds. The address and option 4363 are still expected
  // from the same fetch, so one refused text must not end the whole update.
  fake->SetText("_ZQZADC_CommunityName", 0, std::string(250, 'c').c_str());
  SetText(CONF_SET_COMMUNITY, u"public");
  RunPage([&](HWND, HWND page) {
    ASSERT_TRUE(pt::ClickDlgItem(page, CONF_FETCH_BUTTON));
    EXPECT_EQ(CurrentText(CONF_SET_COMMUNITY), W(u"public"));
    EXPECT_EQ(CurrentText(CONF_SET_ADDRESS), W(u"10.1.2.3"));
    EXPECT_EQ(Current(4363), 1u);
  });
}

TEST_F(ConfigurationPage, AFailedFetchDropsTheAddressAndTheLinkUnlessTheModelHasNone) {
  // The order matters: the bit is set in the second pass and not cleared, so the pass without it
  // has to come first.
  for (bool noLink : {false, true}) {
    SCOPED_TRACE(noLink);
    if (noLink) state.adwCapabilities[1] |= kBit50;
    fake->FailOpen(true);
    SetText(CONF_SET_ADDRESS, u"10.9.9.9");
    Set(CONF_SET_MONITOR_LINK, 1);
    RunPage([&](HWND, HWND page) {
      ASSERT_TRUE(pt::ClickDlgItem(page, CONF_FETCH_BUTTON));
      EXPECT_EQ(CurrentText(CONF_SET_ADDRESS), W(u""));
      // Without the link capability the stored 1 is left alone, although the address is emptied in
      // both passes. With the capability the failed fetch sets it to 0.
      EXPECT_EQ(Current(CONF_SET_MONITOR_LINK), noLink ? 1u : 0u);
    });
  }
}

// Setting 4363 lies between 4097 and 4368, which the stale-address list below marks at both ends.
// Changing it must clear address, community and link in the settings and in the controls.
TEST_F(ConfigurationPage, ChangingAnInstalledOptionEmptiesTheAddressAndTheLinkSwitchesOff) {
  SetText(CONF_SET_ADDRESS, u"10.1.2.3");
  SetText(CONF_SET_COMMUNITY, u"public");
  Set(CONF_SET_MONITOR_LINK, 1);
  RunPage([&](HWND, HWND page) {
    EXPECT_EQ(IsDlgButtonChecked(page, CONF_MONITOR_CHECK), static_cast<UINT>(BST_CHECKED));
    // The punch unit (the one option of the fixture the list shows: the
    // finisher needs output trays the fixture lacks) and its value in the
    // combo.
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, CONF_OPTION_LIST), 0));
    const CtrlInfo* combo = PG_FindItemByControlId(page, 6, CONF_VALUE_COMBO);
    ASSERT_NE(combo, nullptr);
    // The low word of the item's value is the id of the setting it edits, so this confirms that
    // selecting row 0 bound the combo to 4363 before its value is picked.
    EXPECT_EQ(PG_GetItemCurrentValue(page, combo) & 0xFFFF, 4363u);
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, CONF_VALUE_COMBO), 1));
    EXPECT_EQ(Current(4363), 1u);
    EXPECT_EQ(CurrentText(CONF_SET_ADDRESS), W(u""));
    EXPECT_EQ(CurrentText(CONF_SET_COMMUNITY), W(u""));
    EXPECT_EQ(Text(page, CONF_ADDRESS_EDIT), W(u""));
    EXPECT_EQ(Current(CONF_SET_MONITOR_LINK), 0u);
    EXPECT_NE(IsDlgButtonChecked(page, CONF_MONITOR_CHECK), static_cast<UINT>(BST_CHECKED));
  });
}

// A row is not a tray number: row 1 is bin 3. The fields must follow the bin kept in the
// selected-tray setting.
TEST_F(ConfigurationPage, TheTrayFieldsFollowTheSelectedTray) {
  struct Case {
    int row;             // of the tray list
    WORD bin;            // setting 8208
    DWORD media;         // the tray's media type (third combo)
    const char16_t* name;  // shown in the name field; null: empty
  };
  // Gives the two trays different media, 13 with a name of its own and 1 without. Moving to the
  // second row must therefore also empty the name field.
  Set(6175, 13);
  SetText(6401, u"Thick");
  Set(6176, 1);
  const Case cases[] = {{0, 1, 13, u"Thick"}, {1, 3, 1, nullptr}};
  RunPage([&](HWND, HWND page) {
    // The first tray is selected when the page opens.
    EXPECT_EQ(Current(CONF_SET_SELECTED_TRAY), 1u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, CONF_TRAY_LIST), c.row));
      EXPECT_EQ(Current(CONF_SET_SELECTED_TRAY), c.bin);
      const CtrlInfo* third = PG_FindItemByControlId(page, 6, CONF_TRAY_THIRD);
      ASSERT_NE(third, nullptr);
      WORD ids[5] = {};
      ASSERT_TRUE(ITEM_GetTrayItemIds(c.bin, ids));
      // The expected id comes from the tray's own id table, where index 2 belongs to the third
      // combo. The same control has to edit another setting after each selection.
      EXPECT_EQ(PG_GetItemCurrentValue(page, third) & 0xFFFF, ids[2]);
      EXPECT_EQ(Text(page, CONF_TRAY_NAME), W(c.name != nullptr ? c.name : u""));
      EXPECT_TRUE(Visible(page, CONF_TRAY_NAME));
      EXPECT_FALSE(Enabled(page, CONF_TRAY_NAME));
    }
  });
}

TEST_F(ConfigurationPage, TheCustomPaperOfATrayCanBeShownButNotChosen) {
  // The choice is normal only while the tray already holds 275. With 9 stored, the same choice is
  // disabled, so a user cannot switch to it.
  for (DWORD paper : {9u, 275u}) {
    SCOPED_TRACE(paper);
    Set(6145, paper);
    RunPage([&](HWND, HWND page) {
      WORD code = 0;
      ASSERT_TRUE(PG_GetChoiceState(page, 6145, 2, &code, nullptr));
      EXPECT_EQ(code, paper == 275 ? PG_STATE_NORMAL : PG_STATE_DISABLED);
    });
  }
}

TEST_F(ConfigurationPage, TheStaleAddressList) {
  struct Case {
    WORD setting;
    bool stale;
  };
  // The values sit on both sides of each edge: 4097 to 4368, 6145 to 6189, 6220 to 6264 and 6401
  // to 6410 are stale at their ends, and the neighbours just outside are not. A bound moved by one
  // fails here.
  const Case cases[] = {{4096, false}, {4097, true}, {4368, true}, {4369, false}, {6144, false}, {6145, true},
                        {6189, true},  {6190, false}, {6219, false}, {6220, true}, {6264, true}, {6265, false},
                        {6400, false}, {6401, true},  {6410, true},  {6411, false}, {8209, false}};
  for (const Case& c : cases) EXPECT_EQ(PG_IsAddressStaleSetting(c.setting), c.stale) << c.setting;
}

}  // namespace configuration_page_test
