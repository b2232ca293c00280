// The header-and-footer dialog (window 25) opened from the watermark page
// over the package's model, which lists the six text items and their places
// as the printed page reads them: the list's rows,
// the edit and position group following the list, the second font, the
// style check boxes' preview fonts and the lock for users who may not
// change machine settings. The dialog is painted for a person to look at.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>
#include <platform/testing_storage.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_window_check.h"
#include "page_engine/choice_access.h"
#include "page_engine/item_bindings.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "text_items_env.h"

namespace text_items_dialog_test {

using namespace text_items_env;

class TextItemsDialog : public TextItemsEnv {
 protected:
  // The second font's size and the texts' color come from the model's
  // lists: each combo is enabled, shows the stored choice and writes the
  // choice picked; the dialog is painted as `picture`.
  void ExpectFontCombos(const char* picture) {
    struct Case {
      INT control;
      WORD setting;
      const char16_t* shown;   // what an untouched printer shows
      const char16_t* picked;
      DWORD written;
    };
    const Case cases[] = {
        {TXTD_SIZE, 359, u"10", u"14", 14},
        {TXTD_SIZE, 359, u"10", u"24", 24},
        {TXTD_COLOUR, 373, u"Black", u"Blue", RGB(0, 0, 255)},
        {TXTD_COLOUR, 373, u"Black", u"Dark gray", RGB(128, 128, 128)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.control);
      SCOPED_TRACE(c.setting == 359 ? "size" : "color");
      RunDialog([&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, c.control);
        EXPECT_TRUE(IsWindowEnabled(combo));
        EXPECT_EQ(pt::WindowText(combo), pt::UserText(W(c.shown)));
        if (picture != nullptr) {
          EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(picture)));
          engine_window_check::ExpectSound(dialog, picture);
        }
        const LRESULT entry = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(W(c.picked)));
        ASSERT_NE(entry, CB_ERR);
        ASSERT_TRUE(pt::PickComboItem(combo, static_cast<int>(entry)));
        EXPECT_EQ(DialogNumber(dialog, c.setting), c.written);
        EXPECT_EQ(pt::WindowText(combo), pt::UserText(W(c.picked)));
      });
    }
  }
};

TEST_F(TextItemsDialog, TheSizeAndColorCombosShowAndTakeTheModelsChoices) {
  ExpectFontCombos("text_items_shipped.png");
}

// Every item is listed with its switch and its place; an untouched printer
// shows the model's defaults, and a changed switch or place shows as changed.
TEST_F(TextItemsDialog, TheListShowsEachItemWithItsValueAndPlace) {
  const std::u16string untouched[TXTD_ITEM_COUNT] = {
      u"User name\tOff\tHeader left", u"User and host\tOff\tHeader left",
      u"Document name\tOff\tHeader center", u"Page number\tOff\tFooter center",
      u"Date\tOff\tHeader right", u"Time\tOff\tHeader right"};
  RunDialog([&](HWND dialog) {
    ASSERT_EQ(Rows(dialog), TXTD_ITEM_COUNT);
    for (INT i = 0; i < TXTD_ITEM_COUNT; ++i) EXPECT_EQ(Row(dialog, i), untouched[i]) << i;
  });
  Put(1297, 1);
  Put(353, 0x303);
  RunDialog([&](HWND dialog) {
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("text_items.png")));
    ASSERT_EQ(Rows(dialog), TXTD_ITEM_COUNT);
    EXPECT_EQ(Row(dialog, 0), untouched[0]);
    EXPECT_EQ(Row(dialog, 1), u"User and host\tOn\tHeader left");
    EXPECT_EQ(Row(dialog, 2), u"Document name\tOff\tFooter right");
    EXPECT_EQ(Row(dialog, 3), untouched[3]);
    // The list stands on the first item, whose place is chosen.
    EXPECT_EQ(SendDlgItemMessageW(dialog, TXTD_LIST, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(CheckedPlace(dialog), 0);
    // The captions of the places sit behind 100 blanks.
    const std::u16string caption(pt::WindowText(GetDlgItem(dialog, TXTD_POSITION_FIRST)));
    EXPECT_EQ(caption, std::u16string(TXTD_POSITION_BLANKS, u' ') + u"Header left");
  });
}

