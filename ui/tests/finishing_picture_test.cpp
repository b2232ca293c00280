// The finishing picture: the layers each combination of paper, orientation,
// fold, binding edge, saddle stitch, staple and punch selects from tables
// F0-F7, the tables' own shape, the picture painted on the host page with
// every layer's number read from its coded pixel, and the picture composed
// from the shipped bitmaps, read back pixel by pixel: each staple, hole and
// stitch on the top sheet at the corner or edge its setting names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "illustrations/finishing_picture.h"
#include "layout_dialogs_env.h"

namespace finishing_picture_test {

using namespace layout_dialogs_env;

constexpr INT kWindow = 20;

// One picture control bound to g_FinishingPicture is all the host page has. The item, window
// information and record refer to one another through kHost, which the tests pass to RunPage.
const CtrlInfo kHostItems[] = {
    CtrlInfo{ILL_FINISHING_CONTROL, 0, nullptr, PG_KIND_PICTURE, nullptr, &g_FinishingPicture, PG_NONE,
             PG_NONE, nullptr},
};
const WndInfo kHostInfo = {kHostItems, 1, 0, nullptr, nullptr, 0};
const WindowRecord kHostRecord = {kHostTemplate, &HostStub<kWindow>, kWindow, PG_NONE, 0, nullptr, 0};
const WndInfoEntry kHost = {kWindow, &kHostInfo, &kHostRecord};

// A layer: bitmap and position.
struct Layer {
  DWORD id;
  INT x;
  INT y;
  // Compares bitmap and position together, so comparing two vectors of layers also checks their
  // order.
  bool operator==(const Layer&) const = default;
};

// The values stand in the order of the numbers beside them. In {2, 1, 1, 2, 0, 3, 0, 0, 0} that is
// orientation 2, 328 = 1 for folded, paper 1, two staples, no punch, binding edge 3, no stitch,
// 445 = 0 and staple place 0.
struct FinishingCase {
  const char* name;
  FinishingValues values;  // 7, 328, 8, 342, 343, 437, 1329, 445, 320
  std::vector<Layer> layers;
};

// Layers are listed in drawing order, F0 first, and tables that give nothing are left out. A4
// portrait thus has four layers, from F0, F1, F2 and F4. F0 and F2 share some bitmaps, so 7599 is
// the lowest layer for A3 landscape and the third for A4 portrait. The last case repeats the first
// one's layers, because its 7 and 9 count as 0.
const FinishingCase kCases[] = {
    {"A4 portrait, flat",
     {1, 2, 9, 0, 0, 0, 0, 0, 0},
     {{7597, 32, 31}, {7603, 80, 44}, {7599, 27, 26}, {7707, 35, 53}}},
    {"Letter landscape, folded, binding edge 3, two staples",
     {2, 1, 1, 2, 0, 3, 0, 0, 0},
     {{7598, 40, 19}, {7604, 109, 30}, {7600, 35, 14}, {7712, 40, 40}, {7506, 51, 16}}},
    {"A3 landscape, flat, bound at the top, saddle stitch, corner staple, holes at the right",
     {2, 2, 8, 1, 1, 2, 1, 2, 0},
     {{7599, 32, 31},
      {7604, 81, 45},
      {7685, 27, 14},
      {7687, 38, 37},
      {7706, 36, 54},
      {7719, 52, 39},
      {7505, 30, 29},
      {7522, 34, 36}}},
    {"a paper without class: no F1, F3 or F4; F5 with stitch, group 1 and o3",
     {2, 2, 27, 1, 1, 2, 1, 2, 0},
     {{7599, 32, 31}, {7685, 27, 14}, {7719, 52, 39}, {7505, 30, 29}, {7522, 34, 36}}},
    {"the same without the stitch: no F5",
     {2, 2, 27, 1, 1, 2, 0, 2, 0},
     {{7599, 32, 31}, {7683, 27, 26}, {7505, 30, 29}, {7522, 34, 36}}},
    {"a paper without class in portrait: o3 is 0, no F5",
     {1, 2, 27, 0, 0, 0, 1, 0, 0},
     {{7600, 40, 19}, {7686, 23, 14}}},
    {"a class-3 paper: F1 is empty, F4 is not; punch on the top edge",
     {1, 2, 258, 0, 1, 0, 1, 1, 0},
     {{7601, 32, 31}, {7599, 27, 26}, {7705, 35, 53}, {7520, 30, 36}}},
    {"A4 landscape, one staple at the top right",
     {2, 2, 9, 1, 0, 0, 0, 0, 3},
     {{7598, 40, 19}, {7603, 109, 30}, {7600, 35, 14}, {7687, 43, 24}, {7715, 40, 40}, {7507, 107, 27}}},
    {"B4 portrait, one staple at the bottom left, holes on the left",
     {1, 2, 12, 1, 1, 0, 0, 0, 5},
     {{7600, 40, 19}, {7603, 110, 31}, {7684, 35, 14}, {7715, 41, 41}, {7507, 62, 58}, {7523, 62, 21}}},
    {"two staples stay on the left whatever place 320 holds",
     {1, 2, 9, 2, 0, 0, 0, 0, 3},
     {{7597, 32, 31}, {7603, 80, 44}, {7599, 27, 26}, {7707, 35, 53}, {7504, 29, 42}}},
    {"punch off hides setting 445; values outside the tables count as 0",
     {1, 2, 9, 7, 0, 9, 0, 1, 0},
     {{7597, 32, 31}, {7603, 80, 44}, {7599, 27, 26}, {7707, 35, 53}}},
};

// Whether a layer's bitmap (of the driver resource file) is opaque at the
// picture's point (x, y).
bool DrawsAt(const Layer& layer, INT x, INT y) {
  HBITMAP bitmap = LoadBitmapW(UTIL_ResourceModule(), MAKEINTRESOURCEW(layer.id));
  // A bitmap that cannot be loaded covers nothing, so the layers under it are still checked.
  if (bitmap == nullptr) return false;
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  bool opaque = false;
  const INT dx = x - layer.x, dy = y - layer.y;
  // GetPixel returns CLR_INVALID outside the bitmap, which differs from the key colour and would
  // be taken for an opaque pixel; hence the bounds check first.
  if (dx >= 0 && dy >= 0 && dx < bm.bmWidth && dy < bm.bmHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    opaque = GetPixel(dc, dx, dy) != RGB(255, 0, 255);
    // A bitmap still selected into a device context cannot be deleted, so the previous one goes
    // back before both are released.
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  DeleteObject(bitmap);
  return opaque;
}

std::vector<Layer> Selected(const FinishingValues& values) {
  const FinishingLayerRow* rows[ILL_FINISHING_LAYERS] = {};
  // Fills the array from the front with pointers into the tables and returns how many were chosen;
  // the entries from `count` on stay null.
  const INT count = ILL_SelectFinishingRows(&values, rows);
  std::vector<Layer> layers;
  for (INT i = 0; i < count; ++i) layers.push_back(Layer{rows[i]->dwBitmapId, rows[i]->x, rows[i]->y});
  return layers;
}

TEST(FinishingTablesTest, RowCountsBitmapRangesAndModuleSelectors) {
  struct Shape {
    INT rows;
    INT filled;
    DWORD first;
    DWORD last;
  };
  // Per table: all rows, the rows that name a bitmap, and the lowest and highest bitmap. F1 has
  // 192 of its 256 rows filled, F3 only 64 and F4 all of them, so a row lost or added changes a
  // number here.
  const Shape shapes[ILL_FINISHING_LAYERS] = {
      {8, 8, 7597, 7602},     {256, 192, 7603, 7682}, {8, 8, 7599, 7686},  {256, 64, 7687, 7702},
      {256, 256, 7703, 7718}, {1, 1, 7719, 7719},     {20, 16, 7504, 7507}, {16, 12, 7518, 7527},
  };
  for (INT t = 0; t < ILL_FINISHING_LAYERS; ++t) {
    SCOPED_TRACE(t);
    INT rows = 0;
    const FinishingLayerRow* table = ILL_FinishingTable(t, &rows);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rows, shapes[t].rows);
    INT filled = 0;
    for (INT r = 0; r < rows; ++r) {
      if (table[r].dwBitmapId == 0) {
        // A row without a bitmap must be empty in its selector as well; the filled ones must all
        // carry selector 3.
        EXPECT_EQ(table[r].bModuleSelector, 0);
        continue;
      }
      ++filled;
      EXPECT_EQ(table[r].bModuleSelector, 3);
      EXPECT_GE(table[r].dwBitmapId, shapes[t].first);
      EXPECT_LE(table[r].dwBitmapId, shapes[t].last);
    }
    EXPECT_EQ(filled, shapes[t].filled);
  }
  // Tables run from 0 to 7, so 8 and -1 are the nearest numbers outside. A null row count is
  // accepted.
  EXPECT_EQ(ILL_FinishingTable(8, nullptr), nullptr);
  EXPECT_EQ(ILL_FinishingTable(-1, nullptr), nullptr);
}

TEST(FinishingTablesTest, EachCombinationSelectsItsLayers) {
  for (const FinishingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Selected(c.values), c.layers);
  }
  EXPECT_EQ(ILL_SelectFinishingRows(nullptr, nullptr), 0);
}

