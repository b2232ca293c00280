// Writing a staple (320) or punch (341) choice derives its position code (326 or
// 344) from the orientation (7) and the edge value (295).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "le_bytes.h"
#include "settings_ids.h"
#include "value_access.h"

namespace {

// Preloaded into the code field before a write. No code in either table equals it, so finding it
// afterwards shows that the derivation left the field alone.
constexpr WORD kUnchanged = 0xBEEF;

// Codes by choice, for the aligned pairing (portrait with edge 1, 4 or 16,
// landscape with edge 2, 8 or 32) and the crossed one. Choices that do not
// depend on the pairing carry the same code twice.
struct Expected {
  WORD aligned;
  WORD crossed;
  // When false, the expected code is taken without looking at orientation or edge, so such a row
  // must hold the same code in both columns.
  bool dependsOnPairing;
};

const std::map<WORD, Expected> kStaple = {
    {0, {0, 0, false}},           {3, {0x0101, 0x0303, true}},   {5, {0x0404, 0x0101, true}},
    {7, {0x0202, 0x0404, true}},  {1, {0x0303, 0x0202, true}},   {4, {0x0104, 0x0103, true}},
    {2, {0x0103, 0x0203, true}},  {6, {0x0204, 0x0104, true}},   {8, {0x0203, 0x0204, true}},
    {9, {0x0606, 0x0606, false}}, {10, {0x0707, 0x0707, false}}, {11, {0x0808, 0x0808, false}},
};

const std::map<WORD, Expected> kPunch = {
    {0, {0, 0, false}},          {2, {0x0101, 0x0303, true}}, {3, {0x0404, 0x0101, true}},
    {4, {0x0202, 0x0404, true}}, {1, {0x0303, 0x0202, true}}, {5, {0x0606, 0x0606, false}},
};

// Returns no value where the write must fail and leave the code untouched. The order of the checks
// matters: an unknown choice fails first, then a pairing-independent choice succeeds even with
// orientation 3 or edge 0, and only the rest need a valid pairing. For staple choice 3 with
// orientation 2 and edge 1, class1 holds but aligned is false, so the crossed code 0x0303 is
// expected.
std::optional<WORD> ExpectedCode(const std::map<WORD, Expected>& table, WORD value, SHORT orientation,
                                 WORD edge) {
  const auto it = table.find(value);
  if (it == table.end()) return std::nullopt;
  if (!it->second.dependsOnPairing) return it->second.aligned;
  const bool class1 = edge == 1 || edge == 4 || edge == 16;
  const bool class2 = edge == 2 || edge == 8 || edge == 32;
  if ((orientation != 1 && orientation != 2) || (!class1 && !class2)) return std::nullopt;
  const bool aligned = (orientation == 1 && class1) || (orientation == 2 && class2);
  return aligned ? it->second.aligned : it->second.crossed;
}

struct Column {
  WORD setting;
  // Both offsets are bytes from the start of the settings block: the choice is checked there as
  // one byte, the code as a little-endian word.
  DWORD settingOffset;
  DWORD codeOffset;
  const std::map<WORD, Expected>* table;
};

TEST(FinishingPosition, WholeMatrixOfChoiceOrientationAndEdge) {
  const Column columns[] = {{320, 680, 688, &kStaple}, {341, 790, 794, &kPunch}};
  for (const Column& column : columns) {
    // Runs past the last choice of both tables (11 for staple, 5 for punch), so unknown choices
    // are covered too.
    for (WORD value = 0; value <= 13; ++value) {
      for (SHORT orientation : {1, 2, 3}) {
        for (WORD edge : {0, 1, 2, 4, 8, 16, 32}) {
          // A fresh zeroed block for each combination keeps a code derived earlier from passing as
          // the result of this write.
          std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
          LE_WriteWord(settings.data() + 76, static_cast<WORD>(orientation));
          settings[379] = static_cast<BYTE>(edge);
          LE_WriteWord(settings.data() + column.codeOffset, kUnchanged);
          const BYTE choice = static_cast<BYTE>(value);
          const WORD result =
              dma_SetValue(column.setting, settings.data(), nullptr, DMA_TYPE_BYTE, 1, &choice);
          const std::optional<WORD> expected = ExpectedCode(*column.table, value, orientation, edge);
          SCOPED_TRACE(testing::Message() << column.setting << " = " << value << ", orientation "
                                          << orientation << ", edge " << edge);
          // Checked before the outcome is split, because the choice is stored even when no code
          // can be derived: DMA_ERR_FAILED does not mean the block is unchanged.
          EXPECT_EQ(settings[column.settingOffset], value) << "the choice keeps its new value";
          if (expected) {
            EXPECT_EQ(result, DMA_OK);
            EXPECT_EQ(LE_ReadWord(settings.data() + column.codeOffset), *expected);
          } else {
            EXPECT_EQ(result, DMA_ERR_FAILED);
            EXPECT_EQ(LE_ReadWord(settings.data() + column.codeOffset), kUnchanged);
          }
        }
      }
    }
  }
}

TEST(FinishingPosition, ChoiceGivenAsWordUsesAllSixteenBits) {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  LE_WriteWord(settings.data() + 76, 1);
  settings[379] = 1;
  BYTE value[2];
  // The low byte alone is choice 3, which has code 0x0101 for portrait with edge 1. The derivation
  // must look up the full 0x0103 and fail, although the one-byte field still receives 3.
  LE_WriteWord(value, 0x0103);
  LE_WriteWord(settings.data() + 688, kUnchanged);
  EXPECT_EQ(dma_SetValue(320, settings.data(), nullptr, DMA_TYPE_WORD, 2, value), DMA_ERR_FAILED);
  EXPECT_EQ(settings[680], 3);
  EXPECT_EQ(LE_ReadWord(settings.data() + 688), kUnchanged);
  // Same block, orientation and edge as before, so the cleared high byte alone turns the failure
  // into a success.
  LE_WriteWord(value, 3);
  EXPECT_EQ(dma_SetValue(320, settings.data(), nullptr, DMA_TYPE_WORD, 2, value), DMA_OK);
  EXPECT_EQ(LE_ReadWord(settings.data() + 688), 0x0101);
}

}  // namespace