// The places show no caption of their own: every row and every column of
// the grid has its label, in line with its buttons.
TEST_F(TextItemsDialog, EveryRowAndColumnOfThePlacesHasItsLabel) {
  RunDialog([&](HWND dialog) {
    auto rectOf = [&](INT id) {
      RECT r{};
      EXPECT_TRUE(GetWindowRect(GetDlgItem(dialog, id), &r)) << id;
      return r;
    };
    struct Column {
      INT label;
      const char16_t* text;
      INT header;  // the column's place in the header row, then in the footer row
      INT footer;
    };
    const Column columns[] = {{TXTD_POSITION_LABEL_LEFT, u"Left", 1603, 1606},
                              {TXTD_POSITION_LABEL_CENTRE, u"Center", 1604, 1607},
                              {TXTD_POSITION_LABEL_RIGHT, u"Right", 1605, 1608}};
    for (const Column& c : columns) {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(pt::WindowText(GetDlgItem(dialog, c.label)), std::u16string(c.text));
      const RECT label = rectOf(c.label);
      for (INT place : {c.header, c.footer}) {
        const RECT button = rectOf(place);
        EXPECT_LE(label.bottom, button.top) << place;
        EXPECT_LT(label.left, button.right) << place;
        EXPECT_GT(label.right, button.left) << place;
      }
    }
    struct Row {
      INT label;
      const char16_t* text;
      INT first;
    };
    const Row rows[] = {{TXTD_POSITION_LABEL_HEADER, u"Header:", 1603}, {TXTD_POSITION_LABEL_FOOTER, u"Footer:", 1606}};
    for (const Row& r : rows) {
      EXPECT_EQ(pt::WindowText(GetDlgItem(dialog, r.label)), std::u16string(r.text));
      const RECT label = rectOf(r.label);
      const RECT button = rectOf(r.first);
      EXPECT_LE(label.right, button.left);
      EXPECT_LT(label.top, button.bottom);
      EXPECT_GT(label.bottom, button.top);
    }
  });
}

TEST_F(TextItemsDialog, HiddenAndDisabledItemsAreLeftOutAndAnEmptyListSaysSo) {
  RunDialog([&](HWND dialog) {
    ControlContext context = DialogContext(dialog);
    const CtrlInfo* list = PG_FindItemByControlId(dialog, TXTD_WINDOW, TXTD_LIST);
    ASSERT_NE(list, nullptr);
    HWND box = GetDlgItem(dialog, TXTD_LIST);
    ASSERT_TRUE(PG_SetSettingState(dialog, 1296, PG_STATE_HIDDEN));
    ASSERT_TRUE(PG_SetSettingState(dialog, 1298, PG_STATE_DISABLED));
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    ASSERT_EQ(PG_FillTextItemList(&context, list, nullptr, PG_LIST_MODE_LIST), 1);
    ASSERT_EQ(Rows(dialog), 4);
    EXPECT_EQ(Row(dialog, 0).substr(0, 13), u"User and host");
    EXPECT_EQ(Row(dialog, 1).substr(0, 11), u"Page number");

    for (WORD id = 1296; id <= 1301; ++id) ASSERT_TRUE(PG_SetSettingState(dialog, id, PG_STATE_HIDDEN));
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    ASSERT_EQ(PG_FillTextItemList(&context, list, nullptr, PG_LIST_MODE_LIST), 1);
    ASSERT_EQ(Rows(dialog), 1);
    EXPECT_EQ(Row(dialog, 0), u"(No settings to show)");
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  });
}

