// The old device-mode layouts: how far each version's walk reads, and a
// hand-built old image read by them, in a block of exactly the bytes given.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "upgrade/devmode_layouts.h"
#include "upgrade_env.h"

namespace {

using namespace upgrade_env;

class DevmodeLayout : public UpgradeEnv {
 protected:
  DWORD Setting(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    return static_cast<DWORD>(value);
  }
  WText SettingText(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }
};

void PutWide(std::vector<BYTE>& image, DWORD offset, const char16_t* text) {
  for (DWORD i = 0; text[i] != 0; ++i) LE_WriteWord(image.data() + offset + 2 * i, static_cast<WORD>(text[i]));
}

// One past the last byte each walk reads, from the documented entries.
TEST(DevmodeLayoutWalk, ReadEnds) {
  const struct {
    WORD version;
    DWORD end;
  } cases[] = {
      {0x0100, 1008}, {0x1FFF, 1008}, {0x2000, 1336}, {0x3000, 1440}, {0x3002, 1794}, {0x4000, 1854},
      {0x4001, 1862}, {0x4002, 1872}, {0x4003, 2054}, {0x4004, 4920}, {0x4005, 4944}, {0x4007, 4944},
      {0x5000, 2615}, {0x5001, 2615}, {0x5002, 2627},
      // No family holds these.
      {0x00FF, 0}, {0x4008, 0}, {0x4FFF, 0}, {0x5003, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(UPG_OldLayoutReadEnd(c.version), c.end) << std::hex << c.version;
}

TEST_F(DevmodeLayout, A4004ImageIsReadThroughItsBlocks) {
  UsePrinter(u"UPG31");
  std::vector<BYTE> image(4920, 0);
  LE_WriteWord(image.data() + 86, 3);            // dmCopies (12), block 0x0100
  PutWide(image, 224, u"Old Model");              // 259
  LE_WriteDword(image.data() + 296, 0x100);       // flag 1281 in a word of its own
  LE_WriteDword(image.data() + 392, 0x00332211);  // 392 and 393 share the word
  LE_WriteWord(image.data() + 1012, 7);           // 295, block 0x2000
  PutWide(image, 1802, u"Share");                 // 1831, block 0x4000
  image[1868] = 1;                                // 1302, block 0x4002
  LE_WriteWord(image.data() + 4918, 5);           // 387, the last of block 0x4004
  ASSERT_TRUE(UPG_ReadOldLayout(image.data(), static_cast<DWORD>(image.size()), 0x4004, settings.data(),
                                printer.data()));
  EXPECT_EQ(Setting(12), 3u);
  EXPECT_EQ(SettingText(259), WText(W(u"Old Model")));
  EXPECT_EQ(Setting(1281), 1u);
  EXPECT_EQ(Setting(392), 0x11u);
  EXPECT_EQ(Setting(393) & 0xFF00u, 0x2200u);
  EXPECT_EQ(Setting(295), 7u);
  EXPECT_EQ(SettingText(1831), WText(W(u"Share")));
  EXPECT_EQ(Setting(1302), 1u);
  EXPECT_EQ(Setting(387), 5u);
}

TEST_F(DevmodeLayout, ShortImagesAndUnknownVersionsAreRefusedUntouched) {
  UsePrinter(u"UPG31");
  const std::vector<BYTE> before = settings;
  // One byte short of the walk, in a block of exactly that size.
  std::vector<BYTE> image(4919, 0x41);
  EXPECT_FALSE(UPG_ReadOldLayout(image.data(), static_cast<DWORD>(image.size()), 0x4004, settings.data(),
                                 printer.data()));
  std::vector<BYTE> other(5000, 0x41);
  EXPECT_FALSE(UPG_ReadOldLayout(other.data(), 5000, 0x4800, settings.data(), printer.data()));
  EXPECT_EQ(settings, before);
  // An older version walks fewer blocks and needs fewer bytes.
  std::vector<BYTE> older(2054, 0);
  LE_WriteWord(older.data() + 86, 2);
  EXPECT_TRUE(UPG_ReadOldLayout(older.data(), 2054, 0x4003, settings.data(), printer.data()));
  EXPECT_EQ(Setting(12), 2u);
}

}  // namespace
