// Every print option end to end: one row per option set, printed through
// kestprint and read back from the job with the test decoder (never from
// the host's summary): the sides and sheets, duplex and binding, how copies
// are asked for, which source page lands in which cell of each side, and
// the colour the pages use.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "host_failure.h"
#include "option_claims.h"

namespace printhost_test {
namespace {

// Pages of the numbered document: source page k holds k lines of text, so
// a cell's page is told by its count of Text operators.
std::string NumberedText(int pages) {
  std::string text;
  for (int k = 1; k <= pages; ++k) {
    if (k > 1) text += "\f";
    for (int line = 1; line <= k; ++line) text += "page " + std::to_string(k) + " line " + std::to_string(line) + "\n";
  }
  return text;
}

// One logical page drawn on a side: the page's number (its Text count, 0
// for a blank) and where its first text lands, as the reader sees the side.
struct Cell {
  int page = 0;
  double x = 0, y = 0;
};

// The page transformation a logical page is drawn under: origin, scale and
// the quarter turns since the side's default transformation.
struct PageCtm {
  double ox = 0, oy = 0, sx = 1, sy = 1;
  std::int64_t angle = 0;
};

// A point of the logical page on the sheet, turned back by the page's own
// angle so that the cells read as the reader holds the sheet.
// A positive PageAngle turns the axes counterclockwise as the sheet is seen
// (y grows downwards), so a landscape page has its origin bottom-left.
void Place(const PageCtm& ctm, double px, double py, double* x, double* y) {
  const double rad = -static_cast<double>(ctm.angle) * M_PI / 180.0;
  const double rx = px * std::cos(rad) - py * std::sin(rad);
  const double ry = px * std::sin(rad) + py * std::cos(rad);
  const double dx = ctm.ox + ctm.sx * rx;
  const double dy = ctm.oy + ctm.sy * ry;
  *x = dx * std::cos(-rad) - dy * std::sin(-rad);
  *y = dx * std::sin(-rad) + dy * std::cos(-rad);
}

// The source pages of each side in reading order (rows from the top, then
// left to right); blank sides give an empty list.
std::vector<std::vector<int>> PageOrder(const std::vector<JobPage>& sides) {
  std::vector<std::vector<int>> order;
  for (const JobPage& side : sides) {
    std::vector<Cell> cells;
    PageCtm ctm;
    bool started = false;
    bool placed = false;
    for (const pclxl::Operator* op : side.operators) {
      if (op->name == "SetPageDefaultCTM") {
        ctm = PageCtm{};
        started = true;
        placed = false;
        cells.push_back(Cell{});
      } else if (op->name == "SetPageOrigin" && started) {
        const pclxl::Attribute* a = op->Find("PageOrigin");
        if (a != nullptr) {
          ctm.ox += a->value.Number(0);
          ctm.oy += a->value.Number(1);
        }
      } else if (op->name == "SetPageScale" && started) {
        const pclxl::Attribute* a = op->Find("PageScale");
        if (a != nullptr) {
          ctm.sx *= a->value.Number(0);
          ctm.sy *= a->value.Number(1);
        }
      } else if (op->name == "SetPageRotation" && started) {
        const pclxl::Attribute* a = op->Find("PageAngle");
        if (a != nullptr && !a->value.IsReal()) ctm.angle += a->value.Integer();
      } else if (op->name == "SetCursor" && !cells.empty() && !placed) {
        const pclxl::Attribute* a = op->Find("Point");
        if (a != nullptr) Place(ctm, a->value.Number(0), a->value.Number(1), &cells.back().x, &cells.back().y);
        placed = true;
      } else if (op->name == "Text" && !cells.empty()) {
        ++cells.back().page;
      }
    }
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](const Cell& c) { return c.page == 0; }), cells.end());
    // Rows are told apart by more than a few lines of text.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      if (std::fabs(a.y - b.y) > 400) return a.y < b.y;
      return a.x < b.x;
    });
    std::vector<int> pages;
    for (const Cell& c : cells) pages.push_back(c.page);
    order.push_back(pages);
  }
  return order;
}

std::string OrderText(const std::vector<std::vector<int>>& order) {
  std::ostringstream out;
  for (const std::vector<int>& side : order) {
    out << "[";
    for (std::size_t i = 0; i < side.size(); ++i) out << (i ? " " : "") << side[i];
    out << "]";
  }
  return out.str();
}

