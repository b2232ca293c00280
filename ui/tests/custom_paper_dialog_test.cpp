// The custom paper dialog (window 24) over the default database with a second
// size-range record (limits 100.0-300.0 mm by 148.0-457.0 mm): the list and
// the edits in millimetres and inches, typed and stepped values with their
// warnings, the names, who may change what, what OK stores and what it does
// when it cannot, and that the slots are freed however the dialog ends.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_spooler.h>
#include <platform/testing_storage.h>

#include <optional>
#include <string>
#include <vector>

#include "custom_paper/custom_paper_dialog.h"
#include "pages/device_page.h"
#include "printer_tables_env.h"
#include "stores/margin_store.h"

namespace custom_paper_dialog_test {

using namespace printer_tables_env;

constexpr INT kWindow = 24;
const char16_t kCaption[] = u"Printer Settings";

WText ListRow(HWND dialog, INT row) {
  HWND list = GetDlgItem(dialog, CPAPER_LIST);
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
  if (length < 0) return WText();
  WText text(static_cast<size_t>(length), 0);
  SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

WText Text(HWND dialog, INT id) { return WText(pt::WindowText(GetDlgItem(dialog, id))); }

// Replaces an edit's text the way a user does: select it all, then type.
void Enter(HWND dialog, INT id, const char16_t* text) {
  HWND edit = GetDlgItem(dialog, id);
  ASSERT_TRUE(pt::FocusControl(edit));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  ASSERT_TRUE(pt::TypeText(edit, W(text)));
}

// A warning box of the dialog whose text contains `text`.
pt::ExpectedMessageBox Warning(const char16_t* text) {
  return pt::ExpectedMessageBox{IDOK, W(text), W(kCaption), MB_OK | MB_ICONWARNING};
}

class CustomPaperDialog : public CustomPaperEnv {
 protected:
  void SetUp() override {
    CustomPaperEnv::SetUp();
    pt::SetAdministrator(true);
    // The defaults name every slot after its form; these tests start unnamed.
    for (WORD slot = 0; slot < 20; ++slot) SetName(slot, u"");
  }

  void TearDown() override {
    pt::ProtectRegistryKey("HKLM\\Software", false);
    pt::SetAdministrator(false);
    pt::ClearFailures();
    CustomPaperEnv::TearDown();
  }

  // An inch sheet: the model shows inches to U.S. users, with or without
  // the one-decimal flag.
  void UseInches(bool oneDecimal) {
    state.nMeasureSystem = 1;
    state.adwCapabilities[1] |= 1u << 2;
    if (oneDecimal) state.adwCapabilities[1] |= 1u << 3;
  }

  WText Name(WORD slot, LPVOID printerSettings) {
    return WText(reinterpret_cast<LPCWSTR>(Value(static_cast<WORD>(5929 + slot), printerSettings)));
  }
  void SetName(WORD slot, const char16_t* name) {
    LPCWSTR text = W(name);
    ASSERT_EQ(DMAC_SetValue(static_cast<WORD>(5929 + slot), settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(text) + 1) * static_cast<INT>(sizeof(WCHAR)), &text),
              DMA_OK);
  }

  INT_PTR RunDialog(const std::function<void(HWND dialog)>& act) { return RunWindow(kWindow, act); }
};

TEST_F(CustomPaperDialog, ListEditsAndRangesInMillimetres) {
  AddForm(u"Custom Paper3", 150000, 98000);
  SetName(1, u"Labels");
  RunDialog([&](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessageW(dialog, CPAPER_LIST, LB_GETCOUNT, 0, 0), 20);
    EXPECT_EQ(ListRow(dialog, 0), WText(W(u"Custom Paper1\t210 x 297 mm\t")));
    EXPECT_EQ(ListRow(dialog, 1), WText(W(u"Custom Paper2\t210 x 297 mm\tLabels")));
    EXPECT_EQ(ListRow(dialog, 2), WText(W(u"Custom Paper3\t150 x 98 mm\t")));
    EXPECT_EQ(SendDlgItemMessageW(dialog, CPAPER_LIST, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"210.0")));
    EXPECT_EQ(Text(dialog, CPAPER_LENGTH_EDIT), WText(W(u"297.0")));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_RANGE), WText(W(u"&Width (100.0 to 300.0 mm):")));
    EXPECT_EQ(Text(dialog, CPAPER_LENGTH_RANGE), WText(W(u"&Length (148.0 to 457.0 mm):")));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_UNIT), WText(W(u"mm")));
    EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_MM_RADIO), BST_CHECKED);
    // An unnamed slot: the box clear, the name's fields off.
    EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_NAME_CHECK), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)));
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 1));
    EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_NAME_CHECK), BST_CHECKED);
    EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"Labels")));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)));
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("custom_paper_24_mm.png")));
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 2));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"150.0")));
    EXPECT_EQ(Text(dialog, CPAPER_LENGTH_EDIT), WText(W(u"98.0")));
  });
}

