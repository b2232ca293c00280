// The pictures of kestres.xrs as the drivers load them: each bitmap and icon
// at its size and colour depth, the key colour magenta around the drawings
// that are drawn as layers, no marker coding a picture's number, and no two
// pictures of a chooser alike, so that each tells its setting apart.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resource_ids.h"
#include "shipped_file.h"

namespace {

namespace pt = platform::testing;

// Magenta marks transparency in two ways: layer bitmaps store it in their pixels, and Icon paints
// it over the pixels its mask hides. The corner checks of both tests can therefore compare with
// this one value.
constexpr COLORREF kKey = RGB(255, 0, 255);

// The shape a bitmap must have exactly. The height is also handed to Decode as the number of rows
// to read, and the depth decides whether a full colour table is expected.
struct Shape {
  int width;
  int height;
  int bits;
  bool layer;  // drawn over the page with magenta transparent
};

// A run of bitmap ids that share a shape.
struct PictureRun {
  // Serves the failure messages only; no check depends on it.
  const char* what;
  // The ids of one run must all show different pictures, while pictures in separate runs may look
  // the same. Where the line between two runs is drawn therefore decides what is compared.
  std::vector<unsigned> ids;
  Shape shape;
};

// Gives first, first + 1 and so on up to first + count - 1, so Range(IDB_JOB_TYPE_0, 6) ends at
// IDB_JOB_TYPE_0 + 5. It relies on the ids being numbered without gaps; scattered ids have to be
// listed by name instead. A count of 0 gives an empty list.
std::vector<unsigned> Range(unsigned first, unsigned count) {
  std::vector<unsigned> ids;
  for (unsigned k = 0; k < count; ++k) ids.push_back(first + k);
  return ids;
}

// The table behind the bitmap tests, built on the first call and shared by reference afterwards.
// Each shape reads width, height, bits per pixel, layer. A bitmap added to the shipped file needs
// an entry here, or EveryShippedBitmapBelongsToARun fails.
const std::vector<PictureRun>& Bitmaps() {
  static const std::vector<PictureRun> runs = {
      {"colour mode", {IDB_COLOUR_MODE_0, IDB_COLOUR_MODE_1, IDB_COLOUR_MODE_2}, {64, 48, 8, true}},
      {"colour processing",
       {IDB_SETTING271_264, IDB_SETTING271_513, IDB_SETTING271_1, IDB_SETTING271_8, IDB_SETTING271_769,
        IDB_SETTING271_257, IDB_SETTING271_776, IDB_SETTING271_1032, IDB_SETTING271_1288},
       {64, 48, 8, true}},
      {"colour processing, monochrome page",
       {IDB_SETTING271_ALT_264, IDB_SETTING271_ALT_513, IDB_SETTING271_ALT_1, IDB_SETTING271_ALT_8,
        IDB_SETTING271_ALT_769, IDB_SETTING271_ALT_257, IDB_SETTING271_ALT_776, IDB_SETTING271_ALT_1032,
        IDB_SETTING271_ALT_1288},
       {64, 48, 8, true}},
      {"colour matching",
       {IDB_SETTING293_1, IDB_SETTING293_2, IDB_SETTING293_3, IDB_SETTING293_4},
       {64, 48, 8, true}},
      {"rendering",
       {IDB_SETTING390_0, IDB_SETTING390_1, IDB_SETTING390_2, IDB_SETTING390_3, IDB_SETTING390_4,
        IDB_SETTING390_6, IDB_SETTING390_8, IDB_SETTING390_9},
       {64, 48, 8, true}},
      {"screening",
       {IDB_SETTING291_0, IDB_SETTING291_3, IDB_SETTING291_4, IDB_SETTING291_5, IDB_SETTING291_6},
       {64, 48, 8, true}},
      {"job type", Range(IDB_JOB_TYPE_0, 6), {64, 48, 8, true}},
      {"duplex",
       {IDB_DUPLEX_1, IDB_DUPLEX_1_LANDSCAPE, IDB_DUPLEX_2, IDB_DUPLEX_2_LANDSCAPE, IDB_DUPLEX_3,
        IDB_DUPLEX_3_LANDSCAPE},
       {64, 48, 8, true}},
      {"staple", Range(IDB_STAPLE_0, 20), {64, 48, 8, true}},
      {"punch", Range(IDB_PUNCH_0, 10), {64, 48, 8, true}},
      {"fold", Range(IDB_SETTING448_0, 6), {64, 48, 8, true}},
      {"manual feed",
       {IDB_SETTING438_1, IDB_SETTING438_2, IDB_SETTING438_WIDE_1, IDB_SETTING438_WIDE_2},
       {64, 48, 8, true}},
      {"layout, pages per sheet", Range(IDB_LAYOUT_A_FIRST, 105), {80, 60, 4, false}},
      {"layout, pages per sheet (second run)", Range(IDB_LAYOUT_A_SECOND, 43), {80, 60, 4, false}},
      {"layout, poster", Range(IDB_LAYOUT_C, 24), {80, 60, 4, false}},
      {"layout, booklet", Range(IDB_LAYOUT_B, 32), {80, 60, 4, false}},
      {"finishing sheets, upright",
       {IDB_FINISH_BACK_UPRIGHT, IDB_FINISH_TOP_UPRIGHT, IDB_FINISH_BOOKLET_BACK_UPRIGHT},
       {60, 55, 4, true}},
      {"finishing sheets, turned",
       {IDB_FINISH_BACK_TURNED, IDB_FINISH_TOP_TURNED, IDB_FINISH_BOOKLET_BACK_TURNED},
       {80, 51, 4, true}},
      {"finishing, large sheet upright", {IDB_FINISH_LARGE_UPRIGHT}, {65, 56, 4, true}},
      {"finishing, large sheet turned", {IDB_FINISH_LARGE_TURNED}, {81, 52, 4, true}},
      {"finishing, large booklet upright", {IDB_FINISH_LARGE_BOOKLET_UPRIGHT}, {65, 68, 4, true}},
      {"finishing, large booklet turned", {IDB_FINISH_LARGE_BOOKLET_TURNED}, {93, 52, 4, true}},
      {"finishing, saddle stitches", {IDB_FINISH_SADDLE_STITCH}, {21, 34, 4, true}},
      {"finishing, two staples", {IDB_FINISH_STAPLES_LEFT}, {26, 30, 4, true}},
      {"finishing, corner staple", {IDB_FINISH_STAPLE_CORNER}, {30, 17, 4, true}},
      {"finishing, two staples turned", {IDB_FINISH_STAPLES_LEFT_TURNED}, {13, 39, 4, true}},
      {"finishing, staple across the top-right or bottom-left corner", {IDB_FINISH_STAPLE_FALLING}, {6, 6, 4, true}},
      {"finishing, holes left", {IDB_FINISH_HOLES_LEFT}, {26, 12, 4, true}},
      {"finishing, holes top", {IDB_FINISH_HOLES_TOP}, {46, 7, 4, true}},
      {"finishing, holes right", {IDB_FINISH_HOLES_RIGHT}, {55, 29, 4, true}},
      {"finishing, holes left turned", {IDB_FINISH_HOLES_LEFT_TURNED}, {4, 34, 4, true}},
      {"finishing, holes top turned", {IDB_FINISH_HOLES_TOP_TURNED}, {49, 13, 4, true}},
      {"finishing, holes right turned", {IDB_FINISH_HOLES_RIGHT_TURNED}, {68, 34, 4, true}},
      {"finishing, opens sideways", {IDB_FINISH_OPENS_SIDEWAYS}, {30, 12, 4, true}},
      {"finishing, opens upwards", {IDB_FINISH_OPENS_UPWARDS}, {26, 18, 4, true}},
      {"finishing, top of the page", {IDB_FINISH_PAGE_TOP}, {9, 12, 4, true}},
      {"finishing, finished set upright", Range(IDB_FINISH_RESULT_UPRIGHT, 8), {13, 17, 4, true}},
      {"finishing, finished set turned", Range(IDB_FINISH_RESULT_TURNED, 8), {17, 13, 4, true}},
      {"colour-balance sample", {IDB_COLOUR_BALANCE_SAMPLE}, {72, 48, 8, false}},
      {"slider samples",
       {IDB_BRIGHTNESS_SAMPLE, IDB_SATURATION_SAMPLE, IDB_CONTRAST_SAMPLE},
       {64, 8, 24, false}},
      {"background pattern", {IDB_PICTURE_PATTERN}, {8, 8, 24, false}},
      {"watermark sheet, upright", {IDB_WATERMARK_PORTRAIT_PAGE}, {110, 155, 24, true}},
      {"watermark sheet, turned", {IDB_WATERMARK_LANDSCAPE_PAGE}, {155, 110, 24, true}},
      {"status link", {IDB_STATUS_LINK}, {24, 16, 24, true}},
  };
  return runs;
}

// Icons need less than bitmaps: they are square, so one size covers both sides, and depth and
// transparency are the same demand for each of them, written in the test itself.
struct Icons {
  const char* what;
  std::vector<unsigned> ids;
  int size;
};

// Works like Bitmaps, but the search for unlisted ids at the end covers bitmaps only, so a new
// icon has to be entered here by hand to be checked.
const std::vector<Icons>& IconRuns() {
  static const std::vector<Icons> runs = {
      {"list marks", {IDI_LIST_OFF, IDI_LIST_ON, IDI_LIST_STATE_STOP, IDI_LIST_STATE_WARN}, 16},
      {"trays", {IDI_TRAY_PORTRAIT, IDI_TRAY_LANDSCAPE}, 16},
      {"binding edge of window 14", Range(IDI_SETTING267_1199_1, 14), 32},
      {"binding edge of window 14, turned", Range(IDI_SETTING267_1199_ALT_4, 4), 32},
      {"booklets of window 16", Range(IDI_SETTING1291_1531_SECOND, 8), 32},
      {"binding, shift and margin sides", Range(IDI_SETTING382_FIRST, 24), 32},
      {"binding of the turned page", Range(IDI_SETTING382_SECOND, 5), 32},
      {"posters",
       {IDI_SETTING296_514, IDI_SETTING296_514 + 1, IDI_SETTING296_514 + 2, IDI_SETTING296_258},
       16},
      {"margin side, turned page", {IDI_MARGIN_SIDE_TURNED}, 32},
      {"sheet printer", {IDI_SHEET_PRINTER}, 32},
      {"icon panel, lit", Range(IDI_PANEL_ORIENTATION, 6), 32},
      {"icon panel, unlit", Range(IDI_PANEL_ORIENTATION_OFF, 6), 32},
  };
  return runs;
}

// A resource's bytes in the file.
std::vector<BYTE> Resource(HMODULE file, unsigned id, LPCWSTR type) {
  HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(id), type);
  // A missing resource becomes an empty vector. Decode turns that into a picture without pixels,
  // and the tests' ASSERT_FALSE on empty pixels then reports it under the id being traced.
  if (found == nullptr) return {};
  const DWORD size = SizeofResource(file, found);
  // The memory belongs to the loaded module and is not to be freed; the bytes are copied out, so
  // the result does not depend on it.
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(file, found)));
  return bytes != nullptr ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>{};
}

