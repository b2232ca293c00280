// Both sheets over the model database the package ships, through the
// spooler's own road (the real kestui, kestres.xrs's templates): every page,
// and every page of a nested sheet it opens, is looked at as a new user sees
// it and painted into ui_pictures. Each is held to the window check
// (window_checks.h): nothing empty, contradicted, out of range, unframed,
// unlabelled or cut. No summary that names a value may be blank, and the
// controls that a default printer enables are enabled.
// The job-type dialogs are opened as a user opens them: a job type picked on
// the main page, then its button. The model's own pictures (the printer
// with its installed options, the product image, the version box's model
// picture) show their drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "constraints/page_services.h"
#include "item_values.h"
#include "page_engine/bars.h"
#include "page_engine/control_context.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_catalogue.h"
#include "property_sheets_env.h"
#include "engine_window_check.h"
#include "window_checks.h"

namespace ui_entry_test {
namespace {

using engine_window_check::CatalogueWindowOf;
using engine_window_check::ExpectSound;
using engine_window_check::ItemNumbers;
using engine_window_check::OpeningButtons;

// Controls the tests name.
enum : int {
  kMainFavourites = 1013,
  kMainOutputTray = 1021,
  kMainJobType = 1699,
  kMainJobTypeButton = 3833,
  kMainPaperSummary = 3854,
  kLayoutZoomEdit = 1010,
  kMainPrinterPicture = 1187,
  kMainProductImage = 3852,
  kConfigurationPrinterPicture = 1310,
  kVersionButton = 3312,
  kVersionModelPicture = 1217,
  kVersionOk = 1092,
  kConfigurationOptionList = 1046,
  kConfigurationValueCombo = 3742,
  kBookletButton = 1352,
  kDeviceAccount = 3484,
  kDeviceAccountMode = 3474,
  kDeviceAccountType = 1061,
};

// Colours of the model's drawings (zq_m5530_pcl6.pictures) at points the
// tests read: the printer's body, the lower tray unit's drawer, the cyan
// toner of the product image and of the model picture.
constexpr COLORREF kPrinterBody = RGB(0xC9, 0xD0, 0xD8);
constexpr COLORREF kTrayDrawer = RGB(0xB8, 0xC1, 0xCB);
constexpr COLORREF kCyanToner = RGB(0x1F, 0xA7, 0xD9);
constexpr COLORREF kSheet = RGB(0xFF, 0xFF, 0xFF);

// One control as a page shows it.
struct Shown {
  HWND window;
  int id;
  std::u16string cls;
  bool enabled;
  bool visible;
  LRESULT entries;  // combo and list boxes; -1 otherwise
  std::u16string text;
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

bool IsClass(const std::u16string& cls, const char* name) {
  std::string a = Narrow(cls);
  std::string b = name;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Every descendant control of a window, depth first.
void Collect(HWND parent, std::vector<Shown>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    Shown s{child, GetDlgCtrlID(child), pt::WindowClass(child), IsWindowEnabled(child) != FALSE,
            IsWindowVisible(child) != FALSE, -1, pt::WindowText(child)};
    if (IsClass(s.cls, "ComboBox")) s.entries = SendMessageW(child, CB_GETCOUNT, 0, 0);
    if (IsClass(s.cls, "ListBox")) s.entries = SendMessageW(child, LB_GETCOUNT, 0, 0);
    out.push_back(s);
    Collect(child, out);
  }
}

// Whether the field of a drop-down list (left of its arrow) shows anything
// but its background: an owner-drawn combo that fails to draw its choice
// leaves the field blank though it has a selection.
bool FieldShowsSomething(HWND combo) {
  RECT r{};
  if (combo == nullptr || !GetClientRect(combo, &r)) return false;
  // Inside the field's frame: its selection-field height, left of the arrow.
  const LONG height = static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  const COLORREF background = pt::WindowPixel(combo, 2, 2);
  for (LONG y = 2; y < 2 + height; ++y)
    for (LONG x = 2; x < r.right - 24; ++x)
      if (pt::WindowPixel(combo, x, y) != background) return true;
  return false;
}

const Shown* Find(const std::vector<Shown>& controls, int id) {
  for (const Shown& s : controls)
    if (s.id == id) return &s;
  return nullptr;
}

// A page's title as a file name part.
std::string FilePart(const WText& title) {
  std::string out;
  for (char16_t c : title) {
    if (c < 128 && std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// The printer picture of a page over an untouched printer: the printer's
// body drawn, nothing where the lower tray unit would stand.
void ExpectPrinterPicture(const Shown* picture) {
  ASSERT_NE(picture, nullptr);
  SCOPED_TRACE(picture->id);
  EXPECT_EQ(pt::WindowPixel(picture->window, 30, 20), kPrinterBody) << "printer body";
  EXPECT_NE(pt::WindowPixel(picture->window, 30, 42), kTrayDrawer) << "no lower tray unit installed";
}

// The buttons an untouched printer shows checked, wherever a page or dialog
// shows them: each stands for its setting's default value, so a model whose
// choices stand in another order than the buttons checks another button.
constexpr int kUntouchedButtons[] = {
    1513,  // booklet dialog: pages per sheet (321 = 0)
    1496,  // booklet dialog: the first of setting 322's two buttons (0)
    1507,  // booklet dialog: one booklet (446 = 0)
    2787,  // image shift page: no shift (459 = 0)
    1190,  // colour profiles page: no matching of the driver's own (286 = 0)
};

// The combos an untouched printer shows at its default's choice, wherever a
// page or dialog shows them.
struct UntouchedCombo {
  int id;
  const char* choice;
};
constexpr UntouchedCombo kUntouchedCombos[] = {
    {1009, "Flat"},  // paper and finishing: the output paper is not folded (328 = 2)
};

void ExpectUntouchedChoices(HWND window) {
  for (int id : kUntouchedButtons) {
    HWND button = GetDlgItem(window, id);
    if (button == nullptr || !IsWindowVisible(button)) continue;
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED)
        << "button " << id << " (" << Narrow(pt::WindowText(button)) << ") is not the default's";
  }
  for (const UntouchedCombo& combo : kUntouchedCombos) {
    HWND control = GetDlgItem(window, combo.id);
    if (control == nullptr || !IsWindowVisible(control)) continue;
    const LRESULT chosen = SendMessageW(control, CB_GETCURSEL, 0, 0);
    const auto entries = pt::ItemTexts(control);
    const std::u16string text =
        chosen >= 0 && chosen < static_cast<LRESULT>(entries.size()) ? entries[chosen] : std::u16string();
    EXPECT_EQ(Narrow(text), combo.choice) << "combo " << combo.id << " is not at the default's choice";
  }
}

class ShippedSheets : public PropertySheetsEnv {
 protected:
  ShippedSheets() { resourceFile = u"kestres.xrs"; }

  // Visits every page of the open sheet, paints it as `prefix`_<title>.png
  // and checks what it shows; `more` adds checks of named controls.
  void VisitPages(HWND sheet, const char* prefix,
                  const std::function<void(const WText&, const std::vector<Shown>&, HWND)>& more) {
    const auto shown = pt::ReadPropertySheet(sheet);
    ASSERT_TRUE(shown);
    ASSERT_GT(shown->pages.size(), 1u);
    for (std::size_t i = 0; i < shown->pages.size(); ++i) {
      ASSERT_TRUE(pt::ClickSheetTab(sheet, static_cast<int>(i)));
      const auto now = pt::ReadPropertySheet(sheet);
      const WText title = now->pages[i].title;
      SCOPED_TRACE(Narrow(title));
      EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture((std::string(prefix) + "_" + FilePart(title) + ".png").c_str())));
      std::vector<Shown> controls;
      Collect(now->pages[i].window, controls);
      ExpectSound(now->pages[i].window, std::string(prefix) + "_" + FilePart(title));
      ExpectUntouchedChoices(now->pages[i].window);
      more(title, controls, now->pages[i].window);
      OpenEachDialog(now->pages[i].window, std::string(prefix) + "_" + FilePart(title), 0);
    }
  }

  // Opens every dialog and nested sheet that an enabled button of `window`
  // opens, as a user would, looks at it, paints it as `name`_<button>.png,
  // opens what it opens in turn, and cancels it.
  void OpenEachDialog(HWND window, const std::string& name, int depth) {
    const INT nWindow = CatalogueWindowOf(window);
    if (nWindow < 0 || depth > 2) return;
    for (INT id : OpeningButtons(nWindow)) {
      HWND button = GetDlgItem(window, id);
      if (button == nullptr || !IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
      const std::string picture = name + "_" + std::to_string(id);
      SCOPED_TRACE(picture);
      bool opened = false;
      const auto look = [&](HWND shown) {
        opened = true;
        if (const auto sheet = pt::ReadPropertySheet(shown)) {
          for (std::size_t i = 0; i < sheet->pages.size(); ++i) {
            ASSERT_TRUE(pt::ClickSheetTab(shown, static_cast<int>(i)));
            const auto now = pt::ReadPropertySheet(shown);
            const std::string page = picture + "_" + std::to_string(i);
            EXPECT_TRUE(pt::WriteWindowPng(shown, SheetPicture((page + ".png").c_str())));
            ExpectSound(now->pages[i].window, page);
            ExpectUntouchedChoices(now->pages[i].window);
            OpenEachDialog(now->pages[i].window, page, depth + 1);
          }
          EXPECT_TRUE(pt::ClickSheetButton(shown, pt::SheetButton::kCancel));
          return;
        }
        LookAtDialog(shown, picture, depth);
      };
      // A button whose dialog belongs to another setting's choice asks first
      // (no answer given the first time); the user who says yes sees it.
      bool asked = false;
      pt::SetUnexpectedMessageBoxHandler([&](const pt::MessageBoxRecord&) { asked = true; });
      pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, look});
      EXPECT_TRUE(pt::ClickDlgItem(window, id));
      pt::SetUnexpectedMessageBoxHandler({});
      if (!opened && asked) {
        pt::ExpectMessageBox(pt::ExpectedMessageBox{IDYES, std::nullopt, std::nullopt, std::nullopt});
        EXPECT_TRUE(pt::ClickDlgItem(window, id));
      }
      EXPECT_TRUE(opened) << "button " << id << " of window " << nWindow << " opened nothing";
      if (!opened) pt::ResetModals();
    }
  }

