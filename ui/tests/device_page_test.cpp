// The device settings page (windows 5 and 46) and the account dialog (47)
// in the driver's templates over the default database with the account
// settings added: the fields that follow the account mode and kind, the
// user's own name, the scrambled code, what a user without change
// permission keeps, the dialog's states and the DME check box.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>

#include <optional>
#include <string>

#include "dme_policies.h"
#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "pages/account_dialog.h"
#include "pages/device_page.h"

namespace device_page_test {

using namespace item_kinds_env;

// Capability bits are numbered across 32-bit words, so bit 44 is bit 12 of the second word (44 -
// 32 = 12, mask 0x1000). It belongs in adwCapabilities[1]; in word 0 it would mean capability 12.
constexpr DWORD kBit44 = 1u << (44 - 32);

bool Enabled(HWND window, INT id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
bool Visible(HWND window, INT id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
WText Text(HWND window, INT id) { return pt::WindowText(GetDlgItem(window, id)); }

// Tests fill the fixture's settings buffers with Set and SetText, then open a page with RunPage or
// window 47 with RunAccountDialog. The lambda they pass plays the user while the window is open,
// and Shown, Current and CurrentText read the result through the window or the open sheet.
class DevicePage : public ItemKindsEnv {
 protected:
  // Owned by the fixture. RunAccountDialog creates it and points `sheet` at the same object, so
  // the two have to be dropped together.
  SheetData* dialogData = nullptr;

  // The template choice and the database path are set ahead of the base SetUp so that its work can
  // see them; the user name is set once the base environment stands.
  void SetUp() override {
    driverTemplates = true;
    databasePath = u"F:\\DEVPAGE.DDD";
    ItemKindsEnv::SetUp();
    pt::SetUserName(u"jdoe");
  }

  // The dialog's sheet data was created over `state`, so it is released before the base class
  // takes its environment down.
  void TearDown() override {
    FreeDialog();
    ItemKindsEnv::TearDown();
  }

  // Releases the sheet data before the slot table that was in `state` when the data was created.
  // Null checks let it run with nothing open, which happens at the first RunAccountDialog of a
  // test and in tests that use pages alone.
  void FreeDialog() {
    if (dialogData != nullptr) PG_FreeSheetData(&dialogData);
    sheet = nullptr;
    if (state.pSlotTable != nullptr) PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
  }

  // Writes to the fixture's buffers, not to a sheet that is already open, so tests call it before
  // opening a window. A failed ASSERT leaves this helper but not the calling test, which runs on
  // with the old text.
  void SetText(WORD id, const char16_t* text) {
    LPCWSTR value = W(text);
    // The size is in bytes and counts the terminating zero: "mine" gives (4 + 1) * 2 = 10. For a
    // text the last argument is the address of the pointer, not the pointer itself.
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << id;
  }

  // A text of the open sheet's (or dialog's) current settings.
  WText CurrentText(WORD id) {
    WORD type = 0;
    INT size = 0;
    // A text setting comes back as an address in this integer, which is why it is pointer-sized
    // and cast to a string pointer at the end.
    ULONG_PTR value = 0;
    EXPECT_NE(sheet, nullptr);
    // EXPECT_NE records the failure and carries on, so this return is what keeps a null sheet from
    // being dereferenced below.
    if (sheet == nullptr) return WText();
    EXPECT_EQ(DMAC_GetValue(id, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
              DMA_OK);
    EXPECT_EQ(type, DMA_TYPE_TEXT);
    return WText(reinterpret_cast<LPCWSTR>(value));
  }

  // The setting the item of control `id` shows in `window`.
  WORD Shown(HWND window, INT nWindow, INT id) {
    // The control's item is looked up first, then its current value, whose low 16 bits are the
    // setting id. A control without an item is reported and yields 0 instead of passing null on.
    const CtrlInfo* item = PG_FindItemByControlId(window, nWindow, id);
    EXPECT_NE(item, nullptr) << id;
    return item != nullptr ? static_cast<WORD>(PG_GetItemCurrentValue(window, item) & 0xFFFF) : 0;
  }

  // The page's entry: its descriptor with the catalogue's record.
  const WndInfoEntry* Page(INT nWindow) {
    // RunPage gets a pointer to the entry, so the entries are static and outlive this call. They
    // also outlive the test, hence the record is fetched anew below on each call instead of once.
    static WndInfoEntry page5{5, &DEVP_PageInfo5, nullptr};
    static WndInfoEntry page46{46, &DEVP_PageInfo46, nullptr};
    // Any number but 46 selects the entry of page 5, although the record is looked up by the
    // number given.
    WndInfoEntry& entry = nWindow == 46 ? page46 : page5;
    entry.pRecord = PG_GetWindowRecord(nWindow, PG_VARIANT_DEFAULT);
    return &entry;
  }

  // Window 47 over the test's settings; `act` plays the user, then the
  // dialog is cancelled when still open.
  INT_PTR RunAccountDialog(const std::function<void(HWND dialog)>& act) {
    // Several tests open the dialog in a loop; the previous run's data and slot table go first,
    // since the pointers to them are overwritten below.
    FreeDialog();
    // Window 47 is opened on its own here, without a property sheet, so the slot table is built
    // for a list of this one window.
    const WndInfoEntry* list[] = {PG_GetWindowEntry(47, PG_VARIANT_DEFAULT)};
    state.pSlotTable = PG_CreateSlotTable(list, 1);
    EXPECT_NE(state.pSlotTable, nullptr);
    // The dialog opens over the test's own buffers, which is how values stored with Set and
    // SetText reach its controls.
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    dialogData = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    EXPECT_NE(dialogData, nullptr);
    sheet = dialogData;
    const WindowRecord* record = PG_GetWindowRecord(47, PG_VARIANT_DEFAULT);
    EXPECT_NE(record, nullptr);
    // The script has to be registered before DialogBoxParamW, because that call does not return
    // until the dialog has ended. `act` runs inside it, so the captured references are still
    // valid.
    pt::ExpectModal(pt::ModalScript{ACCT_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                      act(dialog);
                                      // `act` may have closed the dialog itself. If it has not,
                                      // Cancel ends it, as the modal call would otherwise keep
                                      // waiting.
                                      if (IsWindow(dialog) && IsWindowVisible(dialog))
                                        pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                    }});
    const INT_PTR result = DialogBoxParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(record->nTemplate), nullptr,
                                           record->pfnDlgProc, reinterpret_cast<LPARAM>(dialogData));
    // A script still pending would mean that the dialog did not come up and that none of the
    // checks in `act` ran. The sheet data stays allocated after the return, until the next run or
    // TearDown.
    EXPECT_EQ(pt::PendingModals(), 0u);
    return result;
  }
};

// The kinds of the fixture's combo 1061, in list order.
constexpr INT kKindIndex[8] = {0, -1, -1, -1, 1, -1, 2, 3};

// Checks the mapping from control to setting three ways: by picking the mode on page 5, by opening
// the dialog afresh in either mode, and by changing the mode under an open dialog.
TEST_F(DevicePage, SwitchingTheModeMovesEveryModeFieldToItsMode1Setting) {
  // With kind 7 in both modes the name and code fields have settings of their own to show. Kind 0
  // would put the user's own name there, or nothing, depending on the model.
  Set(DEVP_SET_KIND_0, 7);
  Set(DEVP_SET_KIND_1, 7);
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("device_page_5.png")));
        EXPECT_EQ(Shown(page, 5, DEVP_KIND_COMBO), DEVP_SET_KIND_0);
        EXPECT_EQ(Shown(page, 5, DEVP_NAME_EDIT), DEVP_SET_NAME_0);
        EXPECT_EQ(Shown(page, 5, DEVP_CODE_EDIT), DEVP_SET_CODE_0);
        // Picking the entry goes through the page's own handling, so the three checks after it
        // also show that the controls were rebound without reopening the page.
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, DEVP_MODE_COMBO), 1));
        EXPECT_EQ(Current(DEVP_SET_MODE), 1);
        EXPECT_EQ(Shown(page, 5, DEVP_KIND_COMBO), DEVP_SET_KIND_1);
        EXPECT_EQ(Shown(page, 5, DEVP_NAME_EDIT), DEVP_SET_NAME_1);
        EXPECT_EQ(Shown(page, 5, DEVP_CODE_EDIT), DEVP_SET_CODE_1);
      },
      Page(5));
  // Every mode field of the account dialog, mode 0 and then mode 1.
  struct Row {
    INT control;
    WORD mode0;
    WORD mode1;
  };
  // The two popup controls share one setting per mode (5164 or 5165), while the other rows have a
  // pair of their own.
  const Row rows[] = {{ACCT_POPUP_FIRST, 5164, 5165}, {ACCT_POPUP_SECOND, 5164, 5165}, {DEVP_KIND_COMBO, 5127, 5178},
                      {ACCT_TEXT_EDIT, 5166, 5167},   {ACCT_FIELD_FIRST, 5179, 5180},  {ACCT_FIELD_SECOND, 5181, 5182},
                      {ACCT_CHECK_FIRST, 5168, 5169}, {ACCT_CHECK_SECOND, 5170, 5171}, {ACCT_CHECK_THIRD, 5172, 5173}};
  // The dialog is opened anew for either mode, so this covers the mapping chosen at opening; the
  // live change comes after it.
  for (DWORD mode : {0u, 1u}) {
    Set(DEVP_SET_MODE, mode);
    RunAccountDialog([&](HWND dialog) {
      for (const Row& row : rows)
        EXPECT_EQ(Shown(dialog, 47, row.control), mode == 0 ? row.mode0 : row.mode1) << row.control;
    });
  }
  // And across a live switch: the open dialog's mode changes (as a rule or
  // a reset would change it) and the next refresh that names it moves every
  // field.
  Set(DEVP_SET_MODE, 0);
  RunAccountDialog([&](HWND dialog) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // Read for its type and size rather than its value: the write below hands both back, so the
    // test need not know how the mode is stored.
    ASSERT_EQ(DMAC_GetValue(DEVP_SET_MODE, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size,
                            &value),
              DMA_OK);
    const DWORD one = 1;
    // Writing straight into the open sheet's settings sends no notice to the dialog. The "before"
    // checks rely on that: the controls still show their mode 0 settings although the mode is
    // already 1.
    ASSERT_EQ(DMAC_SetValue(DEVP_SET_MODE, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &one),
              DMA_OK);
    for (const Row& row : rows) EXPECT_EQ(Shown(dialog, 47, row.control), row.mode0) << "before: " << row.control;
    WindowContext refresh(dialog, 47, PG_MSG_REFRESH, PG_TYPE_DIALOG);
    // A list of setting ids closed by 0. It names the mode alone, so the controls can move only
    // because they depend on it, not because their own settings are listed.
    const WORD changed[] = {DEVP_SET_MODE, 0};
    EXPECT_TRUE(PG_RefreshWindowItems(&refresh.context, changed));
    for (const Row& row : rows) EXPECT_EQ(Shown(dialog, 47, row.control), row.mode1) << "after: " << row.control;
  });
}

