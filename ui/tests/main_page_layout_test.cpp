// The main page (window 1) opened whole in each of its three layouts from
// the driver's templates, over the main page's fixture models: the settings
// each layout shows, the copies field's length from the model's maximum,
// the job-type dialog that opens by itself while the configuration file
// enforces the job type and no user is named, and the custom size that
// opens its dialog after the paper combo's refresh.
#include <gtest/gtest.h>
#include <platform/testing_shell.h>

#include <memory>
#include <string>
#include <vector>

#include "config_file.h"
#include "device/installed_options.h"
#include "dialogs/custom_size.h"
#include "fake_device_library.h"
#include "item_kinds_env.h"
#include "page_parts/main_page.h"
#include "pages/main_page_items.h"
#include "text_fit.h"

namespace main_page_layout_test {

using namespace item_kinds_env;

// Templates of the dialogs the job-type button opens and of the custom size
// dialog.
constexpr UINT kSecureTemplate = 533;
constexpr UINT kSampleTemplate = 3340;
constexpr UINT kCustomSizeTemplate = CSIZE_TEMPLATE;

constexpr WORD kJobType = 334;
constexpr WORD kPaper = 8;

struct Layout {
  INT variant;
  UINT templateId;
  const char* picture;
};
constexpr Layout kLayouts[] = {
    {PG_VARIANT_DEFAULT, 518, "main_page_518.png"},
    {PG_MAIN_PAGE_3856, 3856, "main_page_3856.png"},
    {PG_MAIN_PAGE_580, 580, "main_page_580.png"},
};

INT ComboCount(HWND page, INT id) {
  return static_cast<INT>(SendMessageW(GetDlgItem(page, id), CB_GETCOUNT, 0, 0));
}

// The index of the first combo entry that starts with this text (a custom
// paper's entry goes on with its size); -1 when there is none.
INT ComboIndexOf(HWND page, INT id, const char16_t* text) {
  HWND combo = GetDlgItem(page, id);
  const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (INT i = 0; i < count; ++i) {
    WCHAR entry[128] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) >= 128) continue;
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
    if (WText(entry).rfind(W(text), 0) == 0) return i;
  }
  return -1;
}

UINT TextLimit(HWND page, INT id) {
  return static_cast<UINT>(SendMessageW(GetDlgItem(page, id), EM_GETLIMITTEXT, 0, 0));
}

// The modal windows that ran with this template.
std::size_t ShownWith(UINT templateId) {
  std::size_t count = 0;
  for (const pt::ModalRecord& record : pt::ShownModals())
    if (record.templateId == templateId) ++count;
  return count;
}

// A modal script that records its window and closes it as Cancel would.
pt::ModalScript Closes(UINT templateId) {
  return pt::ModalScript{templateId, std::nullopt, [](HWND dialog) { EndDialog(dialog, IDCANCEL); }};
}

// A job-type dialog in which the user names himself before leaving: the
// page takes the dialog's settings back and checks again, and a named user
// leaves it closed.
pt::ModalScript NamesUserAndCloses(UINT templateId) {
  return pt::ModalScript{templateId, std::nullopt, [](HWND dialog) {
                           LPVOID settings = nullptr;
                           LPVOID printer = nullptr;
                           ASSERT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
                           LPCWSTR user = W(u"alice");
                           EXPECT_EQ(DMAC_SetValue(MAINP_SET_USER_ID, settings, printer, DMA_TYPE_TEXT,
                                                   (lstrlenW(user) + 1) * static_cast<INT>(sizeof(WCHAR)), &user),
                                     DMA_OK);
                           EndDialog(dialog, IDCANCEL);
                         }};
}

class MainPageLayout : public ItemKindsEnv {
 protected:
  MainPageLayout() { resourceFile = u"sheettest.xrs"; }

  void SetUp() override {
    driverTemplates = true;
    if (databasePath == std::u16string_view(u"F:\\ITEMKIND.DDD")) databasePath = u"F:\\MAINPAGE.DDD";
    ItemKindsEnv::SetUp();
    pt::ResetModals();
  }

  // Writes a text setting of the settings the page opens over.
  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }

  // Opens window 1 in a layout; `nested` scripts what the page opens by
  // itself before `act` runs.
  void RunMainPage(INT nVariant, const std::function<void(HWND sheetWindow, HWND page)>& act,
                   std::vector<pt::ModalScript> nested = {}) {
    const WndInfoEntry* entry = PG_GetWindowEntry(1, nVariant);
    ASSERT_NE(entry, nullptr);
    one_page_sheet::Run(&state, &sheet, settings.data(), printer.data(), entry, W(u"ZQ Item Printer Properties"),
                        act, std::move(nested));
  }
};

