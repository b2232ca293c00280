// The watermark page (window 17) in a property sheet over the item fixture
// model: the edit buttons by the watermark's kind and the editors a double
// click opens, delete, the form-overlay controls with the folder check and
// the form sent to the printer, and the font choices held while the page is
// active. The page is painted for a person to look at.
#include <gtest/gtest.h>
#include <platform/testing_pixels.h>

#include <algorithm>
#include <vector>

#include "page_engine/choice_cache.h"
#include "watermark_env.h"

namespace watermark_page_test {

using namespace watermark_env;

// Set or cleared in adwCapabilities[0] before a sheet is opened. With the bit the form-overlay
// controls are shown and the folder check runs, without it they are hidden.
constexpr DWORD kFormCapability = 0x200;

// The editor's own Cancel where the dialog has one (the engine restores the
// settings the editor changed), else the dialog ended.
void CancelDialog(HWND dialog) {
  if (GetDlgItem(dialog, IDCANCEL) != nullptr)
    pt::ClickDlgItem(dialog, IDCANCEL);
  else
    EndDialog(dialog, IDCANCEL);
}

class WatermarkPage : public WatermarkEnv {
 protected:
  // The added font families go first, then the base fixture is taken down, so that a family one
  // test added does not turn up in the font lists of the next.
  void TearDown() override {
    pt::RemoveAddedFontFamilies();
    WatermarkEnv::TearDown();
  }

  // The search starts at -1, which means from the top of the list, and compares whole strings.
  // LB_ERR means the name is not listed. An index holds only as long as the list keeps its order.
  static INT ListIndex(HWND page, const char16_t* name) {
    return static_cast<INT>(SendMessageW(GetDlgItem(page, STAMP_LIST), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(W(name))));
  }

  // A page notification as the sheet frame sends it; the page's answer.
  static LRESULT Notify(HWND page, UINT code) {
    NMHDR header{GetParent(page), 0, code};
    // A dialog procedure hands back its answer through DWLP_MSGRESULT, so the word is read right
    // after the send. For PSN_KILLACTIVE, 1 keeps the page and 0 lets it go.
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    return GetWindowLongPtrW(page, DWLP_MSGRESULT);
  }
};

TEST_F(WatermarkPage, TheEditButtonsFollowTheWatermarksKind) {
  struct Case {
    const char* what;
    StampRecord stamp;
    bool bitmapShown, bitmapEnabled, textShown, textEnabled;
    const char* picture;
  };
  // With no watermark the text button stays visible but disabled, so one of the two edit buttons
  // is shown in all three cases. The hidden one has to be disabled as well.
  const Case cases[] = {
      {"no watermark", TextStamp(u"", u""), false, false, true, false, "watermark_page_none.png"},
      {"text", TextStamp(u"Mine", u"MINE"), false, false, true, true, nullptr},
      {"bitmap", BitmapStamp(u"Logo", u"C:\\logo.bmp"), true, true, false, false, nullptr},
  };
  // The bitmap record only holds a path, so the file is made before a page shows it. 3780 pixels
  // per metre is about 96 dpi (3780 x 0.0254).
  WriteBitmap(u"C:\\logo.bmp", 40, 20, 3780);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record without a name stands for "no watermark" and is only put into the document, not
    // into the store.
    if (c.stamp.szName[0] != 0) Store(c.stamp);
    // No sheet is open yet, so this writes the test's own settings, which the page then starts
    // from.
    Use(c.stamp);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          EXPECT_EQ(Visible(page, STAMP_EDIT_BITMAP), c.bitmapShown);
          EXPECT_EQ(Enabled(page, STAMP_EDIT_BITMAP), c.bitmapEnabled);
          EXPECT_EQ(Visible(page, STAMP_EDIT_TEXT), c.textShown);
          EXPECT_EQ(Enabled(page, STAMP_EDIT_TEXT), c.textEnabled);
          // Creating a bitmap watermark and the annotation do not depend on the kind of the
          // current watermark.
          EXPECT_TRUE(Enabled(page, STAMP_NEW_BITMAP));
          EXPECT_TRUE(Enabled(page, STAMP_ANNOTATION));
          if (c.picture != nullptr) {
            EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath(c.picture)));
          }
        },
        Page());
  }
}

