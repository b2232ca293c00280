// The colour page's nested sheet over the model database the package ships,
// through the spooler's own road (the real kestui, kestres.xrs's templates),
// as a user meets it:
// - each adjustment slider spans its row's range, stands at the number its
//   field shows and moves with it, with a tick every fifth step; the kind of
//   objects to adjust is live only for an adjustment per kind, the
//   saturation only in colour;
// - each level row reads a level from -3 to 3 and lights as many swatches,
//   and the rows and their channel are out of reach while the levels are off;
// - each colour-matching button is named for what its value makes the
//   renderer do, and the profiles page offers live only what the chosen
//   method uses.
// Its keyboard is tried with the other windows' (shipped_keys_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_engine.h"
#include "property_sheets_env.h"
#include "window_steps.h"

namespace ui_entry_test {
namespace shipped_colour_test {
namespace {

// The document sheet's pages the tests open.
constexpr const char16_t* kColourTitle = u"Color";

enum : int {
  kAdjustmentsButton = 1087,
  kLevelsButton = 1091,
  kProfilesButton = 1088,
  kLevelsCheck = 1227,
  kLevelChannel = 1228,
  kLevelChannelLabel = 2606,
  kLevelArea = 2607,
  kMatchingNone = 1190,
  kColorMatching = 1093,
};

// The pages of the colour page's nested sheet, in their order.
enum : int { kAdjustmentsPage = 0, kLevelsPage = 1, kProfilesPage = 2 };

std::string Narrow(const WText& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A caption without its access-key marks.
WText Plain(const WText& text) {
  WText out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The number a field shows.
int FieldNumber(HWND page, int id) {
  return std::stoi(Narrow(pt::WindowText(GetDlgItem(page, id))));
}

// Types a number into a field over what it showed and leaves it, as a user
// does, so that the page takes it.
void EnterNumber(HWND page, int id, const char* number, int leaveTo) {
  HWND field = GetDlgItem(page, id);
  ASSERT_TRUE(pt::FocusControl(field));
  SendMessageW(field, EM_SETSEL, 0, -1);
  const std::string text = number;
  ASSERT_TRUE(pt::TypeText(field, WText(text.begin(), text.end())));
  ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, leaveTo)));
  pt::PumpMessages();
}

class ShippedColour : public PropertySheetsEnv {
 protected:
  ShippedColour() { resourceFile = u"kestres.xrs"; }

  // Opens the document sheet, shows the page titled `title` as a user clicks
  // its tab, runs `act` on it, and ends the sheet with OK or Cancel.
  void OnDocumentPage(const char16_t* title, bool ok, const std::function<void(HWND sheet, HWND page)>& act) {
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
    bool found = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      const auto shown = pt::ReadPropertySheet(sheet);
      ASSERT_TRUE(shown);
      for (std::size_t i = 0; i < shown->pages.size() && !found; ++i) {
        if (shown->pages[i].title != WText(title)) continue;
        found = true;
        ASSERT_TRUE(pt::ClickSheetTab(sheet, static_cast<int>(i)));
        HWND page = pt::ReadPropertySheet(sheet)->pages[i].window;
        // The adjustments, the levels' method and the profiles are read only
        // while the driver matches colours itself (greyed otherwise): the
        // tests of what they show pick the driver's matching first.
        if (WText(title) == WText(kColourTitle)) PickPrintersMatching(page);
        act(sheet, page);
      }
      EXPECT_TRUE(pt::ClickSheetButton(sheet, ok ? pt::SheetButton::kOk : pt::SheetButton::kCancel));
    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                     &result),
              ok ? CPSUI_OK : CPSUI_CANCEL);
    EXPECT_TRUE(found) << "no page " << Narrow(title);
  }

  // Picks the driver's colour matching on the Color page, as a user does.
  static void PickPrintersMatching(HWND page) {
    HWND combo = GetDlgItem(page, kColorMatching);
    ASSERT_NE(combo, nullptr);
    const auto entries = pt::ItemTexts(combo);
    const auto printer = std::find(entries.begin(), entries.end(), WText(u"Driver"));
    ASSERT_NE(printer, entries.end());
    ASSERT_TRUE(pt::PickComboItem(combo, static_cast<int>(printer - entries.begin())));
    pt::PumpMessages();
  }