// The list follows the sheet's unit mode; the unit buttons change only the
// edits and the ranges.
TEST_F(CustomPaperDialog, InchSheetsAndTheUnitButtons) {
  struct Case {
    bool oneDecimal;
    const char16_t* row;
    const char16_t* widthRange;
  } cases[] = {
      {false, u"Custom Paper1\t 8.27 x 11.69 in\t", u"&Width (3.94 to 11.81 in):"},
      {true, u"Custom Paper1\t 8.2 x 11.6 in\t", u"&Width (3.90 to 11.80 in):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oneDecimal);
    UseInches(c.oneDecimal);
    RunDialog([&](HWND dialog) {
      EXPECT_EQ(ListRow(dialog, 0), WText(W(c.row)));
      EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_INCH_RADIO), BST_CHECKED);
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"8.27")));
      EXPECT_EQ(Text(dialog, CPAPER_LENGTH_EDIT), WText(W(u"11.69")));
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_RANGE), WText(W(c.widthRange)));
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_UNIT), WText(W(u"in")));
      if (!c.oneDecimal) {
        pt::PumpMessages();
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("custom_paper_24_inch.png")));
      }
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_MM_RADIO));
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"210.0")));
      EXPECT_EQ(Text(dialog, CPAPER_LENGTH_RANGE), WText(W(u"&Length (148.0 to 457.0 mm):")));
      EXPECT_EQ(ListRow(dialog, 0), WText(W(c.row)));
    });
  }
}

// A typed value checked when its edit loses the focus: each refusal shows
// its box once (the range, the pair, the margins), keeps the stored value
// and gives the edit the focus back.
TEST_F(CustomPaperDialog, TypedValuesAreCheckedAsATable) {
  struct Case {
    INT edit;
    const char16_t* typed;
    const char16_t* box;  // null: kept
    const char16_t* row;  // slot 0's row afterwards
  } cases[] = {
      {CPAPER_WIDTH_EDIT, u"310", u"Width must lie between 100.0 and 300.0.", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"99.9", u"Width must lie between 100.0 and 300.0.", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"21a", u"Width must lie between", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"210.25", u"Width must lie between", u"210 x 297"},
      {CPAPER_LENGTH_EDIT, u"460", u"Length must lie between 148.0 and 457.0.", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"297.5", u"width of the custom paper cannot be more than its length", u"210 x 297"},
      {CPAPER_LENGTH_EDIT, u"200", u"length of the custom paper cannot be less than its width", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"110", u"paper margins do not fit", u"210 x 297"},
      {CPAPER_WIDTH_EDIT, u"150.5", nullptr, u"150 x 297"},
      {CPAPER_LENGTH_EDIT, u"210.", nullptr, u"210 x 210"},
  };
  // Slot 0's paper keeps 60 mm margins on every side: 120 mm across.
  const LONG margins[4] = {600, 600, 600, 600};
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(USTORE_SetMargins(hPrinter, 262, margins, set, 2), USTORE_MARGIN_OK);
  ASSERT_EQ(USTORE_SaveMarginSet(hPrinter, set), USTORE_MARGIN_OK);
  USTORE_FreeMarginSet(set);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    RunDialog([&](HWND dialog) {
      Enter(dialog, c.edit, c.typed);
      if (c.box != nullptr) pt::ExpectMessageBox(Warning(c.box));
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, CPAPER_LIST)));
      pt::PumpMessages();
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      EXPECT_EQ(pt::ShownMessageBoxes().size(), c.box != nullptr ? 1u : 0u);
      pt::ResetMessageBoxes();
      EXPECT_EQ(ListRow(dialog, 0), WText(W(u"Custom Paper1\t")) + WText(W(c.row)) + WText(W(u" mm\t")));
      if (c.box != nullptr) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.edit));
        EXPECT_EQ(Text(dialog, c.edit), WText(W(c.edit == CPAPER_WIDTH_EDIT ? u"210.0" : u"297.0")));
      }
    });
  }
}

