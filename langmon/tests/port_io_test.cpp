// Port I/O: the pending buffer and its writes, flow control, the writers and
// the reply readers with the USB read rule.
#include <cstring>

#include "lm_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

TEST_F(MonitorTest, BidiWriteGivesUpAfterFiftyTriesAndKeepsTheBytes) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->TakeUpTo(0);
  DWORD written = 9;
  const DWORD start = GetTickCount();
  EXPECT_FALSE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("abc"), 3, &written, TRUE, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(printer->WriteCalls(), 50u);
  EXPECT_GE(GetTickCount() - start, 49000u);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(record->pendingLength, 3u);
  EXPECT_EQ(std::memcmp(record->pendingData, "abc", 3), 0);
  // The status document it opened is ended again.
  EXPECT_FALSE(printer->DocumentOpen());
  EXPECT_EQ(record->state & LM_STATE_DOC_OPEN, 0u);
}

// The attempts are for a port that took nothing yet: a write that failed
// because the connection is gone (reset, aborted, closed, or the job
// cancelled on it) ends them at once, since writing again on it cannot
// succeed; any other failure is tried again, 50 times 1,000 ms apart.
TEST_F(MonitorTest, BidiWriteStopsAtOnceOnAConnectionThatIsGone) {
  struct Case {
    DWORD error;
    unsigned calls;
  };
  const Case cases[] = {
      {WSAECONNRESET, 1},  {WSAECONNABORTED, 1}, {WSAENETRESET, 1}, {WSAENOTCONN, 1},
      {WSAESHUTDOWN, 1},   {ERROR_PRINT_CANCELLED, 1}, {ERROR_NOT_READY, 50}, {WSAETIMEDOUT, 50},
  };
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"COM1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    printer->FailWrites(c.error);
    // A connection that is gone is given up without the 1,000 ms retry pause.
    // The fixture's fast clock would squeeze that pause below a slow build's
    // own time (the serial port's two 100 ms pauses included), so those cases
    // run at real speed and the fifty-attempt ones fast.
    t::SetClockSpeed(c.calls == 1 ? 1 : 2000);
    const unsigned before = printer->WriteCalls();
    const DWORD start = GetTickCount();
    DWORD written = 9;
    EXPECT_FALSE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("abc"), 3, &written, TRUE, FALSE));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(printer->WriteCalls() - before, c.calls);
    if (c.calls == 1) {
      EXPECT_LT(GetTickCount() - start, 1000u) << "no pause before giving up";
    }
    EXPECT_EQ(written, 0u);
    // The bytes stay pending as the caller asked, for a later connection.
    ASSERT_EQ(record->pendingLength, 3u);
    LM_DropPendingPrefix(&record->pendingData, &record->pendingLength, 3);
  }
}

TEST_F(MonitorTest, APartialFlushKeepsTheRestAndSendsNoneOfTheNewBytes) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"COM1");
  ASSERT_TRUE(LM_AppendPending(&record->pendingData, &record->pendingLength, reinterpret_cast<const BYTE*>("12345"), 5));
  printer->TakeUpTo(2);
  DWORD written = 0;
  EXPECT_FALSE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("new"), 3, &written, TRUE, FALSE));
  EXPECT_EQ(Text(printer->AllBytes()), "12");
  ASSERT_EQ(record->pendingLength, 6u);
  EXPECT_EQ(std::memcmp(record->pendingData, "345new", 6), 0);
  // Next time the rest goes first, then the new bytes.
  printer->TakeUpTo(testsupport::ScriptedPrinter::kAll);
  EXPECT_TRUE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("!"), 1, &written, TRUE, FALSE));
  EXPECT_EQ(Text(printer->AllBytes()), "12345new!");
  EXPECT_EQ(record->pendingLength, 0u);
  EXPECT_NE(record->headerWriteTime, 0xFFFFFFFFu);  // one byte went out: its time is kept
}

TEST_F(MonitorTest, BidiWriteLeftoversArePendingAndTheCallSucceeds) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  PrinterOn(u"COM1")->TakeUpTo(4);
  DWORD written = 0;
  EXPECT_TRUE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("abcdef"), 6, &written, FALSE, FALSE));
  EXPECT_EQ(written, 4u);
  ASSERT_EQ(record->pendingLength, 2u);
  EXPECT_EQ(std::memcmp(record->pendingData, "ef", 2), 0);
  // Only an identified printer on a bidirectional port when asked so.
  EXPECT_FALSE(LM_BidiWrite(record, reinterpret_cast<const BYTE*>("x"), 1, &written, FALSE, TRUE));
}

