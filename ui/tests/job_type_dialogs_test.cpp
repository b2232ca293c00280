// The job-type dialogs (windows 22, 42, 43, 44) opened from the main page's
// job-type button over the job-type fixture model and played by scripts:
// the description, the text limits each model gives, the scrambled
// password, the required entries on OK and on Cancel, the box number's
// range and its empty text on models with feature bit 46, the stored job's
// document name and the print time's wrap-around and leading zero.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config_file.h"
#include "dialogs/job_type_dialogs.h"
#include "item_kinds_env.h"
#include "page_engine/choice_cache.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_routing.h"
#include "page_engine/slot_table.h"
#include "page_parts/main_page.h"
#include "utilities.h"

namespace job_type_dialogs_test {

using namespace item_kinds_env;

constexpr DWORD kMask2 = 0x2;
constexpr DWORD kLongPasswords = 0x40000000;
// Bit 46 sits in the second capability word: 46 - 32 = 14, so the mask is 0x4000 and goes in as
// the second argument of Features. The two masks above belong to the first word.
constexpr DWORD kBit46 = 1u << (46 - 32);

// One row per job type that has a dialog: the template that must open for it, the description that
// must be shown and the file name its picture is written under.
struct Dialog {
  DWORD jobType;
  UINT templateId;
  const char16_t* description;
  const char* picture;
};
// Rows are looked up by job type, so their order decides only the order in which the opening test
// runs them.
constexpr Dialog kDialogs[] = {
    {1, JOBD_SECURE_TEMPLATE, u"Held at the printer until you enter the password there.", "job_type_22.png"},
    {2, JOBD_SAMPLE_TEMPLATE, u"One copy is printed first; the rest wait for you.", "job_type_42.png"},
    {4, JOBD_DELAYED_TEMPLATE, u"Printed at the time you set.", "job_type_43.png"},
    {3, JOBD_STORED_TEMPLATE, u"Kept in a box of the printer.", "job_type_44.png"},
};

// A job type without a row, such as 0, gives 0. OpenDialog hands the result to the modal script as
// the template it expects.
UINT TemplateOf(DWORD jobType) {
  for (const Dialog& d : kDialogs)
    if (d.jobType == jobType) return d.templateId;
  return 0;
}

HWND Item(HWND dialog, INT id) {
  return GetDlgItem(dialog, id);
}
WText TextOf(HWND dialog, INT id) {
  return pt::WindowText(Item(dialog, id));
}
// Asks the edit itself, so a test sees the limit the open dialog has really applied and not the
// one a table promises.
UINT LimitOf(HWND dialog, INT id) {
  return static_cast<UINT>(SendMessageW(Item(dialog, id), EM_GETLIMITTEXT, 0, 0));
}

// Replaces the edit's text as a person would: all of it selected, then typed.
void Retype(HWND dialog, INT id, const char16_t* text) {
  HWND edit = Item(dialog, id);
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  ASSERT_TRUE(pt::FocusControl(edit));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  // Typing nothing would leave the selected text in place, so an empty text is made with the
  // Delete key.
  if (*text == 0) {
    ASSERT_TRUE(pt::PressKey(edit, VK_DELETE));
  } else {
    ASSERT_TRUE(pt::TypeText(edit, W(text)));
  }
}

// A setting of the settings the dialog works on.
WText TextIn(HWND window, WORD wId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  EXPECT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  EXPECT_EQ(DMAC_GetValue(wId, settings, printer, &type, &size, &value), DMA_OK) << wId;
  EXPECT_EQ(type, DMA_TYPE_TEXT) << wId;
  // A wrong type or a null value comes back as an empty text, so a missing setting and an empty
  // one look alike to the caller. The wrong type has already failed the EXPECT above.
  return type == DMA_TYPE_TEXT && value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
}
// The job type is read as a word and every other id as a byte, which suits the hour and the
// minute. An id of another width needs its own case here.
DWORD NumberIn(HWND window, WORD wId) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  EXPECT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
  return static_cast<DWORD>(
      DMAC_GetInt(settings, printer, wId, wId == JOBD_SET_JOB_TYPE ? DMA_TYPE_WORD : DMA_TYPE_BYTE));
}

