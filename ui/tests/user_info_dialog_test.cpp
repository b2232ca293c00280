// Dialog 3550 played as a person would through modal scripts: what it opens
// with in each mode and model, the two field sets, typing and leaving
// fields, OK and Cancel with what they leave in the job's settings, the user
// record kept afterwards, context help, and its pictures.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <htmlhelp.h>

#include <functional>
#include <string>
#include <vector>

#include "stores/user_record.h"
#include "stores/user_store.h"
#include "user_info_env.h"

namespace ui_entry_test {
namespace {

constexpr int kOk = 1092, kCancel = 1091, kHelp = 1341;
// Set 0 consists of kId, kPin and kText, set 1 of kAccount and kCode. Their texts live in settings
// 5174, 5175, 5176, 5184 and 5185, in that order.
constexpr int kId = 1343, kPin = 1347, kText = 3523, kAccount = 3531, kCode = 3532;
// The two buttons choose the set, which setting 5183 keeps as 0 or 1. The group control is shown
// and hidden together with them.
constexpr int kSetUser = 3552, kSetAccount = 3553, kSetGroup = 3551;

std::string Picture(const char* name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

// Each test puts values into the job's settings, queues a script for the dialog, runs the prompt
// and then reads the settings back. A script has to close the dialog itself, with OK for the
// answer 1 or Cancel for -1.
class UserInfoDialog : public UserInfoEnv {
 protected:
  void SetUp() override {
    UserInfoEnv::SetUp();
    // Administrator mode is the starting point, so tests that do not choose a mode steer the
    // dialog with 5168, 5170 and 5172 rather than 5169, 5171 and 5173.
    AskInMode(true);
  }

  // Runs the prompt with the dialog played by `act`; the prompt's answer.
  INT RunDialog(std::function<void(HWND)> act) {
    // The script is queued before the prompt starts, because the prompt comes back only once the
    // dialog has been closed.
    pt::ExpectModal({3550u, std::nullopt, std::move(act)});
    const INT answer = Prompt();
    // Nothing queued may be left over: a dialog that never opened or an expected message that
    // never came fails the test here.
    EXPECT_EQ(pt::PendingModals(), 0u);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    return answer;
  }

  static void Cancel(HWND dialog) {
    // The warning appears during the click, so its answer has to be queued first.
    pt::ExpectMessageBox({IDOK, WText(W(u"will not be printed")), WText(W(u"Printer Settings")), MB_ICONWARNING});
    EXPECT_TRUE(pt::ClickDlgItem(dialog, kCancel));
  }

  static WText Shown(HWND dialog, int id) { return pt::WindowText(GetDlgItem(dialog, id)); }
  // The result is 0 when the field shows its text plainly.
  static WCHAR Mask(HWND dialog, int id) {
    return static_cast<WCHAR>(SendDlgItemMessageW(dialog, id, EM_GETPASSWORDCHAR, 0, 0));
  }
  static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

  // Texts of the job other than the defaults, the secrets stored scrambled.
  void StoreOwnTexts() {
    // Each text differs from the default that the dialog would otherwise show, such as alice
    // against guest, so a test can tell which of the two it sees.
    SetText(5174, u"alice");
    SetText(5176, u"Alice7");
    SetText(5184, u"team");
    SetScrambled(5175, u"2468");
    SetScrambled(5185, u"1357");
  }
  void SetScrambled(WORD id, const char16_t* plain) {
    LPWSTR scrambled = nullptr;
    // The encoder allocates the scrambled text and the caller releases it with GlobalFree. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, W(plain), &scrambled));
    SetText(id, reinterpret_cast<const char16_t*>(scrambled));
    GlobalFree(scrambled);
  }
};

TEST_F(UserInfoDialog, OpensWithTheDefaultsOrTheKeptTextsAndMasksAsTheModeSays) {
  // keep is the value of the mode's own keep switch: 0 opens with the defaults, 1 with the texts
  // of the job. maskIds names the setting that masks both the identifier and the account name,
  // maskText the one for the second text.
  struct Case {
    const char* what;
    bool admin;
    DWORD keep;
    WORD maskIds, maskText;
    std::vector<const char16_t*> texts;  // 1343, 1347, 3523, 3531, 3532
  } const cases[] = {
      {"administrator mode, 5168 = 0", true, 0, 5170, 5172, {u"guest", u"", u"Guest", u"shared", u""}},
      {"administrator mode, 5168 = 1", true, 1, 5170, 5172, {u"alice", u"2468", u"Alice7", u"team", u"1357"}},
      {"user mode, 5169 = 0", false, 0, 5171, 5173, {u"guest", u"", u"Guest", u"shared", u""}},
      {"user mode, 5169 = 1", false, 1, 5171, 5173, {u"alice", u"2468", u"Alice7", u"team", u"1357"}},
  };
  for (const Case& c : cases) {
    // Four cases, each unmasked and masked, make eight dialogs.
    for (bool masked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (masked ? ", masked" : ""));
      UseModel(kAccountModel);
      AskInMode(c.admin);
      // The job's texts are stored even where the keep switch is 0, so the defaults seen there
      // prove that the dialog passed them over.
      StoreOwnTexts();
      Set(c.admin ? 5168 : 5169, c.keep);
      // The other mode's switches say the opposite, so a mix-up shows.
      Set(c.admin ? 5169 : 5168, 1 - c.keep);
      Set(c.maskIds, masked ? 1 : 0);
      Set(c.maskText, masked ? 1 : 0);
      Set(c.admin ? 5171 : 5170, masked ? 0 : 1);
      Set(c.admin ? 5173 : 5172, masked ? 0 : 1);
      EXPECT_EQ(RunDialog([&](HWND dialog) {
                  const int ids[] = {kId, kPin, kText, kAccount, kCode};
                  // The secrets are stored scrambled but expected here in plain form: 5175 has to
                  // be unscrambled to put 2468 into the field.
                  for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(dialog, ids[i]), W(c.texts[i])) << ids[i];
                  const WCHAR mask = masked ? u'*' : 0;
                  EXPECT_EQ(Mask(dialog, kId), mask);
                  EXPECT_EQ(Mask(dialog, kAccount), mask);
                  EXPECT_EQ(Mask(dialog, kText), mask);
                  // The secrets are never shown.
                  EXPECT_EQ(Mask(dialog, kPin), u'*');
                  EXPECT_EQ(Mask(dialog, kCode), u'*');
                  Cancel(dialog);
                }),
                -1);
    }
  }
}

TEST_F(UserInfoDialog, FaxJobsAndCapabilitiesShapeTheSetChoice) {
  // chosen goes into setting 5183 and faxPage into 381. userChecked says that the dialog opens on
  // set 0, and chosenAfterOk is what 5183 holds once OK has closed it.
  struct Case {
    const char* what;
    const char16_t* model;
    DWORD chosen, faxPage;
    bool radiosShown, radiosEnabled, userChecked, secondTextShown;
    DWORD chosenAfterOk;
  } const cases[] = {
      {"a plain job keeps its choice", kAccountModel, 1, 0, true, true, false, true, 1},
      {"a fax job is held to set 0", kFaxModel, 1, 0, true, false, true, true, 0},
      {"a fax job with 381 = 1 keeps its choice", kFaxModel, 1, 1, true, true, false, true, 1},
      {"capability bits 44 and 58", kHiddenModel, 0, 0, false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseModel(c.model);
    AskInMode(true);
    Set(5168, 1);
    // The fax rows start from set 1, so being held to set 0 shows as a change: with 381 = 0 the
    // stored 1 becomes 0, with 381 = 1 it stays.
    Set(5183, c.chosen);
    Set(381, c.faxPage);
    EXPECT_EQ(RunDialog([&](HWND dialog) {
                EXPECT_EQ(Visible(dialog, kSetUser), c.radiosShown);
                EXPECT_EQ(Visible(dialog, kSetAccount), c.radiosShown);
                EXPECT_EQ(Visible(dialog, kSetGroup), c.radiosShown);
                EXPECT_EQ(Enabled(dialog, kSetUser), c.radiosEnabled);
                EXPECT_EQ(Enabled(dialog, kSetAccount), c.radiosEnabled);
                // The check state is read even where the buttons are hidden, since a hidden button
                // still keeps it.
                EXPECT_EQ(IsDlgButtonChecked(dialog, kSetUser) == BST_CHECKED, c.userChecked);
                EXPECT_EQ(IsDlgButtonChecked(dialog, kSetAccount) == BST_CHECKED, !c.userChecked);
                EXPECT_EQ(Visible(dialog, kId), c.userChecked);
                EXPECT_EQ(Visible(dialog, kAccount), !c.userChecked);
                // The second text belongs to set 0, so secondTextShown is compared only in rows
                // that open on that set.
                if (c.userChecked) {
                  EXPECT_EQ(Visible(dialog, kText), c.secondTextShown);
                  EXPECT_EQ(Enabled(dialog, kText), c.secondTextShown);
                  EXPECT_EQ(Visible(dialog, 3522), c.secondTextShown);
                }
                // Set 1 gets a code before OK, so that the click closes the dialog instead of
                // stopping at an empty field.
                if (!c.userChecked) {
                  EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kCode), W(u"1234")));
                }
                EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
              }),
              1);
    EXPECT_EQ(Get(5183), c.chosenAfterOk);
  }
}