// A packed DIB decoded to its pixels, top row first; empty when it is not one
// this package writes.
struct Decoded {
  // Stays all zero when decoding fails, so its width and height are then 0 too.
  BITMAPINFOHEADER header{};
  std::vector<COLORREF> pixels;
  // Rows lie one after another, biWidth pixels each, with y counted from the top. There is no
  // range check, so callers first make sure that pixels is not empty.
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * header.biWidth + x]; }
};

// The caller gives the row count because the header cannot be relied on for it: an icon's biHeight
// counts its colour rows and its mask rows together. Depths of 4 and 8 bits go through the colour
// table, others are read as direct colour.
Decoded Decode(const std::vector<BYTE>& dib, int rowsOfColour) {
  Decoded d;
  if (dib.size() < sizeof(BITMAPINFOHEADER)) return d;
  std::memcpy(&d.header, dib.data(), sizeof d.header);
  const int width = d.header.biWidth, bits = d.header.biBitCount;
  // A biClrUsed of 0 means a full table, 16 entries at 4 bits or 256 at 8. Above 8 bits no table
  // is counted, and the pixels are taken to follow the header directly.
  const std::size_t colours = bits <= 8 ? (d.header.biClrUsed != 0 ? d.header.biClrUsed : (1u << bits)) : 0;
  // Each stored row is padded to a multiple of 4 bytes. At 13 pixels of 4 bits, 52 bits round up
  // to 2 words, so 8 bytes; at 110 pixels of 24 bits, 330 bytes become 332.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const BYTE* table = dib.data() + d.header.biSize;
  const BYTE* rows = table + colours * 4;
  // Data too short for the rows asked for gives an empty picture with a zeroed header, not a
  // partly filled one.
  if (rows + stride * rowsOfColour > dib.data() + dib.size()) return Decoded{};
  for (int y = 0; y < rowsOfColour; ++y) {
    // The rows are stored bottom first. With 48 rows, y = 0 reads stored row 47, which puts the
    // top row first in pixels.
    const BYTE* row = rows + stride * static_cast<std::size_t>(rowsOfColour - 1 - y);
    for (int x = 0; x < width; ++x) {
      const BYTE* quad = nullptr;
      BYTE direct[3] = {};
      switch (bits) {
        case 4:
          // Two pixels share a byte, the left one in the high half: 0x3A gives entry 3 for an even
          // x and entry 10 for the odd x after it. Table entries are 4 bytes long.
          quad = table + 4 * ((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
          break;
        case 8:
          quad = table + 4 * row[x];
          break;
        default:
          std::memcpy(direct, row + static_cast<std::size_t>(x) * (bits / 8), 3);
          quad = direct;
          break;
      }
      // Table entries and direct pixels both hold blue, green, red in that order, so the indexes
      // run backwards for RGB. The fourth byte of a table entry is not used.
      d.pixels.push_back(RGB(quad[2], quad[1], quad[0]));
    }
  }
  return d;
}

// The colour that would code a picture's number: the tests' marked copies
// carry it, the shipped file never.
COLORREF MarkerOf(unsigned number) {
  // Splits the number over red and green: 0x0123 gives red 0x01, green 0x23, blue 0xA5. For 16-bit
  // resource ids no two numbers share a marker.
  return RGB(number >> 8, number & 0xFF, 0xA5);
}

class ShippedPicturesTest : public ShippedFileTest {
 protected:

  // The icon's one image (RT_ICON named by its group), decoded.
  Decoded Icon(unsigned id) {
    // An icon takes two lookups: the group resource under the icon's id names the number of the
    // image, and the image itself is a separate RT_ICON resource.
    const std::vector<BYTE> group = Resource(file_, id, RT_GROUP_ICON);
    // A 6-byte group header and one 14-byte entry are the least that can name an image.
    if (group.size() < 6 + 14) return {};
    WORD image = 0;
    // The image number is the last word of the first entry, 12 bytes into it, so it stands at
    // offset 18 of the group.
    std::memcpy(&image, group.data() + 6 + 12, sizeof image);
    const std::vector<BYTE> dib = Resource(file_, image, RT_ICON);
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    // The stored height covers the colour rows and the mask rows: a 32-pixel icon says 64, and 32
    // rows are decoded.
    Decoded d = Decode(dib, header.biHeight / 2);
    // Halved so that the test can compare it with the icon's visible size. After a failed Decode
    // it is 0 and stays 0, which also keeps the mask loop from running.
    d.header.biHeight /= 2;
    // Pixels under a set mask bit are transparent: shown as the key colour.
    const std::size_t colourStride =
        ((static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    // The mask has one bit per pixel and the same 4-byte padding, so a row takes 4 bytes at 16
    // pixels as well as at 32.
    const std::size_t maskStride = ((static_cast<std::size_t>(header.biWidth) + 31) / 32) * 4;
    // The mask follows the last colour row. No colour table is added to the offset, which fits the
    // 24-bit depth that the icon test demands.
    const BYTE* mask = dib.data() + header.biSize + colourStride * d.header.biHeight;
    // The mask is stored bottom row first like the colours, and the highest bit of a byte is its
    // leftmost pixel: x = 10 tests bit 0x20 of byte 1.
    for (int y = 0; y < d.header.biHeight && !d.pixels.empty(); ++y)
      for (int x = 0; x < header.biWidth; ++x)
        if (mask[maskStride * (d.header.biHeight - 1 - y) + x / 8] & (0x80 >> (x % 8)))
          d.pixels[static_cast<std::size_t>(y) * header.biWidth + x] = kKey;
    return d;
  }
};

TEST_F(ShippedPicturesTest, EveryBitmapHasItsSizeAndDepthAndCarriesNoMarker) {
  for (const PictureRun& run : Bitmaps()) {
    for (unsigned id : run.ids) {
      SCOPED_TRACE(std::string(run.what) + ", bitmap " + std::to_string(id));
      const Decoded d = Decode(Resource(file_, id, RT_BITMAP), run.shape.height);
      // An ASSERT, because the corner check below would otherwise index into an empty vector. It
      // ends the whole test, so later bitmaps are not looked at.
      ASSERT_FALSE(d.pixels.empty());
      EXPECT_EQ(d.header.biWidth, run.shape.width);
      // A positive height also confirms the bottom-up row order that Decode takes for granted.
      EXPECT_EQ(d.header.biHeight, run.shape.height);
      EXPECT_EQ(d.header.biBitCount, run.shape.bits);
      // The palette must be stated in full, 16 or 256 entries, and not left at 0, although Decode
      // would accept that. Deeper bitmaps have no such count to check.
      if (run.shape.bits <= 8) {
        EXPECT_EQ(d.header.biClrUsed, 1u << run.shape.bits);
      }
      // Decode reads the rows as plain pixels, so its result only means something for uncompressed
      // data.
      EXPECT_EQ(d.header.biCompression, static_cast<DWORD>(BI_RGB));
      // Stops at the first marker pixel, since a marked picture could otherwise report thousands
      // of them.
      for (COLORREF c : d.pixels) ASSERT_NE(c, MarkerOf(id)) << "a marker pixel";
      // A layer leaves a corner transparent: the page shows around its drawing.
      if (run.shape.layer) {
        const int r = run.shape.width - 1, b = run.shape.height - 1;
        // One corner in the key colour is enough, because a drawing may reach into the others.
        EXPECT_TRUE(d.At(0, 0) == kKey || d.At(r, 0) == kKey || d.At(0, b) == kKey || d.At(r, b) == kKey);
      }
    }
  }
}

TEST_F(ShippedPicturesTest, EveryIconHasItsSizeAndATransparentSurrounding) {
  for (const Icons& run : IconRuns()) {
    for (unsigned id : run.ids) {
      SCOPED_TRACE(std::string(run.what) + ", icon " + std::to_string(id));
      const Decoded d = Icon(id);
      ASSERT_FALSE(d.pixels.empty());
      EXPECT_EQ(d.header.biWidth, run.size);
      EXPECT_EQ(d.header.biHeight, run.size);
      // Icon finds the mask on the assumption that no colour table precedes the pixels, so this
      // depth is more than a matter of looks.
      EXPECT_EQ(d.header.biBitCount, 24);
      for (COLORREF c : d.pixels) ASSERT_NE(c, MarkerOf(id)) << "a marker pixel";
      // Icons have one fixed corner to keep clear, where layer bitmaps may choose any of the four.
      // The colour comes from the mask, or from a magenta pixel in the image itself.
      EXPECT_EQ(d.At(0, run.size - 1), kKey) << "the bottom-left corner shows the page";
    }
  }
}

// Two pictures of the same chooser, series or icon set that look the same
// would tell the user nothing about the value they stand for.
TEST_F(ShippedPicturesTest, NoTwoPicturesOfARunAreAlike) {
  for (const PictureRun& run : Bitmaps()) {
    // A new map for each run keeps the comparison inside it. The whole pixel list is the key, so a
    // difference in a single pixel is enough to tell two pictures apart.
    std::map<std::vector<COLORREF>, unsigned> seen;
    for (unsigned id : run.ids) {
      const Decoded d = Decode(Resource(file_, id, RT_BITMAP), run.shape.height);
      // When the pixels are already there, emplace adds nothing and returns the earlier entry, so
      // the message can name both ids. Two bitmaps that fail to decode both have empty pixels and
      // count as alike.
      const auto [at, added] = seen.emplace(d.pixels, id);
      EXPECT_TRUE(added) << run.what << ": bitmaps " << at->second << " and " << id << " are alike";
    }
  }
  for (const Icons& run : IconRuns()) {
    std::map<std::vector<COLORREF>, unsigned> seen;
    for (unsigned id : run.ids) {
      // The pixels have already been through the mask, so icons that differ only in colours hidden
      // beneath it are reported as alike.
      const auto [at, added] = seen.emplace(Icon(id).pixels, id);
      EXPECT_TRUE(added) << run.what << ": icons " << at->second << " and " << id << " are alike";
    }
  }
}

// Every bitmap of the shipped file belongs to a run above, so none escapes
// the checks of its size, depth and marker.
TEST_F(ShippedPicturesTest, EveryShippedBitmapBelongsToARun) {
  std::set<unsigned> listed;
  for (const PictureRun& run : Bitmaps()) listed.insert(run.ids.begin(), run.ids.end());
  // Numbered resources have 16-bit ids, so this asks for every possible one from 1 up. Ids without
  // a bitmap are simply passed over.
  for (unsigned id = 1; id <= 0xFFFF; ++id) {
    if (FindResourceW(file_, MAKEINTRESOURCEW(id), RT_BITMAP) == nullptr) continue;
    EXPECT_TRUE(listed.count(id) == 1) << "bitmap " << id << " is in no run";
  }
}

// The engine's samples serve its tests only; the shipped file has none.
TEST_F(ShippedPicturesTest, TheEnginesSamplePicturesAreNotShipped) {
  // Here a null result is the one wanted. None of these names is listed in Bitmaps, and asking for
  // them directly gives a failure that points at the samples.
  for (unsigned id :
       {IDB_SAMPLE_PALETTE, IDB_SAMPLE_PALETTE_SECOND, IDB_SAMPLE_SIXTEEN_COLOURS, IDB_SAMPLE_TRUE_COLOUR})
    EXPECT_EQ(FindResourceW(file_, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
}

}  // namespace
