// The standard hatches, the overlay screen and the mix tables.
#include <array>

#include "vector/brushes.h"

namespace {

constexpr int kHatchSide = 16;
constexpr int kHatchRowBytes = 4;
using HatchRows = std::array<BYTE, kHatchSide * kHatchRowBytes>;

// Whether pixel (column, row) of hatch `hatch` lies on a line; lines are two
// pixels wide.
constexpr bool OnHatchLine(int hatch, int column, int row) {
  const bool horizontal = row == 7 || row == 8;
  const bool vertical = column == 7 || column == 8;
  // The modulo wraps a diagonal's second pixel to the opposite edge, so the two-pixel line stays
  // unbroken when the pattern repeats: row 15 gives columns 15 and 0 in both directions.
  const bool forward = column == row || column == (row + 1) % kHatchSide;
  const bool backward = column == (kHatchSide + 14 - row) % kHatchSide || column == 15 - row;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    default: return forward || backward;  // HS_DIAGCROSS
  }
}

constexpr HatchRows MakeHatch(int hatch) {
  HatchRows rows{};
  for (int row = 0; row < kHatchSide; ++row) {
    BYTE* out = rows.data() + row * kHatchRowBytes;
    // Every bit starts as background, the padding in bytes 2 and 3 included, and line pixels are
    // then cleared with the leftmost pixel in the top bit. A row of the vertical hatch clears
    // columns 7 and 8 and becomes FE 7F FF FF.
    out[0] = out[1] = out[2] = out[3] = 0xFF;
    for (int column = 0; column < kHatchSide; ++column) {
      if (OnHatchLine(hatch, column, row)) {
        out[column / 8] = static_cast<BYTE>(out[column / 8] & ~(0x80 >> (column % 8)));
      }
    }
  }
  return rows;
}

// Evaluated at compile time; the order must follow the HS_ values, since the hatch number is the
// index.
constexpr std::array<HatchRows, 6> kHatches = {MakeHatch(0), MakeHatch(1), MakeHatch(2),
                                               MakeHatch(3), MakeHatch(4), MakeHatch(5)};

constexpr BYTE kOverlayScreenRows[8 * 4] = {
    0xBB, 0, 0, 0, 0xBB, 0, 0, 0, 0xEE, 0, 0, 0, 0xEE, 0, 0, 0,
    0xBB, 0, 0, 0, 0xBB, 0, 0, 0, 0xEE, 0, 0, 0, 0xEE, 0, 0, 0,
};

constexpr BYTE kMixRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

}  // namespace

const BYTE* RAS_HatchPattern(DWORD hatch) {
  return hatch < kHatches.size() ? kHatches[hatch].data() : nullptr;
}

const BYTE* RAS_OverlayScreen() {
  return kOverlayScreenRows;
}

DWORD RAS_MixToRop3(MIX mix) {
  // A mix of 0x0B0D takes entry 13 (0xF0) for the foreground and entry 11 (0xAA) for the
  // background, giving 0xAAF0.
  return kMixRop3[mix & 0xF] | static_cast<DWORD>(kMixRop3[(mix >> 8) & 0xF]) << 8;
}

DWORD RAS_Rop3ToMix(BYTE rop3) {
  for (DWORD i = 0; i < 16; ++i) {
    if (kMixRop3[i] == rop3) {
      // Index 0 stands for R2_WHITE, which is 16 and lost its high bit in the masking; other
      // indices are the ROP2 code itself, as 0x5A gives 7.
      return i == 0 ? R2_WHITE : i;
    }
  }
  return R2_COPYPEN;
}
