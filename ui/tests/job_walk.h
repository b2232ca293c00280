// The job walk's machinery, shared by the walk itself (job_walk_test.cpp)
// and by the check that every control shows what the job does
// (job_agreement_test.cpp): how the sheets' windows are found, their
// controls' choices made as a user makes them, the sheet taken with OK, one
// page printed through the real kestui and kestgr and its job read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine_window_check.h"
#include "page_engine/item_routing.h"
#include "pclxl_decoder.h"
#include "property_sheets_env.h"

namespace ui_entry_test {
namespace job_walk {


using engine_window_check::CatalogueWindowOf;

// The configuration page's installable options: the list of options and the
// combo of the selected one's state.
inline constexpr int kOptionList = 1046;
inline constexpr int kOptionState = 3742;
inline constexpr WORD kLowerTrayUnit = 4097;
inline constexpr WORD kFinisher = 4359;

// A control of a window, named by the catalogue's window number and its id.
struct ControlName {
  INT window;
  int control;
};

// Controls whose choices by nature leave the job unchanged: what they set is
// the user's or the sheet's own business (favourites, units, navigation, the
// user's own tables, the sheets' administration), or describes the printer
// to the driver, not to the page. Each with its reason.
struct NotInTheJob {
  ControlName name;
  const char* reason;
};
inline const std::vector<NotInTheJob> kNotInTheJob = {
    {{1, 1013}, "favourites: a favourite is a set of other settings, whose own controls are walked"},
    {{35, 1698}, "favourites: the name a favourite is saved under"},
    {{35, 1700}, "favourites: the comment a favourite is saved with"},
    {{36, 1707}, "favourites: which favourite the manage dialog shows"},
    {{2, 1184}, "opens the zoom field to the user's number; the zoom typed there is what prints"},
    {{28, 1361}, "navigation: which paper's margins the rows show"},
    {{28, 1674}, "units: the margins are shown in millimetres or inches"},
    {{13, 3300}, "navigation: which further setting the value combo shows"},
    {{23, 1223}, "the user's own table: which row of the font substitution table is shown"},
    {{23, 1268}, "the user's own table: the device font of the row, used where a document has its font"},
    {{24, 1286}, "the user's own table: which custom paper size the fields show"},
    {{24, 1010}, "the user's own table: a custom paper size's width, printed where a document asks for it"},
    {{24, 1011}, "the user's own table: a custom paper size's length, printed where a document asks for it"},
    {{24, 1565}, "units: the custom paper sizes are shown in millimetres or inches"},
    {{55, 3804}, "units: the custom paper size is shown in millimetres or inches"},
    {{5, 1063}, "the sheets' administration: which settings a user who is no administrator may change"},
    {{5, 3483}, "the sheets' administration: how the sheets answer a broken rule"},
    {{5, 3481}, "the sheets' administration: whether users may define paper sizes of their own"},
    {{6, 1046}, "navigation: which installable option the state combo shows"},
    {{6, 3742}, "describes the printer: an installed option; the walk runs with every option and with none"},
    {{6, 1739}, "navigation: which input tray the paper rows show"},
    {{6, 1741}, "describes the printer: the paper type loaded in the tray; the job asks for paper, not a tray"},
    {{6, 1743}, "describes the printer: the paper size loaded in the tray; the job asks for paper, not a tray"},
    {{6, 1744}, "describes the printer: how the paper lies in the tray; the job asks for paper, not a tray"},
    {{6, 1750}, "the printer's address, which the status monitor asks; no part of a job"},
    {{6, 1753}, "links the status monitor to the printer; no part of a job"},
    {{3, 1093}, "switches the driver's own matching on: the adjustments it opens are what print"},
    {{26, 1227}, "opens the levels' rows: the levels set there are what print"},
    {{14, 1006}, "opens the binding margins, 0 mm until typed: the margins typed there are what print"},
    {{29, 2787}, "opens the move's distances, 0 mm until typed: the distances typed there are what print"},
};

inline const NotInTheJob* Listed(const std::vector<NotInTheJob>& list, INT window, int control) {
  for (const NotInTheJob& row : list)
    if (row.name.window == window && row.name.control == control) return &row;
  return nullptr;
}

inline std::string Ascii(const std::u16string& text) {
  std::string out;
  for (char16_t c : text)
    if (c != u'&') out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

inline bool ClassIs(HWND window, const char* name) {
  const std::string cls = Ascii(pt::WindowClass(window));
  return std::equal(cls.begin(), cls.end(), name, name + std::char_traits<char>::length(name),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

inline DWORD ButtonType(HWND button) { return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK; }
inline bool IsRadio(HWND w) {
  return ClassIs(w, "Button") && (ButtonType(w) == BS_RADIOBUTTON || ButtonType(w) == BS_AUTORADIOBUTTON);
}
inline bool IsCheckBox(HWND w) {
  const DWORD type = ButtonType(w);
  return ClassIs(w, "Button") && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                                  type == BS_AUTO3STATE);
}
inline bool Live(HWND w) { return IsWindowVisible(w) && IsWindowEnabled(w); }

// One step further in from a sheet's page: the button that opens a dialog or
// a nested sheet, and in a nested sheet the tab shown.
// A step may first pick an entry of a combo (a job type, whose dialog its
// button then opens).
struct Step {
  int button = 0;
  int tab = -1;
  int combo = 0;
  int entry = -1;
};

// The main page's job type and the button that opens its dialog.
inline constexpr int kJobType = 1699;
inline constexpr int kJobTypeButton = 3833;

// Where a window lies: the tab of the sheet, then the steps in.
struct Place {
  int tab = 0;
  std::vector<Step> steps;
  std::string name;
};

// How a choice is made.
enum class Act { kPickCombo, kClick, kType, kPickList, kKey };

struct Choice {
  Act act = Act::kClick;
  int control = 0;  // the control acted on (a radio button of the group)
  int index = 0;    // the combo or list entry, or the key
  std::u16string text;
  std::string shown;  // for the failure text
};

// A choice the walk makes before it tries a control: on the sheet's tab,
// in the window the steps open from its page, as a user makes it. `opens`:
// the choice opens a dialog of its own, which the user takes with OK.
struct StateChoice {
  int tab = 0;
  std::vector<Step> steps;
  Choice choice;
  bool opens = false;
};

// The document sheet's controls whose setting prints only in a state the
// untouched sheet is not in, with the choices that make that state and why.
// The walk makes those choices first and holds each choice of the control
// to the job of that same state without it.
struct StateFirst {
  ControlName name;
  std::vector<StateChoice> state;
  const char* reason;
};

inline constexpr int kDuplex = 1012;         // main page: 2-sided printing
inline constexpr int kPaperSourceButton = 3855;
inline constexpr int kPaperSize = 1006;      // paper source dialog: the document's paper
inline constexpr int kPagesPerSheet = 1351;  // layout page

inline const StateChoice kTwoPagesPerSheet{1, {}, Choice{Act::kPickCombo, kPagesPerSheet, 0, u"2", "2 pages per sheet"}};
inline const StateChoice kTwoSided{0, {}, Choice{Act::kPickCombo, kDuplex, 0, u"Long edge", "2-sided, long edge"}};
inline constexpr int kPageOptionsButton = 1004;  // paper source dialog: the banner sheets (the item set's window)
inline constexpr int kBanner = 1558;
inline constexpr int kBannerPosition = 1560;
inline const StateChoice kBannerOn{
    0, {Step{kPaperSourceButton}, Step{kPageOptionsButton}}, Choice{Act::kPickCombo, kBanner, 0, u"On", "a banner"}};
inline const StateChoice kBannerFromManualFeed{0,
                                        {Step{kPaperSourceButton}, Step{kPageOptionsButton}},
                                        Choice{Act::kPickCombo, kBannerPosition, 0, u"Manual feed",
                                               "the banner from the manual feed"}};
inline const StateChoice kCustomPaper{0,
                               {Step{kPaperSourceButton}},
                               Choice{Act::kPickCombo, kPaperSize, 0, u"Custom paper -", "the custom paper size"},
                               true};

inline constexpr const char* kManualFeedPaperType =
    "the manual feed's paper type decides whether a sheet fed there takes a print on its back: a banner from the "
    "manual feed before 2-sided pages";

inline const std::vector<StateFirst> kStateFirst = {
    {{29, 1648}, {kTwoPagesPerSheet},
     "page alignment moves a page within its cell, which one page per sheet fills: two pages a sheet leave room"},
    {{10, 2711}, {kBannerOn, kBannerFromManualFeed, kTwoSided}, kManualFeedPaperType},
    {{40, 3466}, {kBannerOn, kBannerFromManualFeed, kTwoSided}, kManualFeedPaperType},
    {{21, 1562}, {kBannerOn, kBannerFromManualFeed, kTwoSided}, kManualFeedPaperType},
    {{55, 3791}, {kCustomPaper}, "the custom paper's width prints on the custom paper: it chosen as the paper size"},
    {{55, 3792}, {kCustomPaper}, "the custom paper's length prints on the custom paper: it chosen as the paper size"},
};

inline const StateFirst* StateOf(INT window, int control) {
  for (const StateFirst& row : kStateFirst)
    if (row.name.window == window && row.name.control == control) return &row;
  return nullptr;
}

// A live control as the walk found it, with the choices it offers beside
// the one it shows.
struct Walked {
  Place place;
  INT window = -1;
  int control = 0;
  std::string what;
  std::vector<Choice> choices;
  std::string shown;  // the choice it shows as found (ShownIn)
  bool greyed = false;
};

// The static just before a control in the tab order: its label.
inline std::string LabelOf(HWND control) {
  const std::string own = Ascii(pt::WindowText(control));
  if (!own.empty() && (ClassIs(control, "Button"))) return own;
  for (HWND before = GetWindow(control, GW_HWNDPREV); before != nullptr; before = GetWindow(before, GW_HWNDPREV)) {
    if (ClassIs(before, "Static")) {
      const std::string text = Ascii(pt::WindowText(before));
      if (!text.empty()) return text;
    }
    if (!ClassIs(before, "Static") && !ClassIs(before, "msctls_updown32")) break;
  }
  return own;
}

// The radio buttons of the group `c` stands in, among its window's
// children: from the button with WS_GROUP to the next.
inline std::vector<HWND> RadioGroup(const std::vector<HWND>& children, HWND c) {
  auto at = std::find(children.begin(), children.end(), c);
  if (at == children.end()) return {};
  auto first = at;
  while (first != children.begin() && (GetWindowLongW(*first, GWL_STYLE) & WS_GROUP) == 0) --first;
  std::vector<HWND> group;
  for (auto it = first; it != children.end(); ++it) {
    if (it != first && (GetWindowLongW(*it, GWL_STYLE) & WS_GROUP) != 0) break;
    if (IsRadio(*it)) group.push_back(*it);
  }
  return group;
}

// What control `id` of a window shows, as a user reads it: a combo's or a
// list's chosen entry, a check box's state, the chosen button of a radio
// group (the group `id` stands in), a field's text, a trackbar's position.
// `greyed` (may be null): whether it is shown greyed or not at all.
inline std::string ShownIn(HWND window, int id, bool* greyed) {
  HWND c = GetDlgItem(window, id);
  if (greyed != nullptr) *greyed = c == nullptr || !Live(c);
  if (c == nullptr) return "(no such control)";
  const auto entry = [&](UINT message) {
    const LRESULT at = SendMessageW(c, message, 0, 0);
    const auto texts = pt::ItemTexts(c);
    return at >= 0 && at < static_cast<LRESULT>(texts.size()) ? Ascii(texts[static_cast<std::size_t>(at)])
                                                               : std::string("(none)");
  };
  if (ClassIs(c, "ComboBox")) return entry(CB_GETCURSEL);
  if (ClassIs(c, "ListBox")) return entry(LB_GETCURSEL);
  if (IsCheckBox(c)) {
    const LRESULT state = SendMessageW(c, BM_GETCHECK, 0, 0);
    return state == BST_CHECKED ? "ticked" : state == BST_INDETERMINATE ? "indeterminate" : "cleared";
  }
  if (IsRadio(c)) {
    std::vector<HWND> children;
    for (HWND k = GetWindow(window, GW_CHILD); k != nullptr; k = GetWindow(k, GW_HWNDNEXT)) children.push_back(k);
    for (HWND r : RadioGroup(children, c))
      if (SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        if (greyed != nullptr) *greyed = !Live(r);
        return Ascii(pt::WindowText(r));
      }
    return "(none)";
  }
  if (ClassIs(c, "msctls_trackbar32")) return std::to_string(SendMessageW(c, TBM_GETPOS, 0, 0));
  return Ascii(pt::WindowText(c));
}

// The choices of one live control of a window beside what it shows: every
// other entry of a list or combo, the other state of a check box, the other
// buttons of a radio group, the two ends of a field's or a trackbar's range
// (a text field a typed word).
inline std::optional<Walked> ChoicesOf(HWND window, HWND c, const std::vector<HWND>& children) {
  Walked w;
  w.control = GetDlgCtrlID(c);
  w.what = Ascii(pt::WindowClass(c)) + " \"" + LabelOf(c) + "\"";
  w.shown = ShownIn(window, w.control, &w.greyed);
  if (ClassIs(c, "ComboBox")) {
    const LRESULT shown = SendMessageW(c, CB_GETCURSEL, 0, 0);
    const auto texts = pt::ItemTexts(c);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
      if (i != shown) w.choices.push_back(Choice{Act::kPickCombo, w.control, i, {}, Ascii(texts[i])});
    return w;
  }
  if (ClassIs(c, "ListBox")) {
    const LRESULT shown = SendMessageW(c, LB_GETCURSEL, 0, 0);
    const auto texts = pt::ItemTexts(c);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
      if (i != shown) w.choices.push_back(Choice{Act::kPickList, w.control, i, {}, Ascii(texts[i])});
    return w;
  }
  if (IsCheckBox(c)) {
    w.choices.push_back(Choice{Act::kClick, w.control, 0, {}, "clicked"});
    return w;
  }
  if (IsRadio(c)) {
    // A group is walked once, from its first live button: the group runs from
    // the button with WS_GROUP to the next.
    const std::vector<HWND> group = RadioGroup(children, c);
    const auto firstLive = std::find_if(group.begin(), group.end(), Live);
    if (firstLive == group.end() || *firstLive != c) return std::nullopt;
    for (HWND r : group)
      if (Live(r) && SendMessageW(r, BM_GETCHECK, 0, 0) != BST_CHECKED)
        w.choices.push_back(Choice{Act::kClick, GetDlgCtrlID(r), 0, {}, Ascii(pt::WindowText(r))});
    w.what = "radio group \"" + LabelOf(c) + "\"";
    return w;
  }
  if (ClassIs(c, "Edit")) {
    if ((GetWindowLongW(c, GWL_STYLE) & ES_READONLY) != 0) return std::nullopt;
    const std::u16string now = pt::WindowText(c);
    const auto numbers = engine_window_check::ItemNumbers(c);
    if (numbers && numbers->range) {
      for (double end : {numbers->range->least, numbers->range->most}) {
        std::ostringstream text;
        text << end;
        const std::string typed = text.str();
        const std::u16string wide(typed.begin(), typed.end());
        if (wide != now) w.choices.push_back(Choice{Act::kType, w.control, 0, wide, typed});
      }
    } else {
      // A word, and for a field that takes digits only (a password, a box
      // number) a long and a short number.
      w.choices.push_back(Choice{Act::kType, w.control, 0, u"Walk", "Walk"});
      w.choices.push_back(Choice{Act::kType, w.control, 0, u"1357", "1357"});
      w.choices.push_back(Choice{Act::kType, w.control, 0, u"12", "12"});
    }
    return w;
  }
  if (ClassIs(c, "msctls_trackbar32")) {
    const LRESULT pos = SendMessageW(c, TBM_GETPOS, 0, 0);
    if (pos != SendMessageW(c, TBM_GETRANGEMIN, 0, 0)) w.choices.push_back(Choice{Act::kKey, w.control, VK_HOME, {}, "least"});
    if (pos != SendMessageW(c, TBM_GETRANGEMAX, 0, 0)) w.choices.push_back(Choice{Act::kKey, w.control, VK_END, {}, "most"});
    return w;
  }
  return std::nullopt;  // statics, frames, push buttons, up-downs (their field is walked)
}

// Makes a choice in a window as a user does; a message box it raises goes
// unanswered (the layer answers 0), which the driver takes as a No.
inline void Make(HWND window, const Choice& choice) {
  HWND c = GetDlgItem(window, choice.control);
  ASSERT_NE(c, nullptr) << choice.control;
  pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
  switch (choice.act) {
    case Act::kPickCombo: {
      // A choice named by its entry's text (a state set before a control is
      // tried) is looked up in the list the combo offers now: the entry that
      // begins with it (an entry may go on with what it holds, a size).
      int index = choice.index;
      if (!choice.text.empty()) {
        const auto texts = pt::ItemTexts(c);
        const auto at = std::find_if(texts.begin(), texts.end(), [&](const std::u16string& text) {
          return text.compare(0, choice.text.size(), choice.text) == 0;
        });
        std::string offered;
        for (const auto& text : texts) offered += " \"" + Ascii(text) + "\"";
        ASSERT_NE(at, texts.end()) << choice.shown << ": not among" << offered;
        index = static_cast<int>(at - texts.begin());
      }
      EXPECT_TRUE(pt::PickComboItem(c, index));
      break;
    }
    case Act::kPickList: EXPECT_TRUE(pt::PickListItem(c, choice.index)); break;
    case Act::kClick: EXPECT_TRUE(pt::Click(c)); break;
    case Act::kKey: EXPECT_TRUE(pt::FocusControl(c) && pt::PressKey(c, static_cast<UINT>(choice.index))); break;
    case Act::kType:
      SetWindowTextW(c, TEXT(""));
      EXPECT_TRUE(pt::TypeText(c, choice.text));
      // The user goes on to the next field, as a tab would.
      if (HWND next = GetNextDlgTabItem(window, c, FALSE); next != nullptr && next != c) pt::FocusControl(next);
      break;
  }
  pt::PumpMessages();
  pt::SetUnexpectedMessageBoxHandler({});
}

// The buttons that end a dialog: its OK (Close where that is all it has)
// and its Cancel.
inline int EndButton(HWND dialog, bool ok) {
  const std::vector<const char*> names = ok ? std::vector<const char*>{"OK", "Close"}
                                            : std::vector<const char*>{"Cancel", "Close", "OK"};
  for (const char* name : names)
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
      if (ClassIs(c, "Button") && Ascii(pt::WindowText(c)) == name && Live(c)) return GetDlgCtrlID(c);
  return ok ? (GetDlgItem(dialog, PG_COMMON_OK) != nullptr ? PG_COMMON_OK : IDOK)
            : (GetDlgItem(dialog, PG_COMMON_CANCEL) != nullptr ? PG_COMMON_CANCEL : IDCANCEL);
}

// Ends a dialog with OK (a refused OK, told in a box, then with Cancel).
inline void EndDialog(HWND dialog, bool ok) {
  pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
  pt::ClickDlgItem(dialog, EndButton(dialog, ok));
  pt::PumpMessages();
  if (IsWindow(dialog) && IsWindowVisible(dialog)) pt::ClickDlgItem(dialog, EndButton(dialog, false));
  pt::PumpMessages();
  pt::SetUnexpectedMessageBoxHandler({});
}

inline void EndSheet(HWND sheet, bool ok) {
  pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
  pt::ClickSheetButton(sheet, ok ? pt::SheetButton::kOk : pt::SheetButton::kCancel);
  pt::PumpMessages();
  if (IsWindow(sheet) && IsWindowVisible(sheet)) pt::ClickSheetButton(sheet, pt::SheetButton::kCancel);
  pt::SetUnexpectedMessageBoxHandler({});
}

inline HWND ShowTab(HWND sheet, int tab) {
  if (!pt::ClickSheetTab(sheet, tab)) return nullptr;
  const auto now = pt::ReadPropertySheet(sheet);
  return now && tab < static_cast<int>(now->pages.size()) ? now->pages[tab].window : nullptr;
}

// Opens what button `id` of `window` opens, as a user does, and hands it to
// `inside`; whether anything opened. A button whose dialog belongs to another
// setting's choice (the paper source's manual feed and automatic tray
// buttons) first offers that choice in a box: the box goes unanswered (the
// layer answers 0), which the button takes as a No, and its dialog opens with
// the other setting as it was. Only a button that opens nothing after such a
// box is clicked again, its box then answered Yes.
inline bool OpenFrom(HWND window, const Step& step, const std::function<void(HWND)>& inside) {
  const int id = step.button;
  bool opened = false;
  bool asked = false;
  const auto look = [&](HWND shown) {
    opened = true;
    inside(shown);
  };
  pt::SetUnexpectedMessageBoxHandler([&](const pt::MessageBoxRecord&) { asked = true; });
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, look});
  // A job type the printer enforces opens its dialog as soon as it is
  // picked; otherwise its button does.
  if (step.combo != 0) {
    pt::PickComboItem(GetDlgItem(window, step.combo), step.entry);
    pt::PumpMessages();
  }
  if (!opened) pt::ClickDlgItem(window, id);
  pt::SetUnexpectedMessageBoxHandler({});
  if (!opened && asked) {
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDYES, std::nullopt, std::nullopt, std::nullopt});
    pt::ClickDlgItem(window, id);
  }
  if (!opened) pt::ResetModals();
  return opened;
}