TEST_F(MainPageLayout, EachLayoutShowsItsSettingsFromTheModel) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.templateId);
    RunMainPage(layout.variant, [&](HWND sheetWindow, HWND page) {
      // Every layout: the job types of the model and the copies.
      EXPECT_EQ(ComboCount(page, MAINP_JOB_TYPE_COMBO), 5);
      EXPECT_EQ(pt::WindowText(GetDlgItem(page, MAINP_COPIES_EDIT)), W(u"1"));
      EXPECT_GT(ComboCount(page, MAINP_DUPLEX_COMBO), 0);
      EXPECT_GT(ComboCount(page, MAINP_COLOUR_COMBO), 0);
      // The paper itself only where the layout shows it.
      const bool paperShown = layout.templateId == 580;
      EXPECT_EQ(GetDlgItem(page, MAINP_PAPER_COMBO) != nullptr, paperShown);
      if (paperShown) {
        EXPECT_GE(ComboIndexOf(page, MAINP_PAPER_COMBO, u"Custom paper"), 0);
        EXPECT_GT(ComboCount(page, MAINP_SOURCE_COMBO), 0);
      }
      // Staple and punch are on the page only in the default layout; the
      // finishing layout has them in its own dialog.
      EXPECT_EQ(ComboCount(page, MAINP_STAPLE_COMBO) > 0, layout.templateId == 518);
      EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath(layout.picture)));
    });
  }
}

// The paper summary reads the choice texts of settings no item of the first
// two layouts shows (the tray and the automatic tray's own paper): each is
// built on first use, so every layout shows the same summary. The product
// image takes the size its record gives.
TEST_F(MainPageLayout, EveryLayoutFillsItsSummariesAndSizesTheProductImage) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.templateId);
    RunMainPage(layout.variant, [&](HWND, HWND page) {
      EXPECT_EQ(pt::WindowText(GetDlgItem(page, MAINP_PAPER_SUMMARY)), W(u"A4, Automatic(Plain paper)"));
      if (layout.templateId == 3856) {
        EXPECT_EQ(pt::WindowText(GetDlgItem(page, MAINP_FINISHING_SUMMARY)), W(u"Uncollated"));
      }
      RECT image{};
      ASSERT_TRUE(GetClientRect(GetDlgItem(page, MAINP_PRODUCT_IMAGE), &image));
      EXPECT_EQ(image.right - image.left, 24);
      EXPECT_EQ(image.bottom - image.top, 18);
    });
  }
}

TEST_F(MainPageLayout, TheCopiesFieldTakesTheDigitsOfTheModelsMaximum) {
  RunMainPage(PG_VARIANT_DEFAULT, [&](HWND, HWND page) {
    EXPECT_EQ(TextLimit(page, MAINP_COPIES_EDIT), 3u) << "999 copies at most";
    HWND copies = GetDlgItem(page, MAINP_COPIES_EDIT);
    SendMessageW(copies, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(copies, W(u"1234")));
    EXPECT_EQ(pt::WindowText(copies), W(u"123"));
  });
}

// Every button's caption shows whole in every layout (the paper group's two
// buttons share its width).
TEST_F(MainPageLayout, EveryButtonCaptionShowsWhole) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.templateId);
    RunMainPage(layout.variant, [&](HWND, HWND page) {
      for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
          EXPECT_TRUE(text_fit::ButtonTextFits(child)) << GetDlgCtrlID(child);
        }
      }
    });
  }
}

class MainPageNineCopies : public MainPageLayout {
 protected:
  void SetUp() override {
    databasePath = u"F:\\MAINPG9.DDD";
    MainPageLayout::SetUp();
  }
};

TEST_F(MainPageNineCopies, TheCopiesFieldTakesOneDigit) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.templateId);
    RunMainPage(layout.variant, [&](HWND, HWND page) { EXPECT_EQ(TextLimit(page, MAINP_COPIES_EDIT), 1u); });
  }
}

// The configuration file's "JobType" entry enforcing the secure job type.
class MainPageEnforcedJobType : public MainPageLayout {
 protected:
  CfgKeyEntry jobTypeKey{kJobType, 1, CFG_FLAG_ENFORCED};
  CfgOverrideTable overrides{1, &jobTypeKey, 0, nullptr};
  CfgOverrideTable* savedOverrides = nullptr;

  void SetUp() override {
    MainPageLayout::SetUp();
    savedOverrides = model->overrides;
    model->overrides = &overrides;
  }
  void TearDown() override {
    model->overrides = savedOverrides;
    MainPageLayout::TearDown();
  }
};

TEST_F(MainPageEnforcedJobType, EnteringThePageOpensTheJobTypeDialogWhileNoUserIsNamed) {
  struct Case {
    DWORD jobType;
    UINT dialog;
  };
  // A stored job (3) needs no user: its dialog stays closed.
  for (const Case& c : {Case{1, kSecureTemplate}, Case{2, kSampleTemplate}, Case{3, 0}}) {
    SCOPED_TRACE(c.jobType);
    Set(kJobType, c.jobType);
    pt::ResetModals();
    std::vector<pt::ModalScript> opened;
    if (c.dialog != 0) opened.push_back(NamesUserAndCloses(c.dialog));
    RunMainPage(
        PG_VARIANT_DEFAULT,
        [&](HWND, HWND) {
          if (c.dialog != 0) {
            EXPECT_EQ(ShownWith(c.dialog), 1u) << "the page pressed its job-type button once";
          }
          EXPECT_EQ(pt::ShownModals().size(), c.dialog != 0 ? 2u : 1u) << "the sheet and at most one dialog";
        },
        std::move(opened));
  }
}

