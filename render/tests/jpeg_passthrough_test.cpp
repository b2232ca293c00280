// Escape 4210: JPEG images passed into the PCL XL stream in one or several
// parts, with fixtures made by libjpeg, and the marker scan over
// hand-made byte strings.
#include <gtest/gtest.h>

#include <string>

#include "entry/feature_escapes.h"
#include "escape_world.h"
#include "jpeg_decode.h"

namespace kestgr_test {
namespace {

// A w x h JPEG of `components` (1 or 3) from libjpeg, with `appBytes` of
// application markers in 40,000-byte pieces when asked.
std::vector<BYTE> MakeJpeg(int w, int h, int components, bool progressive = false, size_t appBytes = 0) {
  jpeg_compress_struct c;
  jpeg_error_mgr error;
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long length = 0;  // libjpeg's own type for the length
  jpeg_mem_dest(&c, &out, &length);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  const std::vector<JOCTET> filler(40000, 0x5A);
  for (size_t left = appBytes; left > 0;) {
    const size_t piece = std::min<size_t>(left, filler.size());
    jpeg_write_marker(&c, JPEG_APP0 + 1, filler.data(), static_cast<unsigned int>(piece));
    left -= piece;
  }
  std::vector<JSAMPLE> row(static_cast<size_t>(w * components));
  for (int y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>((i * 7 + static_cast<size_t>(y) * 13) & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<BYTE> bytes(out, out + length);
  jpeg_destroy_compress(&c);
  free(out);
  return bytes;
}

// One part of escape 4210's block: the head at 0, the descriptor at 40, the
// bitmap header at 68, an optional clip at 108, the data at 116.
struct JpegPartSpec {
  std::vector<BYTE> data;  // this part's bytes
  DWORD total = 0;
  DWORD offset = 0;
  WORD image = 0;
  SHORT rotation = 0;
  SHORT dest[4] = {100, 200, 64, 32};
  WORD sourceWidth = 16, sourceHeight = 8;
  LONG headerWidth = 16, headerHeight = 8;
  DWORD compression = 4;
  DWORD rop = 0xCC0020;
  bool clip = false;
  DWORD sizeField = 0;
};

std::vector<BYTE> PartBlock(const JpegPartSpec& p) {
  constexpr DWORD kDesc = 40, kHeader = 68, kClip = 108, kData = 116;
  std::vector<BYTE> b(kData + p.data.size(), 0);
  LE_WriteDword(b.data() + 0, p.sizeField);
  LE_WriteDword(b.data() + 8, kDesc);
  LE_WriteDword(b.data() + 12, p.total);
  LE_WriteDword(b.data() + 16, p.offset);
  LE_WriteDword(b.data() + 20, static_cast<DWORD>(p.data.size()));
  LE_WriteWord(b.data() + 24, p.image);
  LE_WriteWord(b.data() + 26, static_cast<WORD>(p.rotation));
  LE_WriteDword(b.data() + 36, p.clip ? kClip : 0);
  for (int i = 0; i < 4; ++i) LE_WriteWord(b.data() + kDesc + 2 * i, static_cast<WORD>(p.dest[i]));
  LE_WriteWord(b.data() + kDesc + 12, p.sourceWidth);
  LE_WriteWord(b.data() + kDesc + 14, p.sourceHeight);
  LE_WriteDword(b.data() + kDesc + 16, kData);
  LE_WriteDword(b.data() + kDesc + 20, kHeader);
  LE_WriteDword(b.data() + kDesc + 24, p.rop);
  LE_WriteDword(b.data() + kHeader, 40);
  LE_WriteDword(b.data() + kHeader + 4, static_cast<DWORD>(p.headerWidth));
  LE_WriteDword(b.data() + kHeader + 8, static_cast<DWORD>(p.headerHeight));
  LE_WriteDword(b.data() + kHeader + 16, p.compression);
  const SHORT clip[4] = {10, 20, 300, 400};
  for (int i = 0; i < 4; ++i) LE_WriteWord(b.data() + kClip + 2 * i, static_cast<WORD>(clip[i]));
  std::copy(p.data.begin(), p.data.end(), b.begin() + kData);
  return b;
}

class JpegPassThroughTest : public EscapeWorld {
 protected:
  // A page open in a document with the family enabled; printed in colour
  // unless the overrides say otherwise (a monochrome job declines colour
  // JPEGs).
  void OpenPage(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    overrides.insert(overrides.begin(), {kSetColorMode, 2});
    StartDocument(std::move(overrides));
    ASSERT_TRUE(Player().StartPage()) << Player().Error();
    ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  }
  INT Send(const JpegPartSpec& spec) { return Esc(4210, PartBlock(spec)); }
  // The whole part as one piece of `jpeg`.
  static JpegPartSpec Whole(const std::vector<BYTE>& jpeg) {
    JpegPartSpec spec;
    spec.data = jpeg;
    spec.total = static_cast<DWORD>(jpeg.size());
    return spec;
  }
  // Ends the page and the document; the job, checked.
  pclxl::Job Finish() {
    EXPECT_TRUE(Player().SendPage()) << Player().Error();
    EXPECT_TRUE(Player().EndDoc()) << Player().Error();
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    return Decode(bytes);
  }
};

TEST_F(JpegPassThroughTest, DisabledFamilyAnswersZero) {
  StartDocument({{kSetColorMode, 2}});
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  EXPECT_EQ(Send(Whole(MakeJpeg(16, 8, 3))), 0);
  ASSERT_EQ(Esc(4209, Request(1, 0)), 1);
  JpegPartSpec other = Whole(MakeJpeg(16, 8, 3));
  other.rop = 0x8800C6;  // not a source copy
  EXPECT_EQ(Send(other), 0);
  SetValues({{kSetPrebuiltHeaders, 1}});
  EXPECT_EQ(Send(Whole(MakeJpeg(16, 8, 3))), 0);
}

TEST_F(JpegPassThroughTest, TwoPartsFollowOneReadImageAsOneDataBlock) {
  OpenPage();
  const std::vector<BYTE> jpeg = MakeJpeg(16, 8, 1);
  const size_t half = jpeg.size() / 2;
  JpegPartSpec first;
  first.data.assign(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(half));
  first.total = static_cast<DWORD>(jpeg.size());
  const INT number = Send(first);
  ASSERT_GT(number, 0);
  JpegPartSpec second;
  second.data.assign(jpeg.begin() + static_cast<std::ptrdiff_t>(half), jpeg.end());
  second.total = first.total;
  second.image = static_cast<WORD>(number);
  second.offset = static_cast<DWORD>(half - 1);
  EXPECT_EQ(Send(second), -4);  // not where the first part ended: the image is dropped
  // The next image starts over: both parts in order.
  const INT next = Send(first);
  ASSERT_EQ(next, number + 1);
  second.image = static_cast<WORD>(next);
  second.offset = static_cast<DWORD>(half);
  EXPECT_EQ(Send(second), next);

  const pclxl::Job job = Finish();
  std::vector<std::string> names;
  std::vector<const pclxl::Operator*> reads;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "BeginImage" || op->name == "ReadImage" || op->name == "EndImage" || op->name == "SetColorSpace")
      names.emplace_back(op->name);
    if (op->name == "ReadImage") reads.push_back(op);
  }
  // The dropped image was completed with zero bytes, so the stream stays whole.
  EXPECT_EQ(names, (std::vector<std::string>{"SetColorSpace", "BeginImage", "ReadImage", "EndImage", "BeginImage",
                                             "ReadImage", "EndImage"}));
  ASSERT_EQ(reads.size(), 2u);
  const pclxl::Operator& read = *reads[1];
  EXPECT_EQ(read.At("CompressMode").Integer(), 2);
  EXPECT_EQ(read.At("BlockHeight").Integer(), 8);
  ASSERT_TRUE(read.hasData);
  EXPECT_EQ(read.data, jpeg);
  std::vector<BYTE> pixels(16 * 8);
  jpeg_test::DecodedInfo info{};
  ASSERT_TRUE(jpeg_test::DecodeInto(read.data.data(), read.data.size(), pixels.data(), pixels.size(), &info));
  EXPECT_EQ(info.components, 1);
  EXPECT_EQ(reads[0]->data.size(), jpeg.size());
  EXPECT_EQ(std::vector<BYTE>(reads[0]->data.begin() + static_cast<std::ptrdiff_t>(half), reads[0]->data.end()),
            std::vector<BYTE>(jpeg.size() - half, 0));
  // Gray data: the gray colour space (eGray).
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "SetColorSpace") {
      EXPECT_EQ(op->At("ColorSpace").Integer(), 1);
    }
  }
}

