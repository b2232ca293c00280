// Illustration bitmaps and layers: the palette road and the LoadBitmapW road
// of resource bitmaps, model-database DIBs checked against their length, and
// layers drawn with magenta transparent at every display depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_builder.h"
#include "illustration_env.h"
#include "illustrations/bitmap_file.h"
#include "illustrations/picture_layers.h"
#include "resource_ids.h"

namespace {

using namespace illustration_env;
using bmp_builder::BmpSpec;
using bmp_builder::Quad;

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The colour that codes a picture's number in its top-left pixel in the tests'
// resource file (pagetest.xrs, made with picturegen --mark).
COLORREF CodeOf(unsigned number) {
  // The number's high byte goes to red and its low byte to green: 300 is 0x012C and gives RGB(1,
  // 0x2C, 0xA5). Blue stays fixed, so two numbers below 65536 cannot share a colour.
  return RGB(number >> 8, number & 0xFF, 0xA5);
}

// An 8 x 4 256-colour DIB: left half magenta, right half `nearKey`, the
// top-left pixel green.
std::vector<BYTE> KeyDib(COLORREF nearKey) {
  BmpSpec s;
  s.width = 8;
  s.height = 4;
  s.bitCount = 8;
  // Index 0 is magenta, 1 the near key and 2 the green of the corner; the pixel loop below writes
  // these indices.
  s.table = {Quad(255, 0, 255), Quad(GetRValue(nearKey), GetGValue(nearKey), GetBValue(nearKey)),
             Quad(30, 160, 90)};
  // Fills the table up to 256 entries, the size that goes through the palette slot. Blue is 40
  // throughout, so no filler colour can be taken for magenta.
  for (int i = 3; i < 256; ++i) s.table.push_back(Quad(static_cast<BYTE>(i), static_cast<BYTE>(i / 2), 40));
  for (int row = 0; row < 4; ++row)  // bottom-up: the last row is the top one
    for (int x = 0; x < 8; ++x) s.pixels.push_back(row == 3 && x == 0 ? 2 : (x < 4 ? 0 : 1));
  return bmp_builder::BuildDib(s);
}

class PictureLayersTest : public IllustrationEnv {};

// Draws one layer twice at each depth, opaque and then transparent, and compares pixels read back
// from the bitmaps, because a depth may not hold the exact colour asked for.
TEST_F(PictureLayersTest, MagentaIsTransparentAtEveryDisplayDepth) {
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE("display depth " + std::to_string(depth));
    pt::SetDisplay(96, depth);
    // 5-6-5 pixels cannot tell RGB(254, 0, 255) from magenta: the nearest
    // colour they can tell is RGB(247, 0, 255).
    const COLORREF nearKey = depth == 16 ? RGB(247, 0, 255) : RGB(254, 0, 255);
    const std::vector<BYTE> dib = KeyDib(nearKey);
    // Taken after the display is set and before anything is made. The inner block ends the
    // canvases' lifetimes before the counters are compared again.
    const Counters before;
    {
      Canvas opaque(20, 12, RGB(0, 0, 128));
      Canvas target(20, 12, RGB(0, 0, 128));
      // Read back instead of repeating RGB(0, 0, 128), since the bitmap may hold a rounded form of
      // it.
      const COLORREF background = pt::ReadBitmapPixel(target.bitmap, 0, 0);
      HPALETTE palette = nullptr;
      // The bitmap slot is filled by the call below. The layer's origin is (2, 3), so its pixel
      // (1, 1) lands on canvas pixel (3, 4).
      PictureLayer layer{nullptr, 2, 3};
      ASSERT_EQ(ILL_CreateBitmapFromDib(module, nullptr, dib.data(), static_cast<DWORD>(dib.size()), &palette,
                                        &layer.bitmap),
                ILL_STATUS_OK);
      ASSERT_NE(palette, nullptr);
      const COLORREF nearRead = pt::ReadBitmapPixel(layer.bitmap, 5, 1);
      EXPECT_EQ(pt::ReadBitmapPixel(layer.bitmap, 1, 1), kMagenta);
      // Guards the premise of the test: had the near key merged with magenta at this depth, the
      // check that it is drawn opaque would prove nothing.
      EXPECT_NE(nearRead, kMagenta);
      const COLORREF green = pt::ReadBitmapPixel(layer.bitmap, 0, 0);
      // 5-6-5 pixels keep five bits of red, and 30 is not one of the levels they can hold, so the
      // exact colour is expected at the other depths alone.
      if (depth != 16) {
        EXPECT_EQ(green, RGB(30, 160, 90));
      }

      // Opaque: magenta shows as magenta.
      ASSERT_TRUE(ILL_DrawLayer(opaque.dc, &layer, FALSE));
      EXPECT_EQ(pt::ReadBitmapPixel(opaque.bitmap, 3, 4), kMagenta);

      // Has to follow the opaque draw, because the transparent one changes the layer's own bitmap:
      // its magenta pixels turn black, and a later opaque draw would no longer show magenta.
      ASSERT_TRUE(ILL_DrawLayer(target.dc, &layer, TRUE));
      EXPECT_EQ(pt::ReadBitmapPixel(target.bitmap, 2 + 1, 3 + 1), background);  // key: background
      EXPECT_EQ(pt::ReadBitmapPixel(target.bitmap, 2 + 5, 3 + 1), nearRead);    // near key: opaque
      EXPECT_EQ(pt::ReadBitmapPixel(target.bitmap, 2, 3), green);
      EXPECT_EQ(pt::ReadBitmapPixel(target.bitmap, 1, 3), background);          // outside the layer
      // The layer's own key pixels are black now; the others are as they were.
      EXPECT_EQ(pt::ReadBitmapPixel(layer.bitmap, 1, 1), RGB(0, 0, 0));
      EXPECT_EQ(pt::ReadBitmapPixel(layer.bitmap, 5, 1), nearRead);
      DeleteObject(layer.bitmap);
      DeleteObject(palette);
    }
    EXPECT_EQ(Counters(), before);
  }
}

