// The watermark bitmap reader: good files of every kind into one DIB block,
// the grey conversion, refused files with their one box per file name, and
// drawing a block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "illustration_env.h"
#include "illustrations/bitmap_file.h"

namespace {

using namespace illustration_env;
using bmp_builder::BmpSpec;
using bmp_builder::Quad;

// A block's header and the bytes behind it; the block is freed.
struct Block {
  BITMAPINFOHEADER header{};
  std::vector<BYTE> rest;
};

// The block must not be null and must hold at least the 40-byte header. It is freed here, so the
// handle is dead afterwards. The rest runs to GlobalSize, which makes a comparison fail on surplus
// bytes as well as on missing ones.
Block Take(HGLOBAL hDib) {
  Block b;
  const SIZE_T size = GlobalSize(hDib);
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(hDib));
  std::memcpy(&b.header, p, sizeof(b.header));
  b.rest.assign(p + sizeof(b.header), p + size);
  GlobalUnlock(hDib);
  GlobalFree(hDib);
  return b;
}

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> out;
  for (int v : values) out.push_back(static_cast<BYTE>(v));
  return out;
}

std::vector<BYTE> TableBytes(const std::vector<RGBQUAD>& table) {
  std::vector<BYTE> out;
  // The fourth byte is written as 0 whatever the entry holds, so a block matches only when its
  // reserved bytes are 0.
  for (const RGBQUAD& q : table) out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  return out;
}

std::vector<BYTE> Le16s(std::initializer_list<WORD> values) {
  std::vector<BYTE> out;
  for (WORD v : values) bmp_builder::Le16(out, v);
  return out;
}