// Each case opens page 5 with one mix of mode, kind and capabilities, then checks which settings
// the name and code fields are bound to and whether fields and labels show.
TEST_F(DevicePage, TheNameAndCodeTablesByModeKindAndModel) {
  struct Case {
    DWORD mode;
    DWORD kind;
    DWORD capabilities;  // first word
    WORD name;
    WORD code;
    bool shown;
  };
  constexpr DWORD kUser = DEVP_CAP_USER_NAME;
  constexpr DWORD kScrambled = DEVP_CAP_SCRAMBLED_CODE;
  // The setting id a control is bound to when the current kind gives it nothing to show.
  constexpr WORD kNone = DEVP_SET_PLACEHOLDER;
  // The mode and the scrambling capability pick the code setting: mode 0 takes 5152 or, scrambled,
  // 5160; mode 1 takes 5148 or 5161. So {1, 0, kUser | kScrambled} shows the user's own name next
  // to code 5161. Kinds 4 and 6 have neither field.
  const Case cases[] = {
      {0, 0, kUser, DEVP_SET_USER_NAME, 5152, true},
      {1, 0, kUser, DEVP_SET_USER_NAME, 5148, true},
      {0, 0, 0, kNone, kNone, false},  // the user's name needs the model's leave
      {0, 7, 0, 5121, 5152, true},
      {1, 7, 0, 5150, 5148, true},
      {0, 7, kScrambled, 5121, 5160, true},
      {1, 7, kScrambled, 5150, 5161, true},
      {1, 0, kUser | kScrambled, DEVP_SET_USER_NAME, 5161, true},
      {0, 4, kUser, kNone, kNone, false},
      {1, 6, kUser, kNone, kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", kind " << c.kind << ", capabilities 0x" << std::hex
                                    << c.capabilities);
    // The capability word is replaced, not added to, so nothing carries over from the case before.
    // It has to be in place when RunPage opens the page.
    state.adwCapabilities[0] = c.capabilities;
    Set(DEVP_SET_MODE, c.mode);
    // The kind has one setting per mode, and the page follows the one of the current mode; the
    // other keeps what an earlier case left there.
    Set(c.mode == 0 ? DEVP_SET_KIND_0 : DEVP_SET_KIND_1, c.kind);
    Set(DEVP_SET_ACCOUNT, 1);
    // These 26 characters give a cut something to work on, so a truncation question raised for
    // kind 4 in mode 0 would show in the message box check at the end.
    SetText(DEVP_SET_NAME_0, u"Alice Long Name 0123456789");
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_EQ(Shown(page, 5, DEVP_NAME_EDIT), c.name);
          EXPECT_EQ(Shown(page, 5, DEVP_CODE_EDIT), c.code);
          for (INT id : {DEVP_NAME_EDIT, DEVP_CODE_EDIT}) EXPECT_EQ(Visible(page, id), c.shown) << id;
          // A label without a setting shows nothing.
          for (INT id : {DEVP_NAME_LABEL, DEVP_CODE_LABEL})
            EXPECT_EQ(Visible(page, id) && !Text(page, id).empty(), c.shown) << id;
          // The name comes from the system user set in SetUp, so the field has to be read-only.
          if (c.name == DEVP_SET_USER_NAME) {
            EXPECT_EQ(Text(page, DEVP_NAME_EDIT), W(u"jdoe"));
            EXPECT_NE(GetWindowLongPtrW(GetDlgItem(page, DEVP_NAME_EDIT), GWL_STYLE) & ES_READONLY, 0);
          }
          if (c.code == 5160 || c.code == 5161) {
            // Typed and committed: stored scrambled, shown plain.
            HWND code = GetDlgItem(page, DEVP_CODE_EDIT);
            // Selecting the whole text first makes the typing replace it. Moving the focus to the
            // mode combo is what commits the edit, and pumping the messages lets the commit finish
            // before the setting is read.
            ASSERT_TRUE(pt::FocusControl(code));
            SendMessageW(code, EM_SETSEL, 0, -1);
            ASSERT_TRUE(pt::TypeText(code, W(u"4711")));
            ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, DEVP_MODE_COMBO)));
            pt::PumpMessages();
            const WText stored = CurrentText(c.code);
            // The scrambled form itself is not fixed here. It must differ from the typed text and
            // decode back to it, while the field goes on showing 4711.
            EXPECT_NE(stored, W(u"4711"));
            LPWSTR plain = nullptr;
            ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, stored.c_str(), &plain));
            EXPECT_EQ(WText(plain), W(u"4711"));
            // The decoder's result is global memory that the caller has to release.
            GlobalFree(plain);
            EXPECT_EQ(Text(page, DEVP_CODE_EDIT), W(u"4711"));
          }
        },
        Page(5));
  }
  // No truncation question came up for the kinds 4 and 6 (TearDown checks
  // that no scripted box is left, and none was scripted).
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