// The palette argument works both ways: a null slot receives the palette made for the first
// picture, and the second load finds the slot filled and uses that palette.
TEST_F(PictureLayersTest, PalettePicturesKeepTheirColoursAndShareOnePalette) {
  for (int depth : {8, 32}) {
    SCOPED_TRACE("display depth " + std::to_string(depth));
    pt::SetDisplay(96, depth);
    const Counters before;
    HPALETTE palette = nullptr;
    HBITMAP first = nullptr, second = nullptr;
    ASSERT_EQ(ILL_LoadResourceBitmap(module, nullptr, IDB_SAMPLE_PALETTE, &palette, &first), ILL_STATUS_OK);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(pt::ReadBitmapPixel(first, 0, 0), CodeOf(IDB_SAMPLE_PALETTE));
    EXPECT_EQ(pt::ReadBitmapPixel(first, 2, 20), RGB(0x2A, 0x6F, 0xBF));
    // One step of red away from the transparent colour; it must come through the load without
    // being rounded to magenta.
    EXPECT_EQ(pt::ReadBitmapPixel(first, 30, 8), RGB(0xFE, 0x00, 0xFF));
    EXPECT_EQ(pt::ReadBitmapPixel(first, 14, 24), RGB(0xF2, 0xC2, 0x30));
    EXPECT_EQ(pt::ReadBitmapPixel(first, 28, 22), RGB(0x3F, 0xA3, 0x4D));
    const HPALETTE made = palette;
    const std::size_t objects = pt::LiveGdiObjectCount();
    ASSERT_EQ(ILL_LoadResourceBitmap(module, nullptr, IDB_SAMPLE_PALETTE_SECOND, &palette, &second), ILL_STATUS_OK);
    EXPECT_EQ(palette, made);
    // One more object is the second bitmap itself; a second palette would make it two.
    EXPECT_EQ(pt::LiveGdiObjectCount(), objects + 1);
    // The second picture's colours fall on the first one's palette, which on
    // a palette display lacks its number's colour.
    if (depth == 32) {
      EXPECT_EQ(pt::ReadBitmapPixel(second, 0, 0), CodeOf(IDB_SAMPLE_PALETTE_SECOND));
      EXPECT_EQ(pt::ReadBitmapPixel(second, 16, 4), RGB(0xC0, 0x39, 0x2B));
      EXPECT_EQ(pt::ReadBitmapPixel(second, 16, 12), RGB(0xF5, 0xE6, 0xCA));
    }
    DeleteObject(first);
    DeleteObject(second);
    // Both bitmaps shared this palette, so it is deleted once, after them.
    DeleteObject(palette);
    EXPECT_EQ(Counters(), before);
  }
}