TEST_F(JpegPassThroughTest, PartsOutOfSequenceAreRefused) {
  OpenPage();
  const std::vector<BYTE> jpeg = MakeJpeg(16, 8, 3);
  JpegPartSpec part = Whole(jpeg);
  part.image = 5;  // a first part carries 0
  EXPECT_EQ(Send(part), -4);
  part.image = 0;
  part.offset = 3;
  EXPECT_EQ(Send(part), -4);
  part.offset = 0;
  part.total = static_cast<DWORD>(jpeg.size()) - 1;  // longer than its image
  EXPECT_EQ(Send(part), -4);
  EXPECT_EQ(Pdev()->features.receivingImage, 0);
  // A first part that repeats: the open image is dropped.
  part.total = static_cast<DWORD>(jpeg.size()) * 2;
  const INT number = Send(part);
  ASSERT_GT(number, 0);
  part.image = static_cast<WORD>(number);
  EXPECT_EQ(Send(part), -4);
  EXPECT_EQ(Pdev()->features.receivingImage, 0);
  // The descriptor: a source offset, a header of another size, not BI_JPEG.
  JpegPartSpec bad = Whole(jpeg);
  bad.headerWidth = 17;
  EXPECT_EQ(Send(bad), -5);
  bad = Whole(jpeg);
  bad.compression = 0;
  EXPECT_EQ(Send(bad), -1);
  Finish();
}