TEST_F(MonitorTest, WithoutPollerEndDocPortDropsPendingBytesAfterSixtySeconds) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  ASSERT_TRUE(StartDoc(record, SpoolJob()));
  ASSERT_TRUE(LM_AppendPending(&record->pendingData, &record->pendingLength, reinterpret_cast<const BYTE*>("xyz"), 3));
  printer->TakeUpTo(0);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_GE(GetTickCount() - start, 60000u);
  EXPECT_EQ(record->pendingLength, 0u);
  EXPECT_TRUE(printer->AllBytes().empty());
}

TEST_F(MonitorTest, FlowControlHoldsWritesUntilARecordReportsEnoughFreeBlocks) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  record->portMode = LM_MODE_FLOW_CONTROL;
  record->state |= LM_STATE_JOB_RUNNING | LM_STATE_DOC_OPEN;
  // Without a printer node the threshold is 5 blocks; bytes 56 and 57 of the
  // status record give the block size (2 KB) and the free blocks.
  const BYTE freeBlocks[] = {1, 4, 5, 40};
  for (const BYTE blocks : freeBlocks) {
    testsupport::StatusRecordFields fields;
    fields.bufferUnitKb = 2;
    fields.freeUnits = blocks;
    printer->SetDeviceId(testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL", fields));
    record->freeBlocks = 0;
    record->freeBuffer = 0;
    const unsigned calls = printer->WriteCalls();
    DWORD written = 99;
    EXPECT_TRUE(LM_PortWrite(record, reinterpret_cast<LPBYTE>(const_cast<char*>("abcdef")), 6, &written));
    const bool sends = blocks >= 5;
    EXPECT_EQ(written, sends ? 6u : 0u) << int(blocks);
    EXPECT_EQ(record->writeFailed, sends ? 0 : 1);
    EXPECT_EQ(printer->WriteCalls() - calls, sends ? 1u : 0u);
    EXPECT_EQ(record->freeBlocks, blocks);
    EXPECT_EQ(record->freeBuffer, blocks * 2048u - (sends ? 6u : 0u));
  }
  record->state &= ~(LM_STATE_JOB_RUNNING | LM_STATE_DOC_OPEN);
}

TEST_F(MonitorTest, RememberingWriterFailsOnlyOnResetAndCancel) {
  struct Case {
    DWORD error;
    BOOL result;
    INT lastWriteError;
  };
  const Case cases[] = {{WSAECONNRESET, FALSE, 0}, {ERROR_PRINT_CANCELLED, FALSE, 0}, {ERROR_TIMEOUT, TRUE, ERROR_TIMEOUT},
                        {ERROR_NOT_READY, TRUE, 0}};
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"COM1");
  for (const Case& c : cases) {
    printer->FailWrites(c.error, 1);
    DWORD written = 0;
    std::string bytes = "payload";
    SetLastError(0);
    EXPECT_EQ(LM_WriteRemember(record, reinterpret_cast<LPBYTE>(bytes.data()), 7, &written), c.result) << c.error;
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(record->lastWriteError, c.lastWriteError) << c.error;
  }
  std::string big(5000, 'a');
  for (std::size_t i = 4016; i < 4096; ++i) big[i] = 'b';
  DWORD written = 0;
  ASSERT_TRUE(LM_WriteRemember(record, reinterpret_cast<LPBYTE>(big.data()), 5000, &written));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record->lastBytes), 80), std::string(80, 'b'));
  EXPECT_EQ(record->lastBytes[80], 0);
}

TEST_F(MonitorTest, UsbReadRuleCountsAGeneralFailureAsAFullRead) {
  PortRecord* usb = Open(u"USB001");
  PortRecord* com = Open(u"COM1");
  ASSERT_NE(usb, nullptr);
  ASSERT_NE(com, nullptr);
  BYTE buffer[1024];
  struct Case {
    PortRecord* record;
    const char16_t* port;
    DWORD size;
    BOOL ok;
    DWORD read;
  };
  const Case cases[] = {{usb, u"USB001", 1024, TRUE, 1024}, {usb, u"USB001", 1000, TRUE, 960},
                        {usb, u"USB001", 63, TRUE, 0},      {com, u"COM1", 1024, FALSE, 0}};
  for (const Case& c : cases) {
    PrinterOn(c.port)->FailReads(ERROR_GEN_FAILURE, 1);
    DWORD read = 7;
    EXPECT_EQ(LM_PortRead(c.record, buffer, c.size, &read), c.ok) << c.size;
    EXPECT_EQ(read, c.read) << c.size;
  }
  g_lm.osMajor = 5;
  g_lm.osMinor = 0;
  PrinterOn(u"USB001")->FailReads(ERROR_GEN_FAILURE, 1);
  DWORD read = 0;
  EXPECT_FALSE(LM_PortRead(usb, buffer, 1024, &read));
}

