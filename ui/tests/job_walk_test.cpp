// Every live control of both sheets over the shipped model, each choice of it
// made as a user makes it and the sheet taken with OK, then one page printed
// through the real kestui and kestgr and its job compared with the job of
// the untouched sheet: a control whose every choice leaves the job as it was
// tells its user something the printout will not do. The walk is the window
// check's: every page of the sheet and every page of a nested sheet or
// dialog its buttons open, once with no installable option installed and
// once with every one. The controls whose effect is by nature not in the job
// are listed below, each with its reason.
#include "job_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

namespace ui_entry_test {
namespace {

using namespace job_walk;

// The lower tray unit's Tray 2 is in every list of trays of both sheets (the
// paper source, the slip sheets', the configuration page's) while the unit is
// installed, and in none while it is not.
TEST_P(JobWalk, EveryTrayListOffersTheLowerTrayOnlyWhileItsUnitIsInstalled) {
  const WalkCase& walk = GetParam();
  const Place top{walk.tab, {}, std::string(walk.device ? "device" : "document") + " tab " + std::to_string(walk.tab)};
  std::vector<Walked> found;
  InSheet(walk.tab, false, [&](HWND page) { Find(page, top, 0, found); });
  if (pages >= 0) GTEST_SKIP() << "the sheet has " << pages << " pages";
  for (const TrayList& list : trays) {
    std::cout << "[ trays ] " << list.where << (list.tray2 ? ": Tray 2" : "") << '\n';
    EXPECT_EQ(list.tray2, walk.installed) << list.where;
  }
  // The tabs that hold the paper source and the configuration page show
  // their trays.
  if (walk.tab == (walk.device ? 1 : 0)) {
    EXPECT_FALSE(trays.empty());
  }
}

TEST_P(JobWalk, EveryLiveControlChangesTheJobOrIsListedWithItsReason) {
  const auto started = std::chrono::steady_clock::now();
  const WalkCase& walk = GetParam();
  // The untouched sheet's job, twice: the job must not vary from run to run,
  // or an unchanged job could not be told from a changed one.
  const Place top{walk.tab, {}, std::string(walk.device ? "device" : "document") + " tab " + std::to_string(walk.tab)};
  const std::vector<std::string> untouched = Trip(top, [](HWND) {});
  if (pages >= 0) GTEST_SKIP() << "the sheet has " << pages << " pages";
  ASSERT_FALSE(untouched.empty());
  if (const char* dump = std::getenv("KEST_JOB_WALK_DUMP")) {
    std::ofstream out(dump);
    for (const std::string& line : untouched) out << line << '\n';
  }
  const std::vector<std::string> again = Trip(top, [](HWND) {});
  ASSERT_TRUE(again == untouched) << "the untouched sheet's job varies: " << FirstDifference(again, untouched);

  std::vector<Walked> found;
  InSheet(walk.tab, false, [&](HWND page) { Find(page, top, 0, found); });
  Restore();
  ASSERT_FALSE(found.empty());

  // Each window's own starting job: the sheet taken with OK after going in
  // and out of the window without a choice. It is the untouched sheet's job
  // unless the way in chooses something itself (a job type whose dialog it
  // is); a control's choice is held to it, so that what the way in chose is
  // not taken for what the control did.
  std::map<std::string, std::vector<std::string>> starting{{top.name, untouched}};
  std::size_t trips = 2;
  for (const Walked& w : found) {
    if (Listed(kNotInTheJob, w.window, w.control) != nullptr) continue;
    const StateFirst* state = StateOf(w.window, w.control);
    std::string key = w.place.name;
    if (state != nullptr)
      for (const StateChoice& first : state->state) key += " + " + first.choice.shown;
    if (starting.count(key) == 0) {
      ++trips;
      starting[key] = Trip(w.place, [](HWND) {}, state);
    }
    const std::vector<std::string>& before = starting[key];
    bool changed = false;
    for (const Choice& choice : w.choices) {
      ++trips;
      if (Trip(w.place, [&](HWND window) { Make(window, choice); }, state) != before) {
        changed = true;
        break;
      }
    }
    EXPECT_TRUE(changed) << key << ": window " << w.window << " control " << w.control << " (" << w.what
                         << "): each of its " << w.choices.size() << " choices leaves the job unchanged";
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("trips", static_cast<int>(trips));
  std::cout << "[ walk ] " << top.name << ": " << found.size() << " controls, " << trips << " trips, " << seconds
            << " s\n";
}

std::vector<WalkCase> Cases() {
  std::vector<WalkCase> cases;
  for (bool device : {false, true})
    for (bool installed : {false, true})
      for (int tab = 0; tab < (device ? 2 : 4); ++tab) cases.push_back(WalkCase{device, installed, tab});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, JobWalk, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace ui_entry_test

namespace ui_entry_test {
namespace {

// The colour adjustments print where the driver matches colours itself: with
// the driver's matching chosen on the Color page and a brightness set for
// the whole page in the adjustments, the page's colours are no longer the
// document's. With another matching the adjustments are greyed: the
// renderer reads none of them then.
class PrintedAdjustments : public JobWalk {
 protected:
  static constexpr int kColorMatching = 1093;
  static constexpr int kAdjustments = 1087;
  static constexpr int kBrightness = 1094;

  // The job of the Color page with the driver's matching, and `adjust` done
  // on the adjustments' first page.
  std::vector<std::string> Job(const std::function<void(HWND)>& adjust) {
    InSheet(2, true, [&](HWND page) {
      HWND combo = GetDlgItem(page, kColorMatching);
      const auto entries = pt::ItemTexts(combo);
      const auto printer = std::find(entries.begin(), entries.end(), u"Driver");
      ASSERT_NE(printer, entries.end());
      Make(page, Choice{Act::kPickCombo, kColorMatching, static_cast<int>(printer - entries.begin()), {}, "Driver"});
      GoIn(page, {Step{kAdjustments, 0}}, 0, true, adjust);
    });
    std::vector<std::string> job = PrintPage();
    Restore();
    return job;
  }

  // The colours the job's brushes take.
  static std::vector<std::string> Brushes(const std::vector<std::string>& job) {
    std::vector<std::string> brushes;
    for (const std::string& line : job)
      if (line.rfind("SetBrushSource RGBColor", 0) == 0) brushes.push_back(line);
    return brushes;
  }
};

TEST_P(PrintedAdjustments, ABrightnessForTheWholePageReachesItsColours) {
  // Without the driver's matching nothing reads the adjustments: greyed.
  InSheet(2, false, [&](HWND page) {
    GoIn(page, {Step{kAdjustments, 0}}, 0, false,
         [](HWND window) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kBrightness))); });
  });
  Restore();
  const std::vector<std::string> matched = Job([](HWND) {});
  const std::vector<std::string> brighter = Job([](HWND window) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kBrightness))) << "the brightness is live with the driver's matching";
    Make(window, Choice{Act::kType, kBrightness, 0, u"10", "10"});
  });
  ASSERT_FALSE(matched.empty());
  const std::vector<std::string> before = Brushes(matched);
  EXPECT_NE(Brushes(brighter), before) << FirstDifference(brighter, matched);
  EXPECT_NE(std::find(before.begin(), before.end(), "SetBrushSource RGBColor=ubyte_array:200,80,40,"), before.end())
      << "without an adjustment the document's colour prints";
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, PrintedAdjustments, ::testing::Values(WalkCase{false, false, 2}), CaseName);

