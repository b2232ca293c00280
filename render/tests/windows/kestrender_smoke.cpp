// The renderer's output, raster and colour stages in the build they are
// compiled for: a page of PCL XL operators through the output channel into a
// file, a row through RLE and one through delta row, a 32 x 32 red band
// through libjpeg and the real temporary print file (a "ZQP" file in the
// system's temporary folder), and an ICC profile loaded with CreateFileA
// converting a row. The JPEG bytes show as a length and a checksum, so the
// Windows libjpeg-turbo must make what the Linux one makes.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "color/icc_conversion.h"
#include "device_record.h"
#include "icc_fixture_builder.h"
#include "output/output_channel.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_operators.h"
#include "pclxl/xl_state_cache.h"
#include "raster/delta_row.h"
#include "raster/image_description.h"
#include "raster/jpeg_band.h"
#include "raster/rle.h"
#include "smoke_report.h"

namespace {

// One page through the operator emitters and the output channel into a
// temporary file: session, page, a grey rectangle, the page's end with two
// copies, the session's end; the file read back whole.
void XlPage() {
  using kest_smoke::Check;
  WCHAR folder[MAX_PATH] = {};
  WCHAR path[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, TEXT("pxl"), 0, path) == 0) {
    Check(false, "a temporary file for the page");
    return;
  }
  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  const INT opened = channel != nullptr ? OUT_OpenFile(channel, path, nullptr, 1) : -1;
  INT written = -1;
  if (opened == 0) {
    pdev->outputChannel = channel;
    XL_MarkStateUnknown(pdev.get());
    const INT steps[] = {
        XL_BeginSession(pdev.get(), 600, 600, 0, 3),
        XL_OpenDataSource(pdev.get(), 0, 0),
        XL_BeginPage(pdev.get(), 0, 1, 2, 0, 0, 0, "Plain", XL_OMIT, XL_OMIT, XL_OMIT, XL_OMIT),
        XL_SetBrushGray(pdev.get(), 128),
        XL_SetPenNull(pdev.get()),
        XL_NewPath(pdev.get()),
        XL_Rectangle(pdev.get(), 300, 300, 1500, 900),
        XL_PaintPath(pdev.get()),
        XL_EndPage(pdev.get(), 2),
        XL_CloseDataSource(pdev.get()),
        XL_EndSession(pdev.get()),
        OUT_Flush(channel),
    };
    written = 0;
    for (INT step : steps) written = written != 0 ? written : step;
  }
  if (channel != nullptr) OUT_Destroy(channel);
  std::vector<BYTE> page;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    BYTE buffer[256];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) page.insert(page.end(), buffer, buffer + got);
    CloseHandle(file);
  }
  DeleteFileW(path);
  Check(opened == 0 && written == 0 && !page.empty() && page.back() == 0x42,
        "a page through the output channel -> %d, %d: %u bytes", opened, written, static_cast<unsigned>(page.size()));
  for (std::size_t at = 0; at < page.size(); at += 24) {
    const DWORD count = static_cast<DWORD>(page.size() - at < 24 ? page.size() - at : 24);
    kest_smoke::Line("     %s", kest_smoke::Hex(page.data() + at, count).c_str());
  }
}

// A row against its seed row: the unchanged bytes skipped, the changed runs
// replaced (at most 8 bytes a command), the whole behind its 2-byte length.
void DeltaRow() {
  using kest_smoke::Check;
  const BYTE seed[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const BYTE row[20] = {1, 2, 9, 9, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 0, 0};
  BYTE packed[32] = {};
  const DWORD length = RAS_CompressDeltaRow(packed, row, seed, sizeof row);
  const DWORD same = RAS_CompressDeltaRow(packed + 16, seed, seed, sizeof seed);
  Check(length > 2 && length < sizeof row && packed[0] == length - 2 && packed[1] == 0 && same == 2,
        "delta row of 20 bytes, 5 changed -> %u bytes %s; a row equal to its seed -> %u bytes",
        static_cast<unsigned>(length), kest_smoke::Hex(packed, length).c_str(), static_cast<unsigned>(same));
}

void RleRow() {
  using kest_smoke::Check;
  const BYTE row[] = {7, 7, 7, 7, 1, 2, 3, 9, 9};
  BYTE packed[16] = {};
  const DWORD length = RAS_CompressRle(packed, row, sizeof row);
  Check(length == 8 && packed[0] == 0xFD && packed[1] == 7 && packed[2] == 2 && packed[6] == 0xFF &&
            packed[7] == 9,
        "RLE of 7 7 7 7 1 2 3 9 9 -> %u bytes %s", static_cast<unsigned>(length), kest_smoke::Hex(packed, length).c_str());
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
        "a JPEG of %u bytes, checksum %08X", static_cast<unsigned>(byteLength),
        static_cast<unsigned>(kest_smoke::Checksum(pixels.data(), byteLength)));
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
  Check(wrote != FALSE && written == profile.size(), "the profile written: %u bytes", static_cast<unsigned>(written));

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
  XlPage();
  RleRow();
  DeltaRow();
  RedJpegBand();
  IccProfileRow();
  return kest_smoke::Finish();
}
