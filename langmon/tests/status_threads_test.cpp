// Publishing from several threads at once, as the spooler's threads, the
// poller and the notification threads do, while the status-monitor
// application takes the shared mutex now and then. Run under
// ThreadSanitizer, this checks the port lock, the shared mutex and the
// spooler's lock are always taken in the same order.
#include <atomic>
#include <thread>

#include "status_fixture.h"
#include "lm_helpers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

TEST_F(StatusTest, ConcurrentChangesPublishesAndPortStatusKeepOneLockOrder) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* first = Attach(record, u"P1");
  Attach(record, u"P2", kOtherModelHigh);
  record->currentNode = first;
  FakeStatusMonitor::SetVariable(u"P1", "JobStatus", Bytes({0}));
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};

  std::thread readerOfReplies([&] {
    for (DWORD n = 0; !stop; ++n) {
      LM_LockEnter(record);
      const DWORD state = (n % 2) ? 0x80u : 0x800u;
      const PrinterStatusValue value{0, state, n % 3 == 0 ? 0x10000u : 0u};
      StatusVariable* row = LM_FindVariable("PrinterStatus", record->statusValues, record, TRUE);
      if (LM_StoreValue(row, &value, FALSE)) row->dirty = 1;
      StatusVariable* toner = LM_FindVariable("TonerRemain", record->statusValues, record, TRUE);
      if (LM_StoreValue(toner, &n, FALSE)) toner->dirty = 1;
      LM_LockLeave(record);
      LM_PublishVariables(record);
      LM_PublishPortStatus(record);
      ++rounds;
    }
  });
  std::thread jobPath([&] {
    for (int n = 0; !stop; ++n) {
      LM_SetJobActiveBit(record, n % 2 == 0);
      LM_UpdateJobStatusBits(record, LM_JS_SENT, n % 2 == 0);
      LM_ResetErrorValues(record, TRUE);
    }
  });
  // The application works on its printers under the shared mutex.
  for (int n = 0; n < 200 || rounds < 50; ++n) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, TEXT("TPORVEX:OpenPrinterMutex"));
    ASSERT_NE(mutex, nullptr);
    if (WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
      std::this_thread::yield();
      ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
  }
  stop = true;
  readerOfReplies.join();
  jobPath.join();

  // Once the threads are done, the last value reaches both printers.
  const auto before = FakeStatusMonitor::Updates().size();
  Change(record, "TonerRemain", Bytes({0xABC}));
  EXPECT_EQ(LM_PublishVariables(record), 1);
  EXPECT_EQ(Receivers(UpdatesSince(before)), (std::vector<std::u16string>{u"P1", u"P2"}));
  EXPECT_TRUE(LM_PublishPortStatus(record));
}

}  // namespace
}  // namespace lmtest