// A test must register this before the action that raises the box. The box is answered with OK,
// and its text, caption and style are all given.
pt::ExpectedMessageBox Box(const char16_t* text) {
  return pt::ExpectedMessageBox{IDOK, WText(W(text)), WText(W(u"Printer Settings")), MB_ICONWARNING | MB_OK};
}

class JobTypeDialogs : public ItemKindsEnv {
 protected:
  JobTypeDialogs() { resourceFile = u"sheettest.xrs"; }

  // Each case starts without leftover modal scripts and with kMask2 set, so a case that does not
  // call Features gets the 24-character user ID.
  void SetUp() override {
    // Both values are assigned ahead of the base SetUp, as the resource file is in the
    // constructor. Keep them ahead of that call.
    driverTemplates = true;
    databasePath = u"F:\\JOBTYPES.DDD";
    ItemKindsEnv::SetUp();
    pt::ResetModals();
    Features(kMask2, 0);
    // A box no case expects fails the case that showed it and lets the
    // others run.
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord& box) {
      std::string text;
      // The failure text is plain ASCII: a character from 128 up is shown as a question mark.
      for (WCHAR ch : box.text) text += ch < 128 ? static_cast<char>(ch) : '?';
      ADD_FAILURE() << "unexpected box: " << text;
    });
    pt::SetUiFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  // The handlers and the code page outlive a single case. They are put back here and not in the
  // tests, so that a case left early by an ASSERT does not hand code page 932 or a stale handler
  // to the next one.
  void TearDown() override {
    pt::SetUnexpectedMessageBoxHandler(nullptr);
    pt::SetUiFailureHandler(nullptr);
    pt::SetAnsiCodePage(1252);
    ItemKindsEnv::TearDown();
  }

  // Overwrites both words at once, so bits set earlier, those from SetUp included, are gone unless
  // passed again. Call it before OpenDialog.
  void Features(DWORD first, DWORD second) {
    state.adwCapabilities[0] = first;
    state.adwCapabilities[1] = second;
  }

  // The size is in bytes and counts the closing null: "1234" gives (4 + 1) * 2 = 10. The value is
  // passed as the address of the pointer, not as the pointer itself.
  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK);
  }

  // The main page of sheet pState with job type `jobType`: its job-type
  // button opens the job type's dialog, which `act` plays; a dialog `act`
  // leaves open is cancelled with its Cancel button. `afterwards` sees the
  // page once the dialog is closed.
  void OpenDialog(SheetState* pState, DWORD jobType, const std::function<void(HWND dialog)>& act,
                  const std::function<void(HWND page)>& afterwards = nullptr) {
    // The job type goes into the fixture's settings before the sheet is opened on them, while the
    // texts of pageTexts go into the sheet's own current set once it is open.
    Set(JOBD_SET_JOB_TYPE, jobType);
    bool played = false;
    SheetData* opened = nullptr;
    one_page_sheet::Run(
        pState, &opened, settings.data(), printer.data(), PG_GetWindowEntry(1, PG_VARIANT_DEFAULT),
        W(u"ZQ Item Printer Properties"), [&](HWND, HWND page) {
          for (const auto& [id, text] : pageTexts) {
            LPCWSTR value = W(text);
            ASSERT_EQ(
                DMAC_SetValue(id, opened->current.pSettings, opened->current.pPrinterSettings, DMA_TYPE_TEXT,
                              (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
                DMA_OK);
          }
          // The script has to be registered before the button is clicked, because the modal dialog
          // is played while that click is still running.
          pt::ExpectModal(pt::ModalScript{TemplateOf(jobType), std::nullopt, [&](HWND dialog) {
                                            played = true;
                                            act(dialog);
                                            // A dialog that `act` has already ended is left alone.
                                            // IsWindow comes first because the handle may be gone
                                            // by then.
                                            if (IsWindow(dialog) && IsWindowVisible(dialog))
                                              pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, MAINP_JOB_TYPE_BUTTON));
          // What the page posted for itself meanwhile runs in this sheet.
          pt::PumpMessages();
          // A script still pending here means that the button opened nothing the script was
          // waiting for.
          EXPECT_EQ(pt::PendingModals(), 0u);
          if (afterwards) afterwards(page);
        });
    EXPECT_TRUE(played) << "job type " << jobType << " opened no dialog";
    // A dialog that did not open leaves no script for the next sheet.
    if (!played) pt::ResetModals();
    // The texts serve one opening only. A test that opens a second dialog with them must fill
    // pageTexts again.
    pageTexts.clear();
  }
  // Runs on the fixture's own sheet state. The overload above also takes another state, which the
  // test with two sheets needs.
  void OpenDialog(DWORD jobType, const std::function<void(HWND dialog)>& act,
                  const std::function<void(HWND page)>& afterwards = nullptr) {
    OpenDialog(&state, jobType, act, afterwards);
  }

  // Texts written into the page's settings after it opened, before its
  // button is pressed: the sheet's opening checks never see them (they set a
  // secure job without a user back to normal).
  std::vector<std::pair<WORD, const char16_t*>> pageTexts;

  // The job type of the page's settings (the sheet's current set).
  DWORD PageJobType(HWND page) { return NumberIn(page, JOBD_SET_JOB_TYPE); }
};

// ---- opening and pictures ------------------------------------------------------------

// The labels of the name's choice (1553) and of the name typed (1552).
constexpr INT kNameFromLabel = 1547;
constexpr INT kNameLabel = 1548;

// A label as read, without its access key's marker.
WText Plain(WText text) {
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  return text;
}

TEST_F(JobTypeDialogs, EachJobTypeOpensItsDialogWithTheDescriptionBehindTheCarriageReturn) {
  for (const Dialog& d : kDialogs) {
    SCOPED_TRACE(d.templateId);
    // All three entries are given to every job type, because a dialog lacking a required one would
    // warn when OpenDialog cancels it, and an unexpected box fails the case.
    SetText(JOBD_SET_BOX_NUMBER, u"15");
    SetText(JOBD_SET_USER_ID, u"alice");
    SetText(JOBD_SET_PASSWORD, u"1234");
    OpenDialog(d.jobType, [&](HWND dialog) {
      EXPECT_EQ(TextOf(dialog, JOBD_DESCRIPTION), W(d.description));
      // The choice and the name it chooses each say what they are.
      EXPECT_EQ(Plain(TextOf(dialog, kNameFromLabel)), W(u"Job name from:"));
      EXPECT_EQ(Plain(TextOf(dialog, kNameLabel)), W(u"Job name:"));
      EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(d.picture)));
    });
  }
}

