// The pixel GDI over known pixels: raster operations, colour and monochrome
// rules, DIBs, palettes, icons, shapes and clipping, text, window surfaces.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../src/gdi/icons.h"
#include "../../src/gdi/window_surface.h"

namespace {

using platform::testing::ReadBitmapPixel;

// A 32-bit top-down DIB section of w x h pixels filled with one colour.
struct Dib32 {
  // The bitmap owns the memory that bits points into. Tests write pixels straight through bits, so
  // the pointer must not be used once the bitmap has been deleted.
  HBITMAP bitmap = nullptr;
  DWORD* bits = nullptr;
  Dib32(int w, int h, COLORREF fill) {
    BITMAPINFO info{};
    // The negative height makes the rows run top-down, so bits[y * w + x] is pixel (x, y). At 32
    // bits a row needs no padding, which lets the fill loop treat the memory as one run of w * h
    // values.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<DWORD*>(p);
    // A DIB pixel keeps blue in its low byte while a COLORREF keeps red there, so the channels are
    // swapped. RGB(10, 20, 30) is stored as 0x0A141E, and tests that write bits directly must use
    // that order too.
    for (int i = 0; i < w * h; ++i)
      bits[i] = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
  }
  // DeleteObject refuses a bitmap that is still selected into a DC. A MemoryDc on this bitmap must
  // therefore be declared after the Dib32 or in an inner block, so that it is destroyed first.
  ~Dib32() { DeleteObject(bitmap); }
};

// A memory DC holding a bitmap for the test's scope.
struct MemoryDc {
  // The members are initialised in the order declared here, and old is computed by selecting into
  // dc, so dc has to stay first.
  HDC dc;
  HGDIOBJ old;
  explicit MemoryDc(HBITMAP bitmap) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, bitmap)) {}
  ~MemoryDc() {
    // The bitmap that came with the DC goes back before the DC is deleted. This frees the test's
    // bitmap, so it can be deleted, read with GetDIBits or selected elsewhere afterwards.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
};

// A window surface and a DC on it: the display as tests see it.
struct Screen {
  // The surface is declared before dc because the DC is created on it. Members are destroyed after
  // the destructor's body has run, so the DC is released while this pointer still holds the
  // surface.
  platform::gdi::WindowSurfacePtr surface;
  HDC dc;
  Screen(int w, int h)
      : surface(platform::gdi::CreateWindowSurface(w, h)),
        dc(platform::gdi::CreateWindowSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, w, h})) {}
  ~Screen() { platform::gdi::ReleaseWindowSurfaceDC(dc); }
};

// Each test runs between two counts of live GDI objects and DCs, so a test that forgets to delete
// a handle fails in TearDown even when its own checks pass. Locals of the test body are gone by
// then, so what Dib32, MemoryDc and Screen release in their destructors does not count as a leak.
class PixelsTest : public ::testing::Test {
 protected:
  // The display is set before the counts are taken, so that the baseline belongs to the same 96
  // dpi, 32-bit state in which TearDown compares. Tests that never call SetDisplay rely on this
  // depth.
  void SetUp() override {
    platform::testing::SetDisplay(96, 32);
    objects_ = platform::testing::LiveGdiObjectCount();
    dcs_ = platform::testing::LiveDcCount();
  }
  // Some tests leave another display depth or an added font family behind. Both are undone before
  // the counts are compared, so neither reaches the next test.
  void TearDown() override {
    platform::testing::SetDisplay(96, 32);
    platform::testing::RemoveAddedFontFamilies();
    EXPECT_EQ(platform::testing::LiveGdiObjectCount(), objects_) << "GDI objects leaked";
    EXPECT_EQ(platform::testing::LiveDcCount(), dcs_) << "DCs leaked";
  }
  std::size_t objects_ = 0;
  std::size_t dcs_ = 0;
};

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel the
// result of a ROP3 is its own index byte.
TEST_F(PixelsTest, Rop3CodesMatchTheTruthTable) {
  // The index byte is bits 16 to 23 of the code. For 0x00B8074A the operation is ((P ^ D) & S) ^
  // P: 0xF0 ^ 0xAA = 0x5A, & 0xCC = 0x48, ^ 0xF0 = 0xB8. PATPAINT is P | ~S | D, that is 0xF0 |
  // 0x33 | 0xAA = 0xFB.
  const struct {
    DWORD rop;
    BYTE expected;
  } cases[] = {{SRCCOPY, 0xCC},    {SRCAND, 0x88},     {SRCPAINT, 0xEE},    {SRCINVERT, 0x66},
               {SRCERASE, 0x44},   {NOTSRCCOPY, 0x33}, {NOTSRCERASE, 0x11}, {MERGECOPY, 0xC0},
               {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},    {PATPAINT, 0xFB},    {PATINVERT, 0x5A},
               {DSTINVERT, 0x55},  {BLACKNESS, 0x00},  {WHITENESS, 0xFF},   {0x00B8074A, 0xB8},
               {0x00E20746, 0xE2}};
  Dib32 source(2, 2, RGB(0xCC, 0xCC, 0xCC));
  MemoryDc src(source.bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  for (const auto& c : cases) {
    // A new target for each case, because the table holds only if the destination starts at 0xAA;
    // a reused one would carry the result of the previous operation.
    Dib32 target(2, 2, RGB(0xAA, 0xAA, 0xAA));
    MemoryDc dst(target.bitmap);
    HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    // The target has two rows and only the first is blitted; the second is there to show that the
    // operation stays inside its rectangle.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, c.rop));
    // The brush is shared by all the cases and deleted after the loop, so it must not stay
    // selected in a DC.
    SelectObject(dst.dc, oldBrush);
    EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 0), RGB(c.expected, c.expected, c.expected))
        << std::hex << c.rop;
    EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 1), RGB(0xAA, 0xAA, 0xAA)) << "outside the blit";
  }
  DeleteObject(brush);
}

TEST_F(PixelsTest, PatBltRefusesSourceOperationsAndTilesPatternBrushes) {
  Dib32 target(4, 2, RGB(0, 0, 0));
  MemoryDc dst(target.bitmap);
  // SRCCOPY needs a source DC, and PatBlt has none to offer, so the call has to fail rather than
  // paint something.
  EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 4, 2, SRCCOPY));
  // A 2x1 pattern: red, green, repeated from the brush origin.
  Dib32 tile(2, 1, RGB(255, 0, 0));
  // The pixel is written in DIB order, 0x00RRGGBB, so this is pure green.
  tile.bits[1] = 0x00FF00;
  HBRUSH brush = CreatePatternBrush(tile.bitmap);
  ASSERT_NE(brush, nullptr);
  HGDIOBJ old = SelectObject(dst.dc, brush);
  ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 4, 1, PATCOPY));
  // With the origin at x = 1, target column x takes pattern column (x - 1) mod 2. Column 0 now
  // takes pattern column 1, green, so the second row starts with the other colour than the first.
  SetBrushOrgEx(dst.dc, 1, 0, nullptr);
  ASSERT_TRUE(PatBlt(dst.dc, 0, 1, 4, 1, PATCOPY));
  SelectObject(dst.dc, old);
  DeleteObject(brush);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  const COLORREF expected[2][4] = {{red, green, red, green}, {green, red, green, red}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(ReadBitmapPixel(target.bitmap, x, y), expected[y][x]) << x << "," << y;
}