  // Looks at one opened dialog as OpenEachDialog does: paints it as `picture`,
  // checks what it shows, opens what it opens, and cancels it.
  void LookAtDialog(HWND shown, const std::string& picture, int depth) {
    EXPECT_TRUE(pt::WriteWindowPng(shown, SheetPicture((picture + ".png").c_str())));
    std::vector<Shown> controls;
    Collect(shown, controls);
    ExpectSound(shown, picture);
    ExpectUntouchedChoices(shown);
    OpenEachDialog(shown, picture, depth + 1);
    if (IsWindow(shown) && IsWindowVisible(shown)) {
      EXPECT_TRUE(ClickCancel(shown, controls));
    }
  }

  // Each job type of the main page's combo that needs more (secure, sample,
  // stored and delayed printing): the user picks it, then presses the job
  // type's button, and its dialog opens. Each is looked at like any other
  // dialog; the warnings a job type without its user or box raises are
  // answered. The page goes back to the job type it showed.
  void OpenEachJobTypeDialog(HWND page, const std::string& name) {
    HWND combo = GetDlgItem(page, kMainJobType);
    ASSERT_NE(combo, nullptr);
    const LRESULT shown = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    std::vector<INT> windows;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT entry = 1; entry < count; ++entry) {
      SCOPED_TRACE(::testing::Message() << "job type entry " << entry);
      pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
      bool opened = false;
      const auto look = [&](HWND dialog) {
        opened = true;
        windows.push_back(CatalogueWindowOf(dialog));
        LookAtDialog(dialog, name + "_job_type_" + std::to_string(entry), 0);
      };
      // A job type the printer enforces opens its dialog as soon as it is
      // picked; otherwise the button does.
      pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, look});
      EXPECT_TRUE(pt::PickComboItem(combo, static_cast<int>(entry)));
      pt::PumpMessages();
      if (!opened) {
        HWND button = GetDlgItem(page, kMainJobTypeButton);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button)) << "the job type's button";
        EXPECT_TRUE(pt::ClickDlgItem(page, kMainJobTypeButton));
        pt::PumpMessages();
      }
      pt::SetUnexpectedMessageBoxHandler({});
      if (!opened) pt::ResetModals();
    }
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows, (std::vector<INT>{22, 42, 43, 44})) << "secure, sample, delayed and stored printing";
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    EXPECT_TRUE(pt::PickComboItem(combo, static_cast<int>(shown)));
    pt::PumpMessages();
    pt::SetUnexpectedMessageBoxHandler({});
    EXPECT_EQ(pt::PendingModals(), 0u);
  }

  // Opens the booklet dialog from the layout page as a user does (the
  // question its button may ask answered), lets `act` look at it and
  // cancels it.
  static void InBookletDialog(HWND page, const std::function<void(HWND)>& act) {
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
      act(dialog);
      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) || pt::ClickDlgItem(dialog, IDCANCEL));
    }});
    EXPECT_TRUE(pt::ClickDlgItem(page, kBookletButton));
    pt::PumpMessages();
    pt::SetUnexpectedMessageBoxHandler({});
  }

  // Ends a dialog as its Cancel button does (OK or Close where that is all
  // it has, as in the version box).
  static bool ClickCancel(HWND dialog, const std::vector<Shown>& controls) {
    for (const char* text : {"Cancel", "Close", "OK"}) {
      for (const Shown& s : controls) {
        if (IsClass(s.cls, "Button") && Narrow(s.text) == text) return pt::ClickDlgItem(dialog, s.id);
      }
    }
    return pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) || pt::ClickDlgItem(dialog, IDCANCEL);
  }
};