TEST_F(JpegPassThroughTest, ColourJpegMarksThePageAndRotationTurnsThePage) {
  OpenPage({{kSetColorMode, 0}});
  // An unknown rotation still writes the image but answers -5; a colour JPEG
  // marks the undecided page as colour, a gray one does not.
  JpegPartSpec gray = Whole(MakeJpeg(16, 8, 1));
  gray.rotation = 45;
  EXPECT_EQ(Send(gray), -5);
  EXPECT_EQ(Pdev()->jobState.pageColorMode, RJOB_PAGE_COLOR_AUTO);
  JpegPartSpec colour = Whole(MakeJpeg(16, 8, 3));
  colour.rotation = 45;
  EXPECT_EQ(Send(colour), -5);
  EXPECT_EQ(Pdev()->jobState.pageColorMode, RJOB_PAGE_COLOR_COLOR);
  JpegPartSpec turned = Whole(MakeJpeg(16, 8, 3, true));
  turned.rotation = 90;
  turned.clip = true;
  ASSERT_GT(Send(turned), 0);
  const pclxl::Job job = Finish();
  std::vector<std::string> around;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "SetPageRotation") around.push_back("rotation " + std::to_string(op->At("PageAngle").Integer()));
    if (op->name == "BeginImage" || op->name == "EndImage") around.emplace_back(op->name);
    if (op->name == "SetCursor") around.push_back("cursor " + std::to_string(op->At("Point").Integer(0)) + "," +
                                                 std::to_string(op->At("Point").Integer(1)));
  }
  // The last image: turned by 270 before, back by 90 after, at (y, -x - w).
  ASSERT_GE(around.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(around.end() - 5, around.end()),
            (std::vector<std::string>{"rotation 270", "cursor 200,-164", "BeginImage", "EndImage", "rotation 90"}));
}

