// The direct-fax page (window 52) in a property sheet over a fixture model
// with the fax settings: the template its model selects, the radio groups
// and the check box writing their settings, the activation that follows the
// fax kit and the job type, and the phone-book button's dispatch.
#include <gtest/gtest.h>

#include <vector>

#include "fax/direct_fax_page.h"
#include "fax/fax_list.h"
#include "item_kinds_env.h"

namespace direct_fax_page_test {

using namespace item_kinds_env;

// Checks the fax page from both sides: what its controls show for given settings, and what a click
// writes back. FaxPage() turns the model's state into a page entry, RunPage shows that entry and
// hands the sheet and page windows to the test's lambda, and the lambda drives the controls.
// Capability bits must therefore be set before FaxPage(), and settings before RunPage. The last
// test also calls the button's handler directly, with a recorder as the next step, to see what it
// keeps and what it forwards.
constexpr DWORD kFaxKitBit = 1u << (41 - 32);  // capability -65495: the short template

// A missing control also gives false, so false alone does not tell an unchecked button from an
// absent one.
bool Checked(HWND page, INT id) {
  return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

bool Enabled(HWND page, INT id) {
  return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

// IsWindowVisible also needs the parent windows to be visible, so the answer has meaning only
// while RunPage shows the sheet.
bool Visible(HWND page, INT id) {
  return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

class DirectFaxPage : public ItemKindsEnv {
 protected:
  void SetUp() override {
    // Set first, so that the flag is already true when the base SetUp runs.
    driverTemplates = true;
    ItemKindsEnv::SetUp();
  }

  // Window 52 as the page list chooses it for the model.
  const WndInfoEntry* FaxPage() {
    // The state is read at the time of the call, so each case asks again after changing a
    // capability.
    return PG_SelectPageVariant(FALSE, settings.data(), printer.data(), PG_GetWindowEntry(52, PG_VARIANT_DEFAULT),
                                &state);
  }
};

TEST_F(DirectFaxPage, TheModelChoosesTheTemplateAndEveryGroupWritesItsSetting) {
  struct Case {
    bool shortTemplate;  // capability -65495
    INT templateId;
    const char* picture;
  };
  for (const Case& c : {Case{false, 517, "direct_fax_page_517.png"}, Case{true, 6011, "direct_fax_page_6011.png"}}) {
    SCOPED_TRACE(c.templateId);
    // Capability -65495 is 0xFFFF0029, whose low word is 41; the second DWORD starts at 32, so the
    // bit is 41 - 32 = 9, mask 0x200. Nothing clears it again in this test, so the case without it
    // has to run first.
    if (c.shortTemplate) state.adwCapabilities[1] |= kFaxKitBit;
    const WndInfoEntry* entry = FaxPage();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->pRecord, nullptr);
    EXPECT_EQ(entry->pRecord->nTemplate, c.templateId);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          for (INT id = 6000; id <= 6010; ++id) {
            // Both templates have 6004 and 6009; 6005 to 6008 exist only in the long one.
            const bool present = !c.shortTemplate || id < 6005 || id > 6008;
            EXPECT_EQ(GetDlgItem(page, id) != nullptr, present) << id;
          }
          // The model's defaults: the first resolution, the first report
          // choice, the header line off.
          EXPECT_TRUE(Checked(page, FAXP_RESOLUTION_FIRST));
          EXPECT_FALSE(Checked(page, FAXP_HEADER_CHECK));
          EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath(c.picture)));

          // A failed ASSERT_ in here ends the lambda only, not the test around it.
          ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_RESOLUTION_FIRST + 2));
          // The setting takes the button's offset in its group: the button at FIRST + 2 writes 2.
          EXPECT_EQ(Current(FAXP_SET_RESOLUTION), 2);
          EXPECT_FALSE(Checked(page, FAXP_RESOLUTION_FIRST));
          ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_RESOLUTION_FIRST + 3));
          EXPECT_EQ(Current(FAXP_SET_RESOLUTION), 3);
          ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_HEADER_CHECK));
          EXPECT_EQ(Current(FAXP_SET_HEADER), 1);
          ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_HEADER_CHECK));
          EXPECT_EQ(Current(FAXP_SET_HEADER), 0);
          if (!c.shortTemplate) {
            EXPECT_TRUE(Checked(page, FAXP_REPORT_FIRST));
            ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_REPORT_FIRST + 2));
            EXPECT_EQ(Current(FAXP_SET_REPORT), 2);
            EXPECT_TRUE(Checked(page, FAXP_REPORT_FIRST + 2));
            EXPECT_FALSE(Checked(page, FAXP_REPORT_FIRST));
          } else {
            // The case before set the report to 2, so the 0 expected here also relies on one page
            // run's choices not reaching the next.
            EXPECT_EQ(Current(FAXP_SET_REPORT), 0) << "the short page has no report group";
          }
        },
        entry);
  }
}

