// The colour adjustment matrix and the profile check.
#include "colour_adjust.h"

#include <cstring>

namespace {

SHORT Clamp100(SHORT value) {
  return value < -100 ? -100 : (value > 100 ? 100 : value);
}

// The cast cuts toward zero; 1.0 becomes 65536.
LONG Fixed(double value) {
  return static_cast<LONG>(value * 65536.0);
}

BYTE ClampByte(INT value) {
  return static_cast<BYTE>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// An ICC header has 128 bytes and the tag count follows in 4 more, so a file that ends before the
// count is reported as short.
constexpr DWORD kHeaderBytes = 132;

// r·c0 + g·c1 + b·c2 in signed 32-bit arithmetic: the sum wraps as a 32-bit
// sum does, computed without signed overflow.
INT Sum32(INT r, INT g, INT b, const INT* c) {
  // Unsigned products and sums wrap by definition, where signed overflow would be undefined.
  const UINT sum = static_cast<UINT>(r) * static_cast<UINT>(c[0]) +
                   static_cast<UINT>(g) * static_cast<UINT>(c[1]) +
                   static_cast<UINT>(b) * static_cast<UINT>(c[2]);
  return static_cast<INT>(sum);
}

bool Tag(const BYTE* header, DWORD offset, const char* tag) {
  return std::memcmp(header + offset, tag, 4) == 0;
}

}  // namespace

INT ICM_BuildAdjustMatrix(ColourAdjustMatrix* pMatrix, SHORT nBrightness, SHORT nSaturation,
                          SHORT nContrast) {
  if (pMatrix == nullptr) return -1;
  const double brightness = Clamp100(nBrightness);
  const double saturation = Clamp100(nSaturation);
  const double contrast = Clamp100(nContrast);
  // Saturation -100 gives 0.5, 0 gives 1 and 100 gives 2.
  const double h = 1.0 + (saturation < 0 ? saturation * 0.005 : saturation * 0.01);
  const double k = 1.0 + contrast * 0.003;
  // The second term holds white in place when contrast changes: at contrast 100, k is 1.3 and 255
  // x 1.3 - 76.5 is 255 again.
  const double offset = brightness * 0.5 + (1.0 - k) * 255.0;
  // Each row adds up to k, so saturation leaves greys unchanged. With all inputs 0, h and k are 1
  // and the matrix is the identity.
  const double m[9] = {
      0.7 * h + 0.3 * k, 0.59 * (k - h), 0.11 * (k - h), 0.3 * (k - h),       0.41 * h + 0.59 * k,
      0.11 * (k - h),    0.3 * (k - h),  0.59 * (k - h), 0.89 * h + 0.11 * k,
  };
  for (int i = 0; i < 9; ++i) pMatrix->alCoefficients[i] = Fixed(m[i]);
  for (int i = 0; i < 3; ++i) pMatrix->alOffsets[i] = Fixed(offset);
  return 0;
}

void ICM_ApplyAdjustMatrix(const ColourAdjustMatrix* pMatrix, const BYTE* pSource, BYTE* pDestination,
                           DWORD dwPixels) {
  if (pSource == nullptr || pDestination == nullptr) return;
  if (pMatrix == nullptr) {
    std::memmove(pDestination, pSource, static_cast<SIZE_T>(dwPixels) * 3);
    return;
  }
  // Each coefficient is shifted right by 2 once, before the products.
  INT c[9];
  // This leaves 14 fraction bits. An unshifted 1.0 times 65535 would already exceed a signed
  // 32-bit number.
  for (int i = 0; i < 9; ++i) c[i] = pMatrix->alCoefficients[i] >> 2;
  // The integer part of a 16.16 value: its high 16 bits, taken as signed.
  const INT offsets[3] = {static_cast<SHORT>(static_cast<DWORD>(pMatrix->alOffsets[0]) >> 16),
                          static_cast<SHORT>(static_cast<DWORD>(pMatrix->alOffsets[1]) >> 16),
                          static_cast<SHORT>(static_cast<DWORD>(pMatrix->alOffsets[2]) >> 16)};
  for (DWORD i = 0; i < dwPixels; ++i) {
    const BYTE* in = pSource + 3 * static_cast<SIZE_T>(i);
    BYTE* out = pDestination + 3 * static_cast<SIZE_T>(i);
    // Times 257 spreads a byte over 16 bits (255 becomes 65535). All three are read before any
    // output is written, so source and destination may be the same buffer.
    const INT b = in[0] * 257;
    const INT g = in[1] * 257;
    const INT r = in[2] * 257;
    // The shift by 22 removes the 14 fraction bits and the 8 added by the spreading: 65535 x 16384
    // gives 255.
    const INT red = Sum32(r, g, b, c) >> 22;
    const INT green = Sum32(r, g, b, c + 3) >> 22;
    const INT blue = Sum32(r, g, b, c + 6) >> 22;
    // Offsets were rounded down, so -76.5 counts as -77: white at contrast 100 is 332 - 77 = 255.
    // Clamping comes after the offset, so a sum above 255 can still be brought back into range.
    out[0] = ClampByte(blue + offsets[2]);
    out[1] = ClampByte(green + offsets[1]);
    out[2] = ClampByte(red + offsets[0]);
  }
}

INT ICM_CheckProfileFile(LPCSTR pszPath) {
  if (pszPath == nullptr || pszPath[0] == 0) return ICM_PROFILE_NO_PATH;
  HANDLE file = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ICM_PROFILE_CANNOT_OPEN;
  BYTE header[kHeaderBytes];
  DWORD read = 0;
  const BOOL readOk = ReadFile(file, header, kHeaderBytes, &read, nullptr);
  // Closed before the checks, so no answer leaves the file open.
  const BOOL closed = CloseHandle(file);
  INT answer = ICM_PROFILE_OK;
  // ReadFile also succeeds at the end of a short file, so the byte count is tested too.
  if (!readOk || read < kHeaderBytes) {
    answer = ICM_PROFILE_SHORT;
  } else if (!Tag(header, 36, "acsp")) {
    answer = ICM_PROFILE_NOT_A_PROFILE;
  } else if (!Tag(header, 16, "RGB ")) {
    answer = ICM_PROFILE_WRONG_CLASS;
  } else if (!Tag(header, 20, "XYZ ") && !Tag(header, 20, "Lab ")) {
    answer = ICM_PROFILE_WRONG_CONNECTION;
  } else if (!Tag(header, 12, "mntr") && !Tag(header, 12, "scnr")) {
    answer = ICM_PROFILE_WRONG_CLASS;
  }
  // A close failure is reported only for a profile that passed; otherwise the reason for refusing
  // it is kept.
  if (answer == ICM_PROFILE_OK && !closed) answer = ICM_PROFILE_CLOSE_FAILED;
  return answer;
}