// A job printed in black and white declines a colour JPEG (the printer
// would decode it in colour on a page the job calls monochrome), writing
// nothing and opening no image, so that the application draws it as a
// bitmap; it takes a grey one. Automatic and colour jobs take both.
struct JpegModeCase {
  DWORD colorMode;
  bool colourTaken;
};

class JpegColourModeTest : public JpegPassThroughTest, public testing::WithParamInterface<JpegModeCase> {};

TEST_P(JpegColourModeTest, AMonochromeJobDeclinesColourJpegsOnly) {
  OpenPage({{kSetColorMode, GetParam().colorMode}});
  const INT colour = Send(Whole(MakeJpeg(16, 8, 3)));
  if (GetParam().colourTaken) {
    EXPECT_GT(colour, 0);
  } else {
    EXPECT_EQ(colour, 0);
  }
  // The next image starts as a first part: a declined one leaves nothing open.
  EXPECT_GT(Send(Whole(MakeJpeg(16, 8, 1))), 0);
  const pclxl::Job job = Finish();
  std::vector<std::int64_t> spaces;
  for (const pclxl::Operator* op : job.Operators())
    if (op->name == "SetColorSpace") spaces.push_back(op->At("ColorSpace").Integer());
  // sRGB (6) for the colour image, grey (1) for the grey one.
  EXPECT_EQ(spaces, GetParam().colourTaken ? (std::vector<std::int64_t>{6, 1}) : (std::vector<std::int64_t>{1}));
}

INSTANTIATE_TEST_SUITE_P(ColourModes, JpegColourModeTest,
                         testing::Values(JpegModeCase{0, true}, JpegModeCase{1, false}, JpegModeCase{2, true}));

TEST_F(JpegPassThroughTest, LongPartGoesOutWhole) {
  OpenPage();
  const std::vector<BYTE> jpeg = MakeJpeg(16, 8, 3, false, 70000);
  ASSERT_GT(jpeg.size(), 70000u);
  ASSERT_GT(Send(Whole(jpeg)), 0);
  const pclxl::Job job = Finish();
  const pclxl::Operator* read = nullptr;
  for (const pclxl::Operator* op : job.Operators())
    if (op->name == "ReadImage") read = op;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->data, jpeg);
}

// An image dropped before its end is filled with zeros up to the total its
// first part announced, so the total is held to what the image can be: its
// pixels (width x height x components) plus 1 MiB for markers, and at most
// 256 MiB. A refused first part writes nothing.
TEST_F(JpegPassThroughTest, AnnouncedTotalsBeyondTheImageAreRefusedBeforeAnyFill) {
  constexpr DWORD kMarkerRoom = 1u << 20;
  constexpr DWORD kLargest = 256u << 20;
  struct Case {
    WORD width, height;
    int components;
    DWORD total;
    bool accepted;
  };
  const Case cases[] = {
      {16, 8, 1, 16 * 8 + kMarkerRoom, true},
      {16, 8, 1, 16 * 8 + kMarkerRoom + 1, false},
      {16, 8, 3, 16 * 8 * 3 + kMarkerRoom, true},
      {16, 8, 3, 16 * 8 * 3 + kMarkerRoom + 1, false},
      {16, 8, 3, 0xFFFFFFFFu, false},
      {640, 480, 3, 640 * 480 * 3 + kMarkerRoom, true},
      {65535, 65535, 3, kLargest + 1, false},  // the pixels would allow it; the limit does not
  };
  OpenPage();
  std::vector<DWORD> filled;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.components) +
                 " announcing " + std::to_string(c.total));
    JpegPartSpec part = Whole(MakeJpeg(16, 8, c.components));
    part.sourceWidth = c.width;
    part.sourceHeight = c.height;
    part.headerWidth = c.width;
    part.headerHeight = c.height;
    part.total = c.total;
    const INT answer = Send(part);
    if (!c.accepted) {
      EXPECT_EQ(answer, -4);
      EXPECT_EQ(Pdev()->features.receivingImage, 0);
      continue;
    }
    ASSERT_GT(answer, 0);
    ASSERT_EQ(FEAT_CloseOpenImage(Pdev()), 0);  // dropped: filled to its total
    EXPECT_EQ(Pdev()->features.imageReceived, c.total);
    filled.push_back(c.total);
  }
  const pclxl::Job job = Finish();
  std::vector<DWORD> written;
  for (const pclxl::Operator* op : job.Operators())
    if (op->name == "ReadImage") written.push_back(static_cast<DWORD>(op->data.size()));
  EXPECT_EQ(written, filled);
}