// The sheet orientation turns a sheet of several pages, and on a booklet's
// sheet (always turned) it mirrors the page alignment of every other page:
// there it is live and what it says prints. One page on a sheet of its own,
// a poster's tiles and a booklet's pages aligned left lie alike whatever it
// says: there it is greyed.
class SheetOrientation : public JobWalk {
 protected:
  static constexpr int kBookletAndPoster = 1352;
  static constexpr int kSheetOrientation = 2984;
  inline static const StateChoice kPagesAlignedRight{
      1, {Step{1354, 1}}, Choice{Act::kPickCombo, 1648, 0, u"Right", "the pages aligned right"}};
};

TEST_P(SheetOrientation, IsLiveWhereItTurnsTheSheetAndPrintsThere) {
  struct Case {
    const char* what;
    std::vector<StateChoice> layout;  // on the layout page first
    int kind;                         // the booklet dialog's radio: pages per sheet, booklet or poster
    bool live;
  } cases[] = {
      {"one page a sheet", {}, 1513, false},
      {"a poster", {}, 1515, false},
      {"a booklet, its pages aligned left", {}, 1514, false},
      {"two pages a sheet", {kTwoPagesPerSheet}, 1513, true},
      {"a booklet, its pages aligned right", {kPagesAlignedRight}, 1514, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StateFirst state{{16, kSheetOrientation}, c.layout, c.what};
    const Place place{1, {Step{kBookletAndPoster}}, c.what};
    const auto job = [&](const char16_t* orientation) {
      return Trip(place, [&](HWND dialog) {
        if (SendMessageW(GetDlgItem(dialog, c.kind), BM_GETCHECK, 0, 0) != BST_CHECKED)
          Make(dialog, Choice{Act::kClick, c.kind, 0, {}, "the layout"});
        HWND combo = GetDlgItem(dialog, kSheetOrientation);
        EXPECT_EQ(IsWindowEnabled(combo) != FALSE, c.live);
        if (c.live) Make(dialog, Choice{Act::kPickCombo, kSheetOrientation, 0, orientation, "the orientation"});
      }, &state);
    };
    const std::vector<std::string> portrait = job(u"Portrait");
    ASSERT_FALSE(portrait.empty());
    if (!c.live) continue;
    const std::vector<std::string> landscape = job(u"Landscape");
    EXPECT_NE(landscape, portrait) << "a landscape sheet prints as a portrait one";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, SheetOrientation, ::testing::Values(WalkCase{false, false, 1}), CaseName);

// The banner paper source is the tray the banner sheet comes from: greyed
// while no banner prints, and with a banner the sheet comes from where it
// says.
class BannerPosition : public JobWalk {};

TEST_P(BannerPosition, IsLiveWithABannerAndPrintsThere) {
  const Place place{0, {Step{kPaperSourceButton}, Step{kPageOptionsButton}}, "the banner sheets"};
  for (const bool banner : {false, true}) {
    SCOPED_TRACE(banner ? "a banner" : "no banner");
    const StateFirst state{{21, kBannerPosition}, banner ? std::vector<StateChoice>{kBannerOn} : std::vector<StateChoice>{},
                           "a banner or none"};
    const auto job = [&](const char16_t* position) {
      return Trip(place, [&](HWND dialog) {
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kBannerPosition)) != FALSE, banner);
        if (banner) Make(dialog, Choice{Act::kPickCombo, kBannerPosition, 0, position, "the banner paper source"});
      }, &state);
    };
    const std::vector<std::string> fromTray1 = job(u"Tray 1");
    ASSERT_FALSE(fromTray1.empty());
    if (!banner) continue;
    EXPECT_NE(job(u"Manual feed"), fromTray1) << "the banner comes from the same tray whichever is picked";
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, BannerPosition, ::testing::Values(WalkCase{false, false, 0}), CaseName);

}  // namespace
}  // namespace ui_entry_test

