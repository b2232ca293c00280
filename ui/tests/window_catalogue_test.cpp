// The window catalogue: which numbers have windows, their types, help
// topics, templates, titles and record numbers, the windows each page can
// open, and every item's control in its window's template.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <map>
#include <string>
#include <vector>

#include "illustrations/picture_engine.h"
#include "page_engine/kind_table.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"
#include "page_list_env.h"
#include "utilities.h"

namespace window_catalogue_test {

namespace pt = platform::testing;

// Checks the catalogue's lookups against expectations written out by hand, so a change to a window
// has to be made in both places. One table of rows, built once and shared, drives the tests that
// walk the windows: their data, their dialog stubs and the controls in their templates. The
// sub-window lists and the kind handlers have expectations of their own. The lookups hand back
// pointers, and several checks compare those pointers rather than the contents, to show that two
// entries share one description. The template check creates real dialogs from the resource module
// and looks for each item's control by its id.
struct Row {
  INT window;
  SHORT type;
  // One entry per variant, in variant order, so the length is also the expected variant count. A
  // template that serves two variants is listed twice, as 503 is for window 6.
  std::vector<INT> templates;
  DWORD help;
  INT title;
  WORD itemId;
  // When filled it replaces title for the whole window and is indexed by variant, so it needs as
  // many entries as templates has.
  std::vector<INT> variantTitles{};  // per variant where they differ
};

// The rows are a function-local static, so they are built on the first call and stay in place
// afterwards. Callers may keep pointers to them, as the map in the first test does.
const std::vector<Row>& Catalogue() {
  static const std::vector<Row> rows = {
      {1, 1, {518, 3856, 580}, 9999, PG_NONE, 0}, {2, 1, {566}, 9999, PG_NONE, 0},
      {3, 1, {2231, 2561}, 9999, PG_NONE, 0},     {4, 4, {567}, 3080, PG_NONE, 0},
      {5, 1, {501}, 9999, PG_NONE, 0},            {6, 1, {503, 503}, 9999, PG_NONE, 0, {PG_NONE, 4623}},
      {8, 4, {510}, 9999, PG_NONE, 0},            {10, 4, {509}, 1550, PG_NONE, 0},
      {11, 3, {506}, 8888, PG_NONE, 0},           {13, 1, {504}, 9999, PG_NONE, 0},
      {14, 3, {2590}, 1630, PG_NONE, 0},          {16, 4, {529}, 1730, PG_NONE, 36891},
      {17, 1, {538}, 9999, PG_NONE, 36894},       {18, 4, {525}, 7250, 423, 0},
      {19, 4, {525}, 7250, 424, 0},               {20, 4, {532}, 1990, PG_NONE, 36868},
      {21, 4, {534}, 91030, PG_NONE, 0},          {22, 4, {533}, 90080, PG_NONE, 0},
      {23, 4, {513}, 4150, PG_NONE, 0},           {24, 4, {514}, 4270, PG_NONE, 0},
      {25, 4, {536}, 9260, PG_NONE, 0},           {26, 3, {512}, 8888, PG_NONE, 0},
      {27, 3, {507}, 8888, PG_NONE, 0},           {28, 3, {2440}, 9060, PG_NONE, 0},
      {29, 3, {2770}, 8040, PG_NONE, 0},          {35, 4, {929}, 92030, PG_NONE, 0},
      {36, 4, {930}, 93100, PG_NONE, 0},          {37, 4, {867}, 1295, PG_NONE, 0},
      {39, 3, {3430}, 95050, PG_NONE, 0},         {40, 4, {3460}, 96050, PG_NONE, 0},
      {41, 4, {3490}, 97030, PG_NONE, 0},         {42, 4, {3340}, 90150, PG_NONE, 0},
      {43, 4, {3377}, 90160, PG_NONE, 0},         {44, 4, {3400}, 90170, PG_NONE, 0},
      {46, 1, {3580}, 9999, PG_NONE, 0},          {47, 4, {3520}, 42570, PG_NONE, 0},
      {48, 4, {3670}, 12100, PG_NONE, 0},         {50, 4, {526}, 17120, PG_NONE, 0},
      {51, 4, {526}, 17120, PG_NONE, 0},          {52, 1, {517, 6011}, 9999, PG_NONE, 0},
      {53, 4, {3731}, 43100, PG_NONE, 0},         {54, 4, {3771}, 43200, PG_NONE, 0},
      {55, 4, {3790}, 43200, PG_NONE, 0},
  };
  return rows;
}

TEST(WindowCatalogueTest, EveryWindowAsATable) {
  std::map<INT, const Row*> byNumber;
  for (const Row& r : Catalogue()) byNumber[r.window] = &r;
  // The walk starts below zero and takes in PG_WINDOW_SLOTS itself, so the lookups are also tried
  // at the edges of the number range.
  for (INT n = -1; n <= PG_WINDOW_SLOTS; ++n) {
    SCOPED_TRACE(n);
    CatalogueWindow window{};
    auto found = byNumber.find(n);
    // A number without a row, such as -1, 0 or 7, must be refused by all three lookups. A window
    // added to the catalogue therefore fails here until it has a row.
    if (found == byNumber.end()) {
      EXPECT_FALSE(PG_GetCatalogueWindow(n, &window));
      EXPECT_EQ(PG_GetWindowEntry(n, 0), nullptr);
      EXPECT_EQ(PG_GetWindowRecord(n, 0), nullptr);
      continue;
    }
    const Row& row = *found->second;
    ASSERT_TRUE(PG_GetCatalogueWindow(n, &window));
    EXPECT_EQ(window.nType, row.type);
    EXPECT_EQ(window.dwHelpTopic, row.help);
    // This must stop the test on a mismatch, because the loop below indexes the row's templates by
    // variant and a larger count would read past their end.
    ASSERT_EQ(window.cVariants, static_cast<INT>(row.templates.size()));
    for (INT v = 0; v < window.cVariants; ++v) {
      const WndInfoEntry* entry = PG_GetWindowEntry(n, v);
      const WindowRecord* record = PG_GetWindowRecord(n, v);
      ASSERT_NE(entry, nullptr);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(entry->dwWindow, static_cast<DWORD>(n));
      EXPECT_EQ(entry->pInfo->dwHelpTopic, row.help);
      EXPECT_EQ(entry->pInfo->dwRebuild, 0u);
      // Only pages carry their record in their entry.
      EXPECT_EQ(entry->pRecord, row.type == PG_TYPE_PAGE ? record : nullptr);
      EXPECT_EQ(record->nTemplate, row.templates[v]);
      EXPECT_EQ(record->nTitle, row.variantTitles.empty() ? row.title : row.variantTitles[v]);
      EXPECT_EQ(record->wItemId, row.itemId);
      // These five windows keep PG_RECORD_NUMBER_UNSET in their record, while their entry still
      // carries the real number, as checked above.
      const bool unset = n == 23 || n == 24 || n == 26 || n == 27 || n == 47;
      EXPECT_EQ(record->nWindow, unset ? PG_RECORD_NUMBER_UNSET : n);
      EXPECT_NE(record->pfnDlgProc, nullptr);
    }
    // Variants run from 0 to one less than the count: window 1 has three, so 2 is its last and
    // both 3 and -1 give null.
    EXPECT_EQ(PG_GetWindowEntry(n, window.cVariants), nullptr);
    EXPECT_EQ(PG_GetWindowEntry(n, -1), nullptr);
  }
  // The variants of a window share its stub, each window has its own.
  EXPECT_EQ(PG_GetWindowRecord(1, 0)->pfnDlgProc, PG_GetWindowRecord(1, 2)->pfnDlgProc);
  // Windows 50 and 51 share template 526 and help topic 17120, yet each must have its own
  // procedure.
  EXPECT_NE(PG_GetWindowRecord(50, 0)->pfnDlgProc, PG_GetWindowRecord(51, 0)->pfnDlgProc);
  // The configuration page's two records are one page under two titles.
  EXPECT_EQ(PG_GetWindowRecord(6, 0)->pfnDlgProc, PG_GetWindowRecord(6, 1)->pfnDlgProc);
  EXPECT_EQ(PG_GetWindowEntry(6, 0)->pInfo, PG_GetWindowEntry(6, 1)->pInfo);
}

TEST(WindowCatalogueTest, TheWindowsEachPageCanOpen) {
  struct Case {
    INT page;
    INT variant;
    std::vector<DWORD> windows;
  };
  // The order counts, since the lists are compared index by index. Page 1 shows how variants
  // differ: variant 1 adds 54 just before 55, and variant 2 leaves out 20, 53 and 40.
  const Case cases[] = {
      {1, 0, {20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55}},
      {1, 1, {20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 54, 55}},
      {1, 2, {35, 36, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55}},
      {2, 0, {16, 14, 29, 28, 39}},
      {3, 0, {11, 26, 27}},
      {3, 1, {}},
      {13, 0, {4, 8}},
      {5, 0, {23, 24}},
      {46, 0, {47, 23, 24}},
      {17, 0, {18, 19, 25, 50, 51}},
      {6, 0, {}},
      {6, 1, {}},
      {52, 0, {}},
      {52, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << "/" << c.variant);
    const WindowRecord* record = PG_GetWindowRecord(c.page, c.variant);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->cSubWindows, c.windows.size());
    for (WORD i = 0; i < record->cSubWindows; ++i) {
      const WndInfoEntry* sub = record->ppSubWindows[i];
      EXPECT_EQ(sub->dwWindow, c.windows[i]);
      EXPECT_EQ(sub->pRecord, nullptr);
      // The listed entry must point to the very description the catalogue gives for that window.
      // Variant 0 is enough here, as each window in these lists has a single template row.
      EXPECT_EQ(sub->pInfo, PG_GetWindowEntry(static_cast<INT>(c.windows[i]), 0)->pInfo);
    }
  }
}

