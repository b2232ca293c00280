// Drawing with kestgr's exported path calls, as the engine calls them
// through the driver's function table: the page the printer receives holds
// the shapes, and the job passes the independent job check.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "job_world.h"

namespace kestgr_test {
namespace {

using PathJobTest = JobWorld;

// Plays one page through the engine's function table and judges the result by the operators
// decoded from the job. The path, clip, transform and brush objects are built first, serve four
// accepted calls and one refused call, and are released after EndDoc. The job bytes are read last,
// once the document is complete. The counts tie calls to output: the two fills give one Rectangle
// and one Ellipse, the two star calls give two PaintPath.
TEST_F(PathJobTest, APageOfPathsPrints) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Shapes")) << player.Error();
  ASSERT_TRUE(player.StartPage()) << player.Error();
  auto fill = player.FunctionAs<PFN_DrvFillPath>(INDEX_DrvFillPath);
  auto stroke = player.FunctionAs<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
  auto both = player.FunctionAs<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(stroke, nullptr);
  ASSERT_NE(both, nullptr);
  const auto figure = [](std::vector<POINTL> points) {
    pt::PathBatch batch;
    batch.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
    for (const POINTL& p : points) batch.points.push_back(POINTFIX{pt::ToFix(p.x), pt::ToFix(p.y)});
    return batch;
  };
  PATHOBJ* rectangle = pt::BuildPath({figure({{100, 100}, {900, 100}, {900, 500}, {100, 500}})});
  // The four points alone would describe another rectangle; PO_ELLIPSE makes them the corners of
  // the ellipse's bounding box.
  PATHOBJ* ellipse = pt::BuildPath({figure({{1000, 100}, {1400, 100}, {1400, 400}, {1000, 400}})}, PO_ELLIPSE);
  PATHOBJ* star = pt::BuildPath({figure({{200, 800}, {1200, 900}, {300, 1500}, {700, 600}, {1100, 1500}})});
  CLIPOBJ* clip = pt::BuildPathClip({figure({{0, 0}, {2000, 0}, {1000, 2000}})}, {{0, 0, 2000, 2000}});
  XFORMOBJ* scale = pt::BuildXform(XFORML{2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});
  pt::BrushSpec black;
  black.solidColor = 0;
  BRUSHOBJ* ink = pt::BuildBrush(black);
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  FLOATL dashes[2] = {6.0f, 2.0f};
  LINEATTRS geometric{};
  geometric.fl = LA_GEOMETRIC;
  geometric.iJoin = JOIN_MITER;
  geometric.iEndCap = ENDCAP_SQUARE;
  geometric.eMiterLimit = 2.5f;
  geometric.elWidth.e = 3.0f;
  geometric.cstyle = 2;
  // A geometric pen reads its width and dashes as floats, a cosmetic one as integers, hence
  // elWidth.e here and elWidth.l above. cstyle must match the length of dashes, and the array must
  // outlive the stroke call.
  geometric.pstyle = reinterpret_cast<PFLOAT_LONG>(dashes);
  const MIX copy = R2_COPYPEN | (R2_COPYPEN << 8);
  SURFOBJ* surface = player.Surface();
  EXPECT_TRUE(fill(surface, rectangle, nullptr, ink, nullptr, copy, FP_ALTERNATEMODE));
  EXPECT_TRUE(fill(surface, ellipse, nullptr, ink, nullptr, copy, FP_WINDINGMODE));
  EXPECT_TRUE(stroke(surface, star, clip, scale, ink, nullptr, &geometric, copy));
  EXPECT_TRUE(both(surface, star, clip, nullptr, ink, &cosmetic, ink, nullptr, copy, FP_ALTERNATEMODE));
  // Neither fill mode is given, so the call must fail and draw nothing; a third PaintPath would
  // break the count below.
  EXPECT_FALSE(fill(surface, star, nullptr, ink, nullptr, copy, 0));
  ASSERT_TRUE(player.SendPage()) << player.Error();
  ASSERT_TRUE(player.EndDoc()) << player.Error();
  pt::DeleteBrush(ink);
  pt::DeleteXform(scale);
  EngDeleteClip(clip);
  EngDeletePath(star);
  EngDeletePath(ellipse);
  EngDeletePath(rectangle);
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  ASSERT_TRUE(job.ok) << job.error;
  const std::vector<std::string> names = Names(job);
  EXPECT_EQ(CountOf(names, "Rectangle"), 1u);
  EXPECT_EQ(CountOf(names, "Ellipse"), 1u);
  EXPECT_EQ(CountOf(names, "PaintPath"), 2u);
  // Both star calls pass the same clip, and one clip operator is expected for the pair.
  EXPECT_EQ(CountOf(names, "SetClipReplace"), 1u);
  // The geometric pen is painted in the scaled matrix, which is put back behind it.
  const auto paint = std::find(names.begin(), names.end(), "PaintPath");
  ASSERT_NE(paint, names.end());
  // Searches backwards from the first PaintPath for the nearest NewPath. path.base() then points
  // just behind that NewPath, so the next check covers what lies between path and paint, and the
  // last one what follows the paint.
  const auto path = std::find(std::make_reverse_iterator(paint), names.rend(), "NewPath");
  ASSERT_NE(path, names.rend());
  EXPECT_NE(std::find(path.base(), paint, "SetPageScale"), paint);
  EXPECT_NE(std::find(paint, names.end(), "SetPageScale"), names.end());
}

}  // namespace
}  // namespace kestgr_test