  // Opens the nested sheet that `button` of `page` opens, shows its page
  // `index`, runs `act` on it and ends it with OK or Cancel.
  static void OnNestedPage(HWND page, int button, int index, bool ok,
                           const std::function<void(HWND sheet, HWND page)>& act) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      opened = true;
      ASSERT_TRUE(pt::ClickSheetTab(sheet, index));
      act(sheet, pt::ReadPropertySheet(sheet)->pages[static_cast<std::size_t>(index)].window);
      EXPECT_TRUE(pt::ClickSheetButton(sheet, ok ? pt::SheetButton::kOk : pt::SheetButton::kCancel));
    }});
    EXPECT_TRUE(pt::ClickDlgItem(page, button));
    EXPECT_TRUE(opened);
  }
};

// One adjustment row of the nested sheet's first page.
struct AdjustmentRow {
  const char* name;
  int field;
  int upDown;
  int slider;
};
constexpr AdjustmentRow kAdjustmentRows[] = {
    {"brightness", 1094, 3531, 1097}, {"saturation", 1099, 3533, 1101}, {"contrast", 1103, 3532, 1104}};

TEST_F(ShippedColour, EachAdjustmentSliderStandsAtItsFieldsNumberWithinTheRowsRange) {
  OnDocumentPage(kColourTitle, false, [&](HWND, HWND colourPage) {
    OnNestedPage(colourPage, kAdjustmentsButton, kAdjustmentsPage, false, [&](HWND sheet, HWND page) {
      for (const AdjustmentRow& row : kAdjustmentRows) {
        SCOPED_TRACE(row.name);
        HWND slider = GetDlgItem(page, row.slider);
        const auto bar = pt::ReadTrackbar(slider);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->minimum, -10);
        EXPECT_EQ(bar->maximum, 10);
        EXPECT_EQ(FieldNumber(page, row.field), 0) << "an untouched printer adjusts nothing";
        EXPECT_EQ(bar->position, 0);
        // A tick at each end and every fifth step between: -5, 0 and 5.
        EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 5);
        const auto arrows = pt::ReadUpDown(GetDlgItem(page, row.upDown));
        ASSERT_TRUE(arrows);
        EXPECT_EQ(arrows->lower, -10);
        EXPECT_EQ(arrows->upper, 10);

        // Slider, field and arrows follow each other whichever the user moves.
        ASSERT_TRUE(pt::StepTrackbar(slider, TB_PAGEDOWN));
        EXPECT_EQ(FieldNumber(page, row.field), 5) << "a page step is five";
        ASSERT_TRUE(pt::DragTrackbar(slider, {-3, -7}));
        EXPECT_EQ(FieldNumber(page, row.field), -7);
        EnterNumber(page, row.field, "3", row.slider);
        EXPECT_EQ(pt::ReadTrackbar(slider)->position, 3) << "the slider follows a typed number";
        ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, row.upDown), true));
        EXPECT_EQ(FieldNumber(page, row.field), 4);
        EXPECT_EQ(pt::ReadTrackbar(slider)->position, 4) << "the slider follows the arrows";
        ASSERT_TRUE(pt::DragTrackbar(slider, {25}));
        EXPECT_EQ(FieldNumber(page, row.field), 10) << "the row ends at its range";
      }
      EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_colour_adjustments_moved.png")));
    });
  });
}

// The pixels of a control that show a colour: whose channels lie more than
// `spread` apart.
int ColouredPixels(HWND control, int spread) {
  RECT area{};
  GetClientRect(control, &area);
  int coloured = 0;
  for (int y = 0; y < area.bottom; ++y)
    for (int x = 0; x < area.right; ++x) {
      const COLORREF c = pt::WindowPixel(control, x, y);
      if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) - std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) >
          spread)
        ++coloured;
    }
  return coloured;
}

