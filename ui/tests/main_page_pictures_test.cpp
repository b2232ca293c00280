// The main page's pictures on a fixture page of the three controls, opened
// as a real sheet: the status-link indicator shown only while the printer
// is linked and answers the monitor, checked again by its five-second timer;
// the printer picture that starts the monitor only while linked; the product
// image sized from the model database and opening the model's document.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>

#include <string>
#include <vector>

#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "pages/main_page_pictures.h"
#include "status_monitor/status_monitor.h"

namespace main_page_pictures_test {

using namespace item_kinds_env;

// The tests open a page of three picture controls in a sheet, drive it with clicks, refreshes and
// clock steps, and read back visibility, pixels and recorded shell launches. The item table,
// window information and window record are joined in kEntry, which the fixture hands to its base
// class before SetUp. Link setting and "BidiLink" value are written before RunPage where the
// opening check has to see them. Registry, launch records and clock are held outside the fixture,
// so tests that loop over link cases empty the registry between them. The document link filter is
// checked without a window.
constexpr INT kMainWindow = 1;
// Capability bits count on across the 32-bit words: bit 50 is bit 18 of adwCapabilities[1], mask
// 0x40000.
constexpr DWORD kBit50 = 1u << (50 - 32);

// A picture's number as the top-left pixel of the tests' marked copy codes it.
constexpr COLORREF CodeOf(DWORD number) {
  // Number 4136 (0x1028) gives RGB(0x10, 0x28, 0xA5), the pixel expected of the product image
  // below. RGB keeps one byte of each part, so numbers above 0xFFFF would no longer be told apart.
  return RGB(number >> 8, number & 0xFF, 0xA5);
}

// The order has no bearing on the tests, which find the pictures by control id. The middle entry
// names no handler and supplies a specification alone.
const CtrlInfo kItems[] = {
    CtrlInfo{MAINP_PRODUCT_IMAGE, 0, nullptr, PG_KIND_PICTURE, &PG_HandleProductImage, &PG_ProductImageSpec, PG_NONE,
             PG_NONE, nullptr},
    CtrlInfo{ILL_MAIN_OPTIONS_PICTURE_CONTROL, 0, nullptr, PG_KIND_PICTURE, nullptr, &PG_StatusPictureSpec, PG_NONE,
             PG_NONE, nullptr},
    CtrlInfo{MAINP_LINK_INDICATOR, 0, nullptr, PG_KIND_PICTURE, &SMON_HandleStatusLinkPicture,
             &PG_StatusLinkSpec, PG_NONE, PG_NONE, nullptr},
};

// The window number given here has to agree with the one in kRecord and kEntry, and with the one
// Refresh builds its context for.
INT_PTR CALLBACK PicturesStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kMainWindow, PG_TYPE_PAGE, nullptr, 0);
}
// The 3 is the length of kItems, kept by hand: a picture added to the table needs it raised.
const WndInfo kInfo = {kItems, 3, 9999, nullptr, nullptr, 0};
const WindowRecord kRecord = {60150, &PicturesStub, kMainWindow, 60150, 0, nullptr, 0};
const WndInfoEntry kEntry = {kMainWindow, &kInfo, &kRecord};

// What "BidiLink" holds in the printer's monitor key.
struct StoredLink {
  DWORD type;  // REG_NONE: no value
  std::vector<BYTE> bytes;
};
// Lowest byte first, as a REG_DWORD is stored: 0x00020001 becomes 01 00 02 00.
StoredLink Number(DWORD value) {
  return {REG_DWORD, {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                      static_cast<BYTE>(value >> 24)}};
}

class MainPagePictures : public ItemKindsEnv {
 protected:
  // Both members are set in the constructor so that they stand before SetUp runs. A derived
  // fixture's constructor runs after this one, so its databasePath replaces this one.
  MainPagePictures() {
    pageEntry = &kEntry;
    databasePath = u"F:\\PICTURES.DDD";
  }
  void SetUp() override {
    ItemKindsEnv::SetUp();
    pt::ResetLaunches();
  }
  void TearDown() override {
    // Two tests nearly stop the clock; without this the tests after them would inherit the slow
    // speed.
    pt::SetClockSpeed(1);
    pt::ResetLaunches();
    ItemKindsEnv::TearDown();
  }