// What a user types into a job type's dialog before its OK is taken: the
// entries it asks for (a user ID, a password, a box) and a job name, so that
// the job type holds and each control's choice is seen against that job.
struct Entry {
  INT window;
  int control;
  const char16_t* text;
};
inline constexpr Entry kJobTypeEntries[] = {
    {22, 1549, u"Walker"}, {22, 1550, u"2468"}, {42, 1549, u"Walker"}, {44, 1557, u"7"},
    {22, 1552, u"Walk job"}, {42, 1552, u"Walk job"}, {43, 1552, u"Walk job"}, {44, 1552, u"Walk job"},
};


inline void FillJobTypeEntries(HWND dialog) {
  const INT n = CatalogueWindowOf(dialog);
  for (const Entry& e : kJobTypeEntries)
    if (e.window == n && Live(GetDlgItem(dialog, e.control)))
      Make(dialog, Choice{Act::kType, e.control, 0, e.text, "entry"});
}

// Goes in along the steps from `window`, lets `act` work in the window at
// their end and leaves each dialog and nested sheet on the way with OK
// (`ok`) or Cancel.
inline void GoIn(HWND window, const std::vector<Step>& steps, std::size_t i, bool ok, const std::function<void(HWND)>& act) {
  if (i == steps.size()) {
    act(window);
    return;
  }
  const Step step = steps[i];
  const bool opened = OpenFrom(window, step, [&](HWND shown) {
    if (step.tab >= 0) {
      HWND page = ShowTab(shown, step.tab);
      EXPECT_NE(page, nullptr);
      if (page != nullptr) GoIn(page, steps, i + 1, ok, act);
      EndSheet(shown, ok);
    } else {
      if (step.combo != 0) FillJobTypeEntries(shown);
      GoIn(shown, steps, i + 1, ok, act);
      if (IsWindow(shown) && IsWindowVisible(shown)) EndDialog(shown, ok);
    }
  });
  EXPECT_TRUE(opened) << "button " << step.button << " opened nothing";
}