// The value box and the places show the item of the list's row, picked or
// reached by the arrow keys; the six buttons are the places header left to
// footer right, each the place code the printed page reads.
TEST_F(TextItemsDialog, TheValueAndThePlacesFollowTheListsRow) {
  Put(1299, 1);
  Put(354, 0x103);
  // Each row's switch as the value box shows it and its place's button.
  const char16_t* values[TXTD_ITEM_COUNT] = {u"0", u"0", u"0", u"1", u"0", u"0"};
  const INT places[TXTD_ITEM_COUNT] = {0, 0, 1, 3, 2, 2};
  RunDialog([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, TXTD_LIST);
    HWND value = GetDlgItem(dialog, TXTD_EDIT);
    const CtrlInfo* edit = PG_FindItemByControlId(dialog, TXTD_WINDOW, TXTD_EDIT);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CheckedPlace(dialog), 0) << "the first item's place";
    for (INT row : {3, 0, 5, 2, 1, 4}) {
      SCOPED_TRACE(row);
      ASSERT_TRUE(pt::PickListItem(list, row));
      pt::PumpMessages();
      EXPECT_EQ(PG_GetItemBindingIndex(dialog, edit), row);
      EXPECT_EQ(pt::WindowText(value), std::u16string(values[row]));
      EXPECT_EQ(CheckedPlace(dialog), places[row]);
    }
    // The arrow key moves the row: from the fifth item to the fourth.
    ASSERT_TRUE(pt::FocusControl(list));
    ASSERT_TRUE(pt::PressKey(list, VK_UP));
    pt::PumpMessages();
    EXPECT_EQ(PG_GetItemBindingIndex(dialog, edit), 3);
    EXPECT_EQ(pt::WindowText(value), std::u16string(u"1"));
    EXPECT_EQ(CheckedPlace(dialog), 3);
    // A place chosen now belongs to the list's item.
    const DWORD codes[TXTD_ITEM_COUNT] = {0x101, 0x201, 0x301, 0x103, 0x203, 0x303};
    for (INT i = 0; i < TXTD_ITEM_COUNT; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, TXTD_POSITION_FIRST + i));
      EXPECT_EQ(DialogNumber(dialog, 354), codes[i]);
      EXPECT_EQ(CheckedPlace(dialog), i);
    }
    EXPECT_EQ(DialogNumber(dialog, 351), 0x101u);
    ASSERT_TRUE(pt::ClickDlgItem(dialog, TXTD_POSITION_FIRST + 1));
    EXPECT_EQ(Row(dialog, 3), u"Page number\tOn\tHeader center");
    // A double click switches the item.
    ASSERT_TRUE(pt::PickListItem(list, 3, true));
    pt::PumpMessages();
    EXPECT_EQ(DialogNumber(dialog, 1299), 0u);
    EXPECT_EQ(pt::WindowText(value), std::u16string(u"0"));
  });
}

// The dialog says how an item is switched: a note beside the list names
// the double click, and the field under it reads as the switch it is. A
// double click on "Page number" shows it on in its row and the field, and
// writes it; a second one switches it off again.
TEST_F(TextItemsDialog, TheDialogSaysHowAnItemIsSwitchedOnAndTheRowShowsIt) {
  RunDialog([&](HWND dialog) {
    // The statics of the dialog, by text.
    std::vector<std::u16string> statics;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (pt::WindowClass(child) == u"Static" && IsWindowVisible(child)) statics.push_back(pt::WindowText(child));
    const auto shows = [&](const char16_t* text) {
      return std::find(statics.begin(), statics.end(), std::u16string(text)) != statics.end();
    };
    EXPECT_TRUE(shows(u"Double-click an item to switch it on or off."));
    // The field's label comes right before it and names what its number means.
    EXPECT_EQ(pt::WindowText(GetWindow(GetDlgItem(dialog, TXTD_EDIT), GW_HWNDPREV)), u"&On (1) or off (0):");
    EXPECT_FALSE(shows(u"&Value:"));

    HWND list = GetDlgItem(dialog, TXTD_LIST);
    HWND value = GetDlgItem(dialog, TXTD_EDIT);
    constexpr INT kPageNumber = 3;
    ASSERT_EQ(Row(dialog, kPageNumber), u"Page number\tOff\tFooter center");
    ASSERT_TRUE(pt::PickListItem(list, kPageNumber, true));
    pt::PumpMessages();
    EXPECT_EQ(Row(dialog, kPageNumber), u"Page number\tOn\tFooter center");
    EXPECT_EQ(DialogNumber(dialog, 1299), 1u);
    EXPECT_EQ(pt::WindowText(value), u"1");
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("text_items_page_number_on.png")));
    ASSERT_TRUE(pt::PickListItem(list, kPageNumber, true));
    pt::PumpMessages();
    EXPECT_EQ(Row(dialog, kPageNumber), u"Page number\tOff\tFooter center");
    EXPECT_EQ(DialogNumber(dialog, 1299), 0u);
    EXPECT_EQ(pt::WindowText(value), u"0");
  });
}

