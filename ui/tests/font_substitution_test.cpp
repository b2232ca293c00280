// The font substitution dialog (window 23) over the default database's three
// printer fonts (Courier, CG Times, Univers) and the layer's families plus a
// raster and a TrueType test family: the rows, the choices, restoring the
// model's table, what OK stores in the printer's data and what it does when
// it cannot, and that the dialog's lists are freed however it ends.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>
#include <platform/testing_spooler.h>

#include <optional>
#include <string>

#include "dialogs/font_substitution.h"
#include "printer_tables_env.h"
#include "pages/device_page.h"
#include "stores/font_substitution.h"

namespace font_substitution_test {

using namespace printer_tables_env;

constexpr INT kWindow = 23;
const char16_t kNone[] = u"(Download as soft font)";

// Asks for the length first and sizes the string to it; the terminator that LB_GETTEXT adds lands
// on the string's own. A row that does not exist, such as -1, reports a negative length and gives
// an empty text.
WText ListRow(HWND list, INT row) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
  if (length < 0) return WText();
  WText text(static_cast<size_t>(length), 0);
  SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

// The row of a face, or -1.
INT RowOf(HWND dialog, const char16_t* face) {
  HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
  // The tab closes the face name, so looking for "Courier" cannot match the row of "Courier New".
  const WText prefix = WText(W(face)) + TEXT('\t');
  const INT count = static_cast<INT>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (INT row = 0; row < count; ++row)
    if (ListRow(list, row).rfind(prefix, 0) == 0) return row;
  return -1;
}

// A missing face gives an empty text, which never equals a Row() result because that holds at
// least the tab.
WText RowText(HWND dialog, const char16_t* face) {
  const INT row = RowOf(dialog, face);
  return row < 0 ? WText() : ListRow(GetDlgItem(dialog, FSUB_FACE_LIST), row);
}

WText Row(const char16_t* face, const char16_t* font) { return WText(W(face)) + TEXT('\t') + WText(W(font)); }

INT ComboSelection(HWND dialog) {
  return static_cast<INT>(SendDlgItemMessageW(dialog, FSUB_PRINTER_FONT_COMBO, CB_GETCURSEL, 0, 0));
}

// A table as (face, substitute) pairs.
std::vector<std::pair<WText, WText>> Pairs(LPCWSTR list) {
  std::vector<std::pair<WText, WText>> pairs;
  // The table is a run of zero-terminated strings, face then substitute, closed by an empty face.
  // "Arial", "Univers" and the closing zero give one pair; a null list gives none.
  while (list != nullptr && *list != 0) {
    WText face(list);
    // Steps over the text and its terminator, 6 characters for "Arial".
    list += face.size() + 1;
    WText font(list);
    list += font.size() + 1;
    pairs.emplace_back(face, font);
  }
  return pairs;
}

// Tests share one path: Store writes a starting table to the printer, RunDialog opens the window
// and runs the test's steps inside it, and Stored reads back what the printer holds afterwards.
// The dialog is thus judged both by its rows while open and by the data it leaves.
class FontTable : public TableDialogEnv {
 protected:
  void SetUp() override {
    // Both members are set ahead of the base set-up, so they hold their values when it runs.
    driverTemplates = true;
    databasePath = u"F:\\DEVPAGE.DDD";
    ItemKindsEnv::SetUp();
    pt::AddFontFamily(u"Fixture Raster", RASTER_FONTTYPE);
    pt::AddFontFamily(u"Fixture Sans", TRUETYPE_FONTTYPE);
  }

  void TearDown() override {
    pt::RemoveAddedFontFamilies();
    TableDialogEnv::TearDown();
  }

  // The stored table, read back from the printer's data.
  std::optional<std::vector<std::pair<WText, WText>>> Stored() {
    LPWSTR list = PRND_ReadFontSubstitutionTable(hPrinter);
    // No table at all is kept apart from a table without pairs, which comes back as an empty
    // vector.
    if (list == nullptr) return std::nullopt;
    // Pairs copies the texts, so the block can be freed before returning.
    auto pairs = Pairs(list);
    GlobalFree(list);
    return pairs;
  }

  void Store(const std::vector<std::pair<WText, WText>>& pairs) {
    WText bytes;
    // Terminators are appended as single characters, because appending a "\0" literal as a string
    // would add nothing.
    for (const auto& [face, font] : pairs) {
      bytes += face;
      bytes += TEXT('\0');
      bytes += font;
      bytes += TEXT('\0');
    }
    // The empty face that ends the table; without pairs this zero is the whole content.
    bytes += TEXT('\0');
    ASSERT_TRUE(PRND_WriteFontSubstitutionTable(hPrinter, bytes.c_str()));
  }

  // The dialog's working data hangs on the sheet state, so a null here means it was let go.
  bool WorkCleared() override { return PG_GetFontSubstWork(&state) == nullptr; }

