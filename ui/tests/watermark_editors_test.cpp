// The text watermark editors (windows 18 and 19) opened from the watermark
// page over the item fixture model: the name check at OK against the user's
// stamp store, the new watermark's default and automatic name, the colour
// choice and the custom colour dialog, and the default button. The editors
// are painted for a person to look at.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "engine_window_check.h"
#include "event_settings.h"
#include "page_engine/choice_access.h"
#include "page_engine/item_state.h"
#include "page_engine/sheet_state.h"
#include "watermark_env.h"
#include "watermarks/watermark_editors.h"

namespace watermark_editors_test {

using namespace watermark_env;

// The text editor tests that use this path just put it in a record; the bitmap editor tests that
// use it write a real file there before the editor opens.
constexpr const char16_t* kLogoPath = u"C:\\logo.bmp";

// Each test stores and selects watermarks first, then hands RunEditor a script that works on the
// open editor. Inside the script a test compares two views: BoxText reads what a control shows,
// DialogText and DialogNumber read the settings behind it. Table tests call TearDown and SetUp by
// hand between rows, so both must stay callable more than once within one test.
class WatermarkEditors : public WatermarkEnv {
 protected:
  // The item fixture model with the watermark settings' ranges and choices.
  void SetUp() override {
    databasePath = u"F:\\WMEDIT.DDD";
    WatermarkEnv::SetUp();
  }
  void TearDown() override {
    // The dialog answers queued by a test and the code page 932 that some rows choose would
    // otherwise carry over into the next row or test. A test that needs another code page
    // therefore sets it after SetUp.
    pt::ResetCommonDialogs();
    pt::SetAnsiCodePage(1252);
    WatermarkEnv::TearDown();
  }

  // Opens the editor from its page button and runs `act` on it; the script
  // cancels the dialog when `act` left it open.
  void RunEditor(INT button, const std::function<void(HWND)>& act) {
    // The two bitmap buttons lead to the bitmap template and every other button is taken for a
    // text one, so a new editor needs its own case here or the script waits for the wrong
    // template.
    const bool bitmap = button == STAMP_NEW_BITMAP || button == STAMP_EDIT_BITMAP;
    const UINT templateId = bitmap ? STAMP_BITMAP_EDITOR_TEMPLATE : STAMP_TEXT_EDITOR_TEMPLATE;
    RunPage(
        [&](HWND, HWND page) {
          // The script is queued before the click because the dialog is modal: the click comes
          // back once the dialog has closed, and by then nothing could be done to it.
          pt::ExpectModal(pt::ModalScript{templateId, std::nullopt, [&](HWND dialog) {
                                            act(dialog);
                                            // A failed ASSERT inside `act` returns from `act`
                                            // alone, so this line still runs and the modal dialog
                                            // cannot stay open and hang the test. A script that
                                            // already pressed OK successfully finds the dialog
                                            // closed and skips the Cancel.
                                            if (Open(dialog)) pt::ClickDlgItem(dialog, IDCANCEL);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, button));
          // A script still pending here means that the button opened no dialog with the expected
          // template.
          EXPECT_EQ(pt::PendingModals(), 0u);
        },
        Page());
  }

  // Both questions are needed: a dialog ended with EndDialog is hidden at once, while its window
  // is destroyed somewhat later. A hidden window and a destroyed one both count as closed, so a
  // script may ask right after clicking OK.
  static bool Open(HWND dialog) { return IsWindow(dialog) && IsWindowVisible(dialog); }

  // A setting of the copy the dialog works on.
  static WText DialogText(HWND dialog, WORD wId) {
    // The settings and printer pointers come from the dialog window itself, so the answer includes
    // edits that OK has not stored yet. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value; the zeroed buffer keeps the result a terminated string if the
    // read fails.
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    WCHAR text[STAMP_PATH_CHARS] = {};
    EXPECT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
    EXPECT_TRUE(DOCEV_ReadText(wId, settings, printer, text, STAMP_PATH_CHARS));
    return WText(text);
  }
  // Plants a value directly in the dialog's settings without going through a control. Tests use it
  // to set up a state that a later click must overwrite or leave alone.
  static void PutDialogNumber(HWND dialog, WORD wId, DWORD dwValue) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    ASSERT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // The read serves to learn the setting's type and size, which the write must pass back
    // unchanged; the value read is not used. The new value goes in by address.
    ASSERT_EQ(DMAC_GetValue(wId, settings, printer, &type, &size, &value), DMA_OK);
    ASSERT_EQ(DMAC_SetValue(wId, settings, printer, type, size, &dwValue), DMA_OK);
  }
  // Works for edits, buttons, labels and combo boxes alike. Checking it next to DialogText shows
  // that the control and its setting agree, which neither check shows alone.
  static WText BoxText(HWND dialog, INT id) { return WText(pt::WindowText(GetDlgItem(dialog, id))); }
  // Replaces an edit's text, or a combo box's typed text, as a person
  // would: focus, select all, type.
  static void Retype(HWND dialog, INT id, const char16_t* text) {
    // Taking the focus is part of the effect: the control that had it loses it, and the editors
    // take over a typed value at that moment. Two calls in a row thus commit the first text, while
    // the second stays uncommitted until the focus moves again.
    HWND edit = GetDlgItem(dialog, id);
    ASSERT_TRUE(pt::FocusControl(edit));
    // A combo box takes the selection through its own message, with start 0 and end -1 packed into
    // one parameter, where a plain edit takes them as two. In both, 0 to -1 selects the whole
    // text, so the first character typed replaces it.
    if (pt::WindowClass(edit) == pt::UserText(W(u"ComboBox"))) {
      SendMessageW(edit, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    } else {
      SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    ASSERT_TRUE(pt::TypeText(edit, pt::UserText(W(text))));
  }

  // The frame group shows the watermark's own frame, one button of three,
  // and the frame chosen is what OK stores.
  void ExpectFrameChoices() {
    // The frame is tracked through its three places: the button checked on opening, the dialog's
    // setting after a click, and the stored record after OK. Two models run the same check, so it
    // must not depend on anything just one of them offers.
    struct Case {
      BYTE frame;     // 0 none, 1 box, 2 circle
      INT shown;
      INT picked;
      BYTE stored;
    };
    // Every row picks a frame other than the one shown, so an editor that ignored the click would
    // fail. Over the three rows each frame is shown once and picked once: the first starts at none
    // (0), picks the circle and must store 2.
    const Case cases[] = {
        {0, STAMP_EDIT_FRAME_NONE, STAMP_EDIT_FRAME_CIRCLE, 2},
        {1, STAMP_EDIT_FRAME_BOX, STAMP_EDIT_FRAME_NONE, 0},
        {2, STAMP_EDIT_FRAME_CIRCLE, STAMP_EDIT_FRAME_BOX, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.frame));
      StampRecord mine = TextStamp(u"Mine", u"MINE");
      // This byte of the record is where the frame lives; the same field is read back after OK.
      mine.bSetting302 = c.frame;
      Store(mine);
      Use(mine);
      RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
        for (INT id : {STAMP_EDIT_FRAME_NONE, STAMP_EDIT_FRAME_CIRCLE, STAMP_EDIT_FRAME_BOX}) {
          // Checks the unchecked buttons as well, which catches two frames appearing chosen at the
          // same time.
          EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == c.shown ? BST_CHECKED : BST_UNCHECKED) << id;
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        }
        ASSERT_TRUE(pt::ClickDlgItem(dialog, c.picked));
        // The setting changes with the click itself, before OK. The stored record is looked at
        // after the dialog has closed.
        EXPECT_EQ(DialogNumber(dialog, STAMP_SET_FRAME), c.stored);
        ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_TEXT_OK));
        EXPECT_FALSE(Open(dialog));
      });
      StampRecord stored{};
      ASSERT_TRUE(Stored(u"Mine", &stored));
      EXPECT_EQ(stored.bSetting302, c.stored);
    }
  }

  // Every entry of the colour combo, picked, becomes the watermark's colour
  // choice (each a choice of its own) and its colour: a swatch's, or the
  // custom colour for the custom entry. The edit dialog is painted as
  // `picture` when one is named.
  void ExpectColourChoices(const char* picture) {
    // The combo's entries come from the model, so the check counts them instead of naming them and
    // asks CTL_GetSwatchColor for the colour that belongs to a choice. The dialog is left open at
    // the end and RunEditor cancels it.
    Store(TextStamp(u"Mine", u"MINE"));
    Use(TextStamp(u"Mine", u"MINE"));
    RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
      EXPECT_EQ(pt::WindowText(dialog), pt::UserText(W(u"Edit Text Watermark")));
      if (picture != nullptr) {
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(picture)));
      }
      // Gives the custom entry a known colour to produce. The loop can then compare that entry
      // with RGB(12, 34, 56), whatever custom colour the watermark came with.
      PutDialogNumber(dialog, STAMP_SET_CUSTOM_COLOR, RGB(12, 34, 56));
      HWND combo = GetDlgItem(dialog, STAMP_EDIT_COLOUR);
      const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
      ASSERT_GE(count, 2);
      // Collects the choice numbers met so far. Inserting one a second time fails, which exposes
      // two entries sharing a choice as well as a pick that left the setting as it was.
      std::set<DWORD> choices;
      // From the last entry back, so that the first pick is a change.
      for (INT index = count - 1; index >= 0; --index) {
        ASSERT_TRUE(pt::PickComboItem(combo, index));
        const DWORD choice = DialogNumber(dialog, STAMP_SET_COLOR_CHOICE);
        EXPECT_TRUE(choices.insert(choice).second) << "entry " << index << " kept choice " << choice;
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), index);
        // Starts out as the custom colour and is overwritten for a swatch, so the comparison below
        // serves both kinds of entry.
        COLORREF expected = RGB(12, 34, 56);
        if (choice != STAMP_CUSTOM_COLOUR_CHOICE) {
          ASSERT_TRUE(CTL_GetSwatchColor(choice, &expected, -1)) << choice;
        }
        EXPECT_EQ(DialogNumber(dialog, STAMP_SET_COLOR), expected) << "choice " << choice;
      }
    });
  }
};