TEST(FinishingTablesTest, NoPaperOutsideTheClassesDrawsF1F3OrF4) {
  INT rows = 0;
  std::vector<std::pair<const FinishingLayerRow*, INT>> large;
  // emplace_back takes `rows` by reference and reads it only after ILL_FinishingTable has set it.
  // Building the pair from a by-value copy could pick up the count of the previous table, as the
  // order of evaluating arguments is not fixed.
  for (INT t : {1, 3, 4}) large.emplace_back(ILL_FinishingTable(t, &rows), rows);
  // The bound lies above 283, the highest paper with a class. Leaving out the ten classed numbers
  // gives 290 papers, each tried with 2 orientations, 2 folds and 4 edges: 4640 selections.
  for (WORD paper = 0; paper < 300; ++paper) {
    const bool classed = paper == 1 || paper == 3 || paper == 8 || paper == 9 || paper == 12 || paper == 13 ||
                         paper == 257 || paper == 258 || paper == 282 || paper == 283;
    if (classed) continue;
    for (WORD orientation : {1, 2}) {
      for (WORD fold : {1, 2}) {
        for (BYTE edge = 0; edge < 4; ++edge) {
          // Saddle stitch is on while staples and punch are off, so a selection that reaches for
          // the large tables cannot be hidden behind an empty row of F6 or F7.
          const FinishingValues values{orientation, fold, paper, 0, 0, edge, 1, 0, 0};
          const FinishingLayerRow* selected[ILL_FINISHING_LAYERS] = {};
          const INT count = ILL_SelectFinishingRows(&values, selected);
          // A row belongs to a table when its address lies between the table's first row and its
          // end, so the check needs no list of bitmaps.
          for (INT i = 0; i < count; ++i)
            for (const auto& [table, size] : large)
              ASSERT_FALSE(selected[i] >= table && selected[i] < table + size) << paper;
        }
      }
    }
  }
}

