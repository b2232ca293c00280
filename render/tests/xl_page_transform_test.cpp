// Fitting 32-bit device coordinates into PCL XL points, packing point runs,
// and the page matrix written through the page-transform context.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "xl_fixture.h"

namespace {

using XlPageTransformTest = XlStreamTest;
using Lines = std::vector<std::string>;

// "Name Attr=type(v,...)" for each operator, reals to four significant digits.
Lines Describe(const pclxl::DecodeResult& decoded) {
  // An operator's data block is left out of the text, so tests that care about point bytes compare
  // operators[i].data on their own.
  Lines lines;
  for (const pclxl::Operator& op : decoded.operators) {
    std::string line(op.name);
    for (const pclxl::Attribute& a : op.attributes) {
      line += " " + std::string(a.name) + "=" + a.value.TypeName() + "(";
      for (std::size_t i = 0; i < a.value.Count(); ++i) {
        // The longest 64-bit decimal, with its sign and terminator, takes 21 characters, so 32
        // cannot truncate a number.
        char number[32];
        if (a.value.IsReal()) {
          // %.4g drops trailing zeros and rounds: a scale of 4.0 reads as "4" and one of 0.98995
          // as "0.9899". Expected strings must use that form.
          std::snprintf(number, sizeof number, "%.4g", a.value.Number(i));
        } else {
          std::snprintf(number, sizeof number, "%lld", static_cast<long long>(a.value.Integer(i)));
        }
        line += (i == 0 ? "" : ",") + std::string(number);
      }
      line += ")";
    }
    lines.push_back(line);
  }
  return lines;
}

// The point moves to the page origin and is drawn there as (0,0), then the origin goes back. A
// sint16 step reaches 32,767 upward but 32,768 downward, so the two ways split differently: 32767
// + 7233 out, -32768 - 7232 back, both 40,000 in total. The whole y offset goes in the first step.
TEST_F(XlPageTransformTest, ACursorFarOutMovesThePageOriginInStepsAndBack) {
  ASSERT_EQ(XL_SetCursor(pdev(), {40000, 10}), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,10)",
                                         "SetPageOrigin PageOrigin=sint16_xy(7233,0)",
                                         "SetCursor Point=ubyte_xy(0,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,-10)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-7232,0)",
                                     }));
  // Both values fit 16 bits, so no origin step is written. 300 rules out the byte types and -2 the
  // unsigned ones, which leaves sint16.
  ASSERT_EQ(XL_LinePathTo(pdev(), {300, -2}), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{"LinePath EndPoint=sint16_xy(300,-2)"}));
}

// The origin goes to the centre (100000,50), and the scale of 4 brings the half width of 100,000
// down to 25,000. The half height of 50 becomes 12.5 and is cut to 12 on both sides. Afterwards
// the inverse scale 0.25 has to go out before the origin steps back, because the way out set the
// origin first and the scale second.
TEST_F(XlPageTransformTest, AWideRectangleIsScaledDownAroundItsCentre) {
  ASSERT_EQ(XL_Rectangle(pdev(), 0, 0, 200000, 100), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,50)",
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(1699,0)",
                                         "SetPageScale PageScale=real32_xy(4,4)",
                                         "Rectangle BoundingBox=sint16_box(-25000,-12,25000,12)",
                                         "SetPageScale PageScale=real32_xy(0.25,0.25)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,-50)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-1696,0)",
                                     }));
  // The earlier shift must leave nothing behind: a small box directly after it goes out unshifted,
  // and 255 is still within ubyte.
  ASSERT_EQ(XL_Ellipse(pdev(), 0, 0, 255, 255), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{"Ellipse BoundingBox=ubyte_box(0,0,255,255)"}));
}