// Kind 0 with the user name capability shows the system user's name. It is checked against the
// field's rules and cut to the field's size in bytes of the ANSI code page, not in characters.
TEST_F(DevicePage, TheUsersOwnNameIsShownReadOnlyCheckedAndCutByBytes) {
  struct Case {
    const char16_t* user;
    UINT codePage;
    const char16_t* shown;
  };
  // 17 double-byte characters are 34 bytes; the field takes 32.
  const std::u16string longName(17, u'\u3042');
  // 16 characters of two bytes fill the 32 bytes exactly; a 17th would need 34.
  const std::u16string cut(16, u'\u3042');
  // A refused letter replaces the whole name by "UnknownUser" instead of being dropped from it.
  // The pointers into longName and cut hold because both strings live to the end of the test.
  const Case cases[] = {
      {u"jdoe", 1252, u"jdoe"},
      {u"j\u00e9r\u00f4me", 1252, u"UnknownUser"},  // letters the field's rules refuse
      {longName.c_str(), 932, cut.c_str()},
  };
  state.adwCapabilities[0] = DEVP_CAP_USER_NAME;
  Set(DEVP_SET_KIND_0, 0);
  Set(DEVP_SET_ACCOUNT, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    // The user and the code page are set before the page opens, so that the name it shows is made
    // from both.
    pt::SetUserName(c.user);
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_EQ(Text(page, DEVP_NAME_EDIT), W(c.shown));
          // The field is locked by its read-only style and not by being disabled, so both are
          // checked.
          EXPECT_TRUE(Enabled(page, DEVP_NAME_EDIT));
          EXPECT_NE(GetWindowLongPtrW(GetDlgItem(page, DEVP_NAME_EDIT), GWL_STYLE) & ES_READONLY, 0);
        },
        Page(5));
    // Back to the single-byte code page, on which the helper check after the loop also depends:
    // there, 8 bytes are 8 characters.
    pt::SetAnsiCodePage(1252);
  }
  // The same text straight from the helper, also without rules.
  LPWSTR text = nullptr;
  pt::SetUserName(u"averyveryverylongusername");
  // The limit of 8 does not count the terminating zero, as all 8 characters of "averyver" are
  // kept. Null stands for no rules, and the text returned is the caller's to free.
  ASSERT_TRUE(PG_UserNameText(8, nullptr, &text));
  EXPECT_EQ(WText(text), W(u"averyver"));
  GlobalFree(text);
}