TEST_F(TextItemsDialog, ASecondFontChoiceWritesTheWholeFont) {
  RunDialog([&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, TXTD_FACE);
    const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    ASSERT_GE(count, 2);
    const std::u16string before = DialogText(dialog, TXTD_SET_FACE);
    INT pick = 0;
    WCHAR face[64] = {};
    for (; pick < count; ++pick) {
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(pick), reinterpret_cast<LPARAM>(face));
      if (before != std::u16string(face)) break;
    }
    ASSERT_LT(pick, count);
    // Marks in the font's other settings show what the choice wrote.
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    ASSERT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
    const BYTE mark = 0x5A;
    for (WORD id = 365; id <= 371; ++id)
      ASSERT_EQ(DMAC_SetValue(id, settings, printer, DMA_TYPE_BYTE, 1, &mark), DMA_OK) << id;
    ASSERT_TRUE(pt::PickComboItem(combo, pick));
    pt::PumpMessages();
    EXPECT_EQ(DialogText(dialog, TXTD_SET_FACE), std::u16string(face));
    for (WORD id = 365; id <= 371; ++id) EXPECT_NE(DialogNumber(dialog, id), mark) << id;
    // The combo shows the new face.
    WCHAR shown[64] = {};
    GetWindowTextW(combo, shown, 64);
    EXPECT_EQ(std::u16string(shown), std::u16string(face));
  });
}

TEST_F(TextItemsDialog, AStoredFaceNoLongerOfferedIsReplacedWhenTheDialogOpens) {
  SetText(TXTD_SET_FACE, u"No Such Face");
  RunDialog([&](HWND dialog) {
    const std::u16string face = DialogText(dialog, TXTD_SET_FACE);
    EXPECT_NE(face, u"No Such Face");
    EXPECT_NE(SendDlgItemMessageW(dialog, TXTD_FACE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(face.c_str())),
              CB_ERR);
  });
}

TEST_F(TextItemsDialog, TheStyleBoxesShowPreviewFontsThatAreDeletedAgain) {
  for (INT icon : {PG_ICON_OFF, PG_ICON_ON, PG_ICON_STATE_STOP, PG_ICON_STATE_WARN})
    LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(icon));
  // The page's first repaint after an OK fills what the process keeps for
  // good; the counts start after it.
  RunDialog([&](HWND dialog) { ASSERT_TRUE(pt::ClickDlgItem(dialog, TXTD_OK)); });
  for (INT button : {static_cast<INT>(TXTD_OK), static_cast<INT>(IDCANCEL)}) {
    SCOPED_TRACE(button);
    const std::size_t before = pt::LiveGdiObjectCount();
    RunDialog([&](HWND dialog) {
      const SheetState* shown = PG_GetSheetState(dialog);
      ASSERT_NE(shown, nullptr);
      ASSERT_NE(shown->ahPreviewFonts[0], nullptr);
      ASSERT_NE(shown->ahPreviewFonts[1], nullptr);
      EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, TXTD_BOLD, WM_GETFONT, 0, 0)),
                shown->ahPreviewFonts[0]);
      EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, TXTD_ITALIC, WM_GETFONT, 0, 0)),
                shown->ahPreviewFonts[1]);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, button));
      EXPECT_EQ(shown->ahPreviewFonts[0], nullptr);
      EXPECT_EQ(shown->ahPreviewFonts[1], nullptr);
    });
    EXPECT_EQ(pt::LiveGdiObjectCount(), before);
  }
}

