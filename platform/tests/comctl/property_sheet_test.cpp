// Property sheets and compstui as a driver's pages meet them: which pages
// exist, which notifications they get in which order, what their answers do,
// and what the sheet and the compstui callback answer in the end.
#include <compstui.h>
#include <prsht.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "comctl_test_util.h"

namespace {

using comctl_test::PageTemplate;
using comctl_test::Text;
using platform::testing::ClickSheetButton;
using platform::testing::ClickSheetTab;
using platform::testing::ExpectModal;
using platform::testing::ModalScript;
using platform::testing::ReadPropertySheet;
using platform::testing::SheetButton;

// What a page heard: its number (lParam of its record) and the message or
// notification code with the PSHNOTIFY's lParam.
struct Heard {
  // Counts from 1, while tab indexes in the scripts and in ReadPropertySheet count from 0: the
  // page at index 2 is heard as number 3.
  int page;
  UINT code;
  // Zero for kInit; for the two scroll messages it is a number packed by PageProc, not the
  // message's own lParam.
  LPARAM lParam;
  // Lets a whole log be compared with EXPECT_EQ, so a missing, extra or misplaced entry fails as
  // surely as a wrong one.
  bool operator==(const Heard&) const = default;
};
// At namespace scope because PageProc is a plain callback with no fixture pointer. It keeps
// growing across the sheets of one test; SetUp empties it between tests.
std::vector<Heard> heard;
// What page n answers to a code through DWLP_MSGRESULT.
std::map<std::pair<int, UINT>, LRESULT> answers;
// What a page does inside its PSN_APPLY.
std::function<void(HWND page, int number)> onApply;

constexpr UINT kInit = WM_INITDIALOG;

// The dialog procedure shared by every page. It logs what arrives, and for notifications runs the
// test's hook and then gives the test's answer, so a test steers a page through answers and
// onApply alone.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // Only WM_INITDIALOG carries the page record, so the number is kept in the window for all
    // later messages.
    SetWindowLongPtrW(page, DWLP_USER, record->lParam);
    heard.push_back(Heard{static_cast<int>(record->lParam), kInit, 0});
    return TRUE;
  }
  const int number = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // Packs position and code into one number: position 30 with code 5 gives 30 * 0x100 + 5 =
    // 7685. The position is read as signed, so a negative one stays negative.
    heard.push_back(Heard{number, message, static_cast<SHORT>(HIWORD(wParam)) * 0x100 + LOWORD(wParam)});
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
  // Logged before the hook runs, so that anything the hook sets off appears after the PSN_APPLY
  // that caused it.
  heard.push_back(Heard{number, n->hdr.code, n->lParam});
  if (n->hdr.code == PSN_APPLY && onApply) onApply(page, number);
  // Looked up after the hook, so an onApply that changes the answers still affects this very
  // notification.
  auto it = answers.find({number, n->hdr.code});
  // A dialog procedure returns only whether it handled the message; the sheet reads the real
  // answer from DWLP_MSGRESULT. Zero is written explicitly when nothing is set, so an answer given
  // earlier does not linger in the window.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, it == answers.end() ? 0 : it->second);
  return TRUE;
}

// Fixture with three ready pages. Templates and records are members because the sheet reads them
// through pointers, so they have to outlive the PropertySheetW call. A test may alter them before
// it opens the sheet.
class Sheets : public comctl_test::ComctlTest {
 protected:
  void SetUp() override {
    ComctlTest::SetUp();
    // The log, the answers and the hook are globals and would otherwise leak from one test into
    // the next. A hook left over could even hold references to locals of a finished test.
    heard.clear();
    answers.clear();
    onApply = nullptr;
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEW& p = pages_[i];
      p.dwSize = 96;
      // Makes pResource a template in memory instead of the name of a resource in a module.
      p.dwFlags = PSP_DLGINDIRECT;
      p.pResource = templates_[i].Get();
      p.pfnDlgProc = &PageProc;
      p.lParam = i + 1;
    }
  }
  // Returns a copy that the test may adjust, but its ppsp points at the fixture's pages_, so
  // changes made there after this call still count.
  PROPSHEETHEADERW Header(UINT start) {
    PROPSHEETHEADERW h{};
    h.dwSize = 96;
    // PSH_PROPSHEETPAGE makes the sheet read the ppsp array; without it the same union member is
    // taken as an array of page handles.
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    h.pszCaption = TEXT("Paper");
    h.nPages = 3;
    h.nStartPage = start;
    h.ppsp = pages_;
    return h;
  }
  // Filters the log by code and keeps the order in which the pages heard it.
  std::vector<Heard> HeardOf(UINT code) const {
    std::vector<Heard> out;
    for (const Heard& h : heard) {
      if (h.code == code) out.push_back(h);
    }
    return out;
  }

  PageTemplate templates_[3] = {PageTemplate(TEXT("One")), PageTemplate(TEXT("Two")),
                                PageTemplate(TEXT("Three"))};
  PROPSHEETPAGEW pages_[3] = {};
};