// When all points fit sint16 nothing moves. Otherwise the origin becomes the middle of the
// bounding box, rounded up, and each offset from it is divided by the scale and cut toward zero.
// For the 131,071 wide box the middle is 65,536, so the ends become -65536/2 = -32768 and 65535/2
// = 32767.
TEST(XlNarrowing, FitsEveryBoundingBoxInto16Bits) {
  struct Case {
    const char* what;
    std::vector<POINTL> points;
    LONG originX, originY;
    // One factor serves both axes, set by the longer side. The expected values agree with the
    // extent divided by 65,536, rounded down, plus one: 200,000 gives 4, 140,000 gives 3, 131,071
    // gives 2 and the full 32-bit extent gives 65,536.
    FLOAT scale;
    std::vector<POINTL> narrowed;
  } const cases[] = {
      {"inside", {{-32768, 32767}, {5, 5}}, 0, 0, 1.0f, {{-32768, 32767}, {5, 5}}},
      {"one far point", {{40000, 10}}, 40000, 10, 1.0f, {{0, 0}}},
      {"wide box", {{0, 0}, {200000, 100}}, 100000, 50, 4.0f, {{-25000, -12}, {25000, 12}}},
      {"tall box", {{0, 0}, {10, 140000}}, 5, 70000, 3.0f, {{-1, -23333}, {1, 23333}}},
      // Widths whose truncated middle would put the top point on 32,768.
      {"65,535 wide", {{0, 0}, {65535, 0}}, 32768, 0, 1.0f, {{-32768, 0}, {32767, 0}}},
      {"131,071 wide", {{0, 0}, {131071, 0}}, 65536, 0, 2.0f, {{-32768, 0}, {32767, 0}}},
      {"whole 32-bit range",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
       0,
       0,
       65536.0f,
       {{-32768, -32768}, {32767, 32767}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // XL_NarrowPoints rewrites the array in place, so it gets a copy and the case table stays
    // const.
    std::vector<POINTL> points = c.points;
    XlPointShift shift;
    // The device argument is null: the shift is only worked out and returned here, and writing it
    // to the stream is a separate step.
    EXPECT_EQ(XL_NarrowPoints(nullptr, static_cast<DWORD>(points.size()), points.data(), &shift), 0);
    EXPECT_EQ(shift.originX, c.originX);
    EXPECT_EQ(shift.originY, c.originY);
    EXPECT_EQ(shift.angle, 0);
    EXPECT_EQ(shift.scaleX, c.scale);
    EXPECT_EQ(shift.scaleY, c.scale);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, c.narrowed[i].x) << i;
      EXPECT_EQ(points[i].y, c.narrowed[i].y) << i;
    }
  }
}

// A coordinate maps to the set of types that can hold it, and the type is then chosen from such a
// set. 128 loses only the signed byte, -1 loses both unsigned types, and 65,536 and -32,769 fit
// nothing and give an empty set.
TEST(XlNarrowing, ClassifiesCoordinatesAndChoosesTheNarrowestType) {
  struct Case {
    // 64 bits wide, because the difference of two 32-bit coordinates can need 33 bits; a narrower
    // parameter would turn 4,294,967,295 into -1, which fits a signed byte.
    LONGLONG value;
    DWORD set;
  } const cases[] = {
      {0, XL_FITS_ANY},
      {127, XL_FITS_ANY},
      {128, XL_FITS_UBYTE | XL_FITS_UINT16 | XL_FITS_SINT16},
      {255, XL_FITS_UBYTE | XL_FITS_UINT16 | XL_FITS_SINT16},
      {256, XL_FITS_UINT16 | XL_FITS_SINT16},
      {-1, XL_FITS_SBYTE | XL_FITS_SINT16},
      {-128, XL_FITS_SBYTE | XL_FITS_SINT16},
      {-129, XL_FITS_SINT16},
      {32768, XL_FITS_UINT16},
      {65535, XL_FITS_UINT16},
      {65536, 0},
      {-32769, 0},
      {4294967295LL, 0},  // a difference that wraps to -1 in 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XL_ClassifyCoordinate(c.value), c.set) << c.value;
  }
  // Bytes are preferred to words, and the signed form to the unsigned one when both fit. The size
  // counts a whole point, x and y together, hence 2 for byte types and 4 for 16-bit types.
  struct TypeCase {
    DWORD set;
    BYTE type;
    DWORD bytes;
  } const types[] = {
      {XL_FITS_ANY, XL_POINT_SBYTE, 2},
      {XL_FITS_UBYTE | XL_FITS_UINT16, XL_POINT_UBYTE, 2},
      {XL_FITS_UINT16 | XL_FITS_SINT16, XL_POINT_SINT16, 4},
      {XL_FITS_UINT16, XL_POINT_UINT16, 4},
      {0, XL_POINT_NONE, 0},
  };
  for (const TypeCase& t : types) {
    // 99 is no expected size, so the 0 for an empty set proves that the function stores a size
    // even when no type fits.
    DWORD bytes = 99;
    EXPECT_EQ(XL_ChoosePointType(t.set, &bytes), t.type) << t.set;
    EXPECT_EQ(bytes, t.bytes) << t.set;
  }
}