// Only the last carriage return counts: "A\rB\rC" gives "A\rB". A text without one is copied
// whole, and one that begins with its only return gives an empty copy, still with the result 1.
TEST_F(JobTypeDialogs, CopyTextBeforeCrCutsAtTheLastCarriageReturn) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  for (const Case& c : {Case{u"Secure Print\rHeld", u"Secure Print"}, Case{u"A\rB\rC", u"A\rB"},
                        Case{u"No return", u"No return"}, Case{u"\rOnly after", u""}, Case{u"", u""}}) {
    LPWSTR copy = nullptr;
    ASSERT_EQ(PG_CopyTextBeforeCr(W(c.text), &copy), 1);
    EXPECT_EQ(WText(copy), W(c.expected));
    // The copy belongs to the caller and is released with GlobalFree, the empty one too.
    GlobalFree(copy);
  }
  LPWSTR copy = nullptr;
  // A null text gives 0 and leaves the output pointer null, so there is nothing to free.
  EXPECT_EQ(PG_CopyTextBeforeCr(nullptr, &copy), 0);
  EXPECT_EQ(copy, nullptr);
}

// ---- EditSpecs by model ---------------------------------------------------------------

TEST_F(JobTypeDialogs, TextLimitsFollowTheModelsFeatures) {
  struct Case {
    DWORD first;
    DWORD jobType;
    INT control;
    UINT limit;
  };
  // Rows come mostly in pairs that differ in one feature bit. With kLongPasswords the two
  // passwords part: 12 characters in the secure dialog, 20 for the box, where both take 4 without
  // it.
  const Case cases[] = {
      {0, 1, JOBD_USER_ID_EDIT, 8},
      {kMask2, 1, JOBD_USER_ID_EDIT, 24},
      {0, 2, JOBD_USER_ID_EDIT, 8},
      {kMask2, 2, JOBD_USER_ID_EDIT, 24},
      {0, 1, JOBD_PASSWORD_EDIT, 4},
      {kLongPasswords, 1, JOBD_PASSWORD_EDIT, 12},
      {0, 1, JOBD_DOC_NAME_EDIT, 12},
      {kMask2, 1, JOBD_DOC_NAME_EDIT, 24},
      {0, 4, JOBD_DOC_NAME_EDIT, 12},
      // A stored job's document name is always the long one.
      {0, 3, JOBD_DOC_NAME_EDIT, 24},
      {0, 3, JOBD_BOX_PASSWORD_EDIT, 4},
      {kLongPasswords, 3, JOBD_BOX_PASSWORD_EDIT, 20},
  };
  // Valid entries keep the Cancel that ends each dialog from raising a box; the test itself only
  // reads limits.
  SetText(JOBD_SET_BOX_NUMBER, u"15");
  SetText(JOBD_SET_USER_ID, u"alice");
  SetText(JOBD_SET_PASSWORD, u"1234");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "features " << std::hex << c.first << std::dec << " job " << c.jobType
                                    << " control " << c.control);
    Features(c.first, 0);
    OpenDialog(c.jobType, [&](HWND dialog) { EXPECT_EQ(LimitOf(dialog, c.control), c.limit); });
  }
}

