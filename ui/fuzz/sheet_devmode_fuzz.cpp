// Device modes of any shape through the document-sheet exports without a
// sheet: DrvDocumentPropertySheets with no sheet record and
// DrvDocumentProperties without a prompt, on a printer of the package's
// default model. The device mode lies in a block of exactly its dmSize +
// dmDriverExtra bytes (at least its header), so any read past them stops the
// run (ASan). Every call answers the size, 1 or -1, hands back a whole device
// mode or its public part, and leaves no memory block behind. Input: that of
// devmode_fuzz_input.h; the flags byte's low bits pick the mode.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <platform/testing.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devmode_fuzz_input.h"

namespace {

namespace pt = platform::testing;

constexpr DWORD kDevModeBytes = 1568;
constexpr DWORD kModes[8] = {0, DM_COPY, DM_UPDATE, DM_COPY | DM_USER_DEFAULT, DM_IN_BUFFER | DM_OUT_BUFFER,
                             DM_COPY | DM_NOPERMISSION, DM_UPDATE | DM_ADVANCED, DM_IN_BUFFER};

// The output a caller gets back: unwritten, a whole device mode, or the
// public part alone (dmDriverExtra 0).
void CheckOutput(const BYTE* output, LONG answer) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output);
  if (answer != 1 || dm->dmSize == 0) return;
  if (dm->dmDriverExtra != 0 && dm->dmSize + dm->dmDriverExtra != kDevModeBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  DevmodeFuzzWorld& world = DevmodeFuzzTheWorld();
  const DWORD mode = kModes[data[0] & 7];
  std::vector<BYTE> block = DevmodeFuzzBlock(world, data, size);
  auto* devmode = reinterpret_cast<PDEVMODEW>(block.data());

  WCHAR name[sizeof kDevmodeFuzzPrinter / sizeof(WCHAR)];
  std::memcpy(name, kDevmodeFuzzPrinter, sizeof kDevmodeFuzzPrinter);
  const std::size_t heap = pt::LiveHeapBlockCount();
  // A global output block: setting 1341 of the result may ask its size.
  auto* output = static_cast<BYTE*>(GlobalAlloc(GPTR, kDevModeBytes));
  if (output == nullptr) std::abort();
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = world.printer;
  header.pszPrinterName = name;
  header.pdmIn = devmode;
  header.pdmOut = reinterpret_cast<PDEVMODEW>(output);
  header.fMode = mode;
  const LONG sheets = DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (sheets != 1 && sheets != -1 && sheets != static_cast<LONG>(kDevModeBytes)) std::abort();
  if (header.cbOut != kDevModeBytes) std::abort();
  CheckOutput(output, sheets);
  std::memset(output, 0, kDevModeBytes);
  const LONG properties =
      DrvDocumentProperties(nullptr, world.printer, name, reinterpret_cast<PDEVMODEW>(output), devmode, mode);
  if (properties != IDOK && properties != -1 && properties != static_cast<LONG>(kDevModeBytes)) std::abort();
  CheckOutput(output, properties);
  GlobalFree(output);
  if (pt::LiveHeapBlockCount() != heap) std::abort();
  return 0;
}