// Adds the way from a FinishingValues to the sheet's settings. Tests call SetValues inside
// RunPage, while the sheet is open, and then let the page or the composing call read the settings
// back.
class FinishingPictureTest : public LayoutDialogsEnv {
 protected:
  // Writes the values into the open sheet's current settings.
  void SetValues(const FinishingValues& v) {
    SetCurrent(7, v.wOrientation);
    SetCurrent(328, v.wSetting328);
    SetCurrent(8, v.wPaper);
    SetCurrent(342, v.dwSetting342);
    SetCurrent(343, v.dwSetting343);
    SetCurrent(437, v.bSetting437);
    SetCurrent(1329, v.dwSetting1329);
    SetCurrent(445, v.bSetting445);
    // The staple's place is stored with its position code, which needs the
    // finishing edge of one page a sheet.
    SetCurrent(295, 1);
    SetCurrent(320, v.wStaple);
  }
};

TEST_F(FinishingPictureTest, ThePaintedPictureShowsEveryLayerAtItsPlace) {
  RunPage(&kHost, [&](HWND page) {
    for (const FinishingCase& c : kCases) {
      SCOPED_TRACE(c.name);
      SetValues(c.values);
      FinishingValues read{};
      // Checked before painting, so a value lost on its way through the settings is reported as
      // such and not as a wrong picture.
      ASSERT_EQ(ILL_ReadFinishingValues(sheet->current.pSettings, &read), ILL_STATUS_OK);
      EXPECT_EQ(Selected(read), c.layers) << "read back from the settings";
      Refresh(page, kWindow, PG_TYPE_PAGE, {8});
      // Every layer's coded top-left pixel shows where it was placed, unless
      // a later layer draws over it there (F1 lies under the top sheet).
      for (size_t i = 0; i < c.layers.size(); ++i) {
        // Only layers later in the list can hide this one. For A4 portrait, F0 starts at (32, 31)
        // and F2 at (27, 26), so F2 is examined at its own pixel (5, 5); if that is opaque, F0's
        // coded pixel cannot be read and is skipped.
        const Layer& layer = c.layers[i];
        bool covered = false;
        for (size_t j = i + 1; j < c.layers.size(); ++j)
          covered = covered || DrawsAt(c.layers[j], layer.x, layer.y);
        if (!covered) {
          EXPECT_EQ(PaintedNumber(page, ILL_FINISHING_CONTROL, layer.x, layer.y), static_cast<INT>(layer.id))
              << i;
        }
      }
    }
    // Written once after the loop, so the file shows the last case.
    EXPECT_TRUE(
        pt::WriteWindowPng(GetDlgItem(page, ILL_FINISHING_CONTROL), PicturePath("finishing_picture.png")));
  });
}

// ---- the composed picture, read back ----------------------------------------

// Colours of the shipped drawings the reading looks for.
constexpr COLORREF kKey = RGB(255, 0, 255);
// These colours are compared for equality with no tolerance, so a drawing whose shades change
// needs the same change here.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kOutline = RGB(0x4A, 0x55, 0x62);
constexpr COLORREF kMark = RGB(0x2B, 0x2F, 0x36);   // staples, holes, stitches
constexpr COLORREF kSpine = RGB(0x2A, 0x6F, 0xBF);  // binding edges and spines

// One staple (342 = 1) goes by the place in 320: 0 is top left, 3 top right, 5 bottom left. Two
// staples (342 = 2) are expected on the left.
enum class Staples { kNone, kTopLeft, kTwoLeft, kTopRight, kBottomLeft };
enum class Edge { kNone, kLeft, kTop, kRight };
// Names the way the set opens, not the line drawn for it: sideways goes with an upright spine,
// upwards with a lying one.
enum class Opens { kNone, kSideways, kUpwards };