TEST_F(JobTypeDialogs, ABlankUserIdIsRefusedAndTheShortOneTakesEightCharacters) {
  // Clears the kMask2 that SetUp gave, which brings the user ID's limit down from 24 to 8.
  Features(0, 0);
  SetText(JOBD_SET_USER_ID, u"alice");
  SetText(JOBD_SET_PASSWORD, u"1234");
  OpenDialog(1, [&](HWND dialog) {
    // Ten characters are typed and the edit keeps the first eight.
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, u"abcdefghij"));
    EXPECT_EQ(TextOf(dialog, JOBD_USER_ID_EDIT), W(u"abcdefgh"));
    // Leaving the edit is what takes its text into the settings. Without this step "abcdefgh"
    // would not be there as the value that survives the blank entry below.
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, u"   "));
    // The check runs during the focus change on the next line, so the box has to be announced
    // before it.
    pt::ExpectMessageBox(Box(u"User ID must be a number from"));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(TextIn(dialog, JOBD_SET_USER_ID), W(u"abcdefgh")) << "the blank identifier is not kept";
  });
}

TEST_F(JobTypeDialogs, DoubleByteNamesAreCutByBytesUnderCodePage932) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // The second case shows the cut inside a character: one byte for the letter and 12 * 2 for the
  // rest make 25 bytes. A twelfth double-byte character would end at byte 25, so eleven stay and
  // 23 bytes are kept.
  struct Case {
    DWORD first;
    const char16_t* typed;
    const char16_t* kept;
  };
  // Thirteen double-byte characters are 26 bytes: the long name keeps 24
  // bytes, never half a character.
  const Case cases[] = {
      {kMask2, u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057\u3059",
       u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057"},
      {kMask2, u"a\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057",
       u"a\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055"},
  };
  SetText(JOBD_SET_USER_ID, u"alice");
  for (const Case& c : cases) {
    Features(c.first, 0);
    OpenDialog(2, [&](HWND dialog) {
      ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, c.typed));
      EXPECT_EQ(TextOf(dialog, JOBD_USER_ID_EDIT), W(c.kept));
    });
  }
}

TEST_F(JobTypeDialogs, TheLongPasswordIsStoredScrambledAndReadsBack) {
  // kLongPasswords gives the secure dialog its 12-character password, exactly the length typed
  // below.
  Features(kMask2 | kLongPasswords, 0);
  SetText(JOBD_SET_USER_ID, u"alice");
  OpenDialog(
      1,
      [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, u"alice"));
        ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_PASSWORD_EDIT, u"123456789012"));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, JOBD_OK_BUTTON));
        EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog)) << "OK closed the dialog";
      },
      [&](HWND page) {
        // The long password has a setting of its own. It must differ from the typed text, yet
        // decode back to it; the short password's setting must stay empty.
        const WText stored = TextIn(page, JOBD_SET_PASSWORD_ALT);
        EXPECT_FALSE(stored.empty());
        EXPECT_NE(stored, W(u"123456789012"));
        LPWSTR plain = nullptr;
        ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, stored.c_str(), &plain));
        EXPECT_EQ(WText(plain), W(u"123456789012"));
        // The decoded text is allocated for the caller, who frees it.
        GlobalFree(plain);
        EXPECT_EQ(TextIn(page, JOBD_SET_PASSWORD), WText()) << "the short password setting is not used";
        // Opened again, the box shows what was typed.
        pt::ExpectModal(pt::ModalScript{JOBD_SECURE_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                          EXPECT_EQ(TextOf(dialog, JOBD_PASSWORD_EDIT), W(u"123456789012"));
                                          // This script is registered directly and not through
                                          // OpenDialog, so nothing cancels the dialog afterwards:
                                          // it must close itself.
                                          pt::ClickDlgItem(dialog, JOBD_OK_BUTTON);
                                        }});
        ASSERT_TRUE(pt::ClickDlgItem(page, MAINP_JOB_TYPE_BUTTON));
      });
}