TEST_F(TextItemsDialog, TheLockFollowsTheSheetTheRegistryAndTheSwitch) {
  struct Case {
    const char* what;
    INT sheetKind;
    bool writable;  // HKEY_LOCAL_MACHINE\SOFTWARE
    DWORD lockSwitch;
    INT expected;
  };
  const Case cases[] = {
      {"device sheet", PG_SHEET_DEVICE, false, 1, PG_LOCK_OFF},
      {"administrator", PG_SHEET_USER_DEFAULT, true, 1, PG_LOCK_FREE},
      {"user, switch on", PG_SHEET_USER_DEFAULT, false, 1, PG_LOCK_ON},
      {"user, switch off", PG_SHEET_USER_DEFAULT, false, 0, PG_LOCK_OFF},
      {"application's sheet skips the write test", PG_SHEET_DOCUMENT, true, 1, PG_LOCK_ON},
      {"application's sheet, switch off", PG_SHEET_DOCUMENT, true, 0, PG_LOCK_OFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.nSheetKind = c.sheetKind;
    Put(TXTD_SET_ADMIN_LOCK, c.lockSwitch);
    pt::ProtectRegistryKey("HKLM\\SOFTWARE", !c.writable);
    RunDialog([&](HWND dialog) {
      ControlContext context = DialogContext(dialog);
      EXPECT_EQ(PG_AdminLockState(&context), c.expected);
      const bool locked = c.expected == PG_LOCK_ON;
      for (INT id : {TXTD_FACE, TXTD_SIZE, TXTD_BOLD, TXTD_ITALIC, TXTD_COLOUR, TXTD_EDIT, TXTD_POSITION_FIRST,
                     TXTD_POSITION_LAST, TXTD_POSITION_LABEL_HEADER, TXTD_POSITION_LABEL_CENTRE}) {
        HWND control = GetDlgItem(dialog, id);
        EXPECT_TRUE(IsWindowVisible(control)) << id;
        if (locked) {
          EXPECT_FALSE(IsWindowEnabled(control)) << id;
        }
      }
      if (locked) {
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("text_items_locked.png")));
        // A double click does not switch the item.
        const DWORD first = DialogNumber(dialog, 1296);
        ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, TXTD_LIST), 0, true));
        pt::PumpMessages();
        EXPECT_EQ(DialogNumber(dialog, 1296), first);
      } else {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, TXTD_BOLD)));
      }
    });
    EXPECT_EQ(pt::SnapshotRegistry().find("WriteCheck"), std::string::npos);
  }
}

TEST_F(TextItemsDialog, UnreadableSettingsLeaveTheDialogUnlocked) {
  state.nSheetKind = PG_SHEET_USER_DEFAULT;
  Put(TXTD_SET_ADMIN_LOCK, 1);
  pt::ProtectRegistryKey("HKLM\\SOFTWARE", true);
  RunDialog([&](HWND dialog) {
    ControlContext context = DialogContext(dialog);
    ASSERT_EQ(PG_AdminLockState(&context), PG_LOCK_ON);
    context.pSettings = nullptr;
    context.pPrinterSettings = nullptr;
    EXPECT_EQ(PG_AdminLockState(&context), PG_LOCK_FREE);
    // Nothing is changed then: a control the lock left enabled stays so.
    EnableWindow(GetDlgItem(dialog, TXTD_BOLD), TRUE);
    EXPECT_FALSE(PG_ApplyAdminLock(&context, GetDlgItem(dialog, TXTD_BOLD)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, TXTD_BOLD)));
  });
}

}  // namespace text_items_dialog_test