struct ComposedCase {
  const char* name;        // also of its picture in ui_pictures/, finishing_<name>.png
  FinishingValues values;  // 7, 328, 8, 342, 343, 437, 1329, 445, 320
  bool upright;            // the top sheet as drawn
  Staples staples;
  // Holes appear when 343 is 1, and 445 names their edge: 0 left, 1 top, 2 right. The binding edge
  // in 437 counts differently, 0 left, 1 right, 2 top, so holes and binding on the right are
  // written as 437 = 1 with 445 = 2.
  Edge holes;
  // Setting 1329 does not decide this alone: a4_portrait_saddle and a3_landscape_saddle both set
  // it, and only the second expects stitches on the top sheet.
  bool saddleStitches;
  Edge binding;  // the blue edge of the finished set beside the sheets (flat sets only)
  Opens opens;
};

// Group-0 papers (A4 9, Letter 1, B5 13) are drawn as they are turned; the
// group-1 papers (A3 8, B4 12, Ledger 3) the other way round.
// clang-format off
const ComposedCase kComposed[] = {
    // name, values, upright, staples, holes, saddle stitches, binding, opens
    {"a4_portrait_corner_staple", {1, 2, 9, 1, 0, 0, 0, 0, 0},
     true, Staples::kTopLeft, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"a4_portrait_two_staples_holes_left", {1, 2, 9, 2, 1, 0, 0, 0, 0},
     true, Staples::kTwoLeft, Edge::kLeft, false, Edge::kLeft, Opens::kSideways},
    {"a4_portrait_top_holes_top", {1, 2, 9, 0, 1, 2, 0, 1, 0},
     true, Staples::kNone, Edge::kTop, false, Edge::kTop, Opens::kUpwards},
    {"b5_portrait_right_holes_right", {1, 2, 13, 0, 1, 1, 0, 2, 0},
     true, Staples::kNone, Edge::kRight, false, Edge::kRight, Opens::kSideways},
    {"a4_landscape_corner_staple_holes_left", {2, 2, 9, 1, 1, 0, 0, 0, 0},
     false, Staples::kTopLeft, Edge::kLeft, false, Edge::kLeft, Opens::kSideways},
    {"a4_landscape_two_staples_holes_top", {2, 2, 9, 2, 1, 2, 0, 1, 0},
     false, Staples::kTwoLeft, Edge::kTop, false, Edge::kTop, Opens::kUpwards},
    {"letter_landscape_right_holes_right", {2, 2, 1, 0, 1, 1, 0, 2, 0},
     false, Staples::kNone, Edge::kRight, false, Edge::kRight, Opens::kSideways},
    {"letter_landscape_folded", {2, 1, 1, 0, 0, 0, 0, 0, 0},
     false, Staples::kNone, Edge::kNone, false, Edge::kNone, Opens::kSideways},
    {"a4_portrait_saddle", {1, 1, 9, 0, 0, 0, 1, 0, 0},
     true, Staples::kNone, Edge::kNone, false, Edge::kNone, Opens::kSideways},
    {"a3_landscape_corner_staple_holes_left", {2, 2, 8, 1, 1, 0, 0, 0, 0},
     true, Staples::kTopLeft, Edge::kLeft, false, Edge::kLeft, Opens::kSideways},
    {"a3_landscape_two_staples_holes_right", {2, 2, 8, 2, 1, 1, 0, 2, 0},
     true, Staples::kTwoLeft, Edge::kRight, false, Edge::kRight, Opens::kSideways},
    {"ledger_landscape_holes_top", {2, 2, 3, 0, 1, 2, 0, 1, 0},
     true, Staples::kNone, Edge::kTop, false, Edge::kTop, Opens::kUpwards},
    {"a3_landscape_saddle", {2, 1, 8, 0, 0, 0, 1, 0, 0},
     true, Staples::kNone, Edge::kNone, true, Edge::kNone, Opens::kSideways},
    {"b4_portrait_corner_staple_holes_left", {1, 2, 12, 1, 1, 0, 0, 0, 0},
     false, Staples::kTopLeft, Edge::kLeft, false, Edge::kLeft, Opens::kSideways},
    {"b4_portrait_two_staples_holes_top", {1, 2, 12, 2, 1, 2, 0, 1, 0},
     false, Staples::kTwoLeft, Edge::kTop, false, Edge::kTop, Opens::kUpwards},
    {"ledger_portrait_holes_right_saddle", {1, 2, 3, 0, 1, 1, 1, 2, 0},
     false, Staples::kNone, Edge::kRight, false, Edge::kNone, Opens::kSideways},
    {"a4_portrait_staple_top_right", {1, 2, 9, 1, 0, 0, 0, 0, 3},
     true, Staples::kTopRight, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"a4_portrait_staple_bottom_left", {1, 2, 9, 1, 0, 0, 0, 0, 5},
     true, Staples::kBottomLeft, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"a4_landscape_staple_top_right_holes_top", {2, 2, 9, 1, 1, 2, 0, 1, 3},
     false, Staples::kTopRight, Edge::kTop, false, Edge::kTop, Opens::kUpwards},
    {"a4_landscape_staple_bottom_left", {2, 2, 9, 1, 0, 0, 0, 0, 5},
     false, Staples::kBottomLeft, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"ledger_landscape_staple_bottom_left", {2, 2, 3, 1, 0, 0, 0, 0, 5},
     true, Staples::kBottomLeft, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"a3_landscape_staple_top_right", {2, 2, 8, 1, 0, 0, 0, 0, 3},
     true, Staples::kTopRight, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"a3_portrait_staple_top_right", {1, 2, 8, 1, 0, 0, 0, 0, 3},
     false, Staples::kTopRight, Edge::kNone, false, Edge::kLeft, Opens::kSideways},
    {"b4_portrait_staple_bottom_left_holes_left", {1, 2, 12, 1, 1, 0, 0, 0, 5},
     false, Staples::kBottomLeft, Edge::kLeft, false, Edge::kLeft, Opens::kSideways},
    {"custom_paper_two_staples_holes_left", {1, 2, 258, 2, 1, 0, 0, 0, 0},
     true, Staples::kTwoLeft, Edge::kLeft, false, Edge::kLeft, Opens::kNone},
};
// clang-format on