std::vector<BYTE> Le32s(std::initializer_list<DWORD> values) {
  std::vector<BYTE> out;
  for (DWORD v : values) bmp_builder::Le32(out, v);
  return out;
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// 24 bits, 3 pixels wide: rows of 9 bytes padded to 12 (padding 0xEE kept).
// The last pixel of each row has colour, so a pass that steps rows by 9
// bytes would leave it.
const std::vector<BYTE> kTrueColourPixels = Bytes({10, 40, 200, 0, 0, 255, 0, 128, 64, 0xEE, 0xEE, 0xEE,  //
                                                   255, 0, 0, 0, 255, 0, 1, 2, 3, 0xEE, 0xEE, 0xEE});
// The same greyed: ((R + B) x 85 + G x 86) / 256 in each channel.
const std::vector<BYTE> kTrueColourGrey = Bytes({83, 83, 83, 84, 84, 84, 64, 64, 64, 0xEE, 0xEE, 0xEE,  //
                                                 84, 84, 84, 85, 85, 85, 2, 2, 2, 0xEE, 0xEE, 0xEE});

struct GoodCase {
  const char* name;
  BmpSpec spec;
  BOOL grey;
  LONG height;           // biHeight of the block
  DWORD clrUsed;         // biClrUsed of the block
  DWORD sizeImage;       // biSizeImage of the block
  std::vector<BYTE> rest;  // masks, table and pixels of the block
};

// Each push_back copies the spec, so a later case in the same scope can alter it and keep the
// other changes made so far.
std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> cases;
  const std::vector<RGBQUAD> two = {Quad(200, 40, 10), Quad(7, 7, 7)};
  {
    BmpSpec s;
    s.width = 10;
    s.height = 2;
    s.bitCount = 1;
    s.table = two;
    // Ten pixels of one bit take 2 bytes, padded to 4 per row, which gives the 8 bytes of two
    // rows.
    s.pixels = Bytes({0xA5, 0xC0, 0, 0, 0x5A, 0x40, 0, 0});
    cases.push_back({"one bit, colours kept", s, FALSE, 2, 2, 8, Join({TableBytes(two), s.pixels})});
    // With a colour table only the table turns grey and the pixels, being indexes, stay. For blue
    // 200, green 40, red 10 that is (210 x 85 + 40 x 86) / 256 = 21290 / 256, cut to 83.
    cases.push_back({"one bit, grey table", s, TRUE, 2, 2, 8,
                     Join({TableBytes({Quad(83, 83, 83), Quad(7, 7, 7)}), s.pixels})});
  }
  {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 4;
    s.clrUsed = 16;
    for (int i = 0; i < 16; ++i) s.table.push_back(Quad(static_cast<BYTE>(i * 16), 0, static_cast<BYTE>(255 - i)));
    s.pixels = Bytes({0x01, 0xF0, 0, 0, 0x23, 0x40, 0, 0});
    cases.push_back({"four bits, sixteen colours", s, FALSE, 2, 16, 8, Join({TableBytes(s.table), s.pixels})});
  }
  {
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.bitCount = 8;
    s.clrUsed = 3;
    s.ppmX = 0;
    s.ppmY = 0;
    s.table = {Quad(200, 40, 10), Quad(7, 7, 7), Quad(0, 0, 255)};
    // The six filler bytes lie between table and pixels. A reader that took the pixels from right
    // behind the table would put 0x99 into the block.
    s.gap = Bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x99});  // bfOffBits points past it
    s.pixels = Bytes({0, 1, 0, 0, 2, 2, 0, 0});
    cases.push_back({"eight bits, three colours, 0 per metre, offset to the pixels", s, TRUE, 2, 3, 8,
                     Join({TableBytes({Quad(83, 83, 83), Quad(7, 7, 7), Quad(84, 84, 84)}), s.pixels})});
  }
  {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.pixels = kTrueColourPixels;
    cases.push_back({"24 bits, 3 wide, grey off", s, FALSE, 2, 0, 24, kTrueColourPixels});
    // The first pixel becomes 83 as in the table case, pure red 255 x 85 / 256 gives 84 and pure
    // green 255 x 86 / 256 gives 85. The padding bytes must come through untouched.
    cases.push_back({"24 bits, 3 wide, grey to the ends of the rows", s, TRUE, 2, 0, 24, kTrueColourGrey});
    // The negative height is kept in the block and the rows are not turned round; only the
    // absolute value counts for the size.
    s.height = -2;
    cases.push_back({"24 bits, top-down", s, TRUE, -2, 0, 24, kTrueColourGrey});
    s.height = 2;
    s.sizeImage = 1000;  // declared too large: cut to the rows
    cases.push_back({"24 bits, declared size above the rows", s, FALSE, 2, 0, 24, kTrueColourPixels});
  }
  {
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.bitCount = 16;
    // Red 31 alone has the mean 31 / 3 = 10, and 10 in all three five-bit fields is 0x294A. Green
    // alone gives the same, and white stays 0x7FFF.
    s.pixels = Le16s({0x7C00, 0x7FFF, 0x0000, 0x03E0});
    cases.push_back({"16 bits 5-5-5, grey by the masks' mean", s, TRUE, 2, 0, 8,
                     Le16s({0x294A, 0x7FFF, 0x0000, 0x294A})});
    s.compression = BI_BITFIELDS;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Each field is greyed on its own scale: full green becomes a third of every mask, 10 of 31
    // for red and blue and 21 of 63 for green, which together make 0x52AA. The three masks stay in
    // front of the pixels.
    s.pixels = Le16s({0x07E0, 0xF800, 0xFFFF, 0x001F});
    cases.push_back({"16 bits 5-6-5 bit fields, grey", s, TRUE, 2, 0, 8,
                     Join({Le32s({0xF800, 0x07E0, 0x001F}), Le16s({0x52AA, 0x52AA, 0xFFFF, 0x52AA})})});
  }
  {
    BmpSpec s;
    s.width = 3;
    s.height = 1;
    s.bitCount = 32;
    // Pure red becomes 255 / 3 = 85 = 0x55 in each channel, not the 84 of the 24-bit weights, and
    // the top byte 0x12 is carried over.
    s.pixels = Le32s({0x12FF0000, 0x0000FF00, 0x00808080});
    cases.push_back({"32 bits, grey keeps the unused byte", s, TRUE, 1, 0, 12,
                     Le32s({0x12555555, 0x00555555, 0x00808080})});
    s.compression = BI_BITFIELDS;
    s.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    // The image size of 12 counts the pixels alone; the 12 bytes of masks in front of them are not
    // part of it.
    cases.push_back({"32 bits with masks, grey off", s, FALSE, 1, 0, 12,
                     Join({Le32s({0xFF0000, 0x00FF00, 0x0000FF}), s.pixels})});
  }
  {
    BmpSpec s;
    // A file with a core header stores its colours in 3 bytes and has no colour count. The block
    // still gets a 40-byte header, 4-byte entries and the full 16 colours that 4 bits allow.
    s.headerSize = 12;
    s.width = 2;
    s.height = 2;
    s.bitCount = 4;
    for (int i = 0; i < 16; ++i)
      s.table.push_back(Quad(static_cast<BYTE>(i * 15), static_cast<BYTE>(255 - i * 15), static_cast<BYTE>(i * 7)));
    s.pixels = Bytes({0x0F, 0, 0, 0, 0x87, 0, 0, 0});
    cases.push_back({"core header, sixteen colours kept", s, FALSE, 2, 16, 8, Join({TableBytes(s.table), s.pixels})});
  }
  {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.zeroOffBits = true;
    // Fifteen bytes are the first row of 12 and one pixel of the second. The 9 missing bytes must
    // be 0 in the block, and the file is accepted, not refused.
    s.pixels = std::vector<BYTE>(kTrueColourPixels.begin(), kTrueColourPixels.begin() + 15);  // cut in row 2
    std::vector<BYTE> expected = s.pixels;
    expected.resize(24, 0);
    cases.push_back({"file cut in its pixels, bfOffBits 0", s, FALSE, 2, 0, 24, expected});
    s.sizeImage = 12;  // declared too small: raised to the rows, the rest read too
    s.pixels = kTrueColourPixels;
    cases.push_back({"declared size below the rows, grey", s, TRUE, 2, 0, 24, kTrueColourGrey});
  }
  return cases;
}