TEST_F(MainPageEnforcedJobType, ANamedUserLeavesTheDialogClosed) {
  SetText(MAINP_SET_USER_ID, u"alice");
  RunMainPage(PG_VARIANT_DEFAULT, [&](HWND, HWND) {
    EXPECT_EQ(ShownWith(kSecureTemplate), 0u);
  });
}

// The same job type enforced by a real configuration file beside the model:
// the defaults take it, and entering the page asks for the user.
class MainPageConfiguredJobType : public MainPageLayout {
 protected:
  // The file is read when the model opens.
  void BeforeResources() override {
    driver_env::WriteText(driver_env::DriverFile(u"MAINPAGE.cfg"), "[default]\r\nJobType.enforced=secure_print\r\n");
  }
};

TEST_F(MainPageConfiguredJobType, TheFilesJobTypeIsTakenAndItsDialogOpensUntilAUserIsNamed) {
  WORD flags = 0;
  ASSERT_TRUE(CFG_GetOverrideFlags(kJobType, model->overrides, &flags));
  EXPECT_EQ(flags, CFG_FLAG_ENFORCED);
  RunMainPage(
      PG_VARIANT_DEFAULT,
      [&](HWND, HWND page) {
        EXPECT_EQ(Current(kJobType), 1) << "the defaults took the enforced secure print";
        EXPECT_EQ(ShownWith(kSecureTemplate), 1u) << "the page pressed its job-type button once";
        // Another job type picked in the combo does not stay: the file
        // enforces the secure print after every change.
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, MAINP_JOB_TYPE_COMBO), 0));
        pt::PumpMessages();
        EXPECT_EQ(Current(kJobType), 1);
      },
      {NamesUserAndCloses(kSecureTemplate)});
}

// A model with feature bit 50 and the device library named: button 3831
// opens the printer's web page at the address the library finds.
class MainPageWebButton : public MainPageLayout {
 protected:
  std::unique_ptr<testsupport::FakeDeviceLibrary> fake;
  WCHAR port[16] = u"IP_10.1.2.3";

  void SetUp() override {
    databasePath = u"F:\\MAINWEB.DDD";
    MainPageLayout::SetUp();
    fake = std::make_unique<testsupport::FakeDeviceLibrary>();
    pt::ResetLaunches();
    state.pszPortName = port;
    state.adwCapabilities[1] |= 1u << (50 - 32);
    SetText(DEVOPT_SETTING_ADDRESS, u"10.1.2.3");
    SetText(259, u"ZQ Item Printer");
    SetText(1, u"Office");
  }
  void TearDown() override {
    pt::ResetLaunches();
    MainPageLayout::TearDown();
    fake.reset();
  }
};

TEST_F(MainPageWebButton, TheButtonOpensThePrintersWebPageEvenWhileTheMonitorIsNotLinked) {
  fake->SetText("_ZQZADC_NetworkAddress", 0, "10.1.2.20");
  RunMainPage(PG_VARIANT_DEFAULT, [&](HWND, HWND page) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, MAINP_MONITOR_BUTTON))) << "no monitor link is needed";
    ASSERT_TRUE(pt::ClickDlgItem(page, MAINP_MONITOR_BUTTON));
  });
  const std::vector<pt::ShellExecution> opened = pt::ShellExecutions();
  ASSERT_EQ(opened.size(), 1u) << "the web page, and no monitor";
  EXPECT_EQ(WText(opened[0].verb.c_str()), W(u"open"));
  EXPECT_EQ(WText(opened[0].file.c_str()), W(u"http://10.1.2.20/"));
  EXPECT_EQ(opened[0].show, SW_SHOW);
  EXPECT_TRUE(pt::LaunchedProcesses().empty());
}

TEST_F(MainPageLayout, TheCustomSizeOpensItsDialogAfterTheRefreshEachTimeItIsPicked) {
  RunMainPage(PG_MAIN_PAGE_580, [&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, MAINP_PAPER_COMBO);
    const INT custom = ComboIndexOf(page, MAINP_PAPER_COMBO, u"Custom paper");
    const INT letter = ComboIndexOf(page, MAINP_PAPER_COMBO, u"Letter");
    ASSERT_GE(custom, 0);
    ASSERT_GE(letter, 0);
    for (INT round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(pt::PickComboItem(combo, letter));
      pt::PumpMessages();
      EXPECT_EQ(ShownWith(kCustomSizeTemplate), static_cast<std::size_t>(round - 1)) << "another paper opens nothing";
      pt::ExpectModal(Closes(kCustomSizeTemplate));
      ASSERT_TRUE(pt::PickComboItem(combo, custom));
      EXPECT_EQ(ShownWith(kCustomSizeTemplate), static_cast<std::size_t>(round - 1))
          << "never inside the combo's own notification";
      pt::PumpMessages();
      EXPECT_EQ(Current(kPaper), 256);
      EXPECT_EQ(ShownWith(kCustomSizeTemplate), static_cast<std::size_t>(round)) << "opened once per pick";
    }
  });
}

}  // namespace main_page_layout_test