// Each row types a name and a new text, presses OK and then looks at three results: whether the
// expected box came, whether the dialog closed, and whether the store holds the new text. Closing
// and writing go together in these rows.
TEST_F(WatermarkEditors, OkChecksTheNameAgainstTheStore) {
  struct Case {
    const char* what;
    INT button;             // the page button that opens the editor
    const char16_t* name;   // typed into the name, null keeps it
    bool fillStore;
    int answer;             // to the box, 0 for none
    UINT style;
    const char16_t* boxText;
    bool closes;
    bool written;           // the store holds the watermark's new text under the name
  };
  // The rows separate three outcomes. A free name or the edited watermark's own name passes
  // without a box; a full store or a bitmap watermark's name is refused with OK as the sole
  // answer; another text watermark's name or a built-in's asks, and the user's answer decides.
  const Case cases[] = {
      {"new name with room", STAMP_NEW_TEXT, u"Fresh", false, 0, 0, nullptr, true, true},
      {"full store", STAMP_NEW_TEXT, u"Fresh", true, IDOK, kWarningOk, u"list is full", false, false},
      {"the edit dialog's own name", STAMP_EDIT_TEXT, nullptr, false, 0, 0, nullptr, true, true},
      {"a bitmap watermark's name", STAMP_NEW_TEXT, u"Logo", false, IDOK, kWarningOk,
       u"A bitmap watermark is already named \"Logo\"", false, false},
      {"a text watermark's name, replaced", STAMP_NEW_TEXT, u"Mine", false, IDOK, kWarningOkCancel,
       u"named \"Mine\" already exists", true, true},
      {"a text watermark's name, kept", STAMP_NEW_TEXT, u"Mine", false, IDCANCEL, kWarningOkCancel,
       u"named \"Mine\" already exists", false, false},
      {"a built-in's name asks as a text watermark's", STAMP_NEW_TEXT, u"DRAFT", false, IDCANCEL, kWarningOkCancel,
       u"named \"DRAFT\" already exists", false, false},
      {"another text watermark's name in the edit dialog", STAMP_EDIT_TEXT, u"Other", false, IDOK, kWarningOkCancel,
       u"named \"Other\" already exists", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row needs a fresh store, because the rows before it may have added or replaced
    // watermarks. The first pass discards the environment the test framework has just set up, and
    // the framework's own TearDown later ends the last one.
    TearDown();
    SetUp();
    Store(TextStamp(u"Mine", u"MINE"));
    Store(TextStamp(u"Other", u"OTHER"));
    Store(BitmapStamp(u"Logo", kLogoPath));
    // Comes after the three named watermarks, so that they are in the store before it is filled up
    // to its limit.
    if (c.fillStore) FillStore(USTORE_MAX_STAMPS);
    Use(TextStamp(u"Mine", u"MINE"));
    // A row without a typed name edits the watermark in use, so the result is looked up under
    // "Mine".
    const std::u16string name = c.name != nullptr ? c.name : u"Mine";
    RunEditor(c.button, [&](HWND dialog) {
      // Typed as a person would: the name first, so that it no longer
      // follows the text.
      if (c.name != nullptr) Retype(dialog, STAMP_EDIT_NAME, c.name);
      Retype(dialog, STAMP_EDIT_TEXT_BOX, u"CHANGED");
      // Queued after the typing, directly before the click that should raise it, so the answer
      // belongs to the OK check.
      if (c.answer != 0) ExpectBox(c.answer, c.style, c.boxText);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_TEXT_OK));
      EXPECT_EQ(!Open(dialog), c.closes);
      if (!c.closes) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, STAMP_EDIT_NAME)) << "the focus goes to the name";
      }
    });
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    StampRecord stored{};
    // Finding the name is not enough, since "Mine" is in the store from the start. When the
    // replacement is declined the record is found but still says "MINE", so the result is false as
    // the row expects; in the full store "Fresh" is not found and the text is not compared.
    const bool found = Stored(name.c_str(), &stored);
    EXPECT_EQ(found && WText(stored.szText) == WText(W(u"CHANGED")), c.written);
  }
}