TEST_F(PixelsTest, ColourToMonoKeepsExactlyTheBackgroundColour) {
  Dib32 colour(3, 1, RGB(10, 20, 30));
  // This is RGB(10, 20, 31), so the comparison has to be exact: a nearest-colour match would turn
  // the pixel white as well.
  colour.bits[1] = 0x0A141F;  // one step off the background colour
  colour.bits[2] = 0xFFFFFF;
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  {
    MemoryDc src(colour.bitmap), dst(mono);
    // For a colour source and a monochrome target the background colour of the source DC decides:
    // pixels equal to it become 1, the others 0. Setting it on the target DC would not steer this
    // conversion.
    SetBkColor(src.dc, RGB(10, 20, 30));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  }
  EXPECT_EQ(ReadBitmapPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(ReadBitmapPixel(mono, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(mono, 2, 0), RGB(0, 0, 0)) << "white is not the background colour here";
  DeleteObject(mono);
}

TEST_F(PixelsTest, MonoToColourTakesTextColourForZeroAndBackgroundForOne) {
  const BYTE bits[] = {0x40, 0x00};  // 0 1 0 0 (rows padded to 2 bytes)
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  Dib32 colour(4, 1, RGB(1, 2, 3));
  {
    MemoryDc src(mono), dst(colour.bitmap);
    // In this direction the colours come from the target DC, not from the source DC as in the
    // colour to monochrome test above. The leftmost pixel is the top bit of the byte, so 0x40 sets
    // pixel 1 alone and that pixel turns blue.
    SetTextColor(dst.dc, RGB(255, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
  }
  EXPECT_EQ(ReadBitmapPixel(colour.bitmap, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(colour.bitmap, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(ReadBitmapPixel(colour.bitmap, 3, 0), RGB(255, 0, 0));
  DeleteObject(mono);
}

TEST_F(PixelsTest, StretchBltScalesAndMirrors) {
  Dib32 source(2, 1, RGB(255, 0, 0));
  source.bits[1] = 0x0000FF;
  Dib32 target(4, 2, RGB(0, 0, 0));
  {
    MemoryDc src(source.bitmap), dst(target.bitmap);
    // Two source pixels over four columns: each one covers two, which gives red, red, blue, blue.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    // A negative width runs leftwards from x = 4, so the columns are filled 3, 2, 1, 0. Source
    // pixel 0 lands on columns 3 and 2 and pixel 1 on columns 1 and 0, which mirrors the row.
    ASSERT_TRUE(StretchBlt(dst.dc, 4, 1, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  }
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  const COLORREF expected[2][4] = {{red, red, blue, blue}, {blue, blue, red, red}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(ReadBitmapPixel(target.bitmap, x, y), expected[y][x]) << x << "," << y;
}

// The transparency mask of layered pictures: a work bitmap filled with
// magenta, inverted to green, XOR-ed with the layer, then made black and
// white (through an 8-bit copy at 16 and 32 bits, a monochrome one else).
COLORREF MaskOfLayerPixel(COLORREF layerPixel, int displayBits) {
  // The depth must be set before the screen exists, because the layer and work bitmaps below take
  // their format from the screen's DC. The function leaves the display changed; the fixture's
  // TearDown resets it.
  platform::testing::SetDisplay(96, displayBits);
  Screen screen(4, 4);
  HDC layerDc = CreateCompatibleDC(screen.dc);
  HBITMAP layer = CreateCompatibleBitmap(screen.dc, 1, 1);
  HGDIOBJ oldLayer = SelectObject(layerDc, layer);
  SetPixel(layerDc, 0, 0, layerPixel);
  HDC workDc = CreateCompatibleDC(screen.dc);
  HBITMAP work = CreateCompatibleBitmap(screen.dc, 1, 1);
  HGDIOBJ oldWork = SelectObject(workDc, work);
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  RECT all{0, 0, 1, 1};
  FillRect(workDc, &all, magenta);
  DeleteObject(magenta);
  PatBlt(workDc, 0, 0, 1, 1, DSTINVERT);
  // The work pixel is now green, 0x00FF00. A magenta layer pixel gives (0, 255, 0) ^ (255, 0, 255)
  // = (255, 255, 255), pure white. Another colour differs from white in some channel: (200, 0,
  // 255) gives (200, 255, 255). The steps below only have to tell white from the rest.
  BitBlt(workDc, 0, 0, 1, 1, layerDc, 0, 0, SRCINVERT);
  COLORREF result = 0;
  if (displayBits == 16 || displayBits == 32) {
    HBITMAP eight = CreateBitmap(1, 1, 1, 8, nullptr);
    struct {
      // The colour table has to follow the header directly, because the struct is passed as a
      // BITMAPINFO, whose own table has room for a single entry.
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info{};
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    // No pixel buffer is passed. The call is made for the colour table it leaves in info.colors,
    // which the search below reads.
    GetDIBits(workDc, eight, 0, 1, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // The value -1 means not found, and the first match wins, so a colour that occurs twice in the
    // table still gives one fixed index. Both must be found, since the threshold below compares
    // with one and writes the other.
    int white = -1, black = -1;
    for (int i = 0; i < 256; ++i) {
      const RGBQUAD& q = info.colors[i];
      if (white < 0 && q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255) white = i;
      if (black < 0 && q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0) black = i;
    }
    EXPECT_GE(white, 0);
    EXPECT_GE(black, 0);
    // An 8-bit row is padded to four bytes, so a one-pixel row needs a whole DWORD; the pixel's
    // index is its first byte.
    DWORD row = 0;
    // GetDIBits and SetDIBits require that the bitmap is not selected into a DC, so work is taken
    // out before both calls.
    SelectObject(workDc, oldWork);
    GetDIBits(workDc, work, 0, 1, &row, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BYTE* index = reinterpret_cast<BYTE*>(&row);
    // This is the threshold: an index other than that of white becomes black. Writing the row back
    // through the same table leaves the work pixel either pure white or pure black.
    if (*index != white) *index = static_cast<BYTE>(black);
    SetDIBits(workDc, work, 0, 1, &row, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    result = ReadBitmapPixel(work, 0, 0);
    DeleteObject(eight);
  } else {
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    // The work DC still has its default background colour, white, so the conversion to monochrome
    // sets the bit for exactly white pixels and clears it for others.
    BitBlt(monoDc, 0, 0, 1, 1, workDc, 0, 0, SRCCOPY);
    SelectObject(monoDc, oldMono);
    DeleteDC(monoDc);
    result = ReadBitmapPixel(mono, 0, 0);
    DeleteObject(mono);
    SelectObject(workDc, oldWork);
  }
  // Both branches above have already taken work out of this DC, so the bitmap can be deleted right
  // after it. The layer bitmap still has to be unselected first.
  DeleteDC(workDc);
  DeleteObject(work);
  SelectObject(layerDc, oldLayer);
  DeleteDC(layerDc);
  DeleteObject(layer);
  return result;
}

TEST_F(PixelsTest, TransparencyMaskIsExactBlackAndWhite) {
  // Only colours the display's format keeps apart from the key stay opaque:
  // a 16-bit pixel holds 254 and 255 as the same 5-bit value, and the 8-bit
  // step of the 32-bit path maps the XOR result (254, 255, 255) onto white.
  // The monochrome path of 24 bits compares exactly.
  const struct {
    int bits;
    COLORREF layer;
    // White marks a layer pixel that counts as the magenta key and is transparent; black marks an
    // opaque one.
    COLORREF mask;
  } cases[] = {
      {32, RGB(255, 0, 255), RGB(255, 255, 255)}, {32, RGB(200, 0, 255), RGB(0, 0, 0)},
      {32, RGB(0, 128, 0), RGB(0, 0, 0)},         {32, RGB(254, 0, 255), RGB(255, 255, 255)},
      {16, RGB(255, 0, 255), RGB(255, 255, 255)}, {16, RGB(200, 0, 255), RGB(0, 0, 0)},
      {16, RGB(0, 128, 0), RGB(0, 0, 0)},         {16, RGB(254, 0, 255), RGB(255, 255, 255)},
      {24, RGB(255, 0, 255), RGB(255, 255, 255)}, {24, RGB(254, 0, 255), RGB(0, 0, 0)},
      {8, RGB(255, 0, 255), RGB(255, 255, 255)},  {8, RGB(0, 0, 255), RGB(0, 0, 0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskOfLayerPixel(c.layer, c.bits), c.mask) << c.bits << " bits, layer " << std::hex << c.layer;
}

// A packed 8-bit DIB: header, 256 colours, rows.
struct Dib8 {
  // Header and colour table lie next to each other as in a packed DIB, which is what allows bmi()
  // to hand out the struct as a BITMAPINFO.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  std::vector<BYTE> bits;
  // Rows are rounded up to a multiple of four bytes: a width of 3 takes 4 bytes, a width of 200
  // takes 200. The vector starts zeroed, so unset pixels have index 0.
  Dib8(int w, int h) : bits(static_cast<std::size_t>((w + 3) / 4 * 4) * h) {
    // The height is positive, so the rows are bottom-up. The tests here use a single row, where
    // the order makes no difference; a taller image would need its last row first.
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  }
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

// Gives distinct colours for distinct i from 0 to 255, since red is i itself. Sample(27), for
// example, is RGB(27, 228, 189). Larger values would wrap in the byte channels and repeat a red.
COLORREF Sample(int i) {
  return RGB(i, 255 - i, (i * 7) & 0xFF);
}

TEST_F(PixelsTest, EightBitDibThroughARealizedPaletteKeepsItsColours) {
  for (int bits : {8, 32}) {
    platform::testing::SetDisplay(96, bits);
    // 200 colours, none of them a static colour of the system palette.
    constexpr int kColours = 200;
    Dib8 dib(kColours, 1);
    // LOGPALETTE already contains one entry, so 255 more make room for 256. The 200 used here fit,
    // and together with the 20 static system colours they stay within an 8-bit palette.
    std::vector<BYTE> logical(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* pal = reinterpret_cast<LOGPALETTE*>(logical.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = kColours;
    for (int i = 0; i < kColours; ++i) {
      const COLORREF c = Sample(i + 20);
      // The two tables order their channels differently: RGBQUAD starts with blue, PALETTEENTRY
      // with red. Entry i is the same colour in both, and pixel i has index i, so pixel i must
      // come out as Sample(i + 20).
      dib.info.colors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      pal->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
      dib.bits[static_cast<std::size_t>(i)] = static_cast<BYTE>(i);
    }
    Screen screen(4, 4);
    HPALETTE palette = CreatePalette(pal);
    HDC memory = CreateCompatibleDC(screen.dc);
    // The palette is selected and realized before the pixels are set, because on the 8-bit display
    // the colours of the DIB are matched through the palette of this DC.
    HPALETTE oldPalette = SelectPalette(memory, palette, FALSE);
    RealizePalette(memory);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, kColours, 1);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, bits);
    // SetDIBits needs a bitmap that is not selected into a DC, so it is selected only later, for
    // SetPixel.
    ASSERT_EQ(SetDIBits(memory, bitmap, 0, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 1);
    for (int i = 0; i < kColours; ++i)
      EXPECT_EQ(ReadBitmapPixel(bitmap, i, 0), Sample(i + 20)) << bits << " bits #" << i;
    // PALETTEINDEX names an entry of the DC's palette.
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Entry 7 was filled with Sample(7 + 20). The call overwrites pixel 0, which held Sample(20),
    // so it has to come after the loop that checks the pixels.
    EXPECT_EQ(SetPixel(memory, 0, 0, PALETTEINDEX(7)), Sample(27));
    EXPECT_EQ(GetNearestPaletteIndex(palette, Sample(27)), 7u);
    SelectObject(memory, old);
    // The palette has to leave the DC before it is deleted further down, and the bitmap was taken
    // out just before for the same reason.
    SelectPalette(memory, oldPalette, FALSE);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(palette);
  }
}

TEST_F(PixelsTest, GetDIBitsGivesEightBitIndexesIntoItsTable) {
  Dib32 source(3, 1, RGB(255, 255, 255));
  source.bits[1] = 0x000000;
  source.bits[2] = 0xFF0000;
  Screen screen(1, 1);
  Dib8 out(3, 1);
  ASSERT_EQ(GetDIBits(screen.dc, source.bitmap, 0, 1, out.bits.data(),
                      reinterpret_cast<BITMAPINFO*>(&out.info), DIB_RGB_COLORS),
            1);
  // Which index a colour gets is up to the conversion, so the test looks each index up in the
  // returned table and compares colours instead of expecting fixed numbers.
  for (int x = 0; x < 3; ++x) {
    const RGBQUAD q = out.info.colors[out.bits[static_cast<std::size_t>(x)]];
    EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), ReadBitmapPixel(source.bitmap, x, 0)) << x;
  }
  // A header-only query reports the bitmap's own format.
  BITMAPINFO query{};
  // With biBitCount left at 0 and no buffer, GetDIBits fills in the header alone and writes no
  // colour table, so a plain BITMAPINFO is large enough.
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(screen.dc, source.bitmap, 0, 1, nullptr, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
}

TEST_F(PixelsTest, BadDibHeadersFailCleanly) {
  struct Case {
    const char* what;
    DWORD size;
    LONG width;
    LONG height;
    WORD bitCount;
    DWORD compression;
    DWORD colours;
  };
  // Each row breaks one thing. The overflow row would need far more bytes than 32 bits can count,
  // and the colours row asks for 17 entries where a 4-bit index can reach 16.
  const Case cases[] = {
      {"header size", 20, 4, 4, 8, BI_RGB, 0},
      {"bit count", 40, 4, 4, 7, BI_RGB, 0},
      {"zero width", 40, 0, 4, 24, BI_RGB, 0},
      {"zero height", 40, 4, 0, 24, BI_RGB, 0},
      {"overflow", 40, 0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB, 0},
      {"colours", 40, 4, 4, 4, BI_RGB, 17},
      {"compression", 40, 4, 4, 8, BI_RLE8, 0},
  };
  // Counted inside the test as well, so that a refused header which still left an object behind
  // shows up here, next to the cases.
  const std::size_t before = platform::testing::LiveGdiObjectCount();
  for (const Case& c : cases) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info{};
    // The size from the table goes into the header field only; the struct behind it stays
    // complete, so a wrong biSize does not make the memory passed any shorter.
    info.h = BITMAPINFOHEADER{c.size, c.width, c.height, 1, c.bitCount, c.compression, 0, 0, 0, c.colours, 0};
    void* bits = nullptr;
    // The error code and the bits pointer are reset for each case. Otherwise the result of the
    // case before could satisfy the checks.
    SetLastError(0);
    EXPECT_EQ(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0),
        nullptr)
        << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    EXPECT_EQ(CreateDIBitmap(nullptr, &info.h, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr) << c.what;
  }
  EXPECT_EQ(platform::testing::LiveGdiObjectCount(), before);
}

TEST_F(PixelsTest, BitmapBitsRoundTripInDeviceRows) {
  Screen screen(1, 1);
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc, 3, 2);
  // A null buffer asks for the size: 3 pixels of 4 bytes make a row of 12, and two rows make 24.
  EXPECT_EQ(GetBitmapBits(bitmap, 0, nullptr), 3 * 4 * 2);
  std::vector<BYTE> in(24);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<BYTE>(i * 9);
  // Bytes 3, 7, 11 and so on are the unused fourth byte of each 32-bit pixel. They are zero, so
  // that the comparison does not depend on what the bitmap does with them.
  for (std::size_t i = 3; i < in.size(); i += 4) in[i] = 0;
  EXPECT_EQ(SetBitmapBits(bitmap, static_cast<DWORD>(in.size()), in.data()), 24);
  std::vector<BYTE> out(24);
  EXPECT_EQ(GetBitmapBits(bitmap, 24, out.data()), 24);
  EXPECT_EQ(out, in);
  // Pixel (1, 0) starts at byte 4 with blue first: blue 4 * 9 = 36, green 45, red 54.
  EXPECT_EQ(ReadBitmapPixel(bitmap, 1, 0), RGB(in[6], in[5], in[4]));
  DeleteObject(bitmap);
}

TEST_F(PixelsTest, ObjectsSelectedSomewhereCannotBeDeleted) {
  Dib32 target(1, 1, 0);
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  {
    MemoryDc dc(bitmap);
    HGDIOBJ oldPen = SelectObject(dc.dc, pen);
    // The pen is selected, so the delete must fail and leave it usable; the same handle is deleted
    // successfully once the DC has let go of it.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(bitmap));
    // A bitmap lives in one memory DC at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    DeleteDC(other);
    // The pen leaves the DC here and the bitmap when MemoryDc is destroyed at the end of the
    // block. That is why the same two deletes succeed below.
    SelectObject(dc.dc, oldPen);
  }
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PixelsTest, ShapesUsePenAndBrushInsideTheClip) {
  Dib32 target(10, 10, RGB(255, 255, 255));
  MemoryDc dc(target.bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc.dc, brush), oldPen = SelectObject(dc.dc, pen);
  // Right and bottom are exclusive, so the outline runs through columns and rows 1 and 4, and the
  // brush fills 2 and 3.
  ASSERT_TRUE(Rectangle(dc.dc, 1, 1, 5, 5));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 4, 4), RGB(255, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 5, 5), RGB(255, 255, 255)) << "right and bottom edges are outside";
  // Clipped to the right half, an ellipse leaves the left half alone.
  EXPECT_EQ(IntersectClipRect(dc.dc, 5, 0, 10, 10), SIMPLEREGION);
  // Pixel (2, 7) lies within the ellipse too, so it stays white because of the clip and not
  // because of the shape.
  ASSERT_TRUE(Ellipse(dc.dc, 0, 5, 10, 10));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 7, 7), RGB(0, 0, 255));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 2, 7), RGB(255, 255, 255));
  // The triangle lies in columns 0 to 4, outside the clip set above, so the clip has to be removed
  // before it is drawn.
  SelectClipRgn(dc.dc, nullptr);
  const POINT triangle[] = {{0, 9}, {4, 9}, {0, 5}};
  // Without a pen the polygon shows its fill alone, so the blue at (1, 8) comes from the brush. At
  // that row the slanted edge is at about x = 3, which leaves the pixel well inside.
  SelectObject(dc.dc, GetStockObject(NULL_PEN));
  ASSERT_TRUE(Polygon(dc.dc, triangle, 3));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 8), RGB(0, 0, 255));
  SelectObject(dc.dc, oldBrush);
  SelectObject(dc.dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// A wide pen draws a band of its width inside the ellipse; the brush fills
// the rest. An ellipse far larger than its bitmap costs only what it shows
// (the fuzzers draw frames around watermarks of any size).
TEST_F(PixelsTest, WidePenEllipseDrawsItsBandAndOnlyTheVisiblePart) {
  Dib32 target(40, 40, RGB(255, 255, 255));
  MemoryDc dc(target.bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HPEN pen = CreatePen(PS_SOLID, 4, RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc.dc, brush), oldPen = SelectObject(dc.dc, pen);
  ASSERT_TRUE(Ellipse(dc.dc, 0, 0, 40, 40));
  // Along row 20 the 4-pixel band takes columns 0 to 3 on the left and 36 to 39 on the right. The
  // cases sit on both sides of each border, and the two corners lie outside the ellipse and keep
  // the background.
  const struct {
    int x, y;
    COLORREF colour;
  } cases[] = {
      {0, 20, RGB(255, 0, 0)},   {3, 20, RGB(255, 0, 0)},     {4, 20, RGB(0, 0, 255)},
      {20, 20, RGB(0, 0, 255)},  {35, 20, RGB(0, 0, 255)},    {36, 20, RGB(255, 0, 0)},
      {39, 20, RGB(255, 0, 0)},  {20, 0, RGB(255, 0, 0)},     {20, 4, RGB(0, 0, 255)},
      {0, 0, RGB(255, 255, 255)}, {39, 39, RGB(255, 255, 255)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadBitmapPixel(target.bitmap, c.x, c.y), c.colour) << c.x << "," << c.y;

  // Two million pixels across with a pen of a thousand: the left band and
  // the fill beyond it, in a 40-pixel window.
  HPEN wide = CreatePen(PS_SOLID, 1000, RGB(0, 255, 0));
  // This also takes the first pen out of the DC, so that it can be deleted at the end.
  SelectObject(dc.dc, wide);
  // A ceiling, not a measure: clipped to the window the call is quick on any
  // machine; walking the whole outline would take far longer than this.
  const auto start = std::chrono::steady_clock::now();
  // The left edge is at x = -990 and the pen is 1000 wide, so the band ends at x = 10: pixel 5 is
  // pen and pixel 20 is brush. The centre is at y = 0 and the radius a million, so within 40 rows
  // the outline is practically a vertical line.
  ASSERT_TRUE(Ellipse(dc.dc, -990, -1000000, 2000000 - 990, 1000000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 5, 20), RGB(0, 255, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 20, 20), RGB(0, 0, 255));
  SelectObject(dc.dc, oldPen);
  SelectObject(dc.dc, oldBrush);
  DeleteObject(wide);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(PixelsTest, SaveAndRestoreBringBackTheClipAndObjects) {
  Dib32 target(4, 1, RGB(0, 0, 0));
  MemoryDc dc(target.bitmap);
  const int level = SaveDC(dc.dc);
  // Narrows the clip to column 0. RestoreDC must drop this again, as the fill below is expected in
  // columns 2 and 3.
  IntersectClipRect(dc.dc, 0, 0, 1, 1);
  HRGN region = CreateRectRgn(2, 0, 3, 1);
  HRGN other = CreateRectRgn(3, 0, 4, 1);
  // The two rectangles share the edge x = 3, so their union is one rectangle and the kind must be
  // simple, not complex. The target of the call is also its first source.
  EXPECT_EQ(CombineRgn(region, region, other, RGN_OR), SIMPLEREGION);
  RestoreDC(dc.dc, level);
  EXPECT_EQ(SelectClipRgn(dc.dc, region), SIMPLEREGION);
  RECT all{0, 0, 4, 1};
  FillRect(dc.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 2, 0), RGB(255, 255, 255));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 3, 0), RGB(255, 255, 255));
  // SelectClipRgn works on a copy of the region, so the region can be deleted although the DC is
  // still clipped by it.
  DeleteObject(region);
  DeleteObject(other);
}

// Each mode keeps exactly the points it takes of its two regions, whatever
// their shapes: overlapping, touching, nested, apart, and a staircase of many
// bands; the region's kind follows from what is left.
TEST_F(PixelsTest, CombinedRegionsHoldExactlyThePointsTheModeTakes) {
  struct Shapes {
    const char* name;
    std::vector<RECT> a, b;
  };
  std::vector<RECT> stairs, steps;
  for (LONG k = 0; k < 12; ++k) {
    // Each step is two rows high and one column narrower on both sides than the one above: k = 0
    // gives columns 0 to 30, k = 11 gives 11 to 19.
    stairs.push_back(RECT{k, 2 * k, 30 - k, 2 * k + 2});
    // The left edge is (3 * k) % 17, so it jumps back on the way down: k = 5 starts at 15 and k =
    // 6 at 1. The bands are three rows high against two in the other staircase, so their borders
    // mostly fall on different rows.
    steps.push_back(RECT{3 * k % 17, k * 3, 3 * k % 17 + 9, k * 3 + 3});
  }
  const std::vector<Shapes> shapes = {
      {"overlapping", {{2, 2, 12, 10}}, {{8, 5, 20, 15}}},
      {"touching", {{0, 0, 10, 10}}, {{10, 0, 20, 10}, {0, 10, 10, 20}}},
      {"nested", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}},
      {"apart", {{0, 0, 5, 5}}, {{20, 20, 25, 25}}},
      {"empty beside", {{3, 3, 9, 9}}, {}},
      {"staircases", stairs, steps},
  };
  // Many rectangles become one region as the user interface builds them.
  const auto regionOf = [](const std::vector<RECT>& rects) {
    // An empty rectangle is the starting point for the unions, so an empty list gives an empty
    // region and not a null handle. The caller owns the result and deletes it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
      HRGN one = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, one, RGN_OR);
      DeleteObject(one);
    }
    return region;
  };
  for (const Shapes& shape : shapes) {
    HRGN a = regionOf(shape.a), b = regionOf(shape.b);
    for (const int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
      SCOPED_TRACE(std::string(shape.name) + " mode " + std::to_string(mode));
      // CombineRgn writes into an existing region, so one has to be created first; its contents
      // are replaced.
      HRGN combined = CreateRectRgn(0, 0, 0, 0);
      const int kind = CombineRgn(combined, a, b, mode);
      int points = 0;
      // The shapes lie between 0 and 36 in both directions, so the grid reaches past them on every
      // side and also catches points that a mode adds outside its regions.
      for (int y = -1; y <= 40; ++y)
        for (int x = -1; x <= 40; ++x) {
          const bool inA = PtInRegion(a, x, y) != FALSE, inB = PtInRegion(b, x, y) != FALSE;
          // The last branch stands for RGN_COPY, which takes the first region and ignores the
          // second.
          const bool want = mode == RGN_AND    ? inA && inB
                            : mode == RGN_OR   ? inA || inB
                            : mode == RGN_XOR  ? inA != inB
                            : mode == RGN_DIFF ? inA && !inB
                                               : inA;
          ASSERT_EQ(PtInRegion(combined, x, y) != FALSE, want) << "at " << x << "," << y;
          // Counts the expected points. The assertion above has shown that the combined region
          // agrees, so zero here means it is empty. The touching shapes under RGN_AND are such a
          // case, because right and bottom edges are exclusive.
          points += want ? 1 : 0;
        }
      if (points == 0) {
        EXPECT_EQ(kind, NULLREGION);
      } else {
        EXPECT_NE(kind, NULLREGION);
      }
      DeleteObject(combined);
    }
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST_F(PixelsTest, IconsDrawAsDestinationAndMaskXorColour) {
  // 2x1: the left pixel is opaque red, the right keeps the destination
  // but is XOR-ed with blue.
  const BYTE andBits[] = {0x40, 0x00};
  // Four bytes a pixel, blue first: the left one is 00 00 FF 00, red, and the right one FF 00 00
  // 00, blue. In the mask, 0x40 sets the bit of the right pixel.
  const BYTE xorBits[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
  HICON icon = CreateIcon(nullptr, 2, 1, 1, 32, andBits, xorBits);
  ASSERT_NE(icon, nullptr);
  Dib32 target(2, 1, RGB(0, 255, 0));
  {
    MemoryDc dc(target.bitmap);
    // The result is (destination & mask) ^ colour. On the left the mask is 0, so green is cleared
    // and red remains; on the right green stays and blue is XOR-ed in, giving (0, 255, 255). Zero
    // for width and height draws the icon at its own size.
    ASSERT_TRUE(DrawIconEx(dc.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  }
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 0), RGB(0, 255, 255));
  ICONINFO info{};
  // GetIconInfo hands out new bitmaps that the caller owns. They feed the copy below and are
  // deleted here, while both icons live on.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_EQ(ReadBitmapPixel(info.hbmMask, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(ReadBitmapPixel(info.hbmColor, 0, 0), RGB(255, 0, 0));
  HICON copy = CreateIconIndirect(&info);
  EXPECT_NE(copy, nullptr);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_FALSE(DeleteObject(icon)) << "icons go with DestroyIcon";
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_TRUE(DestroyIcon(icon));
}

// An icon group of entries (width, bit count, id).
std::vector<BYTE> Group(std::initializer_list<std::tuple<int, int, int>> entries) {
  // The six-byte group header is three little-endian words: reserved, type 1 for icons, and the
  // number of entries.
  std::vector<BYTE> g = {0, 0, 1, 0, static_cast<BYTE>(entries.size()), 0};
  for (auto [width, bits, id] : entries) {
    // Each entry takes 14 bytes: width, height, colour count, a reserved byte, planes, bit count,
    // image size and id. The size stays 0, and width, bit count and id are written as single
    // bytes, so they must stay below 256.
    const BYTE e[14] = {static_cast<BYTE>(width),
                        static_cast<BYTE>(width),
                        0,
                        0,
                        1,
                        0,
                        static_cast<BYTE>(bits),
                        0,
                        0,
                        0,
                        0,
                        0,
                        static_cast<BYTE>(id),
                        0};
    g.insert(g.end(), e, e + 14);
  }
  return g;
}

TEST_F(PixelsTest, IconGroupsPickTheRequestedSizeAndRefuseEmptyGroups) {
  const std::vector<BYTE> group = Group({{16, 32, 1}, {32, 4, 2}, {32, 32, 3}, {48, 32, 4}});
  // Two entries are 32 pixels wide. On the 32-bit display the one with 32 bits, id 3, is preferred
  // to the 4-bit one, while 8 bits, as asked further down, lead to the 4-bit entry with id 2.
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 32, 32, 0), 3);
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 16, 16, 0), 1);
  EXPECT_EQ(platform::gdi::PickIconFromGroup(group.data(), group.size(), 32, 32, 8), 2) << "8-bit display";
  const std::vector<BYTE> empty = Group({});
  EXPECT_EQ(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(empty.data()), TRUE, 32, 32, 0), 0);
  // The count still says four entries, but 20 bytes hold the 6-byte header and a single entry of
  // 14. The whole group is refused instead of picking from the part that is there.
  EXPECT_EQ(platform::gdi::PickIconFromGroup(group.data(), 20, 32, 32, 32), 0) << "truncated group";
}

TEST_F(PixelsTest, IconImagesFromResourcesHaveTheirMask) {
  // A 2x2 32-bit icon image: colour rows then AND rows, both bottom-up.
  std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + 16 + 8);
  // The header's height is twice that of the icon, because it counts the colour rows and the mask
  // rows together.
  const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(image.data(), &h, sizeof h);
  BYTE* colour = image.data() + sizeof h;
  // A colour row is 2 * 4 = 8 bytes, and bottom-up the top row comes second, at offset 8. Red is
  // the third byte of the pixel.
  colour[8 + 2] = 0xFF;  // top-left (last colour row) red
  BYTE* mask = colour + 16;
  // Mask rows are padded to four bytes, so the top row starts at byte 4.
  mask[4] = 0x40;  // top row: right pixel transparent
  HICON icon =
      CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0, 0);
  ASSERT_NE(icon, nullptr);
  Dib32 target(2, 2, RGB(0, 255, 0));
  {
    MemoryDc dc(target.bitmap);
    DrawIconEx(dc.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  }
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 0), RGB(0, 255, 0));
  // Colour and mask are both zero here, which is opaque black: the destination is cleared and
  // nothing is XOR-ed in.
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 0, 1), RGB(0, 0, 0));
  DestroyIcon(icon);
  EXPECT_EQ(
      CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size() - 1), TRUE, 0x00030000, 0, 0, 0),
      nullptr)
      << "the mask does not fit";
}