TEST_F(UserInfoDialog, TheAccountSetShowsItsFieldsAndOkFollowsTheMainField) {
  // With the keep switch on, the dialog takes the empty account name stored next. With it off, the
  // default name would fill the field and OK would start enabled.
  Set(5168, 1);
  SetText(5184, u"");
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              EXPECT_TRUE(Enabled(dialog, kOk)) << "set 0's identifier holds the default";
              // OK follows the main field of the visible set, so switching alone turns it off,
              // although the identifier of set 0 is still filled.
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kSetAccount));
              EXPECT_FALSE(Visible(dialog, kId));
              EXPECT_FALSE(Enabled(dialog, kId));
              EXPECT_FALSE(Visible(dialog, kPin));
              EXPECT_TRUE(Visible(dialog, kAccount));
              EXPECT_TRUE(Visible(dialog, kCode));
              EXPECT_FALSE(Enabled(dialog, kOk)) << "the account name is empty";
              EXPECT_FALSE(Enabled(dialog, kCode)) << "the code follows the account name";
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kAccount), W(u"sales")));
              EXPECT_TRUE(Enabled(dialog, kOk));
              EXPECT_TRUE(Enabled(dialog, kCode));
              // Emptying the field by program has to disable OK just as deleting by hand would.
              SetDlgItemTextW(dialog, kAccount, TEXT(""));
              EXPECT_FALSE(Enabled(dialog, kOk));
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kAccount), W(u"sales")));
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kCode), W(u"5678")));
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
            }),
            1);
  // OK stores the choice of set along with the texts.
  EXPECT_EQ(Get(5183), 1u);
  EXPECT_EQ(Text(5184), W(u"sales"));
}