// The input counts sixteenths of a device unit. Rounding down keeps the grid even across zero: -1
// becomes -1 and -17 becomes -2, where cutting toward zero would give 0 and -1. The largest
// positive value must come through without overflow.
TEST(XlNarrowing, FixPointsRoundTowardMinusInfinity) {
  const POINTL fix[] = {{16, -1}, {31, -17}, {-16, 0x7FFFFFFF}};
  POINTL device[3];
  XL_FixToDevicePoints(device, fix, 3);
  EXPECT_EQ(device[0].x, 1);
  EXPECT_EQ(device[0].y, -1);
  EXPECT_EQ(device[1].x, 1);
  EXPECT_EQ(device[1].y, -2);
  EXPECT_EQ(device[2].x, -1);
  EXPECT_EQ(device[2].y, 0x7FFFFFF);
}

// Each delta is taken from the point before it, and the first from the current point: (10,-10),
// then (90,60), then (-100,-50). All fit a signed byte although the absolute points need more than
// 16 bits, so no origin step is written.
TEST_F(XlPageTransformTest, ClosePointsFarFromZeroGoRelativeAsSignedBytes) {
  const POINTL points[] = {{1000010, 999990}, {1000100, 1000050}, {1000000, 1000000}};
  POINTL current{1000000, 1000000};
  ASSERT_EQ(XL_LinePath(pdev(), 3, points, &current), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  // In PointType=ubyte(1) the ubyte is the type of the attribute itself; the 1 inside it selects
  // signed bytes for the point data, and a 0 selects unsigned bytes.
  EXPECT_EQ(Describe(decoded), (Lines{"LineRelPath NumberOfPoints=uint16(3) PointType=ubyte(1)"}));
  EXPECT_EQ(decoded.operators[0].data,
            (Bytes{10, static_cast<BYTE>(-10), 90, 60, static_cast<BYTE>(-100), static_cast<BYTE>(-50)}));
  EXPECT_EQ(current.x, 1000000);
  EXPECT_EQ(current.y, 1000000);
}

// Relative form would take 4 bytes for each point here, 12 in all, against 6 for absolute ubyte
// points. Where both forms cost the same, relative is used, as the first curve of the far Bezier
// test shows.
TEST_F(XlPageTransformTest, AbsoluteWinsOnlyWhenItIsShorter) {
  // Deltas of 200 need sint16, the points themselves fit ubyte.
  const POINTL points[] = {{200, 0}, {0, 200}, {200, 200}};
  POINTL current{0, 0};
  ASSERT_EQ(XL_LinePath(pdev(), 3, points, &current), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  EXPECT_EQ(Describe(decoded), (Lines{"LinePath NumberOfPoints=uint16(3) PointType=ubyte(0)"}));
  EXPECT_EQ(decoded.operators[0].data, (Bytes{200, 0, 0, 200, 200, 200}));
  // Points 40,000 apart below zero fit no form: each is written around its
  // own page origin.
  const POINTL far[] = {{-40000, 0}, {-80000, 0}};
  // Starting again from zero makes the first delta -40,000, which is outside sint16 just like the
  // point itself.
  current = {0, 0};
  ASSERT_EQ(XL_LinePath(pdev(), 2, far, &current), 0);
  const Lines lines = Describe(TakeDecoded());
  // Once the origin sits on a lone point, that point is (0,0), which explains the signed-byte type
  // for coordinates this large.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LinePath NumberOfPoints=uint16(1) PointType=ubyte(1)"),
            2);
  // -40,000 takes two origin steps each way, -80,000 three.
  EXPECT_EQ(lines.size(), 2u + 2u * 2u + 3u * 2u);
  // The current point is reported in the caller's coordinates, not relative to the temporary page
  // origin.
  EXPECT_EQ(current.x, -80000);
}

// The point count is a uint16 attribute, so one operator carries at most 65,535 points and the
// other 4,465 need a second. Jumps of 200 do not fit a signed byte, while the points themselves
// fit ubyte at 2 bytes each: 131,070 and 8,930 bytes of data.
TEST_F(XlPageTransformTest, SeventyThousandPointsTakeTwoOperators) {
  std::vector<POINTL> points(70000);
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = (i % 2 == 0) ? POINTL{0, 0} : POINTL{200, 200};
  }
  ASSERT_EQ(XL_LinePath(pdev(), static_cast<DWORD>(points.size()), points.data(), nullptr), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  EXPECT_EQ(Describe(decoded), (Lines{"LinePath NumberOfPoints=uint16(65535) PointType=ubyte(0)",
                                      "LinePath NumberOfPoints=uint16(4465) PointType=ubyte(0)"}));
  ASSERT_EQ(decoded.operators.size(), 2u);
  // A data length above 255 does not fit the one-byte length form, so the long form has to be
  // used.
  EXPECT_TRUE(decoded.operators[0].longDataLength);
  EXPECT_EQ(decoded.operators[0].data.size(), 131070u);
  EXPECT_EQ(decoded.operators[1].data.size(), 8930u);
}

// The first curve fits as it is. The jump to 90,000 does not, so the origin moves to (90001,2),
// the middle of the second curve alone. The third curve still fits signed bytes around that
// origin, with offsets up to 4, so both share one operator and the origin moves out and back only
// once.
TEST_F(XlPageTransformTest, ABezierRunFarOutIsReShiftedAndTheShiftIsKept) {
  const POINTL points[] = {{1, 1},     {2, 2},     {3, 3},     {90000, 1}, {90001, 2},
                           {90002, 3}, {90003, 4}, {90004, 5}, {90005, 6}};
  POINTL current{0, 0};
  ASSERT_EQ(XL_BezierPath(pdev(), 9, points, &current), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{
                                         "BezierRelPath NumberOfPoints=uint16(3) PointType=ubyte(1)",
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,2)",
                                         "SetPageOrigin PageOrigin=sint16_xy(32767,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(24467,0)",
                                         "BezierPath NumberOfPoints=uint16(6) PointType=ubyte(1)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,-2)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-32768,0)",
                                         "SetPageOrigin PageOrigin=sint16_xy(-24465,0)",
                                     }));
  EXPECT_EQ(current.x, 90005);
  EXPECT_EQ(current.y, 6);
}