class BitmapFileTest : public IllustrationEnv {};

TEST_F(BitmapFileTest, GoodFilesBecomeOneBlock) {
  int n = 0;
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    // Take frees the block before the counters are compared at the end of the round, so a
    // difference there means the reader kept something.
    const Counters before;
    const WText path = WriteFile("good" + std::to_string(n++) + ".bmp", bmp_builder::BuildBmp(c.spec));
    HGLOBAL block = STAMP_LoadBitmapFile(path.c_str(), nullptr, c.grey);
    ASSERT_NE(block, nullptr);
    const Block b = Take(block);
    EXPECT_EQ(b.header.biSize, 40u);
    EXPECT_EQ(b.header.biWidth, c.spec.width);
    EXPECT_EQ(b.header.biHeight, c.height);
    EXPECT_EQ(b.header.biBitCount, c.spec.bitCount);
    EXPECT_EQ(b.header.biCompression, c.spec.compression);
    EXPECT_EQ(b.header.biClrUsed, c.clrUsed);
    EXPECT_EQ(b.header.biSizeImage, c.sizeImage);
    // A core header has no resolution fields, so the block gets 0; otherwise the file's value is
    // passed on, even when it is 0.
    EXPECT_EQ(b.header.biXPelsPerMeter, c.spec.headerSize == 12 ? 0 : c.spec.ppmX);
    EXPECT_EQ(b.rest, c.rest);
    EXPECT_EQ(Counters(), before);
  }
  EXPECT_TRUE(boxes.empty());
}

struct BadCase {
  const char* name;
  BmpSpec spec;
  UINT box;  // message shown
};

std::vector<BadCase> BadCases() {
  std::vector<BadCase> cases;
  BmpSpec base;
  base.width = 2;
  base.height = 2;
  base.pixels = std::vector<BYTE>(16, 0x40);
  // Every case starts from a fresh copy of a readable 2 x 2 base and alters only what its name
  // says, so the refusal can be put down to that change.
  auto with = [&](const char* name, UINT box, auto change) {
    BmpSpec s = base;
    change(s);
    cases.push_back({name, s, box});
  };
  // A wrong magic gets the same message as a file that does not exist; the other cases are
  // reported as unreadable.
  with("bad magic", STAMP_IDS_BITMAP_NOT_FOUND, [](BmpSpec& s) { s.magic = 0x4E42; });
  with("header size 108", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.headerSize = 108; });
  with("header size 124", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.headerSize = 124; });
  with("two planes", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.planes = 2; });
  with("seven bits", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.bitCount = 7; });
  with("RLE8", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) {
    s.bitCount = 8;
    s.compression = BI_RLE8;
  });
  with("bit fields at 24 bits", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) {
    s.compression = BI_BITFIELDS;
    s.masks = {0xFF0000, 0xFF00, 0xFF};
  });
  with("2^30 colours", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) {
    s.bitCount = 8;
    // At 4 bytes a colour this makes 2^32 bytes, which is 0 in 32-bit arithmetic, so a size check
    // made after the multiplication would let it pass.
    s.clrUsed = 0x40000000;
  });
  // A table is optional at 24 bits, but its count is still held to 256.
  with("257 colours at 24 bits", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.clrUsed = 257; });
  with("width 0", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.width = 0; });
  with("height 0", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.height = 0; });
  with("width 10^8", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) {
    // At 24 bits a row has 2,400,000,000 bits, more than a signed 32-bit number holds, while the
    // file carries only 16 bytes of pixels.
    s.width = 100000000;
    s.height = 1;
  });
  with("negative width", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.width = -5; });
  // This value has no positive counterpart in a LONG, so the row count cannot be had by negating
  // it.
  with("height of -2^31", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.height = LONG(0x80000000u); });
  with("offset to the pixels past 2 GiB", STAMP_IDS_BITMAP_UNREADABLE, [](BmpSpec& s) { s.offBits = 0x90000000; });
  return cases;
}

