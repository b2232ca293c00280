// Device modes of any shape handed to the three exports that take one from
// outside: DrvConvertDevMode, DevQueryPrintEx and DrvDeviceCapabilities, on a
// printer of the package's default model. The device mode lies in a block of
// exactly its dmSize + dmDriverExtra bytes (at least its header), so any read
// past them stops the run (ASan); every input must get an answer and leave
// nothing allocated.
//
// Input (the device-mode merge's format, whose seeds serve here too): a flags
// byte (its high nibble picks the capability asked), u16 dmSize and u16
// dmDriverExtra (little-endian), then patches of the driver's default device
// mode: u16 offset, u8 length, that many bytes.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui_driver_abi.h"
#include "devmode_fuzz_input.h"

namespace {

namespace pt = platform::testing;

constexpr WORD kCapabilities[16] = {DC_PAPERS,    DC_PAPERNAMES,   DC_PAPERSIZE, DC_BINS,      DC_BINNAMES,
                                    DC_SIZE,      DC_EXTRA,        DC_FIELDS,    DC_DUPLEX,    DC_MINEXTENT,
                                    DC_MAXEXTENT, DC_ENUMRESOLUTIONS, DC_COPIES, DC_MEDIAREADY, DC_STAPLE,
                                    DC_COLLATE};
// Bytes of one element of each capability's array, at most.
constexpr DWORD kLargestElement = 64 * sizeof(WCHAR);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  DevmodeFuzzWorld& world = DevmodeFuzzTheWorld();
  const BYTE flags = data[0];
  std::vector<BYTE> block = DevmodeFuzzBlock(world, data, size);
  auto* devmode = reinterpret_cast<PDEVMODEW>(block.data());

  WCHAR name[sizeof kDevmodeFuzzPrinter / sizeof(WCHAR)];
  std::memcpy(name, kDevmodeFuzzPrinter, sizeof kDevmodeFuzzPrinter);
  std::vector<BYTE> converted(DMA_DEVMODE_SIZE, 0);
  LONG cb = static_cast<LONG>(converted.size());
  DrvConvertDevMode(name, devmode, reinterpret_cast<PDEVMODEW>(converted.data()), &cb, CDM_CONVERT);

  WCHAR error[16];
  DEVQUERYPRINT_INFO query{sizeof query, 1, world.printer, devmode, error, 16, 0};
  DevQueryPrintEx(&query);

  const WORD capability = kCapabilities[flags >> 4];
  const DWORD count = DrvDeviceCapabilities(world.printer, name, capability, nullptr, devmode);
  if (count != 0xFFFFFFFFu && count > 0 && count < 4096) {
    // Pairs of 32-bit numbers are the largest element besides names.
    std::vector<BYTE> output(static_cast<size_t>(count) * kLargestElement, 0);
    DrvDeviceCapabilities(world.printer, name, capability, output.data(), devmode);
  }
  return 0;
}
