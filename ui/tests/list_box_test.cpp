// Owner-drawn list and combo boxes on a page of their own: choice lists,
// settings lists, combo picks, double-click cycling, keys, the editable
// combo and the drawing of entries, played as a user plays them; values are
// read back through the data manager.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>

#include <string>
#include <vector>

#include "item_kinds_env.h"
#include "page_engine/choice_access.h"
#include "page_engine/list_box.h"
#include "page_engine/tray_columns.h"
#include "utilities.h"

namespace list_box_test {

using namespace item_kinds_env;

// Controls of template 60130.
enum : INT {
  kPaperMarks = 3101,
  kSourceSorted = 3102,
  kSourceList = 3103,
  kRows = 3104,
  kTonerList = 3105,
  kColourList = 3106,
  kStackCombo = 3107,
  kTrayCombo = 3108,
};

constexpr WORD kColour = 300;
constexpr WORD kCustomColour = 1855;

constexpr ItemSetting kPaperOnly[] = {{kPaperSize, kBoth}};
// Three controls use this binding: the sorted combo, the plain list and the tray combo. A state
// set on kSource therefore touches all of them, which lets one test compare the sorted and the
// unsorted view of one value.
constexpr ItemSetting kSourceOnly[] = {{kSource, kBoth}};
constexpr ItemSetting kTonerOnly[] = {{kTonerSave, kBoth}};
constexpr ItemSetting kColourOnly[] = {{kColour, kBoth}};
constexpr ItemSetting kStackOnly[] = {{kStackSize, kBoth}};
// The order is the row order of the settings list: 0 duplex, 1 toner save, 2 source, 3 font
// weight. The tests address rows and bindings by these numbers, so a reordering breaks them.
constexpr ItemSetting kRowSettings[] = {{kDuplex, kBoth}, {kTonerSave, kBoth}, {kSource, kBoth}, {kFontWeight, kBoth}};

constexpr ListSpec kMarkSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_STATE_ICONS, nullptr, nullptr, nullptr, nullptr};
constexpr ListSpec kPlainSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_CYCLE, nullptr, nullptr, nullptr, nullptr};
// PG_LIST_ROW_UPDATE is what the row-by-row test relies on when it fills with FALSE as the last
// argument, and PG_LIST_CYCLE is what the double-click tests rely on.
constexpr ListSpec kRowSpec = {PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, 84, PG_LIST_CYCLE | PG_LIST_ROW_UPDATE,
                               nullptr, nullptr, nullptr, nullptr};
constexpr ListSpec kOnOffSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_ON_OFF, nullptr, nullptr, nullptr, nullptr};
constexpr ListSpec kColourSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_COLORS, nullptr, nullptr, nullptr, nullptr};
inline NumberFormat g_comboFormat = {0, 0};
// The specification keeps pointers, here to the number format, and kEditableSpec in turn points at
// this one. They live at namespace scope so that the addresses hold as long as a page uses them.
inline const EditSpec kComboEdit = {PG_EDIT_NUMERIC, 3, nullptr, &g_comboFormat, PG_EDIT_CHECK_KILLFOCUS, nullptr};
const ListSpec kEditableSpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_EDITABLE, &kComboEdit, nullptr, nullptr, nullptr};

const ListSpec kTraySpec = {PG_LIST_CHOICES, 0, 0, PG_LIST_OWN_DRAW, nullptr, nullptr, &CTL_DrawTrayEntry, nullptr};

const CtrlInfo kListItems[] = {
    Item(kPaperMarks, kPaperOnly, 1, PG_KIND_COMBO, &kMarkSpec),
    Item(kSourceSorted, kSourceOnly, 1, PG_KIND_COMBO, &kPlainSpec),
    Item(kSourceList, kSourceOnly, 1, PG_KIND_LIST, &kPlainSpec),
    Item(kRows, kRowSettings, 4, PG_KIND_LIST, &kRowSpec),
    Item(kTonerList, kTonerOnly, 1, PG_KIND_LIST, &kOnOffSpec),
    Item(kColourList, kColourOnly, 1, PG_KIND_LIST, &kColourSpec),
    Item(kStackCombo, kStackOnly, 1, PG_KIND_COMBO, &kEditableSpec),
    Item(kTrayCombo, kSourceOnly, 1, PG_KIND_COMBO, &kTraySpec),
};
// Derived from the array, so a new control is counted without another edit; IsCombo, however, has
// to learn of a new combo box by hand.
constexpr INT kListItemCount = static_cast<INT>(sizeof(kListItems) / sizeof(kListItems[0]));
const WndInfo kListInfo = {kListItems, static_cast<WORD>(kListItemCount), 6510, nullptr, nullptr, 0};
const WindowRecord kListRecord = {60130, &PageStub, kWindow, 60130, 0, nullptr, 0};
const WndInfoEntry kListEntry = {kWindow, &kListInfo, &kListRecord};

// Gives null for an id outside the table. Refill reads through the result without a check, so it
// may be given only ids listed above.
const CtrlInfo* ItemOf(INT nControlId) {
  for (const CtrlInfo& item : kListItems)
    if (item.nControlId == nControlId) return &item;
  return nullptr;
}

// A context of the open page for calling its behaviours directly.
struct PageContext : WindowContext {
  // Each direct call gets a context of its own, so names put in one context's buffer do not reach
  // the next call. The message defaults to a refresh; tests of picks, keys and drawing pass the
  // message that would have led there.
  explicit PageContext(HWND page, UINT uMessage = PG_MSG_REFRESH) : WindowContext(page, kWindow, uMessage) {}
};

// Kept in step with kListItems by hand. A combo box missing here would be sent LB_ messages, which
// it does not understand, and be filled in list mode.
bool IsCombo(INT id) {
  return id == kPaperMarks || id == kSourceSorted || id == kStackCombo || id == kTrayCombo;
}

// The entries a control shows: texts and item data.
struct Shown {
  std::vector<WText> texts;
  std::vector<ULONG_PTR> data;
  // Position among the shown entries, not among the choices; it is -1 for no selection, as CB_ERR
  // and LB_ERR are both -1.
  INT selected;
};
// Reads back what the control itself holds, not what the page's choice list says, so that the two
// can be compared. Texts and data are filled in step: element i of both belongs to entry i.
Shown Entries(HWND page, INT id) {
  const bool combo = IsCombo(id);
  HWND control = GetDlgItem(page, id);
  Shown shown{{}, {}, static_cast<INT>(SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0))};
  const INT count = static_cast<INT>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (INT i = 0; i < count; ++i) {
    LPWSTR text = CTL_ReadListText(control, combo ? PG_LIST_MODE_COMBO : PG_LIST_MODE_LIST, i);
    // An unreadable text is kept as an empty one, so that the texts do not slip against the data.
    shown.texts.push_back(text != nullptr ? WText(text) : WText());
    // The text is a copy owned by the caller and goes back with GlobalFree once it is in the
    // vector.
    if (text != nullptr) GlobalFree(text);
    shown.data.push_back(static_cast<ULONG_PTR>(SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, i, 0)));
  }
  return shown;
}