  INT_PTR RunDialog(const std::function<void(HWND dialog)>& act) { return RunWindow(kWindow, act); }
};

TEST_F(FontTable, RowsListTrueTypeFacesWithTheirPrinterFonts) {
  // A substitute that is no printer font of the model shows as none.
  Store({{WText(W(u"Arial")), WText(W(u"Univers"))},
         {WText(W(u"Fixture Sans")), WText(W(u"Gothic"))},
         {WText(W(u"Times New Roman")), WText(W(u"CG Times"))}});
  RunDialog([&](HWND dialog) {
    EXPECT_EQ(RowOf(dialog, u"Fixture Raster"), -1);
    EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", u"Univers"));
    EXPECT_EQ(RowText(dialog, u"Times New Roman"), Row(u"Times New Roman", u"CG Times"));
    EXPECT_EQ(RowText(dialog, u"Fixture Sans"), Row(u"Fixture Sans", kNone));
    EXPECT_EQ(RowText(dialog, u"Courier New"), Row(u"Courier New", kNone));
    HWND combo = GetDlgItem(dialog, FSUB_PRINTER_FONT_COMBO);
    // The entry for none comes first, then the three printer fonts: none 0, Courier 1, CG Times 2,
    // Univers 3. The selection checks in these tests rely on that order.
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_TRUE(IsWindowEnabled(combo));
    HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
    ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Arial")));
    EXPECT_EQ(ComboSelection(dialog), 3);
    ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Fixture Sans")));
    // "Gothic" is stored but is not among the printer fonts, so the selection falls to entry 0.
    EXPECT_EQ(ComboSelection(dialog), 0);
    // Painted whole, in the controls' order: the combo's closed field does
    // not cover the buttons below it.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("font_substitution_23.png")));
  });
}

TEST_F(FontTable, DoubleClicksStepThroughThePrinterFontsAndWrapToNone) {
  Store({{WText(W(u"Arial")), WText(W(u"CG Times"))}});
  RunDialog([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
    // Starting from CG Times at entry 2, the steps go to 3, wrap to 0, then reach 1.
    const char16_t* expected[] = {u"Univers", kNone, u"Courier"};
    for (const char16_t* font : expected) {
      // The row is looked up again on each pass, since changing its text may move it in the list.
      ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Arial"), true));
      EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", font));
      EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), RowOf(dialog, u"Arial"));
    }
    EXPECT_EQ(ComboSelection(dialog), 1);
  });
  // The steps end without pressing OK, so the table from Store must still be there.
  EXPECT_EQ(Stored()->size(), 1u) << "cancel stores nothing";
  EXPECT_EQ(Stored()->at(0).second, WText(W(u"CG Times")));
}

TEST_F(FontTable, ChoosingNoneRemovesTheFacesPairAndOkStoresTheTable) {
  Store({{WText(W(u"Arial")), WText(W(u"Univers"))}, {WText(W(u"Times New Roman")), WText(W(u"CG Times"))}});
  const INT_PTR result = RunDialog([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
    HWND combo = GetDlgItem(dialog, FSUB_PRINTER_FONT_COMBO);
    ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Arial")));
    ASSERT_TRUE(pt::PickComboItem(combo, 0));
    EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", kNone));
    ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Fixture Sans")));
    ASSERT_TRUE(pt::PickComboItem(combo, 1));
    EXPECT_EQ(RowText(dialog, u"Fixture Sans"), Row(u"Fixture Sans", u"Courier"));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_OK_BUTTON));
    // OK hides the dialog at once, although these steps are still running inside it.
    EXPECT_FALSE(IsWindowVisible(dialog));
  });
  EXPECT_EQ(result, FSUB_OK_BUTTON);
  const auto stored = Stored();
  ASSERT_TRUE(stored.has_value());
  // The order matters: the pair left after removing Arial keeps its place and the new face follows
  // it.
  EXPECT_EQ(*stored, (std::vector<std::pair<WText, WText>>{{WText(W(u"Times New Roman")), WText(W(u"CG Times"))},
                                                           {WText(W(u"Fixture Sans")), WText(W(u"Courier"))}}));
}

TEST_F(FontTable, RestoreDefaultsGivesTheModelsTable) {
  Store({{WText(W(u"Arial")), WText(W(u"Courier"))}});
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_DEFAULTS_BUTTON));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FSUB_DEFAULTS_BUTTON));
    // Arial was stored with Courier, so showing Univers proves the stored choice was replaced and
    // not merely completed.
    EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", u"Univers"));
    EXPECT_EQ(RowText(dialog, u"Courier New"), Row(u"Courier New", u"Courier"));
    EXPECT_EQ(RowText(dialog, u"Times New Roman"), Row(u"Times New Roman", u"CG Times"));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_OK_BUTTON));
  });
  LPWSTR model = DDD_BuildFontSubstitutionTable(state.pModelContext);
  ASSERT_NE(model, nullptr);
  // Compared with a table built straight from the model, so the test does not repeat its contents.
  // An absent stored table would not compare equal.
  EXPECT_EQ(Stored(), Pairs(model));
  GlobalFree(model);
}

