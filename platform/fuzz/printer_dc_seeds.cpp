// Writes the seed corpus of printer_dc_fuzzer into the folder named by its
// argument: a 32-bit DIB copied as it is, an 8-bit one stretched with an
// inverting operation, a top-down monochrome one through palette indices,
// and a 24-bit one claiming more rows than its bits hold.
#include <windows.h>

#include <string>
#include <vector>

#include "dib_seed_writer.h"

using namespace dib_seeds;

namespace {

// The fuzzer's input: its five leading bytes, the header block, the bits.
std::vector<BYTE> Seed(BYTE mode, signed char width, signed char height, std::vector<BYTE> header,
                       const std::vector<BYTE>& bits) {
  header.erase(header.begin());  // InfoHeader's own mode byte
  std::vector<BYTE> out{mode};
  Put16(out, static_cast<WORD>(header.size()));
  out.push_back(static_cast<BYTE>(width));
  out.push_back(static_cast<BYTE>(height));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::vector<BYTE> bits32;
  for (DWORD p : {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu}) Put32(bits32, p);
  std::vector<BYTE> header8 = InfoHeader(0, 3, 2, 8, BI_RGB, 4);
  for (DWORD i = 0; i < 4; ++i) Put32(header8, 0x00304050u * i);
  std::vector<BYTE> header1 = InfoHeader(0, 8, -2, 1, BI_RGB, 2);
  Put16(header1, 0);
  Put16(header1, 1);
  // SRCINVERT is operation 1, the factor 2 is 1 in bits 3-4; DIB_PAL_COLORS is bit 0.
  const bool ok =
      Write(folder, "copy32", Seed(0, 2, 2, InfoHeader(0, 2, 2, 32, BI_RGB, 0), bits32)) &&
      Write(folder, "stretch8_invert", Seed(0x0A, 3, 2, header8, {0, 1, 2, 3, 3, 2, 1, 0})) &&
      Write(folder, "mono_palette_topdown", Seed(0x01, 8, -2, header1, {0xA5, 0, 0, 0, 0x5A, 0, 0, 0})) &&
      Write(folder, "rows_beyond_bits", Seed(0, 2, 4, InfoHeader(0, 2, 4, 24, BI_RGB, 0), std::vector<BYTE>(16, 0x80)));
  return ok ? 0 : 1;
}