TEST_F(BitmapFileTest, BadFilesGiveNoBlockAndOneBox) {
  HWND owner = CreateWindowExW(0, TEXT("#32770"), TEXT("Preview"), WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  int n = 0;
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Each case needs a file name of its own, because the reader shows only one box for the same
    // name in a row and the next case would otherwise find none.
    const WText path = WriteFile("bad" + std::to_string(n++) + ".bmp", bmp_builder::BuildBmp(c.spec));
    const Counters before;
    EXPECT_EQ(STAMP_LoadBitmapFile(path.c_str(), owner, TRUE), nullptr);
    EXPECT_EQ(Counters(), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ResourceText(c.box));
    EXPECT_EQ(boxes[0].caption, ResourceText(STAMP_IDS_BITMAP_CAPTION));
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(boxes[0].owner, owner);
  }
  // A file that ends inside its header.
  boxes.clear();
  // The spec is picked by its place in BadCases, so a case inserted before it changes which file
  // is cut. Thirty bytes leave the 14-byte file header and 16 bytes of the info header.
  std::vector<BYTE> cut = bmp_builder::BuildBmp(BadCases()[1].spec);
  cut.resize(30);
  const WText path = WriteFile("cut_header.bmp", cut);
  EXPECT_EQ(STAMP_LoadBitmapFile(path.c_str(), nullptr, FALSE), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ResourceText(STAMP_IDS_BITMAP_UNREADABLE));
  DestroyWindow(owner);
}

TEST_F(BitmapFileTest, NoMemoryForThePixelsGivesNoBlockAndNoBox) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.pixels = kTrueColourPixels;
  const WText path = WriteFile("no_memory.bmp", bmp_builder::BuildBmp(s));
  const Counters before;
  // Once the header has been accepted, running out of memory is silent: no block and no box. The
  // caller cannot tell this from a refusal by the return value alone.
  pt::FailNthCall("GlobalReAlloc", 1);
  EXPECT_EQ(STAMP_LoadBitmapFile(path.c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(Counters(), before);
  EXPECT_TRUE(boxes.empty());
  // No memory for the header block is a refused file.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(STAMP_LoadBitmapFile(path.c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(Counters(), before);
  // The first load showed nothing, so the one box here belongs to the failed header block,
  // although both loads use the same file name.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ResourceText(STAMP_IDS_BITMAP_UNREADABLE));
}

// Only the last reported name is remembered. The calls run a, a, a, b, b, a and give boxes for the
// first a, the first b and the final a, because b came between. Neither the owner nor the grey
// flag has a part in it.
TEST_F(BitmapFileTest, OneBoxPerFileNameInARow) {
  HWND owner = CreateWindowExW(0, TEXT("#32770"), TEXT("Watermark"), WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  const WText a = W(u"C:\\missing_a.bmp"), b = W(u"C:\\missing_b.bmp");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(STAMP_LoadBitmapFile(a.c_str(), owner, FALSE), nullptr);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(STAMP_LoadBitmapFile(b.c_str(), nullptr, FALSE), nullptr);
  EXPECT_EQ(STAMP_LoadBitmapFile(b.c_str(), nullptr, FALSE), nullptr);
  EXPECT_EQ(STAMP_LoadBitmapFile(a.c_str(), owner, TRUE), nullptr);
  ASSERT_EQ(boxes.size(), 3u);
  const HWND owners[3] = {owner, nullptr, owner};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].owner, owners[i]) << i;
    EXPECT_EQ(boxes[i].text, ResourceText(STAMP_IDS_BITMAP_NOT_FOUND)) << i;
    EXPECT_EQ(boxes[i].caption, ResourceText(STAMP_IDS_BITMAP_CAPTION)) << i;
    EXPECT_EQ(boxes[i].style, static_cast<UINT>(MB_OK | MB_ICONWARNING)) << i;
  }
  DestroyWindow(owner);
}