// The rules are applied when the field loses the focus. The refusal shows one message box, then
// both the stored setting and the visible text return to the last accepted name.
TEST_F(DevicePage, ATypedNameTheFieldsRulesRefuseIsUndone) {
  Set(DEVP_SET_KIND_0, 7);
  Set(DEVP_SET_ACCOUNT, 1);
  SetText(DEVP_SET_NAME_0, u"alice");
  // Whatever its text, caption and flags, the box is answered with OK. It is scripted before the
  // page opens because it comes up in the middle of the focus change.
  pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, std::nullopt, std::nullopt, std::nullopt});
  RunPage(
      [&](HWND, HWND page) {
        HWND name = GetDlgItem(page, DEVP_NAME_EDIT);
        ASSERT_TRUE(pt::FocusControl(name));
        SendMessageW(name, EM_SETSEL, 0, -1);
        // The middle letter lies outside ASCII and is one the field's rules refuse.
        ASSERT_TRUE(pt::TypeText(name, W(u"b\u00f6b")));
        ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, DEVP_MODE_COMBO)));
        pt::PumpMessages();
        EXPECT_EQ(CurrentText(DEVP_SET_NAME_0), W(u"alice"));
        EXPECT_EQ(Text(page, DEVP_NAME_EDIT), W(u"alice"));
      },
      Page(5));
}

