// Random key bases in the printer's data through the reading of a status
// monitor value. The key base is stored as its bytes exactly (a REG_SZ of any
// length, terminated or not); every input gets one of the four answers, a
// found value is handed out in a block of its size, and nothing is left
// allocated or open.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_linked_dm.h"
#include "status_monitor/status_monitor.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPrinter[] = TEXT("Fuzz Printer");
// A key the seeds name, with the value the target asks for.
constexpr WCHAR kSeededBase[] = TEXT("Software\\Fuzz\\Base");

HANDLE ThePrinter() {
  static HANDLE printer = [] {
    FUZZ_OpenDriverWorld(u"kestuifuzz.dll", KEST_MODEL_DIR);
    pt::ConfigureSpooler(pt::OnePrinterWorld(kPrinter, TEXT("Fuzz Driver"), TEXT("L:\\ZQM5530P.DDD")));
    pt::ResetRegistry();
    if (!pt::SeedRegistry("[HKCU\\Software\\Fuzz\\Base\\StatusMonitor]\n\"BidiLink\"=dword:0x1\n")) std::abort();
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &opened, &access)) std::abort();
    // The harness reaches the key: a well-formed base finds the value.
    SetPrinterDataW(opened, const_cast<LPWSTR>(TEXT("StatusMonitorKeyBase")), REG_SZ,
                    reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(kSeededBase)), sizeof(kSeededBase));
    LPBYTE data = nullptr;
    DWORD cb = 0;
    if (SMON_ReadMonitorValue(opened, &data, &cb, TEXT("BidiLink")) != SMON_VALUE_FOUND || cb != 4) std::abort();
    GlobalFree(data);
    return opened;
  }();
  return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 2048) return 0;
  HANDLE printer = ThePrinter();
  std::vector<BYTE> value(bytes, bytes + size);
  if (SetPrinterDataW(printer, const_cast<LPWSTR>(TEXT("StatusMonitorKeyBase")), REG_SZ,
                      value.empty() ? nullptr : value.data(), static_cast<DWORD>(value.size())) != ERROR_SUCCESS)
    return 0;
  const std::size_t keysBefore = pt::OpenRegistryKeyCount();
  LPBYTE data = nullptr;
  DWORD cb = 0;
  const INT answer = SMON_ReadMonitorValue(printer, &data, &cb, TEXT("BidiLink"));
  if (answer == SMON_VALUE_FOUND) {
    if (data == nullptr || cb != 4) std::abort();
    GlobalFree(data);
  } else if (answer < SMON_VALUE_NO_MEMORY || answer > SMON_VALUE_MISSING || data != nullptr) {
    std::abort();
  }
  if (pt::OpenRegistryKeyCount() != keysBefore) std::abort();
  return 0;
}