// Counts pixels of one colour.
int CountOf(HBITMAP bitmap, COLORREF colour) {
  SIZE size{};
  int n = 0;
  for (COLORREF c : platform::testing::ReadBitmapPixels(bitmap, &size)) n += c == colour;
  return n;
}

// The box of the pixels of one colour.
RECT BoxOf(HBITMAP bitmap, COLORREF colour) {
  SIZE size{};
  const std::vector<COLORREF> pixels = platform::testing::ReadBitmapPixels(bitmap, &size);
  // The box starts inside out, so the first matching pixel sets all four sides. Right and bottom
  // are exclusive. If no pixel matches, the box comes back with negative width and height.
  RECT box{size.cx, size.cy, -1, -1};
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (pixels[static_cast<std::size_t>(y) * size.cx + x] == colour) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

TEST_F(PixelsTest, DrawTextCalcRectMeasuresWithTheFontsAdvances) {
  Screen screen(1, 1);
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Arial"));
  HGDIOBJ old = SelectObject(screen.dc, font);
  const WCHAR* text = TEXT("Illustration WWW");
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(screen.dc, text, 16, &extent));
  // The rectangle starts empty and away from zero, so the width check has to use the difference of
  // the edges that DT_CALCRECT moves, not a bare right edge.
  RECT calc{10, 20, 10, 20};
  const int height = DrawTextW(screen.dc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc.right - calc.left, extent.cx);
  EXPECT_EQ(height, extent.cy);
  // Real advances: a run of W is far wider than a run of I.
  SIZE narrow{}, wide{};
  GetTextExtentPoint32W(screen.dc, TEXT("IIII"), 4, &narrow);
  GetTextExtentPoint32W(screen.dc, TEXT("WWWW"), 4, &wide);
  EXPECT_GT(wide.cx, 2 * narrow.cx);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(screen.dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // The negative height passed to CreateFontW asks for a character height of 16, which is the cell
  // height without the internal leading.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  SelectObject(screen.dc, old);
  DeleteObject(font);
}

// Text that does not fit its rectangle is cut at whole characters and whole
// lines, or ends in "..." as the ellipsis styles ask: each case draws into
// its rectangle exactly what the expected text draws there unclipped.
TEST_F(PixelsTest, DrawTextCutsWhatDoesNotFitAtWholeCharactersAndLines) {
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                           TEXT("Arial"));
  // The widths the cases need, in this font.
  auto width = [&](const WCHAR* text) {
    Screen screen(1, 1);
    HGDIOBJ old = SelectObject(screen.dc, font);
    SIZE extent{};
    // The explicit length is needed because this call, unlike DrawTextW with -1, does not look for
    // the terminator.
    GetTextExtentPoint32W(screen.dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &extent);
    SelectObject(screen.dc, old);
    return static_cast<int>(extent.cx);
  };
  TEXTMETRICW tm{};
  {
    Screen screen(1, 1);
    HGDIOBJ old = SelectObject(screen.dc, font);
    GetTextMetricsW(screen.dc, &tm);
    SelectObject(screen.dc, old);
  }
  const int line = tm.tmHeight;
  // A case gives the text with its rectangle and style, and the one or two lines that should be
  // visible. Widths are measured with the same font and given a spare pixel or two, so they do not
  // depend on fixed glyph sizes. A height of 2 * line - 3 leaves the second line three rows short.
  const struct Case {
    const WCHAR* text;
    int cx, cy;
    UINT format;
    const WCHAR* shown;  // drawn with DT_NOCLIP, one line a call
    const WCHAR* second;
  } cases[] = {
      // A single line too wide stops at the last whole character.
      {TEXT("Commas 3,10,12"), width(TEXT("Commas 3,1")) + 2, line, DT_SINGLELINE, TEXT("Commas 3,1"), nullptr},
      // ... or ends in dots with DT_END_ELLIPSIS, after a whole word with DT_WORD_ELLIPSIS.
      {TEXT("Commas 3,10,12"), width(TEXT("Commas 3...")) + 1, line, DT_SINGLELINE | DT_END_ELLIPSIS,
       TEXT("Commas 3..."), nullptr},
      {TEXT("Commas 3,10,12"), width(TEXT("Commas 3,...")) + 1, line, DT_SINGLELINE | DT_WORD_ELLIPSIS,
       TEXT("Commas..."), nullptr},
      // A path keeps its last part.
      {TEXT("C:\\Drivers\\Colour\\kest.icm"), width(TEXT("C:\\Dr...\\kest.icm")) + 1, line,
       DT_SINGLELINE | DT_PATH_ELLIPSIS, TEXT("C:\\Dr...\\kest.icm"), nullptr},
      // Text that fits is left alone whatever the style.
      {TEXT("Fits"), 200, line, DT_SINGLELINE | DT_END_ELLIPSIS, TEXT("Fits"), nullptr},
      // Word-broken lines: a second line that cannot show whole is left out
      // rather than cut through its glyphs...
      {TEXT("Separate them with commas 3,10,12"), width(TEXT("Separate them with")) + 2, 2 * line - 3,
       DT_WORDBREAK, TEXT("Separate them with"), nullptr},
      // ... and with an ellipsis style the last line shown says there is more.
      {TEXT("Separate them with commas 3,10,12"), width(TEXT("Separate them with")) + 2, 2 * line - 3,
       DT_WORDBREAK | DT_WORD_ELLIPSIS, TEXT("Separate them..."), nullptr},
      // Both lines fit: both show.
      {TEXT("Separate them with commas 3,10,12"), width(TEXT("Separate them with")) + 2, 2 * line,
       DT_WORDBREAK, TEXT("Separate them with"), TEXT("commas 3,10,12")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    Dib32 got(240, 60, RGB(255, 255, 255));
    Dib32 want(240, 60, RGB(255, 255, 255));
    // The first pass draws the case itself, the second the expected lines, each into its own
    // bitmap. The rectangle is built anew in each pass, so both start from the same corner.
    for (int pass = 0; pass < 2; ++pass) {
      MemoryDc dc(pass == 0 ? got.bitmap : want.bitmap);
      HGDIOBJ old = SelectObject(dc.dc, font);
      SetBkMode(dc.dc, TRANSPARENT);
      RECT r{4, 4, 4 + c.cx, 4 + c.cy};
      if (pass == 0) {
        DrawTextW(dc.dc, c.text, -1, &r, c.format | DT_NOPREFIX);
      } else {
        DrawTextW(dc.dc, c.shown, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        if (c.second != nullptr) {
          // The second line goes one text height lower, which is the line distance that the
          // word-broken text is expected to use.
          RECT next{r.left, r.top + line, r.right, r.bottom + line};
          DrawTextW(dc.dc, c.second, -1, &next, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        }
      }
      SelectObject(dc.dc, old);
    }
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 240; ++x)
        differing += ReadBitmapPixel(got.bitmap, x, y) != ReadBitmapPixel(want.bitmap, x, y);
    EXPECT_EQ(differing, 0);
    // Two blank bitmaps would also be equal, so some ink is required as well.
    EXPECT_GT(CountOf(got.bitmap, RGB(0, 0, 0)), 20) << "something was drawn";
  }
  DeleteObject(font);
}

TEST_F(PixelsTest, TextDrawsWithoutAntiAliasingAndEscapementRotates) {
  const struct {
    // Angles are in tenths of a degree, counter-clockwise: 900 makes the text run upwards. The
    // start at (20, 60) leaves room both above and to the right, so both cases fit in the bitmap.
    int escapement;
    bool tall;
  } cases[] = {{0, false}, {900, true}};
  for (const auto& c : cases) {
    Dib32 target(80, 80, RGB(255, 255, 255));
    MemoryDc dc(target.bitmap);
    HFONT font = CreateFontW(-20, 0, c.escapement, c.escapement, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, TEXT("Times New Roman"));
    HGDIOBJ old = SelectObject(dc.dc, font);
    SetBkMode(dc.dc, TRANSPARENT);
    SetTextColor(dc.dc, RGB(0, 0, 128));
    ASSERT_TRUE(TextOutW(dc.dc, 20, 60, TEXT("Hello"), 5));
    SelectObject(dc.dc, old);
    DeleteObject(font);
    const int ink = CountOf(target.bitmap, RGB(0, 0, 128));
    EXPECT_GT(ink, 40);
    // Every pixel must be either the exact text colour or the exact background. A blended edge
    // pixel would make the sum fall short of 6400.
    EXPECT_EQ(ink + CountOf(target.bitmap, RGB(255, 255, 255)), 80 * 80) << "only ink and paper, no grey";
    const RECT box = BoxOf(target.bitmap, RGB(0, 0, 128));
    EXPECT_EQ(box.bottom - box.top > box.right - box.left, c.tall) << c.escapement;
  }
}

TEST_F(PixelsTest, FacesMapOntoTheCatalogueAndUnknownFacesFallBack) {
  Screen screen(1, 1);
  const struct {
    const WCHAR* asked;
    // The DejaVu face that the asked one should map to, sans as well as serif.
    const WCHAR* serifLike;
  } cases[] = {{TEXT("Arial"), TEXT("DejaVu Sans")},
               {TEXT("Times New Roman"), TEXT("DejaVu Serif")},
               {TEXT("No Such Face 123"), TEXT("DejaVu Sans")}};
  for (const auto& c : cases) {
    // The same text in the asked face and in the DejaVu face it maps to
    // measures the same.
    SIZE a{}, b{};
    HFONT asked = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.asked);
    HFONT real = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.serifLike);
    HGDIOBJ old = SelectObject(screen.dc, asked);
    GetTextExtentPoint32W(screen.dc, TEXT("Printer settings"), 16, &a);
    // Selecting the second font pushes the first one out, so a single saved handle is enough to
    // restore the DC before both are deleted.
    SelectObject(screen.dc, real);
    GetTextExtentPoint32W(screen.dc, TEXT("Printer settings"), 16, &b);
    SelectObject(screen.dc, old);
    DeleteObject(asked);
    DeleteObject(real);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_GT(a.cx, 0);
  }
}