TEST(WindowCatalogueTest, TheStubsAnswerZeroWhileNoSlotHasAHandler) {
  HWND window = CreateWindowExW(0, TEXT("#32770"), TEXT("Dialog"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Counted once the window exists and compared before it is destroyed, so the window's own blocks
  // do not upset the comparison.
  const std::size_t heapBefore = pt::LiveHeapBlockCount();
  for (const Row& r : Catalogue()) {
    DLGPROC stub = PG_GetWindowRecord(r.window, 0)->pfnDlgProc;
    EXPECT_EQ(stub(window, WM_INITDIALOG, 0, 0), 0) << r.window;
    EXPECT_EQ(stub(window, 2529, 0, 0), 0) << r.window;
  }
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  DestroyWindow(window);
}

// The control ids of a window's items that its template does not hold.
std::vector<INT> MissingControls(HMODULE resources, INT templateId, const CtrlInfo* items, INT count) {
  std::vector<INT> missing;
  HWND host = CreateWindowExW(0, TEXT("#32770"), TEXT("Host"), WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  // With no dialog procedure, no window code runs, and the dialog holds just what its template
  // creates.
  HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(templateId), host, nullptr, 0);
  if (dialog == nullptr) {
    DestroyWindow(host);
    // A lone -1 tells a template that gave no dialog from an empty result, which means that every
    // control was found.
    return {-1};
  }
  // A picture of a template with placeholder 3620 is made over it at
  // WM_INITDIALOG (the layout and finishing previews).
  const bool placeholder = GetDlgItem(dialog, 3620) != nullptr;
  for (INT i = 0; i < count; ++i) {
    // The skip covers every picture item of such a template, so a wrong picture id is not reported
    // there.
    if (placeholder && items[i].nKind == PG_KIND_PICTURE) continue;
    // An item whose id is PG_NONE names no control, so there is nothing to look up.
    if (items[i].nControlId != PG_NONE && GetDlgItem(dialog, items[i].nControlId) == nullptr)
      missing.push_back(items[i].nControlId);
  }
  // The dialog was created with the host as its parent window, so destroying the host takes the
  // dialog with it.
  DestroyWindow(host);
  return missing;
}

class TemplateControlsTest : public page_list_env::PageListEnv {};

TEST_F(TemplateControlsTest, EveryItemsControlIsInItsWindowsTemplate) {
  // The fixture file is kestres.rc with test templates: every template of
  // the package's own file is in it.
  HMODULE resources = UTIL_ResourceModule();
  ASSERT_NE(resources, nullptr);
  for (const Row& r : Catalogue()) {
    for (INT v = 0; v < static_cast<INT>(r.templates.size()); ++v) {
      const WndInfo* info = PG_GetWindowEntry(r.window, v)->pInfo;
      if (info->cItems == 0) continue;
      // Comparing whole lists makes a failure print the missing ids themselves.
      EXPECT_EQ(MissingControls(resources, r.templates[v], info->pItems, info->cItems), std::vector<INT>{})
          << "window " << r.window << " template " << r.templates[v];
    }
  }
  // The check itself, over a fixture template.
  const CtrlInfo items[] = {
      {2003, 0, nullptr, PG_KIND_COMBO, nullptr, nullptr, 2002, PG_NONE, nullptr},
      {PG_NONE, 0, nullptr, PG_KIND_NONE, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
      {2004, 0, nullptr, PG_KIND_CHECK, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
      {2999, 0, nullptr, PG_KIND_EDIT, nullptr, nullptr, PG_NONE, PG_NONE, nullptr},
  };
  // The count decides how much of the array is read. The first three items are 2003, one without a
  // control, and 2004, and nothing is missing; the fourth adds 2999, which the template lacks.
  // Template 61999 yields no dialog, so its answer is -1 before an item is looked at.
  EXPECT_EQ(MissingControls(resources, 60100, items, 3), std::vector<INT>{});
  EXPECT_EQ(MissingControls(resources, 60100, items, 4), std::vector<INT>{2999});
  EXPECT_EQ(MissingControls(resources, 61999, items, 4), std::vector<INT>{-1});
}

// The picture items' behaviour lives above the engine, so the catalogue's
// rows give it; the engine's own table must not shadow a kind of them.
TEST(WindowCatalogueKinds, GiveThePictureItemsTheirBehaviour) {
  EXPECT_EQ(CTL_GetKindHandler(PG_KIND_PICTURE), &ILL_HandlePictureItem);
  const KindHandlerRow* rows = PG_GetCatalogueKindRows();
  ASSERT_NE(rows, nullptr);
  INT count = 0;
  // The table has no length of its own: a row with a null handler ends it, and that row is not
  // counted.
  for (const KindHandlerRow* row = rows; row->pfnHandler != nullptr; ++row, ++count)
    EXPECT_EQ(CTL_GetKindHandler(row->nKind), row->pfnHandler) << "kind " << row->nKind;
  // Pins the table to a single row, so a kind added to the catalogue needs this number raised.
  EXPECT_EQ(count, 1);
}

}  // namespace window_catalogue_test
