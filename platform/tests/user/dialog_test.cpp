// The dialog manager: templates from a resource module, modal dialogs run by
// test scripts, dialog results and DWLP_MSGRESULT, keyboard handling and the
// GetDlgItem family.
#include <cstring>
#include <functional>

#include <platform/testing_comctl.h>
#include <prsht.h>

#include "../../src/user/dialog_template.h"
#include "user_test_util.h"

namespace {

using platform::testing::ModalScript;
using user_test::Find;
using user_test::Log;
using user_test::Text;

using user_test::kName;
using user_test::kCopies;
using user_test::kColor;
using user_test::kMono;
using user_test::kDuplex;
using user_test::kList;
using user_test::kCombo;
using user_test::kLabel;
using user_test::kGroup;
using user_test::kScroll;

// Checks dialogs built from the numbered templates of a fixture module, and the messages, focus,
// results and errors that come with them. A modal test queues a ModalScript with ExpectModal and
// then calls DialogBoxParamW, which blocks while the script acts on the open dialog; the call
// returns the result the test compares. A modeless test creates its dialog, inspects it directly
// and destroys it itself. RecordingDialogProc leaves a log that Find and Log read afterwards, and
// failures_ collects what the modal harness complains about, so a test that provokes a complaint
// looks there.
class Dialogs : public user_test::UserTest {
 protected:
  // The base class sets up first, and the fixture module is checked after it. A fatal failure in
  // SetUp makes GoogleTest skip the test body, so the tests can use the module without checking it
  // again.
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_NE(user_test::FixtureModule(), nullptr) << GetLastError();
  }
};

// One expected control. styleBits names only the bits that must be set, not the whole style, and
// units holds a width and a height in right and bottom rather than edges.
struct ControlRow {
  int id;
  const WCHAR* className;
  const WCHAR* text;
  DWORD styleBits;
  RECT units;  // the template's x, y, cx, cy
};

// Looks each row up by its id, so the order of the rows does not matter. The ASSERT macros return
// from this function only: a missing control ends the remaining rows, but the calling test goes
// on.
void ExpectControls(HWND dialog, const std::vector<ControlRow>& rows) {
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.id);
    HWND control = GetDlgItem(dialog, row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(platform::testing::WindowClass(control), Text(row.className));
    EXPECT_EQ(platform::testing::WindowText(control), Text(row.text));
    // The style is masked with the expected bits before the comparison, so bits the row does not
    // mention, such as WS_CHILD, cannot fail it.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & row.styleBits, row.styleBits);
    // Place and size map apart, as the dialog manager maps them.
    RECT mapped = row.units;
    ASSERT_TRUE(MapDialogRect(dialog, &mapped));
    // After mapping, right and bottom are still a width and a height in pixels, so the edges are
    // sums. Rounding makes this differ from mapping the edges: with a vertical base unit of 13
    // pixels, y 100 and cy 14 become 163 and 23, bottom 186, while mapping the edge 114 directly
    // gives 185.
    const RECT expected{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
    RECT actual{};
    GetWindowRect(control, &actual);
    // GetWindowRect answers in screen coordinates, but a template places controls relative to the
    // dialog's client area. The count of 2 converts the rectangle as its two corner points.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_TRUE(EqualRect(&actual, &expected))
        << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom;
  }
}