// Calls the truncation question directly, with a context built by hand, so that its return value
// can be checked for each answer.
TEST_F(DevicePage, TheTruncationQuestionCutsOrRestoresTheKind) {
  struct Case {
    int answer;
    WORD setting;  // the mode: no text to cut
    INT expected;
  };
  // The results tell the cases apart: 3 when OK cut the text, 0 when Cancel put the kind back, 1
  // when OK was given for a setting without text. The box is scripted, and so expected, in the
  // third case too.
  const Case cases[] = {{IDOK, DEVP_SET_NAME_0, 3}, {IDCANCEL, DEVP_SET_NAME_0, 0}, {IDOK, DEVP_SET_MODE, 1}};
  Set(DEVP_SET_KIND_0, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Stored again for each case, 16 characters long, so a cut made earlier cannot shorten it.
    SetText(DEVP_SET_NAME_0, u"abcdefghijklmnop");
    RunPage(
        [&](HWND, HWND page) {
          // The page opened with kind 7 kept as its scratch value; the user
          // then picked another kind.
          ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, DEVP_KIND_COMBO), kKindIndex[4]));
          // Confirms that the pick reached the settings; otherwise the return to kind 7 after
          // Cancel would prove nothing.
          EXPECT_EQ(Current(DEVP_SET_KIND_0), 4);
          pt::ExpectMessageBox(pt::ExpectedMessageBox{c.answer, WText(W(u"Prefix A")), WText(W(u"Printer Settings")),
                                                      static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION)});
          ControlContext context{};
          // Stands in for the context the page would make on a command from the control, with the
          // sheet as the page's parent.
          ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 5, WM_COMMAND, PG_TYPE_PAGE));
          const CtrlInfo* name = PG_FindItemByControlId(page, 5, DEVP_NAME_EDIT);
          EXPECT_EQ(PG_ConfirmNameTruncation(&context, c.setting, 7, name), c.expected);
          // The context is the test's own, so a buffer attached to it is released here.
          if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
          if (c.expected == 3) {
            // OK leaves the first 7 of the 16 characters.
            EXPECT_EQ(CurrentText(DEVP_SET_NAME_0), W(u"abcdefg"));
          }
          // Cancel has to undo the pick in the setting and in the combo's text alike, and leave
          // the name whole.
          if (c.answer == IDCANCEL) {
            EXPECT_EQ(Current(DEVP_SET_KIND_0), 7);
            EXPECT_EQ(Text(page, DEVP_KIND_COMBO), W(u"Account"));
            EXPECT_EQ(CurrentText(DEVP_SET_NAME_0), W(u"abcdefghijklmnop"));
          }
        },
        Page(5));
  }
}