// Widens byte by byte, which is right only for ASCII, such as the digits of a number.
WText Ascii(const std::string& text) {
  return WText(text.begin(), text.end());
}

// Cuts at the last carriage return, as the lists do for the shown text: "Off\rdescription" becomes
// "Off", and a text without a return stays whole.
WText Cut(LPCWSTR text) {
  WText all(text);
  const size_t cr = all.rfind(u'\r');
  return cr == WText::npos ? all : all.substr(0, cr);
}

// Rebuilds the whole list from the page's current states and values. The last TRUE is what the
// row-by-row test turns to FALSE to have single rows rebuilt.
BOOL Refill(HWND page, INT id) {
  PageContext context(page);
  const CtrlInfo* item = ItemOf(id);
  return CTL_FillList(&context.context, item, static_cast<const ListSpec*>(item->pKindData),
                      IsCombo(id) ? PG_LIST_MODE_COMBO : PG_LIST_MODE_LIST, TRUE, TRUE);
}

class ListBoxTest : public ItemKindsEnv {
 protected:
  void SetUp() override {
    ItemKindsEnv::SetUp();
    // Set after the base SetUp, so that this page replaces whatever the base chose. A test can
    // still hand RunPage another entry, as the one with the refused OK does.
    pageEntry = &kListEntry;
  }
  // The icon handle as a number, the form in which an entry carries its mark as item data; 0 when
  // the page has no such icon.
  ULONG_PTR Icon(HWND page, INT id) {
    return reinterpret_cast<ULONG_PTR>(PG_FindControlData(PG_LIST_ICON_LIST, page, id, nullptr));
  }
};

// ---- choice lists -------------------------------------------------------------------

TEST_F(ListBoxTest, AChoiceListLeavesOutDisabledAndHiddenChoicesAndMarksConflictingOnes) {
  struct Case {
    WORD code;
    bool listed;
    INT icon;  // 0: no mark
  };
  // Of these codes 6 and 1 take the choice out of the list, 2, 10 and 13 give the warning mark, 3
  // and 5 the stop mark, and 0 leaves it plain.
  const Case cases[] = {{0, true, 0},  {6, false, 0}, {1, false, 0}, {2, true, PG_ICON_STATE_WARN},
                        {3, true, PG_ICON_STATE_STOP}, {10, true, PG_ICON_STATE_WARN},
                        {13, true, PG_ICON_STATE_WARN}, {5, true, PG_ICON_STATE_STOP}};
  RunPage([&](HWND, HWND page) {
    for (INT id : {PG_ICON_STATE_WARN, PG_ICON_STATE_STOP, PG_ICON_OFF, PG_ICON_ON})
      EXPECT_NE(Icon(page, id), 0u) << "icon " << id << " is shared through list 2";
    const ChoiceList* list = PG_GetItemChoiceList(page, ItemOf(kPaperMarks));
    ASSERT_NE(list, nullptr);
    const INT current = PG_GetCurrentChoiceIndex(page, ItemOf(kPaperMarks));
    // The current choice takes no case, so the eight cases need at least nine choices.
    ASSERT_GE(list->cEntries, static_cast<INT>(std::size(cases)) + 1);
    // The cases go to the choices other than the current one, in order.
    std::vector<WText> expected;
    std::vector<ULONG_PTR> marks;
    INT next = 0;
    for (INT i = 0; i < list->cEntries; ++i) {
      WORD code = 0;
      // The current choice and those left after the last case get code 0. With current = 0, choice
      // 1 takes the first case, choice 2 the second, and so on.
      if (i != current && next < static_cast<INT>(std::size(cases))) code = cases[next++].code;
      ASSERT_TRUE(PG_SetChoiceState(page, kPaperSize, i, code));
      const Case* c = nullptr;
      // Code 0 is in the table too, so every code assigned above finds its row and c is not null
      // afterwards.
      for (const Case& k : cases)
        if (k.code == code) c = &k;
      if (!c->listed) continue;
      expected.push_back(Cut(list->pEntries[i].pszText));
      marks.push_back(c->icon != 0 ? Icon(page, c->icon) : 0);
    }
    // The states were set behind the control's back; what it shows changes only with this refill.
    ASSERT_TRUE(Refill(page, kPaperMarks));
    const Shown shown = Entries(page, kPaperMarks);
    EXPECT_EQ(shown.texts, expected);
    EXPECT_EQ(shown.data, marks);
    ASSERT_GE(shown.selected, 0);
    // Left-out choices shift the positions, so the selection is compared by text and not with the
    // choice's index.
    EXPECT_EQ(shown.texts[shown.selected], Cut(list->pEntries[current].pszText));
  });
}

TEST_F(ListBoxTest, OnOffEntriesShowTheirIconAndAPickWritesTheInvertedValue) {
  RunPage([&](HWND, HWND page) {
    const Shown shown = Entries(page, kTonerList);
    // The text behind the carriage return is the description, not shown.
    EXPECT_EQ(shown.texts, (std::vector<WText>{WText(W(u"On")), WText(W(u"Off"))}));
    EXPECT_EQ(shown.data, (std::vector<ULONG_PTR>{Icon(page, PG_ICON_ON), Icon(page, PG_ICON_OFF)}));
    ASSERT_EQ(Current(kTonerSave), 0);
    // The value is 0 before the pick and 1 after it: on an on/off list a pick turns the stored
    // value over.
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kTonerList), 1));
    EXPECT_EQ(Current(kTonerSave), 1);
  });
}

TEST_F(ListBoxTest, ColourSamplesAreTheSwatchOrTheCustomColour) {
  const COLORREF custom = RGB(10, 200, 30);
  RunPage([&](HWND, HWND page) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR old = 0;
    // Read first to learn the setting's type and size, which the write below has to pass on; the
    // old value itself is not used.
    ASSERT_EQ(DMAC_GetValue(kCustomColour, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size,
                            &old),
              DMA_OK);
    ULONG_PTR value = custom;
    ASSERT_EQ(DMAC_SetValue(kCustomColour, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size,
                            &value),
              DMA_OK);
    // The colour was written straight through the data manager, so the entries carry the old
    // sample until they are rebuilt.
    ASSERT_TRUE(Refill(page, kColourList));
    COLORREF swatch = 0;
    ASSERT_TRUE(CTL_GetSwatchColor(1, &swatch, -1));
    // The first entry carries the fixed swatch number 1, the second the custom colour just
    // written, both as plain colour values in the item data.
    EXPECT_EQ(Entries(page, kColourList).data, (std::vector<ULONG_PTR>{swatch, custom}));
  });
}