TEST_F(Sheets, TheStartPageIsMadeFirstAndOkAppliesOnlyThePagesMade) {
  HWND seen = nullptr;
  // The script has to be registered before PropertySheetW, because that call returns only when the
  // sheet has ended; all checks on the living sheet happen inside the lambda.
  ExpectModal(ModalScript{std::nullopt, Text(TEXT("Paper")), [&](HWND sheet) {
                            seen = sheet;
                            const auto state = ReadPropertySheet(sheet);
                            // A failing ASSERT leaves only the lambda, not the test, so the checks
                            // after PropertySheetW still run.
                            ASSERT_TRUE(state);
                            EXPECT_EQ(state->currentPage, 1);
                            ASSERT_EQ(state->pages.size(), 3u);
                            EXPECT_EQ(state->pages[0].title, TEXT("One"));
                            // A page has a title from the beginning but no window until it is
                            // first shown. Here the sheet starts at index 1, so index 0 has none.
                            EXPECT_EQ(state->pages[0].window, nullptr);
                            EXPECT_NE(state->pages[1].window, nullptr);
                            EXPECT_FALSE(GetDlgItem(sheet, IDC_APPLYNOW));  // PSH_NOAPPLYNOW
                            ASSERT_TRUE(ClickSheetTab(sheet, 2));
                            EXPECT_TRUE(ClickSheetButton(sheet, SheetButton::kOk));
                          }});
  const PROPSHEETHEADERW h = Header(1);
  // The sheet answers 1 after OK and 0 after Cancel; the tests here rely on that pair.
  EXPECT_EQ(PropertySheetW(&h), 1);
  // Proves that the script really ran; otherwise its expectations would pass by not being reached.
  EXPECT_NE(seen, nullptr);
  // Leaving page 2 comes before making page 3. OK first asks the active page, 3, with
  // PSN_KILLACTIVE, then applies in page order, 2 before 3, with lParam TRUE. Page 1 was not
  // opened and so does not appear at all.
  const std::vector<Heard> expected = {
      {2, kInit, 0},         {2, PSN_SETACTIVE, 0},  {2, PSN_KILLACTIVE, 0}, {3, kInit, 0},
      {3, PSN_SETACTIVE, 0}, {3, PSN_KILLACTIVE, 0}, {2, PSN_APPLY, TRUE},   {3, PSN_APPLY, TRUE},
  };
  EXPECT_EQ(heard, expected);
}

TEST_F(Sheets, APageThatRefusesToBeLeftKeepsItsTab) {
  // A nonzero answer to PSN_KILLACTIVE means that the page refuses to lose activation.
  answers[{1, PSN_KILLACTIVE}] = TRUE;
  ExpectModal(ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                            ClickSheetTab(sheet, 1);
                            EXPECT_EQ(ReadPropertySheet(sheet)->currentPage, 0);
                            // The refusal comes before the new page is made, so the second page
                            // must still have no window.
                            EXPECT_EQ(ReadPropertySheet(sheet)->pages[1].window, nullptr);
                            // The script runs while the sheet is open, so clearing the answers
                            // here lets the same click succeed the second time.
                            answers.clear();
                            ClickSheetTab(sheet, 1);
                            EXPECT_EQ(ReadPropertySheet(sheet)->currentPage, 1);
                            ClickSheetButton(sheet, SheetButton::kCancel);
                          }});
  const PROPSHEETHEADERW h = Header(0);
  // Only the last three entries are compared below; the earlier ones come from opening the sheet
  // and from the two tab clicks.
  EXPECT_EQ(PropertySheetW(&h), 0);
  // Cancel asks the current page, then resets every page made.
  const auto tail = std::vector<Heard>(heard.end() - 3, heard.end());
  EXPECT_EQ(tail,
            (std::vector<Heard>{{2, PSN_QUERYCANCEL, 0}, {1, PSN_RESET, FALSE}, {2, PSN_RESET, FALSE}}));
}

