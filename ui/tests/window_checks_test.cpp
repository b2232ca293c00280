// The window check over small dialogs made for each rule: the rule finds
// its fault at the control that has it, and says nothing of the same
// dialog in its sound form (nor does any other rule).
#include "window_checks.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <platform/testing_user.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace window_checks_test {
namespace {

using dialog_templates::kButtonAtom;
using dialog_templates::kComboBoxAtom;
using dialog_templates::kEditAtom;
using dialog_templates::kStaticAtom;
using dialog_templates::TemplateBuilder;
using window_checks::Rule;

// The child style WS_VISIBLE is not enough on its own: a control counts as visible only while its
// dialog is too, and a modeless dialog is shown at creation only if its own style has WS_VISIBLE.
// So kDialog carries it as well.
constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_VISIBLE;
// The two combo styles differ in what they can show. A drop-down list shows one of its entries or
// nothing, while kTyped has an edit part that takes any text, which the cases on typed fonts and
// sizes need.
constexpr DWORD kDropList = kVisible | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr DWORD kTyped = kVisible | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL;
constexpr DWORD kField = kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// Answers WM_INITDIALOG with TRUE and leaves everything else, WM_COMMAND included, to the dialog
// manager. That is why a click on a plain BS_CHECKBOX or BS_RADIOBUTTON changes nothing here,
// while the BS_AUTO kinds change their own check.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The combos of these layouts have no CBS_SORT, so entries keep the order given and an index
// passed to CB_SETCURSEL is the position in this list.
void AddEntries(HWND combo, std::initializer_list<const char16_t*> entries) {
  for (const char16_t* entry : entries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
}

void SetText(HWND dialog, int id, const char16_t* text) {
  SetWindowTextW(GetDlgItem(dialog, id), text);
}

// A field, its up-down and a trackbar showing the field's number, as the
// colour adjustments lay them out.
TemplateBuilder Slider() {
  TemplateBuilder t(kDialog, u"Slider", 200, 60);
  // The up-down has neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT: it has no buddy until SetUpSlider
  // gives it one, and its position does not write over the field's text.
  t.Add(kStaticAtom, kVisible, 10, u"&Brightness:", 7, 7, 60, 8)
      .Add(kEditAtom, kField, 11, u"0", 7, 18, 30, 12)
      .Add(UPDOWN_CLASSW, kVisible, 12, u"", 37, 18, 10, 12)
      .Add(TRACKBAR_CLASSW, kVisible | WS_TABSTOP, 13, u"", 50, 16, 100, 16);
  return t;
}

// Gives the up-down and the trackbar one range, -10 to 10, and puts the thumb at `position` while
// the field reads "0". A position of 0 therefore agrees with the field and -10 does not. The text
// is written last, so a caller that wants another number must set it after this call.
void SetUpSlider(HWND dialog, int position) {
  HWND updown = GetDlgItem(dialog, 12);
  SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 11)), 0);
  // UDM_SETRANGE32 takes the low end in wParam and the high end in lParam, both read as signed
  // 32-bit values, so the cast -10 arrives as -10.
  SendMessageW(updown, UDM_SETRANGE32, static_cast<WPARAM>(-10), 10);
  HWND trackbar = GetDlgItem(dialog, 13);
  // The range comes before the position because a trackbar holds its position within its range.
  // With the default least of 0, a thumb sent to -10 first would stop at 0.
  SendMessageW(trackbar, TBM_SETRANGEMIN, FALSE, -10);
  SendMessageW(trackbar, TBM_SETRANGEMAX, FALSE, 10);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, position);
  SetText(dialog, 11, u"0");
}