// A user without permission may not touch the mode 0 values, while those of mode 1 are the user's
// own. The Defaults button has to respect the same line.
TEST_F(DevicePage, WithoutChangePermissionOnlyTheMode1FieldsStayEditable) {
  state.dwPermission = 0;
  Set(DEVP_SET_ACCOUNT, 1);
  Set(DEVP_SET_KIND_0, 7);
  Set(DEVP_SET_KIND_1, 7);
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("device_page_5_no_permission.png")));
        // The page is in mode 0 here, so the kind, name and code are disabled together with their
        // labels, although kind 7 would give them settings.
        for (INT id : {DEVP_KIND_COMBO, DEVP_KIND_LABEL, DEVP_NAME_EDIT, DEVP_NAME_LABEL, DEVP_CODE_EDIT,
                       DEVP_CODE_LABEL})
          EXPECT_FALSE(Enabled(page, id)) << id;
      },
      Page(5));
  Set(DEVP_SET_MODE, 1);
  // Mode 0 gets values unlike the defaults, so that a reset reaching too far would show. The mode
  // 1 kind is still 7 from above and gives its reset something to change.
  Set(DEVP_SET_KIND_0, 4);
  SetText(DEVP_SET_NAME_0, u"admin");
  SetText(DEVP_SET_NAME_1, u"mine");
  SetText(DEVP_SET_CODE_1, u"1234");
  SetText(DEVP_SET_CODE_0, u"9999");
  RunPage(
      [&](HWND, HWND page) {
        EXPECT_TRUE(Enabled(page, DEVP_CODE_EDIT));
        EXPECT_TRUE(Enabled(page, DEVP_CODE_LABEL));
        ASSERT_TRUE(pt::ClickDlgItem(page, DEVP_DEFAULTS_BUTTON));
        // The reset refreshes the page's controls, yet the focus has to remain on the button just
        // clicked.
        EXPECT_EQ(GetFocus(), GetDlgItem(page, DEVP_DEFAULTS_BUTTON));
        // The user's own settings are back at their defaults ...
        EXPECT_EQ(Current(DEVP_SET_KIND_1), 0);
        EXPECT_EQ(CurrentText(DEVP_SET_NAME_1), W(u""));
        EXPECT_EQ(CurrentText(DEVP_SET_CODE_1), W(u""));
        // ... and the administrator's are as they were.
        EXPECT_EQ(Current(DEVP_SET_MODE), 1);
        EXPECT_EQ(Current(DEVP_SET_KIND_0), 4);
        EXPECT_EQ(CurrentText(DEVP_SET_NAME_0), W(u"admin"));
        EXPECT_EQ(CurrentText(DEVP_SET_CODE_0), W(u"9999"));
      },
      Page(5));
  // With permission the whole page goes back.
  state.dwPermission = 1;
  // The same click now takes the mode from 1 to 0 and the mode 0 kind from 4 to 0, two values that
  // survived it above.
  RunPage(
      [&](HWND, HWND page) {
        ASSERT_TRUE(pt::ClickDlgItem(page, DEVP_DEFAULTS_BUTTON));
        EXPECT_EQ(Current(DEVP_SET_MODE), 0);
        EXPECT_EQ(Current(DEVP_SET_KIND_0), 0);
      },
      Page(5));
}

// On window 46 the account settings sit behind a button. Its state follows the account setting,
// the popup setting and the user information state together.
TEST_F(DevicePage, Window46OpensTheAccountDialogOnlyWhenAllowed) {
  state.adwCapabilities[0] = DEVP_CAP_ACCOUNT_DIALOG;
  struct Case {
    DWORD account;  // 3484
    DWORD popup;    // 3479
    INT probe;
    bool enabled;
  };
  // Without the account the button is off. With it, the state counts only while popups are
  // enabled: {1, 0, 1} is enabled in spite of state 1, {1, 1, 1} is not.
  const Case cases[] = {{0, 0, 0, false}, {1, 0, 1, true}, {1, 1, 0, true}, {1, 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.account << c.popup << c.probe);
    Set(DEVP_SET_ACCOUNT, c.account);
    Set(DEVP_SET_POPUP_ENABLE, c.popup);
    state.nUserInfoState = c.probe;
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          // Of the four cases this holds for {1, 0, 1} alone, so the picture is written once.
          if (c.enabled && c.popup == 0) {
            EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("device_page_46.png")));
          }
          // The name field belongs to page 5; finding none here shows that the template of window
          // 46 was used.
          EXPECT_EQ(GetDlgItem(page, DEVP_NAME_EDIT), nullptr);
          EXPECT_EQ(Enabled(page, DEVP_ACCOUNT_BUTTON), c.enabled);
        },
        Page(46));
  }
}

