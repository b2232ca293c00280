// Every pair of listed values printed together: each value --list-options
// offers for one option beside each value of every other option (the custom
// sizes by their two limits, the copies by the ends of their range), in a
// few rows that between them hold every pair, on five documents. Each job
// passes the job check and says of itself what its options ask: the pages
// it prints, the sheets they take, each page's size and colour mode, the
// sides and the copies it asks the printer for. The pairs the host refuses
// as a conflict are kept out of the rows and checked apart.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <set>

#include "host_failure.h"
#include "option_claims.h"

namespace printhost_test {
namespace {

// One option with the values a row may take.
struct Factor {
  std::string option;
  std::vector<std::string> values;
};

// The options and values --list-options offers: the custom-size entry gives
// its two limits, a range its two ends (ReadOfferedValues), free text one name.
std::vector<Factor> ListedFactors(const OfferedValues& offered) {
  std::vector<Factor> factors;
  for (const auto& [option, values] : offered.values) {
    Factor factor{option, values};
    if (option == "media") {
      const std::vector<std::string> limits = CustomLimits(factor.values.back());
      EXPECT_EQ(limits.size(), 2u) << factor.values.back();
      factor.values.pop_back();
      factor.values.insert(factor.values.end(), limits.begin(), limits.end());
    }
    factors.push_back(factor);
  }
  return factors;
}

// Whether the host refuses the two settings together: the imposition options
// take the whole sheet each (a booklet, a poster and several pages a side
// exclude one another), and a poster prints its tiles one-sided.
bool Conflict(const std::string& a, const std::string& x, const std::string& b, const std::string& y) {
  const auto on = [](const std::string& option, const std::string& value) {
    if (option == "booklet") return value == "true";
    if (option == "poster") return value != "none";
    if (option == "number-up") return value != "1";
    if (option == "sides") return value != "one-sided";
    return false;
  };
  const std::set<std::string> pair = {a, b};
  const bool both = on(a, x) && on(b, y);
  if (pair == std::set<std::string>{"booklet", "poster"} || pair == std::set<std::string>{"booklet", "number-up"} ||
      pair == std::set<std::string>{"poster", "number-up"} || pair == std::set<std::string>{"poster", "sides"})
    return both;
  return false;
}

// A row: the index of its value for each factor.
using Row = std::vector<std::size_t>;
// A pair of settings: factor i's value a with factor j's value b, i < j.
using Pair = std::array<std::size_t, 4>;

std::set<Pair> AllowedPairs(const std::vector<Factor>& f) {
  std::set<Pair> pairs;
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::size_t j = i + 1; j < f.size(); ++j)
      for (std::size_t a = 0; a < f[i].values.size(); ++a)
        for (std::size_t b = 0; b < f[j].values.size(); ++b)
          if (!Conflict(f[i].option, f[i].values[a], f[j].option, f[j].values[b])) pairs.insert({i, a, j, b});
  return pairs;
}

std::vector<Pair> PairsOf(const Row& row) {
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < row.size(); ++i)
    for (std::size_t j = i + 1; j < row.size(); ++j) pairs.push_back({i, row[i], j, row[j]});
  return pairs;
}

// Rows that hold every allowed pair and no refused one, greedily: each row
// starts from the first pair no row holds yet, and every other option (those
// with most values first) takes the value that completes most open pairs
// with the options already set, among the values allowed beside them.
std::vector<Row> CoveringRows(const std::vector<Factor>& f) {
  constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  std::set<Pair> open = AllowedPairs(f);
  std::vector<std::size_t> order(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return f[x].values.size() > f[y].values.size(); });
  std::vector<Row> rows;
  while (!open.empty()) {
    const Pair seed = *open.begin();
    Row row(f.size(), kUnset);
    row[seed[0]] = seed[1];
    row[seed[2]] = seed[3];
    for (const std::size_t k : order) {
      if (row[k] != kUnset) continue;
      std::size_t best = kUnset;
      std::int64_t gainOfBest = -1;
      for (std::size_t v = 0; v < f[k].values.size(); ++v) {
        std::int64_t gain = 0;
        bool allowed = true;
        for (std::size_t i = 0; i < f.size() && allowed; ++i) {
          if (row[i] == kUnset) continue;
          allowed = !Conflict(f[k].option, f[k].values[v], f[i].option, f[i].values[row[i]]);
          const Pair p = i < k ? Pair{i, row[i], k, v} : Pair{k, v, i, row[i]};
          gain += static_cast<std::int64_t>(open.count(p));
        }
        if (allowed && gain > gainOfBest) {
          best = v;
          gainOfBest = gain;
        }
      }
      EXPECT_NE(best, kUnset) << "no value of " << f[k].option << " goes with the row";
      if (best == kUnset) return rows;
      row[k] = best;
    }
    for (const Pair& p : PairsOf(row)) open.erase(p);
    rows.push_back(row);
  }
  return rows;
}

