// The renderer's raster and colour stages in the build they are compiled
// for: a row through RLE, a 32 x 32 red band through libjpeg and the real
// temporary print file (a "ZQP" file in the system's temporary folder), and an
// ICC profile loaded with CreateFileA converting a row. The JPEG bytes show as
// a length and a checksum, so the Windows libjpeg-turbo must make what the
// Linux one makes.
#include <windows.h>

#include <vector>

#include "color/icc_conversion.h"
#include "icc_fixture_builder.h"
#include "output/temp_print_file.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"
#include "raster/rle.h"
#include "smoke_report.h"

namespace {

// FNV-1a over the bytes: one number that differs when any byte does.
DWORD RenderSmokeChecksum(const BYTE* bytes, DWORD length) {
  DWORD hash = 2166136261u;
  for (DWORD i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

void RleRow() {
  using kest_smoke::Check;
  const BYTE row[] = {7, 7, 7, 7, 1, 2, 3, 9, 9};
  BYTE packed[16] = {};
  const DWORD length = RAS_CompressRle(packed, row, sizeof row);
  Check(length == 8 && packed[0] == 0xFD && packed[1] == 7 && packed[2] == 2 && packed[6] == 0xFF &&
            packed[7] == 9,
        "RLE of 7 7 7 7 1 2 3 9 9 -> %lu bytes %02X %02X %02X %02X %02X %02X %02X %02X",
        static_cast<unsigned long>(length), packed[0], packed[1], packed[2], packed[3], packed[4], packed[5],
        packed[6], packed[7]);
}

void RedJpegBand() {
  using kest_smoke::Check;
  constexpr DWORD kSide = 32;
  std::vector<BYTE> pixels;
  for (DWORD i = 0; i < kSide * kSide; ++i) pixels.insert(pixels.end(), {0, 0, 255});  // blue, green, red
  TempPrintFile file{};
  file.compressionMode = OUT_COMPRESS_JPEG;
  BYTE format = RAS_FORMAT_RGB;
  BYTE compression = RAS_CODE_NONE;
  DWORD byteLength = kSide * kSide * 3;
  const INT rc = RAS_CompressJpegBand(&file, &format, kSide, kSide, &compression, &byteLength, pixels.data());
  Check(rc == RAS_JPEG_DONE && format == RAS_FORMAT_JPEG && compression == RAS_CODE_JPEG,
        "RAS_CompressJpegBand(32 x 32 red) -> %d: format %u, compression %u", rc, format, compression);
  Check(byteLength > 4 && byteLength < kSide * kSide * 3 && pixels[0] == 0xFF && pixels[1] == 0xD8 &&
            pixels[byteLength - 2] == 0xFF && pixels[byteLength - 1] == 0xD9,
        "a JPEG of %lu bytes, checksum %08lX", static_cast<unsigned long>(byteLength),
        static_cast<unsigned long>(RenderSmokeChecksum(pixels.data(), byteLength)));
  const WCHAR* base = file.name;
  for (const WCHAR* p = file.name; *p != 0; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  Check(base[0] == 'Z' && base[1] == 'Q' && base[2] == 'P', "through a temporary file named ZQP...");
  Check(OUT_DeleteTempFile(&file) == 0 && GetFileAttributesW(file.name) == INVALID_FILE_ATTRIBUTES,
        "the temporary file is deleted");
}

// A display profile (sRGB colorants, gamma 1.8 curves) written with
// CreateFileA and loaded by its ANSI path; one row of five pixels converted.
void IccProfileRow() {
  using kest_smoke::Check;
  const icc_fixture::Bytes profile = icc_fixture::MatrixProfile(icc_fixture::Curv({0x01CD})).Build();
  WCHAR folder[MAX_PATH] = {};
  WCHAR widePath[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  Check(GetTempPathW(MAX_PATH, folder) != 0 && GetTempFileNameW(folder, TEXT("icc"), 0, widePath) != 0 &&
            WideCharToMultiByte(CP_ACP, 0, widePath, -1, path, MAX_PATH, nullptr, nullptr) > 0,
        "a temporary file for the profile");
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const BOOL wrote = file != INVALID_HANDLE_VALUE &&
                     WriteFile(file, profile.data(), static_cast<DWORD>(profile.size()), &written, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  Check(wrote != FALSE && written == profile.size(), "the profile written: %lu bytes",
        static_cast<unsigned long>(written));

  ColorConversion conversion{};
  const int loaded = ICC_LoadProfile(&conversion, path);
  Check(loaded == ICC_OK && conversion.mode == ICC_MODE_MATRIX, "ICC_LoadProfile -> %d, mode %d", loaded,
        conversion.mode);
  const BYTE row[15] = {0, 0, 0, 255, 255, 255, 40, 120, 200, 200, 30, 60, 128, 128, 128};
  BYTE out[15] = {};
  ICC_ApplyConversion(&conversion, row, out, 5);
  Check(out[0] == 0 && out[3] == 255 && out[4] == 255 && out[5] == 255,
        "ICC_ApplyConversion -> %u %u %u, %u %u %u, %u %u %u, %u %u %u, %u %u %u", out[0], out[1], out[2], out[3],
        out[4], out[5], out[6], out[7], out[8], out[9], out[10], out[11], out[12], out[13], out[14]);
  Check(ICC_ReleaseConversion(&conversion) == ICC_OK, "ICC_ReleaseConversion");
  DeleteFileW(widePath);
}

}  // namespace

int main() {
  RleRow();
  RedJpegBand();
  IccProfileRow();
  return kest_smoke::Finish();
}
