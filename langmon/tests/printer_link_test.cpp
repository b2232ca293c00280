// Which printers of a port are linked to the status-monitor application:
// through real jobs, by relinking, and by the application's list of
// monitored models.
#include "link_fixture.h"
#include "jobs/lm_jobs.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Counts over the whole recorded list, so the numbers are running totals: a step that must push
// nothing is tested by finding the same total before and after it.
std::size_t UpdatesOf(const std::u16string& printer, const std::string& name) {
  std::size_t n = 0;
  for (const StatusUpdate& u : FakeStatusMonitor::Updates()) {
    if (u.printer == printer && u.name == name) ++n;
  }
  return n;
}

// Takes a model off the application's list. RegDeleteKeyW refuses a key that still has subkeys, so
// "Status Variables" has to go first. Its result isn't checked, but a leftover subkey would make
// the second delete fail. The name is widened character by character, which is right for ASCII
// only.
void ForgetModel(const std::string& model) {
  const std::u16string key = u"SOFTWARE\\Corvane\\Tallyview-AP\\Printers\\" +
                             std::u16string(model.begin(), model.end());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, (key + u"\\Status Variables").c_str());
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS);
}

// Runs one real job per row and checks how far the link got: no node, a node without a manager, or
// a full link. The rows share one fixture, so the loop has to undo what each row changes.
TEST_F(LinkTest, AJobLinksItsPrinterOnlyWhenDriverListAndApplicationAgree) {
  enum class Expect { kNoNode, kUnlinked, kLinked };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Expect expect;
    bool terminateFlag;
  } cases[] = {
      {"monitored, on this port", [] { Known(u"P1"); }, Expect::kLinked, false},
      {"a third driver name",
       [] {
         Known(u"P1");
         ASSERT_TRUE(t::SeedRegistry("[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\P1]\n"
                                     "\"Printer Driver\"=sz:Kest Driver\n"));
       },
       Expect::kNoNode, false},
      {"outside the application's list",
       [] {
         Known(u"P1");
         ForgetModel("Lumora M5530 PCL 6");
       },
       Expect::kUnlinked, false},
      {"kestsm missing", [] { FakeStatusMonitor::Uninstall(); }, Expect::kUnlinked, false},
      {"OpenManagerExW refused",
       [] {
         Known(u"P1");
         FakeStatusMonitor::ScriptOpen(ERROR_ACCESS_DENIED);
       },
       Expect::kUnlinked, false},
      {"Port names another port", [] { Known(u"P1", u"USB002"); }, Expect::kNoNode, false},
      {"Port unknown to the application",
       [] {
         Known(u"P1");
         FakeStatusMonitor::SetVariable(u"P1", "Port", PortValue(u"USB001", 0));
       },
       Expect::kNoNode, false},
      {"application terminating",
       [] {
         Known(u"P1");
         FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", Bytes({1}));
       },
       Expect::kNoNode, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Install brings back the library that the "kestsm missing" row removes, and the seed below
    // restores the driver name that the "third driver name" row overwrites. The row's own changes
    // must come after both.
    FakeStatusMonitor::Install();
    ASSERT_TRUE(t::SeedRegistry("[HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\P1]\n"
                                "\"Printer Driver\"=sz:ZQ Lumora M5530 PCL 6\n"));
    c.arrange();
    PortRecord* record = Open(u"USB001");
    ASSERT_NE(record, nullptr);
    const DWORD job = SpoolDocument(u"P1", u"Doc");
    SpoolerText printer = u"P1", doc = u"Doc";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    // The port-busy mutex held here keeps the status poller's cycles out of
    // the counts below.
    ASSERT_EQ(WaitForSingleObject(record->busyMutex, 0), WAIT_OBJECT_0);
    // The document has to start in every row: a printer without a status link still prints.
    ASSERT_TRUE(LM_StartDocPort(record, printer.data(), job, 1, reinterpret_cast<LPBYTE>(&info)));
    PrinterNode* node = record->currentNode;
    EXPECT_EQ(node != nullptr, c.expect != Expect::kNoNode);
    EXPECT_EQ(record->queueHead != nullptr, c.expect != Expect::kNoNode);  // the job is tracked with a node
    EXPECT_EQ((State(record) & LM_STATE_TERMINATE) != 0, c.terminateFlag);
    if (node != nullptr) {
      // Manager and watching thread come as a pair, present only on a full link. The spooler
      // handle is there on an unlinked node too.
      EXPECT_EQ(node->manager != nullptr, c.expect == Expect::kLinked);
      EXPECT_EQ(node->thread != nullptr, c.expect == Expect::kLinked);
      EXPECT_NE(node->printer, nullptr);
    }
    if (c.expect == Expect::kLinked) {
      EXPECT_TRUE(Watching());
      // The initial push, the printer's status record, then the job-active bit.
      EXPECT_EQ(UpdatesOf(u"P1", "PrinterStatus"), 3u);
      // Beside the poller's own mark of its run (bit 0x10).
      std::size_t extended = 0;
      for (const StatusUpdate& u : FakeStatusMonitor::Updates()) {
        // Example: first bytes 0x01 and 0x00 are counted, while 0x11 is left out because bit 0x10
        // is set.
        if (u.name == "PrinterExtStatus" && u.printer == u"P1" && !(u.data.at(0) & 0x10)) ++extended;
      }
      EXPECT_EQ(extended, 2u);
    } else {
      EXPECT_TRUE(FakeStatusMonitor::Updates().empty());
      EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);  // a refused link closed its manager
    }
    // Give the mutex back from the thread that took it, before the job ends and the port closes,
    // so that the poller can run again.
    ReleaseMutex(record->busyMutex);
    ASSERT_TRUE(LM_EndDocPort(record));
    EXPECT_EQ(record->queueHead, nullptr);
    Close(record);
    // Closing the port must return everything the link took, in the linked row as well as the
    // others: the library reference and the registration.
    EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 0u);
    EXPECT_EQ(FakeStatusMonitor::Registrations(), 0u);
    // Puts back the model that ForgetModel removed, so the next row starts with the driver on the
    // list.
    MonitorModel("Lumora M5530 PCL 6");
  }
}