// A job as lines to compare: the PJL lines and each operator with its
// attributes and a digest of its data.
inline std::vector<std::string> JobLines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  const pclxl::JobCheck check = pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
  const pclxl::Job job = pclxl::DecodeJob(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  EXPECT_TRUE(job.ok) << job.error;
  for (const pclxl::TextLine& line : job.pjl) lines.push_back(line.text);
  for (const pclxl::Operator* op : job.Operators()) {
    std::ostringstream out;
    out << op->name;
    // The job log's comments carry the milliseconds each step took
    // ("[51ms]StartPage"): a clock no test holds still.
    if (op->name == "Comment" && op->Has("CommentData")) {
      out << ' ' << std::regex_replace(op->At("CommentData").Text(), std::regex("\\[[0-9]+ms\\]"), "[ms]");
      lines.push_back(out.str());
      continue;
    }
    for (const pclxl::Attribute& a : op->attributes) {
      out << ' ' << (a.name.empty() ? std::to_string(a.id) : std::string(a.name)) << '=' << a.value.TypeName() << ':';
      for (std::int64_t v : a.value.integers) out << v << ',';
      for (float v : a.value.reals) out << v << ',';
    }
    if (op->hasData) {
      std::uint64_t digest = 1469598103934665603ull;
      for (std::uint8_t b : op->data) digest = (digest ^ b) * 1099511628211ull;
      out << " data " << op->dataLength << ':' << std::hex << digest;
    }
    lines.push_back(out.str());
  }
  return lines;
}

