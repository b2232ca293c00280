// Sheets opened headless: two fixture pages whose stubs run window
// callbacks through the dispatcher, each message in its own context, and
// the device sheet through the catalogue's own stubs; each is painted for a
// person to look at.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_user.h>
#include <prsht.h>

#include <algorithm>
#include <vector>

#include "page_engine/message_dispatch.h"
#include "sheet_harness.h"

namespace sheet_open_test {

namespace pt = platform::testing;
using sheet_harness::PicturePath;
using sheet_harness::W;
using sheet_harness::WText;

// What the fixture pages' callbacks saw, message by message.
struct Heard {
  INT window;
  INT slot;
  HWND owner;
  DWORD permission;
  INT items;
  bool settings;
};
std::vector<Heard> g_heard;

void Record(INT nWindow, INT nSlot, PgCallRecord* pCall) {
  DWORD permission = 0;
  PG_GetContextPermission(pCall->pContext, &permission);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  PG_GetContextSettings(pCall->pContext, &settings, &printer);
  g_heard.push_back(Heard{nWindow, nSlot, PG_GetContextOwner(pCall->pContext), permission, pCall->cItems,
                          settings != nullptr && printer != nullptr});
}

// WM_INITDIALOG: the page keeps its sheet's SheetData, as the engine's
// initialisation will.
INT_PTR OnInit(HWND hWindow, UINT, WPARAM, LPARAM lParam, INT nWindow, PgCallRecord* pCall) {
  const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  SetWindowLongPtrW(hWindow, DWLP_USER, page->lParam);
  Record(nWindow, 1, pCall);
  return TRUE;
}

INT_PTR OnSetActive(HWND hWindow, UINT, WPARAM, LPARAM, INT nWindow, PgCallRecord* pCall) {
  Record(nWindow, 2, pCall);
  SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, 0);
  return 0;
}

// PSN_APPLY leaves a buffer of changed settings for the dispatcher to free.
INT_PTR OnApply(HWND hWindow, UINT, WPARAM, LPARAM, INT nWindow, PgCallRecord* pCall) {
  Record(nWindow, 5, pCall);
  auto* ids = static_cast<WORD*>(GlobalAlloc(GPTR, 2 * sizeof(WORD)));
  ids[0] = 8;
  PG_SetContextOutput(pCall->pContext, 0, ids, nullptr);
  SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

INT_PTR OnDestroy(HWND, UINT, WPARAM, LPARAM, INT nWindow, PgCallRecord* pCall) {
  Record(nWindow, 20, pCall);
  return 0;
}

constexpr WindowCallback kFixtureCallbacks[] = {{1, &OnInit}, {2, &OnSetActive}, {5, &OnApply}, {20, &OnDestroy}};

template <INT N>
INT_PTR CALLBACK FixtureStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, N, PG_TYPE_PAGE, kFixtureCallbacks, 4);
}

constexpr ItemSetting kLayoutSettings[] = {{263, PG_CHECK_ON_ACTIVATE}};
constexpr CtrlInfo kLayoutItems[] = {
    {2003, 1, kLayoutSettings, PG_KIND_COMBO, nullptr, nullptr, 2002, PG_NONE, nullptr},
    {2004, 0, nullptr, PG_KIND_CHECK, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
};
constexpr CtrlInfo kFavouriteItems[] = {
    {2102, 0, nullptr, PG_KIND_COMBO, nullptr, nullptr, 2101, PG_NONE, nullptr},
};
constexpr WndInfo kLayoutInfo = {kLayoutItems, 2, 9999, nullptr, nullptr, 0};
constexpr WndInfo kFavouriteInfo = {kFavouriteItems, 1, 9999, nullptr, nullptr, 0};
constexpr WindowRecord kLayoutRecord = {60100, &FixtureStub<2>, 2, 60001, 0, nullptr, 0};
constexpr WindowRecord kFavouriteRecord = {60101, &FixtureStub<17>, 17, PG_NONE, 36894, nullptr, 0};
constexpr WndInfoEntry kLayoutPage = {2, &kLayoutInfo, &kLayoutRecord};
constexpr WndInfoEntry kFavouritePage = {17, &kFavouriteInfo, &kFavouriteRecord};

class SheetOpenTest : public sheet_harness::SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    g_heard.clear();
  }
};