TEST_F(WatermarkPage, ChoosingAWatermarkTakesItWholeAndADoubleClickOpensItsEditor) {
  StampRecord text = TextStamp(u"Mine", u"MINE");
  // A flag and a colour besides name and text, so that the comparison below covers more of the
  // record than its two strings.
  text.bSetting302 = 1;
  text.dwColor = RGB(200, 0, 0);
  Store(text);
  const StampRecord logo = BitmapStamp(u"Logo", u"C:\\logo.bmp");
  Store(logo);
  WriteBitmap(u"C:\\logo.bmp", 40, 20, 3780);
  struct Opened {
    UINT templateId;
  };
  RunPage(
      [&](HWND, HWND page) {
        HWND list = GetDlgItem(page, STAMP_LIST);
        // Both indexes are taken once and used again after the first editor has been cancelled, so
        // the list order must survive that.
        const INT mine = ListIndex(page, u"Mine");
        const INT bitmap = ListIndex(page, u"Logo");
        // A failed ASSERT returns from the lambda only; the rest of the test function still runs.
        ASSERT_NE(mine, LB_ERR);
        ASSERT_NE(bitmap, LB_ERR);

        ASSERT_TRUE(pt::PickListItem(list, mine));
        // While the sheet is open Current() reads the sheet's settings, and SameStamp ignores what
        // lies behind the end of the texts.
        EXPECT_TRUE(SameStamp(Current(), text)) << "the whole stored watermark, not the name alone";
        EXPECT_TRUE(Enabled(page, STAMP_EDIT_TEXT));
        EXPECT_FALSE(Visible(page, STAMP_EDIT_BITMAP));

        // Each double click opens the editor of the watermark's kind.
        for (const auto& [index, templateId] : {std::pair<INT, UINT>{mine, 525}, std::pair<INT, UINT>{bitmap, 526}}) {
          // The script is registered before the double click because a modal dialog does not
          // return until it is closed, so something has to cancel it from inside.
          pt::ExpectModal(pt::ModalScript{templateId, std::nullopt, &CancelDialog});
          ASSERT_TRUE(pt::PickListItem(list, index, true));
          // Drains the queue, so that an editor opened through a posted message has also come and
          // gone before the scripts are counted.
          pt::PumpMessages();
          EXPECT_EQ(pt::PendingModals(), 0u) << templateId;
        }
        // The bitmap came last in the loop and its editor was cancelled, so the document must hold
        // the stored record unchanged.
        EXPECT_TRUE(SameStamp(Current(), logo));
        EXPECT_TRUE(Visible(page, STAMP_EDIT_BITMAP));
        EXPECT_FALSE(Visible(page, STAMP_EDIT_TEXT));
      },
      Page());
}

TEST_F(WatermarkPage, WithSetting1333TheNewBitmapAndHeaderButtonsAreShownDisabled) {
  Set(STAMP_SET_NO_NEW_BITMAP, 1);
  RunPage(
      [&](HWND, HWND page) {
        for (INT id : {STAMP_NEW_BITMAP, STAMP_ANNOTATION}) {
          EXPECT_TRUE(Visible(page, id)) << id;
          EXPECT_FALSE(Enabled(page, id)) << id;
        }
        EXPECT_TRUE(Enabled(page, STAMP_NEW_TEXT));
      },
      Page());
}

// The mark the button's generic behaviour (which opens the dialog) finds.
DWORD g_markAtDialog = 0;
// The handler is a plain function pointer and cannot capture the fixture, so globals carry the
// sheet state in and the mark out.
SheetState* g_markState = nullptr;
// Takes the place of the next handler in the chain, where the dialog would be opened. It notes the
// change mark at that moment and opens nothing.
INT_PTR RecordMark(ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) {
  g_markAtDialog = g_markState->dwChangeMark;
  return 0;
}