  // Setting 5199 (the monitor link) of the settings the sheet opens with.
  void LinkSetting(DWORD value) {
    // The current value is read first for its type and size, which the write below has to repeat;
    // the old value itself is dropped.
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    ASSERT_EQ(DMAC_GetValue(SMON_SET_LINK, settings.data(), printer.data(), &type, &size, &old), DMA_OK);
    ULONG_PTR now = value;
    ASSERT_EQ(DMAC_SetValue(SMON_SET_LINK, settings.data(), printer.data(), type, size, &now), DMA_OK);
  }
  void StoreLink(const StoredLink& link) {
    // REG_NONE writes nothing and deletes nothing, so it means "no value" only after the registry
    // was reset.
    if (link.type == REG_NONE) return;
    ASSERT_TRUE(SMON_WriteMonitorValue(hPrinter, model, link.bytes.data(), static_cast<DWORD>(link.bytes.size()),
                                       link.type, TEXT("BidiLink")));
  }

  // A refresh of the page's items, as a change of another setting runs it.
  static void Refresh(HWND page) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), kMainWindow, PG_MSG_REFRESH, PG_TYPE_PAGE));
    // The list of changed settings ends with 0. It names the paper size, not the link, so the
    // indicator has to be checked again even when its own setting did not change.
    const WORD changed[] = {kPaperSize, 0};
    EXPECT_TRUE(PG_RefreshWindowItems(&context, changed));
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }
  static bool Shown(HWND page, INT nControlId) { return IsWindowVisible(GetDlgItem(page, nControlId)) != FALSE; }
  // Monitor launches are recognised by parameters ending in " -u". The length test comes first
  // because size() - 3 would wrap round for shorter parameters and substr would throw.
  static std::vector<pt::ShellExecution> MonitorStarts() {
    std::vector<pt::ShellExecution> starts;
    for (const auto& run : pt::ShellExecutions())
      if (run.parameters.size() >= 3 && run.parameters.substr(run.parameters.size() - 3) == W(u" -u"))
        starts.push_back(run);
    return starts;
  }
};

TEST_F(MainPagePictures, TheIndicatorShowsOnlyWhileLinkedAndBidiLinkIsOne) {
  struct Case {
    const char* what;
    DWORD link;
    StoredLink stored;
    bool shown;
  };
  const Case cases[] = {
      {"linked, value 1", 1, Number(1), true},
      {"linked, value 0", 1, Number(0), false},
      {"linked, value 2", 1, Number(2), false},
      {"linked, only the low 16 bits count", 1, Number(0x00020001), true},
      {"linked, no value", 1, {REG_NONE, {}}, false},
      {"linked, a single byte", 1, {REG_BINARY, {1}}, false},
      {"not linked, value 1", 0, Number(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value left by the case before would make the "no value" case show the indicator.
    pt::ResetRegistry();
    LinkSetting(c.link);
    StoreLink(c.stored);
    RunPage([&](HWND, HWND page) {
      EXPECT_EQ(Shown(page, MAINP_LINK_INDICATOR), c.shown);
      // A refresh checks again: the value gone hides it.
      pt::ResetRegistry();
      // In the linked cases the setting is still 1 here, so the indicator can disappear only
      // through the missing registry value.
      Refresh(page);
      EXPECT_FALSE(Shown(page, MAINP_LINK_INDICATOR));
    });
  }
}

TEST_F(MainPagePictures, TheIndicatorIsCheckedAgainEveryFiveSecondsWhileThePageIsActive) {
  pt::SetClockSpeed(1e-6);  // the clock moves only when told
  LinkSetting(1);
  StoreLink(Number(1));
  RunPage([&](HWND sheetWindow, HWND page) {
    pt::PumpMessages();
    ASSERT_TRUE(Shown(page, MAINP_LINK_INDICATOR));
    // RDW_UPDATENOW paints before the call returns, so the pixel read below comes from a drawn
    // picture.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pt::PumpMessages();
    EXPECT_EQ(pt::WindowPixel(GetDlgItem(page, MAINP_LINK_INDICATOR), 0, 0), CodeOf(MAINP_STATUS_LINK_BITMAP));
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("main_page_pictures_linked.png")));

    // Nothing refreshes the page after this write, so the change can be noticed only by the timer.
    StoreLink(Number(0));
    pt::AdvanceClock(4999);
    pt::PumpMessages();
    EXPECT_TRUE(Shown(page, MAINP_LINK_INDICATOR)) << "no tick before 5,000 ms";
    pt::AdvanceClock(1);
    pt::PumpMessages();
    EXPECT_FALSE(Shown(page, MAINP_LINK_INDICATOR)) << "the tick at 5,000 ms";
    // The timer keeps running.
    StoreLink(Number(1));
    pt::AdvanceClock(5000);
    pt::PumpMessages();
    EXPECT_TRUE(Shown(page, MAINP_LINK_INDICATOR));

    // Leaving the page stops it.
    NMHDR leave{sheetWindow, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    // The notification is sent by hand because a sheet with one page has no other page to switch
    // to.
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave));
    StoreLink(Number(0));
    // Two full periods pass with the value at 0; a timer still running would hide the indicator.
    pt::AdvanceClock(10000);
    pt::PumpMessages();
    EXPECT_TRUE(Shown(page, MAINP_LINK_INDICATOR)) << "no tick after the page was left";
  });
}