TEST_F(ShippedSheets, TheDocumentSheetShowsEverySettingOfAnUntouchedPrinter) {
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  bool sawMain = false, sawLayout = false, sawVersion = false;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    VisitPages(sheet, "shipped_document", [&](const WText&, const std::vector<Shown>& controls, HWND page) {
      if (const Shown* jobType = Find(controls, kMainJobType); jobType != nullptr && jobType->visible) {
        sawMain = true;
        EXPECT_TRUE(jobType->enabled) << "job type";
        EXPECT_GT(jobType->entries, 0);
        const Shown* favourites = Find(controls, kMainFavourites);
        ASSERT_NE(favourites, nullptr);
        EXPECT_GT(favourites->entries, 0) << "favourites";
        EXPECT_TRUE(FieldShowsSomething(GetDlgItem(page, kMainFavourites))) << "the favourites field is blank";
        const Shown* output = Find(controls, kMainOutputTray);
        if (output != nullptr && output->visible) {
          EXPECT_TRUE(output->enabled) << "output tray";
        }
        const Shown* summary = Find(controls, kMainPaperSummary);
        ASSERT_NE(summary, nullptr);
        EXPECT_FALSE(summary->text.empty()) << "paper summary";
        // The printer without options (the lower tray unit's place under it
        // stays empty) and the product image.
        ExpectPrinterPicture(Find(controls, kMainPrinterPicture));
        const Shown* product = Find(controls, kMainProductImage);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(pt::WindowPixel(product->window, 30, 5), kCyanToner) << "product image";
        OpenEachJobTypeDialog(page, "shipped_document_main");
      }
      if (const Shown* version = Find(controls, kVersionButton); version != nullptr && version->visible) {
        sawVersion = true;
        pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
          UpdateWindow(dialog);
          pt::PumpMessages();
          EXPECT_TRUE(pt::WriteWindowPng(dialog, SheetPicture("shipped_version_dialog.png")));
          EXPECT_EQ(pt::WindowPixel(GetDlgItem(dialog, kVersionModelPicture), 14, 22), kCyanToner)
              << "model picture";
          EXPECT_TRUE(pt::ClickDlgItem(dialog, kVersionOk));
        }});
        EXPECT_TRUE(pt::ClickDlgItem(GetParent(version->window), kVersionButton));
        EXPECT_EQ(pt::PendingModals(), 0u);
      }
      if (const Shown* zoom = Find(controls, kLayoutZoomEdit); zoom != nullptr && zoom->visible) {
        sawLayout = true;
        EXPECT_EQ(Narrow(zoom->text), "100") << "zoom";
      }
    });
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
  }});
  DWORD result = 0;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  EXPECT_TRUE(sawMain);
  EXPECT_TRUE(sawLayout);
  EXPECT_TRUE(sawVersion);
}