TEST_F(ListBoxTest, ASortedComboSelectsByTextAnUnsortedListByPositionAndAHiddenListNothing) {
  Set(kSource, 3);
  RunPage([&](HWND, HWND page) {
    const ChoiceList* list = PG_GetItemChoiceList(page, ItemOf(kSourceList));
    const INT current = PG_GetCurrentChoiceIndex(page, ItemOf(kSourceList));
    // With the first choice current, a list that simply selected its first row would pass too, so
    // the current index has to be above 0.
    ASSERT_GT(current, 0);
    const Shown sorted = Entries(page, kSourceSorted);
    ASSERT_GE(sorted.selected, 0);
    // Sorting moves the entries, so the combo's position says nothing about the choice's index and
    // the texts are compared.
    EXPECT_EQ(sorted.texts[sorted.selected], Cut(list->pEntries[current].pszText));
    EXPECT_EQ(Entries(page, kSourceList).selected, current);
    // Both codes hide the setting as a whole, not single choices, and the two controls differ: the
    // list drops its selection and the combo box keeps one.
    for (WORD code : {static_cast<WORD>(PG_STATE_DISABLED), static_cast<WORD>(PG_STATE_HIDDEN)}) {
      SCOPED_TRACE(code);
      ASSERT_TRUE(PG_SetSettingState(page, kSource, code));
      ASSERT_TRUE(Refill(page, kSourceList));
      ASSERT_TRUE(Refill(page, kSourceSorted));
      EXPECT_EQ(Entries(page, kSourceList).selected, LB_ERR);
      EXPECT_GE(Entries(page, kSourceSorted).selected, 0) << "a combo box still shows its value";
    }
  });
}

// ---- settings lists ------------------------------------------------------------------

TEST_F(ListBoxTest, ASettingsListShowsTitleAndValueRowsAndTheEmptyRow) {
  RunPage([&](HWND, HWND page) {
    // Builds the expected row from the page's own data: the title, a tab, then the current
    // choice's text up to its last carriage return.
    auto row = [&](INT j) {
      const ChoiceList* list = PG_GetItemChoiceListAt(page, ItemOf(kRows), j);
      const INT index = PG_GetBindingChoiceIndex(page, ItemOf(kRows), j);
      return WText(list->pszTitle) + u"\t" + Cut(list->pEntries[index].pszText);
    };
    // The font weight has a free value, so its row shows the number itself and not the text of a
    // choice.
    const WText weight = WText(W(u"Font weight\t")) + Ascii(std::to_string(Current(kFontWeight)));
    std::vector<WText> expected = {row(0), row(1), row(2), weight};
    EXPECT_EQ(Entries(page, kRows).texts, expected);
    // A conflicting setting shows the conflict text in place of its value.
    ASSERT_TRUE(PG_SetSettingState(page, kDuplex, PG_STATE_DISABLED_SHOWN));
    ASSERT_TRUE(Refill(page, kRows));
    expected[0] = WText(PG_GetItemChoiceListAt(page, ItemOf(kRows), 0)->pszTitle) + u"\t" +
                  WText(W(u"Not available"));
    EXPECT_EQ(Entries(page, kRows).texts, expected);
    // Source is taken out as disabled and the other three as hidden. With no setting left the list
    // shows its one explanatory row.
    for (WORD id : {kDuplex, kTonerSave, kSource, kFontWeight})
      ASSERT_TRUE(PG_SetSettingState(page, id, id == kSource ? PG_STATE_DISABLED : PG_STATE_HIDDEN));
    ASSERT_TRUE(Refill(page, kRows));
    EXPECT_EQ(Entries(page, kRows).texts, std::vector<WText>{WText(W(u"(No settings to show)"))});
  });
}

TEST_F(ListBoxTest, ARowByRowUpdateRebuildsOnlyTheCurrentAndNamedRows) {
  RunPage([&](HWND, HWND page) {
    HWND rows = GetDlgItem(page, kRows);
    // A marker put on every row. A rebuilt row gets item data of its own, so a row that still has
    // the marker was not touched.
    constexpr LPARAM kKept = 0x5A5A;
    for (INT i = 0; i < 4; ++i) SendMessageW(rows, LB_SETITEMDATA, i, kKept);
    // Binding 2 becomes the current setting, which makes row 2 one of the two rows to be rebuilt;
    // the other one is named through the context below.
    ASSERT_TRUE(PG_SetItemBindingIndex(page, ItemOf(kRows), 2));
    PageContext context(page);
    const WORD named[] = {kTonerSave};
    ASSERT_TRUE(PG_AppendContextBuffer(&context.context, named, 1));
    // The last FALSE asks for single rows. With TRUE, as in Refill, the whole list would be built
    // again and every marker lost.
    ASSERT_TRUE(CTL_FillList(&context.context, ItemOf(kRows), &kRowSpec, PG_LIST_MODE_LIST, TRUE, FALSE));
    const Shown shown = Entries(page, kRows);
    ASSERT_EQ(shown.data.size(), 4u);
    EXPECT_EQ(shown.data[0], static_cast<ULONG_PTR>(kKept));
    EXPECT_NE(shown.data[1], static_cast<ULONG_PTR>(kKept)) << "named in the context's buffer";
    EXPECT_NE(shown.data[2], static_cast<ULONG_PTR>(kKept)) << "the current setting";
    EXPECT_EQ(shown.data[3], static_cast<ULONG_PTR>(kKept));
    EXPECT_EQ(shown.selected, 2);
  });
}

TEST_F(ListBoxTest, ASettingsListRefillRestoresItsTopRowThenShowsTheSelection) {
  RunPage([&](HWND, HWND page) {
    HWND rows = GetDlgItem(page, kRows);
    // A list scrolls only while its entries overflow it: two rows high, its
    // four entries do.
    RECT outer{};
    RECT client{};
    GetWindowRect(rows, &outer);
    GetClientRect(rows, &client);
    // The client top is 0, so outer height minus client.bottom is the height of the borders.
    // Adding two row heights makes the new client area exactly two rows high.
    const int rowHeight = static_cast<int>(SendMessageW(rows, LB_GETITEMHEIGHT, 0, 0));
    SetWindowPos(rows, nullptr, 0, 0, outer.right - outer.left,
                 (outer.bottom - outer.top) - client.bottom + 2 * rowHeight, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(SendMessageW(rows, LB_SETTOPINDEX, 1, 0), 0);
    // Makes sure the list has really scrolled; otherwise the final 0 would prove nothing about the
    // refill.
    ASSERT_EQ(SendMessageW(rows, LB_GETTOPINDEX, 0, 0), 1);
    ASSERT_TRUE(Refill(page, kRows));
    // The refill puts the top row back, then selects the current setting's
    // row, which LB_SETCURSEL scrolls into view: here the first.
    ASSERT_EQ(SendMessageW(rows, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(rows, LB_GETTOPINDEX, 0, 0), 0);
  });
}

TEST_F(ListBoxTest, AComboPickWritesTheChoiceAndADropDownRecomputesTheStatesFirst) {
  RunPage([&](HWND, HWND page) {
    const ChoiceList* list = PG_GetItemChoiceList(page, ItemOf(kSourceList));
    HWND combo = GetDlgItem(page, kPaperMarks);
    const ChoiceList* papers = PG_GetItemChoiceList(page, ItemOf(kPaperMarks));
    const INT before = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const INT current = PG_GetCurrentChoiceIndex(page, ItemOf(kPaperMarks));
    const INT other = current == 0 ? 1 : 0;
    // Hidden by hand, against what the rules of the page say. That makes the recomputation
    // visible: the choice is missing after the refill and back after the drop-down.
    ASSERT_TRUE(PG_SetChoiceState(page, kPaperSize, other, PG_STATE_HIDDEN));
    ASSERT_TRUE(Refill(page, kPaperMarks));
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), before - 1);
    // Sent as the combo box would send it when its list opens, so the count is read without
    // opening the list.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kPaperMarks, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), before);
    EXPECT_EQ(Current(kPaperSize), static_cast<INT>(papers->pEntries[current].value)) << "the value stays";
    // The list is complete again here, so position and choice index agree and "other" can serve as
    // both.
    ASSERT_TRUE(pt::PickComboItem(combo, other));
    EXPECT_EQ(Current(kPaperSize), static_cast<INT>(papers->pEntries[other].value));
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, kSourceSorted), 0));
    // The sorted combo has its own order, so its first text is looked up in the combo and then
    // matched with the choice that became current.
    const WText first = Entries(page, kSourceSorted).texts[0];
    const INT source = PG_GetCurrentChoiceIndex(page, ItemOf(kSourceList));
    EXPECT_EQ(Cut(list->pEntries[source].pszText), first) << "the sorted combo's first text names the value";
  });
}