// ---- required entries ---------------------------------------------------------------------

TEST_F(JobTypeDialogs, OkWithARequiredEntryMissingWarnsAndKeepsTheDialog) {
  struct Case {
    const char* name;
    DWORD jobType;
    const char16_t* user;
    const char16_t* password;
    const char16_t* message;  // null: OK closes
  };
  const Case cases[] = {
      {"secure without user", 1, u"", u"1234",
       u"Job type cannot be set to Secure Print together with:\nUser ID: (none)"},
      {"secure without the required password", 1, u"bob", u"",
       u"Job type cannot be set to Secure Print together with:\nPassword: (none)"},
      {"secure complete", 1, u"bob", u"1234", nullptr},
      {"sample without user", 2, u"", u"",
       u"Job type cannot be set to Sample Print together with:\nUser ID: (none)"},
      // The sample job has no password box: the password the model requires
      // does not hold it back.
      {"sample with user", 2, u"bob", u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row opens with both entries filled, and the missing one is emptied by typing in the
    // dialog. The Cancel that OpenDialog then sends to a dialog kept open must therefore raise no
    // box.
    SetText(JOBD_SET_USER_ID, u"bob");
    SetText(JOBD_SET_PASSWORD, u"1234");
    OpenDialog(c.jobType, [&](HWND dialog) {
      ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, c.user));
      // Only the secure dialog is given a password; the sample dialog has no such edit to type
      // into.
      if (c.jobType == 1) {
        ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_PASSWORD_EDIT, c.password));
      }
      if (c.message != nullptr) pt::ExpectMessageBox(Box(c.message));
      ASSERT_TRUE(pt::ClickDlgItem(dialog, JOBD_OK_BUTTON));
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      // The expected message also says how OK ends: with one the dialog must still be open,
      // without one it must be closed.
      EXPECT_EQ(IsWindow(dialog) && IsWindowVisible(dialog), c.message != nullptr);
    });
  }
}

TEST_F(JobTypeDialogs, CancelWithARequiredEntryMissingSetsTheJobTypeBackUnlessEnforced) {
  // The key and the table are locals that the model points to while a dialog is cancelled, so the
  // saved pointer must be back in place before this test returns.
  CfgKeyEntry key{JOBD_SET_JOB_TYPE, 1, CFG_FLAG_ENFORCED};
  CfgOverrideTable enforced{1, &key, 0, nullptr};
  CfgOverrideTable* saved = model->overrides;
  struct Case {
    const char* name;
    DWORD jobType;
    const char16_t* user;
    const char16_t* box;
    bool enforce;
    bool warned;
    DWORD after;
  };
  // A missing entry sets the job type to 0: from 1 without a user, from 3 without a box. When the
  // type is enforced the same box appears, but the page keeps 1.
  const Case cases[] = {
      {"secure without user", 1, u"", u"", false, true, 0},
      {"secure without user, enforced", 1, u"", u"", true, true, 1},
      {"secure with user", 1, u"bob", u"", false, false, 1},
      {"stored without box", 3, u"", u"", false, true, 0},
      {"stored with box", 3, u"", u"15", false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(JOBD_SET_USER_ID, u"bob");
    SetText(JOBD_SET_PASSWORD, u"1234");
    SetText(JOBD_SET_BOX_NUMBER, u"15");
    // The fixture's settings hold complete entries when the sheet opens; these texts then replace
    // the user and the box in the open sheet, which is how the dialog comes to start with one
    // missing.
    pageTexts = {{JOBD_SET_USER_ID, c.user}, {JOBD_SET_BOX_NUMBER, c.box}};
    OpenDialog(
        c.jobType,
        [&](HWND dialog) {
          if (c.warned) pt::ExpectMessageBox(Box(u"These settings were changed:\nJob type: Normal"));
          // The configuration file enforces the job type only while the dialog
          // is cancelled: back on the page, an enforced job type without a user
          // would open the dialog again by itself.
          if (c.enforce) model->overrides = &enforced;
          ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL));
          model->overrides = saved;
          EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        },
        [&](HWND page) { EXPECT_EQ(PageJobType(page), c.after); });
  }
}