TEST_F(JpegPassThroughTest, BlocksThatDoNotHoldTheirPartsAreRefusedWithinThem) {
  OpenPage();
  const std::vector<BYTE> jpeg = MakeJpeg(16, 8, 3);
  // A frame header cut short: written in sRGB, answered -1.
  std::vector<BYTE> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size()));
  const size_t sof = std::string(cut.begin(), cut.end()).find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  cut.resize(sof + 6);
  EXPECT_EQ(Send(Whole(cut)), -1);
  // Offsets past the input, with the size field 0 and with a smaller size field.
  std::vector<BYTE> block = PartBlock(Whole(jpeg));
  for (DWORD at : {8u, 36u, 40u + 16u, 40u + 20u}) {
    std::vector<BYTE> bad = block;
    LE_WriteDword(bad.data() + at, static_cast<DWORD>(bad.size()) - 2);
    EXPECT_EQ(Esc(4210, bad), -4) << at;
  }
  std::vector<BYTE> longer = block;
  LE_WriteDword(longer.data() + 20, static_cast<DWORD>(jpeg.size()) + 1);
  EXPECT_EQ(Esc(4210, longer), -4);
  std::vector<BYTE> sized = block;
  LE_WriteDword(sized.data(), static_cast<DWORD>(block.size()) - 1);
  EXPECT_EQ(Esc(4210, sized), -4);
  for (DWORD size : {1u, 2u, 3u}) {
    LE_WriteDword(sized.data(), size);
    EXPECT_EQ(Esc(4210, sized), -4) << size;
  }
  EXPECT_EQ(Esc(4210, std::vector<BYTE>(block.begin(), block.begin() + 39)), -4);
  EXPECT_EQ(Esc(4210, {}), -4);
  Finish();
}

struct ScanCase {
  const char* what;
  std::vector<BYTE> bytes;
  INT answer;
  INT components;
};

TEST(JpegMarkerScan, FindsTheComponentCount) {
  const ScanCase cases[] = {
      {"baseline gray", MakeJpeg(8, 8, 1), 0, 1},
      {"baseline colour", MakeJpeg(8, 8, 3), 0, 3},
      {"progressive", MakeJpeg(8, 8, 3, true), 0, 3},
      {"restart marker before the frame", {0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0}, 0, 1},
      {"stuffed byte before the frame", {0xFF, 0xD8, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 8, 3, 1}, 0, 3},
      {"fill bytes before a marker", {0xFF, 0xD8, 0xFF, 0xFF, 0xC1, 0, 11, 8, 0, 8, 0, 8, 4, 1}, 0, 4},
      {"second start of image", {0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1}, 0, 0},
      {"end of image first", {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1}, 0, 0},
      {"cut after the frame marker", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8}, -1, 0},
      {"count just inside", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 3}, 0, 3},
      {"segment length past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 0xFF, 0xC0}, -1, 0},
      {"marker cut after its code", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, -1, 0},
      {"no marker at all", {1, 2, 3, 4}, -1, 0},
      {"empty", {}, -1, 0},
  };
  for (const ScanCase& c : cases) {
    // A copy of exactly the case's length, so a read past it is caught.
    std::unique_ptr<BYTE[]> exact(new BYTE[c.bytes.size() + 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    INT components = -7;
    EXPECT_EQ(FEAT_ScanJpegComponents(exact.get(), c.bytes.size(), &components), c.answer) << c.what;
    EXPECT_EQ(components, c.components) << c.what;
  }
}

}  // namespace
}  // namespace kestgr_test
