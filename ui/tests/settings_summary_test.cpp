// The main page's paper and finishing summaries, run inside the custom size
// dialog (window 55) with the summary controls added to it, over the default
// database with the summaries' settings added (SUMMARY): the lines and their
// labels, the tray details, the finishing parts, what keeps the old text, the
// job type that disables finishing, and where a click into a summary sends
// the focus.
#include <gtest/gtest.h>

#include <prsht.h>

#include <string>
#include <utility>
#include <vector>

#include "custom_size_env.h"
#include "dma_api.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/sheet_state.h"
#include "page_parts/main_page.h"
#include "page_parts/settings_summary.h"

namespace settings_summary_test {

using namespace custom_size_env;
using Values = std::vector<std::pair<WORD, DWORD>>;

// Bit 27 of the first capability word. The paper cases show what it switches: with it set, the
// banner settings are ignored and covers and separators may appear; with it clear, the banner line
// is shown.
constexpr DWORD kCoverSheets = 0x8000000;
// Capability bits are numbered across 32-bit words, so bit 46 is bit 14 of adwCapabilities[1]: 46
// - 32 = 14, or 0x4000.
constexpr DWORD kBit46 = 1u << (46 - 32);
constexpr WORD kPunchUnit = 4359;  // the finisher, without which the punch holes are hidden

// The fixture's long names: a banner tray of 120 and one of 130 characters,
// a fold of 150.
const std::u16string kTray120 =
    u"Banner tray whose name is long enough to fill a whole part of a summary line by itself, as no tray name "
    u"should ever bexx";
// The length matters: the 254 and 255 character tests add this name's 150 characters to the parts
// before it, so rewording it shifts both limits.
const std::u16string kFold150 =
    u"Z-fold, folded twice so that the sheet fits an envelope of the smaller paper size and can be posted without "
    u"folding it again by hand at the other ends";

// Counts the calls that reach the end of the handler chain. It adds up over all dialogs run in one
// test and goes back to zero only in SetUp.
INT g_passedOn = 0;
INT_PTR PassOn(ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  ++g_passedOn;
  // An arbitrary result that the callers look for: a handler that returns 7 has both called the
  // chain and handed its result back.
  return 7;
}

// A context of the open dialog whose chain ends in PassOn.
struct HandlerContext {
  // Value-initialised so that pwBuffer starts as null and the destructor can test it even if the
  // initialisation fails.
  ControlContext context{};
  HandlerContext(HWND dialog, UINT uMessage) {
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 55, uMessage, PG_TYPE_DIALOG));
    // Set after PG_InitControlContext, so that the initialisation cannot overwrite it.
    context.pfnNext = &PassOn;
  }
  // Frees the buffer a handler may have left in the context. Contexts are used in place and passed
  // by address; a copy would free the same buffer twice.
  ~HandlerContext() {
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }
};

using Handler = INT_PTR (*)(ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID);

// Fixture for handlers that are called directly instead of through the dialog's own message
// dispatch. A test opens the dialog, adds the summary controls, writes settings, sends a message
// with Activate or Refresh and reads the control's text back. The model's capabilities live in the
// fixture's state, outside the dialog, so they carry over from one dialog to the next within a
// test.
class SettingsSummary : public CustomSizeEnv {
 protected:
  void SetUp() override {
    // Must be chosen before the base class's SetUp runs, which works with the database named here.
    databasePath = u"F:\\SUMMARY.DDD";
    CustomSizeEnv::SetUp();
    g_passedOn = 0;
    // Tests start on a model without cover sheets, where the banner line is possible; a case that
    // needs covers sets the bit through UseCoverSheets.
    state.adwCapabilities[0] &= ~kCoverSheets;
  }