// Bezier points are used up in threes, since each curve takes two control points and an end point.
// Five points make one curve and a remainder of two, which fails the call after the curve has been
// written.
TEST_F(XlPageTransformTest, ABezierRunThatFailsTwiceFails) {
  const POINTL points[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  POINTL current{0, 0};
  EXPECT_EQ(XL_BezierPath(pdev(), 5, points, &current), -1);
  // The whole curve went out; the two points that end no curve did not.
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{"BezierRelPath NumberOfPoints=uint16(3) PointType=ubyte(1)"}));
  // The current point follows what was really written: it stands at the end of the first curve,
  // not at the last point passed in.
  EXPECT_EQ(current.x, 3);
  EXPECT_EQ(XL_BezierPath(pdev(), 2, points, nullptr), -1);
  EXPECT_TRUE(Take().empty());
}

// Each path call meets a refused first GlobalAlloc and must answer -1 before any byte reaches the
// stream. The failure is armed anew for the second call.
TEST_F(XlPageTransformTest, AnAllocationFailureFailsThePath) {
  const POINTL points[] = {{1, 1}, {2, 2}, {3, 3}};
  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(XL_LinePath(pdev(), 3, points, nullptr), -1);
  platform::testing::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(XL_BezierPath(pdev(), 3, points, nullptr), -1);
  platform::testing::ClearFailures();
  EXPECT_TRUE(Take().empty());
}