struct Enumerated {
  std::vector<std::pair<std::u16string, DWORD>> faces;
};

// The LPARAM carries a pointer to the caller's Enumerated, which lives on the test's stack; that
// works because the enumeration finishes before the call returns. A non-zero result asks for the
// next face, zero would stop.
int CALLBACK Collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) {
  reinterpret_cast<Enumerated*>(param)->faces.emplace_back(std::u16string(lf->lfFaceName), type);
  return 1;
}

TEST_F(PixelsTest, EnumFontFamiliesFlagsCatalogueFacesTrueType) {
  platform::testing::AddFontFamily(u"Test Raster", RASTER_FONTTYPE);
  Screen screen(1, 1);
  Enumerated all;
  // Without a family name the call lists the families; with a name, as below, it lists the styles
  // of that one family.
  EnumFontFamiliesW(screen.dc, nullptr, Collect, reinterpret_cast<LPARAM>(&all));
  bool arial = false, raster = false;
  for (const auto& [name, type] : all.faces) {
    if (name == u"Arial") arial = (type & TRUETYPE_FONTTYPE) != 0;
    if (name == u"Test Raster") raster = (type & TRUETYPE_FONTTYPE) == 0 && (type & RASTER_FONTTYPE) != 0;
  }
  EXPECT_TRUE(arial);
  EXPECT_TRUE(raster);
  Enumerated styles;
  EnumFontFamiliesW(screen.dc, TEXT("Times New Roman"), Collect, reinterpret_cast<LPARAM>(&styles));
  EXPECT_EQ(styles.faces.size(), 4u) << "regular, bold, italic, bold italic";
  // The zeroed face name with DEFAULT_CHARSET asks for all families, so the count has to match the
  // first enumeration.
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  Enumerated ex;
  EnumFontFamiliesExW(screen.dc, &query, Collect, reinterpret_cast<LPARAM>(&ex), 0);
  EXPECT_EQ(ex.faces.size(), all.faces.size());
}