// Two passes for each button: a real click proves which dialog opens, then a direct call of the
// button's handler shows whether the mark was set before the chain went on.
TEST_F(WatermarkPage, TheButtonsOpenTheirDialogsAndMarkTheSheetChangedFirst) {
  Store(TextStamp(u"Mine", u"MINE"));
  Use(TextStamp(u"Mine", u"MINE"));
  struct Case {
    INT button;
    UINT templateId;
    bool marks;  // the sheet's change mark is set before the dialog opens
  };
  for (const Case& c : {Case{STAMP_NEW_TEXT, 525, true}, Case{STAMP_EDIT_TEXT, 525, true},
                        Case{STAMP_NEW_BITMAP, 526, false}, Case{STAMP_ANNOTATION, 536, true}}) {
    SCOPED_TRACE(c.button);
    const CtrlInfo* item = nullptr;
    // Looks up the control's row in the page table, as the handler and its kind data are needed
    // for the direct call further down.
    for (WORD i = 0; i < STAMP_PageInfo.cItems; ++i)
      if (STAMP_PageInfo.pItems[i].nControlId == c.button) item = &STAMP_PageInfo.pItems[i];
    ASSERT_NE(item, nullptr);
    RunPage(
        [&](HWND, HWND page) {
          pt::ExpectModal(pt::ModalScript{c.templateId, std::nullopt, &CancelDialog});
          ASSERT_TRUE(pt::ClickDlgItem(page, c.button));
          EXPECT_EQ(pt::PendingModals(), 0u);
          // The list is built again: the watermark is still there.
          EXPECT_NE(ListIndex(page, u"Mine"), LB_ERR);

          ControlContext context{};
          ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 17, WM_COMMAND, PG_TYPE_PAGE));
          // Put in after PG_InitControlContext, so that the initialisation cannot replace it.
          context.pfnNext = &RecordMark;
          g_markState = &state;
          g_markAtDialog = 0;
          // The real click above may already have set the mark. From zero, a non-zero value seen
          // by RecordMark can only come from the handler called next.
          state.dwChangeMark = 0;
          item->pfnHandler(&context, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0, item, item->pKindData);
          EXPECT_EQ(g_markAtDialog != 0, c.marks);
          // The context may own a buffer, which the caller has to free.
          if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
        },
        Page());
  }
}

TEST_F(WatermarkPage, DeleteRemovesOnlyTheUsersOwnWatermarkAfterAsking) {
  Store(TextStamp(u"Mine", u"MINE"));
  StampRecord builtIn{};
  ASSERT_TRUE(USTORE_LoadDefaultStamp(&builtIn, 1));
  struct Case {
    const char* what;
    StampRecord stamp;
    int answer;  // 0: no question
    bool deleted;
    INT existsAfter;
  };
  // The order matters: "Mine" is stored once above, so the Cancel case must run before the OK case
  // removes it. The built-in record needs no storing, as the store knows its name by default.
  const Case cases[] = {
      {"built-in", builtIn, 0, false, USTORE_STAMP_DEFAULT_NAME},
      {"own, Cancel", TextStamp(u"Mine", u"MINE"), IDCANCEL, false, USTORE_STAMP_OK},
      {"own, OK", TextStamp(u"Mine", u"MINE"), IDOK, true, USTORE_STAMP_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.stamp);
    // Scripted before the sheet opens. For the built-in watermark no question is expected, so none
    // is announced.
    if (c.answer != 0) ExpectBox(c.answer, kWarningOkCancel, u"Mine: delete the selected item?");
    RunPage(
        [&](HWND, HWND page) {
          ASSERT_TRUE(pt::ClickDlgItem(page, STAMP_DELETE));
          EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
          if (c.deleted) {
            // Deleting also clears the document's watermark, which brings the buttons to the "no
            // watermark" state: text button visible but disabled.
            EXPECT_EQ(Text(STAMP_SET_NAME), WText());
            EXPECT_EQ(Text(STAMP_SET_TEXT), WText());
            EXPECT_EQ(ListIndex(page, u"Mine"), LB_ERR) << "the list was reloaded";
            EXPECT_EQ(GetFocus(), GetDlgItem(page, STAMP_LIST));
            EXPECT_FALSE(Visible(page, STAMP_EDIT_BITMAP));
            EXPECT_TRUE(Visible(page, STAMP_EDIT_TEXT));
            EXPECT_FALSE(Enabled(page, STAMP_EDIT_TEXT));
            EXPECT_TRUE(Visible(page, STAMP_PAGE_PREVIEW));
          } else {
            EXPECT_EQ(Text(STAMP_SET_NAME), WText(c.stamp.szName));
          }
        },
        Page());
    // Asked after the sheet has closed, so the result is that of the store and not of the page's
    // list.
    EXPECT_EQ(USTORE_StampExists(hPrinter, c.stamp.szName, model), c.existsAfter);
  }
}