TEST_F(WatermarkEditors, ANewTextWatermarkStartsFromTheDefaultAndItsNameFollowsTheText) {
  // A watermark with another name is in use on the page, so the checks below can tell the built-in
  // default from a copy of the page's watermark.
  Use(TextStamp(u"Mine", u"MINE"));
  Store(TextStamp(u"Mine", u"MINE"));
  RunEditor(STAMP_NEW_TEXT, [&](HWND dialog) {
    const WText starting = DialogText(dialog, STAMP_SET_NAME);
    EXPECT_NE(starting, WText(W(u"Mine"))) << "the built-in default replaced the page's watermark";
    // The built-in default's own name and text, as the resource file words them.
    EXPECT_EQ(starting, WText(W(u"New Watermark")));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), WText(W(u"New Watermark")));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_TEXT), WText(W(u"WATERMARK")));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_TEXT_BOX), WText(W(u"WATERMARK")));
    EXPECT_EQ(pt::WindowText(dialog), pt::UserText(W(u"New Text Watermark")));
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("watermark_text_new.png")));

    // The name follows the text when the text edit loses the focus ...
    Retype(dialog, STAMP_EDIT_TEXT_BOX, u"FIRST");
    // The check box serves as a neutral place to go: receiving the focus does not press it, so
    // nothing but the loss of focus can have changed the name.
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"FIRST")));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), WText(W(u"FIRST")));
    // ... again on the next loss of focus; never once the user named it.
    Retype(dialog, STAMP_EDIT_TEXT_BOX, u"THIRD");
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"THIRD")));
    // The next Retype moves the focus from the name to the text, and that commits "Named". From
    // then on the name belongs to the user, and leaving the text with "FOURTH" must not touch it.
    Retype(dialog, STAMP_EDIT_NAME, u"Named");
    Retype(dialog, STAMP_EDIT_TEXT_BOX, u"FOURTH");
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), WText(W(u"Named")));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"Named"))) << "the typed name is kept";
  });
}

TEST_F(WatermarkEditors, TheFrameShowsTheWatermarksOwnAndKeepsTheOneChosen) {
  ExpectFrameChoices();
}

// Default resets the text but keeps the name. If the name followed the text on the way to that
// button, the text being thrown away would survive as the name. The test moves the focus without
// pressing the button, so "SECOND" is still in the box when the focus later leaves for another
// control.
TEST_F(WatermarkEditors, TheNameStaysWhenTheTextLosesTheFocusToTheDefaultButton) {
  RunEditor(STAMP_NEW_TEXT, [&](HWND dialog) {
    const WText starting = DialogText(dialog, STAMP_SET_NAME);
    Retype(dialog, STAMP_EDIT_TEXT_BOX, u"SECOND");
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_TEXT_DEFAULT)));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), starting);
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), starting);
    // Leaving the text for any other control, the name follows again.
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_TEXT_BOX)));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"SECOND")));
  });
}

TEST_F(WatermarkEditors, TheNameKeepsToTheCharactersOfNames) {
  struct Case {
    const char* what;
    UINT codePage;
    const char16_t* typed;
    bool kept;
  };
  // The three rows show that the rule concerns kinds of characters, not just length. The name in
  // the last row has four characters and fits easily, yet it is refused for its accented letter,
  // while the two double-byte characters under code page 932 are accepted.
  const Case cases[] = {
      {"printable single-byte characters", 1252, u"Draft 2 (copy) #1", true},
      {"double-byte characters", 932, u"\u65E5\u672C", true},
      {"a single-byte character outside the printable ones", 1252, u"Caf\u00E9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Must follow SetUp, because the TearDown above has put the code page back to 1252.
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    Store(TextStamp(u"Mine", u"MINE"));
    Use(TextStamp(u"Mine", u"MINE"));
    RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
      Retype(dialog, STAMP_EDIT_NAME, c.typed);
      // The name is checked when the edit loses the focus, not at OK, so the answer has to be
      // waiting before the focus moves on the next line.
      if (!c.kept) ExpectBox(IDOK, kWarningOk, u"Name must have 0 to 32 characters");
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
      // A refused name leaves the setting as it was before the typing, so the stored "Mine" comes
      // back and not a shortened form of the typed text.
      EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(c.kept ? c.typed : u"Mine")));
      if (!c.kept) {
        EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), WText(W(u"Mine"))) << "the box shows the name again";
      }
    });
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  }
}

TEST_F(WatermarkEditors, TheAutomaticNameIsCutTo32AnsiBytesWithoutSplittingACharacter) {
  // Under this code page the last character takes two bytes. With 1252 it would have no
  // double-byte form and the byte count in this test would not hold.
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // 31 single bytes and a double-byte character: 33 bytes, so the
  // character goes whole.
  const std::u16string text = std::u16string(31, u'A') + u"\u65E5";
  RunEditor(STAMP_NEW_TEXT, [&](HWND dialog) {
    Retype(dialog, STAMP_EDIT_TEXT_BOX, text.c_str());
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_BOLD)));
    // A plain cut at 32 bytes would keep the first half of the double-byte character. The expected
    // name stops at 31 bytes, one short of the limit.
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(std::u16string(31, u'A').c_str())));
  });
}

TEST_F(WatermarkEditors, TheColourChoiceWritesTheColour) {
  ExpectColourChoices("watermark_text_edit.png");
}