// The item of a booklet's sheet count behind field 51 and up-down 52: a
// range of 1 to 15, or none while the field's user data is 0.
window_checks::WindowFacts SheetsItem() {
  window_checks::WindowFacts facts;
  facts.itemNumbers = [](HWND control) -> std::optional<window_checks::ItemNumbers> {
    const int id = GetDlgCtrlID(control);
    // No value at all means the control has no item, as for the label. This differs from the empty
    // ItemNumbers below, which means there is an item but it gives no range, the state kNoRange
    // reports.
    if (id != 51 && id != 52) return std::nullopt;
    HWND field = GetDlgItem(GetParent(control), 51);
    // The user data is read each time the check asks, so a case can switch the range on after its
    // facts were made. Up-down 52 is answered through field 51 too, so both share one range. A new
    // window's user data is 0, so a case that sets nothing has no range.
    if (GetWindowLongPtrW(field, GWLP_USERDATA) == 0) return window_checks::ItemNumbers{};
    return window_checks::ItemNumbers{window_checks::NumberRange{1, 15, "its item"}};
  };
  return facts;
}

// The check that clicks the window's check boxes and radio buttons.
window_checks::WindowFacts Clicking() {
  window_checks::WindowFacts facts;
  facts.clickButtons = true;
  return facts;
}

// A dialog with a live check box (141, the dialog manager ticks it) beside
// one whose clicks nothing answers (140, a plain check box whose owner does
// not tick it), and a radio group: two auto buttons (145, 146) and a plain
// one (147) that no click chooses.
TemplateBuilder Ticks() {
  TemplateBuilder t(kDialog, u"Further Settings", 220, 70);
  // WS_GROUP marks where a group starts, so the radio group runs from 145 through 147 and ends at
  // the OK button, which starts the next one. Without the style on OK the group would have no end
  // at 147.
  t.Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP | BS_CHECKBOX, 140, u"S&kip blank pages", 7, 7, 100, 10)
      .Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 141, u"To&ner save", 110, 7, 100, 10)
      .Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 145, u"&None", 7, 25, 50, 10)
      .Add(kButtonAtom, kVisible | BS_AUTORADIOBUTTON, 146, u"&Circle", 60, 25, 50, 10)
      .Add(kButtonAtom, kVisible | BS_RADIOBUTTON, 147, u"&Box", 113, 25, 50, 10)
      .Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP, IDOK, u"OK", 160, 50, 50, 14);
  return t;
}

// The dialog's radio group with its first button chosen, and the box that
// does nothing shown as it is (`dead`) or greyed, as a control whose setting
// cannot change must be.
void SetUpTicks(HWND dialog, int dead, bool greyed) {
  // A group with none chosen would itself be a finding, so each set-up chooses 145. Sending the
  // same check again is harmless, which lets a case call this once for each of the two dead
  // buttons.
  SendDlgItemMessageW(dialog, 145, BM_SETCHECK, BST_CHECKED, 0);
  // The check clicks enabled buttons only, so a greyed dead button gives the sound form and a live
  // one the fault. Only the button named by `dead` is touched; the other keeps its state.
  EnableWindow(GetDlgItem(dialog, dead), greyed ? FALSE : TRUE);
}

// The item of a watermark's typed size combo (161): any size from 7 to 600.
window_checks::WindowFacts SizeItem() {
  window_checks::WindowFacts facts;
  facts.itemNumbers = [](HWND control) -> std::optional<window_checks::ItemNumbers> {
    if (GetDlgCtrlID(control) != 161) return std::nullopt;
    return window_checks::ItemNumbers{window_checks::NumberRange{7, 600, "its item"}};
  };
  return facts;
}

// A group box "Angle" framing two unlabelled number fields (151, 152).
TemplateBuilder AngleGroup() {
  TemplateBuilder t(kDialog, u"Watermark", 200, 70);
  // The fault is at 152 because two visible fields share the caption "Angle". The sound form hides
  // 151, which leaves 152 alone in the frame, where the group's caption may serve as its label.
  t.Add(kButtonAtom, kVisible | BS_GROUPBOX, -1, u"Angle", 7, 7, 150, 40)
      .Add(kEditAtom, kField, 151, u"45", 14, 22, 30, 12)
      .Add(kEditAtom, kField, 152, u"90", 60, 22, 30, 12);
  return t;
}