TEST_F(JobTypeDialogs, WithFeatureBit46NeitherOkNorCancelWarns) {
  Features(kMask2, kBit46);
  SetText(JOBD_SET_USER_ID, u"bob");
  SetText(JOBD_SET_PASSWORD, u"1234");
  // User and password are both emptied and no box is announced, so a warning from OK or Cancel
  // would fail the case through the fixture's handler.
  pageTexts = {{JOBD_SET_USER_ID, u""}, {JOBD_SET_PASSWORD, u""}};
  OpenDialog(
      1,
      [&](HWND dialog) {
        ASSERT_TRUE(pt::ClickDlgItem(dialog, JOBD_OK_BUTTON));
        EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
      },
      [&](HWND page) { EXPECT_EQ(PageJobType(page), 1u); });
  // The first OpenDialog cleared pageTexts, so the second opening needs them again.
  pageTexts = {{JOBD_SET_USER_ID, u""}, {JOBD_SET_PASSWORD, u""}};
  OpenDialog(
      1, [&](HWND dialog) { ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL)); },
      [&](HWND page) { EXPECT_EQ(PageJobType(page), 1u); });
}

TEST_F(JobTypeDialogs, EmptyingTheUserIdEmptiesThePasswordAtTheNextRefresh) {
  SetText(JOBD_SET_USER_ID, u"bob");
  SetText(JOBD_SET_PASSWORD, u"1234");
  OpenDialog(1, [&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog, JOBD_PASSWORD_EDIT), W(u"1234"));
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_USER_ID_EDIT, u""));
    // Moving the focus away takes the emptied user ID into the settings. The password must then be
    // gone from the setting as well as from its edit.
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    EXPECT_EQ(TextIn(dialog, JOBD_SET_PASSWORD), WText());
    EXPECT_EQ(TextOf(dialog, JOBD_PASSWORD_EDIT), WText());
  });
}

// ---- box number ------------------------------------------------------------------------------

TEST_F(JobTypeDialogs, ABoxNumberOutsideOneToTheModelsMaximumIsRefused) {
  // The cases lie on both sides of each end: 0 and 201 are refused, 1 and 200 accepted. "1a" is
  // refused because it is no number.
  struct Case {
    const char16_t* typed;
    bool refused;
  };
  // The maximum, 200, is behind the carriage return of 435's "Most" entry.
  const Case cases[] = {{u"0", true}, {u"201", true}, {u"1a", true}, {u"200", false}, {u"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << WText(W(c.typed)).size() << " characters, refused " << c.refused);
    // This is the value a refused entry falls back to, in the edit as well as in the setting.
    SetText(JOBD_SET_BOX_NUMBER, u"15");
    OpenDialog(3, [&](HWND dialog) {
      ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, c.typed));
      if (c.refused) pt::ExpectMessageBox(Box(u"Box number must be a number from 1 to 200."));
      // Leaving the edit starts the check; the messages it posts are run before the results are
      // read.
      ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
      pt::PumpMessages();
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      EXPECT_EQ(TextOf(dialog, JOBD_BOX_NUMBER_EDIT), W(c.refused ? u"15" : c.typed));
      EXPECT_EQ(TextIn(dialog, JOBD_SET_BOX_NUMBER), W(c.refused ? u"15" : c.typed));
      if (c.refused) {
        EXPECT_EQ(GetFocus(), Item(dialog, JOBD_BOX_NUMBER_EDIT)) << "the box keeps the focus";
        // The focus went back to the box while the message was up; moving
        // it away again checks again.
        ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, u"16"));
        ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
      }
    });
  }
}