// Walks the dialog through its enabling rules: mode 1 and mode 0 without permission, the second
// free field's dependence on the first, and the capability that removes both.
TEST_F(DevicePage, TheAccountDialogsStates) {
  state.adwCapabilities[0] = DEVP_CAP_ACCOUNT_DIALOG;
  Set(DEVP_SET_ACCOUNT, 1);
  // The popup choice of mode 1 decides the fields' states of a user without
  // change permission.
  state.dwPermission = 0;
  Set(DEVP_SET_MODE, 1);
  Set(DEVP_SET_KIND_1, 7);
  // The two groups swap: without the popup the entry fields are open and the check boxes closed,
  // with it the other way round.
  for (DWORD popup : {0u, 1u}) {
    SCOPED_TRACE(popup);
    Set(DEVP_SET_POPUP_1, popup);
    // The first free field is filled, so with the popup on, the second cannot be disabled merely
    // because the first is empty.
    SetText(DEVP_SET_FIELD_FIRST_1, u"Apollo");
    RunAccountDialog([&](HWND dialog) {
      for (INT id : {DEVP_KIND_COMBO, DEVP_CODE_EDIT, ACCT_TEXT_EDIT, ACCT_FIELD_FIRST})
        EXPECT_EQ(Enabled(dialog, id), popup == 0) << id;
      for (INT id : {ACCT_CHECK_FIRST, ACCT_CHECK_SECOND, ACCT_CHECK_THIRD})
        EXPECT_EQ(Enabled(dialog, id), popup != 0) << id;
      if (popup != 0) {
        EXPECT_FALSE(Enabled(dialog, ACCT_FIELD_SECOND));
      }
    });
  }
  // Mode 0 without permission: every field and button of the dialog.
  Set(DEVP_SET_MODE, 0);
  // Cancel is left out of the list: RunAccountDialog closes the dialog with it.
  RunAccountDialog([&](HWND dialog) {
    for (INT id : {DEVP_KIND_COMBO, DEVP_NAME_EDIT, DEVP_CODE_EDIT, ACCT_TEXT_EDIT, ACCT_FIELD_FIRST,
                   ACCT_FIELD_SECOND, ACCT_CHECK_FIRST, ACCT_CHECK_SECOND, ACCT_CHECK_THIRD, ACCT_POPUP_FIRST,
                   ACCT_POPUP_SECOND, ACCT_DEFAULTS_BUTTON, ACCT_OK_BUTTON})
      EXPECT_FALSE(Enabled(dialog, id)) << id;
  });
  // With permission: clearing the first free field empties the second.
  state.dwPermission = 1;
  Set(DEVP_SET_KIND_0, 7);
  SetText(DEVP_SET_FIELD_FIRST_0, u"Apollo");
  SetText(DEVP_SET_FIELD_SECOND_0, u"A-11");
  RunAccountDialog([&](HWND dialog) {
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("account_dialog_47.png")));
    // Enabled because the first field holds a text; this is the state the deletion below has to
    // change.
    EXPECT_TRUE(Enabled(dialog, ACCT_FIELD_SECOND));
    HWND first = GetDlgItem(dialog, ACCT_FIELD_FIRST);
    ASSERT_TRUE(pt::FocusControl(first));
    SendMessageW(first, EM_SETSEL, 0, -1);
    // Deletes the selected text; the change is committed when the focus moves on to the text
    // field.
    ASSERT_TRUE(pt::PressKey(first, VK_DELETE));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, ACCT_TEXT_EDIT)));
    pt::PumpMessages();
    EXPECT_EQ(CurrentText(DEVP_SET_FIELD_FIRST_0), W(u""));
    // The user did not touch this field. Its "A-11" goes because it may not stand without the
    // first field's text.
    EXPECT_EQ(CurrentText(DEVP_SET_FIELD_SECOND_0), W(u""));
    EXPECT_FALSE(Enabled(dialog, ACCT_FIELD_SECOND));
  });
  // Capability bit 44: no free fields.
  state.adwCapabilities[1] |= kBit44;
  RunAccountDialog([&](HWND dialog) {
    for (INT id : {ACCT_FIELD_GROUP, ACCT_FIELD_FIRST, ACCT_FIELD_SECOND}) {
      EXPECT_FALSE(Visible(dialog, id)) << id;
    }
    // The settings of both modes have to be hidden, 5179 and 5181 for mode 0 as well as 5180 and
    // 5182 for mode 1, although the dialog is in mode 0.
    for (WORD setting : {5179, 5180, 5181, 5182}) {
      WORD code = 0;
      EXPECT_TRUE(PG_GetSettingState(dialog, setting, &code, nullptr));
      EXPECT_EQ(code, PG_STATE_HIDDEN) << setting;
    }
  });
}

