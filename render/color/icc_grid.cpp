// The 17 x 17 x 17 grid of a scanner profile: its lut sampled at every grid
// point, taken through the output tables into the connection space, scaled to
// the media white and converted to linear sRGB with the white adapted to D65.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "color/icc_constants.h"
#include "color/icc_internal.h"
#include "color/icc_lut.h"
#include "color/icc_tetrahedral.h"

namespace {

// The 16-bit header is four bytes longer because it holds the two table lengths at offsets 48 and
// 50; the 8-bit form has no such fields and takes 256 for both.
constexpr DWORD kLut8HeaderSize = 48;
constexpr DWORD kLut16HeaderSize = 52;
constexpr DWORD kLut8TableEntries = 256;
// With 4096 entries a 16-bit sample divided by 16 is an index: 65535 / 16 gives 4095, the last
// entry.
constexpr DWORD kOutputTableEntries = 4096;

// The index counts values, not bytes. A byte is shifted rather than stretched, so 255 becomes
// 65280, not 65535.
inline DWORD ClutValue(const BYTE* clut, std::uint64_t index, bool wide) {
  return wide ? IccReadU16(clut + 2 * index) : static_cast<DWORD>(clut[index]) << 8;
}

// Tetrahedral interpolation of the CLUT at (r, g, b) / 16.
void SampleLut(const BYTE* clut, DWORD points, bool wide, int r, int g, int b, DWORD out[3]) {
  const int steps[3] = {r, g, b};
  DWORD low[3];
  DWORD high[3];
  double fraction[3];
  for (int c = 0; c < 3; ++c) {
    // (points - 1) x step / 16 split into its whole and fractional parts.
    const DWORD scaled = (points - 1) * static_cast<DWORD>(steps[c]);
    // With 9 points and step 5, scaled is 8 x 5 = 40, which gives low 2 and fraction 0.5.
    low[c] = scaled / 16;
    fraction[c] = (scaled % 16) / 16.0;
    // At step 16 low is already the last point and the fraction is 0; holding high there keeps the
    // corner reads inside the CLUT.
    high[c] = low[c] + 1 < points ? low[c] + 1 : low[c];
  }
  // Corner k of the cell: bit 2 red, bit 1 green, bit 0 blue on the upper side.
  auto corner = [&](int k, int channel) -> double {
    // Red varies slowest and blue fastest, with three values per point: with 9 points, (2, 0, 1)
    // starts at ((2 x 9 + 0) x 9 + 1) x 3 = 489.
    const std::uint64_t index =
        ((static_cast<std::uint64_t>((k & 4) ? high[0] : low[0]) * points + ((k & 2) ? high[1] : low[1])) *
             points +
         ((k & 1) ? high[2] : low[2])) *
            3 +
        channel;
    return ClutValue(clut, index, wide);
  };
  // Corners 0 and 7 always take part; the fractions select only the two between them and the
  // weights.
  const IccTetrahedron<double> t = IccChooseTetrahedron<double>(fraction[0], fraction[1], fraction[2], 1.0);
  for (int c = 0; c < 3; ++c) {
    const double v =
        t.w0 * corner(0, c) + t.w1 * corner(t.k1, c) + t.w2 * corner(t.k2, c) + t.w3 * corner(7, c);
    out[c] = static_cast<DWORD>(std::floor(v + 0.5));
  }
}

// The caller has allocated conversion->grid and still owns it on failure. Every error returns
// before the conversion is written, so a failed call leaves its curves and grid untouched.
int BuildGrid(ColorConversion* conversion, const BYTE* tag, DWORD size, bool wide, DWORD connectionSpace,
              const double white[3]) {
  IccLutLayout lut;
  const int parsed = IccParseLut(tag, size, wide, &lut);
  if (parsed != ICC_OK) {
    return parsed;
  }
  // Resampling reads pairs of neighbouring entries, and points - 1 is unsigned and would wrap for
  // a CLUT without points.
  if (lut.points < 2 || lut.inputEntries < 2 || lut.outputEntries < 2) {
    return ICC_ERR_INCOMPLETE;
  }
  // Negating the whole test also turns away NaN, which fails every comparison.
  if (!(white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0)) {
    return ICC_ERR_INCOMPLETE;
  }
  double adaptation[9];
  ICC_BuildAdaptationMatrix(white, adaptation);
  for (double v : adaptation) {
    if (!std::isfinite(v)) {
      return ICC_ERR_INCOMPLETE;
    }
  }

  // Starting from null lets the cleanup loop free all three even when the first or second
  // allocation fails.
  WORD* outputTables[3] = {};
  for (auto& table : outputTables) {
    table = static_cast<WORD*>(ICC_AllocLocked(kOutputTableEntries * sizeof(WORD)));
    if (table == nullptr) {
      for (WORD* t : outputTables) {
        ICC_FreeLocked(t);
      }
      return ICC_ERR_NO_MEMORY;
    }
  }

  const DWORD entryBytes = wide ? 2 : 1;
  for (int j = 0; j < 3; ++j) {
    const BYTE* input = lut.inputTables + static_cast<std::uint64_t>(j) * lut.inputEntries * entryBytes;
    const BYTE* output = lut.outputTables + static_cast<std::uint64_t>(j) * lut.outputEntries * entryBytes;
    if (wide) {
      ICC_ResampleTable16(input, lut.inputEntries, conversion->inputCurves[j], 256);
      ICC_ResampleTable16(output, lut.outputEntries, outputTables[j], kOutputTableEntries);
    } else {
      ICC_ResampleTable8(input, lut.inputEntries, conversion->inputCurves[j], 256);
      ICC_ResampleTable8(output, lut.outputEntries, outputTables[j], kOutputTableEntries);
    }
  }

  const bool lab = connectionSpace == IccSig('L', 'a', 'b', ' ');
  // Connection space values are relative to D50, whose Y is 1, so this scale carries D50 white
  // onto the media white.
  const double whiteScale[3] = {white[0] / kIccD50[0], white[1], white[2] / kIccD50[2]};
  WORD* entry = conversion->grid;
  for (int r = 0; r < ICC_GRID_POINTS; ++r) {
    for (int g = 0; g < ICC_GRID_POINTS; ++g) {
      for (int b = 0; b < ICC_GRID_POINTS; ++b) {
        DWORD sampled[3];
        // The input curves are not applied here; they stay in inputCurves, and grid positions
        // stand for values already taken through them.
        SampleLut(lut.clut, lut.points, wide, r, g, b, sampled);
        double pcs[3];
        for (int c = 0; c < 3; ++c) {
          pcs[c] = outputTables[c][sampled[c] / 16];
        }
        double xyz[3];
        if (lab) {
          // In this 16-bit encoding 65280 is L* 100, and 32768 is a* or b* 0.
          ICC_LabToXyz(pcs[0] / 652.8, pcs[1] / 256.0 - 128.0, pcs[2] / 256.0 - 128.0, kIccD50, xyz);
        } else {
          for (int c = 0; c < 3; ++c) {
            // Here 32768 stands for 1.0, so values reach just below 2.
            xyz[c] = pcs[c] / 32768.0;
          }
        }
        for (int c = 0; c < 3; ++c) {
          xyz[c] *= whiteScale[c];
        }
        for (int c = 0; c < 3; ++c) {
          // Colours outside sRGB can fall below 0 or above 1 and are clamped; the rest truncate,
          // so 0.5 becomes 32767.
          const double v =
              (adaptation[c * 3] * xyz[0] + adaptation[c * 3 + 1] * xyz[1] + adaptation[c * 3 + 2] * xyz[2]) *
              65535.0;
          // Compare before converting: an out-of-range double is no integer.
          *entry++ = v < 1.0 ? 0 : (v >= 65535.0 ? 65535 : static_cast<WORD>(v));
        }
      }
    }
  }

  for (WORD* t : outputTables) {
    ICC_FreeLocked(t);
  }
  return ICC_OK;
}

}  // namespace