// The tab strip: a tab per page with its title, left to right, the current
// one raised above the others and open onto the page; a click on a tab or
// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp change the page, round
// the ends.
TEST_F(Sheets, TheTabStripShowsEachTitleRaisesTheCurrentTabAndKeysMoveAlongIt) {
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  auto pixel = [](HWND sheet, int x, int y) { return platform::testing::WindowPixel(sheet, x, y); };
  auto current = [](HWND sheet) { return ReadPropertySheet(sheet)->currentPage; };
  ExpectModal(ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                            const auto state = ReadPropertySheet(sheet);
                            ASSERT_TRUE(state);
                            ASSERT_EQ(state->pages.size(), 3u);
                            // The folder must exist before the picture can be written into it.
                            std::filesystem::create_directories(std::string(KEST_UI_PICTURES) + "/controls");
                            EXPECT_TRUE(platform::testing::WriteWindowPng(
                                sheet, std::string(KEST_UI_PICTURES) + "/controls/property_sheet_tabs.png"));
                            for (std::size_t i = 0; i < 3; ++i) {
                              SCOPED_TRACE(i);
                              // The rectangle describes the tab unraised: for the current tab the
                              // two raised rows lie above tab.top, outside it.
                              const RECT& tab = state->pages[i].tab;
                              ASSERT_FALSE(IsRectEmpty(&tab));
                              if (i > 0) {
                                EXPECT_GE(tab.left, state->pages[i - 1].tab.right);
                              }
                              // The title is written on the tab.
                              int written = 0;
                              // Counts pixels of exactly the button text colour; more than ten are
                              // taken as a written title.
                              for (int y = tab.top; y < tab.bottom; ++y)
                                for (int x = tab.left; x < tab.right; ++x) written += pixel(sheet, x, y) == ink;
                              EXPECT_GT(written, 10);
                              const int x = tab.left + 4;
                              if (i == 0) {
                                // Raised: its top line two pixels higher, no
                                // panel line below it.
                                EXPECT_EQ(pixel(sheet, x, tab.top - 2), light);
                                EXPECT_EQ(pixel(sheet, x, tab.bottom), face);
                              } else {
                                // A tab that is not current has plain face colour above it, its
                                // highlight on its own top row, and the panel's highlight line
                                // running below it.
                                EXPECT_EQ(pixel(sheet, x, tab.top - 2), face);
                                EXPECT_EQ(pixel(sheet, x, tab.top), light);
                                EXPECT_EQ(pixel(sheet, x, tab.bottom), light);
                              }
                            }
                            HWND page = state->pages[0].window;
                            // The moves build on each other from page 0: 1, 2, round the end to 0,
                            // backwards round the start to 2, then 1. Plain Tab without Ctrl must
                            // leave page 1 in place. Reordering the rows changes the expected
                            // pages.
                            const struct {
                              std::initializer_list<UINT> held;
                              UINT key;
                              int page;
                            } moves[] = {
                                {{VK_CONTROL}, VK_TAB, 1},          {{VK_CONTROL}, VK_NEXT, 2},
                                {{VK_CONTROL}, VK_TAB, 0},          {{VK_CONTROL, VK_SHIFT}, VK_TAB, 2},
                                {{VK_CONTROL}, VK_PRIOR, 1},        {{}, VK_TAB, 1},
                            };
                            for (const auto& m : moves) {
                              // Read anew for each move, because the key has to go to the page
                              // that is current now, and the previous move may have changed it.
                              HWND focus = ReadPropertySheet(sheet)->pages[current(sheet)].window;
                              ASSERT_TRUE(platform::testing::PressKeyHolding(focus, m.held, m.key));
                              EXPECT_EQ(current(sheet), m.page);
                            }
                            // A click on the first tab goes back; the raised
                            // tab follows.
                            ASSERT_TRUE(ClickSheetTab(sheet, 0));
                            EXPECT_EQ(current(sheet), 0);
                            // This handle was taken before the moves, so the check also shows that
                            // a page left earlier keeps its window and is shown again, not made
                            // afresh.
                            EXPECT_TRUE(IsWindowVisible(page));
                            // The second tab was current until the click; the row two pixels above
                            // it must be back to plain face colour.
                            const RECT second = ReadPropertySheet(sheet)->pages[1].tab;
                            EXPECT_EQ(pixel(sheet, second.left + 4, second.top - 2), face);
                            ClickSheetButton(sheet, SheetButton::kCancel);
                          }});
  const PROPSHEETHEADERW h = Header(0);
  EXPECT_EQ(PropertySheetW(&h), 0);
}

