// The finishing picture: the layers each combination of paper, orientation,
// fold, binding edge, saddle stitch, staple and punch selects from tables
// F0-F7, the tables' own shape, and the picture painted on the host page
// with every layer's number read from its coded pixel.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "illustrations/finishing_picture.h"
#include "layout_dialogs_env.h"

namespace finishing_picture_test {

using namespace layout_dialogs_env;

constexpr INT kWindow = 20;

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
  bool operator==(const Layer&) const = default;
};

struct FinishingCase {
  const char* name;
  FinishingValues values;  // 7, 328, 8, 342, 343, 437, 1329, 445
  std::vector<Layer> layers;
};

const FinishingCase kCases[] = {
    {"A4 portrait, flat",
     {1, 2, 9, 0, 0, 0, 0, 0},
     {{7597, 32, 31}, {7605, 80, 52}, {7599, 27, 26}, {7705, 35, 49}}},
    {"Letter landscape, folded, both edges, two staples",
     {2, 1, 1, 2, 0, 3, 0, 0},
     {{7598, 40, 19}, {7640, 56, 44}, {7600, 35, 14}, {7626, 39, 53}, {7506, 51, 16}}},
    {"a paper without class: no F1, F3 or F4; F5 with stitch, group 1 and o3",
     {2, 2, 27, 1, 1, 2, 1, 2},
     {{7599, 32, 31}, {7685, 27, 14}, {7719, 52, 39}, {7505, 30, 29}, {7522, 34, 36}}},
    {"the same without the stitch: no F5",
     {2, 2, 27, 1, 1, 2, 0, 2},
     {{7599, 32, 31}, {7683, 27, 26}, {7505, 30, 29}, {7522, 34, 36}}},
    {"a paper without class in portrait: o3 is 0, no F5",
     {1, 2, 27, 0, 0, 0, 1, 0},
     {{7600, 40, 19}, {7686, 23, 14}}},
    {"a class-3 paper: F1 is empty, F4 is not; punch on the top edge",
     {1, 2, 258, 0, 1, 0, 1, 1},
     {{7601, 32, 31}, {7599, 27, 26}, {7703, 35, 49}, {7520, 30, 36}}},
    {"punch off hides setting 445; values outside the tables count as 0",
     {1, 2, 9, 7, 0, 9, 0, 1},
     {{7597, 32, 31}, {7605, 80, 52}, {7599, 27, 26}, {7705, 35, 49}}},
};

// The size of a layer's bitmap: the sheets, the staple and punch marks and
// the other marks of the resource file.
SIZE SizeOf(DWORD id) {
  if (id >= 7597 && id <= 7602) return SIZE{56, 44};
  if (id >= 7504 && id <= 7527) return SIZE{12, 12};
  return SIZE{20, 14};
}

std::vector<Layer> Selected(const FinishingValues& values) {
  const FinishingLayerRow* rows[ILL_FINISHING_LAYERS] = {};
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
  const Shape shapes[ILL_FINISHING_LAYERS] = {
      {8, 8, 7597, 7602},     {256, 192, 7603, 7682}, {8, 8, 7599, 7686},  {256, 64, 7687, 7702},
      {256, 256, 7605, 7718}, {1, 1, 7719, 7719},     {12, 8, 7504, 7506}, {16, 12, 7518, 7527},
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
  for (INT t : {1, 3, 4}) large.emplace_back(ILL_FinishingTable(t, &rows), rows);
  for (WORD paper = 0; paper < 300; ++paper) {
    const bool classed = paper == 1 || paper == 3 || paper == 8 || paper == 9 || paper == 12 || paper == 13 ||
                         paper == 257 || paper == 258 || paper == 282 || paper == 283;
    if (classed) continue;
    for (WORD orientation : {1, 2}) {
      for (WORD fold : {1, 2}) {
        for (BYTE edge = 0; edge < 4; ++edge) {
          const FinishingValues values{orientation, fold, paper, 0, 0, edge, 1, 0};
          const FinishingLayerRow* selected[ILL_FINISHING_LAYERS] = {};
          const INT count = ILL_SelectFinishingRows(&values, selected);
          for (INT i = 0; i < count; ++i)
            for (const auto& [table, size] : large)
              ASSERT_FALSE(selected[i] >= table && selected[i] < table + size) << paper;
        }
      }
    }
  }
}

class FinishingPictureTest : public LayoutDialogsEnv {};

TEST_F(FinishingPictureTest, ThePaintedPictureShowsEveryLayerAtItsPlace) {
  RunPage(&kHost, [&](HWND page) {
    for (const FinishingCase& c : kCases) {
      SCOPED_TRACE(c.name);
      SetCurrent(7, c.values.wOrientation);
      SetCurrent(328, c.values.wSetting328);
      SetCurrent(8, c.values.wPaper);
      SetCurrent(342, c.values.dwSetting342);
      SetCurrent(343, c.values.dwSetting343);
      SetCurrent(437, c.values.bSetting437);
      SetCurrent(1329, c.values.dwSetting1329);
      SetCurrent(445, c.values.bSetting445);
      FinishingValues read{};
      ASSERT_EQ(ILL_ReadFinishingValues(sheet->current.pSettings, &read), ILL_STATUS_OK);
      EXPECT_EQ(Selected(read), c.layers) << "read back from the settings";
      Refresh(page, kWindow, PG_TYPE_PAGE, {8});
      // A later layer may cover an earlier one's corner: only the corners no
      // later layer covers are read.
      for (size_t i = 0; i < c.layers.size(); ++i) {
        const Layer& layer = c.layers[i];
        bool covered = false;
        for (size_t j = i + 1; j < c.layers.size(); ++j) {
          const Layer& later = c.layers[j];
          const SIZE size = SizeOf(later.id);
          covered = covered || (later.x <= layer.x && layer.x < later.x + size.cx && later.y <= layer.y &&
                                layer.y < later.y + size.cy);
        }
        if (!covered) {
          EXPECT_EQ(PaintedNumber(page, ILL_FINISHING_CONTROL, layer.x, layer.y), static_cast<INT>(layer.id))
              << i;
        }
      }
    }
    EXPECT_TRUE(
        pt::WriteWindowPng(GetDlgItem(page, ILL_FINISHING_CONTROL), PicturePath("finishing_picture.png")));
  });
}

TEST_F(FinishingPictureTest, AMissingBitmapGivesFiveAndKeepsTheOtherLayers) {
  pt::MapDrive('G', KEST_DM_LIBRARY_DIR);
  HMODULE part = LoadLibraryExW(W(u"G:\\finishpart.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(part, nullptr);
  RunPage(&kHost, [&](HWND page) {
    SetCurrent(7, 1);
    SetCurrent(328, 2);
    SetCurrent(8, 9);
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseFinishingPicture(part, page, ILL_FINISHING_CONTROL, &layers, &palette),
              ILL_STATUS_RESOURCE_MISSING);
    ASSERT_NE(layers, nullptr);
    std::vector<INT> kept;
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