TEST_F(FontTable, WithoutChangePermissionTheTableOnlyShows) {
  Store({{WText(W(u"Arial")), WText(W(u"Univers"))}});
  // Cleared before the dialog opens, so the controls are already disabled when it first shows.
  state.dwPermission = 0;
  RunDialog([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, FSUB_PRINTER_FONT_COMBO)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, FSUB_DEFAULTS_BUTTON)));
    EXPECT_TRUE(IsWindowEnabled(list));
    // With permission this double click would step Univers on to none; here it may only select the
    // row.
    ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Arial"), true));
    EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", u"Univers"));
    EXPECT_EQ(ComboSelection(dialog), 3);
    // Checked again because selecting a row updates the combo box, which must not enable it.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, FSUB_PRINTER_FONT_COMBO)));
  });
}

TEST_F(FontTable, CancelAndCloseStoreNothing) {
  Store({{WText(W(u"Arial")), WText(W(u"Univers"))}});
  for (INT way : {static_cast<INT>(FSUB_CANCEL_BUTTON), IDCANCEL}) {
    RunDialog([&](HWND dialog) {
      // Changes Arial from Univers to none first, so a table stored by mistake would differ from
      // the original.
      ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, FSUB_FACE_LIST), RowOf(dialog, u"Arial"), true));
      // In the IDCANCEL round the steps return with the dialog still open, and ending it is left
      // to RunWindow.
      if (way == FSUB_CANCEL_BUTTON) {
        ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_CANCEL_BUTTON));
      }
    });
    EXPECT_EQ(Stored(), (std::vector<std::pair<WText, WText>>{{WText(W(u"Arial")), WText(W(u"Univers"))}})) << way;
  }
}

// OK that cannot store the table says so once and keeps the dialog with the
// user's changes; a second OK once the fault is gone stores them.
TEST_F(FontTable, OkThatCannotStoreSaysSoAndStaysOpen) {
  // A way to make storing fail and the way to undo it, run around the first OK.
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::function<void()> mend;
  };
  const Case cases[] = {
      {"full access refused", [&] { RefuseFullAccess(true); }, [&] { RefuseFullAccess(false); }},
      {"write fails", [] { pt::FailNthCall("SetPrinterDataW", 1, true); }, [] { pt::ClearFailures(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the fault, because Store writes through the same printer data.
    Store({{WText(W(u"Arial")), WText(W(u"Univers"))}});
    c.fault();
    RunDialog([&](HWND dialog) {
      HWND list = GetDlgItem(dialog, FSUB_FACE_LIST);
      ASSERT_TRUE(pt::PickListItem(list, RowOf(dialog, u"Arial"), true));
      // Announced before the click, since the box is modal and comes up while the click is still
      // being handled.
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(u"could not be saved"), W(u"Printer Settings"),
                                                  MB_OK | MB_ICONWARNING});
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_OK_BUTTON));
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      ASSERT_TRUE(IsWindowVisible(dialog));
      // The double click moved Univers on to none, and the failed OK must not have undone that.
      EXPECT_EQ(RowText(dialog, u"Arial"), Row(u"Arial", kNone));
      c.mend();
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FSUB_OK_BUTTON));
      EXPECT_FALSE(IsWindowVisible(dialog));
    });
    // The only pair was removed, so a table exists but holds no pairs; a missing table would fail
    // here.
    EXPECT_EQ(Stored(), (std::vector<std::pair<WText, WText>>{}));
  }
}

// The device page's button 1064 opens the dialog.
TEST_F(FontTable, TheDevicePagesButtonOpensIt) {
  static WndInfoEntry page5{5, &DEVP_PageInfo5, nullptr};
  // Looked up on each run, as the static entry is initialised only once.
  page5.pRecord = PG_GetWindowRecord(5, PG_VARIANT_DEFAULT);
  bool opened = false;
  RunPage(
      [&](HWND, HWND page) {
        // Queued before the click, which does not return until the dialog has closed.
        pt::ExpectModal(pt::ModalScript{FSUB_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                          // Finding Arial shows that the dialog opened with its
                                          // face list filled, not just that some window appeared.
                                          opened = RowOf(dialog, u"Arial") >= 0;
                                          pt::ClickDlgItem(dialog, FSUB_CANCEL_BUTTON);
                                        }});
        ASSERT_TRUE(pt::ClickDlgItem(page, DEVP_FONT_TABLE_BUTTON));
        EXPECT_EQ(pt::PendingModals(), 0u);
      },
      &page5);
  EXPECT_TRUE(opened);
  EXPECT_EQ(PG_GetFontSubstWork(&state), nullptr);
}

}  // namespace font_substitution_test
