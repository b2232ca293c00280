// The path calls as the printer reads them: shapes sent as one operator,
// clips, pens from line attributes, the page matrix around geometric pens,
// the watermark's second pass and the failures of the three bodies.
#include <gtest/gtest.h>

#include <platform/testing_engine.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "drawing_world.h"
#include "job/page_ctm.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "vector/clip_cache.h"
#include "vector/paths.h"
#include "vector_fixture.h"

namespace {

namespace pt = platform::testing;
using vector_fixture::ClosedFigure;
using vector_fixture::Fix;
using NameList = std::vector<std::string>;

// Operators that draw or clip, in the order written; a relative path
// operator counts as its absolute form (the encoder picks the shorter).
NameList DrawingNames(const pclxl::DecodeResult& r) {
  // Set-up operators such as SetPenSource, SetROP or SetPageScale are missing here on purpose. The
  // tests can then compare a whole sequence of shapes and clips without listing pens, brushes and
  // matrices.
  static const std::set<std::string> kDrawing = {"Ellipse",      "Rectangle",     "NewPath",
                                                 "SetCursor",    "LinePath",      "BezierPath",
                                                 "CloseSubPath", "PaintPath",     "SetClipToPage",
                                                 "SetClipRectangle", "SetClipReplace"};
  NameList out;
  for (std::string_view n : r.Names()) {
    std::string name(n);
    // The rename has to come before the lookup, because the relative names are not in kDrawing and
    // would be dropped.
    if (name == "LineRelPath") name = "LinePath";
    if (name == "BezierRelPath") name = "BezierPath";
    if (kDrawing.count(name) != 0) out.push_back(name);
  }
  return out;
}

// Returns left, top, right, bottom. The operator is dereferenced unchecked, and First gives null
// for a missing one, so the caller must expect it to be there.
std::vector<std::int64_t> BoxOf(const pclxl::Operator* op) {
  const pclxl::Value& box = op->At("BoundingBox");
  return {box.Integer(0), box.Integer(1), box.Integer(2), box.Integer(3)};
}

// Without LA_GEOMETRIC the width is read from the integer member of the union, so it is stored in
// elWidth.l. The zeroed rest leaves no style entries, which makes the line solid.
LINEATTRS Cosmetic(LONG width = 1) {
  LINEATTRS line{};
  line.elWidth.l = width;
  return line;
}

// LA_GEOMETRIC makes the float member of the width valid, so elWidth.e is set here, not elWidth.l.
// The calls under test refuse such a line when no transform comes with it.
LINEATTRS Geometric(ULONG join, ULONG cap, FLOAT miter, FLOAT width) {
  LINEATTRS line{};
  line.fl = LA_GEOMETRIC;
  line.iJoin = join;
  line.iEndCap = cap;
  line.eMiterLimit = miter;
  line.elWidth.e = width;
  return line;
}

const XFORML kIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// Drives the path calls on a started document with a logical page, and owns every path, clip and
// transform the tests build until TearDown. Tests alternate a drawing call with Written(), which
// hands back what was added since the previous Written().
class PathDrawTest : public drawing_world::DrawingWorld {
 protected:
  void SetUp() override {
    DrawingWorld::SetUp();
    pdev->jobState.jobFlags |= RJOB_FLAG_LOGICAL_PAGE;
    pdev->documentFlags |= PDEV_DOC_STARTED;
    pdev->heap = HeapCreate(0, 0, 0);
    ASSERT_NE(pdev->heap, nullptr);
    pdev->pageTransform = XL_CreatePageTransform(pdev.get(), 1);
    ASSERT_NE(pdev->pageTransform, nullptr);
    PATH_ResetClipCache(pdev.get());
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    // Counted before the identity transform is built. TearDown deletes that transform before it
    // compares, so both counts cover the same objects.
    objectsAtStart = pt::LiveEngineObjectCount();
    identity = pt::BuildXform(kIdentity);
    // The page clip in force, as after the page's first drawing.
    ASSERT_EQ(PATH_ApplyClip(pdev.get(), nullptr, nullptr), 1);
    // Drops the output of the set-up, so that a test's first Written() holds its own drawing
    // alone.
    Written();
  }

