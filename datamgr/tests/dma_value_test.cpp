// dma_GetValue and dma_SetValue of the three builds, loaded by file name: the
// edge cases of the value access with each build's own answers, and a bounded
// random run of gets and sets over exact-size blocks.
#include <random>

#include "dma_builds.h"

namespace dma_test {
namespace {

class ValueAccessBuilds : public DmaBuildTest {};

TEST_P(ValueAccessBuilds, ExportsExactlyItsList) {
  // Every listed export was bound in SetUp; the internals stay hidden.
  for (const char* hidden : {"DMX_Locate", "DMX_SplitDocProp", "SETID_FindSetting", "CODEC_XorScramble"}) {
    EXPECT_EQ(GetProcAddress(module, hidden), nullptr) << hidden;
  }
}

TEST_P(ValueAccessBuilds, LookupFailuresAreTheSameInEveryBuild) {
  EXPECT_EQ(Get(0).result, DMA_ERR_NO_RANGE);
  EXPECT_EQ(Get(26).result, DMA_ERR_NO_RANGE);
  EXPECT_EQ(Get(471).result, DMA_ERR_NO_RANGE);
  EXPECT_EQ(Get(289).result, DMA_ERR_FAILED);
  BYTE area[8] = {};
  BYTE size[4] = {};
  WORD type = 0;
  WORD block = 0;
  EXPECT_EQ(fn.getValue(4097, settings.data(), nullptr, &type, size, area, &block), DMA_ERR_FAILED);
  EXPECT_EQ(fn.getValue(1, nullptr, printer.data(), &type, size, area, &block), DMA_ERR_FAILED);
  EXPECT_EQ(fn.getValue(1, settings.data(), nullptr, &type, size, area, &block), DMA_OK);
}

TEST_P(ValueAccessBuilds, TextsAndTheValueArea) {
  // 297 "Draft": wide 12 bytes at 382, ANSI 6 bytes at 270.
  PutText(Field(297), "Draft");
  const Read r = Get(297, 0xAAAAAAAAAAAAAAAAull);
  ASSERT_EQ(r.result, DMA_OK);
  EXPECT_EQ(r.type, DMA_TYPE_TEXT);
  EXPECT_EQ(r.size, B().ansi ? 6u : 12u);
  EXPECT_EQ(r.block, 0);
  // The offset fills the build's value area and nothing behind it.
  const ULONGLONG offset = B().ansi ? 270 : 382;
  EXPECT_EQ(r.value, B().valueArea == 8 ? offset : (0xAAAAAAAA00000000ull | offset));

  // Block 1 starts behind the build's block 0.
  PutText(Field(1795), "C:\\x");
  const Read ext = Get(1795);
  EXPECT_EQ(ext.block, 1);
  EXPECT_EQ(ext.value, Row(1795).uOffset);
  EXPECT_EQ(Field(1795), settings.data() + B().devmodeSize + ext.value);

  // Writing a text takes this build's characters.
  const std::string wide = B().ansi ? std::string("Conf\0", 5) : std::string("C\0o\0n\0f\0\0\0", 10);
  const BYTE* p = reinterpret_cast<const BYTE*>(wide.data());
  EXPECT_EQ(fn.setValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, static_cast<INT>(wide.size()), &p),
            DMA_OK);
  EXPECT_EQ(FieldText(298), "Conf");
  // 33 ANSI or 66 wide bytes fill the field; one more is too long.
  EXPECT_EQ(fn.setValue(297, settings.data(), printer.data(), DMA_TYPE_TEXT, static_cast<INT>(Row(297).dwCapacity) + 1, &p),
            DMA_ERR_TOO_LONG);
}

TEST_P(ValueAccessBuilds, FlagsAndNumbersInTheBuildsWidths) {
  struct Case {
    WORD id;
    WORD type;
    DWORD wideSize;
    DWORD ansiSize;
    ULONGLONG value;  // of cleared blocks
  };
  const Case cases[] = {
      {1281, DMA_TYPE_FLAG, 4, 2, 0},   // a flag of a flag word
      {5168, DMA_TYPE_FLAG, 4, 2, 0},   // a whole-word flag
      {306, DMA_TYPE_INT, 4, 2, 0},     // lfHeight, type 10
      {1296, DMA_TYPE_BYTE, 1, 1, 0},   // a flag reported as a byte
      {1284, DMA_TYPE_DWORD, 4, 4, 1},  // a flag reported as 32-bit, set while its bit is clear
      {264, DMA_TYPE_WORD, 2, 2, 0},    // a byte reported as 16-bit
      {304, DMA_TYPE_FONT, 92, 50, 0},  // the whole watermark font
  };
  for (const Case& c : cases) {
    const Read r = Get(c.id, ~0ull);
    ASSERT_EQ(r.result, DMA_OK) << c.id;
    EXPECT_EQ(r.type, c.type) << c.id;
    EXPECT_EQ(r.size, B().ansi ? c.ansiSize : c.wideSize) << c.id;
    if (c.type != DMA_TYPE_FONT) {
      // Cleared in the delivered width, the rest of the area kept.
      const DWORD width = B().ansi ? c.ansiSize : c.wideSize;
      EXPECT_EQ(r.value, (~0ull << (8 * width)) | c.value) << c.id;
    }
  }
  // Fixed-size values need the build's width.
  EXPECT_EQ(Set(306, DMA_TYPE_INT, 4, 7), B().ansi ? DMA_ERR_SIZE : DMA_OK);
  EXPECT_EQ(Set(306, DMA_TYPE_INT, 2, 7), B().ansi ? DMA_OK : DMA_ERR_SIZE);
  EXPECT_EQ(Set(5168, DMA_TYPE_FLAG, B().ansi ? 2 : 4, 0x10001), DMA_OK);
  EXPECT_EQ(LE_ReadBytes(Field(5168), B().ansi ? 2 : 4), B().ansi ? 1u : 0x10001u);
  // A flag of the flag words takes any size and sets its bit.
  EXPECT_EQ(Set(1283, DMA_TYPE_FLAG, 9, 1), DMA_OK);
  EXPECT_EQ(LE_ReadDword(Field(1283)) & 4u, 4u);
  EXPECT_EQ(Get(1283).value, 1u);
}

TEST_P(ValueAccessBuilds, AngleCheckAndMirrorsUseTheBuildsOffsets) {
  const DWORD escapement = B().ansi ? 380 : 596;
  const DWORD orientation = B().ansi ? 382 : 600;
  const DWORD width = B().ansi ? 2 : 4;
  ASSERT_EQ(Set(311, DMA_TYPE_INT, static_cast<INT>(width), 450), DMA_OK);
  EXPECT_EQ(LE_ReadBytes(settings.data() + escapement, width), 450u);
  EXPECT_EQ(LE_ReadBytes(settings.data() + orientation, width), 450u);
  EXPECT_EQ(Get(311).result, DMA_OK);
  ASSERT_EQ(Set(310, DMA_TYPE_INT, static_cast<INT>(width), 900), DMA_OK);
  EXPECT_EQ(Get(311).result, DMA_ERR_FAILED);

  ASSERT_EQ(Set(364, DMA_TYPE_INT, static_cast<INT>(width), 300), DMA_OK);
  EXPECT_EQ(LE_ReadBytes(settings.data() + (B().ansi ? 545 : 828), width), 300u);

  // 14: dmPrintQuality and dmYResolution, at 58 and 64 in the ANSI build.
  const DWORD quality = B().ansi ? 58 : 90;
  const DWORD yResolution = B().ansi ? 64 : 96;
  ASSERT_EQ(Set(14, DMA_TYPE_DWORD, 4, (300u << 16) | 600u), DMA_OK);
  EXPECT_EQ(LE_ReadWord(settings.data() + quality), 300);
  EXPECT_EQ(LE_ReadWord(settings.data() + yResolution), 600);
  LE_WriteWord(settings.data() + quality, 0xFFFD);
  EXPECT_EQ(Get(14).value & 0xFFFFFFFFu, 0xFFFD0258u);
}

TEST_P(ValueAccessBuilds, SharedBytesFlagsAndDerivedWrites) {
  // 393 names bits 8-15 of the word of 392-394, masked, not shifted.
  BYTE* shared = Field(393);
  shared[0] = 0x12;
  shared[1] = 0x34;
  shared[2] = 0x56;
  ASSERT_EQ(Set(393, DMA_TYPE_DWORD, 4, 0x1200), DMA_OK);
  EXPECT_EQ(shared[0], 0x12);
  EXPECT_EQ(shared[1], 0x12);
  EXPECT_EQ(shared[2], 0x56);
  EXPECT_EQ(Get(393).value & 0xFFFFFFFF, 0x1200u);

  // Flags: the first byte decides; 1284 is inverted and written by bit 0.
  const DWORD flagWidth = B().ansi ? 2 : 4;
  ASSERT_EQ(Set(1281, DMA_TYPE_FLAG, 4, 2), DMA_OK);
  EXPECT_EQ(LE_ReadDword(Field(1281)) & 1u, 1u);
  ASSERT_EQ(Set(1281, DMA_TYPE_FLAG, 1, 0x100), DMA_OK);
  EXPECT_EQ(LE_ReadDword(Field(1281)) & 1u, 0u);
  ASSERT_EQ(Set(1284, DMA_TYPE_DWORD, 4, 2), DMA_OK);
  EXPECT_EQ(LE_ReadDword(Field(1284)) & 8u, 8u);
  EXPECT_EQ(Get(1284).value & 0xFFFFFFFF, 0u);
  // 1296 is delivered as a byte: as type 8 it takes size 1, as type 1 the flag width.
  EXPECT_EQ(Set(1296, DMA_TYPE_BYTE, 1, 1), DMA_OK);
  EXPECT_EQ(Set(1296, DMA_TYPE_BYTE, 2, 1), DMA_ERR_SIZE);
  EXPECT_EQ(Set(1296, DMA_TYPE_FLAG, static_cast<INT>(flagWidth), 1), DMA_OK);
  EXPECT_EQ(Set(1296, DMA_TYPE_WORD, 2, 1), DMA_ERR_TYPE);

  // 267 derives 325; 320 and 341 derive their position codes.
  EXPECT_EQ(Set(267, DMA_TYPE_WORD, 2, 9), DMA_ERR_FAILED);
  ASSERT_EQ(Set(267, DMA_TYPE_BYTE, 1, 7), DMA_OK);
  EXPECT_EQ(Field(325)[0], 4);
  LE_WriteWord(Field(7), 1);  // portrait
  Field(295)[0] = 1;          // edge value of class 1
  ASSERT_EQ(Set(320, DMA_TYPE_WORD, 2, 3), DMA_OK);
  EXPECT_EQ(LE_ReadWord(Field(326)), 0x0101);
  LE_WriteWord(Field(7), 2);  // landscape
  ASSERT_EQ(Set(320, DMA_TYPE_WORD, 2, 3), DMA_OK);
  EXPECT_EQ(LE_ReadWord(Field(326)), 0x0303);
  Field(295)[0] = 0;
  EXPECT_EQ(Set(320, DMA_TYPE_WORD, 2, 4), DMA_ERR_FAILED);
  EXPECT_EQ(Field(320)[0], 4);
  EXPECT_EQ(LE_ReadWord(Field(326)), 0x0303);
  LE_WriteWord(Field(344), 0x7777);
  EXPECT_EQ(Set(341, DMA_TYPE_WORD, 2, 6), DMA_ERR_FAILED);
  EXPECT_EQ(LE_ReadWord(Field(344)), 0x7777);
}

TEST_P(ValueAccessBuilds, RandomGetsAndSetsStayInsideExactBlocks) {
  // Exact-size heap blocks: any access outside them is caught by the sanitizer.
  std::vector<BYTE> exactSettings(B().settingsSize);
  std::vector<BYTE> exactPrinter(B().printerSize);
  std::mt19937 random(0x5EED);
  for (BYTE& b : exactSettings) b = static_cast<BYTE>(random());
  for (BYTE& b : exactPrinter) b = static_cast<BYTE>(random());
  const WORD types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Letters, then zeros past the widest field any pointer into them can reach.
  BYTE text[600] = {};
  for (int k = 0; k < 100; ++k) text[k] = static_cast<BYTE>('a' + random() % 26);
  for (int i = 0; i < 20000; ++i) {
    const WORD id = static_cast<WORD>(random() % 8300);
    BYTE area[8];
    BYTE size[4];
    WORD type = 0;
    WORD block = 0;
    const WORD got = fn.getValue(id, exactSettings.data(), exactPrinter.data(), &type, size, area, &block);
    ASSERT_TRUE(got == DMA_OK || got == DMA_ERR_NO_RANGE || got == DMA_ERR_FAILED) << id;
    const WORD setType = types[random() % 12];
    const INT setSize = static_cast<INT>(random() % 130) - 1;
    BYTE value[8];
    const BYTE* pointer = text + random() % 64;
    std::memcpy(value, &pointer, sizeof(pointer));
    if (setType != DMA_TYPE_TEXT && setType != DMA_TYPE_FONT) LE_WriteBytes(value, random(), 8);
    const WORD set = fn.setValue(id, exactSettings.data(), exactPrinter.data(), setType, setSize, value);
    ASSERT_TRUE(set == DMA_OK || set == DMA_ERR_NO_RANGE || set == DMA_ERR_TYPE || set == DMA_ERR_TOO_LONG ||
                set == DMA_ERR_SIZE || set == DMA_ERR_FAILED)
        << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ValueAccessBuilds, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace dma_test
