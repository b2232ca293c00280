// The tool requests' reads under libFuzzer: any bytes the status-monitor
// application may hold in "RefreshStatus" or "TBValue" (terminated or not,
// empty names, stray ";", up to and past 4 KiB), read through the fake kestsm
// by LM_RefreshStatus and LM_ToolBox on a scratch USB port whose port monitor
// below answers nothing, and split by LM_RequestGroups from a block of exactly
// their size. Input: one byte choosing the variable (bit 0) and a preset
// result for the tool request (bit 1), then the value.
#include <platform/testing.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fake_status_monitor.h"
#include "fuzz_usb_world.h"
#include "lm_helpers.h"
#include "lm_model_table.h"
#include "ports/lm_ports.h"
#include "requests/lm_requests.h"

namespace {

constexpr char16_t kTrfPort[] = u"USB077";
constexpr char16_t kTrfPrinter[] = u"P1";
constexpr char16_t kTrfDriver[] = u"ZQ Lumora M5530 PCL 6";

bool TrfAttach() {
  namespace t = platform::testing;
  // Every pause of the requests (reads 300 ms apart, rewrites) passes at once.
  t::SetClockSpeed(1e6);
  testsupport::FakeStatusMonitor::Install();
  testsupport::FakeStatusMonitor::AddPrinter(kTrfPrinter);
  LmFuzzUsbWorld(kTrfPort, kTrfPrinter, kTrfDriver);
  return LM_ProcessAttach(nullptr) != FALSE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool attached = TrfAttach();
  if (!attached || size == 0) return 0;
  const bool refresh = (data[0] & 1) != 0;
  const INT preset = (data[0] & 2) ? -38 : 0;
  const std::vector<BYTE> value(data + 1, data + size);

  // The split alone, over a block of exactly the value's size.
  PortRecord* record = LM_CreatePortRecord(kTrfPort, kTrfPrinter);
  if (record == nullptr) return 0;
  record->kind = LM_KIND_OPEN | LM_KIND_USB | LM_KIND_BIDI;
  LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, 0, LM_OWN_MODEL_HIGH);
  LmFuzzAttachNode(record, kTrfPrinter);
  std::vector<char> exact(value.begin(), value.end());
  const DWORD groups = LM_RequestGroups(exact.empty() ? "" : exact.data(), static_cast<DWORD>(exact.size()),
                                        record->nodes, record);
  if (groups & ~0x3Fu) __builtin_trap();  // only the table's request groups

  // The same bytes read from the application by the requests.
  testsupport::FakeStatusMonitor::SetVariable(kTrfPrinter, refresh ? "RefreshStatus" : "TBValue", value);
  const INT result = refresh ? LM_RefreshStatus(kTrfPrinter, record) : LM_ToolBox(kTrfPrinter, record, TRUE, preset);
  // Nothing below answers: the printer can never be reached.
  if (result == 0 && !refresh) __builtin_trap();
  if (!refresh) {
    const std::vector<BYTE> pushed = testsupport::FakeStatusMonitor::Variable(kTrfPrinter, "TBValue");
    if (pushed.size() != 1 || pushed[0] != 0) __builtin_trap();  // an empty answer and its zero byte
  }
  LM_DestroyPortRecord(record);
  return 0;
}
