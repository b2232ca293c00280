// Colour arithmetic of the converter in floating point: Lab to XYZ, 3 x 3
// matrices and the white adaptation to D65 followed by XYZ to linear sRGB. It
// runs once per document, so clarity wins over speed here.
#include <windows.h>

#include <cmath>

#include "color/icc_constants.h"
#include "color/icc_internal.h"
#include "color/icc_matrix.h"

void ICC_LabToXyz(double l, double a, double b, const double white[3], double xyz[3]) {
  const double kKappa = 903.29;
  const double kSlope = 7.787;
  const double kOffset = 16.0 / 116.0;
  const double kEdge = 0.206893;
  double t;
  if (l >= 8.0) {
    t = (l + 16.0) / 116.0;
    xyz[1] = white[1] * t * t * t;
  } else {
    t = kSlope * l / kKappa + kOffset;
    xyz[1] = white[1] * l / kKappa;
  }
  const double u = t + a / 500.0;
  const double w = t - b / 200.0;
  xyz[0] = u > kEdge ? white[0] * u * u * u : white[0] * (u - kOffset) / kSlope;
  xyz[2] = w > kEdge ? white[2] * w * w * w : white[2] * (w - kOffset) / kSlope;
}

BOOL ICC_InvertMatrix3(const double in[9], double out[9]) {
  // Cofactors of the rows; the determinant expands along the first row.
  const double c00 = in[4] * in[8] - in[5] * in[7];
  const double c01 = in[5] * in[6] - in[3] * in[8];
  const double c02 = in[3] * in[7] - in[4] * in[6];
  const double det = in[0] * c00 + in[1] * c01 + in[2] * c02;
  if (det == 0.0) {
    return FALSE;
  }
  const double inv = 1.0 / det;
  out[0] = c00 * inv;
  out[1] = (in[2] * in[7] - in[1] * in[8]) * inv;
  out[2] = (in[1] * in[5] - in[2] * in[4]) * inv;
  out[3] = c01 * inv;
  out[4] = (in[0] * in[8] - in[2] * in[6]) * inv;
  out[5] = (in[2] * in[3] - in[0] * in[5]) * inv;
  out[6] = c02 * inv;
  out[7] = (in[1] * in[6] - in[0] * in[7]) * inv;
  out[8] = (in[0] * in[4] - in[1] * in[3]) * inv;
  return TRUE;
}

void ICC_MultiplyMatrix3(const double left[9], const double right[9], double out[9]) {
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      out[row * 3 + col] = left[row * 3] * right[col] + left[row * 3 + 1] * right[3 + col] +
                           left[row * 3 + 2] * right[6 + col];
    }
  }
}

void ICC_BuildAdaptationMatrix(const double white[3], double out[9]) {
  double basisInverse[9];
  // The adaptation basis is a fixed, regular matrix.
  ICC_InvertMatrix3(kIccAdaptationBasis, basisInverse);

  const double sum = white[0] + white[1] + white[2];
  const double x = white[0] / sum;
  const double y = white[1] / sum;
  for (int row = 0; row < 3; ++row) {
    double* r = &basisInverse[row * 3];
    const double p = r[0];
    const double q = r[1];
    const double s0 = r[2];
    const double scale = ((q - s0) * kIccD65ChromaY + (p - s0) * kIccD65ChromaX + s0) /
                         ((p - s0) * x + (q - s0) * y + s0) * y / kIccD65ChromaY;
    r[0] *= scale;
    r[1] *= scale;
    r[2] *= scale;
  }
  double adapted[9];
  ICC_MultiplyMatrix3(kIccAdaptationBasis, basisInverse, adapted);
  ICC_MultiplyMatrix3(kIccXyzToLinearSrgb, adapted, out);
}

bool IccStoreFixedMatrix(const double in[9], std::int32_t out[9]) {
  for (int i = 0; i < 9; ++i) {
    const double scaled = in[i] * 65536.0;
    // Truncation toward zero; the range test comes first because converting an
    // out-of-range double to an integer is undefined.
    if (!std::isfinite(scaled) || scaled <= -2147483649.0 || scaled >= 2147483648.0) {
      return false;
    }
    out[i] = static_cast<std::int32_t>(scaled);
  }
  return true;
}