// One rule's test: a layout and two states of it. CheckMade builds a new dialog from `layout` for
// each state, so nothing `fault` does can reach the `sound` run. The pair `rule` and `control`
// must appear among the faulty findings.
struct Case {
  const char* name;
  Rule rule;
  int control;  // where the finding stands
  std::function<TemplateBuilder()> layout;
  std::function<void(HWND)> fault;
  std::function<void(HWND)> sound;
  // Shared by both runs. An empty {} means no item is known and nothing is clicked, so a case that
  // needs either must say so here.
  window_checks::WindowFacts facts;
};

// A dialog of one labelled field: the label (id - 1) at the left, the field
// beside it.
TemplateBuilder LabelledField(const char16_t* caption, const char16_t* label, WORD atom, DWORD style, int id,
                              const char16_t* text = u"") {
  TemplateBuilder t(kDialog, caption, 220, 60);
  // The label's id follows from the field's: field 51 gets label 50. A combo's height in a
  // template includes its dropped list, hence 80 units where an edit needs 12.
  t.Add(kStaticAtom, kVisible, id - 1, label, 7, 9, 110, 8).Add(atom, style, id, text, 120, 7, 80, atom == kComboBoxAtom ? 80 : 12);
  return t;
}

// The combo's entries, and the one it shows (-1 none).
void Fill(HWND dialog, int id, std::initializer_list<const char16_t*> entries, int shown) {
  AddEntries(GetDlgItem(dialog, id), entries);
  // With -1 no selection is sent, and a newly filled combo has none: a drop-down list then shows
  // nothing, and a typed combo waits for SetText.
  if (shown >= 0) SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
}

// The booklet's sheet count (field 51) with an up-down (52) the engine
// keeps, or (`buddyInt`) one that writes its position into the field.
TemplateBuilder SheetCount(DWORD updownStyle) {
  TemplateBuilder t = LabelledField(u"Booklet", u"&Sheets per booklet:", kEditAtom, kField, 51, u"5");
  // The up-down stands directly right of the field, which ends at 120 + 80 = 200. It gets no buddy
  // and no range here; a case that needs them sends them itself.
  t.Add(UPDOWN_CLASSW, kVisible | updownStyle, 52, u"", 200, 7, 10, 12);
  return t;
}

// The field's item has its range (user data 1) or none (0).
void SetItemRange(HWND dialog, bool ranged) {
  SetWindowLongPtrW(GetDlgItem(dialog, 51), GWLP_USERDATA, ranged ? 1 : 0);
}

// A bitmap of one colour, made once for the test's run.
HBITMAP Swatch(COLORREF colour) {
  // The map owns the bitmaps for the whole run and they are not deleted between cases, so one
  // handle can be shown by dialog after dialog. Do not delete a handle this returns: the next call
  // with the same colour would hand it out again.
  static std::map<COLORREF, HBITMAP> made;
  if (const auto found = made.find(colour); found != made.end()) return found->second;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made to match the screen and not `dc`: a new memory DC holds a one-bit
  // monochrome bitmap, and a bitmap compatible with it would lose the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  // FillRect leaves out the right and bottom edges, so 0 to 20 covers pixels 0 to 19, the whole
  // bitmap.
  const RECT all{0, 0, 20, 20};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // The bitmap must leave this DC before the DC is deleted and before others use it, since a
  // bitmap can be selected into only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  made.emplace(colour, bitmap);
  return bitmap;
}

// The staple's combo (181, labelled by 180) with its picture beside it (182).
TemplateBuilder StapleRow() {
  TemplateBuilder t = LabelledField(u"Finishing", u"&Staple:", kComboBoxAtom, kDropList, 181);
  // The picture shares the combo's top, 7, and starts just past its right edge at 200, so the two
  // stand on one row. As a static that holds a bitmap it counts as a picture without an isPicture
  // function in the facts.
  t.Add(kStaticAtom, kVisible | SS_BITMAP, 182, u"", 204, 7, 12, 12);
  return t;
}