// A zero move still writes its operator, which is why the page matrices below contain PageOrigin
// (0,0). INT_MIN is the longest way there is: 2,147,483,648 / 32,768 = 65,536 steps, with the y
// move of 32,767 fitting into the first of them.
TEST_F(XlPageTransformTest, OriginStepsAlwaysWriteOneOperator) {
  ASSERT_EQ(XL_SetPageOriginSteps(pdev(), 0, 0), 0);
  EXPECT_EQ(Describe(TakeDecoded()), (Lines{"SetPageOrigin PageOrigin=sint16_xy(0,0)"}));
  ASSERT_EQ(XL_SetPageOriginSteps(pdev(), INT_MIN, 32767), 0);
  EXPECT_EQ(TakeNames().size(), 65536u);
}

struct MatrixCase {
  const char* what;
  // Two rows of the linear part, then the x and y offset. The lengths of the rows give the two
  // page scales.
  FLOAT m[6];
  // Turns the page before the default CTM is set, apart from the matrix's own rotation: 0 and 7
  // give 0 degrees, 2 gives 180, 3 gives 90 and 4 gives 270.
  LONG rotationCode;
  Lines expected;
};

// The page turn and the default CTM come first, then the matrix as origin, scale and rotation.
// Offsets are cut toward zero (40000.9 to 40000, -3.9 to -3) and scales are positive, so a half
// turn shows up as 180 degrees. Mirrored and general matrices get a Comment operator in front. The
// swapped axes keep a 90 degree rotation, while the general matrix is written with 0.
TEST_F(XlPageTransformTest, WritesPageMatricesAsPageOperators) {
  const MatrixCase cases[] = {
      {"identity",
       {1, 0, 0, 1, 0, 0},
       0,
       {"SetPageRotation PageAngle=sint16(0)", "SetPageDefaultCTM", "SetPageOrigin PageOrigin=sint16_xy(0,0)",
        "SetPageScale PageScale=real32_xy(1,1)", "SetPageRotation PageAngle=sint16(0)"}},
      {"mirror",
       {-1, 0, 0, 1, 0, 0},
       0,
       {"Comment CommentData=ubyte_array(77,73,82,82,79,82,33,33,33)", "SetPageRotation PageAngle=sint16(0)",
        "SetPageDefaultCTM", "SetPageOrigin PageOrigin=sint16_xy(0,0)",
        "SetPageScale PageScale=real32_xy(1,1)", "SetPageRotation PageAngle=sint16(0)"}},
      {"half turn, moved and scaled, page turned by code 2",
       {-2, 0, 0, -0.5f, 40000.9f, -3.9f},
       2,
       {"SetPageRotation PageAngle=sint16(180)", "SetPageDefaultCTM",
        "SetPageOrigin PageOrigin=sint16_xy(32767,-3)", "SetPageOrigin PageOrigin=sint16_xy(7233,0)",
        "SetPageScale PageScale=real32_xy(2,0.5)", "SetPageRotation PageAngle=sint16(180)"}},
      {"quarter turn",
       {0, -1, 1, 0, 0, 0},
       3,
       {"SetPageRotation PageAngle=sint16(90)", "SetPageDefaultCTM",
        "SetPageOrigin PageOrigin=sint16_xy(0,0)", "SetPageScale PageScale=real32_xy(1,1)",
        "SetPageRotation PageAngle=sint16(90)"}},
      {"three quarters",
       {0, 2, -3, 0, 0, 0},
       4,
       {"SetPageRotation PageAngle=sint16(270)", "SetPageDefaultCTM",
        "SetPageOrigin PageOrigin=sint16_xy(0,0)", "SetPageScale PageScale=real32_xy(2,3)",
        "SetPageRotation PageAngle=sint16(270)"}},
      {"swapped axes",
       {0, 1, 1, 0, 0, 0},
       7,
       {"Comment CommentData=ubyte_array(77,73,82,82,79,82,33,33,33)", "SetPageRotation PageAngle=sint16(0)",
        "SetPageDefaultCTM", "SetPageOrigin PageOrigin=sint16_xy(0,0)",
        "SetPageScale PageScale=real32_xy(1,1)", "SetPageRotation PageAngle=sint16(90)"}},
      {"general",
       {0.7f, 0.7f, -0.7f, 0.7f, 0, 0},
       0,
       {"Comment CommentData=ubyte_array(67,84,77,33,33,33)", "SetPageRotation PageAngle=sint16(0)",
        "SetPageDefaultCTM", "SetPageOrigin PageOrigin=sint16_xy(0,0)",
        "SetPageScale PageScale=real32_xy(0.9899,0.9899)", "SetPageRotation PageAngle=sint16(0)"}},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The code is read from the device record at the time of writing, so it must be set before the
    // call.
    pdev()->jobState.pageRotationCode = c.rotationCode;
    ASSERT_EQ(XL_WritePageCtm(pdev(), c.m), 0);
    EXPECT_EQ(Describe(TakeDecoded()), c.expected);
  }
  EXPECT_NEAR(XL_Hypot(0.7f, 0.7f), 0.98995f, 1e-5f);
  EXPECT_NEAR(XL_Hypot(3.0f, -4.0f), 5.0f, 1e-5f);
  // Compared exactly: a zero row must give a plain 0, not a small remainder or a NaN.
  EXPECT_EQ(XL_Hypot(0.0f, 0.0f), 0.0f);
}