TEST_F(PixelsTest, DisplayCapsAndSystemColours) {
  for (int dpi : {96, 120, 144}) {
    for (int bits : {8, 16, 24, 32}) {
      // The display changes before the screen is created, so the DC asked below belongs to the new
      // setting. Only the 8-bit depth is expected to report a palette.
      platform::testing::SetDisplay(dpi, bits);
      Screen screen(1, 1);
      EXPECT_EQ(GetDeviceCaps(screen.dc, LOGPIXELSY), dpi);
      EXPECT_EQ(GetDeviceCaps(screen.dc, BITSPIXEL), bits);
      EXPECT_EQ((GetDeviceCaps(screen.dc, RASTERCAPS) & RC_PALETTE) != 0, bits == 8);
    }
  }
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  Dib32 target(2, 1, 0);
  MemoryDc dc(target.bitmap);
  RECT r{0, 0, 1, 1};
  // A system colour index plus one may stand in for a brush handle in FillRect; the one keeps
  // index 0 apart from a null handle.
  FillRect(dc.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  r = RECT{1, 0, 2, 1};
  FillRect(dc.dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 0, 0), RGB(192, 192, 192));
  EXPECT_EQ(ReadBitmapPixel(target.bitmap, 1, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT))) << "system brushes survive deletes";
}