TEST_F(Dialogs, TemplatesOfBothFormatsGiveEachControlItsClassIdStyleTextAndPlace) {
  HWND classic = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                                    user_test::RecordingDialogProc, 0);
  ASSERT_NE(classic, nullptr) << GetLastError();
  EXPECT_EQ(platform::testing::WindowText(classic), TEXT("Classic"));
  ExpectControls(
      classic, {
                   {kLabel, TEXT("Static"), TEXT("Name:"), SS_LEFT | WS_GROUP, {7, 9, 30, 8}},
                   {kName, TEXT("Edit"), TEXT(""), ES_AUTOHSCROLL | WS_TABSTOP, {40, 7, 100, 14}},
                   {kDuplex, TEXT("Button"), TEXT("Duplex"), BS_AUTOCHECKBOX | WS_TABSTOP, {7, 30, 60, 10}},
                   {IDOK, TEXT("Button"), TEXT("OK"), BS_DEFPUSHBUTTON | WS_TABSTOP, {70, 100, 50, 14}},
                   {IDCANCEL, TEXT("Button"), TEXT("Cancel"), WS_TABSTOP, {124, 100, 50, 14}},
               });
  // Dialogs have the 3-D look: the edit's plain border became the sunken edge.
  HWND name = GetDlgItem(classic, kName);
  EXPECT_EQ(GetWindowLongW(name, GWL_STYLE) & WS_BORDER, 0);
  EXPECT_EQ(GetWindowLongW(name, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  RECT client{};
  GetClientRect(classic, &client);
  // The template's size is that of the client area; caption and frame are added outside it. That
  // is why the mapped 180 by 120 units are compared with the client rectangle and not with the
  // window's.
  RECT size{0, 0, 180, 120};
  MapDialogRect(classic, &size);
  EXPECT_TRUE(EqualRect(&client, &size));
  DestroyWindow(classic);

  HWND extended = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                     user_test::RecordingDialogProc, 0);
  ASSERT_NE(extended, nullptr) << GetLastError();
  ExpectControls(
      extended, {
                    {kCopies, TEXT("Edit"), TEXT(""), ES_NUMBER | WS_TABSTOP, {50, 7, 40, 14}},
                    {kGroup, TEXT("Button"), TEXT("Colour"), BS_GROUPBOX, {7, 28, 110, 40}},
                    {kColor, TEXT("Button"), TEXT("Colour"), BS_AUTORADIOBUTTON | WS_GROUP, {14, 40, 60, 10}},
                    {kMono, TEXT("Button"), TEXT("Mono"), BS_AUTORADIOBUTTON, {14, 52, 60, 10}},
                    {kList, TEXT("ListBox"), TEXT(""), LBS_SORT | LBS_NOTIFY, {125, 7, 108, 60}},
                    {kCombo, TEXT("ComboBox"), TEXT(""), CBS_DROPDOWNLIST | WS_VSCROLL, {7, 76, 110, 80}},
                    {kScroll, TEXT("ScrollBar"), TEXT(""), SBS_HORZ, {7, 100, 110, 10}},
                });
  // The list's WS_VSCROLL asks for a bar while its entries overflow: empty,
  // it has none.
  EXPECT_EQ(GetWindowLongW(GetDlgItem(extended, kList), GWL_STYLE) & WS_VSCROLL, 0);
  // The dialog's font reaches the dialog and every control.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(extended, WM_GETFONT, 0, 0));
  EXPECT_NE(font, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(extended, kList, WM_GETFONT, 0, 0)), font);
  DestroyWindow(extended);
}

// The script runs while DialogBoxParamW is still blocking, so the owner's disabled state and the
// focus must be sampled inside it. Once the call returns, the dialog is gone and the owner is
// enabled again.
TEST_F(Dialogs, AModalDialogGetsItsFontThenInitAndEndsWithTheScriptsResult) {
  HWND owner = TopWindow();
  HWND seen = nullptr;
  bool ownerDisabled = false;
  int focus = 0;
  // The script has to be queued before the call below, which does not return until something ends
  // the dialog. The 7 given to EndDialog is what DialogBoxParamW returns.
  platform::testing::ExpectModal(ModalScript{200u, Text(TEXT("Extended")), [&](HWND dialog) {
                                               seen = dialog;
                                               ownerDisabled = !IsWindowEnabled(owner);
                                               focus = GetDlgCtrlID(GetFocus());
                                               EndDialog(dialog, 7);
                                             }});
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), owner,
                            user_test::RecordingDialogProc, 0x5150),
            7);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Find gives a position in the message log, or -1 if the message never came. Both positions are
  // asserted first because -1 would pass the less-than check and would be a bad index into the
  // log.
  const int setFont = Find(seen, WM_SETFONT);
  const int init = Find(seen, WM_INITDIALOG);
  ASSERT_NE(setFont, -1);
  ASSERT_NE(init, -1);
  EXPECT_LT(setFont, init);
  EXPECT_EQ(Log()[static_cast<std::size_t>(init)].lParam, 0x5150);
  // The focus went to the first control with WS_TABSTOP, the copies field.
  EXPECT_EQ(focus, kCopies);
  const auto shown = platform::testing::ShownModals();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].templateId, 200u);
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
}