TEST_F(MainPagePictures, ModelsWithBit50RunNoTimer) {
  pt::SetClockSpeed(1e-6);
  state.adwCapabilities[1] |= kBit50;
  LinkSetting(1);
  StoreLink(Number(1));
  RunPage([&](HWND, HWND page) {
    pt::PumpMessages();
    // Such a model is never linked to the monitor, so the indicator is hidden;
    // shown by hand, no tick comes to hide it again.
    ASSERT_FALSE(Shown(page, MAINP_LINK_INDICATOR));
    ShowWindow(GetDlgItem(page, MAINP_LINK_INDICATOR), SW_SHOW);
    // Three periods, so a tick that came late would be caught as well.
    pt::AdvanceClock(15000);
    pt::PumpMessages();
    EXPECT_TRUE(Shown(page, MAINP_LINK_INDICATOR));
  });
}

TEST_F(MainPagePictures, ThePicturesStartTheMonitorOnlyWhileLinked) {
  for (const DWORD link : {0u, 1u}) {
    SCOPED_TRACE(link);
    pt::ResetRegistry();
    pt::ResetLaunches();
    LinkSetting(link);
    StoreLink(Number(1));
    RunPage([&](HWND, HWND page) {
      HWND printerPicture = GetDlgItem(page, ILL_MAIN_OPTIONS_PICTURE_CONTROL);
      // The cursor: the hand only where a click leads somewhere.
      SetCursor(nullptr);
      // A nonzero answer to WM_SETCURSOR says the cursor has been set and ends further processing.
      // The cursor was cleared just before, so a hand left from an earlier step cannot satisfy the
      // check.
      const LRESULT cursorAnswer =
          SendMessageW(printerPicture, WM_SETCURSOR, reinterpret_cast<WPARAM>(printerPicture),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      EXPECT_EQ(cursorAnswer, link == 1 ? 1 : 0);
      EXPECT_EQ(GetCursor() == LoadCursorW(nullptr, IDC_HAND), link == 1);

      ASSERT_TRUE(pt::Click(printerPicture));
      pt::PumpMessages();
      EXPECT_EQ(MonitorStarts().size(), link == 1 ? 1u : 0u) << "printer picture";
      if (link == 1) {
        ASSERT_TRUE(Shown(page, MAINP_LINK_INDICATOR));
        ASSERT_TRUE(pt::Click(GetDlgItem(page, MAINP_LINK_INDICATOR)));
        pt::PumpMessages();
        // The count goes on from the printer picture's launch: one from there and one from the
        // indicator.
        EXPECT_EQ(MonitorStarts().size(), 2u) << "indicator";
      }
    });
    // A launch without the " -u" ending would raise the first count and not the second.
    EXPECT_EQ(pt::ShellExecutions().size(), MonitorStarts().size()) << "nothing else was opened";
  }
}

TEST_F(MainPagePictures, TheProductImageTakesItsSizeAndOpensTheModelsDocument) {
  RunPage([&](HWND sheetWindow, HWND page) {
    HWND image = GetDlgItem(page, MAINP_PRODUCT_IMAGE);
    RECT client{};
    ASSERT_TRUE(GetClientRect(image, &client));
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, 24);
    EXPECT_EQ(client.bottom, 18);
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pt::PumpMessages();
    EXPECT_EQ(pt::WindowPixel(image, 0, 0), RGB(0x10, 40, 0xA5));
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("main_page_pictures.png")));

    ASSERT_TRUE(pt::Click(image));
    pt::PumpMessages();
  });
  // The records outlast the page, so they can be read after the sheet has closed.
  const auto runs = pt::ShellExecutions();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].owner, nullptr);
  EXPECT_EQ(runs[0].verb, W(u"open"));
  EXPECT_EQ(runs[0].file, W(u"https://zq.example.test/support"));
  EXPECT_EQ(runs[0].parameters, W(u""));
  EXPECT_EQ(runs[0].directory, W(u""));
  EXPECT_EQ(runs[0].show, SW_SHOW);
}