TEST_F(LinkTest, AShareOrATerminatingPortLinksNothing) {
  Known(u"P1");
  PortRecord* share = Open(u"\\\\srv\\q");
  ASSERT_NE(share, nullptr);
  // The printer itself is known to the application, so the refusal comes from the port being a
  // share path.
  EXPECT_EQ(Link(share, u"P1"), nullptr);
  PortRecord* usb = Open(u"USB001");
  ASSERT_NE(usb, nullptr);
  usb->state |= LM_STATE_TERMINATE;
  EXPECT_EQ(Link(usb, u"P1"), nullptr);
  // Checked after both refusals: neither got as far as trying to open a manager.
  EXPECT_TRUE(FakeStatusMonitor::Opens().empty());
  usb->state &= ~LM_STATE_TERMINATE;
  // The same call succeeds once the flag is cleared, which shows that the flag alone stopped it.
  EXPECT_NE(Link(usb, u"P1", FALSE), nullptr);
  EXPECT_EQ(UpdatesOf(u"P1", "PrinterStatus"), 0u);  // linked without the initial push
}

TEST_F(LinkTest, RelinkingGivesANodeWithoutManagerItsLinkOnce) {
  Known(u"P1");
  Known(u"P2");
  // With opening refused, Link still returns a node, but one without a manager. That is the state
  // relinking has to repair.
  FakeStatusMonitor::ScriptOpen(ERROR_NOT_READY);
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* first = Link(record, u"P1");
  PrinterNode* second = Link(record, u"P2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->manager, nullptr);

  // The terminate flag ends the walk before any node.
  FakeStatusMonitor::ScriptOpen(0);
  record->state |= LM_STATE_TERMINATE;
  // Opening would succeed from here on, so an unchanged number of attempts proves that the flag
  // stopped the walk and not a failed open.
  const std::size_t opens = FakeStatusMonitor::Opens().size();
  LM_RelinkPrinterNodes(record);
  EXPECT_EQ(FakeStatusMonitor::Opens().size(), opens);
  record->state &= ~LM_STATE_TERMINATE;

  LM_RelinkPrinterNodes(record);
  EXPECT_NE(first->manager, nullptr);
  EXPECT_NE(second->manager, nullptr);
  EXPECT_TRUE(Watching(2));
  // Relinking does the initial push that the failed link could not do, once per node.
  EXPECT_EQ(UpdatesOf(u"P1", "PrinterStatus"), 1u);
  LM_RelinkPrinterNodes(record);  // linked nodes are left as they are
  EXPECT_EQ(UpdatesOf(u"P1", "PrinterStatus"), 1u);
  EXPECT_EQ(FakeStatusMonitor::Registrations(), 2u);
}

TEST_F(LinkTest, RelinkingFreesANodeTheApplicationPutOnAnotherPort) {
  Known(u"P1", u"USB002");
  FakeStatusMonitor::ScriptOpen(ERROR_NOT_READY);
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  // The node exists despite the wrong port: the application couldn't be asked for the printer's
  // Port while opening was refused. The same mismatch with a working manager gives no node at all.
  ASSERT_NE(Link(record, u"P1"), nullptr);
  FakeStatusMonitor::ScriptOpen(0);
  // Now the manager opens and Port reads USB002, so the node is freed and the manager just opened
  // is closed again.
  LM_RelinkPrinterNodes(record);
  EXPECT_EQ(record->nodes, nullptr);
  EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
}

TEST_F(LinkTest, MonitoredModelsAreTheSubkeysWithStatusVariables) {
  t::ResetRegistry();
  MonitorModel("Alpha");
  // Beta has a key but no "Status Variables" below it, so it must be missing from the list.
  MonitorModel("Beta", false);
  MonitorModel("Gamma");
  MonitoredModel* list = nullptr;
  ASSERT_TRUE(LM_ReadMonitoredModels(&list));
  std::vector<std::u16string> names;
  for (const MonitoredModel* m = list; m != nullptr; m = m->next) names.push_back(m->name);
  LM_FreeMonitoredModels(list);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
  t::ResetRegistry();
  // list still holds the pointer freed above. The null check after this call therefore shows that
  // a failed read resets the output, and a caller needn't clear it first.
  EXPECT_FALSE(LM_ReadMonitoredModels(&list));
  EXPECT_EQ(list, nullptr);
}

TEST_F(LinkTest, APrinterIsMonitoredByItsDriverWithOrWithoutTheMakersPrefix) {
  struct Case {
    const char* listed;  // null: no models key
    bool statusVariables;
    BOOL monitored;
  } cases[] = {
      {"Lumora M5530 PCL 6", true, TRUE},      // "ZQ " and the list name
      {"ZQ Lumora M5530 PCL 6", true, TRUE},   // the driver name itself
      {"Lumora M5530 PS", true, FALSE},        // another driver
      {"Lumora M5530 PCL 6", false, FALSE},    // no status variables
      {"lumora m5530 pcl 6 x", true, FALSE},
      {nullptr, false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed != nullptr ? c.listed : "(no models key)");
    t::ResetRegistry();
    if (c.listed != nullptr) MonitorModel(c.listed, c.statusVariables);
    // The whole name has to match. "lumora m5530 pcl 6 x" starts like the listed model, apart from
    // case, and still doesn't count.
    EXPECT_EQ(LM_IsMonitoredPrinter(u"P1"), c.monitored);
  }
  EXPECT_FALSE(LM_IsMonitoredPrinter(u"No Such Printer"));
}

TEST_F(LinkTest, AnEmptyJobOnALinkedPortIsMarkedEjectedTwice) {
  Known(u"P1");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  EmptyJob(record);
  // The node and its manager outlive the job: the queue is empty afterwards, but the link stays
  // for the next document.
  ASSERT_NE(record->nodes, nullptr);
  EXPECT_NE(record->nodes->manager, nullptr);
  EXPECT_EQ(JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED).size(), 2u);
  EXPECT_EQ(record->queueHead, nullptr);
}

TEST_F(LinkTest, CancellingTheQueueDuringAJobTellsTheApplication) {
  Known(u"P1");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  // No document is started here. The current node, the queue entries 41 and 42 and the running and
  // header bits are set by hand to look like a job in progress.
  record->currentNode = Link(record, u"P1");
  ASSERT_NE(record->currentNode, nullptr);
  LM_AppendJobEntry(record, 41);
  LM_AppendJobEntry(record, 42);
  record->state |= LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE;
  EXPECT_TRUE(LM_FinishJobQueue(record, TRUE));
  // The deleted job is shown cancelled to the application.
  EXPECT_EQ(JobCommands(JOB_CONTROL_DELETE).size(), 1u);
  EXPECT_EQ(FakeStatusMonitor::Variable(u"P1", "JobStatus"), Bytes({LM_JS_CANCELLING}));
  // These bits were set by hand and no document end will clear them. Left set, the port would
  // still claim a running job when the fixture finishes.
  record->state &= ~(LM_STATE_JOB_RUNNING | LM_STATE_HEADER_DONE);
}

}  // namespace
}  // namespace lmtest
