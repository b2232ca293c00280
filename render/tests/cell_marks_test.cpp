// The page matrix set inside a page or stored while the page record captures
// it, the cell matrix at a logical page start, and the crop marks and cell
// borders as the printer reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imposition_fixture.h"
#include "job/cell_marks.h"
#include "job/cell_transform.h"
#include "job/page_ctm.h"
#include "pclxl/xl_page_transform.h"
#include "xl_fixture.h"

namespace {

using namespace imposition_test;

class PageCtmTest : public XlStreamTest {
 protected:
  void SetUp() override {
    XlStreamTest::SetUp();
    pdev()->layout = OneUpLayout();
    pdev()->pageTransform = XL_CreatePageTransform(pdev(), 1);
    ASSERT_NE(pdev()->pageTransform, nullptr);
    pdev()->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
  }
  void TearDown() override {
    XL_FreePageTransform(pdev()->pageTransform);
    XlStreamTest::TearDown();
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (std::string_view n : TakeDecoded().Names()) names.emplace_back(n);
    return names;
  }
};

const ImpMatrix kMarksSample{{0.5f, 0, 0, 0.5f, 10, 20}};

// A matrix whose write fails is a failed call: the operator writer has taken
// the channel's failure as its answer (the channel goes on afresh), so only
// this answer can tell the page that its matrix is missing. The matrix is not
// cached, so the next call writes it.
TEST_F(PageCtmTest, AFailedMatrixWriteFailsTheCallAndIsWrittenNextTime) {
  FLOAT before[6] = {};
  XL_GetPageCtm(pdev()->pageTransform, before);
  channel_->failed = 1;
  EXPECT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), -1);
  FLOAT cached[6] = {};
  XL_GetPageCtm(pdev()->pageTransform, cached);
  EXPECT_EQ(std::memcmp(cached, before, sizeof cached), 0);
  EXPECT_EQ(channel_->failed, 0) << "the failure was answered once";
  ASSERT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), 0);
  EXPECT_FALSE(Take().empty());
}

TEST_F(PageCtmTest, OutsideAPageNothingIsWritten) {
  for (DWORD flags : {0u, RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN, RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE}) {
    pdev()->jobState.jobFlags = flags;
    EXPECT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), 0);
    EXPECT_TRUE(Take().empty()) << flags;
  }
}

TEST_F(PageCtmTest, InsideAPageTheMatrixIsWrittenOncePerChange) {
  ASSERT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), 0);
  const Bytes first = Take();
  EXPECT_FALSE(first.empty());
  ASSERT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), 0);
  EXPECT_TRUE(Take().empty());
  const ImpMatrix other{{1, 0, 0, 1, 0, 0}};
  ASSERT_EQ(RJOB_ApplyPageCtm(pdev(), other.m), 0);
  EXPECT_FALSE(Take().empty());
}

TEST_F(PageCtmTest, TheCellMatrixOfTheCurrentCellIsSetAtALogicalPageStart) {
  SetGrid(&pdev()->layout, 4, 2, 2, 0);
  pdev()->jobState.cellIndex = 2;
  ASSERT_EQ(IMP_ApplyCellCtm(pdev()), 0);
  EXPECT_FALSE(Take().empty());
  ImpMatrix expected{};
  ASSERT_EQ(IMP_PageCtm(&expected, &pdev()->layout, 2, 0, pdev()), 0);
  FLOAT cached[6] = {};
  XL_GetPageCtm(pdev()->pageTransform, cached);
  ExpectNear(ImpMatrix{{cached[0], cached[1], cached[2], cached[3], cached[4], cached[5]}}, expected, 0.0f);
  pdev()->jobState.cellIndex = 32;
  EXPECT_EQ(IMP_ApplyCellCtm(pdev()), -1);
}