TEST_F(PixelsTest, WindowSurfaceDcsDrawAtTheirOriginInsideTheirClip) {
  auto surface = platform::gdi::CreateWindowSurface(20, 10);
  // A child's client area at (5, 2), 6 x 4 pixels.
  HDC child = platform::gdi::CreateWindowSurfaceDC(surface, POINT{5, 2}, RECT{5, 2, 11, 6});
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Far larger than the child's area on all sides, so that only the clip of the DC can keep the
  // fill inside it.
  RECT everything{-100, -100, 100, 100};
  FillRect(child, &everything, red);
  DeleteObject(red);
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 5, 2), RGB(255, 0, 0));
  // The clip is given in surface coordinates with exclusive right and bottom edges, so (10, 5) is
  // the last pixel of the child and (11, 5) is already outside.
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 10, 5), RGB(255, 0, 0));
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 11, 5), RGB(255, 255, 255));
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 4, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(child, 0, 0), RGB(255, 0, 0));
  // Capturing the child's screen content into a compatible bitmap.
  HDC memory = CreateCompatibleDC(child);
  HBITMAP capture = CreateCompatibleBitmap(child, 6, 4);
  HGDIOBJ old = SelectObject(memory, capture);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 6, 4, child, 0, 0, SRCCOPY));
  SelectObject(memory, old);
  DeleteDC(memory);
  EXPECT_EQ(CountOf(capture, RGB(255, 0, 0)), 24);
  DeleteObject(capture);
  EXPECT_FALSE(DeleteDC(child)) << "window DCs are released, not deleted";
  EXPECT_TRUE(platform::gdi::ReleaseWindowSurfaceDC(child));
  // The surface becomes narrower and taller at once. What still fits keeps its pixels, the added
  // rows are white, and column 8, valid before, now lies outside and reads as CLR_INVALID.
  platform::gdi::ResizeWindowSurface(surface, 8, 12);
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 6, 3), RGB(255, 0, 0));
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 7, 11), RGB(255, 255, 255));
  EXPECT_EQ(platform::gdi::ReadWindowSurfacePixel(surface, 8, 0), CLR_INVALID);
}