// The row as a state shows it: the combo (and with it its label) greyed or
// live, the picture greyed or live, in full colour or faded.
void SetUpStapleRow(HWND dialog, bool comboLive, bool labelLive, bool pictureLive, COLORREF picture) {
  // An entry is chosen in every state so that the combo itself gives no finding, greyed or live.
  Fill(dialog, 181, {u"Off", u"Top left"}, 1);
  // The three controls are switched separately because Windows does not grey a label or a picture
  // along with its field. Each mismatch a case needs is one flag that differs from the others.
  EnableWindow(GetDlgItem(dialog, 181), comboLive ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, 180), labelLive ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, 182), pictureLive ? TRUE : FALSE);
  SendDlgItemMessageW(dialog, 182, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(Swatch(picture)));
}

// The two colours lie far apart in both saturation and lightness. The full colour's channels
// spread over 0xBF - 0x2A = 149 levels, while the faded grey's differ by 4 and all stand at 180 or
// more.
constexpr COLORREF kFullColour = RGB(0x2A, 0x6F, 0xBF);
constexpr COLORREF kFadedGrey = RGB(0xB8, 0xB8, 0xB4);

// The table is built at the first call and kept. Each sound state has to satisfy every rule, not
// just the one of its case, which is why cases about labels or keys still fill their combos and
// choose an entry. A new rule can therefore make older cases fail.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a combo without entries", Rule::kEmptyList, 21,
       [] { return LabelledField(u"Paper", u"&Paper size:", kComboBoxAtom, kDropList, 21); }, [](HWND) {},
       [](HWND d) { Fill(d, 21, {u"A4", u"Letter"}, 0); }, {}},
      {"a drop-down list that shows none of its entries", Rule::kComboText, 21,
       [] { return LabelledField(u"Paper", u"&Paper size:", kComboBoxAtom, kDropList, 21); },
       [](HWND d) { Fill(d, 21, {u"A4", u"Letter"}, -1); }, [](HWND d) { Fill(d, 21, {u"A4", u"Letter"}, 1); }, {}},
      {"a typed combo whose text is none of its entries", Rule::kComboText, 21,
       [] { return LabelledField(u"Font", u"&Font:", kComboBoxAtom, kTyped, 21); },
       [](HWND d) {
         Fill(d, 21, {u"Arial", u"Courier"}, -1);
         SetText(d, 21, u"Poster size: Off");
       },
       [](HWND d) {
         // No entry is selected by message; only the text is set. The sound form thus passes
         // because the text equals an entry.
         Fill(d, 21, {u"Arial", u"Courier"}, -1);
         SetText(d, 21, u"Courier");
       },
       {}},
      {"a number outside its label's range", Rule::kOutOfRange, 31,
       [] { return LabelledField(u"Image Shift", u"&Front shift (0.0 to 20.0 mm):", kEditAtom, kField, 31); },
       [](HWND d) { SetText(d, 31, u"25"); }, [](HWND d) { SetText(d, 31, u"12.5"); }, {}},
      {"a number outside the range of its up-down", Rule::kOutOfRange, 51, [] { return SheetCount(UDS_SETBUDDYINT); },
       [](HWND d) {
         SendDlgItemMessageW(d, 52, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(d, 51)), 0);
         SendDlgItemMessageW(d, 52, UDM_SETRANGE32, 1, 999);
         // The text comes after the buddy and the range, so the field keeps this 0, one below the
         // up-down's least of 1. The sound form leaves the layout's "5", which is inside 1 to 999.
         SetText(d, 51, u"0");
       },
       [](HWND d) {
         SendDlgItemMessageW(d, 52, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(d, 51)), 0);
         SendDlgItemMessageW(d, 52, UDM_SETRANGE32, 1, 999);
       },
       {}},
      {"a number outside its item's range", Rule::kOutOfRange, 51,
       [] { return LabelledField(u"Booklet", u"&Sheets per booklet:", kEditAtom, kField, 51); },
       [](HWND d) {
         SetItemRange(d, true);
         SetText(d, 51, u"-4");
       },
       [](HWND d) {
         // The range has to be switched on in the sound form too, or the item would give none and
         // kNoRange would speak. With it, 5 lies within 1 to 15, while the fault's -4 lies below.
         SetItemRange(d, true);
         SetText(d, 51, u"5");
       },
       SheetsItem()},
      {"a label's range that is not its item's", Rule::kOutOfRange, 51,
       [] { return LabelledField(u"Booklet", u"Sheets per booklet (1 to 15):", kEditAtom, kField, 51, u"5"); },
       [](HWND d) {
         SetItemRange(d, true);
         // The field's 5 fits both ranges, so what is wrong is the label's 150 against the item's
         // 15. The finding is expected at the field, 51, though the text changed is that of label
         // 50. The template's label has no access key, so none is lost by the change.
         SetText(d, 50, u"Sheets per booklet (1 to 150):");
       },
       [](HWND d) { SetItemRange(d, true); }, SheetsItem()},
      {"a number whose item gives no range", Rule::kNoRange, 51,
       [] { return LabelledField(u"Booklet", u"&Sheets per booklet:", kEditAtom, kField, 51, u"5"); },
       [](HWND) {}, [](HWND d) { SetItemRange(d, true); }, SheetsItem()},
      {"an up-down whose range is not its item's", Rule::kOutOfRange, 52, [] { return SheetCount(0); },
       [](HWND d) { SetItemRange(d, true); },
       [](HWND d) {
         // The fault form leaves the up-down with the range it was created with; here it gets the
         // item's 1 to 15, so the two agree.
         SetItemRange(d, true);
         SendDlgItemMessageW(d, 52, UDM_SETRANGE32, 1, 15);
       },
       SheetsItem()},
      {"a trackbar away from its field's number", Rule::kTrackbarOffValue, 13, Slider,
       [](HWND d) { SetUpSlider(d, -10); }, [](HWND d) { SetUpSlider(d, 0); }, {}},
      {"a field outside its trackbar's range", Rule::kOutOfRange, 11, Slider,
       [](HWND d) {
         SetUpSlider(d, 10);
         SetText(d, 11, u"14");
       },
       [](HWND d) {
         // The thumb and the text both stand at 10, the top of the range, so this also holds the
         // check to counting the end itself as inside. The fault's 14 is past it.
         SetUpSlider(d, 10);
         SetText(d, 11, u"10");
       },
       {}},
      {"a radio group with none chosen", Rule::kRadioUnchosen, 60,
       [] {
         TemplateBuilder t(kDialog, u"Frame", 200, 60);
         // The group is 60 to 62, closed by WS_GROUP on OK. The finding is expected at the group's
         // first button, though choosing any one of them, as the sound form does with 61, settles
         // it.
         t.Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 60, u"&None", 7, 7, 50, 10)
             .Add(kButtonAtom, kVisible | BS_AUTORADIOBUTTON, 61, u"&Circle", 60, 7, 50, 10)
             .Add(kButtonAtom, kVisible | BS_AUTORADIOBUTTON, 62, u"&Box", 113, 7, 50, 10)
             .Add(kButtonAtom, kVisible | WS_GROUP | WS_TABSTOP, IDOK, u"OK", 140, 40, 50, 14);
         return t;
       },
       [](HWND) {}, [](HWND d) { SendDlgItemMessageW(d, 61, BM_SETCHECK, BST_CHECKED, 0); }, {}},
      {"a control shown inside a hidden group box", Rule::kInHiddenGroup, 71,
       [] {
         TemplateBuilder t(kDialog, u"Margins", 200, 80);
         t.Add(kButtonAtom, kVisible | BS_GROUPBOX, 70, u"Margins", 7, 7, 150, 40)
             .Add(kButtonAtom, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 71, u"&Gutter", 14, 20, 60, 10);
         return t;
       },
       [](HWND d) { ShowWindow(GetDlgItem(d, 70), SW_HIDE); },
       [](HWND d) {
         // A group box is a sibling of the controls it frames, not their parent, so hiding it
         // leaves them on screen. The sound form has to hide the check box as well.
         ShowWindow(GetDlgItem(d, 70), SW_HIDE);
         ShowWindow(GetDlgItem(d, 71), SW_HIDE);
       },
       {}},
      {"two labels with one text", Rule::kLabelTwice, 82,
       [] {
         TemplateBuilder t = LabelledField(u"Stored Job", u"&Document name:", kComboBoxAtom, kDropList, 81);
         t.Add(kStaticAtom, kVisible, 82, u"&Name:", 7, 29, 110, 8).Add(kEditAtom, kField, 83, u"Report", 120, 27, 80, 12);
         return t;
       },
       [](HWND d) {
         Fill(d, 81, {u"Automatic", u"Given"}, 0);
         // Label 80 reads "&Document name:", so the two differ only in where the access key mark
         // stands and look the same but for the underline. The finding is expected at the later
         // label, and the mark kept here means no access key is lost.
         SetText(d, 82, u"Document &name:");
       },
       [](HWND d) { Fill(d, 81, {u"Automatic", u"Given"}, 0); }, {}},
      {"a control past the window's edge", Rule::kPastEdge, 91,
       [] {
         // The layout is in dialog units and fits: 7 + 100 = 107 of 120. The fault moves the box
         // in pixels, to 150 with a width of 100, so its right edge lands at 250, beyond the
         // client area.
         TemplateBuilder t(kDialog, u"Edge", 120, 60);
         t.Add(kButtonAtom, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 91, u"&Poster marks", 7, 7, 100, 10);
         return t;
       },
       [](HWND d) { SetWindowPos(GetDlgItem(d, 91), nullptr, 150, 10, 100, 16, SWP_NOZORDER); }, [](HWND) {}, {}},
      {"a control across a group box's frame", Rule::kPastEdge, 101,
       [] {
         TemplateBuilder t(kDialog, u"Sheet options", 200, 80);
         // The icon starts 13 units below the frame's top and has 37 units left above its bottom.
         // The fault makes it 90 pixels tall, which carries it through the lower edge; the sound
         // form's 32 pixels stay inside.
         t.Add(kButtonAtom, kVisible | BS_GROUPBOX, -1, u"Sheet options", 7, 7, 150, 50)
             .Add(kStaticAtom, kVisible | SS_ICON, 101, u"", 120, 20, 16, 16);
         return t;
       },
       [](HWND d) { SetWindowPos(GetDlgItem(d, 101), nullptr, 0, 0, 32, 90, SWP_NOMOVE | SWP_NOZORDER); },
       [](HWND d) { SetWindowPos(GetDlgItem(d, 101), nullptr, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER); }, {}},
      {"a label that lost its template's access key", Rule::kAccessKeyLost, 110,
       [] { return LabelledField(u"Layout", u"&Orientation:", kComboBoxAtom, kDropList, 111); },
       [](HWND d) {
         Fill(d, 111, {u"Portrait"}, 0);
         SetText(d, 110, u"Orientation:");
       },
       [](HWND d) {
         Fill(d, 111, {u"Portrait"}, 0);
         // The wording may change as long as the key stays: the template gives O, and this text
         // still underlines an o. The fault's text has the same words as the template but no mark.
         SetText(d, 110, u"Page &orientation:");
       },
       {}},
      {"a field without a label", Rule::kUnlabelled, 121,
       [] {
         // The field comes first; its label below it, in the sound form
         // moved to the field's left.
         TemplateBuilder t(kDialog, u"Name", 200, 60);
         // The move keeps the z-order (SWP_NOZORDER), so the label still follows its field in the
         // dialog's order. Only its position changes between the two forms.
         t.Add(kEditAtom, kField, 121, u"", 70, 7, 100, 12).Add(kStaticAtom, kVisible, 120, u"&User name:", 7, 30, 60, 8);
         return t;
       },
       [](HWND) {},
       [](HWND d) { SetWindowPos(GetDlgItem(d, 120), nullptr, 2, 10, 110, 16, SWP_NOZORDER); }, {}},
      {"a check box whose click does not tick it", Rule::kDeadClick, 140, Ticks,
       [](HWND d) {
         // The other dead button is greyed first, so that 140 is the only live button whose click
         // does nothing. Left live, 147 would give a finding in the sound form too.
         SetUpTicks(d, 147, true);
         SetUpTicks(d, 140, false);
       },
       [](HWND d) {
         SetUpTicks(d, 147, true);
         SetUpTicks(d, 140, true);
       },
       Clicking()},
      {"a radio button whose click does not choose it", Rule::kDeadClick, 147, Ticks,
       [](HWND d) {
         SetUpTicks(d, 140, true);
         SetUpTicks(d, 147, false);
       },
       [](HWND d) {
         SetUpTicks(d, 140, true);
         SetUpTicks(d, 147, true);
       },
       Clicking()},
      {"a size typed into a combo outside its item's range", Rule::kOutOfRange, 161,
       [] { return LabelledField(u"Watermark", u"&Size:", kComboBoxAtom, kTyped, 161); },
       [](HWND d) {
         Fill(d, 161, {u"8", u"10", u"72"}, -1);
         SetText(d, 161, u"700");
       },
       [](HWND d) {
         Fill(d, 161, {u"8", u"10", u"72"}, -1);
         // 50 is none of the entries 8, 10 and 72, yet nothing may be found: where the combo's
         // item gives a range, here 7 to 600, a typed number is judged by that and not by the
         // list. The fault's 700 is above it.
         SetText(d, 161, u"50");
       },
       SizeItem()},
      {"a field that shares its group's caption with another", Rule::kUnlabelled, 152, AngleGroup, [](HWND) {},
       [](HWND d) { ShowWindow(GetDlgItem(d, 151), SW_HIDE); }, {}},
      {"a label black beside its greyed field", Rule::kLabelNotGreyed, 180, StapleRow,
       [](HWND d) { SetUpStapleRow(d, false, true, false, kFadedGrey); },
       [](HWND d) { SetUpStapleRow(d, false, false, false, kFadedGrey); }, {}},
      {"a label greyed beside its live field", Rule::kLabelNotGreyed, 180, StapleRow,
       [](HWND d) { SetUpStapleRow(d, true, false, true, kFullColour); },
       [](HWND d) { SetUpStapleRow(d, true, true, true, kFullColour); }, {}},
      {"a greyed picture drawn in full colour", Rule::kPictureNotFaded, 182, StapleRow,
       [](HWND d) { SetUpStapleRow(d, true, true, false, kFullColour); },
       [](HWND d) { SetUpStapleRow(d, true, true, false, kFadedGrey); }, {}},
      {"a picture drawn in full colour beside its greyed field", Rule::kPictureNotFaded, 182, StapleRow,
       [](HWND d) { SetUpStapleRow(d, false, false, true, kFullColour); },
       [](HWND d) { SetUpStapleRow(d, false, false, true, kFadedGrey); }, {}},
      {"a text its control cuts", Rule::kTextCut, 130,
       [] {
         TemplateBuilder t(kDialog, u"Cut", 200, 60);
         // The static is 8 units high, room for a single line. A longer text wraps by default, and
         // its further lines fall outside the control.
         t.Add(kStaticAtom, kVisible, 130, u"Short", 7, 9, 150, 8);
         return t;
       },
       [](HWND d) { SetText(d, 130, u"A sentence far longer than the one line of its static can hold"); },
       [](HWND) {}, {}},
  };
  return cases;
}

