// Operator emitters: attribute order and forms, the optional attributes, the
// padded palettes, the folded page angle and the comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclxl/xl_operators.h"
#include "xl_fixture.h"

namespace {

using XlOperators = XlStreamTest;
using Names = std::vector<std::string>;

// Keeps the order in which the attributes stand in the stream, so comparing the result checks
// order as well as presence. The names are copied into strings, which lets callers pass an
// operator out of a temporary decode result.
std::vector<std::string> AttributeNames(const pclxl::Operator& op) {
  std::vector<std::string> names;
  for (const pclxl::Attribute& a : op.attributes) {
    names.emplace_back(a.name);
  }
  return names;
}

// Pins the raw bytes, independently of the decoder the other tests rely on. Each Take returns just
// what the call before it added.
TEST_F(XlOperators, WritesValuesBeforeTheirIdentifiersAndTheTagLast) {
  ASSERT_EQ(XL_SetRop(pdev(), 0xCC), 0);
  EXPECT_EQ(Take(), (Bytes{0xC0, 0xCC, 0xF8, 0x2C, 0x7B}));
  // 600 is 0x0258 and goes out low byte first as 58 02, once for each direction behind a single
  // type tag. Each value is followed by F8 and its attribute's identifier, and the operator tag 41
  // closes the sequence.
  ASSERT_EQ(XL_BeginSession(pdev(), 600, 600, 0, 3), 0);
  EXPECT_EQ(Take(), (Bytes{0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8,
                           0x8F, 0x41}));
  // A copy count of 0 leaves the attribute out, so the bare tag remains; a count of 2 below is
  // written as a 16-bit value.
  ASSERT_EQ(XL_EndPage(pdev(), 0), 0);
  EXPECT_EQ(Take(), (Bytes{0x44}));
  ASSERT_EQ(XL_EndPage(pdev(), 2), 0);
  EXPECT_EQ(Take(), (Bytes{0xC1, 0x02, 0x00, 0xF8, 0x31, 0x44}));
  // A text is an array: its type tag, then a count with a type tag of its own (C1 02 00 for two
  // characters), then the characters without a closing zero.
  ASSERT_EQ(XL_BeginStream(pdev(), "F1"), 0);
  EXPECT_EQ(Take(), (Bytes{0xC8, 0xC1, 0x02, 0x00, 'F', '1', 0xF8, 0x8B, 0x5B}));
}

// Halves round up, so 10.5 gives 11 while 10.4 gives 10. The result is then held between 1 and
// 65535: 0, 0.5 and -3 all become 1, and 65536 becomes 65535, the largest value a uint16 can
// carry.
TEST_F(XlOperators, MiterLimitsGoOutAsTheNearestWholeNumberOfAtLeastOne) {
  struct Case {
    FLOAT limit;
    const char* type;
    double value;
  } const cases[] = {{10.0f, "uint16", 10.0},      {10.5f, "uint16", 11.0},       {10.4f, "uint16", 10.0},
                     {0.0f, "uint16", 1.0},        {0.5f, "uint16", 1.0},         {65535.0f, "uint16", 65535.0},
                     {65536.0f, "uint16", 65535.0}, {-3.0f, "uint16", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // Forgets the limit of the previous case. Neighbouring cases such as 0 and 0.5 go out as the
    // same number, and a setter that remembers its last value could otherwise write nothing.
    XL_MarkStateUnknown(pdev());
    ASSERT_EQ(XL_SetMiterLimitReal(pdev(), c.limit), 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_EQ(decoded.operators.size(), 1u);
    const pclxl::Value& value = decoded.operators[0].At("MiterLength");
    EXPECT_EQ(value.TypeName(), c.type);
    EXPECT_EQ(value.Number(), c.value);
  }
}

// A palette is filled up to the next of three sizes: 6, 48 or 768 bytes in colour space 2, and 2,
// 16 or 256 in colour space 1. In space 2 a length of 7 no longer fits 6 and goes out as 48, and
// even a length of 0 sends 6 bytes. One byte above the largest size is refused.
TEST_F(XlOperators, PalettesArePaddedToTheTableSizeOfTheirColourSpace) {
  struct Case {
    BYTE colorSpace;
    WORD length;
    int sent;  // -1: refused
  } const cases[] = {{2, 0, 6},     {2, 6, 6},    {2, 7, 48},  {2, 9, 48}, {2, 49, 768},
                     {2, 768, 768}, {2, 769, -1}, {1, 2, 2},   {1, 3, 16}, {1, 17, 256},
                     {1, 256, 256}, {1, 257, -1}, {1, 300, -1}};
  // Larger than the longest length tried, 769. The bytes count up from 1, so the copied part of a
  // short palette stands out against the zero padding.
  Bytes palette(800);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = static_cast<BYTE>(i + 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.colorSpace) << "/" << c.length);
    XL_MarkStateUnknown(pdev());
    const INT result = XL_SetColorSpacePalette(pdev(), c.colorSpace, 8, c.length, palette.data());
    // A refusal must leave no trace: no bytes in the stream, and a cached colour space that still
    // reads 255 and not the one asked for. Otherwise a later valid call might be taken for a
    // repeat and skipped.
    if (c.sent < 0) {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(Take().empty());
      EXPECT_EQ(state().colorSpace, 255);
      continue;
    }
    ASSERT_EQ(result, 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_EQ(decoded.operators.size(), 1u);
    const pclxl::Operator& op = decoded.operators[0];
    EXPECT_EQ(op.name, "SetColorSpace");
    EXPECT_EQ(AttributeNames(op), (Names{"ColorSpace", "PaletteDepth", "PaletteData"}));
    // The caller's bytes come first and zeros follow, so a length of 7 in colour space 2 means 7
    // bytes and 41 zeros.
    Bytes expected(palette.begin(), palette.begin() + c.length);
    expected.resize(static_cast<std::size_t>(c.sent), 0);
    EXPECT_EQ(op.At("PaletteData").Bytes(), expected);
    // The cache keeps the length the caller gave, 7 in that example, and not the padded 48.
    EXPECT_EQ(state().paletteLength, c.length);
  }
}

// Whole turns are removed and the sign is kept, but an exact multiple ends at a full turn, not at
// zero: 720 gives 360, where a plain remainder would give 0. At the ends of the range, 32767 is 91
// x 360 + 7 and gives 7, and -32768 gives -8.
TEST_F(XlOperators, PageAnglesFoldIntoOneTurn) {
  struct Case {
    SHORT angle;
    int sent;
  } const cases[] = {{450, 90}, {-450, -90}, {720, 360}, {-720, -360}, {360, 360},  {-360, -360},
                     {361, 1},  {-361, -1},  {0, 0},     {32767, 7},   {-32768, -8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // An angle of 0 is written like the others, so one operator is expected for each case.
    ASSERT_EQ(XL_SetPageRotation(pdev(), c.angle), 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_EQ(decoded.operators.size(), 1u);
    EXPECT_EQ(decoded.operators[0].At("PageAngle").TypeName(), "sint16");
    EXPECT_EQ(decoded.operators[0].At("PageAngle").Integer(), c.sent);
  }
}

// XL_OMIT works as a mark on top of a value: XL_OMIT | 1 leaves the attribute out, while a plain
// 0, as in the destination of the second case, is written. A marked size is replaced by the custom
// size and its units. An empty or null media type is left out, and a side is dropped when the
// duplex mode is.
TEST_F(XlOperators, BeginPageLeavesOutWhatIsMarkedAndTheSideWithoutADuplexMode) {
  struct Case {
    const char* what;
    WORD source, size;
    const CHAR* type;
    WORD destination, simplex, duplex, side;
    Names attributes;
  } const cases[] = {
      {"as the job code writes it",
       1,
       2,
       "Plain",
       XL_OMIT,
       XL_OMIT,
       XL_OMIT,
       XL_OMIT,
       {"Orientation", "MediaSource", "MediaSize", "MediaType"}},
      {"duplex left out, side given",
       XL_OMIT | 1,
       2,
       "",
       0,
       1,
       XL_OMIT | 1,
       0,
       {"Orientation", "MediaSize", "MediaDestination", "SimplexPageMode"}},
      {"duplex and side",
       3,
       2,
       nullptr,
       XL_OMIT,
       XL_OMIT,
       1,
       0,
       {"Orientation", "MediaSource", "MediaSize", "DuplexPageMode", "DuplexPageSide"}},
      {"duplex without side",
       3,
       2,
       nullptr,
       XL_OMIT,
       XL_OMIT,
       1,
       XL_OMIT,
       {"Orientation", "MediaSource", "MediaSize", "DuplexPageMode"}},
      {"custom size",
       1,
       XL_OMIT | 2,
       "",
       XL_OMIT,
       XL_OMIT,
       XL_OMIT,
       XL_OMIT,
       {"Orientation", "MediaSource", "CustomMediaSize", "CustomMediaSizeUnits"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The custom dimensions are passed in every case, but they reach the stream only when the size
    // is marked.
    ASSERT_EQ(XL_BeginPage(pdev(), 0, c.source, c.size, 8.5f, 11.0f, 0, c.type, c.destination, c.simplex,
                           c.duplex, c.side),
              0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_EQ(decoded.operators.size(), 1u);
    EXPECT_EQ(decoded.operators[0].name, "BeginPage");
    EXPECT_EQ(AttributeNames(decoded.operators[0]), c.attributes);
  }
  ASSERT_EQ(
      XL_BeginPage(pdev(), 1, 4, XL_OMIT | 9, 8.5f, 11.0f, 0, "Thick", XL_OMIT, XL_OMIT, XL_OMIT, XL_OMIT),
      0);
  // The operator is copied out because the decode result it comes from is a temporary that ends
  // with this statement. If nothing was decoded, at(0) throws and the test fails.
  const pclxl::Operator op = TakeDecoded().operators.at(0);
  EXPECT_EQ(op.At("CustomMediaSize").TypeName(), "real32_xy");
  EXPECT_EQ(op.At("CustomMediaSize").Number(0), 8.5);
  EXPECT_EQ(op.At("CustomMediaSize").Number(1), 11.0);
  EXPECT_EQ(op.At("CustomMediaSizeUnits").Integer(), 0);
  EXPECT_EQ(op.At("MediaType").Text(), "Thick");
  EXPECT_EQ(op.At("MediaSource").Integer(), 4);
}

// 0 and 4 both stand for the usual padding and are not named. Only the low byte counts: 0x0104 is
// taken as 4 and left out, 0x0101 as 1 and written.
TEST_F(XlOperators, ImageBlocksNameOnlyAnUnusualPadMultiple) {
  struct Case {
    WORD pad;
    bool written;
  } const cases[] = {{0, false}, {4, false}, {1, true}, {2, true}, {0x0104, false}, {0x0101, true}};
  const Bytes block = {1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    // The image emitter only announces its 3 bytes and needs the separate data call right after
    // it, while the pattern emitter takes the data itself. The decoder must find the same block
    // behind both.
    ASSERT_EQ(XL_ReadImage(pdev(), 7, 2, 0, c.pad, 3), 0);
    ASSERT_EQ(XL_WriteImageData(pdev(), 3, block.data()), 0);
    ASSERT_EQ(XL_ReadRastPatternData(pdev(), 0, 1, 0, c.pad, 3, block.data()), 0);
    const pclxl::DecodeResult decoded = TakeDecoded();
    ASSERT_EQ(decoded.operators.size(), 2u);
    for (const pclxl::Operator& op : decoded.operators) {
      EXPECT_EQ(op.Has("PadBytesMultiple"), c.written) << op.name;
      EXPECT_EQ(op.data, block);
    }
    EXPECT_EQ(decoded.operators[0].name, "ReadImage");
    EXPECT_EQ(AttributeNames(decoded.operators[0]).front(), "StartLine");
    EXPECT_EQ(decoded.operators[0].At("StartLine").Integer(), 7);
    EXPECT_EQ(decoded.operators[1].name, "ReadRastPattern");
  }
}

TEST_F(XlOperators, TextWritesSpacingsOnlyWhenAskedXBeforeY) {
  const WORD codes[] = {0x41, 0x42};
  const SHORT dx[] = {10, -3};
  const SHORT dy[] = {0, 5};
  struct Case {
    BOOL x, y;
    Names attributes;
  } const cases[] = {{FALSE, FALSE, {"TextData"}},
                     {TRUE, FALSE, {"TextData", "XSpacingData"}},
                     {FALSE, TRUE, {"TextData", "YSpacingData"}},
                     {TRUE, TRUE, {"TextData", "XSpacingData", "YSpacingData"}}};
  for (const Case& c : cases) {
    // Both arrays are passed in every case, so it is the two flags and not the pointers that
    // decide which spacings are written.
    ASSERT_EQ(XL_Text(pdev(), 2, codes, c.x, c.y, dx, dy), 0);
    const pclxl::Operator op = TakeDecoded().operators.at(0);
    EXPECT_EQ(AttributeNames(op), c.attributes);
    EXPECT_EQ(op.At("TextData").TypeName(), "uint16_array");
    if (c.x) {
      EXPECT_EQ(op.At("XSpacingData").TypeName(), "sint16_array");
      EXPECT_EQ(op.At("XSpacingData").Integer(1), -3);
    }
  }
}

// Until text has been written, angle, scale and shear go out once each in call order. After a
// text, a changed scale or shear brings the remembered angle, 30 here, along behind it.
TEST_F(XlOperators, CharacterAngleFollowsScaleAndShearOnlyOnceTextWasWritten) {
  ASSERT_EQ(XL_SetCharAngle(pdev(), 30), 0);
  ASSERT_EQ(XL_SetCharScale(pdev(), 2.0f, 1.0f), 0);
  ASSERT_EQ(XL_SetCharShear(pdev(), 0.5f, 0.0f), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetCharAngle", "SetCharScale", "SetCharShear"}));

  const WORD code = 0x41;
  ASSERT_EQ(XL_Text(pdev(), 1, &code, FALSE, FALSE, nullptr, nullptr), 0);
  // Drops the text operator, so the next decode holds only what scale and shear produce.
  Take();
  ASSERT_EQ(XL_SetCharScale(pdev(), 3.0f, 1.0f), 0);
  ASSERT_EQ(XL_SetCharShear(pdev(), 0.25f, 0.0f), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  EXPECT_EQ(decoded.Names(),
            (std::vector<std::string_view>{"SetCharScale", "SetCharAngle", "SetCharShear", "SetCharAngle"}));
  EXPECT_EQ(decoded.operators[1].At("CharAngle").Integer(), 30);
  // Unchanged values are not written again, and bring no angle with them.
  ASSERT_EQ(XL_SetCharScale(pdev(), 3.0f, 1.0f), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(XlOperators, ClipRectangleIsWrittenAgainAfterThePageMoved) {
  // The second, identical call must add nothing, so a single operator is expected for the pair.
  ASSERT_EQ(XL_SetClipRectangle(pdev(), 1, 0, 0, 100, 200), 0);
  ASSERT_EQ(XL_SetClipRectangle(pdev(), 1, 0, 0, 100, 200), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetClipRectangle"}));
  // Moving the origin makes the remembered rectangle stale: the same numbers now describe another
  // place on the page and have to be sent again.
  ASSERT_EQ(XL_SetPageOrigin(pdev(), 10, 10), 0);
  ASSERT_EQ(XL_SetClipRectangle(pdev(), 1, 0, 0, 100, 200), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetPageOrigin", "SetClipRectangle"}));
  // A different region is a different clip.
  ASSERT_EQ(XL_SetClipRectangle(pdev(), 0, 0, 0, 100, 200), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetClipRectangle"}));

  // The page clip survives page moves.
  ASSERT_EQ(XL_SetClipToPagePending(pdev()), 0);
  ASSERT_EQ(XL_SetPageScale(pdev(), 2.0f, 2.0f), 0);
  // Adds nothing even though the scale changed in between, because the clip to the page is still
  // the one in force.
  ASSERT_EQ(XL_SetClipToPagePending(pdev()), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetClipToPage", "SetPageScale"}));
}

// Numbers are written in decimal with at least two digits, and 0x1FF, which is 511, comes out as
// 255. In the ZQSR comment the first flag counts 1 and the second 4, so both together give 05.
TEST_F(XlOperators, WritesTheFixedComments) {
  struct Case {
    std::function<INT(DeviceRecord*)> write;
    std::string text;
  } const cases[] = {
      {[](DeviceRecord* p) { return XL_WritePcComment(p, 1); }, "ZQPC=01"},
      {[](DeviceRecord* p) { return XL_WritePcComment(p, 3); }, "ZQPC=03"},
      {[](DeviceRecord* p) { return XL_WritePcComment(p, 0x1FF); }, "ZQPC=255"},
      {[](DeviceRecord* p) { return XL_WriteSrComment(p, 0, 0); }, "ZQSR=00"},
      {[](DeviceRecord* p) { return XL_WriteSrComment(p, 1, 0); }, "ZQSR=01"},
      {[](DeviceRecord* p) { return XL_WriteSrComment(p, 0, 1); }, "ZQSR=04"},
      {[](DeviceRecord* p) { return XL_WriteSrComment(p, 1, 1); }, "ZQSR=05"},
      {[](DeviceRecord* p) { return XL_WriteCcComment(p); }, "ZQCC=00"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.write(pdev()), 0);
    const pclxl::Operator op = TakeDecoded().operators.at(0);
    EXPECT_EQ(op.name, "Comment");
    EXPECT_EQ(op.At("CommentData").Text(), c.text);
  }
}

// A single zero side, as in 0 x 10, is enough to leave the size out, and a single coordinate other
// than zero, as in 0, 3, is enough to write the origin. Origins are signed and sizes unsigned.
TEST_F(XlOperators, BrushPatternsNameOriginAndSizeOnlyWhenSet) {
  ASSERT_EQ(XL_SetBrushPattern(pdev(), 5, 0, 0, 0, 10), 0);
  EXPECT_EQ(AttributeNames(TakeDecoded().operators.at(0)), (Names{"PatternSelectID"}));
  ASSERT_EQ(XL_SetPenPattern(pdev(), 5, 0, 3, 10, 20), 0);
  const pclxl::Operator op = TakeDecoded().operators.at(0);
  EXPECT_EQ(op.name, "SetPenSource");
  EXPECT_EQ(AttributeNames(op), (Names{"PatternSelectID", "PatternOrigin", "NewDestinationSize"}));
  EXPECT_EQ(op.At("PatternOrigin").TypeName(), "sint16_xy");
  EXPECT_EQ(op.At("NewDestinationSize").TypeName(), "uint16_xy");
}

// The count in front of an array has 16 bits and ends at 65535, so 70000 characters cannot be
// described. The check has to come before the first byte is written, since a half-written operator
// would spoil the rest of the stream.
TEST_F(XlOperators, RefusesTextsThatAnArrayCountCannotCarry) {
  const std::string longText(70000, 'x');
  EXPECT_EQ(XL_Comment(pdev(), longText.c_str()), -1);
  EXPECT_EQ(XL_Comment(pdev(), nullptr), -1);
  EXPECT_EQ(XL_BeginStream(pdev(), longText.c_str()), -1);
  EXPECT_TRUE(Take().empty());
}

}  // namespace