// Counts the dialog's direct children that are still windows when WM_DESTROY arrives. The
// counter's address is kept in a static between messages, and nothing is counted until WM_USER has
// delivered it.
INT_PTR CALLBACK ChildrenAtDestroyProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  static int* aliveChildren = nullptr;
  if (msg == WM_INITDIALOG) return TRUE;
  // The sender must store the address in DWLP_USER before it sends WM_USER, since this is the one
  // moment the slot is read.
  if (msg == WM_USER) aliveChildren = reinterpret_cast<int*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (msg == WM_DESTROY && aliveChildren != nullptr) {
    for (HWND h = GetWindow(dialog, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (IsWindow(h)) ++*aliveChildren;
    }
  }
  return FALSE;
}

// Which template a dialog or a property-sheet page was made from: the
// resource id a template of a module had, none for one in memory.
TEST_F(Dialogs, ADialogAndAPageKeepTheIdOfTheirTemplate) {
  HWND fromResource = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                         user_test::RecordingDialogProc, 0);
  ASSERT_NE(fromResource, nullptr);
  EXPECT_EQ(platform::testing::DialogTemplateId(fromResource), 200u);
  EXPECT_EQ(reinterpret_cast<HMODULE>(GetWindowLongPtrW(fromResource, GWLP_HINSTANCE)), user_test::FixtureModule());
  // An id of 0 stands for "no template", which is also what the dialog made from memory below must
  // report.
  EXPECT_EQ(platform::testing::DialogTemplateId(GetDlgItem(fromResource, kCopies)), 0u) << "a control is no dialog";
  HRSRC info = FindResourceW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), RT_DIALOG);
  // The same template bytes are used again, this time without their resource id. The memory
  // belongs to the loaded module, so it is not freed here. The cast only suits the parameter's
  // type: the bytes are in the extended format, which the dialog functions recognise by its
  // signature.
  const auto* bytes = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(user_test::FixtureModule(), info)));
  HWND inMemory = CreateDialogIndirectParamW(nullptr, bytes, nullptr, user_test::RecordingDialogProc, 0);
  ASSERT_NE(inMemory, nullptr);
  EXPECT_EQ(platform::testing::DialogTemplateId(inMemory), 0u);
  DestroyWindow(inMemory);
  DestroyWindow(fromResource);

  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = user_test::FixtureModule();
  page.pszTemplate = MAKEINTRESOURCEW(200);
  page.pfnDlgProc = user_test::RecordingDialogProc;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures; without it the
  // same union member would be taken for an array of page handles.
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.pszCaption = TEXT("Sheet");
  header.nPages = 1;
  header.ppsp = &page;
  // Starts at the "no template" id, so the final check also fails if the script never gets as far
  // as reading the page.
  UINT shown = 0;
  platform::testing::ExpectModal(ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                               const auto state = platform::testing::ReadPropertySheet(sheet);
                                               ASSERT_TRUE(state && state->pages.size() == 1u);
                                               shown = platform::testing::DialogTemplateId(state->pages[0].window);
                                               // PropertySheetW blocks like a modal dialog, so the
                                               // script has to close the sheet for the call to
                                               // return.
                                               platform::testing::ClickSheetButton(
                                                   sheet, platform::testing::SheetButton::kCancel);
                                             }});
  PropertySheetW(&header);
  EXPECT_EQ(shown, 200u);
}

