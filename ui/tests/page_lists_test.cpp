// The pages of a sheet over the compiled fixture databases: page tables by
// sheet and device kind, descriptor variants by finisher, colour kind and
// capabilities, sub-windows in table order, the 20-page limit, the
// PROPSHEETPAGEW records with their titles, colour kinds, help ids.
#include <gtest/gtest.h>
#include <platform/testing_shell.h>

#include "page_engine/page_lists.h"
#include "page_engine/slot_table.h"
#include "page_list_env.h"
#include "setting_names.h"

namespace page_lists_test {

using page_list_env::Numbers;
using page_list_env::W;
using page_list_env::WText;
namespace pt = platform::testing;

// Setting id handed to Set before a list is built. With device kinds 3 and 4 its value decides
// which template window 1 gets.
constexpr WORD kFinisher = 4359;

// Adds two readers over the list that PageList returns. That list mixes pages with their
// sub-windows, and a null pRecord is what marks a sub-window, so both readers test it before they
// use an entry.
class PageListsTest : public page_list_env::PageListEnv {
 protected:
  // The template of the page of window n in the sheet's list; 0 when absent.
  INT TemplateOf(const std::vector<const WndInfoEntry*>& list, DWORD window) {
    // The first entry with a record wins. The null test comes before the template is read, because
    // a sub-window entry has no record to read it from.
    for (const WndInfoEntry* e : list)
      if (e->dwWindow == window && e->pRecord != nullptr) return e->pRecord->nTemplate;
    return 0;
  }
  // The pages of the list (entries with a record).
  std::vector<DWORD> Pages(const std::vector<const WndInfoEntry*>& list) {
    // Keeps the list's order, so comparing the result with an expected vector checks the sequence
    // of the tabs as well as their presence.
    std::vector<DWORD> pages;
    for (const WndInfoEntry* e : list)
      if (e->pRecord != nullptr) pages.push_back(e->dwWindow);
    return pages;
  }
};

TEST_F(PageListsTest, PagesBySheetAndDeviceKindAsATable) {
  struct Case {
    const char16_t* database;
    INT sheet;
    std::vector<DWORD> pages;
  };
  // The order differs by device kind: kinds 1 and 2 put window 2 before 3, kind 3 puts 3 before 2,
  // and kind 4 does the same and adds 52 at the end.
  const Case cases[] = {
      {u"PGKIND1", PG_SHEET_TYPE_DEVICE, {5, 6}},
      {u"PGCAPS4", PG_SHEET_TYPE_DEVICE, {46, 6}},  // capability 0x2000000
      {u"PGKIND1", PG_SHEET_TYPE_DOCUMENT, {1, 2, 3, 13}},
      {u"PGKIND2", PG_SHEET_TYPE_DOCUMENT, {1, 2, 3, 13}},
      {u"PGKIND3", PG_SHEET_TYPE_DOCUMENT, {1, 3, 2, 13}},
      {u"PGKIND4", PG_SHEET_TYPE_DOCUMENT, {1, 3, 2, 13, 52}},
  };
  for (const Case& c : cases) {
    // Each name here has seven characters, so database + 7 is its end; the constructor narrows
    // each UTF-16 unit to a char for the trace.
    SCOPED_TRACE(testing::Message() << std::string(c.database, c.database + 7) << " sheet " << c.sheet);
    UseDatabase(c.database);
    EXPECT_EQ(Pages(PageList(c.sheet)), c.pages);
  }
  // Another sheet type, or no state, has no list.
  INT count = 5;
  // count enters as 5, so the 0 checked afterwards must have been written by the failing call.
  EXPECT_EQ(PG_AllocPageList(settings.data(), printer.data(), 3, &state, &count, nullptr, 1), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(PG_AllocPageList(settings.data(), printer.data(), 1, nullptr, &count, nullptr, 1), nullptr);
}

TEST_F(PageListsTest, TemplatesOfTheVariantPagesAsATable) {
  struct Case {
    const char16_t* database;
    int finisher;  // -1: left as the buffer has it
    DWORD window;
    INT templateId;
  };
  // UseDatabase does not write the settings, so a finisher set by one row stays for the next ones.
  // The rows with -1 therefore run with the 3 that the PGKIND2 row left behind.
  const Case cases[] = {
      {u"PGKIND3", 3, 1, 3856},  {u"PGKIND3", 4, 1, 3856}, {u"PGKIND3", 2, 1, 518},
      {u"PGKIND4", 4, 1, 3856},  {u"PGCAPS4", 4, 1, 580},  {u"PGCAPS4", 0, 1, 580},  // bit 47
      {u"PGKIND1", 4, 1, 518},   {u"PGKIND2", 3, 1, 518},  // only device kinds 3 and 4 vary
      {u"PGKIND1", -1, 3, 2231}, {u"PGMONO", -1, 3, 2561},
      {u"PGKIND4", -1, 52, 517}, {u"PGCAPS4", -1, 52, 6011},  // bit 41
  };
  for (const Case& c : cases) {
    // PGMONO has six characters, so its range of seven takes in the terminating null as well; a
    // shorter name would be read past its end.
    SCOPED_TRACE(testing::Message() << std::string(c.database, c.database + 7) << " finisher " << c.finisher
                                    << " window " << c.window);
    UseDatabase(c.database);
    if (c.finisher >= 0) Set(kFinisher, static_cast<DWORD>(c.finisher));
    EXPECT_EQ(TemplateOf(PageList(PG_SHEET_TYPE_DOCUMENT), c.window), c.templateId);
  }
}

TEST_F(PageListsTest, EachPageIsFollowedByItsSubWindowsInTableOrder) {
  UseDatabase(u"PGKIND3");
  // The value 3 selects the variant of window 1 with template 3856, whose sub-windows are the ones
  // expected below.
  Set(kFinisher, 3);
  std::vector<const WndInfoEntry*> list = PageList(PG_SHEET_TYPE_DOCUMENT);
  // Read with the page order 1, 3, 2, 13 of this model: 3 brings 11, 26, 27; then 2 brings 16, 14,
  // 29, 28, 39; and 13 brings 4, 8. All numbers before the 3 belong to window 1.
  EXPECT_EQ(Numbers(list.data(), static_cast<INT>(list.size())),
            (std::vector<DWORD>{1, 20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 54, 55,  // 3856
                                3, 11, 26, 27, 2, 16, 14, 29, 28, 39, 13, 4, 8}));
  // A monochrome model's page 3 opens nothing; the device sheet's variant page its own.
  UseDatabase(u"PGMONO");
  list = PageList(PG_SHEET_TYPE_DOCUMENT);
  EXPECT_EQ(Numbers(list.data(), static_cast<INT>(list.size())),
            (std::vector<DWORD>{1, 20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55, 2, 16, 14, 29, 28, 39,
                                3, 13, 4, 8}));
  UseDatabase(u"PGCAPS4");
  list = PageList(PG_SHEET_TYPE_DEVICE);
  EXPECT_EQ(Numbers(list.data(), static_cast<INT>(list.size())), (std::vector<DWORD>{46, 47, 23, 24, 6}));
  list = PageList(PG_SHEET_TYPE_DOCUMENT);
  // Numbers reads exactly as many pointers as it is told, without knowing the vector's size, so a
  // shorter list has to stop the test here.
  ASSERT_GE(list.size(), 13u);
  // Only window 1 and its twelve sub-windows are compared; the rest of the list is left open.
  EXPECT_EQ(Numbers(list.data(), 13), (std::vector<DWORD>{1, 35, 36, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55}));  // 580
}

// Runs one table of 21 entries twice. Device kind 1 drops window 52 and stays at the limit of 20,
// while kind 4 keeps it and goes one over.
TEST_F(PageListsTest, ATwentyFirstPageShowsTheBoxAndFailsTheList) {
  static constexpr WndInfo info = {nullptr, 0, 9999, nullptr, nullptr, 0};
  std::vector<WndInfoEntry> entries;
  // The first entry is window 52 and the others are 1 to 20, so once 52 is dropped the first
  // collected page must be window 1.
  for (DWORD n = 0; n < 21; ++n) entries.push_back(WndInfoEntry{n == 0 ? 52u : n, &info, nullptr});
  std::vector<const WndInfoEntry*> table;
  // Pointers are taken only after entries is complete, since a push_back that reallocates would
  // leave the earlier ones dangling.
  for (const WndInfoEntry& e : entries) table.push_back(&e);
  const WndInfoEntry* pages[PG_MAX_SHEET_PAGES] = {};
  INT count = 0;
  // Twenty-one with a window 52 that device kind 1 leaves out: twenty fit.
  ASSERT_TRUE(PG_CollectPageTable(table.data(), 21, 1, &count, pages));
  EXPECT_EQ(count, 20);
  EXPECT_EQ(pages[0]->dwWindow, 1u);
  pt::ExpectedMessageBox box;
  box.style = MB_OK;
  box.caption = WText(W(u"local_SetWndInfoList error!"));
  box.textContains = WText(W(u"Tab's number is too large.\n"));
  // The box must be scripted before the call that raises it; TearDown fails the test if a scripted
  // box was never shown.
  pt::ExpectMessageBox(box);
  EXPECT_FALSE(PG_CollectPageTable(table.data(), 21, 4, &count, pages));
  EXPECT_EQ(count, 20);
  ASSERT_EQ(pt::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(pt::ShownMessageBoxes()[0].owner, nullptr);
  EXPECT_EQ(pt::ShownMessageBoxes()[0].text, WText(W(u"Tab's number is too large.\n")));
  EXPECT_FALSE(PG_CollectSheetPages(7, 1, FALSE, &count, pages));
}

// Fixture page records: a title string, a feature with a database name, a
// feature without one, neither.
INT_PTR CALLBACK FixtureProc(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}
constexpr WndInfo kFixtureInfo = {nullptr, 0, 9999, nullptr, nullptr, 0};
constexpr WindowRecord kTitled = {60100, &FixtureProc, 60, 60001, 0, nullptr, 0};
// PG_NONE in place of a title string sends the title lookup to the feature, 36894, which the
// PGKIND1 database names "Favorites".
constexpr WindowRecord kNamed = {60101, &FixtureProc, 61, PG_NONE, 36894, nullptr, 0};
// The database has no name for this feature, so the page ends up without a title and without
// PSP_USETITLE, just like the one that has no feature.
constexpr WindowRecord kUnnamed = {60102, &FixtureProc, 62, PG_NONE, 36891, nullptr, 0};
constexpr WindowRecord kPlain = {60103, &FixtureProc, 63, PG_NONE, 0, nullptr, 0};
constexpr WndInfoEntry kTitledPage = {40, &kFixtureInfo, &kTitled};
constexpr WndInfoEntry kNamedPage = {41, &kFixtureInfo, &kNamed};
constexpr WndInfoEntry kSubWindow = {42, &kFixtureInfo, nullptr};
constexpr WndInfoEntry kUnnamedPage = {43, &kFixtureInfo, &kUnnamed};
constexpr WndInfoEntry kPlainPage = {44, &kFixtureInfo, &kPlain};

TEST_F(PageListsTest, PageRecordsWithTheirTitles) {
  UseDatabase(u"PGKIND1");
  // The sub-window stands in the middle on purpose: it yields no record, so five entries give four
  // pages and kNamedPage, third in the list, becomes pages[1].
  const WndInfoEntry* const list[] = {&kTitledPage, &kSubWindow, &kNamedPage, &kUnnamedPage, &kPlainPage};
  INT count = 0;
  PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(list, &state, 5, &count);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(count, 4);
  struct Expected {
    INT templateId;
    DWORD flags;
    bool integerTitle;
    const char16_t* title;
  };
  const Expected expected[] = {
      {60100, PSP_HASHELP | PSP_USETITLE, true, nullptr},
      {60101, PSP_HASHELP | PSP_USETITLE, false, u"Favorites"},
      {60102, PSP_HASHELP, false, nullptr},
      {60103, PSP_HASHELP, false, nullptr},
  };
  for (INT i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const PROPSHEETPAGEW& p = pages[i];
    EXPECT_EQ(p.dwSize, sizeof(PROPSHEETPAGEW));
    EXPECT_EQ(p.dwFlags, expected[i].flags);
    EXPECT_TRUE(IS_INTRESOURCE(p.pszTemplate));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(p.pszTemplate), static_cast<ULONG_PTR>(expected[i].templateId));
    EXPECT_EQ(p.pfnDlgProc, &FixtureProc);
    EXPECT_EQ(p.hInstance, nullptr);  // the sheet entry point's to set
    if (expected[i].integerTitle) {
      // This title is a string resource id carried in the pointer, so it is compared as a number
      // and must not be read as text.
      EXPECT_EQ(reinterpret_cast<ULONG_PTR>(p.pszTitle), 60001u);
    } else if (expected[i].title != nullptr) {
      ASSERT_NE(p.pszTitle, nullptr);
      EXPECT_EQ(WText(p.pszTitle), WText(W(expected[i].title)));
    } else {
      EXPECT_EQ(p.pszTitle, nullptr);
    }
  }
  // The name is a copy kept in the title array, which ends with null.
  ASSERT_NE(state.ppszPageTitles, nullptr);
  // Only the copied name is in the array; the resource id of the first page takes no slot. The
  // state owns the copy, and TearDown releases it through PG_FreePageTitles.
  EXPECT_EQ(state.ppszPageTitles[0], pages[1].pszTitle);
  EXPECT_EQ(state.ppszPageTitles[1], nullptr);
  // Frees the records alone. The title they pointed to stays with the state.
  GlobalFree(pages);

  EXPECT_EQ(PG_BuildPropSheetPages(list, nullptr, 5, &count), nullptr);
  EXPECT_EQ(PG_BuildPropSheetPages(&list[1], &state, 1, &count), nullptr);  // no page in it
  EXPECT_EQ(count, 0);
}

TEST_F(PageListsTest, ColourModelKindAndEffectiveColourModeAsATable) {
  struct Case {
    const char16_t* database;
    int setting270;  // -1: not written
    INT kind;
    INT mode;
  };
  // With kind 1 the setting counts: 1 gives mode 1, while 0 and 2 both give 2. With kind 2 the
  // mode is 1 even for a setting of 0. A model without a kind answers -1 for both.
  const Case cases[] = {
      {u"PGKIND1", 0, 1, 2}, {u"PGKIND1", 1, 1, 1}, {u"PGKIND1", 2, 1, 2},
      {u"PGMONO", 0, 2, 1},  {u"PGMONO", 1, 2, 1},  {u"PGNOCOL", 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.database, c.database + 7) << " 270=" << c.setting270);
    UseDatabase(c.database);
    if (c.setting270 >= 0) Set(270, static_cast<DWORD>(c.setting270));
    EXPECT_EQ(PG_GetColorModelKind(model), c.kind);
    EXPECT_EQ(PG_GetEffectiveColorMode(settings.data(), model), c.mode);
  }
  EXPECT_EQ(PG_GetColorModelKind(nullptr), -1);
  // The last row left PGNOCOL open, which answers -1 anyway. A model with a valid mode is needed
  // to show that the null settings cause the -1.
  UseDatabase(u"PGKIND1");
  EXPECT_EQ(PG_GetEffectiveColorMode(nullptr, model), -1);
}

TEST_F(PageListsTest, MainPageLayoutAndItemSet) {
  UseDatabase(u"PGKIND3");
  Set(kFinisher, 4);
  // Device kind 3 with finisher 4, the pair that also gives window 1 its template 3856, selects
  // layout 2. A FALSE first argument or a null block falls back to 0.
  EXPECT_EQ(PG_SelectMainPageLayout(TRUE, settings.data(), printer.data(), &state), 2);
  EXPECT_EQ(PG_SelectMainPageLayout(FALSE, settings.data(), printer.data(), &state), 0);
  EXPECT_EQ(PG_SelectMainPageLayout(TRUE, nullptr, printer.data(), &state), 0);
  EXPECT_EQ(PG_SelectMainPageLayout(TRUE, settings.data(), printer.data(), nullptr), 0);
  struct Case {
    DWORD word0;
    DWORD word1;
    INT set;
  };
  const Case cases[] = {
      {0, 0x40, 0},           // bit 38 alone does nothing
      {0x08000000, 0, 1},     // item sets, the first
      {0x08000000, 0x40, 2},  // and bit 38 the second
  };
  // Overwrites the words loaded from the database, so each row depends on its own bits alone. Bit
  // 38 is bit 6 of the second word (32 + 6), hence 0x40.
  for (const Case& c : cases) {
    state.adwCapabilities[0] = c.word0;
    state.adwCapabilities[1] = c.word1;
    // Starts at a value no row expects, so the 0 of the first row proves that the call wrote it.
    INT set = -5;
    ASSERT_TRUE(PG_SelectMainPageItemSet(&state, &set));
    EXPECT_EQ(set, c.set) << c.word0 << " " << c.word1;
  }
  INT set = 0;
  EXPECT_FALSE(PG_SelectMainPageItemSet(nullptr, &set));
  EXPECT_FALSE(PG_SelectMainPageItemSet(&state, nullptr));
}

TEST_F(PageListsTest, HelpIdOfAControlFromThePairs) {
  HWND dialog = CreateWindowExW(0, TEXT("#32770"), TEXT("Dialog"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  HWND known = CreateWindowExW(0, TEXT("BUTTON"), TEXT("A"), WS_CHILD, 0, 0, 10, 10, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1003)), nullptr, nullptr);
  HWND unknown = CreateWindowExW(0, TEXT("BUTTON"), TEXT("B"), WS_CHILD, 0, 0, 10, 10, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1004)), nullptr, nullptr);
  // The pair {0, 0} ends the list. Control 1003 is found before it and gives 51; 1004 stands
  // behind it, so the search stops first and answers 0 instead of 52.
  const HelpPair pairs[] = {{1001, 50}, {1003, 51}, {0, 0}, {1004, 52}};
  EXPECT_EQ(PG_FindHelpIdOfControl(dialog, known, pairs), 51);
  EXPECT_EQ(PG_FindHelpIdOfControl(dialog, unknown, pairs), 0);  // after the end of the list
  EXPECT_EQ(PG_FindHelpIdOfControl(nullptr, known, pairs), 0);
  EXPECT_EQ(PG_FindHelpIdOfControl(dialog, known, nullptr), 0);
  // Destroying the parent also destroys both child buttons.
  DestroyWindow(dialog);
}

}  // namespace page_lists_test