// Every written value refreshes the page, which tells the sheet of the
// change (PSM_CHANGED): counting those counts the writes.
UINT g_sheetChanges = 0;
WNDPROC g_sheetProc = nullptr;
// Only looks on: each message goes on to the sheet's former procedure, through CallWindowProcW
// because SetWindowLongPtrW may hand back a value that cannot be called directly.
LRESULT CALLBACK CountingSheetProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  if (uMessage == PSM_CHANGED) ++g_sheetChanges;
  return CallWindowProcW(g_sheetProc, hWnd, uMessage, wParam, lParam);
}

// A pick sends the combo's selection, its end and its close-up: the value is
// written once, and a pick of the value it has writes nothing.
TEST_F(ListBoxTest, AComboPickWritesTheValueOnce) {
  RunPage([&](HWND sheetWindow, HWND page) {
    g_sheetChanges = 0;
    // The former procedure has to be kept before a message reaches the counting one, which passes
    // everything on to it.
    g_sheetProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(sheetWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingSheetProc)));
    HWND combo = GetDlgItem(page, kPaperMarks);
    const ChoiceList* papers = PG_GetItemChoiceList(page, ItemOf(kPaperMarks));
    const INT current = PG_GetCurrentChoiceIndex(page, ItemOf(kPaperMarks));
    const INT other = current == 0 ? 1 : 0;
    ASSERT_TRUE(pt::PickComboItem(combo, other));
    EXPECT_EQ(Current(kPaperSize), static_cast<INT>(papers->pEntries[other].value));
    EXPECT_EQ(g_sheetChanges, 1u);

    // The three notifications by hand, in the order a closing list sends them.
    g_sheetChanges = 0;
    // CB_SETCURSEL moves the selection without sending a notification, so no write happens until
    // the three messages below.
    SendMessageW(combo, CB_SETCURSEL, current, 0);
    for (UINT code : {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP})
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(kPaperMarks, code), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(Current(kPaperSize), static_cast<INT>(papers->pEntries[current].value));
    EXPECT_EQ(g_sheetChanges, 1u);

    g_sheetChanges = 0;
    ASSERT_TRUE(pt::PickComboItem(combo, current));
    EXPECT_EQ(g_sheetChanges, 0u) << "the value it has";
    // Put back while the sheet window still exists, so that its closing runs through its own
    // procedure again.
    SetWindowLongPtrW(sheetWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_sheetProc));
  });
}

TEST_F(ListBoxTest, ARefusedChangeRefillsAndGivesASettingsListItsPreviousSetting) {
  RunPage([&](HWND, HWND page) {
    // While the sheet judges another change, a new one is refused.
    const INT source = Current(kSource);
    const INT shown = Entries(page, kSourceList).selected;
    // Stands in for a change still being judged. The pick below goes through the control like a
    // user's, and is then undone by a refill.
    state.dwBusy = 1;
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kSourceList), shown == 0 ? 1 : 0));
    EXPECT_EQ(Current(kSource), source);
    EXPECT_EQ(Entries(page, kSourceList).selected, shown) << "refilled with the value it has";
    const ListSpec onOffRows = {PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, 84, PG_LIST_ON_OFF,
                                nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(PG_SetItemBindingIndex(page, ItemOf(kRows), 0));
    // The selection moves to row 1 without a notification while the current setting stays at 0.
    // This is the state in which a real pick reaches CTL_OnListSelection.
    SendMessageW(GetDlgItem(page, kRows), LB_SETCURSEL, 1, 0);
    PageContext context(page, WM_COMMAND);
    // The answer 2 marks the refused change. The toner value keeps its 0, and both the current
    // setting and the selected row go back to 0.
    EXPECT_EQ(CTL_OnListSelection(&context.context, ItemOf(kRows), &onOffRows, PG_LIST_MODE_LIST), 2);
    // Released before the page goes on, or later changes on it would be refused as well.
    state.dwBusy = 0;
    EXPECT_EQ(Current(kTonerSave), 0);
    EXPECT_EQ(PG_GetItemBindingIndex(page, ItemOf(kRows)), 0);
    EXPECT_EQ(Entries(page, kRows).selected, 0);
  });
}

TEST_F(ListBoxTest, ADoubleClickStepsToTheNextShownChoiceAndWraps) {
  RunPage([&](HWND, HWND page) {
    const CtrlInfo* item = ItemOf(kRows);
    const ChoiceList* duplex = PG_GetItemChoiceListAt(page, item, 0);
    ASSERT_EQ(duplex->cEntries, 3);
    HWND rows = GetDlgItem(page, kRows);
    SendMessageW(rows, LB_SETCURSEL, 0, 0);
    ASSERT_EQ(Current(kDuplex), static_cast<INT>(duplex->pEntries[0].value));
    // A (current), B (disabled), C: C, then A again.
    for (INT expected : {2, 0}) {
      // Set in each round, so the step starts with the middle choice disabled whatever the write
      // of the round before did to the states.
      ASSERT_TRUE(PG_SetChoiceState(page, kDuplex, 1, PG_STATE_DISABLED));
      PageContext context(page, WM_COMMAND);
      EXPECT_EQ(CTL_CycleListValue(&context.context, item, &kRowSpec, PG_LIST_MODE_LIST), 1);
      EXPECT_EQ(Current(kDuplex), static_cast<INT>(duplex->pEntries[expected].value));
      // The cycling starts from the loaded value and the current entry. Both are brought up to the
      // value just written, so that the next round steps on from it.
      ASSERT_TRUE(PG_LoadItemBindingValues(&context.context, item));
      ASSERT_TRUE(PG_SelectCurrentEntries(&context.context, item, 1));
    }
    // Read-only and conflicting settings and free-value lists do not cycle.
    for (WORD code : {static_cast<WORD>(PG_STATE_READ_ONLY), static_cast<WORD>(PG_STATE_DISABLED_SHOWN)}) {
      ASSERT_TRUE(PG_SetSettingState(page, kDuplex, code));
      PageContext context(page, WM_COMMAND);
      // The answer is 0 when nothing was cycled and 1 when a value was written. The duplex value
      // stays at entry 0, where the wrap above left it.
      EXPECT_EQ(CTL_CycleListValue(&context.context, item, &kRowSpec, PG_LIST_MODE_LIST), 0);
      EXPECT_EQ(Current(kDuplex), static_cast<INT>(duplex->pEntries[0].value));
    }
    const INT weight = Current(kFontWeight);
    // Row 3 is the font weight, whose value is a free number, so there is no next choice to step
    // to.
    SendMessageW(rows, LB_SETCURSEL, 3, 0);
    PageContext context(page, WM_COMMAND);
    EXPECT_EQ(CTL_CycleListValue(&context.context, item, &kRowSpec, PG_LIST_MODE_LIST), 0);
    EXPECT_EQ(Current(kFontWeight), weight);
  });
}