// The adjustments page: with one adjustment for the whole page each row
// shows the whole page's value whatever kind of objects is picked, so the
// pick is live only while each kind is adjusted; the renderer reads the
// saturation only in colour, so its row is greyed in grayscale, brightness
// and contrast live either way.
TEST_F(ShippedColour, TheAdjustmentsOfferTheKindOnlyPerKindAndTheSaturationOnlyInColour) {
  enum : int {
    kWholePage = 1311, kEachKind = 1317, kKindLabel = 3530, kKind = 1098, kColourMode = 1079,
    kBrightnessLabel = 1173, kSaturationLabel = 1106, kContrastLabel = 1107, kSaturationBar = 1102,
  };
  enum : WORD { kSettingPerKind = 1314 };
  const auto looks = [](bool kind, bool saturation) {
    std::vector<Look> all = LooksOf({kWholePage, kEachKind, kBrightnessLabel, kContrastLabel}, true, true);
    for (const AdjustmentRow& row : kAdjustmentRows) {
      const bool live = row.field != kAdjustmentRows[1].field || saturation;
      for (const Look& look : LooksOf({row.field, row.upDown, row.slider}, true, live)) all.push_back(look);
    }
    for (const Look& look : LooksOf({kKindLabel, kKind}, true, kind)) all.push_back(look);
    all.push_back({kSaturationLabel, true, saturation});
    return all;
  };
  // In colour, as an untouched printer prints, then in grayscale.
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "grayscale");
    const std::string mode = colour ? "colour" : "grayscale";
    const std::string pictures[] = {"shipped_adjustments_" + mode + "_whole_page.png",
                                    "shipped_adjustments_" + mode + "_each_kind.png",
                                    "shipped_adjustments_" + mode + "_whole_page_again.png"};
    OnDocumentPage(kColourTitle, false, [&](HWND, HWND colourPage) {
      if (!colour) {
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(colourPage, kColourMode), 1));
        pt::PumpMessages();
      }
      OnNestedPage(colourPage, kAdjustmentsButton, kAdjustmentsPage, false, [&](HWND sheet, HWND page) {
        EXPECT_EQ(SheetValue(page, kSettingPerKind), 0) << "one adjustment for the whole page";
        RunSteps(page, sheet,
                 {{pictures[0].c_str(), nullptr, looks(false, colour), {}},
                  {pictures[1].c_str(), Click(kEachKind), looks(true, colour), {}},
                  {pictures[2].c_str(), Click(kWholePage), looks(false, colour), {}}});
        // The saturation's bar, grey to red, is greyed with its row: no
        // pixel of it keeps a colour in grayscale; in colour its red shows.
        const int coloured = ColouredPixels(GetDlgItem(page, kSaturationBar), 0);
        if (colour) EXPECT_GT(coloured, 0) << "the bar shows its red";
        else EXPECT_EQ(coloured, 0) << "the greyed row's bar keeps a colour";
      });
    });
  }
}

// The colour-balance sample beside the adjustments shows what they do: with
// no colour matching nothing reads them, and the sample is greyed and drawn
// faded with them; under the driver's matching it is live, in its colours.
TEST_F(ShippedColour, TheColourBalanceSampleIsGreyedWithTheAdjustments) {
  enum : int { kSample = 1282 };
  for (const bool driver : {true, false}) {
    SCOPED_TRACE(driver ? "the driver's matching" : "no colour matching");
    OnDocumentPage(kColourTitle, false, [&](HWND, HWND colourPage) {
      if (!driver) {
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(colourPage, kColorMatching), 0));
        pt::PumpMessages();
      }
      OnNestedPage(colourPage, kAdjustmentsButton, kAdjustmentsPage, false, [&](HWND sheet, HWND page) {
        HWND sample = GetDlgItem(page, kSample);
        ASSERT_NE(sample, nullptr);
        UpdateWindow(sheet);
        EXPECT_EQ(IsWindowEnabled(sample) != FALSE, driver);
        const int coloured = ColouredPixels(sample, 24);
        if (driver) {
          EXPECT_GT(coloured, 0) << "the sample shows its colours";
        } else {
          EXPECT_EQ(coloured, 0) << "the greyed sample keeps its colours";
          EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_adjustments_no_matching.png")));
        }
      });
    });
  }
}