// Where two jobs first differ, for a failure's text.
inline std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "line " + std::to_string(i) + ": \"" + (i < a.size() ? a[i] : "(end)") + "\" against \"" +
         (i < b.size() ? b[i] : "(end)") + "\"";
}

// What a page of an office document holds, small: a line in the printer's
// default font, black and gray text in a TrueType face (one word with a
// letter no device font has), a coloured area with a black frame and a
// colour picture, so that what the colour, text, font and graphics settings
// do to each shows.
inline void DrawPage(HDC dc) {
  HFONT font = CreateFontW(-120, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, TEXT("Arial"));
  // A line in the device context's own font, the printer's default font.
  EXPECT_TRUE(TextOutW(dc, 600, 150, TEXT("Page 1"), 6));
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  EXPECT_TRUE(TextOutW(dc, 600, 300, TEXT("Quarterly report"), 16));
  // A word with a letter the printer's own fonts lack: the TrueType face
  // itself prints it, as a font or as pictures of its glyphs.
  EXPECT_TRUE(TextOutW(dc, 1800, 300, TEXT("Z\u00fcrich"), 6));
  SetTextColor(dc, RGB(128, 128, 128));
  EXPECT_TRUE(TextOutW(dc, 600, 450, TEXT("Draft"), 5));
  SelectObject(dc, previous);
  DeleteObject(font);
  HBRUSH brush = CreateSolidBrush(RGB(200, 80, 40));
  previous = SelectObject(dc, brush);
  EXPECT_TRUE(Rectangle(dc, 600, 600, 1800, 1200));
  SelectObject(dc, previous);
  DeleteObject(brush);
  // An 80 x 80 picture, the size of a small photo (what the renderer does
  // to a picture only, such as sending it turned to the paper's feed, leaves
  // the tiniest ones alone): a ramp from red to blue over a green ramp.
  constexpr int kSide = 80;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = kSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> pixels(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      BYTE* p = &pixels[(y * kSide + x) * 3];
      p[0] = static_cast<BYTE>(x * 255 / (kSide - 1));        // blue
      p[1] = static_cast<BYTE>(y * 255 / (kSide - 1));        // green
      p[2] = static_cast<BYTE>(255 - x * 255 / (kSide - 1));  // red
    }
  EXPECT_GT(StretchDIBits(dc, 2000, 600, 400, 400, 0, 0, kSide, kSide, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY),
            0);
}