TEST_F(ShippedSheets, TheDeviceSheetShowsEverySettingOfAnUntouchedPrinter) {
  bool sawConfiguration = false;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    VisitPages(sheet, "shipped_device", [&](const WText&, const std::vector<Shown>& controls, HWND) {
      if (const Shown* printer = Find(controls, kConfigurationPrinterPicture); printer != nullptr && printer->visible) {
        sawConfiguration = true;
        ExpectPrinterPicture(printer);
      }
      // A user who may change the printer may change each of its combos but
      // the account's mode and type, greyed as the account management is:
      // the printer keeps no accounts.
      for (const Shown& s : controls) {
        if (!s.visible || s.entries < 0) continue;
        const bool account = s.id == kDeviceAccountMode || s.id == kDeviceAccountType;
        EXPECT_EQ(s.enabled, !account) << "control " << s.id;
      }
      if (const Shown* account = Find(controls, kDeviceAccount); account != nullptr) {
        EXPECT_TRUE(account->visible && !account->enabled) << "use account management";
      }
    });
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
  }});
  EXPECT_EQ(PrinterProperties(nullptr, handle), TRUE);
  EXPECT_TRUE(sawConfiguration);
}


// A user who may not change the printer sees its device sheet read-only:
// every combo greyed, and with each its label (the window check of every page
// and dialog reads the labels beside the greyed fields).
TEST_F(ShippedSheets, TheDeviceSheetOfAUserWithoutPermissionGreysEachLabelWithItsField) {
  DEVICEPROPERTYHEADER header{sizeof header, DPS_NOPERMISSION, handle, nullptr};
  bool ran = false;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    ran = true;
    VisitPages(sheet, "shipped_device_no_permission", [&](const WText&, const std::vector<Shown>& controls, HWND) {
      for (const Shown& s : controls) {
        if (s.visible && s.entries >= 0) {
          EXPECT_FALSE(s.enabled) << "control " << s.id;
        }
      }
    });
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
  }});
  DWORD result = 0;
  UIDRV_RunPropertySheet(nullptr, &DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  EXPECT_TRUE(ran);
}