TEST_F(PageCtmTest, PosterCropMarksAt600Dpi) {
  Take();
  ASSERT_EQ(MARK_DrawPosterMarks(pdev()), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  std::vector<std::string> names;
  for (std::string_view n : decoded.Names()) names.emplace_back(n);
  // The marks' matrix, the pen, then twelve painted lines, then the identity.
  const std::vector<std::string> pen = {"SetPenWidth", "SetLineCap", "SetLineJoin", "SetLineDash",
                                        "SetBrushSource", "SetROP", "SetColorSpace", "SetPenSource"};
  auto at = std::search(names.begin(), names.end(), pen.begin(), pen.end());
  ASSERT_NE(at, names.end()) << ::testing::PrintToString(names);
  const auto lines = decoded.All("LinePath");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(decoded.All("NewPath").size(), 12u);
  EXPECT_EQ(decoded.All("PaintPath").size(), 12u);
  EXPECT_EQ(decoded.First("SetPenWidth")->At("PenWidth").Integer(0), 2);
  EXPECT_EQ(decoded.First("SetLineCap")->At("LineCapStyle").Integer(0), 1);
  EXPECT_EQ(decoded.First("SetLineJoin")->At("LineJoinStyle").Integer(0), 1);
  const pclxl::Value& dash = decoded.First("SetLineDash")->At("LineDashStyle");
  ASSERT_EQ(dash.Count(), 2u);
  EXPECT_EQ(dash.Integer(0), 40);
  EXPECT_EQ(dash.Integer(1), 10);
  EXPECT_EQ(decoded.First("SetROP")->At("ROP3").Integer(0), 240);
  // The job is not printed in colour: the black pen is grey, so that a
  // monochrome page holds no RGB space (the colour job's case is below).
  EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(0), 1);
  EXPECT_EQ(decoded.First("SetPenSource")->At("GrayLevel").Integer(0), 0);

  // The first mark runs 236 pixels from (u, d - v) along x.
  const auto cursors = decoded.All("SetCursor");
  ASSERT_EQ(cursors.size(), 12u);
  const LONG d = static_cast<LONG>(2886 * 600.0f / 254.0f);
  EXPECT_EQ(cursors[0]->At("Point").Integer(0), 2);
  EXPECT_EQ(cursors[0]->At("Point").Integer(1), d - 2);
  EXPECT_EQ(lines[0]->At("EndPoint").Integer(0), 2 + 236);
  EXPECT_EQ(lines[1]->At("EndPoint").Integer(1), d - 2 - 236);

  // Afterwards the cache is on again and restarted: the next matrix is written.
  EXPECT_EQ(XL_EnablePageCtmCache(pdev()->pageTransform, 1), 1);
  ASSERT_EQ(RJOB_ApplyPageCtm(pdev(), kMarksSample.m), 0);
  EXPECT_FALSE(Take().empty());
}

TEST_F(PageCtmTest, MarksAreBlackInTheColourSpaceOfTheJob) {
  struct Case {
    LONG colorMode;
    std::int64_t space;
    const char* pen;
  };
  const Case cases[] = {{0, 1, "GrayLevel"}, {1, 1, "GrayLevel"}, {2, 2, "RGBColor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colorMode);
    pdev()->jobSettings.colorMode = c.colorMode;
    Take();
    ASSERT_EQ(MARK_DrawPosterMarks(pdev()), 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_NE(decoded.First("SetColorSpace"), nullptr);
    EXPECT_EQ(decoded.First("SetColorSpace")->At("ColorSpace").Integer(0), c.space);
    const pclxl::Operator* pen = decoded.First("SetPenSource");
    ASSERT_NE(pen, nullptr);
    const pclxl::Attribute* colour = pen->Find(c.pen);
    ASSERT_NE(colour, nullptr);
    for (std::size_t i = 0; i < colour->value.Count(); ++i) EXPECT_EQ(colour->value.Integer(i), 0);
  }
}

TEST_F(PageCtmTest, CellBordersDrawFourSolidLinesPerPrintedCell) {
  SetGrid(&pdev()->layout, 4, 2, 2, 0);
  struct Case {
    WORD cellIndex;
    LONG unclippedOverlay;
    std::size_t lines;
  };
  for (const Case& c : {Case{3, 0, 12}, Case{3, 1, 8}, Case{4, 0, 16}, Case{0, 0, 0}}) {
    pdev()->jobState.cellIndex = c.cellIndex;
    pdev()->jobState.unclippedOverlayOnSheet = c.unclippedOverlay;
    Take();
    ASSERT_EQ(MARK_DrawCellBorders(pdev()), 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    EXPECT_EQ(decoded.All("LinePath").size(), c.lines) << c.cellIndex << "/" << c.unclippedOverlay;
    const pclxl::Operator* dash = decoded.First("SetLineDash");
    ASSERT_NE(dash, nullptr);
    EXPECT_TRUE(dash->Has("SolidLine"));
    EXPECT_FALSE(dash->Has("LineDashStyle"));
  }
}

}  // namespace