// The arrows add and subtract one shown unit from any position; the width
// stepped past its maximum stops at a smaller length.
TEST_F(CustomPaperDialog, UpDownsStepByOneShownUnit) {
  AddForm(u"Custom Paper2", 300000, 250000);
  RunDialog([&](HWND dialog) {
    HWND width = GetDlgItem(dialog, CPAPER_WIDTH_UPDOWN);
    HWND length = GetDlgItem(dialog, CPAPER_LENGTH_UPDOWN);
    const std::pair<bool, const char16_t*> steps[] = {
        {true, u"210.1"}, {true, u"210.2"}, {false, u"210.1"}, {false, u"210.0"}, {false, u"209.9"}, {true, u"210.0"},
    };
    for (const auto& [up, shown] : steps) {
      ASSERT_TRUE(pt::PressUpDown(width, up));
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(shown)));
    }
    ASSERT_TRUE(pt::PressUpDown(length, false));
    EXPECT_EQ(Text(dialog, CPAPER_LENGTH_EDIT), WText(W(u"296.9")));
    // Refilled once the arrow is let go.
    EXPECT_EQ(ListRow(dialog, 0), WText(W(u"Custom Paper1\t210 x 296 mm\t")));
    // 300.0 x 250.0: one step up passes the maximum and stops at the length.
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 1));
    ASSERT_TRUE(pt::PressUpDown(width, true));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"250.0")));
    EXPECT_EQ(ListRow(dialog, 1), WText(W(u"Custom Paper2\t250 x 250 mm\t")));
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 0));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_INCH_RADIO));
    ASSERT_TRUE(pt::PressUpDown(width, true));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"8.28")));
  });
}

// A refused step shows its box once and sets the flag: the next refusal
// shows none and clears it. OK's refusal sets it too, so the focus loss
// around its box shows no second one.
TEST_F(CustomPaperDialog, TheMessageShownFlagKeepsASecondBoxAway) {
  AddForm(u"Custom Paper1", 297000, 297000);
  RunDialog([&](HWND dialog) {
    HWND width = GetDlgItem(dialog, CPAPER_WIDTH_UPDOWN);
    pt::ExpectMessageBox(Warning(u"cannot be more than its length"));
    ASSERT_TRUE(pt::PressUpDown(width, true));
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"297.0")));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, CPAPER_WIDTH_EDIT));
    ASSERT_TRUE(pt::PressUpDown(width, true));
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u) << "the flag was set";
    pt::ExpectMessageBox(Warning(u"cannot be more than its length"));
    ASSERT_TRUE(pt::PressUpDown(width, true));
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u) << "the flag was cleared";
    // OK (Enter) with a refused value in the focused edit: one box, and the
    // focus the box takes and gives back checks nothing more.
    Enter(dialog, CPAPER_WIDTH_EDIT, u"500");
    pt::ExpectMessageBox(Warning(u"Width must lie between"));
    ASSERT_TRUE(pt::PressKey(GetDlgItem(dialog, CPAPER_WIDTH_EDIT), VK_RETURN));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"297.0")));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, CPAPER_LIST)));
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 3u);
  });
}

TEST_F(CustomPaperDialog, OkWritesFormsAndSettings) {
  const INT_PTR result = RunDialog([&](HWND dialog) {
    Enter(dialog, CPAPER_WIDTH_EDIT, u"150");
    Enter(dialog, CPAPER_LENGTH_EDIT, u"250.5");
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 3));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)));
    Enter(dialog, CPAPER_NAME_EDIT, u"Labels");
    EXPECT_EQ(ListRow(dialog, 3), WText(W(u"Custom Paper4\t210 x 297 mm\tLabels")));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
    EXPECT_FALSE(IsWindowVisible(dialog));
  });
  EXPECT_EQ(result, CPAPER_OK_BUTTON);
  const auto slot0 = FormSize(u"Custom Paper1");
  ASSERT_TRUE(slot0.has_value());
  EXPECT_EQ(slot0->cx, 150000);
  EXPECT_EQ(slot0->cy, 250500);
  EXPECT_EQ(FormSize(u"Custom Paper20")->cx, 210000);
  std::vector<BYTE> stored = Stored();
  for (LPVOID buffer : {DialogPrinter(), static_cast<LPVOID>(stored.data())}) {
    EXPECT_EQ(Value(5889, buffer), 1500u);
    EXPECT_EQ(Value(5909, buffer), 2505u);
    EXPECT_EQ(Value(5890, buffer), 2100u);
    EXPECT_EQ(Name(3, buffer), WText(W(u"Labels")));
    EXPECT_EQ(Name(0, buffer), WText());
  }
}