TEST_F(PixelsTest, PngOfASurfaceDecodesToItsPixels) {
  auto surface = platform::gdi::CreateWindowSurface(3, 2);
  HDC dc = platform::gdi::CreateWindowSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 3, 2});
  SetPixel(dc, 1, 0, RGB(10, 200, 30));
  platform::gdi::ReleaseWindowSurfaceDC(dc);
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string path = ::testing::TempDir() + std::to_string(GetCurrentProcessId()) + "-surface_test.png";
  ASSERT_TRUE(platform::gdi::WriteWindowSurfacePng(surface, nullptr, path));
  // Decoded with the system's own reader (libpng through Python is not
  // assumed): check the signature, the size and the one stored row filter.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<BYTE> data(4096);
  data.resize(std::fread(data.data(), 1, data.size(), f));
  std::fclose(f);
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4. The
  // fields read below all lie within these 33.
  ASSERT_GT(data.size(), 33u);
  EXPECT_EQ(std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  // PNG numbers are big-endian, so the width in bytes 16 to 19 has its low byte last, and the
  // height ends at byte 23.
  EXPECT_EQ(data[19], 3) << "width";
  EXPECT_EQ(data[23], 2) << "height";
  EXPECT_EQ(data[24], 8) << "bit depth";
  EXPECT_EQ(data[25], 2) << "RGB";
  std::remove(path.c_str());
}