TEST_F(UserInfoDialog, TypingBeyondALimitOrOutsideTheCodePageIsUndone) {
  Set(5168, 0);
  Set(5183, 0);
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              HWND pin = GetDlgItem(dialog, kPin);
              // Thirteen digits are typed and the field takes twelve, so only the last one is
              // undone.
              EXPECT_TRUE(pt::TypeText(pin, W(u"1234567890123")));
              EXPECT_EQ(pt::WindowText(pin), W(u"123456789012"));
              // Start and end both at 12 mean a caret behind the last digit with nothing selected.
              // Were the caret thrown back to the start by the undoing, further typing would land
              // in front.
              DWORD start = 0, end = 0;
              SendMessageW(pin, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
              EXPECT_EQ(start, 12u);
              EXPECT_EQ(end, 12u);
              HWND id = GetDlgItem(dialog, kId);
              SetWindowTextW(id, TEXT(""));
              // Only the character that code page 1252 lacks is dropped. The c typed after it
              // still arrives, which gives abc.
              EXPECT_TRUE(pt::TypeText(id, W(u"ab\u4E00c")));
              EXPECT_EQ(pt::WindowText(id), W(u"abc")) << "no form in code page 1252";
              // The d brings the identifier to four characters, its least length, so that
              // switching sets below raises no message.
              EXPECT_TRUE(pt::TypeText(id, W(u"d")));
              // The model allows 8 bytes of account code where the field takes 12.
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kSetAccount));
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kAccount), W(u"x")));
              HWND code = GetDlgItem(dialog, kCode);
              // The model's lower limit wins: of nine digits the ninth is undone.
              EXPECT_TRUE(pt::TypeText(code, W(u"123456789")));
              EXPECT_EQ(pt::WindowText(code), W(u"12345678"));
              Cancel(dialog);
            }),
            -1);
}