// Defaults name every slot after its form and give it A4; Cancel and
// closing store nothing.
TEST_F(CustomPaperDialog, DefaultsCancelAndClose) {
  AddForm(u"Custom Paper1", 150000, 250000);
  for (INT way : {static_cast<INT>(CPAPER_CANCEL_BUTTON), IDCANCEL}) {
    SCOPED_TRACE(way);
    RunDialog([&](HWND dialog) {
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_INCH_RADIO));
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_DEFAULTS_BUTTON));
      // Each slot's name is its form's: the line shows it once.
      EXPECT_EQ(ListRow(dialog, 0), WText(W(u"Custom Paper1\t210 x 297 mm\t")));
      EXPECT_EQ(ListRow(dialog, 19), WText(W(u"Custom Paper20\t210 x 297 mm\t")));
      EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_MM_RADIO), BST_CHECKED);
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"210.0")));
      EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"Custom Paper1")));
      if (way == CPAPER_CANCEL_BUTTON) {
        ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_CANCEL_BUTTON));
      }
    });
    EXPECT_EQ(FormSize(u"Custom Paper1")->cx, 150000);
    EXPECT_FALSE(FormSize(u"Custom Paper2").has_value());
    EXPECT_EQ(Name(0, DialogPrinter()), WText());
    EXPECT_EQ(Value(5889, Stored().data()), 2100u);
  }
}

// A slot's line shows its name once: the form name first, then the size,
// then a name of the user's own. The name's box and field agree: a name the
// user may not edit (outside the Administrators group, or on a sheet he may
// not change) shows ticked with both greyed; an unnamed slot offers the box
// to whoever may change the sheet.
TEST_F(CustomPaperDialog, EachNameShowsOnceAndTheBoxGoesWithItsField) {
  SetName(0, u"Custom Paper1");
  SetName(1, u"Labels");
  struct Row {
    const char16_t* line;
    UINT check;
    bool box;    // the check box enabled
    bool field;  // the name's label and edit enabled
  };
  struct Case {
    bool admin;
    DWORD permission;
    Row rows[3];
  };
  const Case cases[] = {
      {true, 1,
       {{u"Custom Paper1\t210 x 297 mm\t", BST_CHECKED, true, true},
        {u"Custom Paper2\t210 x 297 mm\tLabels", BST_CHECKED, true, true},
        {u"Custom Paper3\t210 x 297 mm\t", BST_UNCHECKED, true, false}}},
      {false, 1,
       {{u"Custom Paper1\t210 x 297 mm\t", BST_CHECKED, false, false},
        {u"Custom Paper2\t210 x 297 mm\tLabels", BST_CHECKED, false, false},
        {u"Custom Paper3\t210 x 297 mm\t", BST_UNCHECKED, true, false}}},
      {true, 0,
       {{u"Custom Paper1\t210 x 297 mm\t", BST_CHECKED, false, false},
        {u"Custom Paper2\t210 x 297 mm\tLabels", BST_CHECKED, false, false},
        {u"Custom Paper3\t210 x 297 mm\t", BST_UNCHECKED, false, false}}},
  };
  const DWORD permission = state.dwPermission;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "admin " << c.admin << ", permission " << c.permission);
    pt::SetAdministrator(c.admin);
    state.dwPermission = c.permission;
    RunDialog([&](HWND dialog) {
      for (INT row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const Row& r = c.rows[row];
        EXPECT_EQ(ListRow(dialog, row), WText(W(r.line)));
        ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), row));
        EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_NAME_CHECK), r.check);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_CHECK)) != FALSE, r.box);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_LABEL)) != FALSE, r.field);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)) != FALSE, r.field);
      }
      if (!c.admin && c.permission != 0) {
        ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 0));
        pt::PumpMessages();
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("custom_paper_24_not_admin.png")));
      }
    });
  }
  state.dwPermission = permission;
}