TEST_F(Sheets, ARefusedApplyOrCancelKeepsTheSheetOpen) {
  // Refuses the first OK. The refused Cancel follows on the same sheet, and only the second OK,
  // after the answers are cleared, gets through.
  answers[{1, PSN_APPLY}] = PSNRET_INVALID_NOCHANGEPAGE;
  answers[{1, PSN_QUERYCANCEL}] = TRUE;
  ExpectModal(ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                            ClickSheetButton(sheet, SheetButton::kOk);
                            ClickSheetButton(sheet, SheetButton::kCancel);
                            EXPECT_TRUE(IsWindowVisible(sheet));
                            answers.clear();
                            ClickSheetButton(sheet, SheetButton::kOk);
                          }});
  const PROPSHEETHEADERW h = Header(0);
  EXPECT_EQ(PropertySheetW(&h), 1);
  // One refused and one accepted. Since no Cancel went through, no page may hear PSN_RESET either.
  EXPECT_EQ(HeardOf(PSN_APPLY).size(), 2u);
  EXPECT_TRUE(HeardOf(PSN_RESET).empty());
  // After the refused apply the page is the active one again.
  EXPECT_EQ(HeardOf(PSN_SETACTIVE).size(), 2u);
}

// Once OK went through, Windows takes the frame down: whatever still reaches
// the window while the caller's script runs (a click, a pressed button, a
// tab, WM_CLOSE) neither notifies a page nor turns the accepted OK into Cancel.
TEST_F(Sheets, AfterAnAcceptedOkTheSheetTakesNothingMoreAndAnswersOk) {
  struct Case {
    const char* what;
    // What is tried on the window after OK was accepted. The click helpers must report failure,
    // while the sent messages must simply have no effect.
    std::function<void(HWND)> after;
  };
  const Case cases[] = {
      {"Cancel clicked", [](HWND s) { EXPECT_FALSE(ClickSheetButton(s, SheetButton::kCancel)); }},
      {"OK clicked again", [](HWND s) { EXPECT_FALSE(ClickSheetButton(s, SheetButton::kOk)); }},
      {"tab clicked", [](HWND s) { EXPECT_FALSE(ClickSheetTab(s, 1)); }},
      {"Cancel pressed", [](HWND s) { SendMessageW(s, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }},
      {"applied by message", [](HWND s) { EXPECT_FALSE(SendMessageW(s, PSM_APPLY, 0, 0)); }},
      {"page chosen by message", [](HWND s) { EXPECT_FALSE(SendMessageW(s, PSM_SETCURSEL, 1, 0)); }},
      {"closed", [](HWND s) { SendMessageW(s, WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, not once per case, so the log is emptied here.
    heard.clear();
    bool endedAfterOk = false;
    std::size_t heardAtOk = 0;
    ExpectModal(ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                              EXPECT_FALSE(ReadPropertySheet(sheet)->ended);
                              ASSERT_TRUE(ClickSheetButton(sheet, SheetButton::kOk));
                              // The window can still be read at this point: the sheet is marked as
                              // ended, yet the script goes on running.
                              endedAfterOk = ReadPropertySheet(sheet)->ended;
                              // Marks the length of the log right after OK. The final comparison
                              // with heard.size() shows that the extra action added nothing.
                              heardAtOk = heard.size();
                              c.after(sheet);
                            }});
    const PROPSHEETHEADERW h = Header(0);
    EXPECT_EQ(PropertySheetW(&h), 1);
    EXPECT_TRUE(endedAfterOk);
    EXPECT_EQ(heard.size(), heardAtOk) << "a page heard something after the sheet ended";
  }
}

TEST_F(Sheets, ChangesAreRecordedAndApplyWithoutClosingKeepsThePageActive) {
  PROPSHEETHEADERW h = Header(0);
  // Drops PSH_NOAPPLYNOW, because this test needs the Apply button.
  h.dwFlags = PSH_PROPSHEETPAGE;
  ExpectModal(ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                            EXPECT_FALSE(ReadPropertySheet(sheet)->applyEnabled);
                            // The message names the page in wParam. Its effect is checked in three
                            // places: the Apply button is enabled, the page is marked as changed,
                            // and the page's handle is recorded once.
                            EXPECT_TRUE(SendMessageW(sheet, 1128, reinterpret_cast<WPARAM>(page), 0));
                            auto state = ReadPropertySheet(sheet);
                            EXPECT_TRUE(state->applyEnabled);
                            EXPECT_TRUE(state->pages[0].changed);
                            EXPECT_EQ(state->changeNotices, std::vector<HWND>{page});
                            ClickSheetButton(sheet, SheetButton::kApply);
                            EXPECT_FALSE(ReadPropertySheet(sheet)->applyEnabled);
                            ClickSheetButton(sheet, SheetButton::kCancel);
                          }});
  // Cancel still answers 0, although changes were applied before it.
  EXPECT_EQ(PropertySheetW(&h), 0);
  // PSN_APPLY carries FALSE for Apply, where the sheet stays open, and TRUE for OK. The later
  // Cancel must not apply a second time.
  EXPECT_EQ(HeardOf(PSN_APPLY), (std::vector<Heard>{{1, PSN_APPLY, FALSE}}));
}

