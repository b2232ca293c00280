// Every control shows what the job will do. The job walk (job_walk_test.cpp)
// holds each control to the job it prints; this check holds the controls to
// each other. A first round goes as the walk goes, each control's choices in
// turn until one changes the job: the parts of the job it changes (a PJL
// line, a line of the job information, an attribute of the page) are the
// control's. Then each choice of a control that shares a part with another
// is made again, every such other control is read where the user reads it,
// its window opened again, and the job printed: the choice the other shows
// must be one whose own job holds there what the job now holds. A control
// left at "Off" or its default while another one put that part into the job
// fails, and so does one that shows another value; a control shown greyed
// says that another one holds the effect, and is not held to it. Only the
// windows of controls that share a part with the choice are opened again.
// The check starts from the untouched sheets, with no installable option and
// with every one, and from the states where settings meet: a turned page, a
// booklet, two pages a sheet, a punch along the top.
#include "job_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ui_entry_test {
namespace {

using namespace job_walk;

// The parts of a job the check compares, each with what the job holds
// there: "PJL <name>" for each PJL SET line (a job attribute by its own
// name), "job <name>" for each line of the job information but its counts
// of pages and sheets, and "page <attribute>" for each attribute of the last
// page's BeginPage. The page count is no part: blank pages skipped, a banner
// sheet, pages put together each change it in their own way, and no control
// names it; the sides and the pages a sheet are parts of the job
// information. The last page is a page of the document: banner sheets come
// before the job or between its copies. A job the driver cancelled as it
// started has one part, "job", and nothing else.
using Parts = std::map<std::string, std::string>;

constexpr const char* kCancelled = "(no job: the driver cancelled it as it started)";

Parts PartsOf(const std::vector<std::string>& job) {
  if (job.size() == 1 && job.front() == kCancelled) return Parts{{"job", "cancelled"}};
  Parts parts;
  std::map<std::string, std::string> lastPage;
  for (const std::string& line : job) {
    static const std::string kSet = "@PJL SET ";
    static const std::string kInfo = "@PJL COMMENT ZQJOBINFO ";
    const bool set = line.rfind(kSet, 0) == 0;
    // The job information's lines, from its frame ("%-12345X" before the
    // first) to its end.
    const std::size_t info = line.find(kInfo);
    if (set || info != std::string::npos) {
      const std::size_t from = set ? kSet.size() : info + kInfo.size();
      const std::size_t equals = line.find('=', from);
      if (equals == std::string::npos) continue;  // BEGIN, END and the page list's frame
      std::string name = line.substr(from, equals - from);
      std::string value = line.substr(equals + 1);
      if (!set && (name == "PHYSICALPAGES" || name == "LOGICALPAGES" || name == "ESTIMATEDSHEETS" ||
                   name == "PAGEINFO"))
        continue;
      // A job attribute: "@PJL SET JOBATTR="@NAME=value"".
      if (set && name == "JOBATTR" && value.size() > 2 && value[1] == '@') {
        const std::size_t inner = value.find('=');
        name += " " + value.substr(1, inner - 1);
        value = inner == std::string::npos ? std::string() : value.substr(inner + 1);
      }
      std::string& held = parts[(set ? "PJL " : "job ") + name];
      held += (held.empty() ? "" : "; ") + value;
      continue;
    }
    if (line.rfind("BeginPage", 0) != 0) continue;
    lastPage.clear();
    std::istringstream words(line.substr(9));
    for (std::string word; words >> word;) {
      const std::size_t equals = word.find('=');
      if (equals != std::string::npos) lastPage[word.substr(0, equals)] = word.substr(equals + 1);
    }
  }
  for (const auto& [name, value] : lastPage) parts["page " + name] = value;
  return parts;
}

std::string PartIn(const Parts& parts, const std::string& name) {
  const auto at = parts.find(name);
  return at != parts.end() ? at->second : "(none)";
}

// The parts whose values differ between two jobs; a cancelled job differs
// from a printed one in that alone.
std::set<std::string> Changed(const Parts& before, const Parts& after) {
  std::set<std::string> changed;
  if (PartIn(before, "job") != PartIn(after, "job")) return {"job"};
  for (const auto& [name, value] : before)
    if (PartIn(after, name) != value) changed.insert(name);
  for (const auto& [name, value] : after)
    if (PartIn(before, name) != value) changed.insert(name);
  return changed;
}

// The states the check starts from. The turned page, the booklet and the
// pages a sheet are made on the layout page; the punch on the main page,
// where the punch unit is installed.
struct StartState {
  const char* name;
  std::vector<StateChoice> choices;
  bool needsOptions;
};
constexpr int kOrientation = 1355;      // layout page
constexpr int kBookletAndPoster = 1352;  // layout page: its dialog
constexpr int kBookletButton = 1514;     // that dialog's layout: a booklet
constexpr int kPunch = 1019;             // main page
const StartState kStates[] = {
    {"untouched", {}, false},
    {"landscape", {StateChoice{1, {}, Choice{Act::kPickCombo, kOrientation, 0, u"Landscape", "landscape"}}}, false},
    {"booklet", {StateChoice{1, {Step{kBookletAndPoster}}, Choice{Act::kClick, kBookletButton, 0, {}, "a booklet"}}},
     false},
    {"two pages a sheet", {kTwoPagesPerSheet}, false},
    {"punched along the top", {StateChoice{0, {}, Choice{Act::kPickCombo, kPunch, 0, u"Top", "punch: Top"}}}, true},
};

// Where a control shows a part of the job that another control changes, and
// what it shows there is by nature no claim on that part: the setter ({-1,
// -1} any), the shower, the part (null: any) and what the shower shows
// (null: anything), with the reason.
struct ApartByNature {
  ControlName setter;
  ControlName shower;
  const char* part;
  const char* shows;
  const char* reason;
};
constexpr ControlName kAny{-1, -1};
constexpr ControlName kSourcePaperSize{53, 1006};         // the paper source dialog
constexpr ControlName kFinishingPaperSize{20, 1529};  // Paper and Finishing
constexpr ControlName kOutputPaper{2, 1008};
constexpr ControlName kCopies{1, 1011};
constexpr ControlName kCollate{1, 1031};
constexpr ControlName kLayoutKind{16, 1513};  // the booklet dialog: pages per sheet, booklet, poster
constexpr ControlName kPunchHoles{20, 1531};
constexpr ControlName kLayoutOrientation{2, 1355};
constexpr ControlName kFinishingOrientation{20, 1007};
constexpr ControlName kLayoutPagesPerSheet{2, 1351};
constexpr const char* kTurned =
    "the orientation and the pages a sheet turn the page; the punch and the staple keep the paper edge and corner "
    "they were on, which their own controls name";
constexpr ControlName kBannerChoice{21, 1558};
constexpr ControlName kPaperTray{53, 1016};
constexpr const char* kFirstSheet =
    "a banner takes the first sheet from its own paper source, the rest come from the paper tray";
const std::vector<ApartByNature> kApartByNature = {
    {kAny, kOutputPaper, "page MediaSize", "As the paper size", "it prints on the paper size, whichever is chosen"},
    {kOutputPaper, kSourcePaperSize, "page MediaSize", nullptr,
     "the paper size is the document's page; the output paper is the sheet the page is fitted to"},
    {kOutputPaper, kFinishingPaperSize, "page MediaSize", nullptr,
     "the paper size is the document's page; the output paper is the sheet the page is fitted to"},
    {{55, 3791}, kSourcePaperSize, nullptr, nullptr, "the custom paper's entry names the width typed"},
    {{55, 3791}, kFinishingPaperSize, nullptr, nullptr, "the custom paper's entry names the width typed"},
    {{55, 3792}, kSourcePaperSize, nullptr, nullptr, "the custom paper's entry names the length typed"},
    {{55, 3792}, kFinishingPaperSize, nullptr, nullptr, "the custom paper's entry names the length typed"},
    {kCollate, kCopies, "PJL COPIES", nullptr, "the count is the same; collated, the job carries it as QTY"},
    {kCopies, kCollate, "PJL COPIES", nullptr, "collate says how copies are made, the count how many"},
    {kAny, kLayoutKind, nullptr, "Pages per sheet",
     "pages laid out a few a sheet leave 2-sided printing and the rest to their own controls"},
    {{16, 1507}, kLayoutKind, "job BOOKLETTYPE", "Booklet", "the layout says a booklet; the split says how it is made"},
    {kAny, kPunchHoles, "PJL PUNCH", "ticked", "the box says that the pages are punched; the edge buttons where"},
    {kAny, kLayoutOrientation, "PJL PUNCH", nullptr, kTurned},
    {kAny, kLayoutOrientation, "PJL STAPLE", nullptr, kTurned},
    {kAny, kFinishingOrientation, "PJL PUNCH", nullptr, kTurned},
    {kAny, kFinishingOrientation, "PJL STAPLE", nullptr, kTurned},
    {kAny, kLayoutPagesPerSheet, "PJL PUNCH", nullptr, kTurned},
    {kAny, kLayoutPagesPerSheet, "PJL STAPLE", nullptr, kTurned},
    // The banner's paper source is the first sheet's tray, the paper tray
    // every other sheet's; the walk's one-page job is all first sheet.
    {kBannerChoice, kPaperTray, "page MediaSource", nullptr, kFirstSheet},
    {kPaperTray, kBannerChoice, "page MediaSource", nullptr, kFirstSheet},
};


template <typename Row>
const Row* Excused(const std::vector<Row>& rows, const ControlName& setter, const ControlName& shower,
                   const std::string& part, const std::string& shown) {
  const auto same = [](const ControlName& a, const ControlName& b) {
    return a.window == b.window && a.control == b.control;
  };
  for (const Row& row : rows)
    if ((row.setter.window < 0 || same(row.setter, setter)) && same(row.shower, shower) &&
        (row.part == nullptr || part == row.part) && (row.shows == nullptr || shown == row.shows))
      return &row;
  return nullptr;
}

std::string Name(const Walked& w) {
  return "window " + std::to_string(w.window) + " control " + std::to_string(w.control) + " (" + w.what + ", " +
         w.place.name + ")";
}

// One control as the first round found it: the parts of the job its first
// choice that changes the job changes, and the own job of each choice it
// was seen showing (its parts), by the text shown.
struct Known {
  Walked walked;
  StateFirst state;  // the start's choices, then the control's own
  Parts starting;    // the job before any of its choices
  std::map<std::string, Parts> ownJobs;
  std::set<std::string> changes;
  bool reader = true;  // read in the second round
};

std::string StateCaseName(const ::testing::TestParamInfo<WalkCase>& info) {
  std::string state = kStates[info.param.state].name;
  std::string name;
  bool upper = true;
  for (char c : state) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return std::string(info.param.device ? "Device" : "Document") + (info.param.installed ? "AllOptions" : "NoOptions") +
         name;
}

class JobAgreement : public JobWalk {
 protected:
  // Makes a choice as a user does; a dialog the choice opens of its own (the
  // custom paper size's, as its entry is picked) is taken with OK.
  static void MakeAnswering(HWND window, const Choice& choice) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
      opened = true;
      EndDialog(dialog, true);
    }});
    if (choice.act == Act::kPickCombo && choice.text.empty()) {
      // A pick the rules refuse (told in a box, the combo back at its entry)
      // is a choice too: the control then shows what it held.
      pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
      pt::PickComboItem(GetDlgItem(window, choice.control), choice.index);
      pt::PumpMessages();
      pt::SetUnexpectedMessageBoxHandler({});
    } else {
      Make(window, choice);
    }
    if (!opened) pt::ResetModals();
  }

  // A state for Trip, which makes one on the document sheet alone: none
  // where there are no choices to make.
  static const StateFirst* StateIf(const StateFirst& state) { return state.state.empty() ? nullptr : &state; }

  // The start's choices, made on the sheet's tabs as the walk makes a state.
  void MakeStart(HWND sheet, const StateFirst& state) {
    for (const StateChoice& first : state.state) {
      HWND at = ShowTab(sheet, first.tab);
      ASSERT_NE(at, nullptr) << first.choice.shown;
      GoIn(at, first.steps, 0, true, [&](HWND window) { MakeState(window, first); });
    }
  }

  // Every live control of every tab of the sheet, in the start's state.
  std::vector<Walked> FindAll(const StateFirst& start) {
    std::vector<Walked> found;
    InSheet(0, false, [&](HWND page) {
      HWND sheet = GetParent(page);
      MakeStart(sheet, start);
      const std::size_t tabs = pt::ReadPropertySheet(sheet)->pages.size();
      for (std::size_t t = 0; t < tabs; ++t) {
        const int tab = static_cast<int>(t);
        HWND shown = ShowTab(sheet, tab);
        ASSERT_NE(shown, nullptr);
        Find(shown, Place{tab, {}, std::string(GetParam().device ? "device" : "document") + " tab " +
                                       std::to_string(tab)},
             0, found);
      }
    });
    Restore();
    return found;
  }
};