// The booklet dialog over the shipped model: a booklet split by the user's
// count shows that count (setting 323, five sheets a part to start with) in
// the booklet's group, which a poster hides; the split's three buttons are
// the three ways the renderer prints a booklet.
TEST_F(ShippedSheets, TheBookletDialogShowsTheSheetsOfEachPart) {
  enum : int { kPoster = 1515, kBooklet = 1514, kBookletGroup = 1498, kSplitBySheets = 1518, kSheetsEdit = 1501 };
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  bool looked = false;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kBookletButton);
    ASSERT_NE(page, nullptr);
    InBookletDialog(page, [&](HWND dialog) {
      looked = true;
      const auto shows = [&](int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; };
      EXPECT_TRUE(pt::ClickDlgItem(dialog, kPoster));
      pt::PumpMessages();
      EXPECT_FALSE(shows(kBookletGroup)) << "a poster has no booklet group";
      EXPECT_TRUE(pt::ClickDlgItem(dialog, kBooklet));
      pt::PumpMessages();
      EXPECT_TRUE(shows(kBookletGroup)) << "the booklet's group";
      EXPECT_TRUE(pt::ClickDlgItem(dialog, kSplitBySheets));
      pt::PumpMessages();
      EXPECT_EQ(SendDlgItemMessageW(dialog, kSplitBySheets, BM_GETCHECK, 0, 0), BST_CHECKED);
      EXPECT_TRUE(shows(kSheetsEdit));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSheetsEdit)));
      EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(dialog, kSheetsEdit))), "5") << "sheets of each part";
      EXPECT_TRUE(pt::WriteWindowPng(dialog, SheetPicture("shipped_booklet_split_by_sheets.png")));
      ExpectSound(dialog, "shipped_booklet_split_by_sheets");
    });
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
  }});
  DWORD result = 0;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  EXPECT_TRUE(looked);
}