TEST_F(Sheets, ASheetOpenedFromAPageIsModalToTheOuterSheet) {
  // Neither 1 nor 0 nor -1, so the check at the end cannot pass unless the inner call really
  // returned.
  INT_PTR inner = -5;
  ExpectModal(ModalScript{std::nullopt, Text(TEXT("Paper")), [&](HWND outer) {
                            // A page's button opens a sheet of sub-pages; the page's
                            // top-level window, the frame, owns it.
                            PROPSHEETHEADERW h = Header(0);
                            h.hwndParent = PropSheet_GetCurrentPageHwnd(outer);
                            h.pszCaption = TEXT("Layout");
                            h.nPages = 1;
                            // Blocks inside the outer sheet's script until the second script below
                            // has closed the inner sheet. Both scripts must therefore be
                            // registered before the outer sheet opens.
                            inner = PropertySheetW(&h);
                            // By the time the inner call returns, the owner must be enabled again;
                            // otherwise the Cancel that follows could not be clicked.
                            EXPECT_TRUE(IsWindowEnabled(outer));
                            ClickSheetButton(outer, SheetButton::kCancel);
                          }});
  ExpectModal(ModalScript{std::nullopt, Text(TEXT("Layout")), [](HWND sheet) {
                            HWND outer = ReadPropertySheet(sheet)->owner;
                            EXPECT_FALSE(IsWindowEnabled(outer));
                            // The outer sheet's buttons cannot be reached meanwhile.
                            EXPECT_FALSE(ClickSheetButton(outer, SheetButton::kOk));
                            ClickSheetButton(sheet, SheetButton::kOk);
                          }});
  PROPSHEETHEADERW h = Header(0);
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  // The two results are independent: the outer sheet was cancelled, the inner one confirmed.
  EXPECT_EQ(PropertySheetW(&h), 0);
  EXPECT_EQ(inner, 1);
}

