// The keyboard of both sheets over the model database the package ships,
// through the spooler's own road (the real kestui, kestres.xrs's templates):
// in every window whose labels take a setting's name from the model (the
// layout and colour pages and their nested sheets, the booklet dialog, the
// paper dialogs behind the main page, the job-type dialogs, the further
// settings page and its fonts, the device sheet's pages), every label of a
// field and every button has an access key that no other control of the
// window shows, and the key reaches the field (or turns the check box).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "page_engine/item_routing.h"
#include "property_sheets_env.h"

namespace ui_entry_test {
namespace shipped_keys_test {
namespace {

std::string Narrow(const WText& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The access key of a caption, in lower case: the character after its first
// single "&"; 0 for none.
char AccessKey(const WText& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

bool IsClass(HWND window, const char* name) {
  const std::string narrow = Narrow(pt::WindowClass(window));
  if (narrow.size() != std::string(name).size()) return false;
  for (std::size_t i = 0; i < narrow.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(narrow[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

bool IsGroupBox(HWND window) {
  return IsClass(window, "Button") && (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A text a person reads as a control's name: a visible static with a caption
// that marks its access key.
bool IsLabel(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  return IsClass(window, "Static") && IsWindowVisible(window) && (style & SS_NOPREFIX) == 0 &&
         (style & SS_TYPEMASK) <= SS_RIGHT && !pt::WindowText(window).empty();
}

// A field that has no caption of its own and takes its name from the label
// before it.
bool IsField(HWND window) {
  return IsWindowVisible(window) && (IsClass(window, "Edit") || IsClass(window, "ComboBox") ||
                                     IsClass(window, "ListBox") || IsClass(window, "msctls_trackbar32"));
}

// A dialog's OK or Cancel, which Enter and Escape reach without a key.
bool IsEnterOrEscapeButton(HWND button) {
  const int id = GetDlgCtrlID(button);
  return id == IDOK || id == IDCANCEL || id == PG_COMMON_OK || id == PG_COMMON_CANCEL;
}

// What a keyboard user reaches in a window by an access key: each label just
// before a field (its field), and each captioned button (itself).
struct Reached {
  HWND caption;
  HWND target;
};

std::vector<Reached> KeyedControls(HWND window) {
  std::vector<Reached> out;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, "Button") && !IsGroupBox(child) && IsWindowVisible(child) &&
        !pt::WindowText(child).empty()) {
      if (!IsEnterOrEscapeButton(child)) out.push_back({child, child});
      continue;
    }
    if (!IsLabel(child)) continue;
    HWND next = GetWindow(child, GW_HWNDNEXT);
    while (next != nullptr && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
    if (next != nullptr && IsField(next)) out.push_back({child, next});
  }
  return out;
}

// Every access key shown in a top-level window (a sheet with its page and
// frame, or a dialog).
void CollectKeys(HWND window, std::vector<std::pair<char, HWND>>& keys) {
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if ((IsLabel(child) || IsClass(child, "Button")) && AccessKey(pt::WindowText(child)) != 0)
      keys.emplace_back(AccessKey(pt::WindowText(child)), child);
    CollectKeys(child, keys);
  }
}

// Alt with the key's letter, pressed where the focus is.
void PressAccessKey(char key) {
  pt::PressKeyHolding(GetFocus(), {VK_MENU},
                      static_cast<UINT>(std::toupper(static_cast<unsigned char>(key))));
}

// Each label and button of `shown` (a page of the sheet `top`, or the dialog
// `top` itself) has an access key that no other control of `top` shows, and
// pressing it reaches the field or, for a check box, turns it (and again
// turns it back). Push and radio buttons are not pressed: they open dialogs
// and change settings.
void ExpectEachFieldKeyed(HWND top, HWND shown) {
  std::vector<std::pair<char, HWND>> keys;
  CollectKeys(top, keys);
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      EXPECT_NE(keys[i].first, keys[j].first)
          << "\"" << Narrow(pt::WindowText(keys[i].second)) << "\" and \""
          << Narrow(pt::WindowText(keys[j].second)) << "\" share their access key";
  const std::vector<Reached> reached = KeyedControls(shown);
  EXPECT_FALSE(reached.empty());
  for (const Reached& r : reached) {
    const WText caption = pt::WindowText(r.caption);
    SCOPED_TRACE(Narrow(caption));
    const char key = AccessKey(caption);
    EXPECT_NE(key, 0) << "no access key";
    if (key == 0 || !IsWindowEnabled(r.target)) continue;
    if (r.caption != r.target) {
      pt::FocusControl(reached.front().target == r.target ? reached.back().target : reached.front().target);
      PressAccessKey(key);
      EXPECT_EQ(GetFocus(), r.target) << "the key does not reach the field";
      continue;
    }
    const LONG type = GetWindowLongW(r.target, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_AUTOCHECKBOX && type != BS_CHECKBOX) continue;
    // The key does what a click does: it turns the box and turns it back,
    // or, where the page keeps the box as it is, leaves it as a click does.
    const LRESULT before = SendMessageW(r.target, BM_GETCHECK, 0, 0);
    PressAccessKey(key);
    if (SendMessageW(r.target, BM_GETCHECK, 0, 0) == before) {
      EXPECT_TRUE(pt::ClickDlgItem(GetParent(r.target), GetDlgCtrlID(r.target)));
      pt::PumpMessages();
      EXPECT_EQ(SendMessageW(r.target, BM_GETCHECK, 0, 0), before)
          << "a click turns the box, its key does not";
      continue;
    }
    PressAccessKey(key);
    EXPECT_EQ(SendMessageW(r.target, BM_GETCHECK, 0, 0), before);
  }
}

// Controls the table names.
enum : int {
  kMainJobType = 1699,
  kMainJobTypeButton = 3833,
  kMainPaperSource = 3855,
  kMainPaperAndFinishing = 1003,
  kSourceLayout = 1001,
  kSourceAutoTray = 1008,
  kSourceManualFeed = 2832,
  kSlipSheets = 1211,
  kLayoutBooklet = 1352,
  kLayoutMarginsAndShift = 1354,
  kShiftTheImage = 2786,
  kBookletLayout = 1514,
  kPosterLayout = 1515,
  kSplitBySheets = 1518,
  kGutter = 1505,
  kColourAdjustments = 1087,
  kLevelsOn = 1227,
  kFontsButton = 3311,
  kConfigurationPicture = 1310,
  kDeviceFontTable = 1064,
};

// A button that opens a window: a dialog, or a nested sheet shown at one of
// its pages.
struct Opening {
  int button;
  int page;  // the nested sheet's page; -1 for a dialog
};
constexpr int kDialog = -1;

// One window to try: the sheet's page that holds `holding`, the job type
// picked on it whose dialog opens (0 none), the windows opened one from the
// other, and the buttons clicked in the last before its keys are tried (so
// that the fields a choice uses are shown and live).
struct KeyedWindow {
  const char* name;
  bool device;
  int holding;
  int jobType;
  std::vector<Opening> path;
  std::vector<int> clicks;
};

const KeyedWindow kWindows[] = {
    {"layout page", false, kLayoutBooklet, 0, {}, {}},
    {"binding page", false, kLayoutMarginsAndShift, 0, {{kLayoutMarginsAndShift, 0}}, {}},
    {"image shift page", false, kLayoutMarginsAndShift, 0, {{kLayoutMarginsAndShift, 1}}, {kShiftTheImage}},
    {"paper margins page", false, kLayoutMarginsAndShift, 0, {{kLayoutMarginsAndShift, 2}}, {}},
    {"printable area page", false, kLayoutMarginsAndShift, 0, {{kLayoutMarginsAndShift, 3}}, {}},
    {"booklet dialog, a booklet",
     false,
     kLayoutBooklet,
     0,
     {{kLayoutBooklet, kDialog}},
     {kBookletLayout, kSplitBySheets, kGutter}},
    {"booklet dialog, a poster", false, kLayoutBooklet, 0, {{kLayoutBooklet, kDialog}}, {kPosterLayout}},
    {"colour page", false, kColourAdjustments, 0, {}, {}},
    {"colour adjustments", false, kColourAdjustments, 0, {{kColourAdjustments, 0}}, {}},
    {"colour levels", false, kColourAdjustments, 0, {{kColourAdjustments, 1}}, {kLevelsOn}},
    {"colour profiles", false, kColourAdjustments, 0, {{kColourAdjustments, 2}}, {}},
    {"paper source", false, kMainPaperSource, 0, {{kMainPaperSource, kDialog}}, {}},
    {"layout options",
     false,
     kMainPaperSource,
     0,
     {{kMainPaperSource, kDialog}, {kSourceLayout, kDialog}},
     {kSlipSheets}},
    {"automatic tray",
     false,
     kMainPaperSource,
     0,
     {{kMainPaperSource, kDialog}, {kSourceAutoTray, kDialog}},
     {}},
    {"manual feed",
     false,
     kMainPaperSource,
     0,
     {{kMainPaperSource, kDialog}, {kSourceManualFeed, kDialog}},
     {}},
    {"paper and finishing", false, kMainPaperAndFinishing, 0, {{kMainPaperAndFinishing, kDialog}}, {}},
    {"job type 1", false, kMainJobType, 1, {}, {}},
    {"job type 2", false, kMainJobType, 2, {}, {}},
    {"job type 3", false, kMainJobType, 3, {}, {}},
    {"job type 4", false, kMainJobType, 4, {}, {}},
    {"further settings", false, kFontsButton, 0, {}, {}},
    {"fonts", false, kFontsButton, 0, {{kFontsButton, kDialog}}, {}},
    {"configuration", true, kConfigurationPicture, 0, {}, {}},
    {"device settings", true, kDeviceFontTable, 0, {}, {}},
};

class ShippedKeys : public PropertySheetsEnv {
 protected:
  ShippedKeys() { resourceFile = u"kestres.xrs"; }

  // Runs `act` with the sheet and the shown page or dialog at the end of
  // `path`, opening each window on the way as a user does (a question a
  // button asks first answered yes), and closes each with Cancel.
  static void Open(HWND top, HWND shown, const std::vector<Opening>& path, std::size_t step,
                   const std::function<void(HWND, HWND)>& act) {
    if (step == path.size()) {
      act(top, shown);
      return;
    }
    const Opening& next = path[step];
    bool opened = false;
    const auto look = [&](HWND window) {
      opened = true;
      if (next.page == kDialog) {
        Open(window, window, path, step + 1, act);
        EXPECT_TRUE(pt::ClickDlgItem(window, PG_COMMON_CANCEL) || pt::ClickDlgItem(window, IDCANCEL));
        return;
      }
      ASSERT_TRUE(pt::ClickSheetTab(window, next.page));
      Open(window, pt::ReadPropertySheet(window)->pages[static_cast<std::size_t>(next.page)].window, path,
           step + 1, act);
      EXPECT_TRUE(pt::ClickSheetButton(window, pt::SheetButton::kCancel));
    };
    bool asked = false;
    pt::SetUnexpectedMessageBoxHandler([&](const pt::MessageBoxRecord&) { asked = true; });
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, look});
    EXPECT_TRUE(pt::ClickDlgItem(shown, next.button));
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    if (!opened && asked) {
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDYES, std::nullopt, std::nullopt, std::nullopt});
      EXPECT_TRUE(pt::ClickDlgItem(shown, next.button));
    }
    EXPECT_TRUE(opened) << "button " << next.button << " opened nothing";
    if (!opened) pt::ResetModals();
  }

  // The dialog of the main page's job type `entry`: picked, it opens at
  // once where the printer enforces it, otherwise its button opens it.
  static void OpenJobType(HWND page, int entry, const std::function<void(HWND, HWND)>& act) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
                                      opened = true;
                                      act(dialog, dialog);
                                      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) ||
                                                  pt::ClickDlgItem(dialog, IDCANCEL));
                                    }});
    EXPECT_TRUE(pt::PickComboItem(GetDlgItem(page, kMainJobType), entry));
    pt::PumpMessages();
    if (!opened) {
      EXPECT_TRUE(pt::ClickDlgItem(page, kMainJobTypeButton));
      pt::PumpMessages();
    }
    EXPECT_TRUE(opened) << "job type " << entry << " opened nothing";
    if (!opened) pt::ResetModals();
  }

  // Opens the sheet, shows the page that holds the row's control as a user
  // clicks its tab, walks to the row's window and tries its keys.
  void TryKeys(const KeyedWindow& row) {
    const auto act = [&](HWND top, HWND shown) {
      for (int id : row.clicks) {
        EXPECT_TRUE(pt::ClickDlgItem(shown, id)) << id;
        pt::PumpMessages();
      }
      ExpectEachFieldKeyed(top, shown);
    };
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      HWND page = ShowPageHolding(sheet, row.holding);
                                      ASSERT_NE(page, nullptr) << "no page holds control " << row.holding;
                                      if (row.jobType != 0)
                                        OpenJobType(page, row.jobType, act);
                                      else
                                        Open(sheet, page, row.path, 0, act);
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
                                    }});
    if (row.device) {
      PrinterProperties(nullptr, handle);
    } else {
      DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
      DWORD result = 0;
      UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    }
    pt::SetUnexpectedMessageBoxHandler({});
    EXPECT_EQ(pt::PendingModals(), 0u);
  }
};

TEST_F(ShippedKeys, EveryLabelAndButtonOfEachWindowHasAKeyOfItsOwnThatReachesIt) {
  for (const KeyedWindow& row : kWindows) {
    SCOPED_TRACE(row.name);
    TryKeys(row);
  }
}

}  // namespace
}  // namespace shipped_keys_test
}  // namespace ui_entry_test