  // The order matters: what the fixture built and the engine go first, then the count is compared,
  // and only then are the clip cache and the page transform taken down.
  void TearDown() override {
    for (PATHOBJ* p : paths) EngDeletePath(p);
    for (CLIPOBJ* c : clips) EngDeleteClip(c);
    for (XFORMOBJ* x : xforms) pt::DeleteXform(x);
    pt::DeleteXform(identity);
    engine.reset();
    // Every clip path fetched was deleted.
    EXPECT_EQ(pt::LiveEngineObjectCount(), objectsAtStart);
    // Reset after the comparison, so an engine object still held at that point shows up as a
    // difference in the count.
    PATH_ResetClipCache(pdev.get());
    XL_FreePageTransform(pdev->pageTransform);
    pdev->pageTransform = nullptr;
    // The page transform is freed before the heap is destroyed, and both pointers are nulled
    // before the base class tears down the record.
    HeapDestroy(pdev->heap);
    pdev->heap = nullptr;
    DrawingWorld::TearDown();
  }

  // The fixture owns the path until TearDown, so a test may pass the result straight into a call
  // and forget it.
  PATHOBJ* Path(const std::vector<pt::PathBatch>& batches, FLONG fl = 0) {
    paths.push_back(pt::BuildPath(batches, fl));
    return paths.back();
  }
  PATHOBJ* Figure(const std::vector<POINTL>& points, FLONG fl = 0) { return Path({ClosedFigure(points)}, fl); }
  // Hands a clip built by the test to the fixture, which deletes it in TearDown; the test must not
  // delete it too.
  CLIPOBJ* Keep(CLIPOBJ* clip) {
    clips.push_back(clip);
    return clip;
  }
  XFORMOBJ* Xform(const XFORML& m) {
    xforms.push_back(pt::BuildXform(m));
    return xforms.back();
  }

  // The mix holds the foreground operation in its low byte and the background operation in the
  // next. R2_COPYPEN is 13, so both together give 0x0D0D.
  BOOL Fill(PATHOBJ* path, CLIPOBJ* clip = nullptr, FLONG options = FP_ALTERNATEMODE) {
    return PATH_FillPath(&surface, path, clip, Solid(0x000000), nullptr, R2_COPYPEN | (R2_COPYPEN << 8), options);
  }
  // The line is taken by value, so each call works on its own copy. A style array is still reached
  // through pstyle and must outlive the call.
  BOOL Stroke(PATHOBJ* path, LINEATTRS line, XFORMOBJ* transform = nullptr, CLIPOBJ* clip = nullptr) {
    return PATH_StrokePath(&surface, path, clip, transform, Solid(0x000000), nullptr, &line,
                           R2_COPYPEN | (R2_COPYPEN << 8));
  }

  // A fresh file under the channel and a printer whose state is unknown.
  void Reopen() {
    // The old channel goes before the new one opens the same file. The record must then point to
    // the new channel, and taken returns to 0 because the file starts again. Marking the state
    // unknown and resetting the clip cache makes the next drawing set up the printer from scratch,
    // so repeated runs are comparable.
    OUT_Destroy(channel);
    channel = OUT_CreateChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(OUT_OpenFile(channel, kDrawingPath, nullptr, 1), 0);
    pdev->outputChannel = channel;
    taken = 0;
    XL_MarkStateUnknown(pdev.get());
    PATH_ResetClipCache(pdev.get());
  }

  // An ellipse as the engine hands it: four Bezier quarters inside the box.
  PATHOBJ* Ellipse(LONG left, LONG top, LONG right, LONG bottom) {
    const LONG cx = (left + right) / 2;
    const LONG cy = (top + bottom) / 2;
    // 0.276 of the full width is about 0.552 of the radius, the usual factor for a quarter circle.
    // For 10 to 110 this gives 27, for 10 to 60 it gives 13, since the integer division drops the
    // fraction.
    const LONG kx = (right - left) * 276 / 1000;  // the quarter's control distance
    const LONG ky = (bottom - top) * 276 / 1000;
    pt::PathBatch batch;
    batch.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE | PD_BEZIERS;
    // One start point and three points for each quarter make 13. With the box 10, 10, 110, 60 the
    // first quarter runs (110,35), (110,48), (87,60), (60,60); the last point repeats the first.
    batch.points = {Fix(right, cy),      Fix(right, cy + ky), Fix(cx + kx, bottom), Fix(cx, bottom),
                    Fix(cx - kx, bottom), Fix(left, cy + ky),  Fix(left, cy),       Fix(left, cy - ky),
                    Fix(cx - kx, top),   Fix(cx, top),        Fix(cx + kx, top),    Fix(right, cy - ky),
                    Fix(right, cy)};
    // PO_ELLIPSE marks the path as an ellipse. The points are still needed, because a styled or
    // geometric stroke is expected to send them as a BezierPath.
    return Path({batch}, PO_ELLIPSE);
  }