// Whether any side sets an RGB colour space (without a palette) or an RGB
// colour that is not grey: colour printing sends even black text in RGB.
bool UsesColour(const std::vector<JobPage>& sides) {
  for (const JobPage& side : sides) {
    for (const pclxl::Operator* op : side.operators) {
      if (op->name == "SetColorSpace" && op->Has("ColorSpace") && op->At("ColorSpace").Integer() == 2 &&
          !op->Has("PaletteData"))
        return true;
      const pclxl::Attribute* rgb = op->Find("RGBColor");
      if (rgb != nullptr && rgb->value.Count() == 3 &&
          (rgb->value.Number(0) != rgb->value.Number(1) || rgb->value.Number(1) != rgb->value.Number(2)))
        return true;
    }
  }
  return false;
}

struct Row {
  const char* document;  // "sample" or "N.txt" (the numbered document of N pages)
  const char* options;
  std::size_t sides;     // BeginPage operators
  const char* sheets;    // ESTIMATEDSHEETS
  const char* duplex;    // @PJL SET DUPLEX
  const char* binding;   // @PJL SET BINDING, "" for none
  const char* copies;    // "COPIES=n" (uncollated) or "QTY=n" (collated)
  const char* order;     // source pages per side, in reading order; "" not checked
  bool colour;           // the pages use an RGB colour space or colours
};