class MainPagePicturesWithoutDocument : public MainPagePictures {
 protected:
  MainPagePicturesWithoutDocument() { databasePath = u"F:\\NODOCS.DDD"; }
};

TEST_F(MainPagePicturesWithoutDocument, TheProductImageKeepsItsSizeAndAClickDoesNothing) {
  RunPage([&](HWND, HWND page) {
    HWND image = GetDlgItem(page, MAINP_PRODUCT_IMAGE);
    RECT client{};
    ASSERT_TRUE(GetClientRect(image, &client));
    // These are dialog units; MapDialogRect turns them into pixels with the page's own font, so
    // the expected size holds for whatever font is in use.
    RECT templateSize{0, 0, 60, 40};
    MapDialogRect(page, &templateSize);
    EXPECT_EQ(client.right, templateSize.right);
    EXPECT_EQ(client.bottom, templateSize.bottom);
    ASSERT_TRUE(pt::Click(image));
    pt::PumpMessages();
  });
  EXPECT_TRUE(pt::ShellExecutions().empty());
}

TEST(MainPageDocumentLink, OnlyAWebAddressGoesToTheShell) {
  struct Case {
    const char16_t* link;
    BOOL openable;
  };
  const std::u16string longest = u"https://" + std::u16string(MAINP_MAX_DOCUMENT_LINK - 8, u'a');
  const std::u16string tooLong = longest + u"a";
  const Case cases[] = {
      {u"https://zq.example.test/support", TRUE},
      {u"HTTP://zq.example.test/manual.pdf?lang=en#top", TRUE},
      {longest.c_str(), TRUE},
      {tooLong.c_str(), FALSE},
      {u"https://", FALSE},
      {u"https:///etc/passwd", FALSE},
      {u"file:///C:/Windows/System32/cmd.exe", FALSE},
      {u"C:\\Program Files\\Tool\\setup.exe", FALSE},
      {u"\\\\server\\share\\run.bat", FALSE},
      {u"cmd.exe /c del *", FALSE},
      {u"https://zq.example.test/a b", FALSE},
      {u"https://zq.example.test/\"x\"", FALSE},
      {u"https://zq.example.test/|calc", FALSE},
      {u"https://zq.example.test/\tx", FALSE},
      {u"javascript:alert(1)", FALSE},
      {u"", FALSE},
  };
  for (const Case& c : cases) {
    // The trace text is cut at 60 characters because the two boundary links are very long.
    SCOPED_TRACE(std::string(c.link, c.link + std::char_traits<char16_t>::length(c.link)).substr(0, 60));
    EXPECT_EQ(PG_IsOpenableDocumentLink(W(c.link)), c.openable);
  }
  EXPECT_FALSE(PG_IsOpenableDocumentLink(nullptr));
}

}  // namespace main_page_pictures_test