  // A general path stroked for a printer whose state is unknown: what it wrote.
  pclxl::DecodeResult StrokeAfresh(const LINEATTRS& line) {
    // Forgetting the printer's state makes the result independent of the pen an earlier case left
    // behind. kDownFirst is used because it goes out as a general path, which gives callers a
    // PaintPath to compare offsets with.
    XL_MarkStateUnknown(pdev.get());
    PATH_ResetClipCache(pdev.get());
    EXPECT_TRUE(Stroke(Figure(kDownFirst), line, identity));
    return Written();
  }

  // The watermark overlay with its screen drawn in a second pass.
  void DrawWatermark() {
    // Nothing is drawn here. The three settings stay in the record, and the drawing calls that
    // follow are expected to paint twice.
    pdev->jobState.watermarkMode = 1;
    pdev->jobSettings.watermarkClipped = 1;
    pdev->jobSettings.watermarkTreatment2 = 1;
  }

  // Zeroed apart from dhpdev, which SetUp points at the record; that is how the path calls find
  // their device.
  SURFOBJ surface{};
  XFORMOBJ* identity = nullptr;
  std::vector<PATHOBJ*> paths;
  std::vector<CLIPOBJ*> clips;
  std::vector<XFORMOBJ*> xforms;
  std::size_t objectsAtStart = 0;