TEST_F(PictureLayersTest, OtherResourceBitmapsAndMissingOnes) {
  const Counters before;
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  // Sixteen colours go through LoadBitmapW: no palette is made.
  ASSERT_EQ(ILL_LoadResourceBitmap(module, nullptr, IDB_SAMPLE_SIXTEEN_COLOURS, &palette, &bitmap), ILL_STATUS_OK);
  EXPECT_EQ(palette, nullptr);
  EXPECT_EQ(pt::ReadBitmapPixel(bitmap, 0, 0), CodeOf(IDB_SAMPLE_SIXTEEN_COLOURS));
  EXPECT_EQ(pt::ReadBitmapPixel(bitmap, 5, 5), RGB(0, 128, 0));
  EXPECT_EQ(pt::ReadBitmapPixel(bitmap, 16, 12), RGB(255, 255, 0));
  DeleteObject(bitmap);

  // `bitmap` still holds the handle deleted above, so the null check that follows shows that a
  // failed load clears the slot.
  EXPECT_EQ(ILL_LoadResourceBitmap(module, nullptr, 9999, &palette, &bitmap), ILL_STATUS_RESOURCE_MISSING);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(ILL_LoadResourceBitmap(nullptr, nullptr, IDB_SAMPLE_PALETTE, &palette, &bitmap),
            ILL_STATUS_BAD_ARGUMENT);

  PictureLayer* layers = nullptr;
  ASSERT_EQ(ILL_LoadSingleLayer(module, nullptr, 0, IDB_SAMPLE_TRUE_COLOUR, &layers, &palette), ILL_STATUS_OK);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers[0].x, 0);
  EXPECT_EQ(layers[0].y, 0);
  EXPECT_EQ(pt::ReadBitmapPixel(layers[0].bitmap, 0, 0), CodeOf(IDB_SAMPLE_TRUE_COLOUR));
  // The array has an entry with a null bitmap after its single picture.
  EXPECT_EQ(layers[1].bitmap, nullptr);
  // The result is 0 when the array was freed and 1 for a null pointer, so it must not be read as a
  // success flag. The layer's bitmap is not deleted here by hand: the counters at the end match
  // because this call does it.
  EXPECT_EQ(ILL_FreeGdiObjects(layers), 0);
  EXPECT_EQ(ILL_FreeGdiObjects(nullptr), 1);
  // `layers` still points at the freed array, so the null check below shows that the failed call
  // resets it.
  EXPECT_EQ(ILL_LoadSingleLayer(module, nullptr, 0, 9999, &layers, &palette), ILL_STATUS_RESOURCE_MISSING);
  EXPECT_EQ(layers, nullptr);
  EXPECT_EQ(Counters(), before);
}

TEST_F(PictureLayersTest, DibPalettes) {
  BmpSpec s;
  s.width = 1;
  s.height = 1;
  // One 24-bit pixel takes three bytes; the fourth pads the row to a multiple of four. Such a DIB
  // has no colour table, hence no palette.
  s.pixels = {1, 2, 3, 0};
  const std::vector<BYTE> trueColour = bmp_builder::BuildDib(s);
  EXPECT_EQ(ILL_CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(trueColour.data())), nullptr);
  s.bitCount = 8;
  // Three colours in use shorten the table from the 256 that eight bits would imply.
  s.clrUsed = 3;
  s.table = {Quad(1, 2, 3), Quad(40, 50, 60), Quad(255, 0, 255)};
  s.pixels = {2, 0, 0, 0};
  const std::vector<BYTE> three = bmp_builder::BuildDib(s);
  HPALETTE palette = ILL_CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(three.data()));
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY entries[4] = {};
  // Four entries are asked for and three come back, so the palette has the table's size and not a
  // rounded-up one.
  ASSERT_EQ(GetPaletteEntries(palette, 0, 4, entries), 3u);
  // The DIB's table stores blue first and a palette entry red first. Three different values reveal
  // a swap, which magenta, with equal red and blue, would not.
  EXPECT_EQ(RGB(entries[1].peRed, entries[1].peGreen, entries[1].peBlue), RGB(40, 50, 60));
  EXPECT_EQ(RGB(entries[2].peRed, entries[2].peGreen, entries[2].peBlue), kMagenta);
  DeleteObject(palette);
}