// Builds the case's dialog, puts it in one state and returns what the check finds. A failed
// creation is recorded and gives an empty list, since the ASSERT macros cannot be used in a
// function that returns a value.
std::vector<window_checks::Finding> CheckMade(const Case& c, const std::function<void(HWND)>& state) {
  const TemplateBuilder t = c.layout();
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, &PlainDialog, 0);
  EXPECT_NE(dialog, nullptr);
  if (dialog == nullptr) return {};
  // The state is applied to the finished dialog and not to the template, so the template still
  // holds the original texts, against which a lost access key shows.
  state(dialog);
  platform::testing::PumpMessages();
  // A copy, because the case is shared and constant while the template's controls differ with each
  // dialog built.
  window_checks::WindowFacts facts = c.facts;
  // The synthetic dialog's template is the one its access keys come from.
  dialog_templates::TemplateReader reader(t.Bytes(), t.Size());
  facts.templateControls = reader.Controls();
  std::vector<window_checks::Finding> findings = window_checks::CheckWindow(dialog, facts);
  // The findings hold ids and text, not window handles, so they stay valid once the dialog is
  // gone.
  DestroyWindow(dialog);
  return findings;
}

TEST(WindowChecks, EachRuleFindsItsFaultAndNothingInTheSoundForm) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto faulty = CheckMade(c, c.fault);
    bool found = false;
    // Other findings beside the expected one are allowed here, since one fault can break several
    // rules at once. Only the sound form has to be free of them all.
    for (const auto& f : faulty) found = found || (f.rule == c.rule && f.control == c.control);
    EXPECT_TRUE(found) << "no \"" << window_checks::RuleName(c.rule) << "\" at " << c.control << "; found:\n"
                       << window_checks::Describe(faulty);
    const auto sound = CheckMade(c, c.sound);
    EXPECT_TRUE(sound.empty()) << window_checks::Describe(sound);
  }
}