TEST_F(Dialogs, DestructionReachesTheDialogBeforeItsControls) {
  int alive = 0;
  platform::testing::ExpectModal(ModalScript{100u, std::nullopt, [&](HWND dialog) {
                                               SetWindowLongPtrW(dialog, DWLP_USER,
                                                                 reinterpret_cast<LONG_PTR>(&alive));
                                               // Sent after the address is stored and before
                                               // EndDialog, so the procedure knows its counter by
                                               // the time the dialog is destroyed.
                                               SendMessageW(dialog, WM_USER, 0, 0);
                                               EndDialog(dialog, IDOK);
                                             }});
  EXPECT_EQ(
      DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr, ChildrenAtDestroyProc, 0),
      IDOK);
  // The five are the label, the edit, the check box, OK and Cancel of template 100. Had the
  // controls been destroyed before their dialog heard of it, the count would be 0.
  EXPECT_EQ(alive, 5);
}

// None of these scripts calls EndDialog. Each action has to turn into a command for IDOK or
// IDCANCEL, which the dialog procedure receives and ends the dialog with.
TEST_F(Dialogs, KeysAndClicksOfTheScriptReachTheDialogProcedure) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR result;
  };
  const Case cases[] = {
      {"Enter presses the default button",
       [](HWND d) { platform::testing::PressKey(GetDlgItem(d, kName), VK_RETURN); }, IDOK},
      {"Escape cancels", [](HWND d) { platform::testing::PressKey(GetDlgItem(d, kName), VK_ESCAPE); },
       IDCANCEL},
      {"a click on Cancel", [](HWND d) { platform::testing::ClickDlgItem(d, IDCANCEL); }, IDCANCEL},
      {"closing the window", [](HWND d) { SendMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ExpectModal(ModalScript{100u, std::nullopt, c.act});
    EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                              user_test::RecordingDialogProc, 0),
              c.result);
  }
  // A dialog that its script leaves open is answered with IDCANCEL too, so the result alone cannot
  // prove the three cancelling cases. The empty failure list shows that the dialog procedure
  // really ended them.
  EXPECT_TRUE(failures_.empty());
}

// The expected round is edit, check box, Cancel, edit. The label is passed over because it has no
// WS_TABSTOP, and OK because it is disabled just before the second Tab. The script uses EXPECT
// rather than ASSERT, so it reaches its EndDialog even after a mismatch.
TEST_F(Dialogs, TabMovesThroughTabStopsAndSkipsDisabledOnes) {
  platform::testing::ExpectModal(ModalScript{100u, std::nullopt, [](HWND d) {
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, kName));
                                               platform::testing::PressKey(GetFocus(), VK_TAB);
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, kDuplex));
                                               EnableWindow(GetDlgItem(d, IDOK), FALSE);
                                               platform::testing::PressKey(GetFocus(), VK_TAB);
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
                                               platform::testing::PressKey(GetFocus(), VK_TAB);
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, kName));  // round again
                                               EndDialog(d, 3);
                                             }});
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                            user_test::RecordingDialogProc, 0),
            3);
}

// Alt with a letter's key (its virtual key is the capital), as the keyboard
// sends it to the focused control.
void PressAlt(char letter) {
  // The letter must be a capital, because it is passed on unchanged as a virtual key: 'N' is the N
  // key, while 'n' is 0x6E, the code of VK_DECIMAL. The key goes to whichever control has the
  // focus, so callers set the focus first.
  platform::testing::PressKeyHolding(GetFocus(), {VK_MENU}, static_cast<UINT>(letter));
}