TEST_F(SheetOpenTest, TwoFixturePagesOpenAndCloseThroughTheStubs) {
  UseDatabase(u"PGKIND1");
  state.dwPermission = 1;
  const WndInfoEntry* const list[] = {&kLayoutPage, &kFavouritePage};
  ASSERT_NE(UTIL_ResourceModule(), nullptr);  // loaded once for the process's life
  // The model database reads its record index on the first lookup and keeps
  // it with the model.
  WORD status = 0;
  ModelRecord* record = nullptr;
  ASSERT_TRUE(DDD_GetFeature(model, 36894, nullptr, nullptr, nullptr, &record, &status));
  DDD_FreeRecord(&record, -1);
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  const std::size_t windowsBefore = pt::LiveWindowCount();
  HWND frame = nullptr;
  const INT_PTR result = RunSheet(list, 2, u"ZQ Page List Printer Printing Preferences", [&](HWND s) {
    frame = s;
    const auto shown = pt::ReadPropertySheet(s);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->pages.size(), 2u);
    EXPECT_EQ(shown->pages[0].title, WText(W(u"Layout")));
    EXPECT_EQ(shown->pages[1].title, WText(W(u"Favorites")));
    EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("page_engine_fixture_sheet.png")));
    EXPECT_TRUE(pt::ClickSheetTab(s, 1));
    EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("page_engine_fixture_sheet_page2.png")));
    EXPECT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kOk));
  });
  EXPECT_EQ(result, 1);
  // Each page heard its initialisation, activation, apply and destruction,
  // each in a context of its own window and sheet.
  std::vector<std::pair<INT, INT>> order;
  for (const Heard& h : g_heard) order.emplace_back(h.window, h.slot);
  // (The frame destroys its pages in an order of its own.)
  ASSERT_EQ(order.size(), 8u);
  std::sort(order.begin() + 6, order.end());
  EXPECT_EQ(order, (std::vector<std::pair<INT, INT>>{
                       {2, 1}, {2, 2}, {17, 1}, {17, 2}, {2, 5}, {17, 5}, {2, 20}, {17, 20}}));
  for (const Heard& h : g_heard) {
    SCOPED_TRACE(testing::Message() << h.window << "/" << h.slot);
    EXPECT_EQ(h.owner, frame);
    EXPECT_EQ(h.items, h.slot == 1 ? 0 : (h.window == 2 ? 2 : 1));  // the items come with the SheetData
    EXPECT_EQ(h.permission, h.slot == 1 ? 0u : 1u);
    EXPECT_EQ(h.settings, h.slot != 1);
  }
  // Every context, buffer, page record and the sheet's records are freed.
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  EXPECT_EQ(pt::LiveWindowCount(), windowsBefore);
}

TEST_F(SheetOpenTest, TheDeviceSheetOpensThroughTheCataloguesStubs) {
  UseDatabase(u"PGKIND1");
  std::vector<const WndInfoEntry*> list = PageList(PG_SHEET_TYPE_DEVICE);
  ASSERT_EQ(list.size(), 4u);  // 5, 23, 24, 6
  ASSERT_NE(UTIL_ResourceModule(), nullptr);
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  const INT_PTR result =
      RunSheet(list.data(), static_cast<INT>(list.size()), u"ZQ Page List Printer Properties", [](HWND s) {
        const auto shown = pt::ReadPropertySheet(s);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->pages.size(), 2u);
        EXPECT_EQ(shown->pages[0].title, WText(W(u"Device Settings")));  // the template's caption
        EXPECT_TRUE(pt::WriteWindowPng(s, PicturePath("page_engine_device_sheet.png")));
        EXPECT_TRUE(pt::ClickSheetTab(s, 1));
        EXPECT_TRUE(pt::ClickSheetButton(s, pt::SheetButton::kCancel));
      });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
}

}  // namespace sheet_open_test