// The font size box offers the model's sizes and takes any size a person
// types; a stored size that the list does not hold is shown and kept. What
// the box ends with reaches the stored watermark at OK.
TEST_F(WatermarkEditors, TheSizeBoxShowsTakesAndKeepsTheFontSize) {
  struct Case {
    const char* what;
    INT button;
    LONG stored;            // the font height of the watermark in use; 0 keeps the built-in one
    const char16_t* typed;  // typed into the box, then the focus leaves it; null for none
    const char16_t* picked; // the list entry picked; null for none
    DWORD expected;         // setting 306 and the stored font height
    bool refused = false;   // the typed size lies outside 7-600: the range message
  };
  // The expected size is checked in the setting, in the box and in the stored record. With 50
  // stored and 601 typed, the message comes, the box and the setting go back to 50, and OK stores
  // 50; with 600 typed, the limit itself is accepted and stored.
  const Case cases[] = {
      {"a new watermark starts at the default font's size", STAMP_NEW_TEXT, 0, nullptr, nullptr, 72},
      {"a stored size outside the list", STAMP_EDIT_TEXT, 50, nullptr, nullptr, 50},
      {"a size from the list", STAMP_EDIT_TEXT, 0, nullptr, u"96", 96},
      {"a typed size outside the list", STAMP_NEW_TEXT, 0, u"13", nullptr, 13},
      {"the smallest size typed", STAMP_EDIT_TEXT, 50, u"7", nullptr, 7},
      {"the largest size typed", STAMP_EDIT_TEXT, 0, u"600", nullptr, 600},
      {"a size above the range is refused", STAMP_EDIT_TEXT, 50, u"601", nullptr, 50, true},
      {"a size below the range is refused", STAMP_NEW_TEXT, 0, u"6", nullptr, 72, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StampRecord mine = TextStamp(u"Mine", u"MINE");
    // Zero leaves the font height that TextStamp gives. The rows that do so on the edit dialog
    // also type or pick a size, so their expected value does not depend on that height.
    if (c.stored != 0) mine.font.lfHeight = c.stored;
    Store(mine);
    Use(mine);
    RunEditor(c.button, [&](HWND dialog) {
      HWND combo = GetDlgItem(dialog, STAMP_EDIT_SIZE);
      EXPECT_TRUE(IsWindowEnabled(combo));
      EXPECT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1) << "the model's suggested sizes";
      // Naming the new watermark stops the automatic name from following the text when the focus
      // later leaves the text box, and gives the lookup after OK a fixed name.
      if (c.button == STAMP_NEW_TEXT) Retype(dialog, STAMP_EDIT_NAME, u"Sized");
      if (c.typed != nullptr) {
        Retype(dialog, STAMP_EDIT_SIZE, c.typed);
        if (c.refused) ExpectBox(IDOK, kWarningOk, u"Size must lie between 7 and 600.");
        // Leaving the box is what makes the editor take or refuse the typed size, so the range
        // message must already be expected and must be used up right afterwards.
        ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_TEXT_BOX)));
        EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      }
      if (c.picked != nullptr) {
        // Looks the entry up by its text because its position depends on the model's list. The
        // match is exact, since a prefix search could stop at a longer number, and -1 makes it
        // cover the list from the first entry.
        const LRESULT entry = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(W(c.picked)));
        ASSERT_NE(entry, CB_ERR);
        ASSERT_TRUE(pt::PickComboItem(combo, static_cast<int>(entry)));
      }
      EXPECT_EQ(DialogNumber(dialog, STAMP_SET_FONT_SIZE), c.expected);
      std::u16string shown;
      // Decimal digits have the same codes in narrow and wide text, so widening them one by one
      // gives the string the box should show.
      for (char digit : std::to_string(c.expected)) shown += static_cast<char16_t>(digit);
      EXPECT_EQ(BoxText(dialog, STAMP_EDIT_SIZE), WText(W(shown.c_str())));
      ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_TEXT_OK));
      EXPECT_FALSE(Open(dialog));
    });
    StampRecord stored{};
    // A refused size does not stop OK from storing: the rows with a range message find their
    // watermark here too, with the size that was kept.
    ASSERT_TRUE(Stored(c.button == STAMP_NEW_TEXT ? u"Sized" : u"Mine", &stored));
    EXPECT_EQ(stored.font.lfHeight, static_cast<LONG>(c.expected));
  }
}

// The text editors over the model database the package ships: the size
// and the color combos are enabled and show the watermark's own, and one
// place and one frame are chosen.
class WatermarkEditorsOverShippedModel : public WatermarkEditors {
 protected:
  void SetUp() override {
    // The base class is called past WatermarkEditors::SetUp, which would set the path back to the
    // fixture model. The rest of the environment is the same, so the inherited helpers work
    // unchanged.
    databasePath = u"L:\\ZQM5530P.DDD";
    WatermarkEnv::SetUp();
  }
  void BeforeResources() override {
    WatermarkEditors::BeforeResources();
    // The database path above lies on drive L:, so the drive has to exist before the model is read
    // from it.
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
  }
};

TEST_F(WatermarkEditorsOverShippedModel, TheSizeAndColorCombosShowTheWatermarksOwn) {
  struct Case {
    INT button;
    const char* picture;
    const char16_t* size;
    const char16_t* color;
  };
  // Both rows run with the same watermark in use, size 50 and blue. The new dialog must still show
  // 72 and red, its own defaults, while the edit dialog shows the watermark's values.
  const Case cases[] = {
      {STAMP_NEW_TEXT, "watermark_text_new_shipped.png", u"72", u"Red"},
      {STAMP_EDIT_TEXT, "watermark_text_edit_shipped.png", u"50", u"Blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TearDown();
    SetUp();
    StampRecord mine = TextStamp(u"Mine", u"MINE");
    mine.font.lfHeight = 50;
    mine.bSetting300 = 5;  // the blue swatch
    // The record keeps the colour choice and the colour itself in separate fields. Taking the
    // colour from the swatch table for the same choice keeps the two in agreement.
    ASSERT_TRUE(CTL_GetSwatchColor(mine.bSetting300, &mine.dwColor, -1));
    Store(mine);
    Use(mine);
    RunEditor(c.button, [&](HWND dialog) {
      EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(c.picture)));
      engine_window_check::ExpectSound(dialog, c.picture);
      for (INT id : {STAMP_EDIT_SIZE, STAMP_EDIT_COLOUR}) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        // More than one entry is required because a combo holding just the current value would
        // show the right text and still offer no choice.
        EXPECT_GT(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0), 1) << id;
      }
      EXPECT_EQ(BoxText(dialog, STAMP_EDIT_SIZE), WText(W(c.size)));
      EXPECT_EQ(BoxText(dialog, STAMP_EDIT_COLOUR), WText(W(c.color)));
      // The angle's slider stands where its field says, and one of the nine
      // places is chosen.
      EXPECT_EQ(BoxText(dialog, STAMP_EDIT_ANGLE), WText(W(u"45")));
      EXPECT_EQ(SendDlgItemMessageW(dialog, STAMP_EDIT_ANGLE_SLIDER, TBM_GETPOS, 0, 0), 45);
      // Counts the checked buttons over nine consecutive control ids, so those ids must stay in
      // one unbroken run. A total of 1 rules out both no place and two places chosen.
      int chosen = 0;
      for (INT id = STAMP_EDIT_POSITION_FIRST; id < STAMP_EDIT_POSITION_FIRST + 9; ++id)
        chosen += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
      EXPECT_EQ(chosen, 1);
      // So is the watermark's frame, none.
      EXPECT_EQ(IsDlgButtonChecked(dialog, STAMP_EDIT_FRAME_NONE), BST_CHECKED);
    });
  }
}

TEST_F(WatermarkEditorsOverShippedModel, TheFrameShowsTheWatermarksOwnAndKeepsTheOneChosen) {
  ExpectFrameChoices();
}

TEST_F(WatermarkEditorsOverShippedModel, TheColourChoiceWritesTheColour) {
  ExpectColourChoices(nullptr);
}