TEST_F(UserInfoDialog, LeavingAFieldThatFailsShowsOneMessageAndReturnsToIt) {
  // With the keep switch on, the refill has to bring back alice. The default guest would show that
  // the wrong source was used.
  Set(5168, 1);
  SetText(5174, u"alice");
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              HWND id = GetDlgItem(dialog, kId);
              SetWindowTextW(id, TEXT(""));
              // Two characters are below the least length of four. Typing them is allowed, and the
              // check comes when the field loses the focus.
              EXPECT_TRUE(pt::TypeText(id, W(u"ab")));
              // The second part runs while the box is open and sends another focus loss for the
              // failing field. A nested message would raise the count checked at the end of the
              // test.
              pt::ExpectMessageBox(
                  {IDOK,
                   WText(W(u"User ID must have 4 to 20 characters: at most 20 single-byte or 10 double-byte "
                           u"characters.")),
                   WText(W(u"Printer Settings")), MB_ICONWARNING},
                  [dialog]() {
                    // Another field failing while the box is open says nothing.
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kId, EN_KILLFOCUS),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kId)));
                  });
              EXPECT_TRUE(pt::FocusControl(GetDlgItem(dialog, kPin)));
              // Waiting messages are worked off before the focus is checked, so the test sees
              // where it finally rests.
              pt::PumpMessages();
              EXPECT_EQ(GetFocus(), id);
              EXPECT_EQ(pt::WindowText(id), W(u"alice")) << "refilled from the setting";
              // A symbol outside the second text's rules fails as well, here
              // found by OK (the text set while another field has the focus).
              HWND text = GetDlgItem(dialog, kText);
              SetWindowTextW(text, TEXT("a-b"));
              pt::ExpectMessageBox({IDOK, WText(W(u"User name must have 0 to 32 characters, letters and digits only.")),
                                    WText(W(u"Printer Settings")), MB_ICONWARNING});
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
              pt::PumpMessages();
              EXPECT_EQ(GetFocus(), text) << "OK stays open at the failing field";
              EXPECT_EQ(pt::WindowText(text), W(u"Guest"));
              Cancel(dialog);
            }),
            -1);
  // One box for the identifier, one for the second text and one from Cancel. The focus loss sent
  // while the first box was open added none.
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 3u);
}

