// The device-value reader under answers of any shape: the language monitor's
// "LM_" values (sizes that disagree between the size query and the read,
// tray counts the bytes do not hold, texts without a terminator) and the
// device library's values (failed calls, texts filling its whole buffer).
// Every key is asked with every type and index through both sources, into
// outputs of exactly the size the type gives (ASan stops any write past
// them); every answer must be 1 or 0. Input: device_values_fuzz_input.h.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/device_values.h"
#include "device_values_fuzz_input.h"
#include "fake_device_library.h"

namespace {

namespace pt = platform::testing;
using testsupport::FakeDeviceLibrary;

const char* const kLibraryPath = "C:\\Drivers\\zqzadc.dll";

// The monitor's answers of this input, by name, given in turn.
struct MonitorScript {
  std::map<std::u16string, std::vector<std::string>> answers;
  std::map<std::u16string, std::size_t> next;
};
MonitorScript g_monitor;

BOOL AnswerFromScript(LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
  const std::u16string asked(reinterpret_cast<const char16_t*>(name));
  const auto it = g_monitor.answers.find(asked);
  if (it == g_monitor.answers.end() || it->second.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::size_t& turn = g_monitor.next[asked];
  const std::string& bytes = it->second[turn++ % it->second.size()];
  *returned = static_cast<DWORD>(bytes.size());
  if (out != nullptr) std::memcpy(out, bytes.data(), bytes.size() < size ? bytes.size() : size);
  SetLastError(out == nullptr ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
  return FALSE;
}

HANDLE ThePrinter() {
  static HANDLE printer = [] {
    pt::ResetFileSystem();
    pt::SpoolerDescription world = pt::OnePrinterWorld(TEXT("Fuzz"), TEXT("Fuzz Driver"), TEXT("C:\\none.DDD"));
    world.printers[0].port = TEXT("USB001");
    world.printers[0].attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    pt::ConfigureSpooler(world);
    pt::SetPrinterDataFromPortHook([](LPCWSTR, LPCWSTR, LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
      return AnswerFromScript(name, out, size, returned);
    });
    HANDLE h = nullptr;
    WCHAR name[] = TEXT("Fuzz");
    if (!OpenPrinterW(name, &h, nullptr)) std::abort();
    if (!DCL_SetLibraryPath(kLibraryPath)) std::abort();
    return h;
  }();
  return printer;
}

// Bytes of the output of a type; other types get one byte, which nothing may fill.
std::size_t OutputBytes(WORD type) {
  switch (type) {
    case DEVOPT_TYPE_BOOLEAN:
      return sizeof(WORD);
    case DEVOPT_TYPE_INTEGER:
    case DEVOPT_TYPE_UINTEGER:
      return sizeof(DWORD);
    case DEVOPT_TYPE_TEXT:
      return DEVOPT_TEXT_BYTES;
    default:
      return 1;
  }
}

void Check(BOOL answer) {
  if (answer != 0 && answer != 1) std::abort();
}

const WCHAR* const kKeys[] = {
    TEXT("NumberOfInputTray"),   TEXT("InputTrayIndex"),
    TEXT("InputTrayMediaDirection"), TEXT("InputTrayMediaDimFeedDirChosen"),
    TEXT("InputTrayMediaDimXFeedDirChosen"), TEXT("InputTrayMediaType"),
    TEXT("EMU_InputTrayMaxCapacityLevel"), TEXT("EMU_InTrayEx1"),
    TEXT("EMU_InTrayEx2"),       TEXT("SysName"),
    TEXT("MemorySizeInMByte"),   TEXT("MemorySizeInKByte"),
    TEXT("HardDisk"),            TEXT("RamDisk"),
    TEXT("DuplexModule"),        TEXT("InputTrayModelName"),
    TEXT("_ZQZADC_NetworkAddress"), TEXT("Unknown"),
};
const WORD kTypes[] = {0, DEVOPT_TYPE_BOOLEAN, 2, DEVOPT_TYPE_INTEGER, DEVOPT_TYPE_UINTEGER, DEVOPT_TYPE_TEXT, 7};
const WORD kIndexes[] = {0, 1, 2, 5, 0xFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HANDLE printer = ThePrinter();
  g_monitor = MonitorScript{};
  auto fake = std::make_unique<FakeDeviceLibrary>(u"zqzadc.dll");
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint8_t target = data[at];
    const std::uint16_t word = static_cast<std::uint16_t>(data[at + 1] | (data[at + 2] << 8));
    at += 3;
    std::size_t length = word & device_fuzz::kLengthMask;
    if (length > size - at) length = size - at;
    const std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (target & device_fuzz::kLibraryTarget) {
      const std::size_t t = target & 0x7F;
      const char* name = device_fuzz::kLibraryNames[t % device_fuzz::kLibraryNameCount];
      const WORD index = static_cast<WORD>((t / device_fuzz::kLibraryNameCount) % 3);
      fake->SetValue(name, index, {(word & device_fuzz::kFailedCall) ? 1 : 0, bytes});
    } else {
      g_monitor.answers[device_fuzz::kMonitorNames[target % device_fuzz::kMonitorNameCount]].push_back(bytes);
    }
  }
  DCL_DEVICE device = DCL_OpenDevice("key", "family", 0);
  if (device == nullptr) std::abort();
  for (const WCHAR* key : kKeys) {
    for (WORD type : kTypes) {
      for (WORD index : kIndexes) {
        for (HANDLE source : {printer, static_cast<HANDLE>(nullptr)}) {
          std::vector<BYTE> out(OutputBytes(type));
          Check(DEVOPT_GetDeviceValue(type, source, device, key, index, out.data()));
        }
      }
    }
  }
  InputTrayTable table{};
  if (DEVOPT_ReadInputTrayTable(printer, &table)) {
    // Every entry the count claims must be there.
    volatile DWORD sum = 0;
    for (INT n = 0; n < table.nCount; ++n) sum = sum + table.pEntries[n].dwMediaDirection;
  }
  DEVOPT_FreeInputTrayTable(&table);
  for (HANDLE source : {printer, static_cast<HANDLE>(nullptr)}) {
    OptionValueRecord* record = nullptr;
    Check(DEVOPT_GetCommunityRecord(source, device, &record));
    DEVOPT_FreeOptionValueRecord(record);
  }
  OptionValueRecord* address = nullptr;
  Check(DEVOPT_GetNetworkAddressRecord(device, &address));
  DEVOPT_FreeOptionValueRecord(address);
  DCL_CloseDevice(device);
  return 0;
}