// The frame takes its largest page's size before it is shown: opening a
// bigger page later neither grows the frame nor moves its buttons, and the
// frame is the same whichever page it starts on.
TEST_F(Sheets, TheFrameFitsItsLargestPageBeforeItIsShown) {
  // These live in the test body because both runs use them through pages_. The middle page keeps
  // its usual template, so the sheet mixes different sizes.
  const PageTemplate small(TEXT("Small"), 100, 60), large(TEXT("Large"), 180, 150);
  pages_[0].pResource = small.Get();
  pages_[2].pResource = large.Get();
  struct Seen {
    RECT frame{}, ok{};
  };
  // Opens one sheet at the given start page and returns four looks at it: one before any click and
  // one after each of the three tabs.
  const auto run = [&](UINT start) {
    std::vector<Seen> seen;
    ExpectModal(ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                              const auto look = [&] {
                                // The frame's size, and the button where it
                                // sits in the frame.
                                Seen now;
                                GetWindowRect(sheet, &now.frame);
                                // Moves the rectangle to the origin, so that only the size is
                                // compared and the place on the screen does not matter.
                                OffsetRect(&now.frame, -now.frame.left, -now.frame.top);
                                GetWindowRect(GetDlgItem(sheet, IDOK), &now.ok);
                                // Converts the two corners from screen to client coordinates; the
                                // count 2 treats the RECT as two points.
                                MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&now.ok), 2);
                                seen.push_back(now);
                              };
                              look();
                              // Visits every page and ends on the small one. Starting from page 0,
                              // the large page is first made at the second click, which is where a
                              // frame that grew late would show.
                              for (int tab : {1, 2, 0}) {
                                ASSERT_TRUE(ClickSheetTab(sheet, tab));
                                look();
                              }
                              // The largest page lies wholly above the buttons.
                              RECT page{}, client{};
                              // The large page is hidden by now, but its window still exists and
                              // has a rectangle.
                              GetWindowRect(ReadPropertySheet(sheet)->pages[2].window, &page);
                              MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&page), 2);
                              GetClientRect(sheet, &client);
                              EXPECT_LE(page.bottom, seen.back().ok.top);
                              EXPECT_LT(page.right, client.right);
                              ClickSheetButton(sheet, SheetButton::kCancel);
                            }});
    const PROPSHEETHEADERW h = Header(start);
    EXPECT_EQ(PropertySheetW(&h), 0);
    return seen;
  };
  const std::vector<Seen> fromSmall = run(0), fromLarge = run(2);
  // Also guards the use of fromLarge[0] as the reference below.
  ASSERT_EQ(fromSmall.size(), 4u);
  ASSERT_EQ(fromLarge.size(), 4u);
  // All eight looks are compared with a single one, which covers both claims: nothing changes
  // while pages open, and the start page makes no difference.
  for (const std::vector<Seen>* seen : {&fromSmall, &fromLarge}) {
    for (const Seen& now : *seen) {
      EXPECT_TRUE(EqualRect(&now.frame, &fromLarge[0].frame));
      EXPECT_TRUE(EqualRect(&now.ok, &fromLarge[0].ok));
    }
  }
}

TEST_F(Sheets, ControlsOfAPageTemplateTalkToThePage) {
  // Scroll messages are logged as position * 0x100 + code.
  PageTemplate page(TEXT("Colour"));
  // The order matters: UDS_AUTOBUDDY takes the preceding window as the buddy, so the edit must be
  // added directly before the up-down. UDS_SETBUDDYINT then writes the position into that edit.
  page.Add(TEXT("EDIT"), WS_TABSTOP, 1094, 4, 4, 40, 12)
      .Add(TEXT("msctls_updown32"), UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 3531, 0, 0, 10, 12)
      .Add(TEXT("msctls_trackbar32"), TBS_AUTOTICKS, 1097, 4, 20, 100, 16)
      .Add(TEXT("SysTreeView32"), TVS_HASBUTTONS, 1759, 4, 40, 100, 30);
  pages_[0].pResource = page.Get();
  ExpectModal(ModalScript{std::nullopt, std::nullopt, [](HWND sheet) {
                            HWND p = PropSheet_GetCurrentPageHwnd(sheet);
                            HWND spin = GetDlgItem(p, 3531);
                            ASSERT_NE(spin, nullptr);
                            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)),
                                      GetDlgItem(p, 1094));
                            // UDM_SETRANGE takes the maximum in the low word and the minimum in
                            // the high word, so this is 0 to 10. One press upwards then gives the
                            // "1" expected in the edit.
                            SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
                            EXPECT_TRUE(platform::testing::PressUpDown(spin, true));
                            EXPECT_EQ(platform::testing::WindowText(GetDlgItem(p, 1094)), TEXT("1"));
                            EXPECT_TRUE(platform::testing::DragTrackbar(GetDlgItem(p, 1097), {30}));
                            EXPECT_NE(GetDlgItem(p, 1759), nullptr);
                            ClickSheetButton(sheet, SheetButton::kCancel);
                          }});
  PROPSHEETHEADERW h = Header(0);
  // Only the first page has the template with controls, so the sheet is cut down to it.
  h.nPages = 1;
  EXPECT_EQ(PropertySheetW(&h), 0);
  std::vector<Heard> scrolls;
  for (const Heard& x : heard) {
    if (x.code == WM_VSCROLL || x.code == WM_HSCROLL) scrolls.push_back(x);
  }
  // The up-down reports vertically with position 1, the trackbar horizontally with 30. The closing
  // TB_ENDTRACK carries no position, so its packed value is the bare code.
  EXPECT_EQ(scrolls, (std::vector<Heard>{{1, WM_VSCROLL, 0x100 + SB_THUMBPOSITION},
                                         {1, WM_VSCROLL, 0x100 + SB_ENDSCROLL},
                                         {1, WM_HSCROLL, 30 * 0x100 + TB_THUMBTRACK},
                                         {1, WM_HSCROLL, 30 * 0x100 + TB_THUMBPOSITION},
                                         {1, WM_HSCROLL, TB_ENDTRACK}}));
}