// With kind 7 a name is required, unless the popup setting has it asked for later. Validation is
// then expected to pass in silence.
TEST_F(DevicePage, AnEmptyNameIsRefusedOnValidationWhenTheAccountIsNotAskedFor) {
  state.adwCapabilities[0] = DEVP_CAP_ACCOUNT_DIALOG;
  Set(DEVP_SET_ACCOUNT, 1);
  Set(DEVP_SET_KIND_0, 7);
  SetText(DEVP_SET_NAME_0, u"");
  for (DWORD popup : {0u, 1u}) {
    SCOPED_TRACE(popup);
    Set(DEVP_SET_POPUP_0, popup);
    // The box is scripted for popup 0 alone. With popup 1 none comes up, and a leftover script
    // would fail the check in TearDown.
    if (popup == 0)
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, WText(W(u"Enter a user name.")),
                                                  WText(W(u"Printer Settings")), static_cast<UINT>(MB_ICONWARNING)});
    RunAccountDialog([&](HWND dialog) {
      const CtrlInfo* items = nullptr;
      INT count = 0;
      ASSERT_TRUE(PG_GetSlotItemTable(dialog, 47, &items, &count));
      ControlContext context{};
      ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 47, PG_MSG_VALIDATE, PG_TYPE_DIALOG));
      // The validate message goes straight to the dialog's item handlers instead of through the OK
      // button, so their answer can be read: 1 means an item refused, 0 that none objected.
      EXPECT_EQ(PG_CallItemHandlers(&context, PG_MSG_VALIDATE, 0, 0, items, count, 0), popup == 0 ? 1 : 0);
      if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    });
  }
}

// Runs both pages with and without a policy table in the model. The check box follows the table,
// while the rule combo stays visible either way.
TEST_F(DevicePage, TheDmeCheckBoxNeedsTheConfigurationFilesSection) {
  for (bool section : {false, true}) {
    SCOPED_TRACE(section);
    // The model's own table is set aside, to be put back at the end of the pass.
    DmePolicyTable* saved = model->policies;
    if (section) {
      driver_env::WriteText(WText(W(u"C:\\dme.cfg")), "[default]\r\n[DME,1]\r\nformdb.mode=1\r\n");
      // The second argument matches the number in the file's [DME,1] section.
      model->policies = DME_LoadPolicies(W(u"C:\\dme.cfg"), 1);
      ASSERT_NE(model->policies, nullptr);
    } else {
      model->policies = nullptr;
    }
    // The rule combo keeps a label of its own when the check box is hidden.
    for (INT window : {5, 46}) {
      RunPage(
          [&](HWND, HWND page) {
            EXPECT_EQ(Visible(page, DEVP_DME_CHECK), section) << window;
            HWND combo = GetDlgItem(page, DEVP_DME_COMBO);
            ASSERT_TRUE(IsWindowVisible(combo)) << window;
            // The previous sibling in window order is the control just before the combo in the
            // template, so this finds the label without knowing its id.
            HWND label = GetWindow(combo, GW_HWNDPREV);
            ASSERT_NE(label, nullptr) << window;
            WCHAR kind[16] = {};
            GetClassNameW(label, kind, 16);
            // The system's class name may come back in another case, so the comparison ignores it.
            EXPECT_EQ(lstrcmpiW(kind, TEXT("Static")), 0) << window;
            EXPECT_TRUE(IsWindowVisible(label)) << window;
            EXPECT_FALSE(pt::WindowText(label).empty()) << window;
            if (!section && window == 5) {
              EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath("device_page_5_no_dme.png")));
            }
          },
          Page(window));
    }
    // Here the model holds the table loaded above or null, so the one set aside is not freed by
    // this call.
    if (model->policies != nullptr) DME_FreePolicyTable(model->policies);
    model->policies = saved;
  }
}

}  // namespace device_page_test