// Only what follows the last backslash counts: "C:\long folder name\x" passes with one character,
// "C:\123456789" fails with nine. A trailing backslash leaves an empty component and fails, while
// an empty or null folder as a whole is accepted.
TEST(FormFolder, TheLastComponentHasOneToEightCharacters) {
  const struct {
    const char16_t* folder;
    BOOL accepted;
  } cases[] = {
      {u"", TRUE},           {u"forms", TRUE},          {u"12345678", TRUE},       {u"123456789", FALSE},
      {u"C:\\a", TRUE},      {u"C:\\12345678", TRUE},   {u"C:\\123456789", FALSE}, {u"C:\\forms\\", FALSE},
      {u"\\\\srv\\f", TRUE}, {u"C:\\long folder name\\x", TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(STAMP_IsFormFolderAcceptable(W(c.folder)), c.accepted);
  }
  EXPECT_TRUE(STAMP_IsFormFolderAcceptable(nullptr));
}

TEST_F(WatermarkPage, AFolderThatFailsTheCheckKeepsThePage) {
  state.adwCapabilities[0] |= kFormCapability;
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        HWND folder = GetDlgItem(page, STAMP_FORM_FOLDER);
        ASSERT_TRUE(IsWindowVisible(folder));
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("watermark_page_forms.png")));
        SetWindowTextW(folder, W(u"C:\\formfolder"));  // 10 characters after the backslash
        ExpectBox(IDOK, kWarningOk, u"at most 8 characters");
        // The refusal has three parts: the box, the answer 1 and the focus back on the folder
        // field. With "forms", five characters, the answer becomes 0.
        EXPECT_EQ(Notify(page, static_cast<UINT>(PSN_KILLACTIVE)), 1);
        EXPECT_EQ(GetFocus(), folder);
        SetWindowTextW(folder, W(u"C:\\forms"));
        EXPECT_EQ(Notify(page, static_cast<UINT>(PSN_KILLACTIVE)), 0);
        // The notifications are sent by hand and the sheet has not really changed pages, so the
        // page is made active again before the sheet closes.
        Notify(page, static_cast<UINT>(PSN_SETACTIVE));
      },
      Page());
}

TEST_F(WatermarkPage, WithoutTheFormCapabilityTheFormControlsAreHidden) {
  // Both runs share one state object, so the bit is cleared explicitly in the first run instead of
  // relying on its starting value.
  for (bool capable : {false, true}) {
    SCOPED_TRACE(capable);
    if (capable) {
      state.adwCapabilities[0] |= kFormCapability;
    } else {
      state.adwCapabilities[0] &= ~kFormCapability;
    }
    RunPage(
        [&](HWND, HWND page) {
          for (INT id : std::initializer_list<INT>{STAMP_FORM_LABEL, STAMP_FORM_FOLDER_LABEL, STAMP_FORM_MODE_FIRST, STAMP_FORM_MODE_FIRST + 2, STAMP_FORM_FOLDER,
                         STAMP_FORM_BROWSE, STAMP_FORM_SEND, STAMP_FORM_NOTE}) {
            EXPECT_EQ(Visible(page, id), capable) << id;
          }
          // Hidden controls are not checked when the page is left.
          SetWindowTextW(GetDlgItem(page, STAMP_FORM_FOLDER), W(u"C:\\formfolder"));
          // The same ten-character folder is used in both runs; only with the capability does it
          // bring the box and the answer 1.
          if (capable) ExpectBox(IDOK, kWarningOk, u"at most 8 characters");
          EXPECT_EQ(Notify(page, static_cast<UINT>(PSN_KILLACTIVE)), capable ? 1 : 0);
          Notify(page, static_cast<UINT>(PSN_SETACTIVE));
        },
        Page());
  }
}

TEST_F(WatermarkPage, SendingTheFormOpensFolderNameAndExtensionJoined) {
  state.adwCapabilities[0] |= kFormCapability;
  ASSERT_TRUE(CreateDirectoryW(W(u"C:\\forms"), nullptr));
  HANDLE file = CreateFileW(W(u"C:\\forms\\LOGO.kfm"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The handle was opened without sharing, so it must be closed before the page can open the file.
  CloseHandle(file);
  struct Case {
    const char* what;
    const char16_t* folder;
    const char16_t* name;
    bool missing;  // the 458 box
  };
  // Folder "C:\forms" and name "LOGO" have to give C:\forms\LOGO.kfm, with or without the trailing
  // backslash. In the first case the folder does not exist either, yet the empty name ends the
  // matter without a box.
  const Case cases[] = {
      {"no form name: nothing", u"C:\\nowhere", u"", false},
      {"folder without a backslash", u"C:\\forms", u"LOGO", false},
      {"folder with its backslash", u"C:\\forms\\", u"LOGO", false},
      {"a file that is not there", u"C:\\forms", u"OTHER", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunPage(
        [&](HWND, HWND page) {
          // Written into the open sheet's settings and not into the edit fields, so this must
          // happen inside the callback.
          SetText(STAMP_SET_FORM_FOLDER, c.folder);
          SetText(STAMP_SET_FORM_NAME, c.name);
          if (c.missing) ExpectBox(IDOK, kWarningOk, u"form file cannot be opened");
          ASSERT_TRUE(pt::ClickDlgItem(page, STAMP_FORM_SEND));
          EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
          if (c.missing) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page, STAMP_FORM_FILE_NAME));
          }
        },
        Page());
    // Counts the boxes that were shown, which also catches one that no case expected. The reset
    // below keeps the count separate for each case.
    EXPECT_EQ(pt::ShownMessageBoxes().size(), c.missing ? 1u : 0u);
    pt::ResetMessageBoxes();
  }
}