TEST_F(ListBoxTest, ADoubleClickOnARowCyclesThroughTheUser) {
  RunPage([&](HWND, HWND page) {
    const ChoiceList* toner = PG_GetItemChoiceListAt(page, ItemOf(kRows), 1);
    ASSERT_EQ(Current(kTonerSave), 0);
    // The last argument makes the pick a double click, so the whole way from the control's
    // notification to the written value is run, and the row clicked becomes the current setting.
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kRows), 1, true));
    EXPECT_EQ(Current(kTonerSave), static_cast<INT>(toner->pEntries[0].value));
    EXPECT_EQ(PG_GetItemBindingIndex(page, ItemOf(kRows)), 1);
  });
}

TEST_F(ListBoxTest, KeysMoveTheSettingInASettingsListAndWriteInAChoiceList) {
  RunPage([&](HWND, HWND page) {
    const ChoiceList* sources = PG_GetItemChoiceList(page, ItemOf(kSourceList));
    const INT start = PG_GetCurrentChoiceIndex(page, ItemOf(kSourceList));
    ASSERT_LT(start + 1, sources->cEntries);
    // A key goes to the control that has the focus, so the list takes it before the key is
    // pressed.
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, kSourceList)));
    ASSERT_TRUE(pt::PressKey(GetDlgItem(page, kSourceList), VK_DOWN));
    EXPECT_EQ(Current(kSource), static_cast<INT>(sources->pEntries[start + 1].value));
    // In a settings list the arrows only move the current setting.
    HWND rows = GetDlgItem(page, kRows);
    // LB_SETCURSEL does not tell the page, so the current setting is set to the same row by hand;
    // otherwise the arrow key would start from two different places.
    SendMessageW(rows, LB_SETCURSEL, 0, 0);
    ASSERT_TRUE(PG_SetItemBindingIndex(page, ItemOf(kRows), 0));
    const INT duplex = Current(kDuplex);
    ASSERT_TRUE(pt::FocusControl(rows));
    ASSERT_TRUE(pt::PressKey(rows, VK_DOWN));
    EXPECT_EQ(PG_GetItemBindingIndex(page, ItemOf(kRows)), 1);
    EXPECT_EQ(Current(kDuplex), duplex);
    EXPECT_EQ(Current(kTonerSave), 0);
    // The space bar on an on/off row inverts it.
    const ListSpec onOffRows = {PG_LIST_SETTINGS, PG_ROW_TITLE | PG_ROW_VALUE, 84, PG_LIST_ON_OFF,
                                nullptr, nullptr, nullptr, nullptr};
    SendMessageW(rows, LB_SETCURSEL, 1, 0);
    PageContext space(page, WM_VKEYTOITEM);
    // The low word is the key and the high word the row it was pressed on. The answer follows
    // WM_VKEYTOITEM: -2 means the key has been dealt with, -1 leaves it to the list box.
    EXPECT_EQ(CTL_OnListKey(&space.context, MAKEWPARAM(VK_SPACE, 1), ItemOf(kRows), &onOffRows, PG_LIST_MODE_LIST),
              -2);
    EXPECT_EQ(Current(kTonerSave), 1);
    // Other keys go to the list box; combo boxes take none.
    PageContext other(page, WM_VKEYTOITEM);
    EXPECT_EQ(CTL_OnListKey(&other.context, MAKEWPARAM(VK_F1, 0), ItemOf(kRows), &kRowSpec, PG_LIST_MODE_LIST), -1);
    EXPECT_EQ(CTL_OnListKey(&other.context, MAKEWPARAM(VK_DOWN, 0), ItemOf(kPaperMarks), &kMarkSpec,
                            PG_LIST_MODE_COMBO),
              -2);
  });
}

TEST_F(ListBoxTest, AnEditableComboCommitsItsTypedTextAsAFreeValue) {
  RunPage([&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, kStackCombo);
    // Changes only the edit field of the combo box. Nothing is stored until the message for the
    // lost focus commits the text.
    SetWindowTextW(combo, W(u"42"));
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kStackCombo, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(Current(kStackSize), 42);
    const ChoiceList* list = PG_GetItemChoiceList(page, ItemOf(kStackCombo));
    // A typed number is committed as a free value, but the list must not be left marked as a
    // number range, or it could no longer be filled from its choices.
    EXPECT_NE(CTL_GetChoiceKind(list), CHOICE_KIND_RANGE_SHORT) << "the list keeps its kind";
  });
}

// Leaving the page commits the typed text: a text the edit rules refuse
// keeps the page (PSN_KILLACTIVE answers 1) and the value; a good text lets
// the page go with its value written. A bad text in the focused box is
// already refused as the click on OK takes the focus, so OK keeps the
// stored value.
TEST_F(ListBoxTest, ARefusedComboTextKeepsThePage) {
  RunPage([&](HWND sheetWindow, HWND page) {
    const INT before = Current(kStackSize);
    HWND combo = GetDlgItem(page, kStackCombo);
    // Plays the sheet asking the page to be left and gives back the page's answer: 1 keeps the
    // page, 0 lets it go.
    const auto leave = [&](const char16_t* text) {
      SetWindowTextW(combo, W(text));
      NMHDR notify{sheetWindow, 0, static_cast<UINT>(PSN_KILLACTIVE)};
      // A value that is neither answer, so a page that does not reply cannot pass for one that
      // said 0 or 1.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, -1);
      SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
      return GetWindowLongPtrW(page, DWLP_MSGRESULT);
    };
    EXPECT_EQ(leave(u"abc"), 1);
    EXPECT_EQ(Current(kStackSize), before);
    EXPECT_EQ(leave(u"42"), 0);
    EXPECT_EQ(Current(kStackSize), 42);
    // Clicking OK takes the focus from the box, which is when the bad text is refused, so the box
    // must own the focus first. The stored 42 then goes out with the closing sheet.
    ASSERT_TRUE(pt::FocusControl(combo));
    SetWindowTextW(combo, W(u"abc"));
    ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
    EXPECT_TRUE(pt::ReadPropertySheet(sheetWindow)->ended);
    EXPECT_EQ(Current(kStackSize), 42);
  });
  EXPECT_EQ(sheetResult, 1);
}

