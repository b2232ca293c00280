// The character transform of a text run: a font transform's linear part
// taken apart into the angle, scales and shear the printer's character
// operators take. Every function here is computed in single precision by the
// package's own series, so that an angle truncated to whole degrees comes
// out the same on every system (a font turned by 60 degrees gets 59: the
// arcsine's half pi, 1.570796, lies just below the true one).
#include "fonts/text_out.h"

namespace {

constexpr FLOAT kTfPi = 3.141592f;
constexpr FLOAT kTfTwoPi = 6.283184f;
constexpr FLOAT kTfHalfPi = 1.570796f;
constexpr FLOAT kTfDegreesPerRadian = 180.0f / kTfPi;
constexpr FLOAT kTfRadiansPerDegree = 0.017453289f;
// Newton steps of the square root: far more than single precision needs.
constexpr int kTfRootSteps = 64;

FLOAT TfAbs(FLOAT x) {
  return x < 0.0f ? -x : x;
}

// Arctangent by a ten-term continued fraction; beyond 1 through 1/x.
FLOAT TfArctangent(FLOAT x) {
  if (x > 1.0f) return kTfHalfPi - TfArctangent(1.0f / x);
  if (x < -1.0f) return -kTfHalfPi - TfArctangent(1.0f / x);
  const FLOAT square = x * x;
  FLOAT tail = 19.0f;
  for (int k = 9; k >= 1; --k) tail = static_cast<FLOAT>(2 * k - 1) + static_cast<FLOAT>(k * k) * square / tail;
  return x / tail;
}

}  // namespace

FLOAT FONT_Sine(FLOAT x) {
  FLOAT sign = 1.0f;
  if (x > kTfPi) {
    x -= kTfPi;
    sign = -1.0f;
  }
  // x - x^3/3! + ... - x^19/19!
  FLOAT term = x;
  FLOAT sum = x;
  const FLOAT square = x * x;
  for (int n = 3; n <= 19; n += 2) {
    term = -term * square / static_cast<FLOAT>((n - 1) * n);
    sum += term;
  }
  return sign * sum;
}

FLOAT FONT_Cosine(FLOAT x) {
  if (x > kTfPi) x = kTfTwoPi - x;
  return FONT_Sine(x + kTfHalfPi);
}

FLOAT FONT_SquareRoot(FLOAT x) {
  if (!(x > 0.0f)) return 0.0f;
  FLOAT root = x > 1.0f ? x : 1.0f;
  for (int step = 0; step < kTfRootSteps; ++step) {
    const FLOAT next = 0.5f * (root + x / root);
    if (!(next < root)) break;
    root = next;
  }
  return root;
}

FLOAT FONT_VectorLength(FLOAT a, FLOAT b) {
  if (a == 0.0f) return TfAbs(b);
  if (b == 0.0f) return TfAbs(a);
  return FONT_SquareRoot(a * a + b * b);
}

FLOAT FONT_Arcsine(FLOAT x) {
  if (x >= 1.0f) return kTfHalfPi;
  if (x <= -1.0f) return -kTfHalfPi;
  return TfArctangent(x / FONT_SquareRoot(1.0f - x * x));
}

SHORT FONT_VectorAngle(FLOAT a, FLOAT b) {
  if (b == 0.0f) return a < 0.0f ? 180 : 0;
  if (a == 0.0f) return b > 0.0f ? 90 : 270;
  const FLOAT length = FONT_VectorLength(a, b);
  INT degrees = static_cast<INT>(FONT_Arcsine(b / length) * kTfDegreesPerRadian);
  if (a < 0.0f) degrees = 180 - degrees;
  if (degrees < 0) degrees += 360;
  return static_cast<SHORT>(degrees);
}

TextTransform FONT_CharacterTransform(FLOAT m11, FLOAT m12, FLOAT m21, FLOAT m22) {
  TextTransform t{};
  const FLOAT xLength = FONT_VectorLength(m11, m12);
  const FLOAT yLength = FONT_VectorLength(m21, m22);
  t.angle = FONT_VectorAngle(m11, -m12);
  const INT h = FONT_VectorAngle(m21, -m22);
  t.xScale = xLength;
  INT d = (t.angle - h) % 360;
  if (d < 0) d += 360;
  if (d == 0 || d == 180) {
    t.yScale = 0.0f;
    t.shearX = 0.0f;
  } else if (d == 90) {
    t.yScale = yLength;
  } else if (d == 270) {
    t.yScale = -yLength;
  } else {
    const FLOAT radians = static_cast<FLOAT>(d) * kTfRadiansPerDegree;
    // An x length of 0 leaves nothing to shear against.
    t.shearX = xLength != 0.0f ? -FONT_Cosine(radians) * yLength / xLength : 0.0f;
    t.yScale = FONT_Sine(radians) * yLength;
  }
  return t;
}