// The names stand in one column, a clear gap after the widest size: two
// named slots whose sizes read wider and narrower show their names at one
// place, in either unit.
TEST_F(CustomPaperDialog, TheNamesStandInOneColumn) {
  AddForm(u"Custom Paper1", 300000, 457000);
  AddForm(u"Custom Paper2", 100000, 148000);
  SetName(0, u"Labels");
  SetName(1, u"Labels");
  for (bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "millimetres");
    if (inches) UseInches(false);
    RunDialog([&](HWND dialog) {
      HWND list = GetDlgItem(dialog, CPAPER_LIST);
      // No line of the two is selected: both are drawn on the list's white.
      ASSERT_TRUE(pt::PickListItem(list, 5));
      pt::PumpMessages();
      UpdateWindow(dialog);
      HDC dc = GetDC(list);
      HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, previous);
      ReleaseDC(list, dc);
      // Where the last word of a line (the name) starts, and the gap before
      // it: letters stand at most two pixels apart.
      const auto nameAt = [&](INT row, INT* gap) {
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        const COLORREF background = pt::WindowPixel(list, r.right - 2, r.top + 1);
        std::vector<bool> ink;
        for (LONG x = r.left; x < r.right; ++x) {
          bool any = false;
          for (LONG y = r.top; y < r.bottom && !any; ++y) any = pt::WindowPixel(list, x, y) != background;
          ink.push_back(any);
        }
        INT end = static_cast<INT>(ink.size()) - 1;
        while (end >= 0 && !ink[end]) --end;
        INT start = end;
        for (INT blank = 0; start > 0; --start) {
          blank = ink[start - 1] ? 0 : blank + 1;
          if (blank > 2) break;
        }
        start += 2;
        while (start < end && !ink[start]) ++start;
        INT before = start - 1;
        while (before > 0 && !ink[before]) --before;
        *gap = start - before - 1;
        return start;
      };
      INT wideGap = 0;
      INT narrowGap = 0;
      const INT wide = nameAt(0, &wideGap);
      const INT narrow = nameAt(1, &narrowGap);
      EXPECT_EQ(wide, narrow) << "the names stand in one column";
      EXPECT_GE(wideGap, metrics.tmAveCharWidth) << "the name follows the size with a gap";
      EXPECT_GE(narrowGap, metrics.tmAveCharWidth);
    });
  }
}

// A user who cannot write the machine's registry changes names but no sizes.
TEST_F(CustomPaperDialog, WithoutTheMachineRegistrySizesStay) {
  AddForm(u"Custom Paper1", 150000, 250000);
  pt::ProtectRegistryKey("HKLM\\Software", true);
  RunDialog([&](HWND dialog) {
    for (INT id : {CPAPER_WIDTH_EDIT, CPAPER_WIDTH_UPDOWN, CPAPER_LENGTH_EDIT, CPAPER_LENGTH_UPDOWN})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_FALSE(pt::PressUpDown(GetDlgItem(dialog, CPAPER_WIDTH_UPDOWN), true));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
    Enter(dialog, CPAPER_NAME_EDIT, u"Envelopes");
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
    EXPECT_FALSE(IsWindowVisible(dialog));
  });
  EXPECT_EQ(FormSize(u"Custom Paper1")->cx, 150000);
  EXPECT_FALSE(FormSize(u"Custom Paper2").has_value());
  std::vector<BYTE> stored = Stored();
  EXPECT_EQ(Name(0, stored.data()), WText(W(u"Envelopes")));
  EXPECT_EQ(Name(0, DialogPrinter()), WText(W(u"Envelopes")));
}

// A user outside the Administrators group sees the names but cannot edit
// them; browsing the slots keeps every one.
TEST_F(CustomPaperDialog, BrowsingWithoutAdministratorRightsKeepsTheNames) {
  SetName(1, u"Labels");
  SetName(4, u"Cards");
  pt::SetAdministrator(false);
  RunDialog([&](HWND dialog) {
    for (INT row = 0; row < 20; ++row) ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), row));
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 4));
    EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"Cards")));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
  });
  std::vector<BYTE> stored = Stored();
  EXPECT_EQ(Name(1, stored.data()), WText(W(u"Labels")));
  EXPECT_EQ(Name(4, stored.data()), WText(W(u"Cards")));
}