TEST_P(JobAgreement, EveryControlShowsAChoiceWhoseOwnJobAgreesWithTheJob) {
  const auto started = std::chrono::steady_clock::now();
  const StartState& start = kStates[GetParam().state];
  const StateFirst startState{{-1, -1}, start.choices, start.name};
  const std::vector<Walked> found = FindAll(startState);
  ASSERT_FALSE(found.empty());

  // The first round, as the job walk goes: each control's choices in turn
  // until one changes the job; the parts that one changes are the parts the
  // control changes.
  std::map<std::string, Parts> starting;
  std::vector<Known> known;
  std::size_t trips = 0;
  for (const Walked& w : found) {
    if (Listed(kNotInTheJob, w.window, w.control) != nullptr) continue;
    Known k{w, startState, {}, {}, {}, true};
    std::string key = w.place.name;
    if (const StateFirst* own = StateOf(w.window, w.control)) {
      // Its own state is made on the untouched sheet, and tried there alone
      // (it may need a control that another start greys).
      if (!start.choices.empty()) continue;
      for (const StateChoice& first : own->state) {
        k.state.state.push_back(first);
        key += " + " + first.choice.shown;
      }
      // What it shows was found without its own state.
      k.reader = false;
    }
    // A job type's dialog is opened by picking the job type: read there, the
    // pick would be a choice of its own.
    for (const Step& step : w.place.steps)
      if (step.combo != 0) k.reader = false;
    if (starting.count(key) == 0) {
      ++trips;
      starting[key] = PartsOf(Trip(w.place, [](HWND) {}, StateIf(k.state)));
    }
    k.starting = starting[key];
    k.ownJobs[w.shown] = k.starting;
    for (const Choice& choice : w.choices) {
      SCOPED_TRACE(Name(w) + " at \"" + choice.shown + "\"");
      ++trips;
      std::string shown;
      const Parts parts = PartsOf(Trip(w.place, [&](HWND window) {
        MakeAnswering(window, choice);
        shown = ShownIn(window, w.control, nullptr);
      }, StateIf(k.state)));
      k.ownJobs.emplace(shown, parts);
      k.changes = Changed(k.starting, parts);
      if (!k.changes.empty()) break;
    }
    known.push_back(k);
  }

  // The second round: each choice of a control that shares a part with
  // another made again, and every such other control read where it is
  // shown; then the job printed.
  struct Reading {
    Known* setter;
    std::string choice;
    std::set<std::string> changed;
    Known* shower;
    std::string shown;
    Parts now;
  };
  std::vector<Reading> readings;
  const auto sharing = [&](const Known& k, const std::set<std::string>& parts) {
    std::vector<Known*> related;
    for (Known& other : known) {
      if (&other == &k || !other.reader) continue;
      if (other.walked.window == k.walked.window && other.walked.control == k.walked.control) continue;
      if (std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return other.changes.count(p) != 0; }))
        related.push_back(&other);
    }
    return related;
  };
  for (Known& k : known) {
    if (sharing(k, k.changes).empty()) continue;
    for (const Choice& choice : k.walked.choices) {
      SCOPED_TRACE(Name(k.walked) + " at \"" + choice.shown + "\"");
      std::string shown;
      const std::vector<Known*> related = sharing(k, k.changes);
      std::vector<std::pair<std::string, bool>> read(related.size());
      ++trips;
      InSheet(k.walked.place.tab, true, [&](HWND page) {
        HWND sheet = GetParent(page);
        MakeStart(sheet, k.state);
        page = ShowTab(sheet, k.walked.place.tab);
        ASSERT_NE(page, nullptr);
        GoIn(page, k.walked.place.steps, 0, true, [&](HWND window) {
          MakeAnswering(window, choice);
          shown = ShownIn(window, k.walked.control, nullptr);
        });
        for (std::size_t i = 0; i < related.size(); ++i) {
          const Walked& other = related[i]->walked;
          HWND at = ShowTab(sheet, other.place.tab);
          ASSERT_NE(at, nullptr);
          GoIn(at, other.place.steps, 0, false,
               [&](HWND window) { read[i].first = ShownIn(window, other.control, &read[i].second); });
        }
      });
      const Parts now = PartsOf(PrintPage());
      Restore();
      k.ownJobs.emplace(shown, now);
      const std::set<std::string> changed = Changed(k.starting, now);
      for (std::size_t i = 0; i < related.size(); ++i)
        if (!read[i].second) readings.push_back(Reading{&k, choice.shown, changed, related[i], read[i].first, now});
    }
  }

  // A control read at a choice the first round did not print: its own job
  // printed now.
  for (const Reading& r : readings) {
    Known& other = *r.shower;
    if (other.ownJobs.count(r.shown) != 0) continue;
    const auto choice = std::find_if(other.walked.choices.begin(), other.walked.choices.end(),
                                     [&](const Choice& c) { return c.shown == r.shown; });
    if (choice == other.walked.choices.end()) continue;
    ++trips;
    other.ownJobs[r.shown] =
        PartsOf(Trip(other.walked.place, [&](HWND window) { MakeAnswering(window, *choice); }, StateIf(other.state)));
  }

  std::size_t excused = 0;
  for (const Reading& r : readings) {
    const Known& k = *r.setter;
    const Known& other = *r.shower;
    const auto own = other.ownJobs.find(r.shown);
    for (const std::string& part : r.changed) {
      if (other.changes.count(part) == 0) continue;
      const ControlName setter{k.walked.window, k.walked.control};
      const ControlName shower{other.walked.window, other.walked.control};
      if (Excused(kApartByNature, setter, shower, part, r.shown) != nullptr) {
        ++excused;
        continue;
      }
      const std::string ownValue = own != other.ownJobs.end() ? PartIn(own->second, part) : "(a choice it does not offer)";
      EXPECT_EQ(ownValue, PartIn(r.now, part))
          << start.name << ": " << Name(k.walked) << " at \"" << r.choice << "\" puts " << part << " = "
          << PartIn(r.now, part) << " into the job; " << Name(other.walked) << " shows \"" << r.shown
          << "\", whose own job has " << part << " = " << ownValue;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "[ agreement ] " << start.name << ": " << found.size() << " live controls, " << known.size()
            << " that print, " << trips << " trips, "
            << readings.size() << " readings, " << excused << " excused, " << seconds << " s\n";
}

std::vector<WalkCase> AgreementCases() {
  std::vector<WalkCase> cases;
  for (bool installed : {false, true}) {
    cases.push_back(WalkCase{true, installed, 0, 0});
    for (int state = 0; state < static_cast<int>(std::size(kStates)); ++state)
      if (installed || !kStates[state].needsOptions) cases.push_back(WalkCase{false, installed, 0, state});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ShippedSheets, JobAgreement, ::testing::ValuesIn(AgreementCases()), StateCaseName);

}  // namespace
}  // namespace ui_entry_test