// The angle is kept in tenths of a degree, the bitmap scale in tenths of a
// per cent; a person reads and types whole degrees and per cents.
TEST_F(WatermarkEditors, AngleAndScaleShowAndTakeWholeDegreesAndPerCents) {
  struct Case {
    const char* what;
    INT button;
    INT edit, upDown, slider;
    WORD setting;
    const char16_t* shown;  // the built-in default's value as shown
    LRESULT position;       // and as the up-down and the slider hold it
    const char16_t* typed;
    DWORD stored;
  };
  // The controls work in whole units and the setting in tenths, so a typed value is multiplied by
  // ten: 30 degrees is stored as 300 and 250 per cent as 2500. The box, the up-down and the slider
  // all use the whole number.
  const Case cases[] = {
      {"angle", STAMP_EDIT_TEXT, STAMP_EDIT_ANGLE, STAMP_EDIT_ANGLE_UPDOWN, STAMP_EDIT_ANGLE_SLIDER,
       STAMP_SET_ANGLE, u"45", 45, u"30", 300},
      {"bitmap scale", STAMP_EDIT_BITMAP, STAMP_BITMAP_SCALE, STAMP_BITMAP_SCALE_UPDOWN, STAMP_BITMAP_SCALE_SLIDER,
       STAMP_SET_BITMAP_SCALE, u"100", 100, u"250", 2500},
  };
  // Written once before the loop, because these rows do not rebuild the environment between them.
  WriteBitmap(kLogoPath, 40, 30, 3780, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StampRecord mine = c.button == STAMP_EDIT_TEXT ? TextStamp(u"Mine", u"MINE") : BitmapStamp(u"Mine", kLogoPath);
    Store(mine);
    Use(mine);
    RunEditor(c.button, [&](HWND dialog) {
      EXPECT_EQ(BoxText(dialog, c.edit), WText(W(c.shown)));
      EXPECT_EQ(SendDlgItemMessageW(dialog, c.upDown, UDM_GETPOS32, 0, 0), c.position);
      EXPECT_EQ(SendDlgItemMessageW(dialog, c.slider, TBM_GETPOS, 0, 0), c.position);
      Retype(dialog, c.edit, c.typed);
      // Both editors have this control, so one target for the focus serves the angle row and the
      // scale row. Leaving the edit is what writes the typed number to the setting.
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_EDIT_REPEAT)));
      EXPECT_EQ(DialogNumber(dialog, c.setting), c.stored);
      EXPECT_EQ(BoxText(dialog, c.edit), WText(W(c.typed)));
    });
  }
}

TEST_F(WatermarkEditors, TheCustomColourDialogWritesBothColoursAndCancelNothing) {
  Store(TextStamp(u"Mine", u"MINE"));
  Use(TextStamp(u"Mine", u"MINE"));
  RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
    // The custom colour and the current colour are made different on purpose. The checks on the
    // recorded dialogs can then tell that the colour dialog starts from the custom one.
    PutDialogNumber(dialog, STAMP_SET_CUSTOM_COLOR, RGB(1, 2, 3));
    PutDialogNumber(dialog, STAMP_SET_COLOR, RGB(9, 9, 9));
    // An answer without a colour stands for Cancel; the next answer carries one and stands for OK.
    pt::AnswerColorDialog(pt::ColorDialogAnswer{std::nullopt, std::nullopt});
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_CUSTOM_COLOUR));
    EXPECT_EQ(DialogNumber(dialog, STAMP_SET_COLOR), RGB(9, 9, 9)) << "Cancel writes nothing";

    pt::AnswerColorDialog(pt::ColorDialogAnswer{RGB(200, 100, 50), std::nullopt});
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_CUSTOM_COLOUR));
    EXPECT_EQ(DialogNumber(dialog, STAMP_SET_CUSTOM_COLOR), RGB(200, 100, 50));
    EXPECT_EQ(DialogNumber(dialog, STAMP_SET_COLOR), RGB(200, 100, 50));

    // Both openings must have started from RGB(1, 2, 3). For the second this also shows that the
    // cancelled first one left the custom colour alone, since the new colour is written after that
    // dialog has been answered.
    const auto shown = pt::ShownColorDialogs();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& record : shown) {
      EXPECT_EQ(record.owner, dialog);
      EXPECT_NE(record.flags & CC_FULLOPEN, 0u);
      EXPECT_NE(record.flags & CC_RGBINIT, 0u);
      EXPECT_EQ(record.initialColor, RGB(1, 2, 3));
      ASSERT_TRUE(record.hasCustomColors);
      EXPECT_EQ(record.customColors[0], RGB(1, 2, 3));
      // The first of the sixteen custom slots carries the watermark's custom colour and the other
      // fifteen are white.
      for (INT slot = 1; slot < 16; ++slot) EXPECT_EQ(record.customColors[slot], RGB(255, 255, 255)) << slot;
    }
  });
}

TEST_F(WatermarkEditors, DefaultKeepsTheNameAndThePositionButtonsGetLeadingBlanks) {
  StampRecord mine = TextStamp(u"Mine", u"MINE");
  mine.bSetting302 = 2;
  Store(mine);
  Use(mine);
  RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
    // The position buttons' captions must begin with this run of blanks. Just the prefix is
    // compared here; the bitmap edit dialog's test also requires that nothing follows it.
    const std::u16string blanks(STAMP_POSITION_BLANKS, u' ');
    for (INT id = STAMP_EDIT_POSITION_FIRST; id < STAMP_EDIT_POSITION_FIRST + 9; ++id) {
      const WText text = BoxText(dialog, id);
      EXPECT_EQ(text.substr(0, STAMP_POSITION_BLANKS), WText(W(blanks.c_str()))) << id;
    }
    Retype(dialog, STAMP_EDIT_TEXT_BOX, u"EDITED");
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_EDIT_TEXT_DEFAULT));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"Mine")));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_NAME), WText(W(u"Mine")));
    // The text goes back to the built-in one while the name stays, so the edited text must be gone
    // from the setting, and the box must show whatever the setting now holds.
    EXPECT_NE(DialogText(dialog, STAMP_SET_TEXT), WText(W(u"EDITED")));
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_TEXT_BOX), DialogText(dialog, STAMP_SET_TEXT));
  });
}

TEST_F(WatermarkEditors, AFaceTheDialogDoesNotOfferIsReplacedAndAChosenFaceWritesItsFont) {
  StampRecord mine = TextStamp(u"Mine", u"MINE");
  // A face name that the combo is not expected to offer, copied with the field's length as the
  // limit so that it stays terminated.
  lstrcpynW(mine.font.lfFaceName, W(u"No Such Face"), LF_FACESIZE);
  Store(mine);
  Use(mine);
  RunEditor(STAMP_EDIT_TEXT, [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, STAMP_EDIT_FACE);
    const WText face = DialogText(dialog, STAMP_SET_FACE);
    EXPECT_NE(face, WText(W(u"No Such Face")));
    // The test does not name the replacement, because the faces offered depend on the fonts at
    // hand. It requires that the chosen face is found in the combo's own list and that the box
    // shows it.
    EXPECT_NE(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face.c_str())),
              CB_ERR)
        << "the replacement is one of the faces offered";
    EXPECT_EQ(BoxText(dialog, STAMP_EDIT_FACE), face);

    // Another face: the font's own settings follow it.
    const INT count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    ASSERT_GE(count, 2);
    // Takes the first entry unless it is the current one, and then the second, so that the pick is
    // always a change. This is why two faces are required above.
    const INT other = static_cast<INT>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) == 0 ? 1 : 0;
    // Serves as a marker: if picking a face did not write the font's own values, 0xEE would still
    // be there afterwards.
    PutDialogNumber(dialog, 318, 0xEE);  // pitch and family, which no font of the list has
    ASSERT_TRUE(pt::PickComboItem(combo, other));
    WCHAR picked[LF_FACESIZE] = {};
    SendMessageW(combo, CB_GETLBTEXT, other, reinterpret_cast<LPARAM>(picked));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_FACE), WText(picked));
    EXPECT_NE(DialogNumber(dialog, 318), 0xEEu) << "the face's pitch and family were written";
  });
}

