// What only the user-interface driver's trace has: the device-mode dumps, the
// log of the "system" process, and the kept-open file shared by threads.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "driver_env.h"
#include "trace_log.h"

using namespace driver_env;

namespace {

// Both logs share the folder and differ in name only, so a test can tell from the files which path
// the process took.
const WText kFolder = W(u"C:\\DEBUG_LOG\\WIN2000\\");
const WText kLog = kFolder + W(u"DDI_PRNUI_TRACE_LOG.txt");
const WText kSystemLog = kFolder + W(u"DDI_PRNUI_SYSTEM_TRACE_LOG.txt");

// The log's lines without their time, process and thread prefix.
std::vector<std::string> Texts(const WText& path) {
  std::vector<std::string> texts;
  for (const std::string& line : Lines(ReadText(path))) {
    // The 14 skipped characters are "] T[" (4), the thread identifier (8) and "] " (2). A line
    // without a prefix, such as the empty one after an exit line, is kept as it is.
    const std::size_t at = line.find("] T[");
    texts.push_back(at == std::string::npos ? line : line.substr(at + 14));
  }
  return texts;
}

// Open handles are counted from a baseline taken after the base fixture is ready, so a kept-open
// log shows up as exactly one more.
class TraceUi : public DriverEnv {
 protected:
  std::size_t handles = 0;