TEST_F(MonitorTest, EveryReaderEndsAtAGeneralFailureAndAtSixtyFourKilobytes) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->FailReads(ERROR_GEN_FAILURE);  // every read
  EXPECT_TRUE(LM_ReadReplies(record, FALSE));
  EXPECT_EQ(printer->ReadCalls(), 1u);
  LPBYTE all = nullptr;
  DWORD capacity = 0, used = 0;
  EXPECT_TRUE(LM_ReadAllReplies(record, &all, &capacity, &used));
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(printer->ReadCalls(), 2u);
  EXPECT_EQ(LM_DrainReplies(FALSE, record), 1);
  EXPECT_EQ(printer->ReadCalls(), 3u);

  printer->FailReads(0);
  printer->QueueReply(std::string(200 * 1024, 'r'));
  EXPECT_TRUE(LM_ReadReplies(record, FALSE));
  EXPECT_EQ(printer->ReadCalls(), 3u + 64);
  EXPECT_TRUE(LM_ReadAllReplies(record, &all, &capacity, &used));
  EXPECT_EQ(used, 64u * 1024);
  EXPECT_EQ(capacity % 4096, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(all), 5), "rrrrr");
  LM_Free(all);
  EXPECT_EQ(LM_DrainReplies(FALSE, record), 1);
  EXPECT_EQ(printer->PendingReplies().size(), 200u * 1024 - 3 * 64 * 1024);
  EXPECT_FALSE(printer->DocumentOpen());
}

TEST_F(MonitorTest, DrainWaitsBeforeEachReadAndAgainAfterABurst) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"COM1");
  printer->QueueReply(std::string(5000, 's'));
  const DWORD start = GetTickCount();
  EXPECT_EQ(LM_DrainReplies(TRUE, record), 1);
  // Five reads of 1,023 and one of nothing, 1,100 ms before each; over 4,500
  // bytes: 4,000 ms and one more read of nothing.
  EXPECT_GE(GetTickCount() - start, 6 * 1100u + 4000 + 1100);
  EXPECT_EQ(printer->ReadCalls(), 7u);
  EXPECT_TRUE(printer->PendingReplies().empty());
  const auto timeouts = printer->TimeoutsSet();
  ASSERT_FALSE(timeouts.empty());
  EXPECT_EQ(timeouts.back().ReadTotalTimeoutConstant, 100u);
}

TEST_F(MonitorTest, ReadPortReadsInsideTheStatusDocumentWithUsbTimeouts) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->QueueReply("@PJL INFO STATUS\r\n");
  BYTE buffer[64] = {};
  DWORD read = 0;
  ASSERT_TRUE(LM_ReadPort(record, buffer, sizeof(buffer), &read));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "@PJL INFO STATUS\r\n");
  const auto docs = printer->Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].name, u"TORVEX Doc");
  EXPECT_EQ(docs[0].level, 3u);
  EXPECT_EQ(docs[0].jobId, 0xFFFFFFFFu);
  EXPECT_TRUE(docs[0].ended);
  const auto timeouts = printer->TimeoutsSet();
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].ReadIntervalTimeout, 0xFFFFFFFFu);
  EXPECT_EQ(timeouts[0].ReadTotalTimeoutMultiplier, 0xFFFFFFFFu);
  EXPECT_EQ(timeouts[0].ReadTotalTimeoutConstant, 10u);
  EXPECT_EQ(timeouts[0].WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts[0].WriteTotalTimeoutConstant, 10000u);
  printer->FailStartDocs(ERROR_NOT_READY);
  SetLastError(0);
  EXPECT_FALSE(LM_ReadPort(record, buffer, sizeof(buffer), &read));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
}

}  // namespace
}  // namespace lmtest