  // Writes into the open dialog's current settings, as other pages would.
  void SetNow(WORD wId, DWORD dwValue) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    // The read is made for the setting's type and size, which the write below has to pass on; the
    // old value is not used. The source of the write is a DWORD, so only settings of at most four
    // bytes may be written this way. A failed ASSERT leaves just this helper, and the calling test
    // goes on.
    ASSERT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &old),
              DMA_OK)
        << wId;
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &dwValue),
              DMA_OK)
        << wId;
  }
  void SetAll(const Values& values) {
    // Writes in list order, so a later entry for the same id wins. Tests rely on this to lay their
    // values over kPlain and to override entries of a copied list.
    for (const auto& [id, value] : values) SetNow(id, value);
  }

  // The summary controls behind the dialog's own, in this window order: the
  // paper summary, the finishing label and summary, the finishing button
  // (the one tab stop among them).
  static void AddSummaryControls(HWND dialog) {
    // Makes room for the added controls: the lowest, the button, ends at 490 + 24 = 514, and the
    // widest reach 10 + 490 = 500.
    MoveWindow(dialog, 0, 0, 520, 560, TRUE);
    // The row order becomes the window order, which the focus test depends on: the button has to
    // come after the paper summary, with two controls that are no tab stops between them.
    const struct {
      const char16_t* cls;
      INT id;
      DWORD style;
      INT y, height;
      const char16_t* text;
    } controls[] = {
        {u"EDIT", SUM_PAPER_TEXT, ES_MULTILINE | ES_READONLY | WS_BORDER, 300, 70, u""},
        {u"STATIC", SUM_FINISHING_LABEL, 0, 376, 16, u"Finishing:"},
        {u"EDIT", SUM_FINISHING_TEXT, ES_MULTILINE | ES_READONLY | WS_BORDER, 394, 90, u""},
        {u"BUTTON", SUM_FINISHING_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 490, 24, u"Finishing..."},
    };
    for (const auto& c : controls) {
      // A child window takes its control id through the menu parameter; GetDlgItem finds the
      // controls by it later.
      HWND control = CreateWindowExW(0, W(c.cls), W(c.text), WS_CHILD | WS_VISIBLE | c.style, 10, c.y, 490,
                                     c.height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                     nullptr, nullptr);
      ASSERT_NE(control, nullptr) << c.id;
    }
  }

  // Sends one message to one handler with a fresh context, so nothing passes between calls except
  // through the sheet, the state and the controls. The notification header and the control record
  // live on this stack frame, for the length of the call. Only WM_NOTIFY gets an lParam, and it is
  // always PSN_SETACTIVE, the notice that a property page is being entered.
  static INT_PTR Run(HWND dialog, Handler handler, INT nControlId, UINT uMessage, WPARAM wParam = 0) {
    HandlerContext call(dialog, uMessage);
    const SHORT kind = nControlId == SUM_FINISHING_BUTTON ? PG_KIND_BUTTON : PG_KIND_NONE;
    const CtrlInfo item = PG_UnboundItem(nControlId, kind, handler, nullptr);
    NMHDR hdr{dialog, 0, static_cast<UINT>(PSN_SETACTIVE)};
    const LPARAM lParam = uMessage == WM_NOTIFY ? reinterpret_cast<LPARAM>(&hdr) : 0;
    return handler(&call.context, uMessage, wParam, lParam, &item, nullptr);
  }
  // Plays the entering of the page for the three handlers. Each must return 7, so one Activate
  // adds three to g_passedOn.
  static void Activate(HWND dialog) {
    EXPECT_EQ(Run(dialog, &PG_HandleSummaryBox, SUM_PAPER_TEXT, WM_NOTIFY), 7);
    EXPECT_EQ(Run(dialog, &PG_HandleFinishingSummary, SUM_FINISHING_TEXT, WM_NOTIFY), 7);
    EXPECT_EQ(Run(dialog, &PG_HandleFinishingButton, SUM_FINISHING_BUTTON, WM_NOTIFY), 7);
  }
  // Plays a change made while the page is already open. It differs from Activate in what may be
  // reused: the paper choices are rebuilt on entry but not here.
  static void Refresh(HWND dialog) {
    EXPECT_EQ(Run(dialog, &PG_HandleSummaryBox, SUM_PAPER_TEXT, PG_MSG_REFRESH), 7);
    EXPECT_EQ(Run(dialog, &PG_HandleFinishingSummary, SUM_FINISHING_TEXT, PG_MSG_REFRESH), 7);
    EXPECT_EQ(Run(dialog, &PG_HandleFinishingButton, SUM_FINISHING_BUTTON, PG_MSG_REFRESH), 7);
  }
  // Changes the state that later dialogs of the same test also see, so a loop over cases has to
  // call this for each case, not only for those with cover sheets.
  void UseCoverSheets(bool fCoverSheets) {
    if (fCoverSheets) state.adwCapabilities[0] |= kCoverSheets;
    else state.adwCapabilities[0] &= ~kCoverSheets;
  }
  // The control's text once the page is entered with these settings over
  // kPlain.
  std::u16string ShownOnEntry(const Values& values, INT nControlId, bool fCoverSheets = false) {
    UseCoverSheets(fCoverSheets);
    std::u16string shown;
    // The controls must exist before Activate, which fills them, and kPlain must go in before the
    // case's own values, which override it. The text is copied out while the dialog is still open.
    RunSizeDialog([&](HWND dialog) {
      AddSummaryControls(dialog);
      SetAll(kPlain);
      SetAll(values);
      Activate(dialog);
      shown = TextOf(dialog, nControlId);
    });
    return shown;
  }
  static std::u16string TextOf(HWND dialog, INT nControlId) {
    // Copies the WCHAR text unit by unit into a u16string, so that it can be compared with u""
    // literals and printed by gtest.
    const WText text = Text(dialog, nControlId);
    return std::u16string(text.begin(), text.end());
  }

  // Collated, stapled twice on the left, punched for a paper pair, the
  // wider second paper marked and the long fold: 255 characters.
  const Values kFinishing255 = {{18, 1},   {320, 9},         {341, 5},  {445, 1}, {kPunchUnit, 1},
                                {1329, 1}, {327, 1},         {328, 1},  {448, 5}};

  // A4 from tray 1, which holds A4 plain paper; no finishing.
  const Values kPlain = {{8, 9},     {265, 1}, {6145, 9}, {6175, 1}, {18, 0},   {320, 0},
                         {341, 0},   {7, 1},   {327, 11}, {328, 2},  {448, 0},  {1329, 0},
                         {334, 0},   {332, 0}, {404, 0},  {405, 0},  {406, 0},  {1340, 0},
                         {kPunchUnit, 0}};
};