TEST_F(BitmapFileTest, HeaderAndPaletteSizes) {
  // A block whose 40-byte header leaves biSizeImage 0: 3 pixels at 24 bits, 2 rows.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 24);
  // The missing image size is worked out from the header: 3 pixels are 9 bytes, padded to 12,
  // times two rows from the height of -2, which makes 24.
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(GlobalLock(block), &h, sizeof(h));
  GlobalUnlock(block);
  BITMAPINFOHEADER read{};
  EXPECT_TRUE(STAMP_ReadDibHeader(block, &read));
  EXPECT_EQ(read.biSizeImage, 24u);
  EXPECT_FALSE(STAMP_ReadDibHeader(nullptr, &read));
  GlobalFree(block);

  BITMAPCOREHEADER core{sizeof(BITMAPCOREHEADER), 4, 4, 1, 4};
  // The size field tells the two header kinds apart, hence the cast. Sixteen colours of 3 bytes
  // make 48, and only the 12 bytes of the core header may be read.
  EXPECT_EQ(STAMP_GetPaletteSize(reinterpret_cast<const BITMAPINFOHEADER*>(&core)), 48u);
  BITMAPINFOHEADER eight{sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // A count of 0 stands for the full table of 256 x 4 bytes; with 5 colours named it is 5 x 4 =
  // 20.
  EXPECT_EQ(STAMP_GetPaletteSize(&eight), 1024u);
  eight.biClrUsed = 5;
  EXPECT_EQ(STAMP_GetPaletteSize(&eight), 20u);
  BITMAPINFOHEADER fields{sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
  // With bit fields the three 4-byte masks count as the palette, since they too stand between
  // header and pixels.
  EXPECT_EQ(STAMP_GetPaletteSize(&fields), 12u);
}

TEST_F(BitmapFileTest, DrawDibStretchesTheBlockOrPatBltsWithoutOne) {
  // 2 x 2 at 24 bits, bottom-up: top row red, green; bottom row blue, white.
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  // Bytes run blue, green, red, and each row of 6 is padded to 8. The bottom row comes first in
  // the file, so the drawing also shows whether the rows are the right way up.
  s.pixels = Bytes({255, 0, 0, 255, 255, 255, 0, 0, /* top: */ 0, 0, 255, 0, 255, 0, 0, 0});
  const WText path = WriteFile("draw.bmp", bmp_builder::BuildBmp(s));
  const Counters before;
  HGLOBAL block = STAMP_LoadBitmapFile(path.c_str(), nullptr, FALSE);
  ASSERT_NE(block, nullptr);
  {
    Canvas canvas(8, 8, RGB(10, 10, 10));
    // Each source pixel covers 2 x 2 on the canvas, from 1 to 4 in both directions, so 0,0 and 5,5
    // must keep the background.
    ASSERT_TRUE(STAMP_DrawDib(canvas.dc, 1, 1, 4, 4, block, 0, 0, 2, 2, SRCCOPY));
    struct Expect {
      int x, y;
      COLORREF color;
    };
    for (const Expect& e : {Expect{1, 1, RGB(255, 0, 0)}, Expect{2, 2, RGB(255, 0, 0)}, Expect{3, 1, RGB(0, 255, 0)},
                            Expect{4, 2, RGB(0, 255, 0)}, Expect{1, 3, RGB(0, 0, 255)}, Expect{4, 4, RGB(255, 255, 255)},
                            Expect{0, 0, RGB(10, 10, 10)}, Expect{5, 5, RGB(10, 10, 10)}})
      EXPECT_EQ(pt::ReadBitmapPixel(canvas.bitmap, e.x, e.y), e.color) << e.x << "," << e.y;
    // Without a block the raster operation alone fills the rectangle, here rows 6 and 7; row 5
    // stays as it was.
    EXPECT_TRUE(STAMP_DrawDib(canvas.dc, 0, 6, 8, 2, nullptr, 0, 0, 0, 0, WHITENESS));
    EXPECT_EQ(pt::ReadBitmapPixel(canvas.bitmap, 7, 7), RGB(255, 255, 255));
    EXPECT_EQ(pt::ReadBitmapPixel(canvas.bitmap, 7, 5), RGB(10, 10, 10));
  }
  // A block that does not hold what its header names is not drawn.
  HGLOBAL shrunk = GlobalReAlloc(block, 40 + 10, GMEM_MOVEABLE);
  ASSERT_NE(shrunk, nullptr);
  {
    Canvas canvas(4, 4, RGB(10, 10, 10));
    // Two rows of 8 bytes need 16 and only 10 are left, so the call must answer FALSE before it
    // reads past the block or touches the canvas.
    EXPECT_FALSE(STAMP_DrawDib(canvas.dc, 0, 0, 4, 4, shrunk, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(pt::ReadBitmapPixel(canvas.bitmap, 0, 0), RGB(10, 10, 10));
  }
  GlobalFree(shrunk);
  EXPECT_EQ(Counters(), before);
}

}  // namespace