TEST_F(DirectFaxPage, ActivationFollowsTheFaxKitAndTheJobType) {
  struct Case {
    DWORD kit;
    DWORD jobType;
    bool phoneBookEnabled;
    bool defaultsShown;
  };
  // All four combinations show that the two inputs act independently: the kit alone enables the
  // phone book, and job type 5 alone shows the defaults button. Kit 0 with job type 5 gives a
  // disabled phone book beside a visible defaults button.
  for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, true, false}, Case{0, 5, false, true},
                        Case{1, 5, true, true}}) {
    SCOPED_TRACE(testing::Message() << "kit " << c.kit << ", job type " << c.jobType);
    // Both are set before the page opens, so this checks the state it starts in, not a change
    // while it is shown.
    Set(FAXP_SET_FAX_KIT, c.kit);
    Set(FAXP_SET_JOB_TYPE, c.jobType);
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_TRUE(Visible(page, FAXP_PHONE_BOOK_BUTTON));
          EXPECT_EQ(Enabled(page, FAXP_PHONE_BOOK_BUTTON), c.phoneBookEnabled);
          EXPECT_EQ(Visible(page, FAXP_DEFAULTS_BUTTON), c.defaultsShown);
          EXPECT_EQ(Enabled(page, FAXP_DEFAULTS_BUTTON), c.defaultsShown);
        },
        FaxPage());
  }
}

TEST_F(DirectFaxPage, ThePhoneBookButtonPublishesTheSharedFolderWhenClicked) {
  Set(FAXP_SET_FAX_KIT, 1);
  Set(FAXP_SET_JOB_TYPE, 5);
  WCHAR folder[FAXL_SHARED_PATH_CHARS] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAXL_PHONE_BOOK_FOLDER_KIND, folder, FAXL_SHARED_PATH_CHARS));
  // The folder must not exist yet, or finding it after the click would prove nothing.
  ASSERT_EQ(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("direct_fax_page_fax_job.png")));
        // Another notification of the button is not a click: nothing made.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(FAXP_PHONE_BOOK_BUTTON, BN_SETFOCUS),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, FAXP_PHONE_BOOK_BUTTON)));
        EXPECT_EQ(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
        ASSERT_TRUE(pt::ClickDlgItem(page, FAXP_PHONE_BOOK_BUTTON));
        // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so a missing folder
        // would pass this line; the next one rules that out.
        EXPECT_NE(GetFileAttributesW(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
      },
      FaxPage());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Corvane\\ZQ KBN Printer Driver\\Phone Book"), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR value[FAXL_SHARED_PATH_CHARS] = {};
  DWORD type = 0;
  DWORD cb = sizeof(value);
  // The null name reads the key's default value, and cb counts bytes, not characters. EXPECT_
  // rather than ASSERT_ lets the key be closed after a failure.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &cb), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(WText(value), WText(folder));
}

// The button's own handler: a click is the phone book's (answer 0: the
// library's name is never answered, so nothing is loaded); every other
// message goes on to the push button's generic behaviour unchanged.
struct Passed {
  UINT uMessage;
  WPARAM wParam;
  LPARAM lParam;
  const CtrlInfo* pItem;
  LPCVOID pKindData;
};
// Global because pfnNext is a plain function pointer and RecordGeneric has no object to record
// into.
std::vector<Passed> g_passed;
INT_PTR RecordGeneric(ControlContext*, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                      LPCVOID pKindData) {
  g_passed.push_back(Passed{uMessage, wParam, lParam, pItem, pKindData});
  // Differs from the click's answer 0, so the handler's result shows whether the recorder
  // answered.
  return 7;
}

TEST_F(DirectFaxPage, OnlyAClickIsThePhoneBooksEverythingElseReachesTheButtonsBehaviour) {
  const CtrlInfo* button = nullptr;
  for (WORD i = 0; i < FAXP_PageInfo517.cItems; ++i)
    if (FAXP_PageInfo517.pItems[i].nControlId == FAXP_PHONE_BOOK_BUTTON) button = &FAXP_PageInfo517.pItems[i];
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->nKind, PG_KIND_BUTTON);
  ASSERT_NE(button->pfnHandler, nullptr);
  RunPage(
      [&](HWND, HWND page) {
        g_passed.clear();
        ControlContext context{};
        ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 52, WM_COMMAND, PG_TYPE_PAGE));
        // Set after PG_InitControlContext, so that nothing it fills in can replace the recorder.
        context.pfnNext = &RecordGeneric;
        // Only its address matters: the same pointer has to arrive at the recorder.
        const int marker = 0;
        struct Message {
          UINT uMessage;
          WPARAM wParam;
        };
        for (const Message& m : {Message{WM_COMMAND, MAKEWPARAM(FAXP_PHONE_BOOK_BUTTON, BN_SETFOCUS)},
                                 Message{WM_COMMAND, MAKEWPARAM(FAXP_PHONE_BOOK_BUTTON, BN_DOUBLECLICKED)},
                                 Message{PG_MSG_REFRESH, 0}}) {
          EXPECT_EQ(button->pfnHandler(&context, m.uMessage, m.wParam, 42, button, &marker), 7);
          ASSERT_FALSE(g_passed.empty());
          EXPECT_EQ(g_passed.back().uMessage, m.uMessage);
          EXPECT_EQ(g_passed.back().wParam, m.wParam);
          EXPECT_EQ(g_passed.back().lParam, 42);
          EXPECT_EQ(g_passed.back().pItem, button);
          EXPECT_EQ(g_passed.back().pKindData, &marker);
        }
        // The count is taken before the click, so a forwarded click would show as one entry more.
        const size_t passed = g_passed.size();
        EXPECT_EQ(button->pfnHandler(&context, WM_COMMAND, MAKEWPARAM(FAXP_PHONE_BOOK_BUTTON, BN_CLICKED), 0,
                                     button, nullptr),
                  0);
        EXPECT_EQ(g_passed.size(), passed) << "a click is not passed on";
        // The context is the test's own, so a buffer attached to it is freed here.
        if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
      },
      FaxPage());
}

}  // namespace direct_fax_page_test