TEST_F(WatermarkEditors, TheStyleCheckBoxesGetPreviewFontsThatGoAwayWithTheDialog) {
  // Both ways out of the dialog must release the fonts. The cast gives the two list elements one
  // type, which a braced list in a range loop needs.
  for (const INT closeWith : {IDCANCEL, INT{STAMP_EDIT_TEXT_OK}}) {
    SCOPED_TRACE(closeWith == IDCANCEL ? "Cancel" : "OK");
    TearDown();
    SetUp();
    Store(TextStamp(u"Mine", u"MINE"));
    Use(TextStamp(u"Mine", u"MINE"));
    // RunEditor is not used here because the count has to be taken on the page before the editor
    // opens and compared on the page after it has closed.
    RunPage(
        [&](HWND, HWND page) {
          const std::size_t before = pt::LiveGdiObjectCount();
          pt::ExpectModal(pt::ModalScript{STAMP_TEXT_EDITOR_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                            const SheetState* state = PG_GetSheetState(dialog);
                                            ASSERT_NE(state, nullptr);
                                            for (INT i = 0; i < 2; ++i) {
                                              const INT id = i == 0 ? STAMP_EDIT_BOLD : STAMP_EDIT_ITALIC;
                                              HFONT font = reinterpret_cast<HFONT>(
                                                  SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
                                              ASSERT_NE(font, nullptr);
                                              // The check box must use the very handle kept in the
                                              // sheet state, in the order bold, italic. That state
                                              // is where the fonts are recorded and cleared again.
                                              EXPECT_EQ(font, state->ahPreviewFonts[i]) << id;
                                              LOGFONTW shown{};
                                              ASSERT_EQ(GetObjectW(font, sizeof(shown), &shown),
                                                        static_cast<INT>(sizeof(shown)));
                                              // Both sample fonts are bold; the second is italic
                                              // as well, and the slant is what tells them apart.
                                              EXPECT_EQ(shown.lfWeight, FW_BOLD) << id;
                                              EXPECT_EQ(shown.lfItalic != 0, i == 1) << id;
                                            }
                                            ASSERT_TRUE(pt::ClickDlgItem(dialog, closeWith));
                                            EXPECT_FALSE(Open(dialog));
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, STAMP_EDIT_TEXT));
          EXPECT_EQ(pt::PendingModals(), 0u);
          // The state is asked for again through the page, as the dialog's window is closed by
          // now.
          const SheetState* state = PG_GetSheetState(page);
          ASSERT_NE(state, nullptr);
          EXPECT_EQ(state->ahPreviewFonts[0], nullptr);
          EXPECT_EQ(state->ahPreviewFonts[1], nullptr);
          // Catches fonts that were dropped from the state without being deleted, which the two
          // null checks alone would miss.
          EXPECT_EQ(pt::LiveGdiObjectCount(), before);
        },
        Page());
  }
}

// The nine position buttons show no text of their own: the group's four
// labels name the sides around them, and they come and go with the buttons.
TEST_F(WatermarkEditors, ThePositionLabelsStandAroundTheButtonsAndFollowTheirState) {
  Store(TextStamp(u"Mine", u"MINE"));
  Use(TextStamp(u"Mine", u"MINE"));
  // The text and the bitmap editor use the same control ids for this group, so one script checks
  // both.
  for (INT button : {STAMP_EDIT_TEXT, STAMP_NEW_BITMAP}) {
    SCOPED_TRACE(button);
    RunEditor(button, [&](HWND dialog) {
      auto rectOf = [&](INT id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return r;
      };
      const RECT first = rectOf(STAMP_EDIT_POSITION_FIRST);
      // The nine buttons are numbered row by row in a square of three by three: offset 0 is the
      // top left corner, 4 the middle and 8 the bottom right corner. The first and the last
      // together bound the whole square.
      const RECT centre = rectOf(STAMP_EDIT_POSITION_FIRST + 4);
      const RECT last = rectOf(STAMP_EDIT_POSITION_FIRST + 8);
      struct Label {
        INT id;
        const char16_t* text;
      };
      const Label labels[] = {{STAMP_EDIT_POSITION_TOP, u"Top"},
                              {STAMP_EDIT_POSITION_BOTTOM, u"Bottom"},
                              {STAMP_EDIT_POSITION_LEFT, u"Left"},
                              {STAMP_EDIT_POSITION_RIGHT, u"Right"}};
      for (const Label& label : labels) {
        ASSERT_NE(GetDlgItem(dialog, label.id), nullptr) << label.id;
        EXPECT_EQ(BoxText(dialog, label.id), WText(W(label.text)));
      }
      const RECT top = rectOf(STAMP_EDIT_POSITION_TOP);
      const RECT bottom = rectOf(STAMP_EDIT_POSITION_BOTTOM);
      const RECT left = rectOf(STAMP_EDIT_POSITION_LEFT);
      const RECT right = rectOf(STAMP_EDIT_POSITION_RIGHT);
      EXPECT_LE(top.bottom, first.top);
      EXPECT_GE(bottom.top, last.bottom);
      EXPECT_LE(left.right, first.left);
      EXPECT_GE(right.left, last.right);
      // Each label faces the middle of its side.
      for (const RECT& r : {top, bottom}) EXPECT_TRUE(r.left < centre.left && r.right > centre.right);
      for (const RECT& r : {left, right}) EXPECT_TRUE(r.top < centre.bottom && r.bottom > centre.top);
      // At every refresh the group box and the labels take the buttons' state
      // again.
      const INT followers[] = {STAMP_EDIT_POSITION_GROUP, STAMP_EDIT_POSITION_TOP, STAMP_EDIT_POSITION_BOTTOM,
                               STAMP_EDIT_POSITION_LEFT, STAMP_EDIT_POSITION_RIGHT};
      for (INT id : followers) {
        HWND follower = GetDlgItem(dialog, id);
        EXPECT_TRUE(IsWindowEnabled(follower)) << id;
        EXPECT_TRUE(IsWindowVisible(follower)) << id;
        // Puts the controls into the opposite state by hand. They can be enabled and visible again
        // below only if the refresh has set them, not because they never changed.
        EnableWindow(follower, FALSE);
        ShowWindow(follower, SW_HIDE);
      }
      // The two ids are cast so that both branches of the conditional have the same type.
      const INT defaults =
          button == STAMP_EDIT_TEXT ? static_cast<INT>(STAMP_EDIT_TEXT_DEFAULT) : static_cast<INT>(STAMP_BITMAP_DEFAULT);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, defaults));  // refreshes every watermark setting
      for (INT id : followers) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
      }
    });
  }
}

// ---- bitmap editors -------------------------------------------------------------

constexpr const char16_t* kOtherPath = u"C:\\other.bmp";

