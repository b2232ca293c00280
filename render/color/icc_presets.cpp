// Colour-temperature and gamma presets: a fixed RGB to XYZ matrix per
// temperature and a fixed gamma curve, applied in matrix mode.
#include <windows.h>

#include <cstring>

#include "color/icc_constants.h"
#include "color/icc_internal.h"
#include "color/icc_matrix.h"
#include "color/icc_tables.h"

namespace {

struct TemperaturePreset {
  int kelvin;
  double rgbToXyz[9];  // rows X, Y, Z
  bool whitePreserving;
};

// The warm and the cold preset keep pure white pure through the top cell.
constexpr TemperaturePreset kTemperatures[] = {
    {5000, {0.4333, 0.3961, 0.1349, 0.2178, 0.7125, 0.0697, 0.0147, 0.0911, 0.7236}, true},
    {6500, {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, false},
    {9300, {0.3918, 0.3208, 0.2368, 0.2074, 0.7177, 0.0749, 0.0249, 0.1534, 1.2275}, true},
};

constexpr int kGammaCodes[ICC_GAMMA_TABLE_COUNT] = {10, 14, 18, 22, 26};

constexpr std::int64_t kTopLow = 0xEFFF;
constexpr std::int64_t kTopHigh = 0xFFFF;

// Output of the matrix at the eight corners of the brightest cell; the corner
// where all three inputs are full is white itself.
void BuildTopCellCorners(ColorConversion* conversion) {
  for (int corner = 0; corner < 8; ++corner) {
    const std::int64_t in[3] = {(corner & 4) ? kTopHigh : kTopLow, (corner & 2) ? kTopHigh : kTopLow,
                                (corner & 1) ? kTopHigh : kTopLow};
    for (int i = 0; i < 3; ++i) {
      if (corner == 7) {
        conversion->topCellCorners[corner][i] = 0xFFFF;
        continue;
      }
      std::int64_t sum = 0;
      for (int j = 0; j < 3; ++j) {
        sum += in[j] * (conversion->matrix[i * 3 + j] >> 2);
      }
      conversion->topCellCorners[corner][i] = static_cast<std::int32_t>(sum >> 14);
    }
  }
}

}  // namespace

int ICC_InitPresetConversion(ColorConversion* conversion, int temperature, int gammaCode) {
  if (conversion == nullptr) {
    return ICC_ERR_NULL;
  }
  conversion->mode = ICC_MODE_NONE;
  conversion->whitePreserving = 0;

  const TemperaturePreset* preset = nullptr;
  for (const TemperaturePreset& p : kTemperatures) {
    if (p.kelvin == temperature) {
      preset = &p;
    }
  }
  int gammaIndex = -1;
  for (int i = 0; i < ICC_GAMMA_TABLE_COUNT; ++i) {
    if (kGammaCodes[i] == gammaCode) {
      gammaIndex = i;
    }
  }
  if (preset == nullptr || gammaIndex < 0) {
    return ICC_ERR_NULL;
  }

  for (auto& curve : conversion->inputCurves) {
    std::memcpy(curve, kIccGammaTables[gammaIndex], sizeof(curve));
  }
  double product[9];
  ICC_MultiplyMatrix3(kIccXyzToLinearSrgb, preset->rgbToXyz, product);
  // The preset matrices are fixed and well inside the 16.16 range.
  IccStoreFixedMatrix(product, conversion->matrix);
  if (preset->whitePreserving) {
    conversion->whitePreserving = 1;
    BuildTopCellCorners(conversion);
  }
  conversion->mode = ICC_MODE_MATRIX;
  return ICC_OK;
}