TEST(HostOptionTable, EveryOptionSetPrintsWhatItPromises) {
  ScratchFolder folder;
  for (int pages : {3, 4, 6, 8, 16}) folder.Write(std::to_string(pages) + ".txt", NumberedText(pages));
  const Row rows[] = {
      {"sample", "", 3, "3", "OFF", "", "COPIES=1", "", true},
      {"sample", "-o color=mono", 3, "3", "OFF", "", "COPIES=1", "", false},
      {"4.txt", "-o color=mono -o sides=two-sided-long-edge", 4, "2", "ON", "LONGEDGE", "COPIES=1",
       "[1][2][3][4]", false},
      {"3.txt", "-o copies=3 -o collate=true", 3, "9", "OFF", "", "QTY=3", "[1][2][3]", true},
      {"3.txt", "-o copies=3 -o collate=false", 3, "9", "OFF", "", "COPIES=3", "[1][2][3]", true},
      {"3.txt", "-o sides=one-sided", 3, "3", "OFF", "", "COPIES=1", "[1][2][3]", true},
      {"3.txt", "-o sides=two-sided-long-edge", 3, "2", "ON", "LONGEDGE", "COPIES=1", "[1][2][3]", true},
      {"3.txt", "-o sides=two-sided-short-edge", 3, "2", "ON", "SHORTEDGE", "COPIES=1", "[1][2][3]", true},
      {"4.txt", "-o booklet=true", 2, "1", "ON", "SHORTEDGE", "COPIES=1", "[4 1][2 3]", true},
      {"4.txt", "-o booklet=true -o sides=two-sided-long-edge", 2, "1", "ON", "SHORTEDGE", "COPIES=1",
       "[4 1][2 3]", true},
      {"4.txt", "-o booklet=true -o sides=two-sided-short-edge", 2, "1", "ON", "SHORTEDGE", "COPIES=1",
       "[4 1][2 3]", true},
      {"3.txt", "-o reverse=true", 3, "3", "OFF", "", "COPIES=1", "[3][2][1]", true},
      {"4.txt", "-o reverse=true", 4, "4", "OFF", "", "COPIES=1", "[4][3][2][1]", true},
      {"4.txt", "-o reverse=true -o sides=two-sided-long-edge", 4, "2", "ON", "LONGEDGE", "COPIES=1",
       "[4][3][2][1]", true},
      // The last sheet's blank back comes out first, so page 3 still lies on a front.
      {"3.txt", "-o reverse=true -o sides=two-sided-long-edge", 4, "2", "ON", "LONGEDGE", "COPIES=1",
       "[][3][2][1]", true},
      {"4.txt", "-o number-up=2", 2, "2", "OFF", "", "COPIES=1", "[1 2][3 4]", true},
      {"4.txt", "-o number-up=2 -o orientation=landscape", 2, "2", "OFF", "", "COPIES=1", "[1 2][3 4]", true},
      {"6.txt", "-o number-up=4", 2, "2", "OFF", "", "COPIES=1", "[1 2 3 4][5 6]", true},
      {"4.txt", "-o number-up=4 -o orientation=landscape", 1, "1", "OFF", "", "COPIES=1", "[1 2 3 4]", true},
      {"16.txt", "-o number-up=16", 1, "1", "OFF", "", "COPIES=1",
       "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16]", true},
      {"3.txt", "-o poster=2x2", 12, "12", "OFF", "", "COPIES=1", "[1][1][1][1][2][2][2][2][3][3][3][3]", true},
      // The custom paper slot's sheet is its paper's size: each side finds
      // the same sheet as the one before, and a poster's tiles fill it.
      {"3.txt", "-o 'media=Custom Paper1 (210 x 297 mm)' -o sides=two-sided-long-edge", 3, "2", "ON", "LONGEDGE",
       "COPIES=1", "[1][2][3]", true},
      {"3.txt", "-o 'media=Custom Paper1 (210 x 297 mm)' -o sides=two-sided-short-edge -o reverse=true", 4, "2", "ON",
       "SHORTEDGE", "COPIES=1", "[][3][2][1]", true},
      {"3.txt", "-o 'media=Custom Paper1 (210 x 297 mm)' -o poster=2x2", 12, "12", "OFF", "", "COPIES=1",
       "[1][1][1][1][2][2][2][2][3][3][3][3]", true},
      {"4.txt", "-o 'media=Custom Paper1 (210 x 297 mm)' -o booklet=true", 2, "1", "ON", "SHORTEDGE", "COPIES=1",
       "[4 1][2 3]", true},
  };
  for (const Row& row : rows) {
    const std::string args = (std::string(row.document) == "sample" ? std::string() : std::string(row.document)) +
                             " " + row.options + " --output job.prn";
    SCOPED_TRACE(args);
    const tooltest::ToolRun run = RunKestprint(folder, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PrintedJob printed = ReadCheckedJob(folder / "job.prn");
    const pclxl::Job& job = printed.job;
    EXPECT_EQ(printed.pages.size(), row.sides);
    EXPECT_EQ(JobInfo(job, "ESTIMATEDSHEETS"), row.sheets);
    EXPECT_EQ(PjlSet(job, "DUPLEX"), row.duplex);
    EXPECT_EQ(PjlSet(job, "BINDING"), row.binding);
    const std::string copies = row.copies;
    const std::string key = copies.substr(0, copies.find('='));
    EXPECT_EQ(PjlSet(job, key), copies.substr(copies.find('=') + 1));
    // Copies are asked for one way only.
    EXPECT_EQ(PjlSet(job, key == "QTY" ? "COPIES" : "QTY"), "");
    if (*row.order != 0) {
      EXPECT_EQ(OrderText(PageOrder(printed.pages)), row.order);
    }
    EXPECT_EQ(UsesColour(printed.pages), row.colour);
  }
}

// A custom size prints on a page of that size, as a custom media size in
// millimetres; the range's edges (the custom paper dialog's least and
// largest lengths; its largest size is Legal's, which goes out as Legal)
// print, and a size outside it is refused.
TEST(HostOptionTable, CustomMediaSizesPrint) {
  ScratchFolder folder;
  folder.Write("1.txt", NumberedText(1));
  struct Case {
    const char* media;
    float width, length;  // millimetres
  };
  const Case cases[] = {{"Custom.100x150mm", 100.0f, 150.0f},
                        {"Custom.76.2x127mm", 76.2f, 127.0f},
                        {"Custom.215.9x300mm", 215.9f, 300.0f},
                        {"Custom.200x355.6mm", 200.0f, 355.6f},
                        {"Custom.5x7in", 127.0f, 177.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    const tooltest::ToolRun run = RunKestprint(folder, std::string("1.txt -o media=") + c.media + " --output job.prn");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PrintedJob printed = ReadCheckedJob(folder / "job.prn");
    ASSERT_EQ(printed.pages.size(), 1u);
    const pclxl::Attribute* size = printed.pages[0].begin->Find("CustomMediaSize");
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->value.reals.size(), 2u);
    EXPECT_NEAR(size->value.reals[0], c.width, 0.06f);
    EXPECT_NEAR(size->value.reals[1], c.length, 0.06f);
    EXPECT_TRUE(printed.pages[0].Draws({"Text", "TextPath"})) << "the page's text is drawn";
  }
  // Too small, and a margin's width beyond the largest size.
  for (const char* outside : {"Custom.50x50mm", "Custom.224.3x364mm"}) {
    SCOPED_TRACE(outside);
    const tooltest::ToolRun refused =
        RunKestprint(folder, std::string("1.txt -o media=") + outside + " --output no.prn");
    EXPECT_EQ(refused.exitCode, printhost::kExitUsage);
    EXPECT_NE(refused.err.find("takes custom sizes from 76.2x127.0mm to 215.9x355.6mm"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(folder / "no.prn"));
  }
}

// Two imposition options together are refused before anything is printed.
TEST(HostOptionTable, ImpositionConflictsAreRefused) {
  ScratchFolder folder;
  folder.Write("4.txt", NumberedText(4));
  const tooltest::ToolRun conflict = RunKestprint(folder, "4.txt -o booklet=true -o number-up=4 --output no.prn");
  EXPECT_EQ(conflict.exitCode, 2);
  EXPECT_THAT(conflict.err, testing::StartsWith("kestprint: -o booklet=true and -o number-up=4 conflict: "));
  EXPECT_EQ(std::count(conflict.err.begin(), conflict.err.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(folder / "no.prn"));
}

// ---- every value --list-options offers, on three small documents ----------------

// The three small documents each value is printed on, and whether each
// holds colour.
struct SmallDocument {
  const char* file;
  bool colour;
};
constexpr SmallDocument kSmallDocuments[] = {{"page.txt", false}, {"colour.png", true}, {"grey.png", false}};

// One print of the table: an option set and what the job must say of itself.
struct ListedRow {
  std::vector<std::pair<std::string, std::string>> options;
  std::string size;     // each printed page's SIZE
  std::string colour;   // auto, color or mono
  long dpi = 0;
  std::size_t pages = 1;  // pages printed (not blank)
};

// The rows of the table: row i takes the i-th value of each option (the
// shorter lists wrapping round), so that every value is printed and a host
// is not started for each value alone. The imposition options exclude each
// other and take turns as one list.
std::vector<ListedRow> ListedRows(const OfferedValues& offered) {
  const auto& values = offered.values;
  std::vector<std::string> media = values.at("media");
  const std::vector<std::string> limits = CustomLimits(media.back());
  EXPECT_EQ(limits.size(), 2u) << media.back();
  media.pop_back();
  media.insert(media.end(), limits.begin(), limits.end());
  std::vector<std::pair<std::string, std::string>> imposition;
  for (const char* option : {"booklet", "poster", "number-up"})
    for (const std::string& v : values.at(option)) imposition.push_back({option, v});
  std::size_t count = std::max(media.size(), imposition.size());
  for (const auto& [option, list] : values) count = std::max(count, list.size());
  std::vector<ListedRow> rows;
  for (std::size_t i = 0; i < count; ++i) {
    ListedRow row;
    for (const auto& [option, list] : values) {
      if (option == "media" || option == "number-up" || option == "poster" || option == "booklet") continue;
      row.options.push_back({option, list[i % list.size()]});
    }
    row.options.push_back({"media", media[i % media.size()]});
    row.options.push_back(imposition[i % imposition.size()]);
    // A poster prints one-sided (two-sided is refused with it).
    if (row.options.back().first == "poster" && row.options.back().second != "none")
      for (auto& [option, value] : row.options)
        if (option == "sides") value = "one-sided";
    for (const auto& [option, value] : row.options) {
      if (option == "media") row.size = ListedPaperSize(value);
      if (option == "color") row.colour = value;
      if (option == "resolution") row.dpi = std::stol(value);
      if (option == "poster" && value != "none")
        row.pages = std::stoul(value.substr(0, value.find('x'))) * std::stoul(value.substr(value.find('x') + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

// Every value --list-options offers prints on a text page, a colour picture
// and a grey picture; each job passes the job check and says of itself what
// the options ask: the pages it prints, each page's size and colour mode,
// and the resolution of its session.
TEST(HostOptionTable, EveryListedValuePrintsOnTextAColourAndAGreyPicture) {
  ScratchFolder folder;
  folder.Write("page.txt", "A page of text for each listed value.\nIts second line.\n");
  // Taller than wide, so that each picture prints upright on its page.
  folder.Write("colour.png", MakePng(48, 64));
  folder.Write("grey.png", MakeGrayPng(48, 64));
  const tooltest::ToolRun list = RunKestprint(folder, "--list-options");
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const OfferedValues offered = ReadOfferedValues(list.out);
  for (const char* option : {"copies", "collate", "sides", "number-up", "orientation", "media", "color",
                             "resolution", "reverse", "booklet", "poster", "document-name"})
    ASSERT_EQ(offered.values.count(option), 1u) << "--list-options does not list " << option;
  for (const ListedRow& row : ListedRows(offered)) {
    std::string options;
    for (const auto& [option, value] : row.options) options += " -o '" + option + "=" + value + "'";
    for (const SmallDocument& document : kSmallDocuments) {
      const std::string args = std::string(document.file) + options + " --output job.prn";
      SCOPED_TRACE(args);
      const tooltest::ToolRun run = RunKestprint(folder, args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const PrintedJob job = ReadCheckedJob(folder / "job.prn");
      // In automatic colour a page without colour is MONOCHROME.
      const std::string mode =
          row.colour == "mono" || (row.colour == "auto" && !document.colour) ? "MONOCHROME" : "COLOR";
      ExpectJobClaims(job, JobClaims{row.size, mode, row.pages, row.dpi});
    }
  }
}

}  // namespace
}  // namespace printhost_test