TEST_F(SettingsSummary, PaperSummaryLinesFollowTheModelAndTheTrays) {
  struct Case {
    const char* what;
    bool coverSheets;
    Values values;
    std::u16string expected;
  };
  // The label "Paper: " appears only when a second line follows. Inside a tray's brackets the
  // paper comes before the media, and an unknown one drops out: 6145 = 273 leaves "(Plain)", 6175
  // = 28 leaves "(Letter)", and both together leave no brackets at all. Page numbers follow a
  // separator tray only when some are set: 1834 = 3 and 1835 = 10 give "(3,10)".
  const Case cases[] = {
      {"only the paper line: no label", false, {}, u"A4, Tray 1(A4, Plain)"},
      {"a printed banner from the manual feed",
       false,
       {{332, 1}, {333, 4}, {388, 9}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nBanner sheet: printed, Manual feed(A4)"},
      {"a banner of another kind is not printed on", false, {{332, 2}, {333, 4}, {388, 1}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nBanner sheet: Manual feed(Letter)"},
      {"models with cover sheets show no banner", true, {{332, 1}, {333, 4}}, u"A4, Tray 1(A4, Plain)"},
      {"printed front cover and separators before pages 3 and 10",
       true,
       {{404, 1}, {1340, 1}, {407, 7}, {453, 2}, {406, 1}, {409, 264}, {447, 1}, {1834, 3}, {1835, 10}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nFront cover: printed, Own tray(Thick stock)\r\n"
       u"Separator pages: Envelope tray(Envelope DL), (3,10)"},
      {"trays whose own choice says none",
       true,
       {{404, 1}, {407, 264}, {447, 0}, {405, 1}, {408, 7}, {453, 48}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nFront cover: Envelope tray\r\nBack cover: Own tray"},
      {"separators without page numbers", true, {{406, 1}, {409, 1}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nSeparator pages: Tray 1(A4, Plain)"},
      {"tray 1 of unknown paper and media", false, {{6145, 273}, {6175, 28}}, u"A4, Tray 1"},
      {"tray 1 of unknown media", false, {{6145, 1}, {6175, 28}}, u"A4, Tray 1(Letter)"},
      {"tray 1 of unknown paper", false, {{6145, 273}, {6175, 1}}, u"A4, Tray 1(Plain)"},
      {"a tray name of 120 characters without details", false, {{332, 1}, {333, 7}, {453, 48}},
       u"Paper: A4, Tray 1(A4, Plain)\r\nBanner sheet: printed, " + kTray120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT lets the remaining cases run after a failure, and the trace names the one that
    // failed.
    EXPECT_EQ(ShownOnEntry(c.values, SUM_PAPER_TEXT, c.coverSheets), c.expected);
  }
}

TEST_F(SettingsSummary, TrayDetailsByTrayValue) {
  struct Case {
    const char* what;
    WORD tray;
    Values values;
    BOOL answer;
    const char16_t* first;
    const char16_t* second;
  };
  // The first text is the paper of tray 1 and the second its media; the other trays give their
  // single detail as the second. TRUE with two nulls means a known tray without details, FALSE a
  // tray that cannot be described. These texts still carry measurements that the summary leaves
  // out: "A4 - (210 x 297 mm)" and "Plain(75 g)" become "Tray 1(A4, Plain)".
  const Case cases[] = {
      {"manual feed: its paper", 4, {{388, 1}}, TRUE, nullptr, u"Letter"},
      {"own choice 7", 7, {{453, 2}}, TRUE, nullptr, u"Thick stock"},
      {"own choice 7 of none", 7, {{453, 48}}, TRUE, nullptr, nullptr},
      {"own choice 264", 264, {{447, 1}}, TRUE, nullptr, u"Envelope DL(110 x 220 mm)"},
      {"own choice 264 of none", 264, {{447, 0}}, TRUE, nullptr, nullptr},
      {"tray 1", 1, {{6145, 9}, {6175, 1}}, TRUE, u"A4 - (210 x 297 mm)", u"Plain(75 g)"},
      {"tray 1, paper unknown", 1, {{6145, 273}, {6175, 1}}, TRUE, nullptr, u"Plain(75 g)"},
      {"tray 1, media unknown", 1, {{6145, 9}, {6175, 28}}, TRUE, u"A4 - (210 x 297 mm)", nullptr},
      {"a value that names no tray", 99, {}, FALSE, nullptr, nullptr},
      {"a tray without choices in the model", 3, {}, FALSE, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSizeDialog([&](HWND dialog) {
      SetAll(c.values);
      HandlerContext call(dialog, WM_NOTIFY);
      // Both pointers start on a real text, so a null afterwards proves that the function cleared
      // them itself, also when it answers FALSE.
      LPCWSTR first = W(u"stale");
      LPCWSTR second = W(u"stale");
      EXPECT_EQ(SUM_GetTrayDetailTexts(c.tray, &call.context, sheet->current.pSettings,
                                       sheet->current.pPrinterSettings, &first, &second),
                c.answer);
      // An expected null matches only a null, not an empty text.
      const auto same = [](LPCWSTR got, const char16_t* want) {
        return want == nullptr ? got == nullptr : got != nullptr && lstrcmpW(got, W(want)) == 0;
      };
      EXPECT_TRUE(same(first, c.first));
      EXPECT_TRUE(same(second, c.second));
    });
  }
}

TEST_F(SettingsSummary, FinishingSummaryParts) {
  struct Case {
    const char* what;
    Values values;
    std::u16string expected;
  };
  // Collation, staple and punch share the first line, joined by commas; paper sizes and fold each
  // start a line of their own. The first paper is marked only if it is strictly wider: A4 against
  // A5 marks the first, while Letter or another A4 as second paper (327 = 1 or 9) marks the
  // second. The mark needs 1329 = 1; without it the widths are not needed, so even paper 99, which
  // has no record, can be listed.
  const Case cases[] = {
      {"uncollated", {}, u"Uncollated"},
      {"collated", {{18, 1}}, u"Collated"},
      {"staple without its last comma", {{18, 1}, {320, 1}}, u"Collated, Corner, top left"},
      {"punch holes hidden without the punch unit", {{341, 1}, {445, 2}}, u"Uncollated, Punch Left"},
      {"punch holes named with the punch unit", {{341, 1}, {445, 2}, {kPunchUnit, 1}},
       u"Uncollated, 4 holes Left"},
      {"holes named as the punch's own edge: the edge once", {{341, 1}, {445, 3}, {kPunchUnit, 1}},
       u"Uncollated, Punch Left"},
      {"punch of a paper pair: its bracketed part and the two papers",
       {{341, 5}, {445, 1}, {kPunchUnit, 1}},
       u"Uncollated, 2 holes (two holes)\r\nPaper sizes: A4 Portrait, A5 Landscape"},
      {"the wider first paper is marked", {{320, 9}, {1329, 1}},
       u"Uncollated, Two on the left\r\nPaper sizes: A4 Portrait (outer sheet), A5 Landscape"},
      {"the wider second paper is marked", {{320, 9}, {1329, 1}, {327, 1}},
       u"Uncollated, Two on the left\r\nPaper sizes: A4 Portrait, Letter Landscape (outer sheet)"},
      {"of two as wide the second is marked", {{320, 9}, {1329, 1}, {327, 9}, {328, 1}},
       u"Uncollated, Two on the left\r\nPaper sizes: A4 Portrait, A4 Portrait (outer sheet)"},
      {"unmarked papers need no paper record", {{320, 9}, {327, 99}},
       u"Uncollated, Two on the left\r\nPaper sizes: A4 Portrait, No such paper Landscape"},
      {"half fold with its side", {{448, 1}, {449, 1}}, u"Uncollated\r\nHalf fold (Outside)"},
      {"tri-fold with its order", {{448, 2}, {450, 1}}, u"Uncollated\r\nTri-fold (Right to left)"},
      {"a fold without a detail", {{448, 5}}, u"Uncollated\r\n" + kFold150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownOnEntry(c.values, SUM_FINISHING_TEXT), c.expected);
  }
}

TEST_F(SettingsSummary, WhatCannotBeShownWholeKeepsTheOldText) {
  struct Case {
    const char* what;
    bool coverSheets;
    Values values;
    INT control;
  };
  // Each case breaks one limit that a neighbouring case elsewhere keeps: the 120 character tray
  // name fits without a detail but not with one, paper 99 is fine until a mark needs its width,
  // and 255 characters of finishing are one too many where 254 are shown.
  const Case cases[] = {
      {"a tray name of 130 characters", false, {{332, 1}, {333, 264}, {447, 0}}, SUM_PAPER_TEXT},
      {"a tray name of 120 characters with a detail", false, {{332, 1}, {333, 7}, {453, 2}}, SUM_PAPER_TEXT},
      {"a tray without choices", true, {{404, 1}, {407, 1}, {6145, 0}}, SUM_PAPER_TEXT},
      {"a marked paper without a paper record", false, {{320, 9}, {1329, 1}, {327, 99}}, SUM_FINISHING_TEXT},
      {"a finishing summary of 255 characters", false, kFinishing255, SUM_FINISHING_TEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the dialog opens, and also for the cases without cover sheets, as the bit
    // survives from the case before.
    UseCoverSheets(c.coverSheets);
    RunSizeDialog([&](HWND dialog) {
      AddSummaryControls(dialog);
      SetAll(kPlain);
      Activate(dialog);
      const std::u16string before = TextOf(dialog, c.control);
      // An empty box would also count as unchanged below, so the test first makes sure that there
      // is an old text to keep.
      ASSERT_FALSE(before.empty());
      SetAll(c.values);
      // Refresh also checks that the handlers still pass the message on and return 7 when the new
      // text cannot be built.
      Refresh(dialog);
      EXPECT_EQ(TextOf(dialog, c.control), before);
    });
  }
}

TEST_F(SettingsSummary, AFinishingSummaryOf254CharactersIsShown) {
  // The 255-character summary with the punch holes hidden: "Punch" is two
  // characters shorter than "2 holes", "Landscape" one longer than
  // "Portrait".
  Values values = kFinishing255;
  // Appended rather than replaced: SetAll writes in order, so these entries win over the ones for
  // the same ids in kFinishing255.
  values.push_back({kPunchUnit, 0});
  values.push_back({328, 2});
  const std::u16string text = ShownOnEntry(values, SUM_FINISHING_TEXT);
  EXPECT_EQ(text.size(), 254u);
  // The cut falls after the first six characters of the fold's name. The 104 characters before it
  // and the 150 of the name make up the 254.
  EXPECT_EQ(text.substr(0, 110),
            u"Collated, Two on the left, Punch (two holes)\r\nPaper sizes: A4 Portrait, Letter Landscape "
            u"(outer sheet)\r\nZ-fold");
}

TEST_F(SettingsSummary, TheFinishingBudgetCountsTwoBytesACharacter) {
  RunSizeDialog([&](HWND dialog) {
    // No summary controls are added here, because the text is built straight into a buffer and not
    // written to a window.
    SetAll(kPlain);
    SetAll({{341, 5}, {445, 1}, {kPunchUnit, 1}, {1329, 1}, {448, 1}});
    HandlerContext call(dialog, WM_NOTIFY);
    // Goes in as the number of bytes allowed and comes back as the number left.
    // SUM_BuildFinishingSummary allocates the text, and the caller releases it with GlobalFree.
    INT budget = SUM_FINISHING_BUDGET;
    LPWSTR text = nullptr;
    ASSERT_TRUE(SUM_BuildFinishingSummary(&call.context, &text, &budget));
    const INT length = lstrlenW(text);
    // The terminating null is not charged: lstrlenW leaves it out, and the difference is exactly
    // two bytes for each character.
    EXPECT_EQ(budget, SUM_FINISHING_BUDGET - 2 * length);
    GlobalFree(text);
    // A budget of the text's bytes and one character more is enough; of its
    // bytes alone it is used up by the last part.
    budget = 2 * length + 2;
    // Something must be left over at the end. A text of 100 characters would pass with 202 bytes,
    // leaving 2, and fail with 200.
    ASSERT_TRUE(SUM_BuildFinishingSummary(&call.context, &text, &budget));
    EXPECT_EQ(budget, 2);
    GlobalFree(text);
    budget = 2 * length;
    EXPECT_FALSE(SUM_BuildFinishingSummary(&call.context, &text, &budget));
    // The pointer still held the freed text of the call before, so null here shows that a failing
    // call resets it and leaves the caller nothing to free.
    EXPECT_EQ(text, nullptr);
  });
}

TEST_F(SettingsSummary, SummariesAreRebuiltAtEveryActivationAndRefresh) {
  RunSizeDialog([&](HWND dialog) {
    AddSummaryControls(dialog);
    SetAll(kPlain);
    Activate(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"A4, Tray 1(A4, Plain)");
    EXPECT_EQ(TextOf(dialog, SUM_FINISHING_TEXT), u"Uncollated");
    // Changes the tray, its paper and the collation together, so that both summaries have
    // something new to show after a refresh.
    SetAll({{265, 4}, {388, 1}, {18, 1}});
    Refresh(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"A4, Manual feed(Letter)");
    EXPECT_EQ(TextOf(dialog, SUM_FINISHING_TEXT), u"Collated");
    SetAll({{8, 1}, {320, 3}});
    Activate(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"Letter, Manual feed(Letter)");
    EXPECT_EQ(TextOf(dialog, SUM_FINISHING_TEXT), u"Collated, Top right");
    // Activate, Refresh and Activate, each through three handlers: 3 x 3 = 9.
    EXPECT_EQ(g_passedOn, 9) << "every handler passes every message on";
  });
}

TEST_F(SettingsSummary, ActivationRebuildsThePaperChoices) {
  // The custom paper's choice carries its size: a refresh shows the cached
  // caption, entering the page builds it from the new size.
  RunSizeDialog([&](HWND dialog) {
    AddSummaryControls(dialog);
    SetAll(kPlain);
    // Paper and media of tray 1 are both set to unknown values, so the tray shows no brackets and
    // only the custom paper's caption can change.
    SetAll({{8, 256}, {6175, 28}, {6145, 273}});
    Activate(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"Custom paper - 210 x 297 mm, Tray 1");
    // The sizes are in tenths of a millimetre: 1480 and 2100 become "148 x 210 mm".
    SetAll({{1863, 1480}, {1864, 2100}});
    Refresh(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"Custom paper - 210 x 297 mm, Tray 1");
    Activate(dialog);
    EXPECT_EQ(TextOf(dialog, SUM_PAPER_TEXT), u"Custom paper - 148 x 210 mm, Tray 1");
  });
}

TEST_F(SettingsSummary, JobType5DisablesFinishing) {
  RunSizeDialog([&](HWND dialog) {
    AddSummaryControls(dialog);
    SetAll(kPlain);
    const INT controls[] = {SUM_FINISHING_LABEL, SUM_FINISHING_TEXT, SUM_FINISHING_BUTTON};
    // The order alternates between off and on, so each step has to change the controls. Job type 1
    // switches them back on through a refresh, 0 through entering the page; both times 5 is
    // applied by entering.
    for (const DWORD jobType : {5u, 1u, 5u, 0u}) {
      SCOPED_TRACE(jobType);
      SetNow(MAINP_SET_JOB_TYPE, jobType);
      if (jobType == 1) Refresh(dialog);
      else Activate(dialog);
      for (INT id : controls) EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE, jobType != 5) << id;
      // The paper summary is not part of finishing and stays enabled for each job type.
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, SUM_PAPER_TEXT)));
    }
  });
}

TEST_F(SettingsSummary, AClickIntoASummaryMovesTheFocusOn) {
  RunSizeDialog([&](HWND dialog) {
    AddSummaryControls(dialog);
    HWND paper = GetDlgItem(dialog, SUM_PAPER_TEXT);
    HWND finishing = GetDlgItem(dialog, SUM_FINISHING_TEXT);
    HWND button = GetDlgItem(dialog, SUM_FINISHING_BUTTON);
    // The paper summary: on to the next tab stop behind it, over the label
    // and the finishing text, which are none.
    SetFocus(paper);
    // The notification is handed to the handler directly, with the control id in the low word and
    // the code in the high word, as a real WM_COMMAND carries them. SetFocus comes first because
    // the test needs a known starting point.
    Run(dialog, &PG_HandleSummaryBox, SUM_PAPER_TEXT, WM_COMMAND, MAKEWPARAM(SUM_PAPER_TEXT, EN_SETFOCUS));
    EXPECT_EQ(GetFocus(), button);
    // Other notifications leave the focus alone.
    SetFocus(paper);
    Run(dialog, &PG_HandleSummaryBox, SUM_PAPER_TEXT, WM_COMMAND, MAKEWPARAM(SUM_PAPER_TEXT, EN_CHANGE));
    EXPECT_EQ(GetFocus(), paper);
    // The finishing summary: to its button.
    SetFocus(finishing);
    Run(dialog, &PG_HandleFinishingSummary, SUM_FINISHING_TEXT, WM_COMMAND,
        MAKEWPARAM(SUM_FINISHING_TEXT, EN_SETFOCUS));
    EXPECT_EQ(GetFocus(), button);
    // Without a tab stop behind it the focus stays.
    SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) & ~WS_TABSTOP);
    SetFocus(paper);
    Run(dialog, &PG_HandleSummaryBox, SUM_PAPER_TEXT, WM_COMMAND, MAKEWPARAM(SUM_PAPER_TEXT, EN_SETFOCUS));
    EXPECT_EQ(GetFocus(), paper);
  });
}

TEST_F(SettingsSummary, TheFinishingButtonNotesTheChangeForFavourites) {
  for (const bool bit46 : {false, true}) {
    SCOPED_TRACE(bit46);
    // Replaces the whole second capability word, so bit 46 is the only one of its bits that can be
    // set.
    state.adwCapabilities[1] = bit46 ? kBit46 : 0;
    // The mark belongs to the state and outlives the dialog, so it is cleared for each round.
    state.dwChangeMark = 0;
    RunSizeDialog([&](HWND dialog) {
      AddSummaryControls(dialog);
      EXPECT_EQ(Run(dialog, &PG_HandleFinishingButton, SUM_FINISHING_BUTTON, WM_COMMAND,
                    MAKEWPARAM(SUM_FINISHING_BUTTON, BN_CLICKED)),
                7);
    });
    // Starts at a value that neither round expects, so a call that succeeds without writing the
    // mark is noticed.
    DWORD mark = 9;
    ASSERT_TRUE(PG_GetChangeMark(&state, &mark));
    EXPECT_EQ(mark, bit46 ? 1u : 0u);
  }
}

TEST_F(SettingsSummary, PageNumberListsAsTyped) {
  struct Case {
    std::vector<WORD> values;
    INT cb;
    BOOL answer;
    const char16_t* expected;
  };
  // Leading zeros are skipped, but a zero after a number ends the list: {3, 10, 0, 12} gives
  // "3,10". The size is in bytes and includes the terminator: "123,456" takes 7 + 1 characters, so
  // 16 bytes are enough and 14 are not, which leaves an empty text. 65535 shows that values are
  // printed unsigned.
  const Case cases[] = {
      {{3, 10, 0, 12}, 64, TRUE, u"3,10"},
      {{0, 0, 5, 7}, 64, TRUE, u"5,7"},
      {{0, 0, 0}, 64, TRUE, u""},
      {{65535, 1}, 64, TRUE, u"65535,1"},
      {{123, 456}, 16, TRUE, u"123,456"},
      {{123, 456}, 14, FALSE, u""},
  };
  for (const Case& c : cases) {
    // 32 characters are the 64 bytes that most cases pass as the size; no case may pass more.
    WCHAR text[32];
    // Filled without a terminator, so the comparison holds only if the function wrote one itself,
    // also for an empty list and on failure.
    for (WCHAR& ch : text) ch = TEXT('x');
    EXPECT_EQ(CTL_FormatValueList(text, c.cb, c.values.data(), static_cast<INT>(c.values.size())), c.answer);
    EXPECT_EQ(lstrcmpW(text, W(c.expected)), 0) << c.cb;
  }
}

TEST_F(SettingsSummary, PictureOfBothSummaries) {
  UseCoverSheets(true);
  RunSizeDialog([&](HWND dialog) {
    AddSummaryControls(dialog);
    SetAll(kPlain);
    // Chosen to fill as many parts as possible: front cover and separators with page numbers
    // above, collation, staple, marked paper sizes and a fold below.
    SetAll({{404, 1}, {1340, 1}, {407, 7}, {453, 2}, {406, 1}, {409, 4}, {388, 9}, {1834, 3}, {1835, 10},
            {18, 1}, {320, 9}, {1329, 1}, {448, 1}, {449, 0}});
    Activate(dialog);
    // The dialog must be fully painted before it is captured: UpdateWindow paints the dialog at
    // once, and pumping handles what is still queued, such as painting of the controls.
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    pt::PumpMessages();
    // Only the writing of the picture is checked; what it shows is for a person to look at.
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("main_page_summaries.png")));
  });
}

}  // namespace settings_summary_test