// Counts the emptying messages the lists of a page get while subclassed.
struct EmptyingCounter {
  // Shared by both lists, as one procedure serves both windows. A complete refill of a list
  // empties it once, so the count tells how many refills ran.
  static inline INT count = 0;
  static inline WNDPROC previous[2] = {};
  static LRESULT CALLBACK Proc(HWND window, UINT uMessage, WPARAM wParam, LPARAM lParam) {
    if (uMessage == LB_RESETCONTENT || uMessage == CB_RESETCONTENT) ++count;
    // Tells only the sorted combo from everything else, so the procedure fits these two windows; a
    // third one would be passed on to the wrong former procedure.
    const INT i = GetDlgCtrlID(window) == kSourceSorted ? 0 : 1;
    return CallWindowProcW(previous[i], window, uMessage, wParam, lParam);
  }
};

// A page that refuses to be left never went away: its lists keep what they
// show.
TEST_F(ListBoxTest, ARefusedLeaveKeepsWhatTheListsShow) {
  RunPage([&](HWND sheetWindow, HWND page) {
    HWND sorted = GetDlgItem(page, kSourceSorted);
    HWND list = GetDlgItem(page, kSourceList);
    EmptyingCounter::previous[0] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(sorted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EmptyingCounter::Proc)));
    EmptyingCounter::previous[1] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EmptyingCounter::Proc)));
    // A text the edit rules refuse, which is what makes the page turn down the leave message
    // below.
    SetWindowTextW(GetDlgItem(page, kStackCombo), W(u"abc"));
    // Cleared only now, so that only the refused leave itself is counted.
    EmptyingCounter::count = 0;
    NMHDR leave{sheetWindow, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave));
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
    EXPECT_EQ(EmptyingCounter::count, 0) << "a refused leave refilled the lists";
    // A page shown anew fills them afresh.
    SetWindowTextW(GetDlgItem(page, kStackCombo), W(u"42"));
    NMHDR show{sheetWindow, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&show));
    // One emptying for each of the two lists, which also shows that the counter works and that the
    // 0 above was no accident.
    EXPECT_EQ(EmptyingCounter::count, 2);
    SetWindowLongPtrW(sorted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EmptyingCounter::previous[0]));
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EmptyingCounter::previous[1]));
  });
}

// The user's road through the sheet's own OK: a refused text keeps the sheet
// open and writes nothing; the good text typed next is written, and the next
// OK closes the sheet, which answers OK with the sheet confirmed. The boxes
// are filled without the focus, so only the page's own apply road judges.
TEST_F(ListBoxTest, AGoodTextAfterARefusedOkIsWrittenAndTheNextOkCloses) {
  struct Case {
    const char* what;
    const WndInfoEntry* page;
    INT control;
    WORD setting;
    const char16_t* bad;
    const char16_t* good;
    // In the unit of the setting: the margin is typed in whole units and kept in tenths, so "12"
    // is stored as 120.
    INT stored;
    INT checkOfBad;        // what the stack size's commit check answers the bad text
    const char16_t* box;   // the refusal's message, if it has one
  };
  const Case cases[] = {
      {"editable combo, letters", &kListEntry, kStackCombo, kStackSize, u"abc", u"42", 42, 1, nullptr},
      {"number box, letters", &kPageEntry, kStackEdit, kStackSize, u"abc", u"7", 7, 1, nullptr},
      {"number box, refused by its commit check", &kPageEntry, kStackEdit, kStackSize, u"50", u"60", 60,
       PG_EDIT_REFUSED, nullptr},
      {"length box, letters", &kPageEntry, kMarginEdit, kMargin, u"1x", u"12", 120, 1,
       u"Margin must lie between 0.0 and 50.0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state outlives each RunPage, so the confirmation of the case before has to be cleared.
    state.dwConfirmed = 0;
    // Kept outside the body and starting on the failing side: a failed ASSERT leaves only the
    // body, and the checks after RunPage then still report the case.
    bool keptAfterRefusal = false;
    bool closed = false;
    INT storedAfterOk = -1;
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          const INT before = Current(c.setting);
          HWND box = GetDlgItem(page, c.control);
          SetWindowTextW(box, W(c.bad));
          g_checkAnswer = c.checkOfBad;
          // Announced before the click, because the message comes up while the click is being
          // handled and has to be answered for the call to return.
          if (c.box != nullptr) pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(c.box), std::nullopt, std::nullopt});
          ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
          // Back to accepting before the second OK; with the refusal left in place the good text
          // would be turned down too.
          g_checkAnswer = 1;
          keptAfterRefusal = !pt::ReadPropertySheet(sheetWindow)->ended;
          EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "the refusal's message was not shown";
          EXPECT_EQ(Current(c.setting), before);
          EXPECT_EQ(state.dwConfirmed, 0u);
          SetWindowTextW(box, W(c.good));
          ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
          closed = pt::ReadPropertySheet(sheetWindow)->ended;
          // Read inside the body, while the sheet's settings are still at hand, and compared after
          // the sheet has ended.
          storedAfterOk = Current(c.setting);
        },
        c.page);
    EXPECT_TRUE(keptAfterRefusal) << "the refused OK keeps the sheet";
    EXPECT_TRUE(closed) << "the second OK closes the sheet";
    EXPECT_EQ(sheetResult, 1) << "the sheet answers OK";
    EXPECT_EQ(storedAfterOk, c.stored);
    EXPECT_EQ(state.dwConfirmed, 1u);
  }
}

// ---- drawing -----------------------------------------------------------------------