// Calls the check directly on a context built for window 44, because the maximum has to be taken
// out of the choice list while the dialog is open.
TEST_F(JobTypeDialogs, TheBoxMaximumIs500WhenTheModelGivesNone) {
  SetText(JOBD_SET_BOX_NUMBER, u"15");
  OpenDialog(3, [&](HWND dialog) {
    const CtrlInfo* item = PG_FindItemByControlId(dialog, 44, JOBD_BOX_NUMBER_EDIT);
    ASSERT_NE(item, nullptr);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, nullptr, 44, WM_COMMAND, PG_TYPE_DIALOG));
    ChoiceList* list = PG_FindChoiceList(&context, JOBD_SET_BOX_NUMBER);
    ASSERT_NE(list, nullptr);
    // Entry 1 is rewritten below, so the list must have at least two entries.
    ASSERT_GE(list->cEntries, 2);
    // The "Most" entry without a number behind a carriage return.
    LPWSTR own = list->pEntries[1].pszText;
    WCHAR plain[] = {'M', 'o', 's', 't', 0};
    list->pEntries[1].pszText = plain;
    SetWindowTextW(Item(dialog, JOBD_BOX_NUMBER_EDIT), W(u"500"));
    const EditSpec spec = *static_cast<const EditKindData*>(item->pKindData)->pSpec;
    // With no number to read from the entry, 500 is the last value accepted, and 501 is refused
    // with 500 named in the message.
    EXPECT_EQ(PG_CheckBoxNumber(&context, item, &spec), 1);
    SetWindowTextW(Item(dialog, JOBD_BOX_NUMBER_EDIT), W(u"501"));
    pt::ExpectMessageBox(Box(u"Box number must be a number from 1 to 500."));
    EXPECT_EQ(PG_CheckBoxNumber(&context, item, &spec), 0);
    SetWindowTextW(Item(dialog, JOBD_BOX_NUMBER_EDIT), W(u""));
    EXPECT_EQ(PG_CheckBoxNumber(&context, item, &spec), 1) << "an empty box number is accepted";
    list->pEntries[1].pszText = own;
    // Puts a valid number back so that closing the dialog finds nothing to refuse.
    SetWindowTextW(Item(dialog, JOBD_BOX_NUMBER_EDIT), W(u"15"));
  });
}

TEST_F(JobTypeDialogs, AnEmptyBoxNumberStaysAcceptedOnlyInTheSheetWithBit46) {
  // Sheet A on a model with bit 46: once a number was accepted, an empty box
  // number is taken.
  Features(kMask2, kBit46);
  SetText(JOBD_SET_BOX_NUMBER, u"15");
  OpenDialog(3, [&](HWND dialog) {
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, u"16"));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, u""));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    EXPECT_EQ(TextIn(dialog, JOBD_SET_BOX_NUMBER), WText());
    EXPECT_EQ(TextOf(dialog, JOBD_BOX_NUMBER_EDIT), WText());
  });
  // Sheet B of another printer in the same process, without bit 46: the
  // empty box number is put back.
  SheetState other{};
  // The second sheet shares the fixture's printer handle and model context. Only its capabilities
  // differ: the second word stays 0 from the initialiser, so bit 46 is off.
  other.hPrinter = state.hPrinter;
  other.pModelContext = state.pModelContext;
  other.dwPermission = 1;
  other.nSheetKind = state.nSheetKind;
  other.adwCapabilities[0] = kMask2;
  OpenDialog(&other, 3, [&](HWND dialog) {
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, u"16"));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_BOX_NUMBER_EDIT, u""));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_DOC_NAME_EDIT)));
    // What comes back is 16, the number accepted last in this dialog, and not the 15 the settings
    // held when it opened.
    EXPECT_EQ(TextIn(dialog, JOBD_SET_BOX_NUMBER), W(u"16"));
    EXPECT_EQ(TextOf(dialog, JOBD_BOX_NUMBER_EDIT), W(u"16"));
  });
  // `other` is a local state, so the page titles held for it are freed here before it goes out of
  // scope.
  PG_FreePageTitles(&other);
}