// OK keeps one set only. With set 1 chosen, alice, 2468 and Alice7 go back to guest, empty and
// Guest although nobody touched those fields; with set 0 chosen, team and 1357 go back to shared
// and empty.
TEST_F(UserInfoDialog, OkKeepsTheChosenSetsTextsAndResetsTheOther) {
  for (DWORD chosen : {0u, 1u}) {
    SCOPED_TRACE(chosen == 1 ? "set 1" : "set 0");
    UseModel(kAccountModel);
    AskInMode(true);
    Set(5168, 1);
    StoreOwnTexts();
    Set(5183, chosen);
    EXPECT_EQ(RunDialog([&](HWND dialog) {
                if (chosen == 1) {
                  // The fields open with the job's own texts and typing adds to them, so they are
                  // emptied first.
                  SetWindowTextW(GetDlgItem(dialog, kAccount), TEXT(""));
                  SetWindowTextW(GetDlgItem(dialog, kCode), TEXT(""));
                  EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kAccount), W(u"team7")));
                  EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kCode), W(u"1234")));
                } else {
                  SetWindowTextW(GetDlgItem(dialog, kId), TEXT(""));
                  SetWindowTextW(GetDlgItem(dialog, kPin), TEXT(""));
                  EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kId), W(u"bob1")));
                  EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kPin), W(u"4321")));
                }
                EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
              }),
              1);
    if (chosen == 1) {
      EXPECT_EQ(Text(5174), W(u"guest"));
      EXPECT_EQ(Text(5175), W(u""));
      EXPECT_EQ(Text(5176), W(u"Guest"));
      EXPECT_EQ(Text(5184), W(u"team7"));
      // Two checks are needed: the stored text must differ from the typed one, and unscrambling
      // must give exactly the typed one back.
      EXPECT_NE(Text(5185), W(u"1234")) << "stored scrambled";
      EXPECT_EQ(Unscrambled(5185), W(u"1234"));
    } else {
      EXPECT_EQ(Text(5174), W(u"bob1"));
      EXPECT_NE(Text(5175), W(u"4321"));
      EXPECT_EQ(Unscrambled(5175), W(u"4321"));
      // The second text was not edited, so the chosen set keeps what the job had.
      EXPECT_EQ(Text(5176), W(u"Alice7"));
      EXPECT_EQ(Text(5184), W(u"shared"));
      EXPECT_EQ(Text(5185), W(u""));
    }
  }
}

TEST_F(UserInfoDialog, CancelRefusesTheJobAndLeavesItsSettingsAsTheyWere) {
  // With the keep switch off the dialog opens with the defaults while the settings hold other
  // texts, so a field written back and not undone shows in the comparison.
  Set(5168, 0);
  StoreOwnTexts();
  // Whole copies of both records are compared byte for byte, which also catches a change in a
  // setting this test does not name.
  const std::vector<BYTE> settingsBefore = settings, printerBefore = printer;
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kText), W(u"x")));
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kSetAccount));  // commits the field and writes 5183
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kAccount), W(u"y")));
              // Moving the focus makes the dialog handle the account name as a finished entry
              // before Cancel comes.
              EXPECT_TRUE(pt::FocusControl(GetDlgItem(dialog, kCode)));
              Cancel(dialog);
            }),
            -1);
  EXPECT_EQ(settings, settingsBefore);
  EXPECT_EQ(printer, printerBefore);
}

// Takes the place of the system function that tells whether the process runs in protected mode. It
// is called through a cast pointer, so its signature and calling convention must match the real
// one.
HRESULT WINAPI ProtectedYes(BOOL* p) {
  *p = TRUE;
  return S_OK;
}