// The swatch j of level row `row` as the level area shows it.
COLORREF Swatch(HWND page, int row, int j) {
  static constexpr int kSwatches[3][7] = {{1242, 1241, 1240, 1239, 1238, 1237, 1236},
                                          {1249, 1248, 1247, 1246, 1245, 1244, 1243},
                                          {1256, 1255, 1254, 1253, 1252, 1251, 1250}};
  HWND area = GetDlgItem(page, kLevelArea);
  RECT r{};
  GetWindowRect(GetDlgItem(page, kSwatches[row][j]), &r);
  MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&r), 2);
  return pt::WindowPixel(area, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// How many swatches of a row are lit in `colour`, from the left; -1 when
// a lit one follows a white one or a swatch has another colour.
int LitSwatches(HWND page, int row, COLORREF colour) {
  int lit = 0;
  for (int j = 0; j < 7; ++j) {
    const COLORREF c = Swatch(page, row, j);
    if (c == colour && lit == j) ++lit;
    else if (c != RGB(255, 255, 255)) return -1;
  }
  return lit;
}

constexpr int kLevelFields[] = {2600, 2601, 2602};
constexpr int kLevelArrows[] = {2603, 2604, 2605};
// The row colours of the black and cyan channels.
constexpr COLORREF kBlackRows[] = {0x787878, 0x464646, 0x000000};
constexpr COLORREF kCyanRows[] = {0xF9F9A4, 0xFFFF00, 0xCDCD30};

TEST_F(ShippedColour, EachLevelRowReadsItsLevelAndLightsAsManySwatches) {
  OnDocumentPage(kColourTitle, false, [&](HWND, HWND colourPage) {
    OnNestedPage(colourPage, kLevelsButton, kLevelsPage, false, [&](HWND sheet, HWND page) {
      // Off, as an untouched printer has it: the rows read level 0 and stay
      // out of reach with their channel, and no swatch is lit.
      EXPECT_EQ(IsDlgButtonChecked(page, kLevelsCheck), BST_UNCHECKED);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelChannel)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelChannelLabel)));
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(FieldNumber(page, kLevelFields[row]), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelFields[row])));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelArrows[row])));
        EXPECT_EQ(LitSwatches(page, row, kBlackRows[row]), 0);
        const auto arrows = pt::ReadUpDown(GetDlgItem(page, kLevelArrows[row]));
        ASSERT_TRUE(arrows);
        EXPECT_EQ(arrows->lower, -3);
        EXPECT_EQ(arrows->upper, 3);
        EXPECT_EQ(arrows->position, 0);
      }

      // On: level 0 lights four of the seven swatches of every row.
      ASSERT_TRUE(pt::ClickDlgItem(page, kLevelsCheck));
      pt::PumpMessages();
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kLevelChannel)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kLevelChannelLabel))) << "the channel's label follows it";
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kLevelFields[row])));
        EXPECT_EQ(LitSwatches(page, row, kBlackRows[row]), 4);
      }
      // A row's arrows and its field move its level and its swatches.
      ASSERT_TRUE(pt::PressUpDown(GetDlgItem(page, kLevelArrows[0]), true));
      pt::PumpMessages();
      EXPECT_EQ(FieldNumber(page, kLevelFields[0]), 1);
      EXPECT_EQ(LitSwatches(page, 0, kBlackRows[0]), 5);
      EnterNumber(page, kLevelFields[2], "-3", kLevelFields[1]);
      EXPECT_EQ(FieldNumber(page, kLevelFields[2]), -3);
      EXPECT_EQ(LitSwatches(page, 2, kBlackRows[2]), 1);
      EXPECT_EQ(pt::ReadUpDown(GetDlgItem(page, kLevelArrows[2]))->position, -3);
      EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_colour_levels_on.png")));

      // Another toner shows its own rows, untouched, in its own colours.
      ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, kLevelChannel), 1));
      pt::PumpMessages();
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(FieldNumber(page, kLevelFields[row]), 0);
        EXPECT_EQ(LitSwatches(page, row, kCyanRows[row]), 4);
      }
      EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_colour_levels_cyan.png")));

      // Off again: out of reach, nothing lit.
      ASSERT_TRUE(pt::ClickDlgItem(page, kLevelsCheck));
      pt::PumpMessages();
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelChannel)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelChannelLabel)));
      for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kLevelFields[row])));
        EXPECT_EQ(LitSwatches(page, row, kCyanRows[row]), 0);
      }
    });
  });
}

