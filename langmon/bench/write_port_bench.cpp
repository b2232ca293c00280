// Megabytes per second of a 16 MB job through LM_WritePort on a USB port,
// the port taking all it is offered or 4 KiB a call, beside memcpy of the
// same bytes in the same run.
#include <benchmark/benchmark.h>
#include <platform/testing.h>

#include <cstring>
#include <vector>

#include "fake_port_monitor.h"
#include "ports/lm_ports.h"

namespace {

constexpr std::size_t kJobBytes = 16u << 20;
constexpr DWORD kPiece = 1000000;  // the renderer hands the spooler pieces of at most 1,000,000 bytes

LONG WINAPI OpenKey(HANDLE key, LPCWSTR sub, REGSAM sam, PHANDLE result, HANDLE) {
  HKEY out = nullptr;
  const LONG rc = RegOpenKeyExW(static_cast<HKEY>(key), sub, 0, sam, &out);
  *result = out;
  return rc;
}
LONG WINAPI CloseKey(HANDLE key, HANDLE) {
  return RegCloseKey(static_cast<HKEY>(key));
}
LONG WINAPI QueryValue(HANDLE key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(static_cast<HKEY>(key), name, nullptr, type, data, size);
}

// One job through the monitor, each piece offered again from where the port
// stopped, as the spooler does.
void SendJob(PortRecord* record, std::vector<BYTE>& job) {
  for (std::size_t at = 0; at < job.size();) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(kPiece, job.size() - at));
    DWORD written = 0;
    LM_WritePort(record, job.data() + at, piece, &written);
    at += written;
  }
}

void WritePortJob(benchmark::State& state) {
  namespace t = platform::testing;
  t::ResetRegistry();
  t::SetWindowsVersion(t::WindowsVersion::XP);
  t::SeedRegistry("[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Bench]\n");
  LM_ProcessAttach(nullptr);
  HKEY root = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Bench", 0, KEY_ALL_ACCESS,
                &root);
  MONITORREG reg{};
  reg.cbSize = sizeof(reg);
  reg.fpOpenKey = OpenKey;
  reg.fpCloseKey = CloseKey;
  reg.fpQueryValue = QueryValue;
  int token = 0;
  MONITORINIT init{sizeof(MONITORINIT), &token, root, &reg, TRUE, nullptr};
  HANDLE monitor = nullptr;
  InitializePrintMonitor2(&init, &monitor);
  testsupport::FakePortMonitor::Reset();
  auto printer = testsupport::FakePortMonitor::Printer(u"USB001");
  printer->TakeUpTo(static_cast<DWORD>(state.range(0)));
  HANDLE port = nullptr;
  WCHAR name[] = u"USB001";
  WCHAR printerName[] = u"P1";
  LM_OpenPortEx(monitor, testsupport::FakePortMonitor::Handle(), name, printerName, &port,
                testsupport::FakePortMonitor::Table());
  auto* record = static_cast<PortRecord*>(port);
  record->state |= LM_STATE_DOC_OPEN | LM_STATE_JOB_RUNNING;
  record->jobLanguage = LM_LANG_PCLXL;  // past the first buffer
  std::vector<BYTE> job(kJobBytes);
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<BYTE>(i * 131);
  for (auto _ : state) {
    SendJob(record, job);
    state.PauseTiming();
    printer->Forget();  // the printer's copy of the bytes goes
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kJobBytes));
  t::SetClockSpeed(1000000);  // the close's pauses
  LM_ClosePort(port);
  LM_Shutdown(monitor);
  RegCloseKey(root);
  LM_ProcessDetach();
  t::ResetClock();
}
BENCHMARK(WritePortJob)->Arg(testsupport::ScriptedPrinter::kAll)->Arg(4096)->Unit(benchmark::kMillisecond);

void MemcpyJob(benchmark::State& state) {
  std::vector<BYTE> job(kJobBytes, 7), copy(kJobBytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), job.data(), job.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kJobBytes));
}
BENCHMARK(MemcpyJob)->Unit(benchmark::kMillisecond);

}  // namespace