TEST_F(Sheets, AnUnscriptedSheetFailsTheTestAndEndsAsCancel) {
  // No script is registered on purpose. The call must still return instead of waiting for input,
  // and the missing script shows up as one entry in failures_.
  const PROPSHEETHEADERW h = Header(0);
  EXPECT_EQ(PropertySheetW(&h), 0);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("property sheet"), std::string::npos);
  // Ending this way is a real Cancel for the pages: the one page made hears its reset.
  EXPECT_EQ(HeardOf(PSN_RESET).size(), 1u);
}

TEST_F(Sheets, BadHeadersAreRefusedAndHandedPagesAreDestroyed) {
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&pages_[0]);
  ASSERT_NE(page, nullptr);
  PROPSHEETHEADERW h{};
  h.dwSize = 96;
  h.nPages = 1;
  // Without PSH_PROPSHEETPAGE the sheet takes handles from phpage.
  h.phpage = &page;
  // Wizards are refused with -1. The refusal must leave the page handle usable, because the same
  // header and handle run successfully further down.
  h.dwFlags = PSH_WIZARD;
  EXPECT_EQ(PropertySheetW(&h), -1);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  PROPSHEETPAGEW tooSmall = pages_[0];
  // A record whose stated size is too small yields no page handle.
  tooSmall.dwSize = 40;
  EXPECT_EQ(CreatePropertySheetPageW(&tooSmall), nullptr);
  // A sheet that ran owns its pages: the handle is gone afterwards.
  h.dwFlags = 0;
  ExpectModal(ModalScript{std::nullopt, std::nullopt,
                          [](HWND sheet) { ClickSheetButton(sheet, SheetButton::kCancel); }});
  EXPECT_EQ(PropertySheetW(&h), 0);
  EXPECT_FALSE(DestroyPropertySheetPage(page));
}

// ---- compstui -----------------------------------------------------------------

struct CallbackRecord {
  WORD reason;
  LPARAM lParam;
  LPARAM lParamInit;
  HANDLE setResultFrom;
  LRESULT setResult;
};
std::vector<CallbackRecord> calls;
LONG initAnswer = 1;
// What the add function returned for the first page, not the HPROPSHEETPAGE itself. SET_RESULT
// names the page by this handle.
HANDLE firstPage = nullptr;
PROPSHEETPAGEW* driverPage = nullptr;
// The function and handle handed out at INIT, kept so that a page can call back into compstui
// later.
PFNCOMPROPSHEET comPropSheet = nullptr;
HANDLE comPropSheetHandle = nullptr;

// Plays the driver: adds pages at INIT, supplies the title, passes the result on, and logs each
// call. Returning a positive value means success, a negative one failure.
LONG CALLBACK SheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  CallbackRecord r{info->Reason, lParam, info->lParamInit, nullptr, 0};
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      comPropSheet = info->pfnComPropSheet;
      comPropSheetHandle = info->hComPropSheet;
      HPROPSHEETPAGE page = CreatePropertySheetPageW(driverPage);
      // The same record is added twice, first as a ready handle and then as a structure, so the
      // sheet has two pages that both carry number 1.
      firstPage = reinterpret_cast<HANDLE>(info->pfnComPropSheet(
          info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(page), 0));
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                            reinterpret_cast<LPARAM>(driverPage), 0);
      // Set once here and checked in the default branch, which shows that the info keeps the
      // callback's own data until DESTROY.
      info->UserData = 77;
      calls.push_back(r);
      return initAnswer;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      // PSUIHDRF_PROPTITLE has compstui extend the title, so "Printer" appears as "Printer
      // Properties", the caption the script waits for.
      header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
      header->pTitle = const_cast<LPWSTR>(TEXT("Printer"));
      calls.push_back(r);
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<PSETRESULT_INFO>(lParam);
      r.setResultFrom = result->hSetResult;
      r.setResult = result->Result;
      // Puts the page's result into the info, from where compstui takes the value it reports to
      // its caller.
      info->Result = static_cast<ULONG_PTR>(result->Result);
      calls.push_back(r);
      return 1;
    }
    default:
      EXPECT_EQ(info->UserData, 77u);
      calls.push_back(r);
      return 1;
  }
}