// Queues the answer to the message for a bitmap file that cannot be opened. Call it before the
// step that makes the editor look at the path, since the box comes up during that step.
void ExpectMissingBitmap() {
  pt::ExpectedMessageBox box;
  box.caption = WText(W(u"Watermark Bitmap"));
  box.style = kWarningOk;
  box.textContains = WText(W(u"cannot be found"));
  pt::ExpectMessageBox(box);
}

// Counts the paints of a dialog's bitmap preview.
int g_previewPaints = 0;
// The preview's own window procedure, to which the counting one passes each message on so that the
// control still paints.
WNDPROC g_previewProc = nullptr;
LRESULT CALLBACK CountPreviewPaints(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  if (uMessage == WM_PAINT) ++g_previewPaints;
  return CallWindowProcW(g_previewProc, hWnd, uMessage, wParam, lParam);
}
// Starts the count at zero and puts the counting procedure in front of the preview's own. Call it
// once per dialog: a second call would save the counting procedure as the one to forward to, and
// it would then call itself without end. The replacement needs no undoing, because it goes away
// with the preview window.
void CountPaintsOf(HWND dialog) {
  g_previewPaints = 0;
  g_previewProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      GetDlgItem(dialog, STAMP_BITMAP_PREVIEW), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPreviewPaints)));
  ASSERT_NE(g_previewProc, nullptr);
}

// The user's answer to the open-file dialog; a null path cancels.
pt::FileDialogAnswer FileAnswer(const char16_t* path) {
  pt::FileDialogAnswer answer;
  if (path != nullptr) answer.path = pt::ComctlText(W(path));
  return answer;
}

TEST_F(WatermarkEditors, BitmapOkChecksThePathAndTheNameAgainstTheStore) {
  struct Case {
    const char* what;
    INT button;
    const char16_t* name;  // typed into the name, null keeps it
    const char16_t* path;  // typed into the path box
    bool fillStore;
    int answer;            // to the box, 0 for none
    UINT style;
    const char16_t* boxText;
    bool closes;
    INT focus;             // where the focus goes when the dialog stays
  };
  // The path decides before a name can be accepted, and the focus goes to the box at fault: the
  // path for an empty or blank one, the name for the rest. Unlike in the text editor, a built-in's
  // name is refused here outright, and so is a text watermark's; another bitmap watermark's name
  // asks first.
  const Case cases[] = {
      {"new name with room", STAMP_NEW_BITMAP, u"Fresh", kOtherPath, false, 0, 0, nullptr, true, 0},
      {"empty path", STAMP_NEW_BITMAP, u"Fresh", u"", false, IDOK, kWarningOk, u"\"Fresh\" a bitmap file", false,
       STAMP_BITMAP_PATH},
      {"blank path", STAMP_NEW_BITMAP, u"Fresh", u"   ", false, IDOK, kWarningOk, u"\"Fresh\" a bitmap file", false,
       STAMP_BITMAP_PATH},
      {"full store", STAMP_NEW_BITMAP, u"Fresh", kOtherPath, true, IDOK, kWarningOk, u"list is full", false,
       STAMP_BITMAP_NAME},
      {"the edit dialog's own name", STAMP_EDIT_BITMAP, nullptr, kOtherPath, false, 0, 0, nullptr, true, 0},
      {"a text watermark's name", STAMP_NEW_BITMAP, u"Mine", kOtherPath, false, IDOK, kWarningOk,
       u"A text watermark or a built-in watermark is already named \"Mine\"", false, STAMP_BITMAP_NAME},
      {"a built-in's name", STAMP_NEW_BITMAP, u"DRAFT", kOtherPath, false, IDOK, kWarningOk,
       u"already named \"DRAFT\"", false, STAMP_BITMAP_NAME},
      {"a bitmap watermark's name, replaced", STAMP_NEW_BITMAP, u"Logo", kOtherPath, false, IDOK, kWarningOkCancel,
       u"named \"Logo\" already exists", true, 0},
      {"a bitmap watermark's name, kept", STAMP_NEW_BITMAP, u"Logo", kOtherPath, false, IDCANCEL, kWarningOkCancel,
       u"named \"Logo\" already exists", false, STAMP_BITMAP_NAME},
      {"another bitmap watermark's name in the edit dialog", STAMP_EDIT_BITMAP, u"Seal", kOtherPath, false, IDOK,
       kWarningOkCancel, u"named \"Seal\" already exists", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    WriteBitmap(kLogoPath, 40, 30, 3780);
    WriteBitmap(kOtherPath, 30, 40, 3780);
    Store(TextStamp(u"Mine", u"MINE"));
    Store(BitmapStamp(u"Logo", kLogoPath));
    // Both stored bitmap watermarks start with the logo's path. Finding the other path under
    // either name afterwards can only come from OK.
    Store(BitmapStamp(u"Seal", kLogoPath));
    if (c.fillStore) FillStore(USTORE_MAX_STAMPS);
    Use(BitmapStamp(u"Logo", kLogoPath));
    const std::u16string name = c.name != nullptr ? c.name : u"Logo";
    RunEditor(c.button, [&](HWND dialog) {
      if (c.name != nullptr) Retype(dialog, STAMP_BITMAP_NAME, c.name);
      // A new bitmap watermark starts without a path, so the row that types an empty text leaves
      // the box empty.
      Retype(dialog, STAMP_BITMAP_PATH, c.path);
      // Leaving the box repaints the preview, which reports a file it cannot find.
      if (c.path[0] == u' ') ExpectMissingBitmap();
      // In the row with the blank path two boxes come in turn: the missing file as the focus
      // leaves the path box, then the demand for a bitmap file at OK. They must be expected in
      // that order.
      if (c.answer != 0) ExpectBox(c.answer, c.style, c.boxText);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_BITMAP_OK));
      EXPECT_EQ(!Open(dialog), c.closes);
      if (!c.closes) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focus));
      }
    });
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    StampRecord stored{};
    WCHAR path[STAMP_PATH_CHARS] = {};
    const bool found = Stored(name.c_str(), &stored);
    // The path is read just for a record that was found. Otherwise the buffer stays empty, and the
    // comparison below is cut short by `found` anyway.
    if (found) STAMP_GetRecordPath(&stored, path);
    EXPECT_EQ(found && WText(path) == WText(W(kOtherPath)), c.closes) << "written exactly when the dialog closed";
  }
}