TEST_F(UserInfoDialog, TheUserRecordIsKeptDeletedInProtectedModeAndHoldsNoSecretWithoutTheKeepSwitch) {
  // What the stored record gives back to a printer settings record.
  auto storedTexts = [this]() {
    // The record is applied to a copy of the printer settings, so looking at it never alters the
    // job.
    UserSettingRecord record{};
    EXPECT_TRUE(USTORE_LoadUserSettingInfo(handle, context, &record, 0, FALSE));
    std::vector<BYTE> scratch = printer;
    EXPECT_TRUE(USTORE_ApplyUserRecord(scratch.data(), &record, 0));
    // Text reads the printer member, so the copy is swapped in for the reading and out again
    // afterwards. Swapping vectors exchanges their buffers, so the job's record ends up at its old
    // address.
    std::swap(scratch, printer);
    std::vector<WText> texts = {Text(5174), Text(5175), Text(5176), Text(5184), Text(5185)};
    std::swap(scratch, printer);
    return texts;
  };
  auto typeAndOk = [](HWND dialog) {
    // The identifier opens filled and is emptied first. The PIN is typed straight in and relies on
    // opening empty; otherwise 8642 would be added to an older value.
    SetWindowTextW(GetDlgItem(dialog, kId), TEXT(""));
    EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kId), W(u"carol")));
    EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kPin), W(u"8642")));
    EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
  };

  // Keep switch on: the record holds what the job was given.
  Set(5168, 1);
  Set(5183, 0);
  ASSERT_EQ(RunDialog(typeAndOk), 1);
  ASSERT_TRUE(USTORE_UserSettingInfoExists(handle, context));
  std::vector<WText> kept = storedTexts();
  EXPECT_EQ(kept[0], W(u"carol"));
  EXPECT_EQ(kept[1], Text(5175)) << "the job's scrambled secret";

  // Keep switch off: the job has its texts, the record only the defaults.
  Set(5168, 0);
  // The record still holds carol and a secret from the first run, so the defaults found below
  // prove that it was overwritten and not just left alone.
  ASSERT_EQ(RunDialog(typeAndOk), 1);
  EXPECT_EQ(Text(5174), W(u"carol"));
  EXPECT_EQ(Unscrambled(5175), W(u"8642"));
  const std::vector<WText> defaults = {W(u"guest"), W(u""), W(u"Guest"), W(u"shared"), W(u"")};
  EXPECT_EQ(storedTexts(), defaults);

  // A protected-mode process keeps no record.
  pt::SetWindowsVersion(pt::WindowsVersion::Vista);
  pt::FakeModule frame;
  frame.exports["IEIsProtectedModeProcess"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(ProtectedYes));
  pt::RegisterFakeModule(u"ieframe.dll", frame);
  // The caches are dropped once the version and the module are in place, so that the next prompt
  // asks for both anew.
  UTIL_ResetProcessCaches();
  // The prompt still succeeds in protected mode. The record left by the run before must be gone
  // afterwards, so it is deleted and not merely left unwritten.
  ASSERT_EQ(RunDialog(typeAndOk), 1);
  EXPECT_FALSE(USTORE_UserSettingInfoExists(handle, context));
  // Version and caches go back, so that later tests in this process do not run as if in protected
  // mode.
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  UTIL_ResetProcessCaches();
}

// The extension decides the kind, whatever its case: .hlp goes to WinHelp, .CHM to HTML Help, and
// any other such as .txt opens nothing.
TEST_F(UserInfoDialog, HelpOpensTheDriversHelpFileByItsKind) {
  struct Case {
    const char16_t* file;
    bool winHelp, htmlHelp;
  } const cases[] = {
      {u"C:\\Drivers\\x64\\3\\kestui.hlp", true, false},
      {u"C:\\Drivers\\x64\\3\\KESTUI.CHM", false, true},
      {u"C:\\Drivers\\x64\\3\\kestui.txt", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.file));
    UseModel(kAccountModel, W(c.file));
    AskInMode(true);
    // Requests are counted from zero for each file, since exactly three are expected below.
    pt::ResetLaunches();
    HWND idField = nullptr;
    EXPECT_EQ(RunDialog([&](HWND dialog) {
                idField = GetDlgItem(dialog, kId);
                // The three requests keep this order in the list: F1 on the identifier is 0, the
                // Help button 1 and the right click 2.
                EXPECT_TRUE(pt::PressKey(idField, VK_F1));
                EXPECT_TRUE(pt::ClickDlgItem(dialog, kHelp));
                // A right click on the account name's label.
                EXPECT_TRUE(pt::ClickDlgItem(dialog, kSetAccount));
                SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 3529)), 0);
                Cancel(dialog);
              }),
              -1);
    const std::vector<pt::HelpRequest> help = pt::HelpRequests();
    if (!c.winHelp && !c.htmlHelp) {
      EXPECT_TRUE(help.empty());
      continue;
    }
    ASSERT_EQ(help.size(), 3u);
    EXPECT_EQ(help[0].file, W(c.file));
    if (c.winHelp) {
      EXPECT_EQ(help[0].kind, pt::HelpRequest::kWinHelp);
      EXPECT_EQ(help[0].owner, idField);
      EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_WM_HELP));
      // The list of (control, context) pairs, ended by zeros.
      const auto* pairs = reinterpret_cast<const DWORD*>(help[0].data);
      // The list is read after the dialog has closed, so it has to outlive the dialog.
      bool found = false;
      // The loop stops at the first control number of zero; a list without that end would be read
      // past its last pair.
      for (; pairs[0] != 0; pairs += 2) found = found || (pairs[0] == 1343 && pairs[1] == 40080);
      EXPECT_TRUE(found);
      EXPECT_EQ(help[1].command, static_cast<UINT>(HELP_CONTEXT));
      EXPECT_EQ(help[2].command, static_cast<UINT>(HELP_CONTEXTMENU));
      EXPECT_EQ(help[2].data, help[0].data) << "the same list";
    } else {
      // HTML Help gets a context number instead of a list, so the dialog looks it up itself: 40080
      // for the identifier, the same number that WinHelp finds in the pairs.
      EXPECT_EQ(help[0].kind, pt::HelpRequest::kHtmlHelp);
      EXPECT_EQ(help[0].command, static_cast<UINT>(HH_HELP_CONTEXT));
      EXPECT_EQ(help[0].data, 40080u);
      EXPECT_EQ(help[1].command, static_cast<UINT>(HH_HELP_CONTEXT));
      EXPECT_EQ(help[2].data, 42580u);
    }
    EXPECT_EQ(help[1].data, 42730u) << "the Help button";
  }
}