class Compstui : public Sheets {
 protected:
  void SetUp() override {
    // Must come first: it fills pages_[0], which driverPage points to.
    Sheets::SetUp();
    calls.clear();
    initAnswer = 1;
    firstPage = nullptr;
    driverPage = &pages_[0];
  }
};

TEST_F(Compstui, TheCallbackHearsInitHeaderSetResultAndDestroyInOrder) {
  HMODULE compstui = LoadLibraryW(TEXT("compstui.dll"));
  ASSERT_NE(compstui, nullptr);
  auto run = reinterpret_cast<LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD)>(
      reinterpret_cast<void (*)()>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
  ASSERT_NE(run, nullptr);
  HWND owner = Own(comctl_test::MakeParent());
  // The first page confirms the sheet from inside its PSN_APPLY, through the
  // function and handle its callback got at INIT.
  std::vector<std::size_t> callsAroundSetResult;
  // Runs within PageProc while the sheet is still open. Although both pages have number 1, only
  // the first is made, so this body runs once.
  onApply = [&](HWND, int number) {
    if (number != 1) return;
    callsAroundSetResult.push_back(calls.size());
    // The callback is called before this returns: two calls are logged before it, INIT and the
    // header, and three after it, hence the expected {2, 3}.
    comPropSheet(comPropSheetHandle, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(firstPage), CPSUI_OK);
    callsAroundSetResult.push_back(calls.size());
  };
  ExpectModal(ModalScript{std::nullopt, Text(TEXT("Printer Properties")), [&](HWND sheet) {
                            EXPECT_EQ(ReadPropertySheet(sheet)->owner, owner);
                            EXPECT_EQ(ReadPropertySheet(sheet)->pages.size(), 2u);
                            EXPECT_FALSE(IsWindowEnabled(owner));
                            ClickSheetButton(sheet, SheetButton::kOk);
                          }});
  // A value that no successful run leaves behind, so the check on CPSUI_OK shows that it was
  // written.
  DWORD result = 99;
  EXPECT_EQ(run(owner, &SheetCallback, 0x5150, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].reason, PROPSHEETUI_REASON_INIT);
  // The caller's parameter reaches INIT twice, as the call's lParam and as lParamInit.
  EXPECT_EQ(calls[0].lParam, 0x5150);
  EXPECT_EQ(calls[0].lParamInit, 0x5150);
  EXPECT_EQ(calls[1].reason, PROPSHEETUI_REASON_GET_INFO_HEADER);
  EXPECT_EQ(calls[2].reason, PROPSHEETUI_REASON_SET_RESULT);
  EXPECT_EQ(calls[2].setResultFrom, firstPage);
  EXPECT_EQ(calls[2].setResult, CPSUI_OK);
  EXPECT_EQ(calls[3].reason, PROPSHEETUI_REASON_DESTROY);
  EXPECT_NE(calls[3].lParam, 0);  // closed by a button
  EXPECT_EQ(callsAroundSetResult, (std::vector<std::size_t>{2, 3}));
  FreeLibrary(compstui);
}

TEST_F(Compstui, AFailedInitShowsNoSheetAndDestroysWhatWasAdded) {
  // Returned only after both pages have been added, so the failure happens with pages already
  // handed over.
  initAnswer = -1;
  DWORD result = 99;
  EXPECT_LT(CommonPropertySheetUIW(nullptr, &SheetCallback, 0, &result), 0);
  // The callback hears INIT and nothing else; after a failed INIT there is no DESTROY call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].reason, PROPSHEETUI_REASON_INIT);
  // The caller's variable keeps its old value when the call fails.
  EXPECT_EQ(result, 99u);
  EXPECT_TRUE(platform::testing::ShownModals().empty());
}

TEST_F(Compstui, WithoutCompstuiTheLibraryDoesNotLoad) {
  platform::testing::SetCompstuiRegistered(false);
  EXPECT_EQ(LoadLibraryW(TEXT("compstui.dll")), nullptr);
  // Read straight after the failed load, since later API calls may overwrite the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The registration outlasts the single call, so it has to be restored for whatever loads the
  // library next.
  platform::testing::SetCompstuiRegistered(true);
  // Module names are matched without regard to case, so the upper-case spelling must load as well.
  HMODULE again = LoadLibraryW(TEXT("COMPSTUI.DLL"));
  EXPECT_NE(again, nullptr);
  FreeLibrary(again);
}

}  // namespace
