// Old setting identifiers, tray settings and the resolution limit.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <vector>

#include "dm_client.h"
#include "module_paths.h"
#include "old_item_ids.h"
#include "settings_ids.h"

namespace pt = platform::testing;

namespace {

TEST(OldItemIds, TranslateBothWays) {
  struct Case {
    WORD old;
    WORD version;
    BOOL known;
    WORD current;
  };
  // The version decides how some identifiers are read: 449 becomes 1281 at version 0 but stays 449
  // at 0x5002. That identity range ends at 1330, since 1331 is translated to 5929 even there.
  const Case cases[] = {
      {1, 0, TRUE, 1},
      {25, 0, TRUE, 25},
      {26, 0, FALSE, 0},
      {289, 0, TRUE, 1832},
      {337, 0, TRUE, 1829},
      {347, 0, TRUE, 1831},
      {378, 0, TRUE, 1830},
      {415, 0, TRUE, 1834},
      {434, 0, TRUE, 1853},
      {4097, 0, TRUE, 448},
      {4105, 0, TRUE, 458},
      {448, 0, FALSE, 0},
      {448, 0x5002, TRUE, 448},
      {449, 0, TRUE, 1281},
      {449, 0x5002, TRUE, 449},
      {1330, 0x5002, TRUE, 1330},
      {1331, 0x5002, TRUE, 5929},
      {463, 0, TRUE, 4129},
      {512, 0, TRUE, 1347},
      {970, 0, TRUE, 1357},
      {557, 0, TRUE, 1865},
      {823, 0, TRUE, 4368},
      {928, 0, TRUE, 4640},
      {1029, 0, TRUE, 4365},
      {1037, 0, TRUE, 456},
      {1108, 0, TRUE, 5204},
      {1281, 0, TRUE, 8201},
      {1282, 0, FALSE, 0},
      {1341, 0, TRUE, 6145},
      {1671, 0, TRUE, 6420},
      {1672, 0, FALSE, 0},
      {0, 0, FALSE, 0},
  };
  for (const Case& c : cases) {
    WORD current = 0;
    EXPECT_EQ(UTIL_TranslateOldItemId(c.old, &current, c.version), c.known) << c.old << " v" << c.version;
    // For an unknown identifier only the FALSE result is checked, not what the output holds.
    if (c.known) {
      EXPECT_EQ(current, c.current) << c.old;
    }
  }
  // Back: the first pair in range order, never the kept 0x5002 identities.
  struct Back {
    WORD current;
    BOOL known;
    WORD old;
  };
  // Going back takes no version. So 1281 returns to 449, its version 0 source, and 448 to 4097,
  // while 300 maps to itself.
  const Back backs[] = {
      {1829, TRUE, 337},  {4365, TRUE, 1029}, {1281, TRUE, 449}, {448, TRUE, 4097},
      {8201, TRUE, 1281}, {6420, TRUE, 1671}, {300, TRUE, 300},  {9000, FALSE, 0},
  };
  for (const Back& b : backs) {
    WORD old = 0;
    EXPECT_EQ(UTIL_TranslateToOldItemId(b.current, &old), b.known) << b.current;
    if (b.known) {
      EXPECT_EQ(old, b.old) << b.current;
    }
  }
  // Identifier 1 is known, so the refusal comes from the null output pointer.
  EXPECT_FALSE(UTIL_TranslateOldItemId(1, nullptr, 0));
}

TEST(OldItemIds, TraySettings) {
  WORD ids[ITEM_TRAY_SETTINGS] = {};
  ASSERT_TRUE(ITEM_GetTrayItemIds(11, ids));
  // The settings of one tray lie 15 apart: 6151 plus 4 times 15 is 6211. From first identifier
  // 6147 the fourth is therefore 6192 and the fifth 6207.
  EXPECT_EQ(std::vector<WORD>(ids, ids + 5), (std::vector<WORD>{6151, 6166, 6181, 6196, 6211}));
  ASSERT_TRUE(ITEM_GetTrayItemIds(273, ids));
  EXPECT_EQ(ids[4], 6280);
  EXPECT_FALSE(ITEM_GetTrayItemIds(4, ids));
  WORD fourth = 0, fifth = 0;
  ASSERT_TRUE(ITEM_GetTrayItemIdsByFirst(6147, &fourth, &fifth));
  EXPECT_EQ(fourth, 6192);
  EXPECT_EQ(fifth, 6207);
  EXPECT_FALSE(ITEM_GetTrayItemIdsByFirst(6160, &fourth, &fifth));
}

class ClampResolution : public ::testing::Test {
 protected:
  std::vector<BYTE> settings = std::vector<BYTE>(DMA_SETTINGS_BUFFER_SIZE, 0);
  HMODULE driver = nullptr;