TEST_F(JobTypeDialogs, StoredJobOkWithoutADocumentNameWarnsOnceAndKeepsTheDialog) {
  SetText(JOBD_SET_BOX_NUMBER, u"15");
  SetText(JOBD_SET_DOC_NAME, u"");
  OpenDialog(
      3,
      [&](HWND dialog) {
        // Exactly one box is announced. A second one from the same OK would reach the fixture's
        // handler and fail the case, which is how "once" is checked.
        pt::ExpectMessageBox(Box(u"Enter a job name for the stored print job."));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, JOBD_OK_BUTTON));
        pt::PumpMessages();
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
        EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
        // The focus has moved to the empty name, so the user can type it at once. With a name
        // entered, the same OK closes the dialog.
        EXPECT_EQ(GetFocus(), Item(dialog, JOBD_DOC_NAME_EDIT));
        ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_DOC_NAME_EDIT, u"report"));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, JOBD_OK_BUTTON));
        EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
      },
      [&](HWND page) { EXPECT_EQ(TextIn(page, JOBD_SET_DOC_NAME), W(u"report")); });
}

// ---- print time --------------------------------------------------------------------------------

TEST_F(JobTypeDialogs, TheTimeWrapsAroundAndShowsALeadingZero) {
  struct Case {
    const char* name;
    INT upDown;
    WORD setting;
    DWORD start;
    bool up;
    DWORD after;
    const char16_t* shown;
  };
  const Case cases[] = {
      {"hour down from 0", JOBD_HOUR_UPDOWN, JOBD_SET_HOUR, 0, false, 23, u"23"},
      {"hour up from 23", JOBD_HOUR_UPDOWN, JOBD_SET_HOUR, 23, true, 0, u"00"},
      {"hour up from 6", JOBD_HOUR_UPDOWN, JOBD_SET_HOUR, 6, true, 7, u"07"},
      {"minute down from 0", JOBD_MINUTE_UPDOWN, JOBD_SET_MINUTE, 0, false, 59, u"59"},
      {"minute up from 59", JOBD_MINUTE_UPDOWN, JOBD_SET_MINUTE, 59, true, 0, u"00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hour and minute are both zeroed first, so that a value from the row before cannot stay in
    // the one this row does not set.
    Set(JOBD_SET_HOUR, 0);
    Set(JOBD_SET_MINUTE, 0);
    Set(c.setting, c.start);
    OpenDialog(4, [&](HWND dialog) {
      // Each up-down is checked through the edit that shows the same setting: the setting holds
      // the number 7 while the edit shows "07".
      const INT edit = c.upDown == JOBD_HOUR_UPDOWN ? JOBD_HOUR_EDIT : JOBD_MINUTE_EDIT;
      ASSERT_TRUE(pt::PressUpDown(Item(dialog, c.upDown), c.up));
      pt::PumpMessages();
      EXPECT_EQ(NumberIn(dialog, c.setting), c.after);
      EXPECT_EQ(TextOf(dialog, edit), W(c.shown));
    });
  }
}

TEST_F(JobTypeDialogs, HoursBelowTenShowALeadingZeroAndFocusSelectsBothCharacters) {
  Set(JOBD_SET_HOUR, 7);
  Set(JOBD_SET_MINUTE, 5);
  OpenDialog(4, [&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog, JOBD_HOUR_EDIT), W(u"07"));
    EXPECT_EQ(TextOf(dialog, JOBD_MINUTE_EDIT), W(u"05"));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_MINUTE_EDIT)));
    // Both start at 9, which is neither expected result, so a message that filled in nothing would
    // be noticed.
    DWORD start = 9;
    DWORD end = 9;
    SendMessageW(Item(dialog, JOBD_MINUTE_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // The selection runs from 0 to 2, the whole of "05", so typing replaces the leading zero along
    // with the digit.
    EXPECT_EQ(end, 2u);
    // A typed hour below ten shows its zero once the box is left.
    ASSERT_NO_FATAL_FAILURE(Retype(dialog, JOBD_HOUR_EDIT, u"9"));
    ASSERT_TRUE(pt::FocusControl(Item(dialog, JOBD_MINUTE_EDIT)));
    EXPECT_EQ(NumberIn(dialog, JOBD_SET_HOUR), 9u);
    EXPECT_EQ(TextOf(dialog, JOBD_HOUR_EDIT), W(u"09"));
  });
}

}  // namespace job_type_dialogs_test