// One picture with what is expected of it: whether a palette is made, and the colour of one pixel
// in its row.
struct DibCase {
  const char* name;
  BmpSpec spec;
  bool palette;      // goes through the palette slot
  int x;
  COLORREF color;    // of pixel (x, 0)
};

std::vector<DibCase> DibCases() {
  std::vector<DibCase> cases;
  BmpSpec s;
  s.width = 8;
  s.height = 1;
  s.bitCount = 1;
  s.table = {Quad(200, 0, 0), Quad(0, 0, 200)};
  // The highest bit is the leftmost pixel: 0x40 is 0100 0000, so pixel 1 has index 1, the blue
  // entry. The zeros pad the row to four bytes.
  s.pixels = {0x40, 0, 0, 0};
  cases.push_back({"one bit, two colours", s, false, 1, RGB(0, 0, 200)});
  s = BmpSpec{};
  s.width = 2;
  s.height = 1;
  s.bitCount = 4;
  for (int i = 0; i < 16; ++i) s.table.push_back(Quad(static_cast<BYTE>(i * 16), 10, 20));
  // The high half of the byte is the left pixel: index 15, whose red is 15 * 16 = 240.
  s.pixels = {0xF3, 0, 0, 0};
  cases.push_back({"four bits, sixteen colours by the bit count", s, false, 0, RGB(240, 10, 20)});
  s = BmpSpec{};
  s.width = 2;
  s.height = 1;
  s.bitCount = 8;
  for (int i = 0; i < 256; ++i) s.table.push_back(Quad(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7));
  s.pixels = {200, 3, 0, 0};
  cases.push_back({"eight bits, 256 colours: palette", s, true, 0, RGB(200, 55, 7)});
  // Keeps the spec of the case before and cuts its table to 20, so the pixel must use an index
  // below 20: 19 gives RGB(19, 236, 7). ILL_CreateDibPalette makes a palette even for three
  // colours, so leaving one out here is decided by ILL_CreateBitmapFromDib.
  s.clrUsed = 20;
  s.table.resize(20);
  s.pixels = {19, 3, 0, 0};
  cases.push_back({"eight bits, twenty colours", s, false, 0, RGB(19, 236, 7)});
  s = BmpSpec{};
  s.width = 2;
  s.height = 1;
  s.bitCount = 16;
  s.compression = BI_BITFIELDS;
  s.masks = {0xF800, 0x07E0, 0x001F};
  // Little-endian words: 0xF800 is full red and 0x07E0 full green. Pixel 1 is the green one, and
  // its six full bits widen to 255.
  s.pixels = {0x00, 0xF8, 0xE0, 0x07};
  cases.push_back({"16 bits 5-6-5", s, false, 1, RGB(0, 255, 0)});
  s = BmpSpec{};
  s.width = 2;
  s.height = 1;
  // Bytes run blue, green, red, so 30, 20, 10 reads as RGB(10, 20, 30). Two pixels take six bytes
  // and two more pad the row.
  s.pixels = {1, 2, 3, 30, 20, 10, 0, 0};
  cases.push_back({"24 bits", s, false, 1, RGB(10, 20, 30)});
  s = BmpSpec{};
  s.width = 1;
  s.height = 1;
  s.bitCount = 32;
  s.pixels = {9, 8, 7, 0};
  cases.push_back({"32 bits", s, false, 0, RGB(7, 8, 9)});
  return cases;
}