struct WalkCase {
  bool device;
  bool installed;
  int tab;
  int state = 0;  // for a check that starts from one of several states: which
};

inline std::string CaseName(const ::testing::TestParamInfo<WalkCase>& info) {
  return std::string(info.param.device ? "Device" : "Document") + (info.param.installed ? "AllOptions" : "NoOptions") +
         "Tab" + std::to_string(info.param.tab);
}

class JobWalk : public PropertySheetsEnv, public ::testing::WithParamInterface<WalkCase> {
 protected:
  JobWalk() { resourceFile = u"kestres.xrs"; }

  void SetUp() override {
    PropertySheetsEnv::SetUp();
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
    // The printer as the spooler hands it over once it is added: the driver
    // has initialised it, so that its stored settings are there. Without
    // them the printer runs on the model's defaults and a user's own record
    // (the user ID a secure job prints under) is never read back.
    WText name(W(kPrinterName));
    using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    ASSERT_TRUE(Fn<PrinterEventFn>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    if (GetParam().installed) InstallEveryOption();
    registry = pt::SnapshotRegistry();
    spooler = pt::DescribeSpooler();
  }

  // The configuration page with each installable option at its last state,
  // taken with OK, as a user installs them.
  void InstallEveryOption() {
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowPageHolding(sheet, kOptionList);
      ASSERT_NE(page, nullptr);
      HWND list = GetDlgItem(page, kOptionList);
      const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      ASSERT_GT(rows, 0);
      for (int row = 0; row < rows; ++row) {
        ASSERT_TRUE(pt::PickListItem(list, row));
        HWND state = GetDlgItem(page, kOptionState);
        const int last = static_cast<int>(SendMessageW(state, CB_GETCOUNT, 0, 0)) - 1;
        ASSERT_GT(last, 0);
        ASSERT_TRUE(pt::PickComboItem(state, last));
        pt::PumpMessages();
      }
      EndSheet(sheet, true);
    }});
    EXPECT_EQ(PrinterProperties(nullptr, handle), TRUE);
    // The printer now has them: the lower tray unit and the finisher.
    std::vector<BYTE> stored(DMA_PRINTER_SETTINGS_SIZE, 0);
    std::vector<BYTE> block(DMA_SETTINGS_BUFFER_SIZE, 0);
    ASSERT_TRUE(UPG_LoadPrinterSettings(handle, stored.data(), context));
    EXPECT_EQ(Number(kLowerTrayUnit, block.data(), stored.data()), 1);
    EXPECT_EQ(Number(kFinisher, block.data(), stored.data()), 1);
  }

  // Back to the printer as the walk started from: its registry and its
  // spooler world (whose printer data the device sheet writes).
  void Restore() {
    ClosePrinter(handle);
    pt::ResetRegistry();
    ASSERT_TRUE(pt::SeedRegistry(registry));
    pt::ConfigureSpooler(spooler);
    handle = OpenPrinter();
    ASSERT_NE(handle, nullptr);
  }

  // Opens the sheet, goes to the tab's page and lets `act` work there; the
  // sheet is left with OK or Cancel. A document sheet left with OK hands its
  // device mode back into `output`.
  void InSheet(int tab, bool ok, const std::function<void(HWND)>& act) {
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = ShowTab(sheet, tab);
      if (page != nullptr) act(page);
      else pages = static_cast<int>(pt::ReadPropertySheet(sheet)->pages.size());
      EndSheet(sheet, ok);
    }});
    if (GetParam().device) {
      PrinterProperties(nullptr, handle);
    } else {
      DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
      DWORD result = 0;
      UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    }
    pt::ResetModals();
  }

  // Prints one page with what the sheet left: the document sheet's device
  // mode, or the printer's own after the device sheet.
  std::vector<std::string> PrintPage() {
    const DEVMODEW* devmode = GetParam().device ? nullptr : reinterpret_cast<const DEVMODEW*>(output.data());
    // What printing asks (a stored job's missing user) goes unanswered (the
    // layer answers 0), as a user who closes the box and goes on.
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    struct Unset {
      ~Unset() { pt::SetUnexpectedMessageBoxHandler({}); }
    } unset;
    HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, devmode);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (dc == nullptr) return {};
    DOCINFOW info{sizeof(DOCINFOW), TEXT("Job walk"), nullptr, nullptr, 0};
    // A job the driver cancels as it starts (a secure or stored job without
    // its user) is a job too: none.
    if (StartDocW(dc, &info) <= 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
      EXPECT_TRUE(DeleteDC(dc));
      return {"(no job: the driver cancelled it as it started)"};
    }
    EXPECT_GT(StartPage(dc), 0);
    DrawPage(dc);
    EXPECT_GT(EndPage(dc), 0);
    // A blank page after it, which a printer told to skip blank pages skips.
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
    EXPECT_FALSE(jobs.empty());
    if (jobs.empty()) return {};
    const std::vector<BYTE> bytes = jobs.back().Bytes();
    return JobLines(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  // The job of one trip: the sheet opened afresh, `act` at the place, the
  // way out with OK, one page printed, the printer restored.
  // With a state, its choices are made first, each on its own tab, and the
  // sheet goes back to the place's tab.
  std::vector<std::string> Trip(const Place& place, const std::function<void(HWND)>& act,
                                const StateFirst* state = nullptr) {
    InSheet(place.tab, true, [&](HWND page) {
      if (state != nullptr) {
        EXPECT_FALSE(GetParam().device) << "a state is made on the document sheet";
        HWND sheet = GetParent(page);
        for (const StateChoice& first : state->state) {
          HWND at = ShowTab(sheet, first.tab);
          ASSERT_NE(at, nullptr) << first.choice.shown;
          GoIn(at, first.steps, 0, true, [&](HWND window) { MakeState(window, first); });
        }
        page = ShowTab(sheet, place.tab);
        ASSERT_NE(page, nullptr);
      }
      GoIn(page, place.steps, 0, true, act);
    });
    std::vector<std::string> job = PrintPage();
    Restore();
    return job;
  }

  // One choice of a state, and the dialog it opens taken with OK.
  static void MakeState(HWND window, const StateChoice& first) {
    bool opened = false;
    if (first.opens)
      pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
        opened = true;
        EndDialog(dialog, true);
      }});
    Make(window, first.choice);
    if (first.opens) {
      EXPECT_TRUE(opened) << first.choice.shown << " opened no dialog";
      if (!opened) pt::ResetModals();
    }
  }

  // Every window under the tab's page, with the live controls of each.
  void Find(HWND window, const Place& place, int depth, std::vector<Walked>& found) {
    const INT n = CatalogueWindowOf(window);
    std::vector<HWND> children;
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    for (HWND c : children) {
      if (IsWindowVisible(c) && (ClassIs(c, "ComboBox") || ClassIs(c, "ListBox"))) NoteTrays(c, place, n);
      if (!Live(c)) continue;
      if (auto walked = ChoicesOf(window, c, children)) {
        walked->place = place;
        walked->window = n;
        found.push_back(*walked);
      }
    }
    if (n < 0 || depth > 2) return;
    std::vector<Step> ways;
    for (INT id : engine_window_check::OpeningButtons(n)) {
      HWND button = GetDlgItem(window, id);
      if (button != nullptr && Live(button)) ways.push_back(Step{id});
    }
    // Each job type that needs more (secure, sample, stored and delayed
    // printing) has its dialog: picked, then its button.
    if (HWND jobType = GetDlgItem(window, kJobType); jobType != nullptr && Live(jobType)) {
      const int entries = static_cast<int>(SendMessageW(jobType, CB_GETCOUNT, 0, 0));
      for (int entry = 1; entry < entries; ++entry) ways.push_back(Step{kJobTypeButton, -1, kJobType, entry});
    }
    for (const Step& way : ways) {
      Place inner = place;
      inner.name += " > " + std::to_string(way.button) + (way.combo != 0 ? "@" + std::to_string(way.entry) : "");
      OpenFrom(window, way, [&](HWND shown) {
        if (const auto sheet = pt::ReadPropertySheet(shown)) {
          for (std::size_t t = 0; t < sheet->pages.size(); ++t) {
            Place tabbed = inner;
            Step step = way;
            step.tab = static_cast<int>(t);
            tabbed.steps.push_back(step);
            tabbed.name += "/" + std::to_string(t);
            if (HWND page = ShowTab(shown, static_cast<int>(t))) Find(page, tabbed, depth + 1, found);
          }
          EndSheet(shown, false);
          return;
        }
        inner.steps.push_back(way);
        Find(shown, inner, depth + 1, found);
        if (IsWindow(shown) && IsWindowVisible(shown)) EndDialog(shown, false);
      });
      // A picked job type stays picked after its dialog; the page goes back.
      if (way.combo != 0) {
        pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
        pt::PickComboItem(GetDlgItem(window, way.combo), 0);
        pt::PumpMessages();
        pt::SetUnexpectedMessageBoxHandler({});
      }
    }
  }

  // A list of trays (one that offers Tray 1) as Find saw it, shown greyed or
  // not: where it is and whether it offers the lower tray unit's Tray 2.
  struct TrayList {
    std::string where;
    bool tray2 = false;
  };
  void NoteTrays(HWND box, const Place& place, INT window) {
    const auto entries = pt::ItemTexts(box);
    const auto offers = [&](const char16_t* name) {
      return std::any_of(entries.begin(), entries.end(), [&](const std::u16string& e) { return e.rfind(name, 0) == 0; });
    };
    if (!offers(u"Tray 1")) return;
    trays.push_back(TrayList{place.name + ": window " + std::to_string(window) + " control " +
                                 std::to_string(GetDlgCtrlID(box)),
                             offers(u"Tray 2")});
  }

  std::string registry;
  pt::SpoolerDescription spooler;
  int pages = -1;
  std::vector<TrayList> trays;
};

}  // namespace job_walk
}  // namespace ui_entry_test