TEST_F(Dialogs, AnAccessKeyFocusesTheFieldAfterItsLabelAndClicksAButton) {
  struct Case {
    const char* name;
    int startAt;  // the control focused first
    std::function<void(HWND)> press;
    int focused;  // where the focus is afterwards
  };
  // Where the key should move the focus, startAt and focused differ, so a lost key is noticed.
  // Where it should do nothing, they are the same, so a stray move is noticed.
  const Case cases[] = {
      {"a label hands on to its field", kList, [](HWND) { PressAlt('N'); }, kName},
      {"upper and lower case are one key", kName,
       [](HWND) { platform::testing::PressKeyHolding(GetFocus(), {VK_MENU, VK_SHIFT}, 'P'); }, kCopies},
      {"a doubled ampersand is no key", kName, [](HWND) { PressAlt('L'); }, kList},
      {"a group box hands on to its first button", kName, [](HWND) { PressAlt('C'); }, kColor},
      {"a label printed literally has none", kName, [](HWND) { PressAlt('T'); }, kName},
      {"a letter alone where the focus takes no characters", kDuplex,
       [](HWND d) { platform::testing::PressKey(GetDlgItem(d, kDuplex), 'P'); }, kCopies},
      {"a letter typed into a field stays there", kCopies,
       [](HWND d) { platform::testing::PressKey(GetDlgItem(d, kCopies), 'N'); }, kCopies},
      {"a hidden label is out of reach", kList,
       [](HWND d) {
         // This repeats the first case with the label hidden, so only the visibility can explain
         // the different outcome. Each case opens a new dialog, so the hidden label does not carry
         // over.
         ShowWindow(GetDlgItem(d, kLabel), SW_HIDE);
         PressAlt('N');
       },
       kList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing the case by reference is enough: the script runs inside the DialogBoxParamW call
    // below, while the loop is still on this case.
    platform::testing::ExpectModal(ModalScript{400u, std::nullopt, [&c](HWND d) {
                                                 SetFocus(GetDlgItem(d, c.startAt));
                                                 c.press(d);
                                                 EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focused));
                                                 EndDialog(d, IDOK);
                                               }});
    EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(400), nullptr,
                              user_test::RecordingDialogProc, 0),
              IDOK);
  }
  // A button's key clicks it: the check box turns on and off, the radio
  // button is chosen.
  platform::testing::ExpectModal(ModalScript{400u, std::nullopt, [](HWND d) {
                                               SetDlgItemTextW(d, kName, TEXT("Draft"));
                                               // Arriving by access key selects the field's whole
                                               // content. EM_GETSEL packs the start into the low
                                               // word and the end into the high word, so the five
                                               // letters of "Draft" give MAKELONG(0, 5).
                                               PressAlt('N');
                                               EXPECT_EQ(SendDlgItemMessageW(d, kName, EM_GETSEL, 0, 0),
                                                         static_cast<LRESULT>(MAKELONG(0, 5)));  // the text is selected
                                               PressAlt('D');
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, kDuplex));
                                               EXPECT_EQ(IsDlgButtonChecked(d, kDuplex), BST_CHECKED);
                                               // The check box already has the focus here, so this
                                               // press shows that the key clicks the button rather
                                               // than merely moving to it.
                                               PressAlt('D');
                                               EXPECT_EQ(IsDlgButtonChecked(d, kDuplex), BST_UNCHECKED);
                                               PressAlt('M');
                                               EXPECT_EQ(IsDlgButtonChecked(d, kMono), BST_CHECKED);
                                               EXPECT_EQ(GetFocus(), GetDlgItem(d, kMono));
                                               EndDialog(d, IDOK);
                                             }});
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(400), nullptr,
                            user_test::RecordingDialogProc, 0),
            IDOK);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(Dialogs, ATemplateNamingAnUnknownClassFailsAndLeavesNothingBehind) {
  // Counted before the attempts, so the dialog window and any control made before the unknown
  // class was met must be gone again for the last count to match.
  const std::size_t windows = platform::testing::LiveWindowCount();
  SetLastError(0);
  // The two calls report the same failure differently: DialogBoxParamW returns -1,
  // CreateDialogParamW a null handle. No script is queued, because the failure must come before a
  // modal dialog is shown.
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(300), nullptr,
                            user_test::RecordingDialogProc, 0),
            -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(300), nullptr,
                               user_test::RecordingDialogProc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(platform::testing::LiveWindowCount(), windows);
  EXPECT_EQ(Find(nullptr, WM_INITDIALOG), -1);
  EXPECT_TRUE(platform::testing::ShownModals().empty());
}

