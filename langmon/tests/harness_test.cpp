// The harness itself: the scripted printer's PJL and the status record.
#include <gtest/gtest.h>

#include <platform/testing.h>

#include <atomic>

#include "fake_port_monitor.h"
#include "fake_status_monitor.h"
#include "status_record.h"

namespace {

using testsupport::ScriptedPrinter;

// A failed ASSERT leaves just this helper, not the calling test, which then goes on with its next
// statement.
void Send(ScriptedPrinter& printer, const std::string& text) {
  DWORD written = 0;
  ASSERT_TRUE(printer.Write(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), &written));
}

// The printer acts on PJL as the bytes arrive and queues its answers for a later Read. Job blocks
// are queued while USTATUS JOB is on; a job that began earlier gets none afterwards.
TEST(ScriptedPrinter, JobStatusOnQueuesStartNameAndEndBlocks) {
  ScriptedPrinter printer;
  Send(printer, "\x1B%-12345X@PJL JOB NAME=\"early\"\r\n");
  EXPECT_EQ(printer.PendingReplies(), "");  // USTATUS JOB is off
  Send(printer, "\x1B%-12345X@PJL USTATUS JOB=ON\r\n@PJL JOB NAME=\"X\"\r\n");
  // The EOJ command is split between two writes, so the printer must keep the unfinished line from
  // one Write to the next to report the end of the job.
  Send(printer, "data\r\n@PJL EO");
  Send(printer, "J NAME=\"X\"\r\n\x1B%-12345X");
  // One block for the start and one for the end, both naming the job and both closed by a form
  // feed, which tells a reader where a block stops.
  EXPECT_EQ(printer.PendingReplies(),
            "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"X\"\r\n\f@PJL USTATUS JOB\r\nEND\r\nNAME=\"X\"\r\n\f");
  BYTE buffer[16];
  DWORD read = 0;
  // The queue holds more than 16 bytes, so this read fills the buffer and leaves the rest queued.
  ASSERT_TRUE(printer.Read(buffer, sizeof(buffer), &read));
  EXPECT_EQ(read, 16u);
  Send(printer, "@PJL USTATUSOFF\r\n@PJL JOB NAME=\"Y\"\r\n");
  // The queue still holds the remainder of job X, so the check looks for the new name instead of
  // expecting an empty queue.
  EXPECT_EQ(printer.PendingReplies().find("\"Y\""), std::string::npos);
}

// Encodes a record, puts it into a device identifier and decodes it again, first directly and then
// through the printer's two control codes. Most fields get distinct values, so that swapped or
// shifted fields break the comparison.
TEST(StatusRecord, TheDeviceIdentifierCarriesTheRecordBothWays) {
  testsupport::StatusRecordFields f;
  f.statusCode = 0x01020304;
  f.hardwareErrorHigh = 0xA1B2;
  f.hardwareErrorLow = 0xC3D4;
  f.hardwareErrorDetail = 0xDEADBEEF;
  f.activity = 2;
  f.memoryUnits = 4;
  f.coverState = 3;
  f.toner[0] = 0x7703;
  f.toner[3] = 0x8001;
  f.units[2] = 0x1234;
  f.firstTray = 0xC081;
  f.secondTray = 0x4002;
  f.feeder = 0x2105;
  f.optionBits = 0x4004;
  f.paperJam = 77;
  f.bufferUnitKb = 16;
  f.freeUnits = 9;
  f.supplyState = 1;
  const std::string bytes = testsupport::StatusRecordBytes(f);
  ASSERT_EQ(bytes.size(), 60u);
  // The status code is stored with its high byte first, whatever the byte order of the machine.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x04", 4));
  // Pins bufferUnitKb to offset 56 of the 60 bytes; a round trip alone would not notice if encoder
  // and decoder moved it together.
  EXPECT_EQ(static_cast<unsigned char>(bytes[56]), 16);
  const std::string id = testsupport::DeviceIdText("Kest", "K5530", "PJL,PCLXL", f);
  const auto back = testsupport::DecodeStatusRecord(id);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, f);
  // The identifier reaches a reader through 0x16000C, and behind its length through 0x220414.
  ScriptedPrinter printer;
  // From here on the printer answers both control codes with this identifier.
  printer.SetDeviceId(id);
  std::vector<BYTE> out(2048);
  DWORD returned = 0;
  ASSERT_TRUE(printer.Control(0x16000C, nullptr, 0, out.data(), 2048, &returned));
  // This code returns the bare identifier, and only the returned bytes are decoded, not the zeros
  // behind them in the buffer.
  EXPECT_EQ(testsupport::DecodeStatusRecord(std::string(out.begin(), out.begin() + returned)), f);
  ASSERT_TRUE(printer.Control(0x220414, nullptr, 0, out.data(), 2048, &returned));
  // The second code puts a two-byte length in front, high byte first. That length counts the text
  // without its own two bytes, so a reader must skip them before decoding.
  ASSERT_EQ(returned, id.size() + 2);
  EXPECT_EQ((out[0] << 8) | out[1], static_cast<int>(id.size()));
  EXPECT_EQ(testsupport::DecodeStatusRecord(std::string(out.begin() + 2, out.begin() + returned)), f);
}

// Each string breaks one rule of the value, and decoding must yield no record instead of a partly
// filled one.
TEST(StatusRecord, MalformedValuesDoNotDecode) {
  const std::string good = testsupport::StatusRecordText({});
  // The third and fourth rows are filled up to 82 characters again, 80 + 2 and 79 + 3, so their
  // contents must be checked and not just the length.
  const std::string cases[] = {
      "MFG:X;",                                      // no record
      "STS:" + good.substr(0, 81) + ";",             // 81 characters
      "STS:" + good.substr(0, 80) + "AA;",           // 82 alphabet characters
      "STS:" + good.substr(0, 79) + "!  ;",          // a broken group
      "STS:" + good,                                 // no closing ';'
  };
  for (const std::string& c : cases) EXPECT_FALSE(testsupport::DecodeStatusRecord(c).has_value()) << c;
}

using OpenFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, DWORD, HANDLE*);
using CloseFn = DWORD(WINAPI*)(HANDLE);
using GetAFn = DWORD(WINAPI*)(HANDLE, LPCSTR, LPVOID, DWORD, LPDWORD);
using UpdateFn = DWORD(WINAPI*)(HANDLE, LPCSTR, LPCVOID, DWORD);
using NotifyFn = DWORD(WINAPI*)(HANDLE, DWORD, LPCSTR, HANDLE*, HANDLE*);
using KillFn = DWORD(WINAPI*)(HANDLE, HANDLE);

// The cast goes through void (*)() because GCC accepts that type as a neutral step between
// function types and would otherwise warn. A name the module does not export gives a null pointer,
// so the caller has to test the result.
template <class F>
F Bind(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Drives the fake through the exported functions of its module, as a client would, while the
// static members play the printer's side. The functions return 0 for success, so EXPECT_NE with 0
// means a refusal.
TEST(FakeStatusMonitor, StoresRecordsNotifiesHoldsAndForgets) {
  using testsupport::FakeStatusMonitor;
  // Installed before the library is loaded and removed after it is freed, so the module is there
  // for as long as the function pointers are in use.
  FakeStatusMonitor::Install();
  FakeStatusMonitor::AddPrinter(u"P1");
  HMODULE sm = LoadLibraryW(u"kestsm.DLL");
  ASSERT_NE(sm, nullptr);
  auto open = Bind<OpenFn>(sm, "OpenManagerExW");
  auto close = Bind<CloseFn>(sm, "CloseManager");
  auto get = Bind<GetAFn>(sm, "GetPrinterStatusA");
  auto update = Bind<UpdateFn>(sm, "UpdatePrinterStatusA");
  auto notify = Bind<NotifyFn>(sm, "SetNotificationEventExA");
  auto kill = Bind<KillFn>(sm, "KillNotificationEvent");
  ASSERT_TRUE(open && close && get && update && notify && kill && GetProcAddress(sm, "GetPrinterStatusW"));

  HANDLE manager = nullptr;
  // A printer that was never added cannot be opened, while P1 can.
  EXPECT_NE(open(u"Other", u"\\.\torvex", 1, &manager), 0u);
  ASSERT_EQ(open(u"P1", u"\\.\torvex", 1, &manager), 0u);
  const DWORD status = 0x11223344;
  ASSERT_EQ(update(manager, "PrinterStatus", &status, 4), 0u);
  ASSERT_EQ(FakeStatusMonitor::Updates().size(), 1u);
  EXPECT_EQ(FakeStatusMonitor::Updates()[0].name, "PrinterStatus");
  DWORD read = 0, size = 0;
  // The value comes back as the same four bytes that the update stored.
  ASSERT_EQ(get(manager, "PrinterStatus", &read, 4, &size), 0u);
  EXPECT_EQ(read, status);

  HANDLE events[4];
  // Auto-reset events that start unsignalled, so a successful wait also clears the event.
  for (HANDLE& e : events) e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE registration = nullptr;
  // The events pair with the names in the list by position, and the count 4 covers both.
  // TerminateManager is the third name, so events[2] belongs to it.
  ASSERT_EQ(notify(manager, 4, "Port;PrinterName;TerminateManager;PrinterExtStatus", events, &registration), 0u);
  FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", {1, 0, 0, 0});
  EXPECT_EQ(WaitForSingleObject(events[2], 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // A change of one variable must leave the event of another variable alone.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // While updates are held, a call to update does not return, so it has to run on a second thread
  // to keep this one free to release it.
  FakeStatusMonitor::HoldUpdates(true);
  std::atomic<bool> done{false};
  // The thread gets pointers into this stack frame, so it has to finish before the test leaves the
  // frame.
  struct Args {
    UpdateFn update;
    HANDLE manager;
    std::atomic<bool>* done;
  } args{update, manager, &done};
  // A lambda without captures converts to the plain function pointer CreateThread needs;
  // everything it uses comes in through args.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        const DWORD v = 1;
        a->update(a->manager, "JobStatus", &v, 4);
        a->done->store(true);
        return 0;
      },
      &args, 0, nullptr);
  // Gives the thread time to reach the held update; done is set after the call returns and so must
  // still be false.
  Sleep(50);
  EXPECT_FALSE(done.load());
  // The release has to come before the wait, or the thread would stay inside update until the wait
  // times out.
  FakeStatusMonitor::HoldUpdates(false);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(done.load());
  CloseHandle(thread);

  // Removing the printer makes reads on the open manager fail and refuses new opens. The old
  // handles can still be given back, so a client can clean up after its printer is gone.
  FakeStatusMonitor::RemovePrinter(u"P1");
  EXPECT_NE(get(manager, "PrinterStatus", &read, 4, &size), 0u);
  HANDLE again = nullptr;
  EXPECT_NE(open(u"P1", u"\\.\torvex", 1, &again), 0u);
  // The registration is ended before its manager is closed, and the events are closed after both,
  // so the fake holds no event handle that is already closed.
  EXPECT_EQ(kill(manager, registration), 0u);
  EXPECT_EQ(close(manager), 0u);
  // Both counts at zero show that the refused opens left nothing behind either.
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
  EXPECT_EQ(FakeStatusMonitor::Registrations(), 0u);
  for (HANDLE e : events) CloseHandle(e);
  FreeLibrary(sm);
  FakeStatusMonitor::Uninstall();
}

}  // namespace