// The clicks are undone: the live check box and the chosen radio button
// stand as they stood before the check, whichever state they started in.
TEST(WindowChecks, TheClicksLeaveTheButtonsAsTheyWere) {
  for (const LRESULT ticked : {BST_CHECKED, BST_UNCHECKED}) {
    const TemplateBuilder t = Ticks();
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, &PlainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    SetUpTicks(dialog, 140, true);
    SetUpTicks(dialog, 147, true);
    // The second button of the group is chosen, not the first, so a check that merely put the
    // choice back on the group's first button would fail below.
    SendDlgItemMessageW(dialog, 146, BM_SETCHECK, BST_CHECKED, 0);
    // BM_SETCHECK changes only the button it is sent to, unlike a click, so 145, chosen by
    // SetUpTicks, has to be cleared by hand to leave one button chosen.
    SendDlgItemMessageW(dialog, 145, BM_SETCHECK, BST_UNCHECKED, 0);
    SendDlgItemMessageW(dialog, 141, BM_SETCHECK, static_cast<WPARAM>(ticked), 0);
    // Both dead buttons are greyed, so the clicks fall on 141, 145 and 146, which all respond, and
    // the description must be empty. The states read afterwards then show whether each click was
    // undone.
    EXPECT_EQ(window_checks::Describe(window_checks::CheckWindow(dialog, Clicking())), "");
    EXPECT_EQ(SendDlgItemMessageW(dialog, 141, BM_GETCHECK, 0, 0), ticked);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 145, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 146, BM_GETCHECK, 0, 0), BST_CHECKED);
    DestroyWindow(dialog);
  }
}

}  // namespace
}  // namespace window_checks_test