// Owns one context for each test. It is created after the base fixture has set up the device and
// freed before that is torn down, because the context refers to the device and its channel.
class XlPageCtmCache : public XlStreamTest {
 protected:
  void SetUp() override {
    XlStreamTest::SetUp();
    context_ = XL_CreatePageTransform(pdev(), 1);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    XL_FreePageTransform(context_);
    XlStreamTest::TearDown();
  }
  XlPageTransform* context_ = nullptr;
};

// The cache counts as valid from the start although nothing has been written, so its zero matrix
// is a real entry that later matrices are compared with.
TEST_F(XlPageCtmCache, StartsValidWithAZeroMatrix) {
  EXPECT_EQ(context_->owner, pdev());
  EXPECT_EQ(context_->mode, 1);
  EXPECT_EQ(context_->resetPerCell, 1);
  EXPECT_EQ(context_->channel, channel_);
  // Nines are put in first so that the zeros must come from the call.
  FLOAT m[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(XL_GetPageCtm(context_, m), 0);
  for (FLOAT v : m) {
    EXPECT_EQ(v, 0.0f);
  }
  // The return value is the setting before the call, so 1 here means the cache was already on.
  EXPECT_EQ(XL_EnablePageCtmCache(context_, 1), 1);
  EXPECT_EQ(XL_CreatePageTransform(pdev(), 0), nullptr);
  EXPECT_EQ(XL_CreatePageTransform(nullptr, 1), nullptr);
}

// One matrix takes five operators when its offset fits a single origin step. With the cache off
// both calls write, giving ten.
TEST_F(XlPageCtmCache, WritesAMatrixOnceUnlessTheCacheIsOff) {
  const FLOAT m[6] = {1, 0, 0, 1, 100, 200};
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  EXPECT_EQ(TakeNames().size(), 5u);

  EXPECT_EQ(XL_EnablePageCtmCache(context_, 0), 1);
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  EXPECT_EQ(TakeNames().size(), 10u);
  // Turning the cache back on does not clear it: m is still the cached matrix, so the next call
  // writes nothing.
  EXPECT_EQ(XL_EnablePageCtmCache(context_, 1), 0);
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  EXPECT_TRUE(Take().empty());

  // A recorded matrix counts as written.
  const FLOAT n[6] = {2, 0, 0, 2, 0, 0};
  // Recording changes the cache without writing to the stream, for a matrix the printer already
  // has.
  ASSERT_EQ(XL_RecordPageCtm(context_, n), 0);
  ASSERT_EQ(XL_SetPageCtm(context_, n), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(XlPageCtmCache, AFailedWriteLeavesTheCachedMatrix) {
  const FLOAT m[6] = {1, 0, 0, 1, 100, 200};
  const FLOAT n[6] = {1, 0, 0, 1, 300, 400};
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  Take();
  // Fills the channel's buffer exactly, so that the matrix operators force a WriteFile during the
  // call. Without it they would only be buffered and the failure would not show up in the return
  // value.
  const Bytes filler(2048, 0);
  ASSERT_EQ(OUT_Write(channel_, 2048, filler.data()), 2048);
  platform::testing::FailNthCall("WriteFile", 1);
  EXPECT_EQ(XL_SetPageCtm(context_, n), -1);
  platform::testing::ClearFailures();
  FLOAT cached[6];
  // The cache may take a new matrix only after the whole write succeeded; otherwise the retry
  // below would be dropped as a repeat.
  ASSERT_EQ(XL_GetPageCtm(context_, cached), 0);
  EXPECT_EQ(cached[4], 100.0f);
  EXPECT_EQ(cached[5], 200.0f);
  // So the new matrix is tried again.
  ASSERT_EQ(XL_SetPageCtm(context_, n), 0);
  EXPECT_FALSE(Take().empty());
}

// A restart clears the matrix cache and marks the graphics state unknown. The same matrix and ROP
// therefore go out again, five operators plus one.
TEST_F(XlPageCtmCache, ARestartForgetsTheMatrixAndTheGraphicsState) {
  const FLOAT m[6] = {1, 0, 0, 1, 100, 200};
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  ASSERT_EQ(XL_SetRop(pdev(), 0xCC), 0);
  Take();
  ASSERT_EQ(XL_RestartPageTransform(context_), 0);
  FLOAT cached[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(XL_GetPageCtm(context_, cached), 0);
  for (FLOAT v : cached) {
    EXPECT_EQ(v, 0.0f);
  }
  ASSERT_EQ(XL_SetPageCtm(context_, m), 0);
  ASSERT_EQ(XL_SetRop(pdev(), 0xCC), 0);
  EXPECT_EQ(TakeNames().size(), 6u);
  // An all-zero matrix equals the cleared cache and is not written.
  ASSERT_EQ(XL_RestartPageTransform(context_), 0);
  const FLOAT zero[6] = {};
  ASSERT_EQ(XL_SetPageCtm(context_, zero), 0);
  EXPECT_TRUE(Take().empty());

  ASSERT_EQ(XL_SetRop(pdev(), 0xCC), 0);
  // Makes the state cache forget the ROP, so the same value is written a second time.
  XL_ResetGraphicsState(context_);
  ASSERT_EQ(XL_SetRop(pdev(), 0xCC), 0);
  EXPECT_EQ(TakeNames().size(), 2u);
  // The last argument ends up in resetPerCell, which was 1 after creation.
  EXPECT_EQ(XL_SetPageTransformMode(context_, 1, 0), 0);
  EXPECT_EQ(context_->resetPerCell, 0);
}

// Creation takes two allocations. Refusing the second is the harder case, since the block already
// obtained has to be given back before null is returned.
TEST(XlPageTransformLifetime, ARefusedAllocationLeavesNothingBehind) {
  DeviceRecord record{};
  // The baseline is taken before the first attempt, so a block left over from any refused or
  // completed creation would raise the later counts.
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  for (unsigned call = 1; call <= 2; ++call) {
    platform::testing::FailNthCall("GlobalAlloc", call);
    EXPECT_EQ(XL_CreatePageTransform(&record, 1), nullptr) << call;
    platform::testing::ClearFailures();
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks) << call;
  }
  XlPageTransform* context = XL_CreatePageTransform(&record, 1);
  ASSERT_NE(context, nullptr);
  // Freeing the context has to release everything its creation allocated, which brings the count
  // back to the baseline.
  EXPECT_EQ(XL_FreePageTransform(context), 0);
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
}

}  // namespace