  // Both figures are the same box from 10, 10 to 110, 60. They differ in the first edge,
  // horizontal here and vertical in kDownFirst, and that decides whether a fill goes out as a
  // Rectangle or as a general path.
  const std::vector<POINTL> kAcrossFirst = {{10, 10}, {110, 10}, {110, 60}, {10, 60}};
  const std::vector<POINTL> kDownFirst = {{10, 10}, {10, 60}, {110, 60}, {110, 10}};
};

// The same two shapes are drawn with different pens, transforms and starting edges. Each case
// states the full list of drawing operators, so an extra clip or a second shape fails it as well.
TEST_F(PathDrawTest, ShapesGoOutAsOneOperatorWhereThePenAllows) {
  LINEATTRS styled = Cosmetic();
  FLOAT_LONG style[2];
  style[0].l = 3;
  style[1].l = 1;
  // Two style entries, 3 on and 1 off, make the line dashed. The array lives in the test body, so
  // it outlasts the draws below.
  styled.cstyle = 2;
  styled.pstyle = style;
  const NameList general = {"NewPath", "SetCursor", "LinePath", "CloseSubPath", "PaintPath"};
  const NameList curves = {"NewPath", "SetCursor", "BezierPath", "CloseSubPath", "PaintPath"};
  struct Case {
    const char* what;
    std::function<BOOL()> draw;
    NameList names;
    std::vector<std::int64_t> box;  // of the one shape operator
  };
  // The cases run in order on one printer state. No clip operator is expected in any of them,
  // because SetUp already put the page clip in force.
  const Case cases[] = {
      {"an ellipse filled", [&] { return Fill(Ellipse(10, 10, 110, 60)); }, {"Ellipse"}, {10, 10, 110, 60}},
      {"an ellipse stroked cosmetic", [&] { return Stroke(Ellipse(10, 10, 110, 60), Cosmetic()); }, {"Ellipse"},
       {10, 10, 110, 60}},
      {"an ellipse stroked styled", [&] { return Stroke(Ellipse(10, 10, 110, 60), styled); }, curves, {}},
      {"an ellipse stroked geometric",
       [&] { return Stroke(Ellipse(10, 10, 110, 60), Geometric(JOIN_ROUND, ENDCAP_ROUND, 10, 3), identity); },
       curves, {}},
      {"a rectangle starting across", [&] { return Fill(Figure(kAcrossFirst)); }, {"Rectangle"}, {10, 10, 110, 60}},
      {"a rectangle starting down", [&] { return Fill(Figure(kDownFirst)); }, general, {}},
      {"a rectangle stroked styled", [&] { return Stroke(Figure(kAcrossFirst), styled); }, general, {}},
      {"a rectangle stroked geometric, identity",
       [&] { return Stroke(Figure(kAcrossFirst), Geometric(JOIN_MITER, ENDCAP_BUTT, 10, 3), identity); },
       {"Rectangle"}, {10, 10, 110, 60}},
      {"a rectangle stroked geometric, scaled",
       [&] {
         // Rectangle and pen are those of the case before; the scale of 2 in place of the identity
         // is what turns the single Rectangle into a general path.
         return Stroke(Figure(kAcrossFirst), Geometric(JOIN_MITER, ENDCAP_BUTT, 10, 3),
                       Xform({2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f}));
       },
       general, {}},
      {"two rectangles", [&] { return Fill(Path({ClosedFigure(kAcrossFirst), ClosedFigure(kAcrossFirst)})); },
       {"NewPath", "SetCursor", "LinePath", "CloseSubPath", "SetCursor", "LinePath", "CloseSubPath", "PaintPath"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.draw());
    const pclxl::DecodeResult r = Written();
    EXPECT_EQ(DrawingNames(r), c.names);
    // Cases with a box name exactly one operator, so names[0] is the shape to measure.
    if (!c.box.empty()) {
      EXPECT_EQ(BoxOf(r.First(c.names[0])), c.box);
    }
  }
}

TEST_F(PathDrawTest, OnlyTheSidePaintedIsSet) {
  ASSERT_TRUE(Fill(Figure(kAcrossFirst)));
  pclxl::DecodeResult r = Written();
  // A fill has no outline, so the pen source is written as a null pen.
  EXPECT_EQ(r.First("SetPenSource")->At("NullPen").Integer(), 0);
  // Offsets are positions in the stream: the fill mode has to reach the printer before the shape
  // that uses it.
  EXPECT_LT(r.First("SetFillMode")->offset, r.First("Rectangle")->offset);
  ASSERT_TRUE(Stroke(Ellipse(10, 10, 110, 60), Cosmetic()));
  r = Written();
  // The reverse of the fill: the brush is null, and the fill mode, which a stroke does not use, is
  // not written.
  EXPECT_EQ(r.First("SetBrushSource")->At("NullBrush").Integer(), 0);
  EXPECT_EQ(r.First("SetFillMode"), nullptr);
  LINEATTRS line = Cosmetic();
  ASSERT_TRUE(PATH_StrokeAndFillPath(&surface, Figure(kDownFirst), nullptr, nullptr, Solid(0x0000FF), &line,
                                     Solid(0x00FF00), nullptr, R2_COPYPEN | (R2_COPYPEN << 8), FP_WINDINGMODE));
  r = Written();
  EXPECT_NE(r.First("SetPenSource"), nullptr);
  EXPECT_NE(r.First("SetBrushSource"), nullptr);
  // A real brush carries no NullBrush attribute. Pen and brush are both set before one PaintPath,
  // which paints the two sides together.
  EXPECT_EQ(r.First("SetBrushSource")->Find("NullBrush"), nullptr);
  // FP_WINDINGMODE arrives as 0, the non-zero winding value of PCL XL.
  EXPECT_EQ(r.First("SetFillMode")->At("FillMode").Integer(), 0);
  EXPECT_EQ(r.All("PaintPath").size(), 1u);
}

TEST_F(PathDrawTest, AStrokedPointIsARoundDot) {
  // A closed figure of four equal points has no extent, so whatever is seen on paper comes from
  // the pen's width alone.
  const std::vector<POINTL> point(4, POINTL{50, 70});
  ASSERT_TRUE(Stroke(Figure(point), Geometric(JOIN_MITER, ENDCAP_BUTT, 10, 4), identity));
  const pclxl::DecodeResult r = Written();
  // The pen asks for a miter join, which would be written as 0; for a point the round join, 1, is
  // expected instead.
  EXPECT_EQ(r.First("SetLineJoin")->At("LineJoinStyle").Integer(), 1);
  EXPECT_EQ(DrawingNames(r), NameList{"Rectangle"});
  EXPECT_EQ(BoxOf(r.First("Rectangle")), (std::vector<std::int64_t>{50, 70, 50, 70}));
}

TEST_F(PathDrawTest, ClipsFollowTheCacheAndRectanglesAreCutToARectangularClip) {
  // The steps below share one printer state and depend on their order, since each expected list
  // reflects the clip the step before left in force.
  CLIPOBJ* rect = Keep(pt::BuildRectClip({50, 20, 200, 40}));
  // Partly outside: no clip, the rectangle cut.
  ASSERT_TRUE(Fill(Figure(kAcrossFirst), rect));
  pclxl::DecodeResult r = Written();
  EXPECT_EQ(DrawingNames(r), NameList{"Rectangle"});
  // The intersection of 10, 10, 110, 60 with the clip 50, 20, 200, 40: the larger left and top, 50
  // and 20, and the smaller right and bottom, 110 and 40.
  EXPECT_EQ(BoxOf(r.First("Rectangle")), (std::vector<std::int64_t>{50, 20, 110, 40}));
  // Wholly outside: a rectangle of nothing.
  ASSERT_TRUE(Fill(Figure({{300, 300}, {400, 300}, {400, 400}, {300, 400}}), rect));
  r = Written();
  // The figure starts at 300 and the clip ends at 200, so nothing is left. The call still succeeds
  // and still writes one Rectangle, with an empty box.
  EXPECT_EQ(BoxOf(r.First("Rectangle")), (std::vector<std::int64_t>{0, 0, 0, 0}));
  // A general path under the same clip is clipped by the printer.
  ASSERT_TRUE(Fill(Figure(kDownFirst), rect));
  EXPECT_EQ(DrawingNames(Written()), (NameList{"SetClipRectangle", "NewPath", "SetCursor", "LinePath",
                                               "CloseSubPath", "PaintPath"}));
  // Inside the clip: the clip is not needed.
  ASSERT_TRUE(Fill(Figure({{60, 25}, {70, 25}, {70, 30}, {60, 30}}), rect));
  // The figure from 60, 25 to 70, 30 lies within the clip. SetClipToPage appears because the
  // general path before it left a SetClipRectangle in force, which has to be lifted.
  EXPECT_EQ(DrawingNames(Written()), (NameList{"SetClipToPage", "Rectangle"}));
  // A complex clip: written once for two fills, again after another.
  CLIPOBJ* triangle = Keep(pt::BuildPathClip({ClosedFigure({{0, 0}, {300, 0}, {150, 200}})}, {{0, 0, 300, 200}}));
  CLIPOBJ* square = Keep(pt::BuildPathClip({ClosedFigure({{5, 5}, {90, 5}, {90, 90}, {5, 90}})}, {{5, 5, 90, 90}}));
  ASSERT_TRUE(Fill(Figure(kDownFirst), triangle));
  EXPECT_EQ(Written().All("SetClipReplace").size(), 1u);
  ASSERT_TRUE(Fill(Figure(kDownFirst), triangle));
  // The triangle is still the clip in force, so the second fill goes without sending it again.
  EXPECT_EQ(Written().All("SetClipReplace").size(), 0u);
  ASSERT_TRUE(Fill(Figure(kDownFirst), square));
  const NameList third = DrawingNames(Written());
  ASSERT_GE(third.size(), 2u);
  // Going from one complex clip to another returns to the page clip first. The path operators that
  // describe the new clip are left open here; only the start and the number of replacements are
  // checked.
  EXPECT_EQ(third.front(), "SetClipToPage");
  EXPECT_EQ(std::count(third.begin(), third.end(), "SetClipReplace"), 1);
  // Overlay drawing that ignores the application's clip sets none.
  pdev->jobState.annotationMode = 1;
  // The square is still in force from the step before. Neither the clip passed in nor a return to
  // the page is expected in the output.
  ASSERT_TRUE(Fill(Figure(kDownFirst), rect));
  EXPECT_EQ(DrawingNames(Written()), (NameList{"NewPath", "SetCursor", "LinePath", "CloseSubPath", "PaintPath"}));
}

TEST_F(PathDrawTest, PensFromLineAttributes) {
  struct Case {
    const char* what;
    LINEATTRS line;
    std::int64_t join;  // -1: not written
    std::int64_t cap;
    std::int64_t miter;
    std::int64_t width;
  };
  // A width loses its fraction, 5.9 to 5. A miter limit is at least 1, so 0.5 becomes 1, and 2.6
  // becomes 3. The cosmetic line sends its width but no join, cap or miter limit.
  const Case cases[] = {
      {"bevel, round cap", Geometric(JOIN_BEVEL, ENDCAP_ROUND, 4.0f, 5.9f), 2, 1, 4, 5},
      {"miter, square cap, miter below 1", Geometric(JOIN_MITER, ENDCAP_SQUARE, 0.5f, 2.0f), 0, 2, 1, 2},
      {"round, butt cap, a miter of 2.6", Geometric(JOIN_ROUND, ENDCAP_BUTT, 2.6f, 1.0f), 1, 0, 3, 1},
      {"cosmetic", Cosmetic(3), -1, -1, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pclxl::DecodeResult r = StrokeAfresh(c.line);
    // A missing operator reads as -1, the value the table uses for one that must not be written.
    const auto valueOf = [&](const char* op, const char* attribute) -> std::int64_t {
      const pclxl::Operator* o = r.First(op);
      return o == nullptr ? -1 : o->At(attribute).Integer();
    };
    EXPECT_EQ(valueOf("SetLineJoin", "LineJoinStyle"), c.join);
    EXPECT_EQ(valueOf("SetLineCap", "LineCapStyle"), c.cap);
    EXPECT_EQ(valueOf("SetMiterLimit", "MiterLength"), c.miter);
    if (c.miter >= 0) {
      // The limit is a float in LINEATTRS but must go out as an integer. The guard keeps the
      // cosmetic case, which has no such operator, away from the null pointer.
      EXPECT_FALSE(r.First("SetMiterLimit")->At("MiterLength").IsReal());
    }
    EXPECT_EQ(valueOf("SetPenWidth", "PenWidth"), c.width);
    // The dash is written for solid lines too, so a dash from an earlier pen cannot carry over.
    EXPECT_NE(r.First("SetLineDash"), nullptr);
    EXPECT_LT(r.First("SetPenWidth")->offset, r.First("PaintPath")->offset);
  }
}

TEST_F(PathDrawTest, DashesInDeviceUnits) {
  FLOAT_LONG ints[2];
  ints[0].l = 3;
  ints[1].l = 1;
  FLOAT_LONG floats[3];
  floats[0].e = 10.7f;
  floats[1].e = 4.2f;
  floats[2].e = 2.0f;
  struct Case {
    const char* what;
    LINEATTRS line;
    std::vector<std::int64_t> dash;  // empty: solid
    std::int64_t offset;
  };
  // The flags are added with OR, so a geometric line keeps LA_GEOMETRIC. The state is stored as an
  // integer, which suits cosmetic lines.
  const auto styled = [](LINEATTRS line, ULONG count, FLOAT_LONG* style, FLONG fl, LONG state) {
    line.cstyle = count;
    line.pstyle = style;
    line.fl |= fl;
    line.elStyleState.l = state;
    return line;
  };
  LINEATTRS geometricStyled = styled(Geometric(JOIN_ROUND, ENDCAP_ROUND, 10, 1), 3, floats, LA_STARTGAP, 0);
  // A geometric line reads its state as a float from the same union, so the 0 stored by styled is
  // overwritten here.
  geometricStyled.elStyleState.e = 1.5f;
  // A cosmetic unit is 24 device units here, so 3, 1 gives 72, 24. For a starting gap the last
  // entry moves to the front and the offset skips it: 24, 72 from 24 begins in the gap. State 2
  // adds 48, giving 72. The geometric floats 10.7, 4.2, 2.0 become 2, 10, 4, and the offset 2.0 +
  // 1.5 is cut to 3.
  const Case cases[] = {
      {"cosmetic 3, 1 at 600 dpi", styled(Cosmetic(), 2, ints, 0, 0), {72, 24}, 0},
      {"cosmetic with a starting gap", styled(Cosmetic(), 2, ints, LA_STARTGAP, 0), {24, 72}, 24},
      {"cosmetic, state 2, starting gap", styled(Cosmetic(), 2, ints, LA_STARTGAP, 2), {24, 72}, 72},
      {"alternate", styled(Cosmetic(), 0, nullptr, LA_ALTERNATE, 0), {1, 1}, 0},
      {"geometric floats, scale 1, gap first", geometricStyled, {2, 10, 4}, 3},
      {"a count without entries", styled(Cosmetic(), 2, nullptr, 0, 0), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pclxl::DecodeResult r = StrokeAfresh(c.line);
    const pclxl::Operator* dash = r.First("SetLineDash");
    ASSERT_NE(dash, nullptr);
    if (c.dash.empty()) {
      // A null style pointer counts as solid whatever cstyle says. There is no dash array to read
      // in that case.
      EXPECT_TRUE(dash->Has("SolidLine"));
      continue;
    }
    const pclxl::Value& entries = dash->At("LineDashStyle");
    std::vector<std::int64_t> got;
    for (std::size_t i = 0; i < entries.Count(); ++i) got.push_back(entries.Integer(i));
    EXPECT_EQ(got, c.dash);
    // An offset of 0 may be left out of the operator, so a missing DashOffset counts as 0.
    EXPECT_EQ(dash->Has("DashOffset") ? dash->At("DashOffset").Integer() : 0, c.offset);
  }
}

TEST_F(PathDrawTest, AGeometricPenUnderAScaleDrawsInTheScaledPageMatrix) {
  // Offsets of 10 and 20 that differ from the pen transform's 5 and 7 show in the origin whether
  // the two were mixed.
  const FLOAT page[6] = {1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 20.0f};
  ASSERT_EQ(RJOB_SetPageCtmNow(pdev.get(), page), 0);
  // Discards what setting the matrix wrote, so that the scales counted below belong to the stroke.
  Written();
  // Under GX_SCALE only the two scales count; the offsets stay out.
  XFORMOBJ* scale = Xform({2.0f, 0.0f, 0.0f, 3.0f, 5.0f, 7.0f});
  ASSERT_TRUE(Stroke(Figure(kDownFirst), Geometric(JOIN_ROUND, ENDCAP_ROUND, 10, 2), scale));
  const pclxl::DecodeResult r = Written();
  const std::vector<const pclxl::Operator*> scales = r.All("SetPageScale");
  const std::vector<const pclxl::Operator*> origins = r.All("SetPageOrigin");
  const pclxl::Operator* paint = r.First("PaintPath");
  ASSERT_EQ(scales.size(), 2u);
  ASSERT_NE(paint, nullptr);
  // The first scale, 2 by 3, is in force while the path is painted; the second, after the paint,
  // puts the page's own scale of 1 back.
  EXPECT_LT(scales[0]->offset, paint->offset);
  EXPECT_GT(scales[1]->offset, paint->offset);
  EXPECT_DOUBLE_EQ(scales[0]->At("PageScale").Number(0), 2.0);
  EXPECT_DOUBLE_EQ(scales[0]->At("PageScale").Number(1), 3.0);
  EXPECT_DOUBLE_EQ(scales[1]->At("PageScale").Number(0), 1.0);
  ASSERT_FALSE(origins.empty());
  EXPECT_EQ(origins[0]->At("PageOrigin").Integer(0), 10);
  EXPECT_EQ(origins[0]->At("PageOrigin").Integer(1), 20);
  FLOAT now[6];
  XL_GetPageCtm(pdev->pageTransform, now);
  // The stored matrix must equal the original exactly as well, since later drawings start from it
  // and not from what the printer was sent.
  EXPECT_TRUE(std::equal(now, now + 6, page));
  // A cosmetic pen leaves the matrix alone.
  ASSERT_TRUE(Stroke(Figure(kDownFirst), Cosmetic(), scale));
  // The same scaling transform is passed, so the kind of pen alone makes the difference.
  EXPECT_TRUE(Written().All("SetPageScale").empty());
}

TEST_F(PathDrawTest, AWatermarkOverlayPaintsEachShapeTwice) {
  DrawWatermark();
  ASSERT_TRUE(Fill(Figure(kAcrossFirst)));
  pclxl::DecodeResult r = Written();
  EXPECT_EQ(r.All("Rectangle").size(), 2u);
  // The screen's two passes: SetROP 0xA0 before the first, 0xFA before the second.
  std::vector<std::int64_t> rops;
  // The search shows that both values were written, but not in which order.
  for (const pclxl::Operator* op : r.All("SetROP")) rops.push_back(op->At("ROP3").Integer());
  EXPECT_NE(std::find(rops.begin(), rops.end(), 0xA0), rops.end());
  EXPECT_NE(std::find(rops.begin(), rops.end(), 0xFA), rops.end());
  ASSERT_TRUE(Fill(Ellipse(10, 10, 110, 60)));
  EXPECT_EQ(Written().All("Ellipse").size(), 2u);
  ASSERT_TRUE(Stroke(Figure(kDownFirst), Cosmetic()));
  r = Written();
  EXPECT_EQ(r.All("PaintPath").size(), 2u);
  // The path is built anew for the second pass, so NewPath is counted along with PaintPath.
  EXPECT_EQ(r.All("NewPath").size(), 2u);
}

TEST_F(PathDrawTest, RefusedCalls) {
  LINEATTRS cosmetic = Cosmetic();
  LINEATTRS geometric = Geometric(JOIN_ROUND, ENDCAP_ROUND, 10, 2);
  PATHOBJ* path = Figure(kDownFirst);
  pt::PathBatch curves;
  curves.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS;
  // The first point starts the figure and four remain. Bezier points come in threes, so four
  // cannot be divided into curves.
  curves.points = {Fix(0, 0), Fix(10, 0), Fix(20, 10), Fix(30, 10), Fix(40, 0)};
  PATHOBJ* fourCurvePoints = Path({curves});
  // Its dhpdev stays null, so there is no device record to be found behind it.
  SURFOBJ other{};
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;  // 0: not checked
  };
  // The fill options accept 1 for alternate and 2 for winding; 0 and 3 stand for neither of them.
  const Case cases[] = {
      {"fill options 0", [&] { return Fill(path, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {"fill options 3", [&] { return Fill(path, nullptr, 3); }, ERROR_INVALID_PARAMETER},
      {"a Bezier batch of 4 remaining points", [&] { return Fill(fourCurvePoints); }, ERROR_INVALID_PARAMETER},
      {"a geometric line without transform", [&] { return Stroke(path, geometric, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"stroke and fill, geometric without transform",
       [&] {
         return PATH_StrokeAndFillPath(&surface, path, nullptr, nullptr, nullptr, &geometric, nullptr, nullptr,
                                       R2_COPYPEN, FP_ALTERNATEMODE);
       },
       ERROR_INVALID_PARAMETER},
      {"no line attributes",
       [&] { return PATH_StrokePath(&surface, path, nullptr, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN); },
       ERROR_INVALID_PARAMETER},
      {"no path", [&] { return PATH_FillPath(&surface, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN, 1); },
       ERROR_INVALID_PARAMETER},
      {"no surface", [&] { return PATH_StrokePath(nullptr, path, nullptr, nullptr, nullptr, nullptr, &cosmetic, 0); },
       ERROR_INVALID_PARAMETER},
      {"a surface without a valid record",
       [&] { return PATH_FillPath(&other, path, nullptr, nullptr, nullptr, R2_COPYPEN, FP_ALTERNATEMODE); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first, so an error code left by the case before cannot satisfy this one.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Empties the output, so that the last check covers just the two draws after the failed page
  // start.
  Written();
  // After a failed page start nothing more is drawn.
  pdev->documentFlags |= PDEV_DOC_FAILED;
  EXPECT_FALSE(Fill(path));
  EXPECT_FALSE(Stroke(path, cosmetic));
  // All names are tested, not just the drawing ones: not even a pen or brush may be written.
  EXPECT_TRUE(Written().Names().empty());
}

TEST_F(PathDrawTest, ASinkFailingAtAnyByteFailsTheCallAndKeepsWhatWasWritten) {
  LINEATTRS line = Geometric(JOIN_MITER, ENDCAP_SQUARE, 4, 3);
  // A figure with crossing edges that cannot pass for a rectangle, so the first two drawings take
  // the general path.
  const std::vector<POINTL> star = {{10, 10}, {300, 40}, {20, 200}, {200, 5}, {280, 260}};
  // Each call builds a fresh path, which the fixture keeps until TearDown, so the many rounds
  // below add up in its list.
  const auto draw = [&](int which) -> BOOL {
    switch (which) {
      case 0:
        return Fill(Figure(star));
      case 1:
        return Stroke(Figure(star), line, identity);
      default:
        return PATH_StrokeAndFillPath(&surface, Figure(kAcrossFirst), nullptr, identity, Solid(0x102030), &line,
                                      Solid(0x405060), nullptr, R2_COPYPEN, FP_WINDINGMODE);
    }
  };
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // The first drawing settles the page's colour detection; the second is measured.
    Reopen();
    ASSERT_TRUE(draw(which));
    Reopen();
    ASSERT_TRUE(draw(which));
    ASSERT_EQ(OUT_Flush(channel), 0);
    // The length of a complete drawing bounds the loop. With n below it, the drawing cannot fit
    // into the n bytes left free.
    const std::size_t length = ReadHostFile(kDrawingPath).size();
    ASSERT_GT(length, 0u);
    // For n = 5 the filler is 2043 bytes and the file may hold no more than that. The subtraction
    // from 2048 is unsigned, so the drawings must stay within 2048 bytes.
    for (std::size_t n = 0; n < length; n += 5) {
      SCOPED_TRACE(n);
      Reopen();
      // The channel's buffer full but for n bytes, and room for nothing more.
      const std::vector<BYTE> filler(2048 - n, 0x20);
      ASSERT_EQ(OUT_Write(channel, static_cast<DWORD>(filler.size()), filler.data()),
                static_cast<INT>(filler.size()));
      // Set after the filler was accepted, so the drawing is what meets the limit.
      pt::SetFreeSpaceCap(filler.size());
      EXPECT_FALSE(draw(which));
      // Lifted before the next Reopen, which has to write to the same file again.
      pt::ClearFreeSpaceCap();
      // What was written before the failing byte reached the file.
      EXPECT_EQ(ReadHostFile(kDrawingPath).size(), filler.size());
    }
  }
}

}  // namespace