// The lengths the layout pages edit have their ranges in the shipped model,
// in the form their fields show them: the binding shifts and the booklet's
// margin width in whole millimetres (stored in tenths), the image shift's
// two shifts and the margin page's four margins in millimetres with a
// decimal. Each field's range label says it; a shift typed in millimetres is
// stored in tenths; the margin page builds its rows over the range (the
// model's margins of the paper, with their units), opens its fields to a
// user's own margins and refuses a margin beyond it with the range message.
TEST_F(ShippedSheets, TheLayoutLengthsHaveTheirRanges) {
  enum : int {
    kLayoutPanel = 1354, kOwnMargins = 1658, kTopMargin = 1666, kShiftTheImage = 1201,
    kFirstShift = 1204, kBindingCombo = 1006, kPaperList = 1361, kMillimetre = 1757, kInch = 1758
  };
  struct Field {
    int id;
    double least, most;
    const char* label;  // the text its range label reads
    int labelId;
  };
  const Field fields[] = {
      {1204, 0, 30, "&Front side margin (0 to 30 mm):", 1202}, {1010, 0, 30, "Bac&k side margin (0 to 30 mm):", 1203},
      {2774, 0, 20, "Move &right (0.0 to 20.0 mm):", 2773}, {2778, 0, 20, "Move &down (0.0 to 20.0 mm):", 2777},
      {1666, 0, 50, "&Top margin (0.0 to 50.0 mm):", 1665},  {1681, 0, 50, "&Bottom margin (0.0 to 50.0 mm):", 1680},
      {1676, 0, 50, "&Right margin (0.0 to 50.0 mm):", 1675}, {1686, 0, 50, "&Left margin (0.0 to 50.0 mm):", 1685},
      {1509, 0, 30, "Margin &width (0 to 30 mm):", 1511},
  };
  std::vector<int> seen;
  const auto expectRanges = [&](HWND window) {
    for (const Field& f : fields) {
      HWND field = GetDlgItem(window, f.id);
      if (field == nullptr) continue;
      SCOPED_TRACE(f.id);
      seen.push_back(f.id);
      const auto item = ItemNumbers(field);
      ASSERT_TRUE(item && item->range) << "no range";
      EXPECT_EQ(item->range->least, f.least);
      EXPECT_EQ(item->range->most, f.most);
      EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(window, f.labelId))), f.label);
    }
  };
  // The binding page: with a binding edge, 25 mm typed is 250 tenths stored.
  const auto shiftTyped = [&](HWND window) {
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(window, kBindingCombo), 1));
    pt::PumpMessages();
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, kShiftTheImage)));
    HWND first = GetDlgItem(window, kFirstShift);
    SetWindowTextW(first, TEXT(""));
    ASSERT_TRUE(pt::TypeText(first, TEXT("25")));
    EXPECT_TRUE(pt::FocusControl(GetDlgItem(window, kBindingCombo)));
    pt::PumpMessages();
    EXPECT_EQ(SheetValue(window, 268), 250);
    EXPECT_EQ(Narrow(pt::WindowText(first)), "25");
    // On an inch sheet the same shift is a whole inch, within 1.2 inches.
    ASSERT_TRUE(pt::ClickDlgItem(window, kInch));
    pt::PumpMessages();
    EXPECT_EQ(Narrow(pt::WindowText(first)), "1.0");
    EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(window, 1202))), "&Front side margin (0.0 to 1.2 in):");
    ASSERT_TRUE(pt::ClickDlgItem(window, kMillimetre));
    pt::PumpMessages();
    EXPECT_EQ(SheetValue(window, 268), 250);
  };
  // The margin page: a user's own margins open the fields; 60 mm is refused.
  const auto marginRefused = [&](HWND nested, HWND window) {
    // The rows hold the model's margins of A4, in millimetres.
    HWND top = GetDlgItem(window, kTopMargin);
    EXPECT_EQ(Narrow(pt::WindowText(top)), "4.2");
    EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(window, 1668))), "mm");
    ASSERT_TRUE(pt::ClickDlgItem(window, kOwnMargins));
    pt::PumpMessages();
    ASSERT_TRUE(IsWindowEnabled(top) && (GetWindowLongW(top, GWL_STYLE) & ES_READONLY) == 0)
        << "own margins open the fields";
    const std::string own = Narrow(pt::WindowText(top));
    SetWindowTextW(top, TEXT(""));
    ASSERT_TRUE(pt::TypeText(top, TEXT("60.0")));
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, TEXT("between 0.0 and 50.0"), TEXT("Printer Settings"), std::nullopt});
    EXPECT_TRUE(pt::FocusControl(GetDlgItem(window, kPaperList)));
    pt::PumpMessages();
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "60 mm was taken";
    EXPECT_EQ(Narrow(pt::WindowText(top)), own);
    EXPECT_TRUE(pt::WriteWindowPng(nested, SheetPicture("shipped_margins_refused.png")));
  };
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kLayoutPanel);
    ASSERT_NE(page, nullptr);
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
      const auto shown = pt::ReadPropertySheet(nested);
      ASSERT_TRUE(shown);
      for (std::size_t i = 0; i < shown->pages.size(); ++i) {
        ASSERT_TRUE(pt::ClickSheetTab(nested, static_cast<int>(i)));
        HWND window = pt::ReadPropertySheet(nested)->pages[i].window;
        expectRanges(window);
        if (GetDlgItem(window, kFirstShift) != nullptr) shiftTyped(window);
        if (GetDlgItem(window, kTopMargin) != nullptr) marginRefused(nested, window);
      }
      EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kCancel));
    }});
    EXPECT_TRUE(pt::ClickDlgItem(page, kLayoutPanel));
    InBookletDialog(page, expectRanges);
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
  }});
  DWORD result = 0;
  EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{1010, 1204, 1509, 1666, 1676, 1681, 1686, 2774, 2778}));
}