// Copies a template out of the module so that tests can shorten it, and returns an empty vector if
// the id does not exist. LockResource hands out memory the module owns, so there is nothing to
// release.
std::vector<BYTE> TemplateBytes(UINT id) {
  HRSRC info = FindResourceW(user_test::FixtureModule(), MAKEINTRESOURCEW(id), RT_DIALOG);
  if (info == nullptr) return {};
  const DWORD size = SizeofResource(user_test::FixtureModule(), info);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(user_test::FixtureModule(), info)));
  return std::vector<BYTE>(bytes, bytes + size);
}

TEST_F(Dialogs, TruncatedTemplatesFailCleanly) {
  for (UINT id : {100u, 200u}) {
    const std::vector<BYTE> whole = TemplateBytes(id);
    ASSERT_FALSE(whole.empty());
    // The uncut bytes must parse first; otherwise a reader that refused everything would pass the
    // loop below. Templates 100 and 200 cover both formats.
    EXPECT_TRUE(platform::user::ParseDialogTemplate(whole.data(), whole.size()).has_value());
    // Every cut of the template is refused by the reader.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      EXPECT_FALSE(platform::user::ParseDialogTemplate(whole.data(), cut).has_value())
          << id << " cut at " << cut;
    }
  }
  // A module whose template stops short makes no dialog and no window.
  const std::vector<BYTE> whole = TemplateBytes(200);
  platform::testing::FakeModule fake;
  // The cut template gets id 42, and 43 is left out on purpose. The two calls below can then tell
  // a damaged template (ERROR_INVALID_DATA) from an absent one (ERROR_RESOURCE_NAME_NOT_FOUND),
  // although both return -1.
  fake.resources.push_back(
      {5 /* RT_DIALOG */, 42, 0x0409, std::vector<BYTE>(whole.begin(), whole.end() - 9)});
  platform::testing::RegisterFakeModule(u"cutdialogs.dll", fake);
  HMODULE module = LoadLibraryW(TEXT("cutdialogs.dll"));
  ASSERT_NE(module, nullptr);
  const std::size_t windows = platform::testing::LiveWindowCount();
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(42), nullptr, user_test::RecordingDialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(43), nullptr, user_test::RecordingDialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(platform::testing::LiveWindowCount(), windows);
  FreeLibrary(module);
  platform::testing::ClearFakeModules();
}

// Stores the same message result for every notification and varies only its return value. This
// separates the two parts of an answer: DWLP_MSGRESULT holds the value, and returning TRUE makes
// the dialog manager use it.
INT_PTR CALLBACK NotifyAnsweringProc(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_NOTIFY) return FALSE;
  // The code says how to answer: the low bit is the procedure's own answer.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
  return (header->code & 1) != 0 ? TRUE : FALSE;
}

TEST_F(Dialogs, TheMessageResultAnswersANotificationOnlyWhenTheProcedureSaysSo) {
  HWND dialog =
      CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr, NotifyAnsweringProc, 0);
  ASSERT_NE(dialog, nullptr);
  // Code 1 has its low bit set, so the procedure returns TRUE and the stored 1 reaches the sender.
  // Code 2 makes it return FALSE, so the stored 1 is ignored and the sender gets the default 0.
  NMHDR header{dialog, 0, 1};
  EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
  header.code = 2;
  EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(NotifyAnsweringProc));
  DestroyWindow(dialog);
}