TEST_F(ListBoxTest, EntriesAreDrawnWithTheirStateColoursMarksAndTextOffset) {
  struct Case {
    int dpi;
  };
  for (const Case& c : {Case{96}, Case{144}}) {
    SCOPED_TRACE(c.dpi);
    // The display is changed before the page opens, so that the page is laid out for this
    // resolution.
    pt::SetDisplay(c.dpi, 32);
    RunPage([&](HWND, HWND page) {
      HWND list = GetDlgItem(page, kSourceList);
      const INT selected = static_cast<INT>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      // Any row but the selected one, as that one has the highlight colours.
      const INT plain = selected == 0 ? 1 : 0;
      RECT selectedRect{};
      RECT plainRect{};
      SendMessageW(list, LB_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&selectedRect));
      SendMessageW(list, LB_GETITEMRECT, plain, reinterpret_cast<LPARAM>(&plainRect));
      // Paints what is still pending now, since the checks below read the pixels directly.
      UpdateWindow(page);
      EXPECT_EQ(pt::WindowPixel(list, selectedRect.left + 1, selectedRect.top + 1), GetSysColor(COLOR_HIGHLIGHT));
      EXPECT_EQ(pt::WindowPixel(list, plainRect.left + 1, plainRect.top + 1), GetSysColor(COLOR_WINDOW));
      // The text begins 4 pixels in at 96 DPI; nothing is drawn before it.
      const int textX = plainRect.left + 4 * c.dpi / 96;
      // Scans column by column from the left, so the first hit is the leftmost pixel in the full
      // text colour. It stays -1 if no text was drawn, and the next check fails.
      int firstInk = -1;
      for (int x = plainRect.left; x < plainRect.right && firstInk < 0; ++x)
        for (int y = plainRect.top; y < plainRect.bottom; ++y)
          if (pt::WindowPixel(list, x, y) == GetSysColor(COLOR_WINDOWTEXT)) {
            firstInk = x;
            break;
          }
      EXPECT_GE(firstInk, textX);
      EXPECT_LE(firstInk, textX + 2 * c.dpi / 96);
      // A colour sample: a black outline and the colour inside, then the text at 20.
      HWND colours = GetDlgItem(page, kColourList);
      RECT swatchRect{};
      SendMessageW(colours, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&swatchRect));
      const int middle = (swatchRect.top + swatchRect.bottom) / 2;
      COLORREF swatch = 0;
      ASSERT_TRUE(CTL_GetSwatchColor(1, &swatch, -1));
      // The outline is read on the second entry and the fill on the first, 3 pixels in and so past
      // the outline.
      EXPECT_EQ(pt::WindowPixel(colours, swatchRect.left, middle), RGB(0, 0, 0));
      RECT redRect{};
      SendMessageW(colours, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&redRect));
      const int redMiddle = (redRect.top + redRect.bottom) / 2;
      const COLORREF inside = pt::WindowPixel(colours, redRect.left + 3, redMiddle);
      EXPECT_TRUE(inside == swatch) << std::hex << inside;
      EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath(c.dpi == 96 ? "list_page_96.png" : "list_page_144.png")));
    });
    pt::SetDisplay(96, 32);
  }
}

// Gives the same icon for every entry whatever it is asked, so the column's pixels can be known in
// advance.
INT TrayIconFor(INT, const ChoiceEntry*, LPVOID, LPVOID) {
  return PG_IDI_TRAY_PORTRAIT;
}

// One entry drawn into pixels, case by case: the colours of a disabled
// entry (grey text; a combo's on the button face), the state mark at the
// entry's corner, and the icon column 16 pixels in (with a mark) whose text
// moves 27 pixels on. Distances are at 96 DPI and scale with the display;
// icons keep their 16 pixels. The warning mark 859 is a yellow triangle, yellow
// at (5, 11) beside its exclamation mark; icon 1011 a slate frame from (3, 1).
TEST_F(ListBoxTest, DisabledEntriesMarksAndTheIconColumnByPixels) {
  constexpr COLORREF kWarnYellow = RGB(0xF1, 0xC4, 0x0F);
  constexpr COLORREF kFrame = RGB(0x4A, 0x55, 0x62);
  const ListSpec marks = kMarkSpec;
  const ListSpec column = {PG_LIST_CHOICES, 0, 0, PG_LIST_ICON_COLUMN, nullptr, nullptr, nullptr, &TrayIconFor};
  const ListSpec marksAndColumn = {PG_LIST_CHOICES,      0,       0,       PG_LIST_STATE_ICONS | PG_LIST_ICON_COLUMN,
                                   nullptr,             nullptr, nullptr, &TrayIconFor};
  struct Case {
    const char* name;
    UINT type;
    UINT state;
    const ListSpec* spec;
    bool mark;
    INT back;
    INT text;
    // Built from the parts before the text: 4 plain, 16 + 4 = 20 with a mark, 27 + 4 = 31 with the
    // icon column, 16 + 27 + 4 = 47 with both.
    INT textX;       // at 96 DPI
    INT markY;       // at 96 DPI
    INT columnX;     // at 96 DPI; -1 without the column
  } cases[] = {
      {"disabled list entry", ODT_LISTBOX, ODS_DISABLED, &kPlainSpec, false, COLOR_WINDOW, COLOR_GRAYTEXT, 4, 0, -1},
      {"disabled combo entry", ODT_COMBOBOX, ODS_DISABLED, &kPlainSpec, false, COLOR_BTNFACE, COLOR_GRAYTEXT, 4, 0,
       -1},
      {"selected entry", ODT_LISTBOX, ODS_SELECTED, &kPlainSpec, false, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, 4, 0, -1},
      {"marked entry", ODT_COMBOBOX, 0, &marks, true, COLOR_WINDOW, COLOR_WINDOWTEXT, 20, 0, -1},
      {"icon column", ODT_LISTBOX, 0, &column, false, COLOR_WINDOW, COLOR_WINDOWTEXT, 31, 0, 0},
      {"mark and icon column", ODT_LISTBOX, 0, &marksAndColumn, true, COLOR_WINDOW, COLOR_WINDOWTEXT, 47, 6, 16},
  };
  for (int dpi : {96, 144}) {
    pt::SetDisplay(dpi, 32);
    // MulDiv rounds to the nearest whole number: 20 becomes 30 at 144 DPI, and 1 becomes 2.
    const auto scale = [dpi](INT n) { return MulDiv(n, dpi, 96); };
    RunPage([&](HWND, HWND page) {
      const ChoiceList* papers = PG_GetItemChoiceList(page, ItemOf(kPaperMarks));
      ASSERT_NE(papers, nullptr);
      // A copy owned by the test. The cases draw it again and again, so it is freed only after the
      // last of them.
      LPWSTR text = CTL_CutAtLastReturn(papers->pEntries[0].pszText);
      ASSERT_NE(text, nullptr);
      // LoadIconW gives a shared icon, which must not be destroyed, so there is no clean-up for it
      // below.
      HICON warn = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(PG_ICON_STATE_WARN));
      ASSERT_NE(warn, nullptr);
      HDC screen = GetDC(page);
      HDC dc = CreateCompatibleDC(screen);
      const INT width = 400, height = scale(24);
      // Made from the screen's context and not from dc: a fresh memory context holds a one-pixel
      // monochrome bitmap, and a bitmap compatible with it would have no colours.
      HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
      ReleaseDC(page, screen);
      HGDIOBJ old = SelectObject(dc, bitmap);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi));
        // Filled by hand the way the system would fill it. The control and the item are the paper
        // combo's in every case, so only the type, the state, the specification and the mark
        // differ.
        DRAWITEMSTRUCT draw{};
        draw.CtlType = c.type;
        draw.CtlID = kPaperMarks;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = c.state;
        draw.hwndItem = GetDlgItem(page, kPaperMarks);
        draw.hDC = dc;
        draw.rcItem = RECT{0, 0, width, height};
        PageContext context(page, WM_DRAWITEM);
        ASSERT_TRUE(CTL_DrawOwnerItem(&context.context, ItemOf(kPaperMarks), c.spec, &draw,
                                      c.type == ODT_COMBOBOX ? PG_LIST_MODE_COMBO : PG_LIST_MODE_LIST, nullptr,
                                      text, c.mark ? reinterpret_cast<ULONG_PTR>(warn) : 0));
        // Near the right edge and beyond the end of the text, so the pixel shows the entry's
        // background.
        EXPECT_EQ(GetPixel(dc, width - 2, 1), GetSysColor(c.back));
        // The text's first ink beyond the icons: not before its place, at
        // most two (scaled) pixels after.
        const int iconsEnd = c.columnX >= 0 ? scale(c.columnX) + 16 : (c.mark ? 16 : 0);
        int firstInk = -1;
        for (int x = iconsEnd; x < width && firstInk < 0; ++x)
          for (int y = 0; y < height; ++y)
            if (GetPixel(dc, x, y) == GetSysColor(c.text)) {
              firstInk = x;
              break;
            }
        EXPECT_GE(firstInk, scale(c.textX));
        EXPECT_LE(firstInk, scale(c.textX) + scale(2));
        const INT markY = scale(c.markY);
        // Checked in both directions: the yellow has to be there with a mark and missing without
        // one.
        EXPECT_EQ(GetPixel(dc, 5, markY + 11) == kWarnYellow, c.mark);
        if (c.columnX >= 0) {
          // The icon hangs scale(1) below the entry's top and its frame starts at (3, 1) inside
          // it. At 144 DPI with a mark the pixel is (24 + 3, 2 + 1) = (27, 3).
          EXPECT_EQ(GetPixel(dc, scale(c.columnX) + 3, scale(1) + 1), kFrame);
        } else {
          for (int x = 0; x < scale(c.textX); ++x) EXPECT_NE(GetPixel(dc, x, scale(1) + 1), kFrame) << x;
        }
      }
      // A text longer than its entry stops at the entry's right edge (a
      // combo's arrow button lies there); nothing outside is touched.
      const COLORREF kAround = RGB(0, 200, 200);
      HBRUSH around = CreateSolidBrush(kAround);
      const RECT all{0, 0, width, height};
      // The whole bitmap gets a colour the drawing does not use, so every pixel touched outside
      // the entry can be recognised.
      FillRect(dc, &all, around);
      DeleteObject(around);
      DRAWITEMSTRUCT narrow{};
      narrow.CtlType = ODT_COMBOBOX;
      narrow.CtlID = kPaperMarks;
      narrow.itemAction = ODA_DRAWENTIRE;
      narrow.hwndItem = GetDlgItem(page, kPaperMarks);
      narrow.hDC = dc;
      // A quarter of the width and half the height: 100 by 12 pixels at 96 DPI, with room to the
      // right and below for a spill to show.
      narrow.rcItem = RECT{0, 0, width / 4, height / 2};
      PageContext context(page, WM_DRAWITEM);
      ASSERT_TRUE(CTL_DrawOwnerItem(&context.context, ItemOf(kPaperMarks), &kPlainSpec, &narrow, PG_LIST_MODE_COMBO,
                                    nullptr, W(u"A name far longer than the entry it is drawn in"), 0));
      EXPECT_EQ(GetPixel(dc, width / 4 - 1, 1), GetSysColor(COLOR_WINDOW));
      int outside = 0;
      for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
          if ((x >= width / 4 || y >= height / 2) && GetPixel(dc, x, y) != kAround) ++outside;
      EXPECT_EQ(outside, 0);
      // The bitmap has to leave the context first, since an object still selected into one cannot
      // be deleted.
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
      GlobalFree(text);
    });
  }
  pt::SetDisplay(96, 32);
}