// The configuration page's printer picture follows the options a user
// installs, one after the other: the lower tray unit under the printer, the
// finisher beside it, the punched sheet in the finisher.
TEST_F(ShippedSheets, TheConfigurationPicturesPrinterGainsEachOptionInstalled) {
  struct Case {
    int row;            // in the option list
    int x, y;           // a point of the option's drawing in the picture
    COLORREF installed; // its colour once the option is installed
  };
  const Case cases[] = {
      {0, 30, 42, kTrayDrawer},   // lower tray unit
      {1, 76, 30, kPrinterBody},  // finisher
      {2, 68, 28, kSheet},        // punch unit
  };
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kConfigurationPrinterPicture);
    ASSERT_NE(page, nullptr);
    HWND picture = GetDlgItem(page, kConfigurationPrinterPicture);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      UpdateWindow(sheet);
      EXPECT_NE(pt::WindowPixel(picture, c.x, c.y), c.installed) << "drawn before it is installed";
      ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kConfigurationOptionList), c.row));
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, kConfigurationValueCombo), 1));
      pt::PumpMessages();
      UpdateWindow(sheet);
      EXPECT_EQ(pt::WindowPixel(picture, c.x, c.y), c.installed) << "not drawn once installed";
    }
    // The base printer stays under the options.
    EXPECT_EQ(pt::WindowPixel(picture, 30, 20), kPrinterBody);
    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_device_configuration_all_options.png")));
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
  }});
  PrinterProperties(nullptr, handle);
}

}  // namespace
}  // namespace ui_entry_test