namespace ui_entry_test {
namespace {

// A job type whose dialog asks for entries is printed as the user chose it
// once the entries are typed, key by key, as a user types them: the password
// of four digits too, which must not be taken back while it is still short.
struct HeldJob {
  int entry;  // of the main page's job type
  std::vector<std::pair<int, std::u16string>> typed;
  std::vector<std::string> lines;  // the job's lines that hold it and name its owner
};

class HeldJobs : public JobWalk {};

TEST_P(HeldJobs, TypedEntriesReachTheJob) {
  const std::vector<HeldJob> jobs = {
      {1,
       {{1549, u"alice"}, {1550, u"1234"}},
       {"@PJL SET HOLD=ON", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET USERNAME=\"alice\"",
        "@PJL SET HOLDKEY=\"1234\"", "@PJL COMMENT ZQJOBINFO STOREDJOBTYPE=SECURITY"}},
      {2,
       {{1549, u"alice"}},
       {"@PJL SET HOLD=PROOF", "@PJL SET USERNAME=\"alice\"", "@PJL COMMENT ZQJOBINFO STOREDJOBTYPE=PROOF"}},
      {3,
       {{1557, u"12"}, {1558, u"4321"}, {1552, u"Report"}},
       {"@PJL SET HOLD=STORE", "@PJL SET BOXNUMBER=12", "@PJL SET BOXKEY=\"4321\"", "@PJL SET JOBNAME=\"Report\"",
        "@PJL COMMENT ZQJOBINFO STOREDJOBTYPE=PERSONALBOX"}},
      // A delayed job prints at the hour and minute typed: today while that
      // time is still to come (the clock stands at 09:30 on 10 March),
      // tomorrow once it has passed; both ends of both ranges.
      {4, {{3371, u"23"}, {3374, u"59"}}, {"@PJL SET JOBATTR=\"@TIME=2026:03:10:23:59\""}},
      {4, {{3371, u"0"}, {3374, u"0"}}, {"@PJL SET JOBATTR=\"@TIME=2026:03:11:00:00\""}},
      {4, {{3371, u"9"}, {3374, u"30"}}, {"@PJL SET JOBATTR=\"@TIME=2026:03:10:09:30\""}},
      {4, {{3371, u"9"}, {3374, u"29"}}, {"@PJL SET JOBATTR=\"@TIME=2026:03:11:09:29\""}},
      {4, {{3374, u"5"}, {3371, u"17"}}, {"@PJL SET JOBATTR=\"@TIME=2026:03:10:17:05\""}},
  };
  for (const HeldJob& held : jobs) {
    SCOPED_TRACE(held.lines.front());
    InSheet(0, true, [&](HWND page) {
      GoIn(page, {Step{kJobTypeButton, -1, kJobType, held.entry}}, 0, true, [&](HWND window) {
        for (const auto& [control, text] : held.typed) {
          HWND box = GetDlgItem(window, control);
          ASSERT_TRUE(pt::FocusControl(box));
          SetWindowTextW(box, TEXT(""));  // what the walk typed on its way in goes
          for (char16_t key : text) ASSERT_TRUE(pt::TypeText(box, std::u16string(1, key)));
          EXPECT_EQ(pt::WindowText(box), text) << "control " << control << " keeps what was typed";
        }
      });
      EXPECT_EQ(SendMessageW(GetDlgItem(page, kJobType), CB_GETCURSEL, 0, 0), held.entry)
          << "the dialog took its entries: the job type stays";
    });
    const std::vector<std::string> job = PrintPage();
    Restore();
    for (const std::string& line : held.lines)
      EXPECT_NE(std::find(job.begin(), job.end(), line), job.end()) << line << " in "
                                                                      << (job.empty() ? std::string("no job") : job.front());
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, HeldJobs, ::testing::Values(WalkCase{false, false, 0}), CaseName);

// The Fonts dialog's choices print as they say: the device font and its size
// are the font of the page's line drawn without a font of its own, and
// TrueType text that no device font can print goes as a soft font, or as
// pictures of its glyphs once "Print TrueType fonts as graphics" is ticked.
class PrintedFonts : public JobWalk {
 protected:
  static constexpr int kFurtherSettingsTab = 3;
  static constexpr int kFontsButton = 3311;
  static constexpr int kAsGraphics = 3140;
  static constexpr int kDeviceFont = 871;
  static constexpr int kFontSize = 1390;

  // Each SetFont of a job: the font's name without its padding, and its size.
  static std::vector<std::string> Fonts(const std::vector<std::string>& job) {
    static const std::regex setFont("^SetFont FontName=ubyte_array:([0-9,]+) CharSize=real32:([0-9.]+),");
    std::vector<std::string> fonts;
    for (const std::string& line : job) {
      std::smatch m;
      if (!std::regex_search(line, m, setFont)) continue;
      std::string name;
      std::istringstream bytes(m[1].str());
      for (std::string byte; std::getline(bytes, byte, ',');) name += static_cast<char>(std::stoi(byte));
      name.erase(name.find_last_not_of(' ') + 1);
      fonts.push_back(name + " " + m[2].str());
    }
    return fonts;
  }

  // The entry of a combo of the dialog that reads `text`.
  static int Entry(HWND window, int combo, const std::u16string& text) {
    const auto entries = pt::ItemTexts(GetDlgItem(window, combo));
    const auto at = std::find(entries.begin(), entries.end(), text);
    EXPECT_NE(at, entries.end()) << Ascii(text);
    return static_cast<int>(at - entries.begin());
  }
};

TEST_P(PrintedFonts, TheFontsDialogsChoicesReachTheText) {
  struct Case {
    const char* name;
    std::u16string font, size;  // empty: left as it is
    bool asGraphics;
    std::vector<std::string> fonts;  // the page's fonts, in the order the page draws them
  };
  // At 600 dpi a point is 600 / 72 dots: 12 point is 100, 18 point 150, 24
  // point 200. The TrueType words print in the substituted Univers, but for
  // the word with a letter Univers lacks: an outline font ("OL"), or a
  // bitmap font ("BM") named with its size (120.0) and scale (1.0).
  const Case cases[] = {
      {"untouched", u"", u"", false, {"Courier 100", "Univers 120", "DejaVu Sans:OL 120", "Univers 120"}},
      {"CG Times, 18 point", u"CG Times", u"18 point", false,
       {"CG Times 150", "Univers 120", "DejaVu Sans:OL 120", "Univers 120"}},
      {"Univers, 24 point", u"Univers", u"24 point", false,
       {"Univers 200", "Univers 120", "DejaVu Sans:OL 120", "Univers 120"}},
      {"TrueType as graphics", u"", u"", true,
       {"Courier 100", "Univers 120", "DejaVu Sans:42F00000:0000:3F800000:BM 120", "Univers 120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InSheet(kFurtherSettingsTab, true, [&](HWND page) {
      GoIn(page, {Step{kFontsButton}}, 0, true, [&](HWND window) {
        if (!c.font.empty())
          Make(window, Choice{Act::kPickCombo, kDeviceFont, Entry(window, kDeviceFont, c.font), {}, "font"});
        if (!c.size.empty())
          Make(window, Choice{Act::kPickCombo, kFontSize, Entry(window, kFontSize, c.size), {}, "size"});
        if (c.asGraphics) Make(window, Choice{Act::kClick, kAsGraphics, 0, {}, "clicked"});
      });
    });
    const std::vector<std::string> job = PrintPage();
    Restore();
    EXPECT_EQ(Fonts(job), c.fonts);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, PrintedFonts, ::testing::Values(WalkCase{false, false, 3}), CaseName);

}  // namespace
}  // namespace ui_entry_test