// The layout points into the tag and owns nothing, so the tag must outlive it. Three input and
// three output channels are assumed; the caller checks them.
int IccParseLut(const BYTE* tag, DWORD size, bool wide, IccLutLayout* layout) {
  const DWORD header = wide ? kLut16HeaderSize : kLut8HeaderSize;
  if (size < header) {
    return ICC_ERR_READ;
  }
  layout->wide = wide;
  layout->points = tag[10];
  layout->inputEntries = wide ? IccReadU16(tag + 48) : kLut8TableEntries;
  layout->outputEntries = wide ? IccReadU16(tag + 50) : kLut8TableEntries;
  const std::uint64_t entryBytes = wide ? 2 : 1;
  const std::uint64_t inputBytes = 3ull * layout->inputEntries * entryBytes;
  // An 8-bit lut with 17 points needs 48 + 768 + 14739 + 768 = 16323 bytes. A longer tag is
  // accepted and its tail ignored.
  const std::uint64_t clutBytes = 3ull * layout->points * layout->points * layout->points * entryBytes;
  const std::uint64_t outputBytes = 3ull * layout->outputEntries * entryBytes;
  if (header + inputBytes + clutBytes + outputBytes > size) {
    return ICC_ERR_READ;
  }
  layout->inputTables = tag + header;
  layout->clut = layout->inputTables + inputBytes;
  layout->outputTables = layout->clut + clutBytes;
  return ICC_OK;
}

void ICC_SampleLut8(const BYTE* clut, DWORD points, int r, int g, int b, DWORD out[3]) {
  SampleLut(clut, points, false, r, g, b, out);
}

void ICC_SampleLut16(const BYTE* clut, DWORD points, int r, int g, int b, DWORD out[3]) {
  SampleLut(clut, points, true, r, g, b, out);
}

// The entry width follows from the function called; the type signature in the tag is not looked
// at.
int ICC_BuildGridFromLut8(ColorConversion* conversion, const BYTE* tag, DWORD size, DWORD connectionSpace,
                          const double white[3]) {
  return BuildGrid(conversion, tag, size, false, connectionSpace, white);
}

int ICC_BuildGridFromLut16(ColorConversion* conversion, const BYTE* tag, DWORD size, DWORD connectionSpace,
                           const double white[3]) {
  return BuildGrid(conversion, tag, size, true, connectionSpace, white);
}