// The composed picture's pixels, top row first.
struct Composed {
  INT width = 0;
  INT height = 0;
  std::vector<COLORREF> pixels;
  // Rows lie one after another, so in a picture 140 wide the point (2, 1) is element 142. The
  // index is not checked; callers must stay inside the picture.
  COLORREF At(INT x, INT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A rectangle of the picture, both ends inside.
struct Box {
  // The default right of -1 lies left of 0 and marks the box as empty, with a width and height of
  // 0.
  INT left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
  void Add(INT x, INT y) {
    // The first point replaces the default corners. Stretching them instead would pull each box to
    // the picture's origin.
    if (Empty()) {
      left = right = x;
      top = bottom = y;
      return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // Both ends belong to the box, so left 3 and right 5 make a width of 3.
  INT Width() const { return right - left + 1; }
  INT Height() const { return bottom - top + 1; }
  bool Holds(INT x, INT y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The top sheet: the largest four-connected run of paper white, with its
// outline around it.
Box TopSheet(const Composed& picture) {
  // Each white area is filled from its first unseen pixel with an explicit stack, and its box and
  // pixel count are gathered on the way. Only the four direct neighbours count, so two areas that
  // touch just at a corner across an outline remain separate.
  std::vector<INT> seen(picture.pixels.size(), 0);
  Box best;
  size_t bestCount = 0;
  for (INT y = 0; y < picture.height; ++y) {
    for (INT x = 0; x < picture.width; ++x) {
      const size_t start = static_cast<size_t>(y) * picture.width + x;
      if (seen[start] != 0 || picture.pixels[start] != kPaper) continue;
      Box box;
      size_t count = 0;
      std::vector<std::pair<INT, INT>> stack = {{x, y}};
      seen[start] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        box.Add(px, py);
        ++count;
        const std::pair<INT, INT> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& [nx, ny] : next) {
          if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
          const size_t at = static_cast<size_t>(ny) * picture.width + nx;
          if (seen[at] != 0 || picture.pixels[at] != kPaper) continue;
          // Marked when pushed, not when popped, so a pixel reached from several neighbours enters
          // the stack only once and is counted only once.
          seen[at] = 1;
          stack.emplace_back(nx, ny);
        }
      }
      // The number of white pixels decides, not the size of the box, and on a tie the area found
      // first stays.
      if (count > bestCount) {
        bestCount = count;
        best = box;
      }
    }
  }
  // The run covers only the white, so the box grows by one pixel on each side to take in the
  // outline. A picture without white returns an empty box, which the caller checks.
  if (!best.Empty()) best = Box{best.left - 1, best.top - 1, best.right + 1, best.bottom + 1};
  return best;
}

// The pixels of one colour inside (or outside) a box.
std::vector<POINT> PixelsOf(const Composed& picture, COLORREF colour, const Box& box, bool inside) {
  std::vector<POINT> found;
  for (INT y = 0; y < picture.height; ++y)
    for (INT x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == colour && box.Holds(x, y) == inside) found.push_back(POINT{x, y});
  return found;
}

// Marks along one edge of the sheet: in a band a fifth of the sheet deep,
// on both sides of the edge's middle, the pair about that middle.
void ExpectPairAlongEdge(const std::vector<POINT>& marks, const Box& sheet, Edge edge) {
  // Also protects the division by the number of marks at the end. It leaves only this helper, so
  // the calling test continues with its next check.
  ASSERT_FALSE(marks.empty());
  const bool vertical = edge != Edge::kTop;
  // For the left and right edge the depth is taken from the sheet's width, for the top edge from
  // its height. A sheet 60 pixels wide allows marks up to 12 pixels in.
  const INT depth = (vertical ? sheet.Width() : sheet.Height()) / 5;
  // Dividing by 2.0 keeps the half: a sheet from row 10 to row 91 has its middle at 50.5, so row
  // 50 counts as before it and row 51 as after it.
  const double middle = vertical ? (sheet.top + sheet.bottom) / 2.0 : (sheet.left + sheet.right) / 2.0;
  INT before = 0, after = 0;
  double sum = 0;
  for (const POINT& p : marks) {
    // Distance inward from the named edge. 0 is the outline itself, where no mark may lie.
    const INT across = edge == Edge::kLeft    ? p.x - sheet.left
                       : edge == Edge::kRight ? sheet.right - p.x
                                              : p.y - sheet.top;
    EXPECT_GT(across, 0) << "on the outline at " << p.x << "," << p.y;
    EXPECT_LE(across, depth) << "away from the edge at " << p.x << "," << p.y;
    const INT along = vertical ? p.y : p.x;
    before += along < middle ? 1 : 0;
    after += along > middle ? 1 : 0;
    sum += along;
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
  const double length = vertical ? sheet.Height() : sheet.Width();
  // The average position may miss the middle by a tenth of the edge's length at most. This catches
  // a pair that has marks on both sides but is shifted as a whole.
  EXPECT_LE(std::abs(sum / marks.size() - middle), length / 10) << "the pair sits about the edge's middle";
}

class FinishingComposedTest : public FinishingPictureTest {
 protected:
  void SetUp() override {
    FinishingPictureTest::SetUp();
    pt::MapDrive('G', KEST_DM_LIBRARY_DIR);
    // Loaded as a data file, the library gives its bitmaps without any of its code being run.
    shipped_ = LoadLibraryExW(W(u"G:\\kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(shipped_, nullptr);
  }
  void TearDown() override {
    // googletest calls TearDown even when the ASSERT in SetUp has failed, so the handle may still
    // be null here.
    if (shipped_ != nullptr) FreeLibrary(shipped_);
    FinishingPictureTest::TearDown();
  }

  // The picture of the page's current settings composed from the shipped
  // bitmaps onto the control, over the button face, and read back.
  Composed Compose(HWND page) {
    Composed picture;
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseFinishingPicture(shipped_, page, ILL_FINISHING_CONTROL, &layers, &palette),
              ILL_STATUS_OK);
    // Without a layer list there is nothing to paint. The empty picture makes the caller's check
    // of the pixels fail.
    if (layers == nullptr) return picture;
    HWND control = GetDlgItem(page, ILL_FINISHING_CONTROL);
    EXPECT_EQ(ILL_PaintLayers(shipped_, control, layers, palette, 1, TRUE, GetSysColor(COLOR_BTNFACE)),
              ILL_STATUS_OK);
    // Layers and palette come back as separate objects and are released separately; the palette
    // may be null.
    ILL_FreeGdiObjects(layers);
    if (palette != nullptr) DeleteObject(palette);
    RECT client{};
    GetClientRect(control, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    // Rows outside, columns inside: the order that Composed::At counts on.
    for (INT y = 0; y < picture.height; ++y)
      for (INT x = 0; x < picture.width; ++x) picture.pixels.push_back(pt::WindowPixel(control, x, y));
    return picture;
  }

  HMODULE shipped_ = nullptr;
};

TEST_F(FinishingComposedTest, EachMarkLiesOnTheSheetAtTheEdgeItsSettingNames) {
  RunPage(&kHost, [&](HWND page) {
    // An ASSERT in the loop leaves the lambda and with it the cases still to come, while a failed
    // EXPECT lets the loop go on.
    for (const ComposedCase& c : kComposed) {
      SCOPED_TRACE(c.name);
      SetValues(c.values);
      const Composed picture = Compose(page);
      ASSERT_FALSE(picture.pixels.empty());
      EXPECT_TRUE(pt::WriteWindowPng(GetDlgItem(page, ILL_FINISHING_CONTROL),
                                     PicturePath((std::string("finishing_") + c.name + ".png").c_str())));
      EXPECT_TRUE(PixelsOf(picture, kKey, Box{0, 0, picture.width - 1, picture.height - 1}, true).empty())
          << "the key colour is transparent";

      const Box sheet = TopSheet(picture);
      ASSERT_FALSE(sheet.Empty());
      // The comparison is strict, so a square sheet would count as not upright.
      EXPECT_EQ(sheet.Height() > sheet.Width(), c.upright);
      for (const POINT corner : {POINT{sheet.left, sheet.top}, POINT{sheet.right, sheet.top},
                                 POINT{sheet.left, sheet.bottom}, POINT{sheet.right, sheet.bottom}})
        EXPECT_EQ(picture.At(corner.x, corner.y), kOutline) << "the top sheet's outline";
      EXPECT_TRUE(sheet.left > 0 && sheet.top > 0 && sheet.right < picture.width - 1 &&
                  sheet.bottom < picture.height - 1);

      // The marks on the top sheet, sorted into staples (the quarter of
      // the sheet at the corner the case names, and the left band), holes
      // and stitches by the case.
      const std::vector<POINT> marks = PixelsOf(picture, kMark, sheet, true);
      // The two staples on the left are not a corner case; their marks fall into the left band and
      // are checked there as a pair.
      const bool oneStaple = c.staples == Staples::kTopLeft || c.staples == Staples::kTopRight ||
                             c.staples == Staples::kBottomLeft;
      // The corner is a quarter of the sheet in each direction. Only the right and the bottom are
      // named; anything else falls back to left and top, which makes kTopLeft the default.
      const auto inCorner = [&](const POINT& p) {
        const INT quarterX = sheet.Width() / 4, quarterY = sheet.Height() / 4;
        const bool across = c.staples == Staples::kTopRight ? p.x >= sheet.right - quarterX
                                                             : p.x <= sheet.left + quarterX;
        const bool down = c.staples == Staples::kBottomLeft ? p.y >= sheet.bottom - quarterY
                                                             : p.y <= sheet.top + quarterY;
        return across && down;
      };
      std::vector<POINT> corner, left, top, right, middle;
      // Each mark goes into exactly one list, and the order decides where the areas overlap. On a
      // sheet of 60 by 80, a mark 5 pixels in from the top left belongs to the corner (15 by 20)
      // if a single staple is expected there; otherwise it goes to the left band (12 wide), never
      // to the top one.
      for (const POINT& p : marks) {
        const INT fifthX = sheet.Width() / 5, fifthY = sheet.Height() / 5;
        if (oneStaple && inCorner(p))
          corner.push_back(p);
        else if (p.x - sheet.left <= fifthX)
          left.push_back(p);
        else if (sheet.right - p.x <= fifthX)
          right.push_back(p);
        else if (p.y - sheet.top <= fifthY)
          top.push_back(p);
        else
          middle.push_back(p);
      }
      EXPECT_EQ(!corner.empty(), oneStaple) << "a staple in the named corner";
      for (const POINT& p : corner) {
        EXPECT_TRUE(p.x > sheet.left && p.x < sheet.right && p.y > sheet.top && p.y < sheet.bottom)
            << "on the outline at " << p.x << "," << p.y;
      }
      if (c.staples == Staples::kTwoLeft || c.holes == Edge::kLeft) {
        SCOPED_TRACE("left edge");
        ExpectPairAlongEdge(left, sheet, Edge::kLeft);
        // Staples and holes along the left edge both: two runs, the holes
        // (3 pixels wide) beside the staples (2 wide) or among them.
      } else {
        // The message is evaluated only when the check fails, that is when the list has a first
        // element to show.
        EXPECT_TRUE(left.empty()) << left.front().x << "," << left.front().y;
      }
      if (c.holes == Edge::kRight) {
        SCOPED_TRACE("right edge");
        ExpectPairAlongEdge(right, sheet, Edge::kRight);
      } else {
        EXPECT_TRUE(right.empty());
      }
      if (c.holes == Edge::kTop) {
        SCOPED_TRACE("top edge");
        ExpectPairAlongEdge(top, sheet, Edge::kTop);
      } else {
        EXPECT_TRUE(top.empty());
      }
      if (c.saddleStitches) {
        SCOPED_TRACE("on the fold");
        ASSERT_FALSE(middle.empty());
        // Stitches must lie within 1.5 pixels of the vertical middle line and occur both above and
        // below the sheet's half height; a mark exactly on that height counts for neither.
        const double centre = (sheet.left + sheet.right) / 2.0;
        INT above = 0, below = 0;
        for (const POINT& p : middle) {
          EXPECT_LE(std::abs(p.x - centre), 1.5) << p.x;
          above += p.y < (sheet.top + sheet.bottom) / 2 ? 1 : 0;
          below += p.y > (sheet.top + sheet.bottom) / 2 ? 1 : 0;
        }
        EXPECT_GT(above, 0);
        EXPECT_GT(below, 0);
      } else {
        EXPECT_TRUE(middle.empty());
      }

      // Beside the sheets: the finished set at the left, with its blue
      // binding edge when it lies flat, and how it opens at the right.
      const Box stack{sheet.left, sheet.top, sheet.right + 6, sheet.bottom + 6};
      // The stack box reaches 6 pixels past the top sheet to the right and below, to take in the
      // sheets behind it. Blue inside it is passed over here; blue outside it is sorted by whether
      // it lies left of the sheet.
      Box finished, opening;
      for (const POINT& p : PixelsOf(picture, kSpine, stack, false)) {
        if (p.x < sheet.left)
          finished.Add(p.x, p.y);
        else
          opening.Add(p.x, p.y);
      }
      EXPECT_TRUE(PixelsOf(picture, kSpine, sheet, true).empty()) << "nothing blue on the sheet";
      EXPECT_EQ(!finished.Empty(), c.binding != Edge::kNone);
      // The EXPECT above does not stop the case, so the emptiness is asked again before the box's
      // edges are used.
      if (c.binding != Edge::kNone && !finished.Empty()) {
        Box outline;
        // The finished set's outline, its blue edge drawn over it.
        for (COLORREF colour : {kOutline, kSpine})
          for (const POINT& p :
               PixelsOf(picture, colour, Box{0, 0, sheet.left - 2, picture.height - 1}, true))
            outline.Add(p.x, p.y);
        ASSERT_FALSE(outline.Empty()) << "the finished set's outline";
        // kNone is excluded by the condition above, so the default branch stands for the top edge.
        switch (c.binding) {
          case Edge::kLeft:
            // The blue edge must be flush with the set's outline on the named side and narrower
            // than half of it, so a set painted blue all over would not pass.
            EXPECT_EQ(finished.left, outline.left);
            EXPECT_LT(finished.Width(), outline.Width() / 2);
            break;
          case Edge::kRight:
            EXPECT_EQ(finished.right, outline.right);
            EXPECT_LT(finished.Width(), outline.Width() / 2);
            break;
          default:
            EXPECT_EQ(finished.top, outline.top);
            EXPECT_LT(finished.Height(), outline.Height() / 2);
            break;
        }
        EXPECT_EQ(outline.Height() > outline.Width(), c.upright)
            << "the finished set is drawn like the sheet";
      }
      EXPECT_EQ(!opening.Empty(), c.opens != Opens::kNone);
      if (!opening.Empty()) {
        EXPECT_GT(opening.left, sheet.right + 5) << "right of the sheet behind";
        EXPECT_LT(opening.right, picture.width);
        EXPECT_EQ(opening.Height() > opening.Width(), c.opens == Opens::kSideways) << "the spine's direction";
      }
    }
  });
}

// Every bitmap a row names is in the shipped file and fits the picture where
// the row puts it.
TEST_F(FinishingComposedTest, EveryRowsBitmapIsShippedAndFitsThePicture) {
  for (INT t = 0; t < ILL_FINISHING_LAYERS; ++t) {
    INT rows = 0;
    const FinishingLayerRow* table = ILL_FinishingTable(t, &rows);
    ASSERT_NE(table, nullptr);
    for (INT r = 0; r < rows; ++r) {
      if (table[r].dwBitmapId == 0) continue;
      SCOPED_TRACE(::testing::Message()
                   << "table " << t << ", row " << r << ", bitmap " << table[r].dwBitmapId);
      HBITMAP bitmap = LoadBitmapW(shipped_, MAKEINTRESOURCEW(table[r].dwBitmapId));
      ASSERT_NE(bitmap, nullptr);
      BITMAP bm{};
      ASSERT_NE(GetObjectW(bitmap, sizeof bm, &bm), 0);
      // The measurements are already copied into `bm`, so the bitmap can go before they are used.
      DeleteObject(bitmap);
      // The host page's picture (80 x 56 units, 140 x 98 pixels) is smaller than window 20's.
      EXPECT_LE(table[r].x + bm.bmWidth, 140);
      // Position plus size is the first row past the bitmap, so equality is allowed: 98 means it
      // ends on the picture's last row, 97.
      EXPECT_LE(table[r].y + bm.bmHeight, 98);
    }
  }
}

TEST_F(FinishingPictureTest, AMissingBitmapGivesFiveAndKeepsTheOtherLayers) {
  pt::MapDrive('G', KEST_DM_LIBRARY_DIR);
  HMODULE part = LoadLibraryExW(W(u"G:\\finishpart.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(part, nullptr);
  RunPage(&kHost, [&](HWND page) {
    // Portrait, flat, A4: the first case of the table above, whose layers come from F0, F1, F2 and
    // F4 with x values 32, 80, 27 and 35.
    SetCurrent(7, 1);
    SetCurrent(328, 2);
    SetCurrent(8, 9);
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseFinishingPicture(part, page, ILL_FINISHING_CONTROL, &layers, &palette),
              ILL_STATUS_RESOURCE_MISSING);
    // The call reports the missing bitmaps and still hands over a list of those it could load, so
    // the caller has to release it despite the status.
    ASSERT_NE(layers, nullptr);
    std::vector<INT> kept;
    // The list has no count; an entry without a bitmap ends it. Exactly 32 and 27 are left, in
    // drawing order and without a gap for the two that were dropped.
    for (const PictureLayer* layer = layers; layer->bitmap != nullptr; ++layer) kept.push_back(layer->x);
    EXPECT_EQ(kept, (std::vector<INT>{32, 27})) << "the sheets of F0 and F2; F1 and F4 are missing";
    ILL_FreeGdiObjects(layers);
    if (palette != nullptr) DeleteObject(palette);
    // An unreadable setting: 3, no list.
    layers = nullptr;
    FinishingValues values{};
    EXPECT_EQ(ILL_ReadFinishingValues(nullptr, &values), ILL_STATUS_SETTING_UNREADABLE);
  });
  FreeLibrary(part);
}

}  // namespace finishing_picture_test