// The colour processing (271) reaches nothing the printer receives, and
// whether near gray counts as gray (1289) only a job whose colour mode is
// automatic, which the colour mode's choices do not offer: in colour and in
// grayscale both are greyed at their defaults, labels with them, while the
// colour mode and the matching stay live.
TEST_F(ShippedColour, TheColourProcessingAndTheNearGraySwitchAreGreyedUnderEitherColourMode) {
  enum : int {
    kColourMode = 1079, kProcessingLabel = 1077, kProcessing = 1080, kNearGray = 1353,
  };
  enum : WORD { kSettingProcessing = 271, kSettingNearGray = 1289 };
  std::vector<Look> looks = LooksOf({kColourMode, kColorMatching}, true, true);
  for (const Look& look : LooksOf({kProcessingLabel, kProcessing, kNearGray}, true, false)) looks.push_back(look);
  OnDocumentPage(kColourTitle, false, [&](HWND sheet, HWND page) {
    EXPECT_EQ(Plain(pt::WindowText(GetDlgItem(page, kNearGray))), WText(u"Treat near-gray colors as gray"));
    RunSteps(page, sheet,
             {{"shipped_colour_page_colour.png", nullptr, looks, {{kNearGray, false}}},
              {"shipped_colour_page_grayscale.png", PickEntry(kColourMode, 1), looks, {{kNearGray, false}}}});
    EXPECT_EQ(SheetValue(page, kSettingProcessing), 1) << "Standard";
    EXPECT_EQ(SheetValue(page, kSettingNearGray), 0);
  });
}

// Screening is read for a colour page only, under the driver's matching: a
// grayscale job never screens, so the combo and its label grey with the
// colour mode and come back with colour.
TEST_F(ShippedColour, ScreeningIsLiveForAColourPageOnly) {
  enum : int { kColourMode = 1079, kScreeningLabel = 1170, kScreening = 1225 };
  const std::vector<Look> live = LooksOf({kScreeningLabel, kScreening}, true, true);
  const std::vector<Look> greyed = LooksOf({kScreeningLabel, kScreening}, true, false);
  OnDocumentPage(kColourTitle, false, [&](HWND sheet, HWND page) {
    RunSteps(page, sheet,
             {{"shipped_colour_page_colour_screening.png", nullptr, live, {}},
              {"shipped_colour_page_grayscale_screening.png", PickEntry(kColourMode, 1), greyed, {}},
              {"shipped_colour_page_colour_again_screening.png", PickEntry(kColourMode, 0), live, {}}});
  });
}

// The colour conversion (286): 0 leaves the colours to the printer, 1 converts
// them with the driver's temperature and gamma, 2 with the ICC profiles the
// user picks. Each button says so, the setting's values and its name in the
// constraint messages too, and each button stores its own value; the name is
// not the Color page's "Color matching", nor does a button say "Driver", the
// Color page's choice that turns the conversion on.
TEST_F(ShippedColour, EachColourMatchingButtonIsNamedForWhatItsValueDoes) {
  struct Method {
    DWORD value;
    const char16_t* name;
  };
  const Method methods[] = {{0, u"None"}, {1, u"Temperature and gamma"}, {2, u"ICC profiles"}};
  for (const Method& m : methods) {
    SCOPED_TRACE(m.value);
    const int button = kMatchingNone + static_cast<int>(m.value);
    OnDocumentPage(kColourTitle, true, [&](HWND, HWND colourPage) {
      OnNestedPage(colourPage, kProfilesButton, kProfilesPage, true, [&](HWND, HWND page) {
        EXPECT_EQ(Plain(pt::WindowText(GetDlgItem(page, button))), WText(m.name));
        ASSERT_TRUE(pt::ClickDlgItem(page, button));
        pt::PumpMessages();
      });
    });
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    EXPECT_EQ(Number(286, output.data(), printerSettings.data()), static_cast<INT>(m.value));
    const ConflictContext conflict{context, output.data(), printerSettings.data()};
    WCHAR text[CNF_ITEM_CHARS] = {};
    ASSERT_TRUE(CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, 286, &m.value, nullptr));
    EXPECT_EQ(WText(text), WText(m.name));
    ASSERT_TRUE(CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, 286, nullptr, nullptr));
    EXPECT_EQ(WText(text), WText(u"Color conversion"));
  }
}