// The document start calls the prompt on the application's thread while
// the application's window is active, with the job's settings and the model
// context of its record: the dialog and the object are owned by that window.
TEST_F(UserInfoDialog, ThePromptIsOwnedByTheApplicationsActiveWindow) {
  HWND application = CreateWindowExW(0, TEXT("STATIC"), TEXT("Application"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(application, nullptr);
  // GetActiveWindow knows only windows of the calling thread, so the window is created and
  // activated on the thread that runs the prompt.
  SetActiveWindow(application);
  ASSERT_EQ(GetActiveWindow(), application);
  Set(5168, 1);
  HWND owner = nullptr;
  // The owner is read inside the script, because the dialog no longer exists when the prompt
  // returns.
  pt::ExpectModal({3550u, std::nullopt, [&](HWND dialog) {
                     owner = GetWindow(dialog, GW_OWNER);
                     EXPECT_TRUE(pt::ClickDlgItem(dialog, kOk));
                   }});
  EXPECT_EQ(DOCEV_RunUserInfoPrompt(handle, Dc(), settings.data(), printer.data(), context), 1);
  EXPECT_EQ(owner, application);

  // The length is given because the text contains zeros, at which a plain conversion would stop
  // after ID=a. The entries take 5, 6 and 6 bytes with their zeros, and the literal's own final
  // zero makes 18.
  fake.answer = std::string("ID=a\0TXT=b\0PIN=c\0", 18);
  RegisterObject();
  // With 5186 set, the registered object is asked. No dialog script is queued for this second
  // call, so the answer 1 comes from the object.
  Set(5186, 1);
  EXPECT_EQ(DOCEV_RunUserInfoPrompt(handle, Dc(), settings.data(), printer.data(), context), 1);
  EXPECT_EQ(fake.askOwner, application);
  DestroyWindow(application);
}

TEST_F(UserInfoDialog, Pictures) {
  Set(5168, 1);
  // Both masks are on, so the pictures show the masked form of the identifier, the second text and
  // the account name.
  Set(5170, 1);
  Set(5172, 1);
  SetText(5176, u"Alice7");
  SetScrambled(5175, u"2468");
  EXPECT_EQ(RunDialog([&](HWND dialog) {
              // Pending paint messages are handled first, so that the picture shows the finished
              // dialog.
              pt::PumpMessages();
              // Only the writing of the file is checked; the picture is not compared with an
              // earlier one.
              EXPECT_TRUE(pt::WriteWindowPng(dialog, Picture("user_info_set0.png")));
              EXPECT_TRUE(pt::ClickDlgItem(dialog, kSetAccount));
              EXPECT_TRUE(pt::TypeText(GetDlgItem(dialog, kCode), W(u"1357")));
              pt::PumpMessages();
              EXPECT_TRUE(pt::WriteWindowPng(dialog, Picture("user_info_set1.png")));
              Cancel(dialog);
            }),
            -1);
}

}  // namespace
}  // namespace ui_entry_test