// A name holds 14 ANSI bytes: seven double-byte characters under code page
// 932; an emptied name is accepted.
TEST_F(CustomPaperDialog, NamesHoldFourteenAnsiBytes) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
    Enter(dialog, CPAPER_NAME_EDIT, u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F");
    EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D")));
    EXPECT_EQ(ListRow(dialog, 0),
              WText(W(u"Custom Paper1\t210 x 297 mm\t\u3042\u3044\u3046\u3048\u304A\u304B\u304D")));
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, CPAPER_LIST), 1));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
    Enter(dialog, CPAPER_NAME_EDIT, u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"ABCDEFGHIJKLMN")));
    Enter(dialog, CPAPER_NAME_EDIT, u"\b");
    EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText());
    EXPECT_EQ(ListRow(dialog, 1), WText(W(u"Custom Paper2\t210 x 297 mm\t")));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
  });
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));
  std::vector<BYTE> stored = Stored();
  EXPECT_EQ(Name(0, stored.data()), WText(W(u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D")));
  EXPECT_EQ(Name(1, stored.data()), WText());
}

// A name with a character outside the name rules is refused when the edit
// loses the focus: one box, the typing undone, the name kept from what is
// left and the focus back in the edit.
TEST_F(CustomPaperDialog, ANameOutsideTheRulesIsRefusedAtFocusLoss) {
  RunDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
    Enter(dialog, CPAPER_NAME_EDIT, u"Caf\u00E9");
    pt::ExpectMessageBox(Warning(u"The paper name must have 0 to 14 characters"));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, CPAPER_LIST)));
    pt::PumpMessages();
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, CPAPER_NAME_EDIT));
    const WText kept = Text(dialog, CPAPER_NAME_EDIT);
    EXPECT_EQ(kept.find(TEXT('\u00E9')), WText::npos);
    EXPECT_EQ(ListRow(dialog, 0), WText(W(u"Custom Paper1\t210 x 297 mm\t")) + kept);
    // Validated again on the way to OK: nothing more to say.
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(Name(0, Stored().data()), kept);
  });
}

// OK that cannot store says so once and keeps the dialog with what the user
// typed; a second OK once the fault is gone stores everything, and a slot
// form the printer lost is added again.
TEST_F(CustomPaperDialog, OkThatCannotStoreSaysSoAndStaysOpen) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::function<void()> mend;
  };
  const Case cases[] = {
      {"full access refused", [&] { RefuseFullAccess(true); }, [&] { RefuseFullAccess(false); }},
      {"sizes not stored", [] { pt::FailNthCall("SetPrinterDataW", 1, true); }, [] { pt::ClearFailures(); }},
      {"names not stored", [] { pt::FailNthCall("SetPrinterDataW", 2, true); }, [] { pt::ClearFailures(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddForm(u"Custom Paper1", 150000, 250000);
    RunDialog([&](HWND dialog) {
      Enter(dialog, CPAPER_WIDTH_EDIT, u"160");
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_NAME_CHECK));
      Enter(dialog, CPAPER_NAME_EDIT, u"Labels");
      WText form(W(u"Custom Paper1"));
      ASSERT_TRUE(DeleteFormW(hPrinter, form.data()));
      c.fault();
      pt::ExpectMessageBox(Warning(u"could not be saved"));
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      ASSERT_TRUE(IsWindowVisible(dialog));
      EXPECT_EQ(Text(dialog, CPAPER_WIDTH_EDIT), WText(W(u"160.0")));
      EXPECT_EQ(Text(dialog, CPAPER_NAME_EDIT), WText(W(u"Labels")));
      c.mend();
      ASSERT_TRUE(pt::ClickDlgItem(dialog, CPAPER_OK_BUTTON));
      EXPECT_FALSE(IsWindowVisible(dialog));
    });
    EXPECT_EQ(FormSize(u"Custom Paper1")->cx, 160000);
    std::vector<BYTE> stored = Stored();
    EXPECT_EQ(Value(5889, stored.data()), 1600u);
    EXPECT_EQ(Name(0, stored.data()), WText(W(u"Labels")));
    WText form(W(u"Custom Paper1"));
    ASSERT_TRUE(DeleteFormW(hPrinter, form.data()));
  }
}

// The device page's button 1065 opens the dialog.
TEST_F(CustomPaperDialog, TheDevicePagesButtonOpensIt) {
  static WndInfoEntry page5{5, &DEVP_PageInfo5, nullptr};
  page5.pRecord = PG_GetWindowRecord(5, PG_VARIANT_DEFAULT);
  bool opened = false;
  RunPage(
      [&](HWND, HWND page) {
        pt::ExpectModal(pt::ModalScript{CPAPER_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                          opened = ListRow(dialog, 0).rfind(WText(W(u"Custom Paper1")), 0) == 0;
                                          pt::ClickDlgItem(dialog, CPAPER_CANCEL_BUTTON);
                                        }});
        ASSERT_TRUE(pt::ClickDlgItem(page, DEVP_CUSTOM_PAPER_BUTTON));
        EXPECT_EQ(pt::PendingModals(), 0u);
      },
      &page5);
  EXPECT_TRUE(opened);
  EXPECT_EQ(CPAPER_GetEntries(&state), nullptr);
}

}  // namespace custom_paper_dialog_test
