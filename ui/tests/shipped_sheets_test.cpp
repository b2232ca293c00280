// Both sheets over the model database the package ships, through the
// spooler's own road (the real kestui, kestres.xrs's templates): every page,
// and every page of a nested sheet it opens, is looked at as a new user sees
// it and painted into ui_pictures. No enabled combo or list box may be
// empty, no summary that names a value may be blank, and the controls that a
// default printer enables are enabled. The model's own pictures (the printer
// with its installed options, the product image, the version box's model
// picture) show their drawings.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "property_sheets_env.h"

namespace ui_entry_test {
namespace {

// Controls the tests name.
enum : int {
  kMainFavourites = 1013,
  kMainOutputTray = 1021,
  kMainJobType = 1699,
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

class ShippedSheets : public PropertySheetsEnv {
 protected:
  ShippedSheets() { resourceFile = u"kestres.xrs"; }

  // Visits every page of the open sheet, paints it as `prefix`_<title>.png
  // and checks what it shows; `more` adds checks of named controls.
  void VisitPages(HWND sheet, const char* prefix,
                  const std::function<void(const WText&, const std::vector<Shown>&)>& more) {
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
      for (const Shown& s : controls) {
        if (!s.visible || !s.enabled || s.entries < 0) continue;
        EXPECT_GT(s.entries, 0) << "control " << s.id << " (" << Narrow(s.cls) << ") is enabled and empty";
      }
      more(title, controls);
    }
  }
};

TEST_F(ShippedSheets, TheDocumentSheetShowsEverySettingOfAnUntouchedPrinter) {
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
  bool sawMain = false, sawLayout = false, sawVersion = false;
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
    VisitPages(sheet, "shipped_document", [&](const WText&, const std::vector<Shown>& controls) {
      if (const Shown* jobType = Find(controls, kMainJobType); jobType != nullptr && jobType->visible) {
        sawMain = true;
        EXPECT_TRUE(jobType->enabled) << "job type";
        EXPECT_GT(jobType->entries, 0);
        const Shown* favourites = Find(controls, kMainFavourites);
        ASSERT_NE(favourites, nullptr);
        EXPECT_GT(favourites->entries, 0) << "favourites";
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
    VisitPages(sheet, "shipped_device", [&](const WText&, const std::vector<Shown>& controls) {
      if (const Shown* printer = Find(controls, kConfigurationPrinterPicture); printer != nullptr && printer->visible) {
        sawConfiguration = true;
        ExpectPrinterPicture(printer);
      }
      // A user who may change the printer may change each of its combos.
      for (const Shown& s : controls) {
        if (!s.visible || s.entries < 0) continue;
        EXPECT_TRUE(s.enabled) << "control " << s.id << " is disabled";
      }
    });
    EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
  }});
  EXPECT_EQ(PrinterProperties(nullptr, handle), TRUE);
  EXPECT_TRUE(sawConfiguration);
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
    const auto shown = pt::ReadPropertySheet(sheet);
    ASSERT_TRUE(shown);
    HWND page = nullptr;
    for (std::size_t i = 0; i < shown->pages.size() && page == nullptr; ++i) {
      ASSERT_TRUE(pt::ClickSheetTab(sheet, static_cast<int>(i)));
      HWND candidate = pt::ReadPropertySheet(sheet)->pages[i].window;
      if (GetDlgItem(candidate, kConfigurationPrinterPicture) != nullptr) page = candidate;
    }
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