// A document of the table: its file ("" for the built-in sample), its
// pages, and whether its pages are colour ones in automatic colour: those
// that hold colour, and a page holding a JPEG the printer decodes itself
// (grey or not: the driver marks a page colour once it passed a JPEG on).
struct PairDocument {
  const char* file;
  int pages;
  bool colourInAuto;
};

// The sides a booklet of `pages` pages prints: its pages padded to whole
// sheets of four, each sheet's front holding the last and first page left
// and its back the next two; a side whose cells are all padding is not sent.
std::size_t BookletSides(int pages) {
  const int padded = (pages + 3) / 4 * 4;
  std::size_t sides = 0;
  for (int sheet = 0; 4 * sheet < padded; ++sheet) {
    const int front[2] = {padded - 2 * sheet, 2 * sheet + 1};
    const int back[2] = {2 * sheet + 2, padded - 2 * sheet - 1};
    for (const int* side : {front, back})
      if (side[0] <= pages || side[1] <= pages) ++sides;
  }
  return sides;
}

// What a row's job must say of itself on a document.
struct PairClaims {
  JobClaims job;
  std::string duplex;   // @PJL SET DUPLEX
  std::string binding;  // @PJL SET BINDING, "" for none
  std::string copiesKey, otherKey, copies;  // QTY or COPIES, the one not asked, the count
};

PairClaims ClaimsOf(const std::vector<std::pair<std::string, std::string>>& settings, const PairDocument& document) {
  std::map<std::string, std::string> s(settings.begin(), settings.end());
  PairClaims claims;
  const int copies = std::stoi(s.at("copies"));
  const bool booklet = s.at("booklet") == "true";
  const std::string poster = s.at("poster");
  const int nup = std::stoi(s.at("number-up"));
  const std::string sides = s.at("sides");
  std::size_t printed = static_cast<std::size_t>(document.pages);
  std::size_t sheets = 0;
  if (poster != "none") {
    printed *= std::stoul(poster.substr(0, poster.find('x'))) * std::stoul(poster.substr(poster.find('x') + 1));
    sheets = printed;
  } else if (booklet) {
    printed = BookletSides(document.pages);
    sheets = static_cast<std::size_t>((document.pages + 3) / 4);
  } else {
    printed = (printed + static_cast<std::size_t>(nup) - 1) / static_cast<std::size_t>(nup);
    sheets = sides == "one-sided" ? printed : (printed + 1) / 2;
  }
  claims.job.size = ListedPaperSize(s.at("media"));
  const std::string colour = s.at("color");
  claims.job.mode = colour == "mono" || (colour == "auto" && !document.colourInAuto) ? "MONOCHROME" : "COLOR";
  claims.job.pages = printed;
  claims.job.dpi = std::stoll(s.at("resolution"));
  claims.job.sheets = static_cast<std::int64_t>(sheets) * copies;
  // A booklet folds on its short edge whatever the sides asked.
  claims.duplex = booklet || sides != "one-sided" ? "ON" : "OFF";
  claims.binding = booklet || sides == "two-sided-short-edge" ? "SHORTEDGE"
                   : sides == "two-sided-long-edge"          ? "LONGEDGE"
                                                             : "";
  // The printer makes the copies: collated ones as a quantity of the job.
  const bool collated = s.at("collate") == "true";
  claims.copiesKey = collated ? "QTY" : "COPIES";
  claims.otherKey = collated ? "COPIES" : "QTY";
  claims.copies = std::to_string(copies);
  return claims;
}

// The options and values --list-options offers.
std::vector<Factor> ListedFactorsOfHost() {
  ScratchFolder folder;
  const tooltest::ToolRun list = RunKestprint(folder, "--list-options");
  EXPECT_EQ(list.exitCode, 0) << list.err;
  return ListedFactors(ReadOfferedValues(list.out));
}

std::string OptionWords(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::string words;
  for (const auto& [option, value] : settings) words += " -o '" + option + "=" + value + "'";
  return words;
}

// The rows hold every pair of values the host allows together, and none it
// refuses.
TEST(HostOptionPairRows, HoldEveryAllowedPairAndNoRefusedOne) {
  const std::vector<Factor> factors = ListedFactorsOfHost();
  for (const char* option : {"copies", "collate", "sides", "number-up", "orientation", "media", "color",
                             "resolution", "reverse", "booklet", "poster", "document-name"})
    ASSERT_TRUE(std::any_of(factors.begin(), factors.end(), [&](const Factor& f) { return f.option == option; }))
        << "--list-options does not list " << option;
  std::set<Pair> held;
  for (const Row& row : CoveringRows(factors))
    for (const Pair& p : PairsOf(row)) {
      EXPECT_FALSE(Conflict(factors[p[0]].option, factors[p[0]].values[p[1]], factors[p[2]].option,
                            factors[p[2]].values[p[3]]));
      held.insert(p);
    }
  EXPECT_EQ(held, AllowedPairs(factors));
}