TEST_F(PictureLayersTest, DatabaseDibsByBitCountAndLength) {
  const Counters before;
  for (const DibCase& c : DibCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> dib = bmp_builder::BuildDib(c.spec);
    const DWORD size = static_cast<DWORD>(dib.size());
    // Database records put a picture at any address: this one at an odd one.
    std::vector<BYTE> record(1, 0);
    record.insert(record.end(), dib.begin(), dib.end());
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(ILL_CreateBitmapFromDib(module, nullptr, record.data() + 1, size, &palette, &bitmap), ILL_STATUS_OK);
    EXPECT_EQ(palette != nullptr, c.palette);
    EXPECT_EQ(pt::ReadBitmapPixel(bitmap, c.x, 0), c.color);
    DeleteObject(bitmap);
    if (palette != nullptr) DeleteObject(palette);
    // Bits, table or header past the length: nothing is made.
    const DWORD table = static_cast<DWORD>(dib.size() - c.spec.pixels.size());
    // Each cut is one byte short of a boundary. With 256 colours the bits start at 40 + 1024 =
    // 1064 and the DIB is 1068 bytes long, so the cuts are 1067, 1063 and 39, the last one short
    // of the 40-byte header.
    for (DWORD cut : {size - 1, table - 1, DWORD{39}}) {
      // The handle in the slot may be one already deleted, and a filled slot could be taken as a
      // palette to use. `bitmap` keeps its old value on purpose of the check below: the call must
      // clear it.
      palette = nullptr;
      EXPECT_EQ(ILL_CreateBitmapFromDib(module, nullptr, dib.data(), cut, &palette, &bitmap), ILL_STATUS_FAILED)
          << cut;
      EXPECT_EQ(bitmap, nullptr);
      EXPECT_EQ(palette, nullptr);
    }
  }
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(ILL_CreateBitmapFromDib(module, nullptr, nullptr, 100, &palette, &bitmap), ILL_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(Counters(), before);
}

// Loads the palette sample and draws it transparent into `target`: FALSE when
// a step fails. Everything it makes is gone afterwards.
bool LoadAndDraw(HMODULE module, HDC target, WORD* status) {
  HPALETTE palette = nullptr;
  PictureLayer layer{nullptr, 1, 1};
  *status = ILL_LoadResourceBitmap(module, nullptr, IDB_SAMPLE_PALETTE, &palette, &layer.bitmap);
  // The draw is skipped when the load fails, so `*status` tells a failed load from a failed draw.
  const bool drawn = *status == ILL_STATUS_OK && ILL_DrawLayer(target, &layer, TRUE);
  if (layer.bitmap != nullptr) DeleteObject(layer.bitmap);
  if (palette != nullptr) DeleteObject(palette);
  return drawn;
}

TEST_F(PictureLayersTest, CountersComeBackAfterFailedGdiCalls) {
  for (int depth : {8, 32}) {
    pt::SetDisplay(96, depth);
    // Made before the counters are read and before any failure is set, so neither touches the
    // canvas.
    Canvas target(60, 40, RGB(0, 128, 128));
    WORD status = 0;
    const Counters before;
    EXPECT_TRUE(LoadAndDraw(module, target.dc, &status));
    EXPECT_EQ(Counters(), before);
    struct Failing {
      const char* function;
      WORD status;  // of the load when its first call fails
    };
    for (const Failing& f : {Failing{"CreateCompatibleDC", ILL_STATUS_FAILED}, Failing{"CreatePalette", ILL_STATUS_NO_MEMORY},
                             Failing{"CreateCompatibleBitmap", ILL_STATUS_FAILED}}) {
      // Walks the failure through the calls of the load and then the draw. The first call falls in
      // the load, so its status is known; for later ones just the clean-up is checked, whether or
      // not the run reaches that many calls.
      for (unsigned n = 1; n <= 6; ++n) {
        SCOPED_TRACE(std::string(f.function) + " call " + std::to_string(n) + " at depth " + std::to_string(depth));
        pt::FailNthCall(f.function, n);
        const bool drawn = LoadAndDraw(module, target.dc, &status);
        // Must come before the next pass: a failure that was not reached would otherwise stay set
        // and hit a later call.
        pt::ClearFailures();
        if (n == 1) {
          EXPECT_FALSE(drawn);
          EXPECT_EQ(status, f.status);
        }
        EXPECT_EQ(Counters(), before);
      }
    }
  }
}

// A 96 x 64 colour picture for the watermark: bands of colour and a disc.
std::vector<BYTE> WatermarkFile() {
  BmpSpec s;
  s.width = 96;
  s.height = 64;
  // A bottom-up bitmap stores its lowest row first, so `row` counts from the top while the loop
  // runs down from 63. A row is 96 * 3 = 288 bytes, a multiple of four, and needs no padding.
  for (int row = 63; row >= 0; --row) {
    for (int x = 0; x < 96; ++x) {
      const int dx = x - 60, dy = row - 30;
      const bool disc = dx * dx + dy * dy < 18 * 18;
      // The ramps stay within a byte: red reaches 255 at x = 95, green 252 at row 63, and blue
      // falls to 65.
      const BYTE r = disc ? 240 : static_cast<BYTE>(x * 255 / 95);
      const BYTE g = disc ? 200 : static_cast<BYTE>(row * 4);
      const BYTE b = disc ? 40 : static_cast<BYTE>(255 - x * 2);
      s.pixels.insert(s.pixels.end(), {b, g, r});
    }
  }
  return bmp_builder::BuildBmp(s);
}

TEST_F(PictureLayersTest, PicturesForAPerson) {
  {
    Canvas canvas(200, 110, RGB(150, 205, 200));
    HBRUSH stripe = CreateSolidBrush(RGB(60, 120, 170));
    for (int x = 0; x < 200; x += 20) {
      RECT r{x, 0, x + 8, 110};
      FillRect(canvas.dc, &r, stripe);
    }
    DeleteObject(stripe);
    // One slot serves all three loads: the first picture fills it, and it is deleted after the
    // loop, when no layer needs it any more.
    HPALETTE palette = nullptr;
    const struct {
      UINT id;
      int x, y;
    } placed[] = {{IDB_SAMPLE_PALETTE, 12, 12}, {IDB_SAMPLE_SIXTEEN_COLOURS, 70, 60}, {IDB_SAMPLE_TRUE_COLOUR, 130, 24}};
    for (const auto& p : placed) {
      PictureLayer layer{nullptr, p.x, p.y};
      ASSERT_EQ(ILL_LoadResourceBitmap(module, nullptr, p.id, &palette, &layer.bitmap), ILL_STATUS_OK);
      ASSERT_TRUE(ILL_DrawLayer(canvas.dc, &layer, TRUE));
      DeleteObject(layer.bitmap);
    }
    DeleteObject(palette);
    // The magenta of the sixteen-colour sample lets the stripes through.
    EXPECT_EQ(pt::ReadBitmapPixel(canvas.bitmap, 70 + 2, 60 + 20), pt::ReadBitmapPixel(canvas.bitmap, 70 + 2, 100));
    EXPECT_TRUE(pt::WriteBitmapPng(canvas.bitmap, PicturePath("illustration_layers.png")));
  }
  {
    const WText path = WriteFile("watermark.bmp", WatermarkFile());
    Canvas canvas(400, 140, RGB(255, 255, 255));
    HGLOBAL colour = STAMP_LoadBitmapFile(path.c_str(), nullptr, FALSE);
    HGLOBAL grey = STAMP_LoadBitmapFile(path.c_str(), nullptr, TRUE);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(grey, nullptr);
    // Both copies are drawn at twice the 96 x 64 size, side by side with their left edges at 4 and
    // 204.
    ASSERT_TRUE(STAMP_DrawDib(canvas.dc, 4, 6, 192, 128, colour, 0, 0, 96, 64, SRCCOPY));
    ASSERT_TRUE(STAMP_DrawDib(canvas.dc, 204, 6, 192, 128, grey, 0, 0, 96, 64, SRCCOPY));
    GlobalFree(colour);
    GlobalFree(grey);
    SIZE size{};
    const std::vector<COLORREF> pixels = pt::ReadBitmapPixels(canvas.bitmap, &size);
    bool coloured = false, allGrey = true;
    // Covers the drawn rows, 6 to 133. Columns 100 and 300 both show source column 48, as (100 -
    // 4) / 2 and (300 - 204) / 2 agree. One row with unequal red and blue proves colour, while
    // grey must hold in all of them.
    for (int y = 6; y < 134; ++y) {
      const COLORREF left = pixels[static_cast<std::size_t>(y) * size.cx + 100];
      const COLORREF right = pixels[static_cast<std::size_t>(y) * size.cx + 300];
      coloured = coloured || GetRValue(left) != GetBValue(left);
      allGrey = allGrey && GetRValue(right) == GetGValue(right) && GetGValue(right) == GetBValue(right);
    }
    EXPECT_TRUE(coloured);
    EXPECT_TRUE(allGrey);
    EXPECT_TRUE(pt::WriteBitmapPng(canvas.bitmap, PicturePath("watermark_bitmap_grey.png")));
  }
}

}  // namespace