TEST_F(WatermarkEditors, ANewBitmapWatermarkStartsNamelessWithoutPathAndDefaultKeepsNameAndPath) {
  WriteBitmap(kLogoPath, 40, 30, 3780, true);
  Store(BitmapStamp(u"Logo", kLogoPath));
  Use(BitmapStamp(u"Logo", kLogoPath));
  RunEditor(STAMP_NEW_BITMAP, [&](HWND dialog) {
    EXPECT_EQ(pt::WindowText(dialog), pt::UserText(W(u"New Bitmap Watermark")));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"New Watermark")));
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_NAME), WText(W(u"New Watermark")));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_BITMAP_PATH), WText());
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText());
    EXPECT_EQ(DialogText(dialog, STAMP_SET_TEXT), WText());
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("watermark_bitmap_new.png")));

    // Default: the built-in watermark, but the name and the path stay.
    Retype(dialog, STAMP_BITMAP_PATH, kLogoPath);
    // Moving on to the name takes the focus from the path box, which commits the path before
    // Default is pressed. Default then has both a name and a path to keep.
    Retype(dialog, STAMP_BITMAP_NAME, u"Kept");
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_BITMAP_DEFAULT));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_NAME), WText(W(u"Kept")));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_BITMAP_PATH), WText(W(kLogoPath)));
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText(W(kLogoPath)));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_TEXT), WText());
  });
  RunEditor(STAMP_EDIT_BITMAP, [&](HWND dialog) {
    EXPECT_EQ(pt::WindowText(dialog), pt::UserText(W(u"Edit Bitmap Watermark")));
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_NAME), WText(W(u"Logo")));
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText(W(kLogoPath)));
    for (INT id = STAMP_EDIT_POSITION_FIRST; id < STAMP_EDIT_POSITION_FIRST + 9; ++id)
      EXPECT_EQ(BoxText(dialog, id).size(), static_cast<size_t>(STAMP_POSITION_BLANKS)) << id;
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("watermark_bitmap_edit.png")));
  });
}

TEST_F(WatermarkEditors, ThePathBoxTakesBackWhatTheSettingsCannotKeep) {
  struct Case {
    const char* what;
    UINT codePage;
    std::u16string kept;   // typed first: fits
    std::u16string added;  // typed after it: does not
  };
  // Files that exist, so that the preview has a picture for every path kept.
  const std::u16string folder = u"C:\\" + std::u16string(200, u'd') + u"\\";
  // The folder is 3 + 200 + 1 = 204 characters long. In the first row 204 + 52 + 4 gives exactly
  // 260 bytes, and one more letter makes 261. In the last row the path has 259 bytes and the added
  // character takes two, so it is refused at 261 bytes although it would be just the 260th
  // character.
  const Case cases[] = {
      {"261 bytes", 1252, folder + std::u16string(52, u'a') + u".bmp", u"b"},
      {"a character outside the code page", 1252, kLogoPath, u"\u65E5"},
      {"a double-byte character past 260 bytes", 932, folder + std::u16string(51, u'a') + u".bmp", u"\u65E5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    // The long paths lie in this folder, so it must exist before the bitmap is written. The row
    // with the short path does not need it.
    CreateDirectoryW(W(folder.c_str()), nullptr);
    WriteBitmap(c.kept.c_str(), 40, 30, 3780);
    WriteBitmap(kLogoPath, 40, 30, 3780);
    Store(BitmapStamp(u"Logo", kLogoPath));
    Use(BitmapStamp(u"Logo", kLogoPath));
    RunEditor(STAMP_EDIT_BITMAP, [&](HWND dialog) {
      HWND box = GetDlgItem(dialog, STAMP_BITMAP_PATH);
      Retype(dialog, STAMP_BITMAP_PATH, c.kept.c_str());
      EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText(W(c.kept.c_str())));
      // Puts the caret behind the last character without selecting anything, so that the next
      // typing adds to the path and does not replace it.
      SendMessageW(box, EM_SETSEL, c.kept.size(), c.kept.size());
      ASSERT_TRUE(pt::TypeText(box, pt::UserText(W(c.added.c_str()))));
      EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText(W(c.kept.c_str())));
      DWORD start = 0;
      DWORD end = 0;
      SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      // After the refusal the caret is back behind the text that was kept: at 260, 11 and 259 in
      // the three rows. An empty selection shows that no part of the path was left marked for
      // overwriting.
      EXPECT_EQ(start, std::min<DWORD>(STAMP_PATH_BYTES, static_cast<DWORD>(c.kept.size()))) << "caret at the limit";
      EXPECT_EQ(end, start);
      // Leaving the box writes what it shows and paints the preview at once.
      CountPaintsOf(dialog);
      // The paint counter was installed after the typing, so what it counts comes from leaving the
      // box. One paint is enough, as the system may add others.
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, STAMP_BITMAP_NAME)));
      EXPECT_EQ(DialogText(dialog, STAMP_SET_BITMAP_PATH), WText(W(c.kept.c_str())));
      EXPECT_GE(g_previewPaints, 1);
    });
  }
}

TEST_F(WatermarkEditors, TheBrowseDialogAsksAgainForAPathTheSettingsCannotKeep) {
  const char16_t* farEast = u"C:\\\u65E5.bmp";
  WriteBitmap(kLogoPath, 40, 30, 3780);
  WriteBitmap(kOtherPath, 30, 40, 3780);
  // The file exists, so the message it causes comes from its name: code page 1252 has no form for
  // that character.
  WriteBitmap(farEast, 40, 30, 3780);
  Store(BitmapStamp(u"Logo", kOtherPath));
  Use(BitmapStamp(u"Logo", kOtherPath));
  RunEditor(STAMP_EDIT_BITMAP, [&](HWND dialog) {
    // Cancel keeps the path; the preview is painted again all the same.
    CountPaintsOf(dialog);
    pt::AnswerFileDialog(FileAnswer(nullptr));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_BITMAP_BROWSE));
    EXPECT_EQ(DialogText(dialog, STAMP_SET_BITMAP_PATH), WText(W(kOtherPath)));
    EXPECT_GE(g_previewPaints, 1);

    // A name outside the code page: the message, then the dialog again.
    pt::AnswerFileDialog(FileAnswer(farEast));
    ExpectMissingBitmap();
    // Both file answers and the message between them are queued before one single click, because
    // the browse button does not return until a usable path has been chosen or the user cancels.
    pt::AnswerFileDialog(FileAnswer(kLogoPath));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, STAMP_BITMAP_BROWSE));
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(pt::PendingFileDialogAnswers(), 0u);
    EXPECT_EQ(DialogText(dialog, STAMP_SET_BITMAP_PATH), WText(W(kLogoPath)));
    EXPECT_EQ(BoxText(dialog, STAMP_BITMAP_PATH), WText(W(kLogoPath)));

    const auto shown = pt::ShownFileDialogs();
    // One dialog from the cancelled browse and two from the second, where the first name was
    // turned down.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& record : shown) {
      EXPECT_FALSE(record.save);
      EXPECT_EQ(record.request.hwndOwner, dialog);
      EXPECT_EQ(record.request.nMaxFile, static_cast<DWORD>(STAMP_BROWSE_CHARS));
      EXPECT_EQ(record.request.nFilterIndex, 1u);
      // Masks the flags first, so that the check covers these four and leaves other flags free to
      // change.
      EXPECT_EQ(record.request.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN |
                                        OFN_NONETWORKBUTTON),
                static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN |
                                   OFN_NONETWORKBUTTON));
      EXPECT_EQ(record.initialDirectory, pt::ComctlText(W(u"C:")));
      EXPECT_EQ(record.defaultExtension, pt::ComctlText(W(u"bmp")));
      ASSERT_EQ(record.filters.size(), 1u);
      EXPECT_EQ(record.filters[0].first, pt::ComctlText(W(u"Bitmap File (*.Bmp)")));
      EXPECT_EQ(record.filters[0].second, pt::ComctlText(W(u"*.bmp")));
    }
  });
}

}  // namespace watermark_editors_test
