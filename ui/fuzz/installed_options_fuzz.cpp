// The printer-option query over model databases and printer answers of any
// shape: mutated device-option (type 22) and tray-rule (type 23) records,
// papers, media types and trays, and random answers of the language monitor
// and the device library for the option names and the tray keys. The query
// through the monitor, and the option and tray records through both sources,
// must answer 1 or 0, read nothing outside a record (ASan) and leave no heap
// block behind. Input: installed_options_fuzz_input.h.
#include <windows.h>
#include <winspool.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/installed_options.h"
#include "fake_device_library.h"
#include "installed_options_fuzz_input.h"
#include "page_engine/sheet_state.h"

namespace {

namespace pt = platform::testing;
using testsupport::FakeDeviceLibrary;

const char* const kLibraryPath = "C:\\Drivers\\zqzadc.dll";
const WCHAR* const kMainPath = TEXT("C:\\OPTFUZZ.DDD");

// The monitor's answers of this input, by name, given in turn.
std::map<std::u16string, std::vector<std::string>> g_answers;
std::map<std::u16string, std::size_t> g_next;

BOOL AnswerFromScript(LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
  const std::u16string asked(reinterpret_cast<const char16_t*>(name));
  const auto it = g_answers.find(asked);
  if (it == g_answers.end() || it->second.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string& bytes = it->second[g_next[asked]++ % it->second.size()];
  *returned = static_cast<DWORD>(bytes.size());
  if (out != nullptr) std::memcpy(out, bytes.data(), bytes.size() < size ? bytes.size() : size);
  SetLastError(out == nullptr ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A local bidirectional printer whose printer data the script answers, and
// a property sheet's window over it.
struct World {
  HANDLE printer = nullptr;
  HWND window = nullptr;
  SheetState state{};
  SheetData sheet{};
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    pt::ResetFileSystem();
    pt::SpoolerDescription spooler = pt::OnePrinterWorld(TEXT("Fuzz"), TEXT("Fuzz Driver"), TEXT("C:\\none.DDD"));
    spooler.printers[0].port = TEXT("USB001");
    spooler.printers[0].attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    pt::ConfigureSpooler(spooler);
    pt::SetPrinterDataFromPortHook([](LPCWSTR, LPCWSTR, LPCWSTR name, LPBYTE out, DWORD size, LPDWORD returned) {
      return AnswerFromScript(name, out, size, returned);
    });
    WCHAR name[] = TEXT("Fuzz");
    if (!OpenPrinterW(name, &w->printer, nullptr)) std::abort();
    if (!DCL_SetLibraryPath(kLibraryPath)) std::abort();
    w->window = CreateWindowExW(0, TEXT("#32770"), TEXT("Fuzz"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    if (w->window == nullptr) std::abort();
    w->sheet.pState = &w->state;
    w->state.hPrinter = w->printer;
    SetWindowLongPtrW(w->window, DWLP_USER, reinterpret_cast<LONG_PTR>(&w->sheet));
    return w;
  }();
  return *world;
}

void Check(BOOL answer) {
  if (answer != 0 && answer != 1) std::abort();
}

// Reads a u32 length and that many bytes; FALSE when the input ends first.
bool TakeBlock(const std::uint8_t* data, std::size_t size, std::size_t* at, std::string* out) {
  if (size - *at < 4) return false;
  const std::uint32_t length = data[*at] | (data[*at + 1] << 8) | (data[*at + 2] << 16) |
                               (static_cast<std::uint32_t>(data[*at + 3]) << 24);
  *at += 4;
  if (length > size - *at) return false;
  out->assign(reinterpret_cast<const char*>(data + *at), length);
  *at += length;
  return true;
}

// Both files side by side; the companion under the name the fixture's header gives.
void WriteFiles(const std::string& main, const std::string& companion) {
  std::ofstream(pt::LinuxPathOf(kMainPath), std::ios::binary | std::ios::trunc) << main;
  std::ofstream(pt::LinuxPathOf(TEXT("C:\\OPTPLAIN.DAT")), std::ios::binary | std::ios::trunc) << companion;
}

// The option and tray records through one source.
void ReadThrough(HANDLE printer, DCL_DEVICE device, ModelContext* model) {
  OptionRecordList installed{}, other{};
  Check(DEVOPT_ReadOptionRecords(printer, device, model, &installed, &other));
  const CustomPaperEntry custom[] = {{263, 2100, 2970}, {264, 1000, 1500}};
  WORD count = 0;
  OptionValueRecord* trays = nullptr;
  Check(DEVOPT_ReadTrayRecords(printer, device, model, 2, custom, &count, &trays, installed.cRecords,
                               installed.pRecords));
  DEVOPT_FreeRecordArray(count, trays);
  DEVOPT_FreeOptionBlocks(&installed);
  DEVOPT_FreeOptionBlocks(&other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  std::size_t at = 0;
  std::string main, companion;
  if (!TakeBlock(data, size, &at, &main) || !TakeBlock(data, size, &at, &companion)) return 0;
  g_answers.clear();
  g_next.clear();
  auto fake = std::make_unique<FakeDeviceLibrary>(u"zqzadc.dll");
  while (at + 3 <= size) {
    const std::uint8_t target = data[at];
    const std::uint16_t word = static_cast<std::uint16_t>(data[at + 1] | (data[at + 2] << 8));
    at += 3;
    std::size_t length = word & options_fuzz::kLengthMask;
    if (length > size - at) length = size - at;
    const std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (target & options_fuzz::kLibraryTarget) {
      const std::size_t t = target & 0x7F;
      const char* name = options_fuzz::kNames[t % options_fuzz::kNameCount];
      const WORD index = static_cast<WORD>((t / options_fuzz::kNameCount) % options_fuzz::kIndexes);
      fake->SetValue(name, index, {(word & options_fuzz::kFailedCall) ? 1 : 0, bytes});
    } else {
      const char* name = options_fuzz::kNames[target % options_fuzz::kNameCount];
      g_answers[u"LM_" + std::u16string(name, name + std::strlen(name))].push_back(bytes);
    }
  }
  WriteFiles(main, companion);
  const std::size_t before = pt::LiveHeapBlockCount();
  ModelContext* model = DDD_OpenModelContextFromPath(kMainPath);
  if (model != nullptr) {
    world.state.pModelContext = model;
    PG_LoadModelFeatures(&world.state, model->main);
    InstalledOptionsResult* result = nullptr;
    Check(DEVOPT_QueryInstalledOptions(world.window, model, TEXT("USB001"), TEXT("Fuzz"), TEXT("Fuzz"), 0, nullptr,
                                       &result));
    if (result != nullptr) {
      // Every record the counts claim must be there.
      volatile DWORD sum = 0;
      for (WORD i = 0; i < result->cTrays; ++i) sum = sum + result->pTrays[i].wSettingId;
      for (WORD i = 0; i < result->cInstalled; ++i) sum = sum + result->pInstalled[i].cbValue;
      for (WORD i = 0; i < result->cOther; ++i) sum = sum + result->pOther[i].cbValue;
    }
    DEVOPT_FreeOptionResult(result);
    DCL_DEVICE device = DCL_OpenDevice("key", "family", 0);
    if (device == nullptr) std::abort();
    ReadThrough(nullptr, device, model);
    DCL_CloseDevice(device);
    ReadThrough(world.printer, nullptr, model);
    world.state.pModelContext = nullptr;
    DDD_CloseModelContext(model);
  }
  if (pt::LiveHeapBlockCount() != before) std::abort();
  return 0;
}
