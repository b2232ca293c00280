// Whole jobs on papers other than the usual A4: the size a page's BeginPage
// names, and what the job-information block says of it.
#include <gtest/gtest.h>

#include "job_world.h"
#include "paper/form_match.h"

namespace kestgr_test {
namespace {

constexpr WORD kSetPaperLength = 9;
constexpr WORD kSetPaperWidth = 10;
constexpr WORD kSetCustomWidth = 1863;
constexpr WORD kSetCustomLength = 1864;
constexpr WORD kPaperCustom = 256;
constexpr WORD kPaperLetter = 1;
constexpr int kMediaSizeLegal = 1;  // PCL XL's code of Legal
constexpr WORD kSetFields = 6;
// dmFields of the usual page, with the paper's width and length stated.
constexpr DWORD kFieldsWithPaperExtent = 0x1ff13 | DM_PAPERLENGTH | DM_PAPERWIDTH;

class PaperJobTest : public JobWorld {
 protected:
  // A one-page job on `overrides`' paper, decoded; the job passes the job check.
  pclxl::Job PrintOnePage(std::vector<std::pair<WORD, DWORD>> overrides, const char16_t* form) {
    std::vector<std::pair<WORD, DWORD>> all = {{kSetColorMode, 1}, {kSetNup, 1}, {kSetDuplex, 1},
                                               {kSetPaperSource, kSourceAutomatic}, {kSetYResolution, 600}};
    all.insert(all.end(), overrides.begin(), overrides.end());
    kest_test::EventSettingsSpec spec = Page(all);
    spec.texts = {{kSetFormName, form}};
    pt::EnginePlayer player;
    EXPECT_TRUE(PlayPages(player, Block(spec), 1)) << player.Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    return Decode(bytes);
  }

  std::vector<std::string> TrailerLines(const pclxl::Job& job) {
    std::vector<std::string> trailer;
    bool afterStream = false;
    for (const pclxl::JobItem& item : job.order) {
      if (item.kind == pclxl::JobItem::Kind::kStream) afterStream = true;
      if (afterStream && item.kind == pclxl::JobItem::Kind::kPjl) trailer.push_back(job.pjl[item.index].text);
    }
    return trailer;
  }
};

// Fixed sizes name the printer's own media code; a user-defined size goes out
// in millimetres as a custom size, and the job information shows it as "*".
TEST_F(PaperJobTest, BeginPageNamesTheMediaCodeOrTheCustomSize) {
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> overrides;
    const char16_t* form;
    int mediaSize;  // -1: a custom size
    double width, length;
  };
  const std::vector<Case> cases = {
      {"A4", {{kSetPaperSize, kPaperA4}}, u"A4", 2, 0, 0},
      {"Letter", {{kSetPaperSize, kPaperLetter}}, u"Letter", 0, 0, 0},
      {"user size 150 x 200 mm",
       {{kSetPaperSize, kPaperCustom}, {kSetFields, kFieldsWithPaperExtent}, {kSetPaperWidth, 1500}, {kSetPaperLength, 2000},
        {kSetCustomWidth, 1500}, {kSetCustomLength, 2000}},
       u"",
       -1,
       150.0,
       200.0},
      // A user size of exactly A4 is A4 to the printer.
      {"user size 210 x 297 mm",
       {{kSetPaperSize, kPaperCustom}, {kSetFields, kFieldsWithPaperExtent}, {kSetPaperWidth, 2100},
        {kSetPaperLength, 2970}, {kSetCustomWidth, 2100}, {kSetCustomLength, 2970}},
       u"",
       2,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseModel(Model::kJobInfo);
    const pclxl::Job job = PrintOnePage(c.overrides, c.form);
    ASSERT_TRUE(job.ok) << job.error;
    const pclxl::Operator* begin = job.streams.empty() ? nullptr : job.streams[0].body.First("BeginPage");
    ASSERT_NE(begin, nullptr);
    if (c.mediaSize >= 0) {
      EXPECT_EQ(begin->At("MediaSize").Integer(), c.mediaSize);
      EXPECT_FALSE(begin->Has("CustomMediaSize"));
      continue;
    }
    EXPECT_FALSE(begin->Has("MediaSize"));
    EXPECT_EQ(begin->At("CustomMediaSizeUnits").Integer(), 1);  // millimetres
    EXPECT_DOUBLE_EQ(begin->At("CustomMediaSize").Number(0), c.width);
    EXPECT_DOUBLE_EQ(begin->At("CustomMediaSize").Number(1), c.length);
    const std::vector<std::string> trailer = TrailerLines(job);
    EXPECT_TRUE(std::any_of(trailer.begin(), trailer.end(),
                            [](const std::string& line) { return line.find("SIZE[*150.0X200.0]") != std::string::npos; }))
        << ::testing::PrintToString(trailer);
  }
}

// The custom paper dialog offers the custom paper record's limits as they
// stand, the custom-size range; over the model the package ships its least
// size prints as the custom size it is, and its largest, Legal's size, as
// Legal.
TEST_F(PaperJobTest, TheCustomPaperDialogsLeastAndLargestSizesPrint) {
  UseModel(Model::kJobInfo);
  DWORD minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  ASSERT_TRUE(PAPER_GetCustomSizeRange(context, 262, &minWidth, &minLength, &maxWidth, &maxLength));
  EXPECT_EQ(minWidth, 762u);
  EXPECT_EQ(minLength, 1270u);
  EXPECT_EQ(maxWidth, 2159u);
  EXPECT_EQ(maxLength, 3556u);
  struct Case {
    const char* what;
    DWORD width, length;
    int mediaSize;  // -1: a custom size
  };
  const Case cases[] = {{"least", minWidth, minLength, -1}, {"largest", maxWidth, maxLength, kMediaSizeLegal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseModel(Model::kJobInfo);
    const pclxl::Job job = PrintOnePage({{kSetPaperSize, kPaperCustom}, {kSetFields, kFieldsWithPaperExtent},
                                         {kSetPaperWidth, c.width}, {kSetPaperLength, c.length},
                                         {kSetCustomWidth, c.width}, {kSetCustomLength, c.length}},
                                        u"");
    ASSERT_TRUE(job.ok) << job.error;
    const pclxl::Operator* begin = job.streams.empty() ? nullptr : job.streams[0].body.First("BeginPage");
    ASSERT_NE(begin, nullptr);
    if (c.mediaSize >= 0) {
      EXPECT_EQ(begin->At("MediaSize").Integer(), c.mediaSize);
      EXPECT_FALSE(begin->Has("CustomMediaSize"));
      continue;
    }
    EXPECT_FALSE(begin->Has("MediaSize"));
    EXPECT_NEAR(begin->At("CustomMediaSize").Number(0), c.width / 10.0, 0.01);
    EXPECT_NEAR(begin->At("CustomMediaSize").Number(1), c.length / 10.0, 0.01);
  }
}

}  // namespace
}  // namespace kestgr_test