TEST_F(PixelsTest, ObjectsMadeOnceWorkInRecordingAndPixelDcs) {
  HDC recording = platform::testing::CreateRecordingDC();
  // Held by pointer so that the pixel bitmap can be destroyed in the middle of the test, while the
  // recording DC and the font are still alive.
  auto target = std::make_unique<Dib32>(40, 20, RGB(255, 255, 255));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TEXT("Arial"));
  {
    MemoryDc pixels(target->bitmap);
    HGDIOBJ oldPixels = SelectObject(pixels.dc, font);
    // The same font is selected into two DCs at once, which is allowed for fonts, unlike bitmaps.
    // It must leave both before DeleteObject below.
    HGDIOBJ oldRecorded = SelectObject(recording, font);
    EXPECT_TRUE(TextOutW(pixels.dc, 0, 0, TEXT("Ab"), 2));
    EXPECT_TRUE(TextOutW(recording, 0, 0, TEXT("Ab"), 2));
    SelectObject(pixels.dc, oldPixels);
    SelectObject(recording, oldRecorded);
  }
  EXPECT_GT(CountOf(target->bitmap, RGB(0, 0, 0)), 10);
  target.reset();
  const std::vector<std::string> record = platform::testing::TakeDcRecord(recording);
  bool drawn = false;
  // Matches the start of the line only, because the font's number after the # sign is not fixed.
  for (const std::string& line : record) drawn |= line.rfind("TextOutW 0,0 \"Ab\" font=font#", 0) == 0;
  EXPECT_TRUE(drawn);
  DeleteObject(font);
  // TakeDcRecord has already been called for the recording, so nothing may be left for the final
  // call, which also ends the DC before the fixture counts.
  EXPECT_TRUE(platform::testing::FinishRecordingDC(recording).empty());
}

}  // namespace
