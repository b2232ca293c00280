// A page that uses every emitter decodes, operator by operator, through the
// independent decoder, and pxldump lists it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "pclxl/xl_stream.h"
#include "xl_fixture.h"

namespace {

using XlEveryEmitter = XlStreamTest;

// Calls the emitters one after another, and kExpected below must name the resulting operators in
// the same order, so a call added or moved here needs its entry changed there. One call is not
// always one operator: XL_WritePageCtm yields five, while XL_WriteImageData and XL_WriteData yield
// none, because their bytes belong to the read operator before them. A failed ASSERT leaves this
// helper but not the test that called it, which then goes on with a page that stops short.
void WritePage(DeviceRecord* p) {
  static const char kHeader[] = ") HP-PCL XL;2;1;Comment\r\n";
  static const BYTE kName[] = {'F', 'o', 'n', 't', '1'};
  static const BYTE kFontHeader[] = {0, 0, 2, 0x4E, 1, 0, 0, 0};
  static const BYTE kGlyph[] = {1, 0, 0, 4, 0, 0, 0, 0};
  static const BYTE kPalette[] = {0, 255};
  static const BYTE kInverted[] = {255, 0};
  // Two rows of eight one-bit pixels. Each row is one byte padded to padMultiple 4, so the block
  // is 2 x 4 = 8 bytes, and the byte counts given for the pattern and the image must agree with
  // that.
  static const BYTE kPixels[] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
  static const WORD kDash[] = {4, 2};
  static const WORD kCodes[] = {1, 2};
  static const SHORT kSpacing[] = {30, 30};
  static const BYTE kSubMode = 1;
  static const POINTL kLine[] = {{10, 10}, {20, 30}};
  static const POINTL kCurve[] = {{30, 30}, {40, 10}, {50, 30}};
  static const FLOAT kMatrix[6] = {1, 0, 0, 1, 0, 0};
  XlRasterPattern pattern{};
  pattern.colorSpace = 1;
  pattern.paletteDepth = 2;
  pattern.paletteLength = 2;
  pattern.palette = kPalette;
  pattern.colorMapping = 1;
  pattern.colorDepth = 0;
  pattern.sourceWidth = 8;
  pattern.sourceHeight = 2;
  pattern.destWidth = 8;
  pattern.destHeight = 2;
  pattern.padMultiple = 4;
  pattern.dataLength = sizeof kPixels;
  pattern.data = kPixels;
  POINTL current{0, 0};

  // The stream header is plain text and has to come before the first binary operator. The length
  // leaves out the literal's closing zero, which would otherwise land in the stream.
  ASSERT_EQ(XL_WriteBytes(p, sizeof kHeader - 1, kHeader), 0);
  ASSERT_EQ(XL_BeginSession(p, 600, 600, 0, 3), 0);
  ASSERT_EQ(XL_OpenDataSource(p, 0, 1), 0);
  ASSERT_EQ(XL_WritePcComment(p, 3), 0);
  ASSERT_EQ(XL_WriteSrComment(p, 1, 0), 0);
  ASSERT_EQ(XL_BeginPage(p, 0, 1, 2, 0, 0, 0, "Plain", XL_OMIT, XL_OMIT, XL_OMIT, XL_OMIT), 0);
  // The matrix is the identity, yet its whole sequence of page operators is still expected.
  ASSERT_EQ(XL_WritePageCtm(p, kMatrix), 0);
  ASSERT_EQ(XL_PushGS(p), 0);
  ASSERT_EQ(XL_SetColorSpace(p, 2), 0);
  ASSERT_EQ(XL_SetBrushRgb(p, 255, 0, 0), 0);
  ASSERT_EQ(XL_SetPenGray(p, 0), 0);
  ASSERT_EQ(XL_SetFillMode(p, 1), 0);
  ASSERT_EQ(XL_SetLineCap(p, 1), 0);
  ASSERT_EQ(XL_SetLineJoin(p, 1), 0);
  ASSERT_EQ(XL_SetMiterLimitReal(p, 2.5f), 0);
  ASSERT_EQ(XL_SetLineDash(p, 2, kDash, 1), 0);
  // A solid line goes out as a second SetLineDash, which is why that name stands twice in
  // kExpected.
  ASSERT_EQ(XL_SetLineSolid(p), 0);
  ASSERT_EQ(XL_SetPenWidth(p, 3), 0);
  ASSERT_EQ(XL_SetPatternTxMode(p, 0), 0);
  ASSERT_EQ(XL_SetSourceTxMode(p, 0), 0);
  ASSERT_EQ(XL_SetRop(p, 0xFC), 0);
  ASSERT_EQ(XL_SetClipMode(p, 0), 0);
  ASSERT_EQ(XL_SetClipRectangle(p, 1, 0, 0, 4000, 5000), 0);
  ASSERT_EQ(XL_NewPath(p), 0);
  ASSERT_EQ(XL_SetCursor(p, {10, 10}), 0);
  ASSERT_EQ(XL_LinePathTo(p, {100, 10}), 0);
  // With a current point passed along, the points go out in relative form as LineRelPath, and the
  // curve after it as BezierRelPath; XL_LinePathTo above gives the absolute LinePath.
  ASSERT_EQ(XL_LinePath(p, 2, kLine, &current), 0);
  ASSERT_EQ(XL_BezierPath(p, 3, kCurve, &current), 0);
  ASSERT_EQ(XL_CloseSubPath(p), 0);
  ASSERT_EQ(XL_SetClipReplace(p, 0), 0);
  ASSERT_EQ(XL_PaintPath(p), 0);
  ASSERT_EQ(XL_Rectangle(p, 0, 0, 100, 100), 0);
  ASSERT_EQ(XL_Ellipse(p, 0, 0, 100, 50), 0);
  ASSERT_EQ(XL_SetBrushNull(p), 0);
  ASSERT_EQ(XL_SetPenNull(p), 0);
  ASSERT_EQ(XL_SetBrushRasterPattern(p, &pattern), 0);
  ASSERT_EQ(XL_SetPenRasterPattern(p, &pattern), 0);
  // The patterns left a palette of 0, 255 in force. This one has the same colour space, depth and
  // length and differs only in its bytes, so SetColorSpace must be written again and not dropped
  // as a repeat.
  ASSERT_EQ(XL_SetColorSpacePalette(p, 1, 2, 2, kInverted), 0);
  ASSERT_EQ(XL_BeginImage(p, 1, 0, 8, 2, 80, 20), 0);
  ASSERT_EQ(XL_ReadImage(p, 0, 2, 0, 4, sizeof kPixels), 0);
  // XL_ReadImage has just announced the byte count, so exactly that many bytes must follow before
  // the next operator.
  ASSERT_EQ(XL_WriteImageData(p, sizeof kPixels, kPixels), 0);
  ASSERT_EQ(XL_EndImage(p), 0);
  ASSERT_EQ(XL_SetClipToPagePending(p), 0);
  ASSERT_EQ(XL_BeginFontHeader(p, 5, kName), 0);
  ASSERT_EQ(XL_ReadFontHeader(p, sizeof kFontHeader, kFontHeader), 0);
  ASSERT_EQ(XL_EndFontHeader(p), 0);
  ASSERT_EQ(XL_BeginChar(p, 5, kName), 0);
  ASSERT_EQ(XL_ReadChar(p, 1, sizeof kGlyph, kGlyph), 0);
  ASSERT_EQ(XL_EndChar(p), 0);
  ASSERT_EQ(XL_SetFont(p, 5, "Font1", 12.0f, 590), 0);
  ASSERT_EQ(XL_SetCharAngle(p, 0), 0);
  ASSERT_EQ(XL_SetCharScale(p, 1.0f, 1.0f), 0);
  ASSERT_EQ(XL_SetCharShear(p, 0.0f, 0.0f), 0);
  ASSERT_EQ(XL_SetCharBoldValue(p, 0.0f), 0);
  ASSERT_EQ(XL_SetCharSubMode(p, 1, &kSubMode), 0);
  ASSERT_EQ(XL_SetCharAttributes(p, 0), 0);
  ASSERT_EQ(XL_Text(p, 2, kCodes, TRUE, FALSE, kSpacing, nullptr), 0);
  ASSERT_EQ(XL_RemoveFont(p, 5, kName), 0);
  ASSERT_EQ(XL_PopGS(p), 0);
  ASSERT_EQ(XL_SetPageDefaultCtm(p), 0);
  ASSERT_EQ(XL_SetPageOriginSteps(p, 10, 10), 0);
  ASSERT_EQ(XL_SetPageScale(p, 1.0f, 1.0f), 0);
  ASSERT_EQ(XL_SetPageRotation(p, 0), 0);
  ASSERT_EQ(XL_BeginStream(p, "Form1"), 0);
  ASSERT_EQ(XL_ReadStream(p, 3), 0);
  ASSERT_EQ(XL_WriteData(p, 3, "\x85\x86\x84"), 0);
  // Ends the stream begun above with a bare tag, listed as EndStream. The three bytes before it
  // are carried as ReadStream's data, so they do not show up as operators of the page.
  ASSERT_EQ(XL_WriteOperator(p, 0x5D), 0);
  ASSERT_EQ(XL_ExecStream(p, "Form1"), 0);
  ASSERT_EQ(XL_WriteCcComment(p), 0);
  ASSERT_EQ(XL_EndPage(p, 1), 0);
  ASSERT_EQ(XL_CloseDataSource(p), 0);
  ASSERT_EQ(XL_EndSession(p), 0);
}

// The first test compares this list for equality, the second looks its names up in order. The
// views point at string literals, which live as long as the program, so nothing else has to own
// the text.
const std::vector<std::string_view> kExpected = {
    "BeginSession", "OpenDataSource", "Comment", "Comment", "BeginPage",
    // the page matrix
    "SetPageRotation", "SetPageDefaultCTM", "SetPageOrigin", "SetPageScale", "SetPageRotation", "PushGS",
    "SetColorSpace", "SetBrushSource", "SetPenSource", "SetFillMode", "SetLineCap", "SetLineJoin",
    "SetMiterLimit", "SetLineDash", "SetLineDash", "SetPenWidth", "SetPatternTxMode", "SetSourceTxMode",
    "SetROP", "SetClipMode", "SetClipRectangle", "NewPath", "SetCursor", "LinePath", "LineRelPath",
    "BezierRelPath", "CloseSubPath", "SetClipReplace", "PaintPath", "Rectangle", "Ellipse", "SetBrushSource",
    "SetPenSource",
    // raster-pattern brush, then the pen: the colour space is already in force
    "SetColorSpace", "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource",
    "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetPenSource", "SetColorSpace", "BeginImage",
    "ReadImage", "EndImage", "SetClipToPage", "BeginFontHeader", "ReadFontHeader", "EndFontHeader",
    "BeginChar", "ReadChar", "EndChar", "SetFont", "SetCharAngle", "SetCharScale", "SetCharShear",
    "SetCharBoldValue", "SetCharSubMode", "SetCharAttributes", "Text", "RemoveFont", "PopGS",
    "SetPageDefaultCTM", "SetPageOrigin", "SetPageScale", "SetPageRotation", "BeginStream", "ReadStream",
    "EndStream", "ExecStream", "Comment", "EndPage", "CloseDataSource", "EndSession"};

// Uses DecodeJob because the bytes start with the text header; the fixture's TakeDecoded hands its
// bytes to Decode instead.
TEST_F(XlEveryEmitter, APageDecodesOperatorByOperator) {
  WritePage(pdev());
  const Bytes bytes = Take();
  const pclxl::Job job = pclxl::DecodeJob(bytes);
  ASSERT_TRUE(job.ok) << job.error << " at " << job.errorOffset;
  ASSERT_EQ(job.streams.size(), 1u);
  const pclxl::DecodeResult& body = job.streams[0].body;
  EXPECT_EQ(body.Names(), kExpected);

  const pclxl::Operator* text = body.First("Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->At("XSpacingData").Integer(0), 30);
  EXPECT_EQ(body.First("ReadImage")->data, (std::vector<std::uint8_t>{0xF0, 0, 0, 0, 0x0F, 0, 0, 0}));
  // The glyph has only 8 bytes, yet its size is expected in the 32-bit form: the type does not
  // shrink with the value.
  EXPECT_EQ(body.First("ReadChar")->At("CharDataSize").TypeName(), "uint32");
  EXPECT_EQ(body.First("SetFont")->At("FontName").Text(), "Font1");
  EXPECT_EQ(body.First("BeginStream")->At("StreamName").Text(), "Form1");
  EXPECT_EQ(body.First("ReadStream")->data, (std::vector<std::uint8_t>{0x85, 0x86, 0x84}));
  // Index 0 is the ZQPC comment and index 2 the ZQCC one; the ZQSR comment written between them
  // holds index 1.
  EXPECT_EQ(body.All("Comment")[0]->At("CommentData").Text(), "ZQPC=03");
  EXPECT_EQ(body.All("Comment")[2]->At("CommentData").Text(), "ZQCC=00");
}

TEST_F(XlEveryEmitter, PxldumpListsThePage) {
  WritePage(pdev());
  // The channel is closed before another process reads the file, so that the whole page is there.
  // The channel object itself is still released in TearDown.
  ASSERT_EQ(OUT_Close(channel_), 0);
  const std::string path = platform::testing::LinuxPathOf(kPath);
  const std::string command = std::string(KEST_PXLDUMP) + " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char chunk[4096];
  // Reads until the tool closes its end. Closing the pipe earlier could kill the tool in mid-write
  // and turn a good listing into a failed status.
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    listing.append(chunk, n);
  }
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << listing;
  // Each search starts behind the previous match, so the order counts and a name listed twice must
  // be found twice. Other text in between is tolerated; the exact sequence is checked by the test
  // above.
  std::size_t from = 0;
  for (std::string_view name : kExpected) {
    const std::size_t at = listing.find(name, from);
    ASSERT_NE(at, std::string::npos) << name << " missing after offset " << from;
    from = at + name.size();
  }
  EXPECT_NE(listing.find("ZQCC=00"), std::string::npos);
}

}  // namespace