  // The fake driver must be registered before LoadLibraryW can find it. Its string names the data
  // manager library, which is loaded last, once the directories and module paths are set.
  void SetUp() override {
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    pt::FakeModule module;
    module.strings[DMAC_IDS_DATA_MANAGER] = u"kestdm.dll";
    pt::RegisterFakeModule(u"kestclamptest.dll", module);
    driver = LoadLibraryW(TEXT("kestclamptest.dll"));
    ASSERT_NE(driver, nullptr);
    UTIL_InitModulePaths(driver, nullptr);
    ASSERT_TRUE(DMAC_LoadDataManager(driver));
  }
  // Takes things down in reverse, so the driver module is freed only after the data manager and
  // the resource module are unloaded.
  void TearDown() override {
    DMAC_UnloadDataManager();
    UTIL_UnloadResourceModule();
    FreeLibrary(driver);
    pt::ClearFakeModules();
  }
  void Set(WORD id, SHORT value) {
    ASSERT_EQ(DMAC_SetValue(id, settings.data(), nullptr, DMA_TYPE_SHORT, 2, &value), DMA_OK) << id;
  }
  SHORT Get(WORD id) { return static_cast<SHORT>(DMAC_GetInt(settings.data(), nullptr, id, DMA_TYPE_SHORT)); }
};

TEST_F(ClampResolution, LongPapersLoseResolution) {
  struct Case {
    SHORT length, width, resolution;
    BOOL ok;
    SHORT result;
  };
  // L is the highest resolution the longer side allows. A value up to L stays, such as 2394 on A4;
  // a higher one drops to 600 if L is above 600, otherwise to 300, or to 200 when L is only 237 or
  // 217. Rows answered with FALSE keep their resolution.
  const Case cases[] = {
      {2970, 2100, 1200, TRUE, 1200},  // A4: L = 2394
      {2970, 2100, 2394, TRUE, 2394}, {2970, 2100, 2400, TRUE, 600},
      {12000, 2100, 1200, TRUE, 300},  // L = 592
      {2100, 12000, 1200, TRUE, 300},  // the longer side counts, whichever it is
      {11853, 2100, 1200, TRUE, 300},  // L = 600 exactly: 600 needs more
      {11833, 2100, 1200, TRUE, 600},  // L = 601
      {11000, 2100, 1200, TRUE, 600},  // L = 646
      {30000, 2100, 600, TRUE, 200},   // L = 237
      {32767, 2100, 600, TRUE, 200},   // L = 217, the longest side a device mode holds
      {32767, 2100, 200, TRUE, 200},  {-2970, 2100, 1200, FALSE, 1200},  // a negative side is no paper
      {2970, 2100, -4, TRUE, -4},  // a draft quality is not a resolution
      {0, 2100, 1200, FALSE, 1200},   {2970, 0, 1200, FALSE, 1200},
  };
  for (const Case& c : cases) {
    // The clamp writes into the shared buffer, so every row sets all four items again. Items 9 and
    // 10 are the sides, and 20 and 21 both hold the resolution and must be lowered together.
    Set(9, c.length);
    Set(10, c.width);
    Set(20, c.resolution);
    Set(21, c.resolution);
    EXPECT_EQ(DEVM_ClampResolution(settings.data()), c.ok)
        << c.length << "x" << c.width << " @" << c.resolution;
    EXPECT_EQ(Get(20), c.result) << c.length << "x" << c.width << " @" << c.resolution;
    EXPECT_EQ(Get(21), c.result);
  }
  EXPECT_FALSE(DEVM_ClampResolution(nullptr));
}

}  // namespace