TEST_F(WatermarkPage, FontChoicesLeaveOutVerticalFacesAndAreFreedWhenThePageIsLeft) {
  // Windows marks the vertical variant of a font with a leading "@". The upright family is the
  // counterpart that must stay in the lists.
  pt::AddFontFamily(u"@Vertical Sans", TRUETYPE_FONTTYPE);
  pt::AddFontFamily(u"Upright Sans", TRUETYPE_FONTTYPE);
  RunPage(
      [&](HWND, HWND page) {
        ASSERT_NE(state.pSheetFonts, nullptr);
        // The names are copied out of the sheet's font table, which both face lists are then
        // compared with in content: upright in, vertical out.
        std::vector<WText> table;
        for (WORD i = 0; i < state.cSheetFonts; ++i) table.push_back(WText(state.pSheetFonts[i].lfFaceName));
        EXPECT_NE(std::find(table.begin(), table.end(), WText(W(u"Upright Sans"))), table.end());
        EXPECT_EQ(std::find(table.begin(), table.end(), WText(W(u"@Vertical Sans"))), table.end());
        ControlContext context{};
        ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 17, WM_COMMAND, PG_TYPE_PAGE));
        for (WORD id : std::initializer_list<WORD>{STAMP_SET_FACE, STAMP_SET_SECOND_FACE}) {
          const ChoiceList* faces = PG_FindChoiceList(&context, id);
          ASSERT_NE(faces, nullptr) << id;
          std::vector<WText> names;
          for (INT i = 0; i < faces->cEntries; ++i) names.push_back(WText(faces->pEntries[i].pszText));
          EXPECT_NE(std::find(names.begin(), names.end(), WText(W(u"Upright Sans"))), names.end());
          EXPECT_NE(std::find(names.begin(), names.end(), WText(W(u"CG Times"))), names.end()) << "a device font";
          EXPECT_EQ(std::find(names.begin(), names.end(), WText(W(u"@Vertical Sans"))), names.end());
        }

        // The baseline is taken while the font table and both choice lists are held. Leaving must
        // lower it, coming back must restore exactly this number, and leaving again must give the
        // lower one.
        const std::size_t held = pt::LiveHeapBlockCount();
        EXPECT_EQ(Notify(page, static_cast<UINT>(PSN_KILLACTIVE)), 0);
        const std::size_t left = pt::LiveHeapBlockCount();
        EXPECT_LT(left, held);
        EXPECT_EQ(state.pSheetFonts, nullptr);
        EXPECT_EQ(PG_FindChoiceList(&context, STAMP_SET_FACE), nullptr);
        EXPECT_EQ(PG_FindChoiceList(&context, STAMP_SET_SECOND_FACE), nullptr);
        // Back and away again: the same blocks, nothing kept twice.
        Notify(page, static_cast<UINT>(PSN_SETACTIVE));
        EXPECT_EQ(pt::LiveHeapBlockCount(), held);
        Notify(page, static_cast<UINT>(PSN_KILLACTIVE));
        EXPECT_EQ(pt::LiveHeapBlockCount(), left);
        Notify(page, static_cast<UINT>(PSN_SETACTIVE));
        // Freed only after the last count, since releasing it in between could shift the numbers
        // compared.
        if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
      },
      Page());
  // The page was active again when the callback ended, so this covers the table being released by
  // closing the sheet and not by leaving the page by hand.
  EXPECT_EQ(state.pSheetFonts, nullptr) << "freed when the sheet is cancelled";
}

}  // namespace watermark_page_test
