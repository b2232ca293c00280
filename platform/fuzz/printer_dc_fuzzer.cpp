// libFuzzer target over the DIBs an application hands StretchDIBits on a
// printer DC: the header with its colour table and the bits are each copied
// into a block of exactly their size, and the memory after each block is
// marked unreadable for the layer's pointer probes, so a header claiming more
// than its block holds must fail with ERROR_INVALID_PARAMETER (and anything
// read past a block is caught by AddressSanitizer).
//
// Input: byte 0 picks the colour usage (bit 0), the raster operation (bits
// 1-2) and the stretch factor 1-3 (bits 3-4); bytes 1-2 are the header
// block's length (little-endian); bytes 3 and 4 the source width and height
// (signed: a negative one mirrors); the header block follows, then the bits.
#include <platform/testing.h>
#include <windows.h>

#include <winddi.h>
#include <winddiui.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/printer_dc_fixture/fixture_world.h"

// The fixture renderer's one export.
extern "C" BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);

namespace {

namespace pt = platform::testing;

// Everything past a block, as far as the probes look.
constexpr std::size_t kUnreadableSpan = std::size_t{1} << 30;

template <class F>
FARPROC Export(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// One printer DC with a page open, made once for the whole run. The fixture
// drivers are linked in and stand in for their libraries.
HDC PageDc() {
  static HDC dc = [] {
    pt::FakeModule renderer;
    renderer.exports["DrvEnableDriver"] = Export(DrvEnableDriver);
    pt::RegisterFakeModule(u"kestdcgr.dll", renderer);
    pt::FakeModule ui;
    ui.exports["DrvDocumentEvent"] = Export(DrvDocumentEvent);
    pt::RegisterFakeModule(u"kestdcui.dll", ui);
    pt::SpoolerDescription world = FixtureWorld(u"LPT1:");
    pt::ConfigureSpooler(world);
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = 50;  // a small page: the fixture's surface is 400 x 525 pixels
    HDC made = CreateDCW(nullptr, TEXT("Kest DC Printer"), nullptr, &dm);
    if (made == nullptr) std::abort();
    DOCINFOW info{sizeof(DOCINFOW), TEXT("Fuzz"), nullptr, nullptr, 0};
    if (StartDocW(made, &info) <= 0 || StartPage(made) <= 0) std::abort();
    SelectObject(made, CreateSolidBrush(RGB(0, 128, 255)));
    return made;
  }();
  return dc;
}

// A heap block of exactly `size` bytes with the probes told where it ends.
struct ExactBlock {
  std::unique_ptr<BYTE[]> bytes;
  ExactBlock(const BYTE* from, std::size_t size) : bytes(new BYTE[size == 0 ? 1 : size]) {
    std::copy(from, from + size, bytes.get());
    pt::MarkBadPointer(bytes.get() + size, kUnreadableSpan);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  HDC dc = PageDc();
  const BYTE mode = data[0];
  const std::size_t headerLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - 5);
  const int srcWidth = static_cast<signed char>(data[3]);
  const int srcHeight = static_cast<signed char>(data[4]);
  const DWORD rops[4] = {SRCCOPY, SRCINVERT, NOTSRCCOPY, PATCOPY};
  const int factor = 1 + ((mode >> 3) & 3) % 3;
  {
    const ExactBlock header(data + 5, headerLength);
    const ExactBlock bits(data + 5 + headerLength, size - 5 - headerLength);
    SetLastError(ERROR_SUCCESS);
    const int lines = StretchDIBits(dc, 10, 10, srcWidth * factor, srcHeight * factor, 0, 0, srcWidth, srcHeight,
                                    bits.bytes.get(), reinterpret_cast<const BITMAPINFO*>(header.bytes.get()),
                                    (mode & 1) ? DIB_PAL_COLORS : DIB_RGB_COLORS, rops[(mode >> 1) & 3]);
    // A refusal says why.
    if (lines == 0 && GetLastError() == ERROR_SUCCESS) std::abort();
    pt::ClearBadPointers();
  }
  // The fixture logs each call it gets; nothing needs the lines.
  pt::TakeDebugOutput();
  return 0;
}