TEST_F(Dialogs, AnUnscriptedOrUnfinishedDialogFailsTheTestAndAnswersCancel) {
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                            user_test::RecordingDialogProc, 0),
            IDCANCEL);
  // Asserted rather than expected, because the next line indexes the list.
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("no script answers the modal dialog 100 \"Classic\""), std::string::npos);

  // Emptied so that the second half again counts exactly one failure. There a script does run, but
  // it returns without ending the dialog, which is reported with a different message.
  failures_.clear();
  platform::testing::ExpectModal(ModalScript{100u, std::nullopt, [](HWND) {}});
  EXPECT_EQ(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                            user_test::RecordingDialogProc, 0),
            IDCANCEL);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("left the modal dialog 100"), std::string::npos);
}

TEST_F(Dialogs, AnUnscriptedDialogStopsATestWithoutHandler) {
  // In this style GoogleTest runs the test again in a fresh process instead of continuing from a
  // bare fork, so the statement does not depend on threads the fork would lose. GoogleTest
  // restores its flags after each test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With no handler to take the report, the same failure ends the process, and EXPECT_DEATH looks
  // for its message in the error output.
  platform::testing::SetUiFailureHandler(nullptr);
  EXPECT_DEATH(DialogBoxParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                               user_test::RecordingDialogProc, 0),
               "no script answers the modal dialog 100");
}

TEST_F(Dialogs, ItemNumbersReadAsGetDlgItemIntDoes) {
  HWND dialog = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(100), nullptr,
                                   user_test::RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const WCHAR* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  };
  // The large numbers sit on the 32-bit limits. 4294967295 is the largest unsigned value and one
  // more fails; 2147483648 is one too many when signed, while -2147483648 still fits and comes
  // back as 0x80000000. A text that is refused yields 0.
  const Case cases[] = {
      {TEXT("42"), FALSE, true, 42},
      {TEXT("  42  "), FALSE, true, 42},
      {TEXT("-5"), TRUE, true, UINT(-5)},
      {TEXT("-5"), FALSE, false, 0},
      {TEXT("12a"), FALSE, false, 0},
      {TEXT(""), TRUE, false, 0},
      {TEXT("4294967295"), FALSE, true, 0xFFFFFFFFu},
      {TEXT("4294967296"), FALSE, false, 0},
      {TEXT("2147483648"), TRUE, false, 0},
      {TEXT("-2147483648"), TRUE, true, 0x80000000u},
  };
  for (const Case& c : cases) {
    SetDlgItemTextW(dialog, kName, c.text);
    // Preset to the opposite of the expected flag, so a call that never writes it fails the check.
    // The flag matters because a returned 0 could also be a number read from the text.
    BOOL ok = !c.ok;
    EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, c.isSigned), c.value) << Text(c.text).size();
    EXPECT_EQ(ok != FALSE, c.ok);
  }
  // The parameter is unsigned, so -17 travels as 4294967279; the TRUE makes it print as a signed
  // number. The length of 3 read back below leaves out the terminating null.
  SetDlgItemInt(dialog, kName, static_cast<UINT>(-17), TRUE);
  WCHAR text[16];
  EXPECT_EQ(GetDlgItemTextW(dialog, kName, text, 16), 3u);
  EXPECT_EQ(Text(text), TEXT("-17"));
  DestroyWindow(dialog);
}

TEST_F(Dialogs, CheckRadioButtonChecksOneOfTheRange) {
  HWND dialog = CreateDialogParamW(user_test::FixtureModule(), MAKEINTRESOURCEW(200), nullptr,
                                   user_test::RecordingDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  // The two ids in the middle are the first and last of the range, and the final argument is the
  // button to check; the others in the range are cleared.
  EXPECT_TRUE(CheckRadioButton(dialog, kColor, kMono, kMono));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kColor), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kMono), static_cast<UINT>(BST_CHECKED));
  // A checked radio button becomes its group's tab stop.
  EXPECT_NE(GetWindowLongW(GetDlgItem(dialog, kMono), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, kColor), GWL_STYLE) & WS_TABSTOP, 0);
  // Unlike CheckRadioButton, this sets the state of the one button it names and clears no other in
  // the group.
  EXPECT_TRUE(CheckDlgButton(dialog, kColor, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, kColor), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  DestroyWindow(dialog);
}

}  // namespace