  void SetUp() override {
    DriverEnv::SetUp();
    handles = pt::LiveHandleCount();
  }
  void TearDown() override {
    // Done here and not at the end of a test, because a failed ASSERT leaves the test early and
    // the changed user name would reach the next one.
    pt::SetUserName(u"User");
    DriverEnv::TearDown();
  }
};

TEST_F(TraceUi, DevmodeDumpWritesEveryPublicFieldAndKeepsTheFileOpen) {
  WriteDriverConfig("Log=0x5");
  DEVMODEW dm = {};
  // A device name that fills its field without a terminator.
  for (int i = 0; i < CCHDEVICENAME; ++i) dm.dmDeviceName[i] = static_cast<WCHAR>(u'A' + i % 26);
  lstrcpynW(dm.dmFormName, W(u"A4"), CCHFORMNAME);
  // The values are picked so that a wrong format shows: 0x0401 must print as decimal 1025, the
  // field mask as bare hexadecimal, orientation as signed -1, and 0xFFFF as unsigned 65535.
  dm.dmSpecVersion = 0x0401;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = 0x1A2B;
  dm.dmOrientation = -1;
  dm.dmLogPixels = 0xFFFF;
  dm.dmDisplayFrequency = 60;
  dm.dmPanningHeight = 7;
  ASSERT_TRUE(TRACE_DumpDevmode(nullptr, &dm));
  EXPECT_EQ(pt::LiveHandleCount(), handles + 1);
  const std::vector<std::string> texts = Texts(kLog);
  // Two lines for the default title and 34 for the fields, so field number n, counted from 0, is
  // texts[n + 2].
  ASSERT_EQ(texts.size(), 2u + 34u);
  EXPECT_EQ(texts[0], "");  // the default title starts with CR LF
  EXPECT_EQ(texts[1], "<PublicDevmode>");
  EXPECT_EQ(texts[2], "dmDeviceName       =ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
  EXPECT_EQ(texts[3], "dmSpecVersion      =1025");
  EXPECT_EQ(texts[7], "dmFields           =1A2B");
  EXPECT_EQ(texts[8], "dmOrientation      =-1");
  EXPECT_EQ(texts[21], "dmFormName         =A4");
  EXPECT_EQ(texts[22], "dmLogPixels        =65535");
  EXPECT_EQ(texts[27], "dmDisplayFrequency =60");
  EXPECT_EQ(texts[35], "dmPanningHeight    =7");
  // A second dump uses the open file; one close ends it.
  EXPECT_TRUE(TRACE_DumpDevmode(W(u"<Again>"), &dm));
  EXPECT_EQ(pt::LiveHandleCount(), handles + 1);
  EXPECT_TRUE(TRACE_CloseLog());
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  EXPECT_FALSE(TRACE_CloseLog());

  // A shorter device mode ends before the fields it does not have.
  TRACE_ResetProcessState();
  std::filesystem::remove(Linux(kLog));
  // dmFormName is field number 19, so a structure that ends right before it gives 19 lines after
  // the one-line title.
  dm.dmSize = offsetof(DEVMODEW, dmFormName);
  ASSERT_TRUE(TRACE_DumpDevmode(W(u"<Short>"), &dm));
  EXPECT_EQ(Texts(kLog).size(), 1u + 19u);
  // A null device mode returns FALSE but still leaves a line in the log, so the result alone does
  // not say that nothing was written.
  EXPECT_FALSE(TRACE_DumpDevmode(nullptr, nullptr));
  EXPECT_EQ(Texts(kLog).back(), "lpdevmode = NULL");
}

TEST_F(TraceUi, FieldsDumpSpellsTheNamesAsTheLogAlwaysHas) {
  WriteDriverConfig("Log=0x9");
  DEVMODEW dm = {};
  dm.dmSize = sizeof(DEVMODEW);
  // Orientation, height, display frequency and the two colour-management fields are on. Each
  // checked name has a neighbour or a distant entry that is off, so a shifted table would fail.
  dm.dmFields = 0x1 | 0x100000 | 0x400000 | 0x800000 | 0x1000000;
  ASSERT_TRUE(TRACE_DumpFields(nullptr, &dm));
  // It opened the file itself, so it closed it again.
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  const std::vector<std::string> texts = Texts(kLog);
  ASSERT_EQ(texts.size(), 2u + 28u);
  EXPECT_EQ(texts[1], "<dmFields>");
  EXPECT_EQ(texts[2], "dmOrientation = ON");
  EXPECT_EQ(texts[3], "dmPaperSize = OFF");
  EXPECT_EQ(texts[21], "dmPelsheight = ON");
  // These names are compared letter for letter, including the cut "dmDisplayFrequen" and the odd
  // capitals. Tidying the spelling in the trace would change the log and fail here.
  EXPECT_EQ(texts[23], "dmDisplayFrequen = ON");
  EXPECT_EQ(texts[24], "dmICMMetHod = ON");
  EXPECT_EQ(texts[25], "dmICMintent = ON");
  EXPECT_EQ(texts[29], "dmPanningHeight = OFF");
  EXPECT_FALSE(TRACE_DumpFields(nullptr, nullptr));
  EXPECT_EQ(Texts(kLog).back(), "lpDevmode = NULL");
  // Without bit 0x8 nothing.
  TRACE_ResetProcessState();
  // 0x5 differs from 0x9 in having 0x4, which the device-mode dump uses, in place of 0x8.
  WriteDriverConfig("Log=0x5");
  EXPECT_FALSE(TRACE_DumpFields(nullptr, &dm));
}

TEST_F(TraceUi, PrivateSettingDumpReadsTheSettingsBuffer) {
  WriteDriverConfig("Log=0x5");
  LoadDataManager();
  Set(7, 3);  // dmCopies
  ASSERT_TRUE(TRACE_DumpPrivateSetting(nullptr, settings.data(), 7));
  ASSERT_TRUE(TRACE_DumpPrivateSetting(W(u"<Name>"), settings.data(), 259));
  ASSERT_TRUE(TRACE_DumpPrivateSetting(W(u"<Secret>"), settings.data(), 436));
  // For an unknown identifier the title is already written when the read fails, so the log shows
  // "<Missing>" with no value line after it.
  EXPECT_FALSE(TRACE_DumpPrivateSetting(W(u"<Missing>"), settings.data(), 0xFFF0));
  EXPECT_FALSE(TRACE_DumpPrivateSetting(W(u"<Null>"), nullptr, 7));
  // Succeeds because these dumps, like the device-mode dump, leave the file open for the next one.
  EXPECT_TRUE(TRACE_CloseLog());
  const std::vector<std::string> texts = Texts(kLog);
  const std::vector<std::string> expected = {"",
                                             "<PrivateDevmode>",
                                             "FunctionID:7(0x7)       = 3",
                                             "<Name>",
                                             "FunctionID:259(0x103)       = ",
                                             "<Secret>",
                                             "FunctionID:436(0x1B4)       = ***",
                                             "<Missing>",
                                             "<Null>",
                                             "lpdevmode = NULL"};
  EXPECT_EQ(texts, expected);
}

TEST_F(TraceUi, ProcessUserKindComparesTheRawUserName) {
  // Case does not matter but the whole name does: "Systems" only begins with the name and gives 2.
  // The kind follows each change of the name without a reset, so it is worked out anew on each
  // call.
  const std::map<std::u16string, INT> cases = {
      {u"system", 1}, {u"SYSTEM", 1}, {u"System", 1}, {u"Systems", 2}, {u"Bob", 2}};
  for (const auto& [name, kind] : cases) {
    pt::SetUserName(name);
    EXPECT_EQ(TRACE_GetProcessUserKind(), kind) << std::string(name.begin(), name.end());
  }
  pt::FailNthCall("GetUserNameW", 1);
  // A failed name query has its own result and is not taken for an ordinary user.
  EXPECT_EQ(TRACE_GetProcessUserKind(), -1);
}

TEST_F(TraceUi, TheSystemLogTakesTheProcessesLinesUntilItsLastClose) {
  WriteDriverConfig("Log=0x3");
  pt::SetUserName(u"system");
  ASSERT_EQ(TRACE_GetProcessUserKind(), 1);
  ASSERT_TRUE(TRACE_OpenSystemLog());
  // The second open adds to a count instead of opening another handle. Two closes are therefore
  // needed: the first leaves the handle open and the second releases it.
  ASSERT_TRUE(TRACE_OpenSystemLog());
  EXPECT_EQ(pt::LiveHandleCount(), handles + 1);
  EXPECT_TRUE(TRACE_LogEnter(W(u"DrvDocumentEvent")));
  EXPECT_TRUE(TRACE_CloseLog());
  EXPECT_EQ(pt::LiveHandleCount(), handles + 1);
  EXPECT_TRUE(TRACE_CloseLog());
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  // The path stays: later lines of the process go to the system log too.
  EXPECT_TRUE(TRACE_LogExit(W(u"DrvDocumentEvent RetValue = %d"), 1));
  EXPECT_EQ(Texts(kSystemLog),
            (std::vector<std::string>{"IN <<DrvDocumentEvent", "OUT>>DrvDocumentEvent RetValue = 1", ""}));
  EXPECT_FALSE(Exists(kLog));

  // Not with the trace off or going to the debugger.
  for (const char* config : {"Log=0", "Log=0x80000001"}) {
    // The path and the switch read above would otherwise still hold, and the new configuration
    // would not be looked at.
    TRACE_ResetProcessState();
    WriteDriverConfig(config);
    EXPECT_FALSE(TRACE_OpenSystemLog()) << config;
    EXPECT_EQ(pt::LiveHandleCount(), handles);
  }
}

TEST_F(TraceUi, ThreadsWriteWholeLinesWhileTheLogOpensAndCloses) {
  WriteDriverConfig("Log=0x1");
  // Written before any thread starts, this settles the path, so the opener's calls below open and
  // close this same file and do not move the lines to the system log.
  ASSERT_TRUE(TRACE_Print(W(u"start")));  // the path is the driver's own log
  constexpr int kThreads = 8;
  constexpr int kLines = 1000;
  std::atomic<bool> writing{true};
  // Keeps opening and closing while the writers run, so that lines are written both through a
  // kept-open handle and through one opened for a single line.
  std::thread opener([&] {
    while (writing.load()) {
      TRACE_OpenSystemLog();
      TRACE_CloseLog();
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        TRACE_Print(W(u"writer %d line %d of a line long enough to tear"), t, i);
    });
  }
  // The writers are joined first, so the opening and closing lasts as long as they write. Only
  // then is the opener told to stop and joined, and the handle count is read when no thread is
  // left to change it.
  for (std::thread& w : writers) w.join();
  writing = false;
  opener.join();
  EXPECT_EQ(pt::LiveHandleCount(), handles);

  const std::vector<std::string> texts = Texts(kLog);
  // One start line and 8 * 1000 written ones make 8001; a lost line or one torn in two changes the
  // count.
  ASSERT_EQ(texts.size(), 1u + kThreads * kLines);
  std::vector<int> next(kThreads, 0);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    int t = -1;
    int n = -1;
    char tail[64] = {};
    // All three fields must be read, so a line cut inside its numbers fails here. The width 63
    // leaves the last byte of `tail` for the terminator.
    ASSERT_EQ(sscanf(texts[i].c_str(), "writer %d line %d %63[^\n]", &t, &n, tail), 3) << texts[i];
    // Checked before `t` is used as an index into `next`.
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(std::string(tail), "of a line long enough to tear");
    EXPECT_EQ(n, next[t]++);  // each thread's lines in its own order
  }
}

}  // namespace