// The colour profiles page: the renderer converts with the temperature and
// the gamma under the driver's matching alone, and with the profiles under
// the ICC profiles alone, so each row is live only under its method, its
// label with it; the buttons that choose the method always are. A profile
// entry picked sticks (the model describes the switches the combos write)
// and reaches the printer's settings on OK: the CMYK combo's first entry
// takes the RGB source profile for images too (1304 and 1305 on), its second
// the driver's own (both off).
TEST_F(ShippedColour, TheProfilesPageOffersWhatTheMatchingMethodUses) {
  enum : int {
    kDriver = 1191, kIcc = 1192, kTemperatureLabel = 1193, kTemperature = 1196, kGammaLabel = 1194,
    kGamma = 1195, kRgbLabel = 1076, kRgb = 1081, kRgbBrowse = 1000, kCmykLabel = 1078, kCmyk = 1082,
    kCmykBrowse = 1001, kDefaults = 1090,
  };
  enum : WORD { kMethod = 286, kRgbFile = 1303, kCmykFile = 1304, kCmykSame = 1305 };
  const auto looks = [](bool preset, bool profiles) {
    std::vector<Look> all = LooksOf({kMatchingNone, kDriver, kIcc, kDefaults}, true, true);
    for (const Look& look : LooksOf({kTemperatureLabel, kTemperature, kGammaLabel, kGamma}, true, preset))
      all.push_back(look);
    for (const Look& look : LooksOf({kRgbLabel, kRgb, kRgbBrowse, kCmykLabel, kCmyk, kCmykBrowse}, true, profiles))
      all.push_back(look);
    return all;
  };
  // A step's check that the CMYK combo shows `entry` and the switches hold
  // what it stands for.
  const auto cmykShows = [](HWND page, int entry, int file, int same) {
    EXPECT_EQ(SendDlgItemMessageW(page, kCmyk, CB_GETCURSEL, 0, 0), entry);
    EXPECT_EQ(SheetValue(page, kCmykFile), file);
    EXPECT_EQ(SheetValue(page, kCmykSame), same);
  };
  OnDocumentPage(kColourTitle, true, [&](HWND, HWND colourPage) {
    OnNestedPage(colourPage, kProfilesButton, kProfilesPage, true, [&](HWND sheet, HWND page) {
      EXPECT_EQ(SheetValue(page, kMethod), 0) << "an untouched printer converts nothing";
      EXPECT_EQ(SheetValue(page, kRgbFile), 0);
      cmykShows(page, 0, 1, 1);
      RunSteps(page, sheet,
               {{"shipped_profiles_none.png", nullptr, looks(false, false), {}},
                {"shipped_profiles_driver.png", Click(kDriver), looks(true, false), {}},
                {"shipped_profiles_icc.png", Click(kIcc), looks(false, true), {}},
                {"shipped_profiles_cmyk_driver.png", PickEntry(kCmyk, 1), looks(false, true), {}}});
      cmykShows(page, 1, 0, 0);
      // The page's defaults: no conversion, and both combos at their first
      // entry, which the switches then hold.
      RunSteps(page, sheet, {{"shipped_profiles_defaults.png", Click(kDefaults), looks(false, false), {}}});
      EXPECT_EQ(SheetValue(page, kMethod), 0);
      cmykShows(page, 0, 1, 1);
      RunSteps(page, sheet, {{"shipped_profiles_icc_after_defaults.png", Click(kIcc), looks(false, true), {}},
                             {"shipped_profiles_cmyk_driver_picked.png", PickEntry(kCmyk, 1), looks(false, true), {}}});
      cmykShows(page, 1, 0, 0);
      RunSteps(page, sheet, {{"shipped_profiles_cmyk_rgb.png", PickEntry(kCmyk, 0), looks(false, true), {}}});
      cmykShows(page, 0, 1, 1);
      RunSteps(page, sheet, {{"shipped_profiles_cmyk_driver_again.png", PickEntry(kCmyk, 1), looks(false, true), {}},
                             {"shipped_profiles_none_again.png", Click(kMatchingNone), looks(false, false), {}}});
      cmykShows(page, 1, 0, 0);
      RunSteps(page, sheet, {{"shipped_profiles_icc_again.png", Click(kIcc), looks(false, true), {}}});
      cmykShows(page, 1, 0, 0);
    });
  });
  std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
  EXPECT_EQ(Number(kMethod, output.data(), printerSettings.data()), 2);
  EXPECT_EQ(Number(kCmykFile, output.data(), printerSettings.data()), 0) << "the pick reaches the printer";
  EXPECT_EQ(Number(kCmykSame, output.data(), printerSettings.data()), 0);
}

}  // namespace
}  // namespace shipped_colour_test
}  // namespace ui_entry_test