// Each document's rows are printed in a few parts that run beside one
// another: a part takes every fourth row.
constexpr std::size_t kRowParts = 4;

struct PairPart {
  PairDocument document;
  std::size_t part;
};

// Named in the test's listing by its document and part.
void PrintTo(const PairPart& part, std::ostream* out) {
  *out << (*part.document.file != 0 ? part.document.file : "the sample") << ", part " << part.part + 1 << " of "
       << kRowParts;
}

class HostOptionPairs : public testing::TestWithParam<PairPart> {
 protected:
  static void SetUpTestSuite() { factors_ = ListedFactorsOfHost(); }
  static std::vector<Factor> factors_;
};
std::vector<Factor> HostOptionPairs::factors_;

// A row that fails is reported with its options and the table goes on.
TEST_P(HostOptionPairs, EveryPairOfListedValuesPrintsWhatItPromises) {
  const PairDocument& document = GetParam().document;
  ASSERT_FALSE(factors_.empty());
  const std::vector<Row> rows = CoveringRows(factors_);
  ScratchFolder folder;
  folder.Write("three.txt", "page 1\n\fpage 2\nits second line\n\fpage 3\nits second line\nits third line\n");
  // Taller than wide, so that each picture prints upright on its page.
  folder.Write("colour.jpg", MakeJpeg(48, 64));
  folder.Write("grey.jpg", MakeGrayJpeg(48, 64));
  folder.Write("colour.png", MakePng(48, 64));
  for (std::size_t r = GetParam().part; r < rows.size(); r += kRowParts) {
    const Row& row = rows[r];
    std::vector<std::pair<std::string, std::string>> settings;
    for (std::size_t i = 0; i < row.size(); ++i) settings.push_back({factors_[i].option, factors_[i].values[row[i]]});
    const std::string args = std::string(document.file) + OptionWords(settings) + " --output job.prn";
    SCOPED_TRACE(args);
    const tooltest::ToolRun run = RunKestprint(folder, args);
    if (run.exitCode != 0) {
      ADD_FAILURE() << "exit " << run.exitCode << ": " << run.err;
      continue;
    }
    const PrintedJob printed = ReadCheckedJob(folder / "job.prn");
    const PairClaims claims = ClaimsOf(settings, document);
    ExpectJobClaims(printed, claims.job);
    EXPECT_EQ(PjlSet(printed.job, "DUPLEX"), claims.duplex);
    EXPECT_EQ(PjlSet(printed.job, "BINDING"), claims.binding);
    EXPECT_EQ(PjlSet(printed.job, claims.copiesKey), claims.copies);
    EXPECT_EQ(PjlSet(printed.job, claims.otherKey), "");
  }
}

std::vector<PairPart> PairParts() {
  const PairDocument documents[] = {{"three.txt", 3, false}, {"colour.jpg", 1, true}, {"grey.jpg", 1, true},
                                    {"colour.png", 1, true}, {"", 3, true}};
  std::vector<PairPart> parts;
  for (const PairDocument& document : documents)
    for (std::size_t part = 0; part < kRowParts; ++part) parts.push_back({document, part});
  return parts;
}

INSTANTIATE_TEST_SUITE_P(Documents, HostOptionPairs, testing::ValuesIn(PairParts()),
                         [](const testing::TestParamInfo<PairPart>& info) {
                           const std::string file = info.param.document.file;
                           std::string name = file.empty() ? "sample" : "";
                           for (const char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_part" + std::to_string(info.param.part + 1);
                         });

// Each pair the host refuses fails before anything is printed, with one
// line that names both options as the user wrote them.
TEST(HostOptionConflicts, EveryRefusedPairNamesBothOptions) {
  const std::vector<Factor> f = ListedFactorsOfHost();
  ScratchFolder folder;
  folder.Write("one.txt", "one page\n");
  std::size_t refused = 0;
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::size_t j = i + 1; j < f.size(); ++j)
      for (const std::string& x : f[i].values)
        for (const std::string& y : f[j].values) {
          if (!Conflict(f[i].option, x, f[j].option, y)) continue;
          ++refused;
          const std::string first = "-o " + f[i].option + "=" + x, second = "-o " + f[j].option + "=" + y;
          SCOPED_TRACE(first + " " + second);
          const tooltest::ToolRun run = RunKestprint(
              folder, "one.txt -o '" + f[i].option + "=" + x + "' -o '" + f[j].option + "=" + y + "' --output no.prn");
          EXPECT_EQ(run.exitCode, printhost::kExitUsage) << run.err;
          EXPECT_THAT(run.err, testing::HasSubstr(" conflict: "));
          EXPECT_THAT(run.err, testing::HasSubstr(first));
          EXPECT_THAT(run.err, testing::HasSubstr(second));
          EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
          EXPECT_FALSE(fs::exists(folder / "no.prn"));
        }
  // The rule above names options and values the listing offers.
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace printhost_test