TEST_F(ListBoxTest, ATrayComboDrawsItsEntryInColumns) {
  // Tray 1 holds portrait paper of size 9 and plain media.
  Set(6145, 9);
  Set(6160, 1);
  Set(6175, 1);
  RunPage([&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, kTrayCombo);
    ASSERT_TRUE(pt::PickComboItem(combo, 1));
    UpdateWindow(page);
    // Holds no real rectangle: left carries the paper column and right the name column, so one
    // MapDialogRect call turns both from dialog units into pixels.
    RECT column{PG_TRAY_PAPER_COLUMN_DLU, 0, PG_TRAY_NAME_COLUMN_DLU, 0};
    MapDialogRect(page, &column);
    // With -1 the message answers the height of the selection field and not that of a list entry.
    const int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    ASSERT_GT(field, 4);
    // The tray drawing writes the entry text in the first column, highlighted
    // in the selection field, and stops at the column's edge.
    int ink = 0;
    // Starts 2 pixels in to stay clear of the combo's edge, and stops at the paper column so that
    // the ink found can only be the entry's own text.
    for (int x = 2; x < column.left; ++x)
      for (int y = 2; y < field; ++y)
        if (pt::WindowPixel(combo, x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT)) ++ink;
    EXPECT_GT(ink, 0);
    // Behind it the tray's upright paper icon at the paper column, its paper
    // from 14 pixels on, and its name from the name column on. The field's
    // item rectangle starts at (3, 3), inside the sunken edge and a margin.
    EXPECT_EQ(pt::WindowPixel(combo, column.left + 3 + 1, 3 + 1), RGB(0x4A, 0x55, 0x62));
    const auto inkBetween = [&](int from, int to) {
      int count = 0;
      for (int x = from; x < to; ++x)
        for (int y = 2; y < field; ++y)
          if (pt::WindowPixel(combo, x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT)) ++count;
      return count;
    };
    RECT client{};
    GetClientRect(combo, &client);
    // Starts behind the paper icon and ends at the name column, so neither the icon nor the tray's
    // name can stand in for the paper's text.
    EXPECT_GT(inkBetween(column.left + 14, column.right), 0) << "the paper";
    EXPECT_GT(inkBetween(column.right, client.right), 0) << "the tray's name";
    EXPECT_TRUE(pt::WriteWindowPng(combo, PicturePath("list_tray_combo.png")));
    EXPECT_TRUE(pt::WriteWindowPng(GetDlgItem(page, kRows), PicturePath("list_settings_rows.png")));
    EXPECT_TRUE(pt::WriteWindowPng(GetDlgItem(page, kPaperMarks), PicturePath("list_paper_combo.png")));
  });
}

TEST_F(ListBoxTest, AnEntryLongerThanAnyBufferIsDrawnWhole) {
  RunPage([&](HWND, HWND page) {
    HWND list = GetDlgItem(page, kTonerList);
    std::u16string longText(300, u'W');
    // The text is stored in the list box, and CTL_DrawListEntry is handed only its index, so it
    // has to fetch all 300 characters from there itself.
    const INT at = static_cast<INT>(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(longText.c_str()))));
    ASSERT_GE(at, 0);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = kTonerList;
    draw.itemID = static_cast<UINT>(at);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = list;
    // The entry is drawn straight into the list's own window, so the context has to be given back
    // after the call.
    draw.hDC = GetDC(list);
    SendMessageW(list, LB_GETITEMRECT, at, reinterpret_cast<LPARAM>(&draw.rcItem));
    PageContext context(page, WM_DRAWITEM);
    EXPECT_TRUE(CTL_DrawListEntry(&context.context, ItemOf(kTonerList), &kOnOffSpec, &draw, PG_LIST_MODE_LIST));
    ReleaseDC(list, draw.hDC);
  });
}

}  // namespace list_box_test
