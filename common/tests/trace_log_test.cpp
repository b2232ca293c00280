// The trace log in the role this executable links (KEST_TRACE_FILE names its
// file): the switch, the line format, entry and exit lines, the debugger
// mode, the settings dump and the guarded read's line.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "config_file.h"
#include "driver_env.h"
#include "trace_log.h"

using namespace driver_env;

namespace trace_test {

// The folder is tested on its own so that a disabled trace is shown to create neither level of the
// path. The empty u"" literal turns the narrow file name macro into a UTF-16 literal.
const WText kFolder = W(u"C:\\DEBUG_LOG");
const WText kLog = WText(W(u"C:\\DEBUG_LOG\\WIN2000\\")) + W(u"" KEST_TRACE_FILE);

// A fixed clock and the prefix it gives this process and thread.
std::string Prefix() {
  // The date is month first: SetUp sets month 1 and day 3. The prefix is 44 characters long, and
  // it holds the calling thread's identifier, so it matches only lines written by the same thread.
  char prefix[64];
  snprintf(prefix, sizeof prefix, "01-03-2024 09:05:07 P[%08x] T[%08x] ",
           static_cast<unsigned>(GetCurrentProcessId()), static_cast<unsigned>(GetCurrentThreadId()));
  return prefix;
}

// A data manager whose reads answer from a small table of fixed typed values;
// identifiers outside it read as a signed 16-bit value equal to the identifier,
// 263 throws, and 999 cannot be read.
WORD WINAPI TableGetValue(WORD wFuncID, LPVOID pSettings, LPVOID, WORD* pwType, DWORD* pdwSize,
                          ULONG_PTR* pValue, WORD* pwBlock) {
  struct Row {
    WORD id;
    WORD type;
    DWORD size;
    ULONG_PTR value;
  };
  // Values are raw bits with the upper part left zero, so the reader has to narrow them by type
  // before it applies a sign: 0xFFFFFFF6 is -10 as a 32-bit integer and 0xFFFE is -2 as a 16-bit
  // one.
  static const Row rows[] = {
      {0x0201, DMA_TYPE_FLAG, 4, 1},
      {0x0202, DMA_TYPE_INT, 4, 0xFFFFFFF6},
      {0x0203, DMA_TYPE_SHORT, 2, 0xFFFE},
      {0x0204, DMA_TYPE_WORD, 2, 0xAB},
      {0x0205, DMA_TYPE_LONG, 4, 0xFFFFFF85},
      {0x0206, DMA_TYPE_DWORD, 4, 0x1234ABCD},
      {0x0207, DMA_TYPE_TEXT, 8, 0},
      {0x0208, DMA_TYPE_BYTE, 1, 0x7F},
      {0x0209, DMA_TYPE_FONT, 92, 0},
      {436, DMA_TYPE_TEXT, 8, 0},
      {5159, DMA_TYPE_TEXT, 8, 0},
      {1858, DMA_TYPE_TEXT, 8, 0},
  };
  // Thrown before any output is written, as a fault in the middle of a read would be.
  if (wFuncID == 263) throw std::runtime_error("broken data manager");
  if (wFuncID == 999) return DMA_ERR_FAILED;
  *pwBlock = 0;
  for (const Row& row : rows) {
    if (row.id != wFuncID) continue;
    *pwType = row.type;
    *pdwSize = row.size;
    *pValue = row.value;
    // A text value travels through the settings pointer, not through pValue. 18 bytes are written,
    // but the size reported is 8, and no terminator follows "abcd". A reader that looks for a
    // terminator instead of using the size would print "abcdEFGH".
    if (row.type == DMA_TYPE_TEXT) {
      // "abcd" and, right behind the field, more text that is not the value.
      const char16_t text[] = u"abcdEFGH";
      std::memcpy(pSettings, text, sizeof text);
    }
    return DMA_OK;
  }
  *pwType = DMA_TYPE_SHORT;
  *pdwSize = 2;
  *pValue = wFuncID;
  return DMA_OK;
}

// Fixes the clock so that whole lines can be compared with Prefix(), and records the number of
// open handles so that a test can tell whether the log was closed again.
class TraceLog : public DriverEnv {
 protected:
  void SetUp() override {
    DriverEnv::SetUp();
    SYSTEMTIME at = {};
    at.wYear = 2024;
    at.wMonth = 1;
    at.wDay = 3;
    at.wHour = 9;
    at.wMinute = 5;
    at.wSecond = 7;
    pt::SetLocalTime(at);
    // Empties the captured debugger output, so that a test sees only its own lines.
    pt::TakeDebugOutput();
    handles = pt::LiveHandleCount();
  }

  std::size_t handles = 0;
  std::size_t handlesAtStart() const { return handles; }

  // The order matters: the fake module must exist before the driver is registered with its name,
  // and both before the data manager is loaded. The cast goes through void (*)() because compilers
  // accept that as a generic function type without a warning.
  void UseTableDataManager() {
    pt::FakeModule fake;
    fake.exports["dma_GetValue"] = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&TableGetValue));
    pt::RegisterFakeModule(u"kestdmtable.dll", fake);
    RegisterDriver(u"kestdmtable.dll");
    LoadDataManager();
  }

  std::vector<std::string> LogLines() { return Lines(ReadText(kLog)); }
};

TEST_F(TraceLog, OffWritesNothingAndCreatesNoFolder) {
  // The null entry stands first because later turns write kestdrv.cfg and do not remove it.
  // "0x000000003" has nine hexadecimal digits and counts as off although its value would be 3;
  // "0x" has a prefix but no digits.
  const char* const values[] = {nullptr, "0", "0x000000003", "abc", "", "0x"};
  for (const char* value : values) {
    SCOPED_TRACE(value != nullptr ? value : "no kestdrv.cfg");
    // The switch is remembered for the process, so without the reset each value would be judged by
    // the first one.
    TRACE_ResetProcessState();
    if (value != nullptr) WriteDriverConfig(std::string("Log=") + value + "\r\nLOGOUT.DDMID=1\r\n");
    EXPECT_FALSE(TRACE_IsEnabled());
    EXPECT_FALSE(TRACE_LogEnter(W(u"DrvConvertDevMode")));
    EXPECT_FALSE(TRACE_LogExit(W(u"DrvConvertDevMode RetValue = %d"), 1));
    EXPECT_FALSE(TRACE_Print(W(u"line")));
    EXPECT_FALSE(TRACE_DumpItems(TRACE_CAT_MERGE, nullptr, settings.data(), printer.data()));
    EXPECT_FALSE(Exists(kFolder));
    EXPECT_TRUE(pt::TakeDebugOutput().empty());
  }
}

TEST_F(TraceLog, EntryAndExitLinesInTheRolesFile) {
  WriteDriverConfig("Log=0x3\r\n");
  EXPECT_TRUE(TRACE_IsEnabled());
  EXPECT_TRUE(TRACE_LogEnter(W(u"DrvConvertDevMode")));
  EXPECT_TRUE(TRACE_LogExit(W(u"DrvConvertDevMode RetValue = %d"), 1));
  // A '%' in a composed line is text, never a format again.
  EXPECT_TRUE(TRACE_LogEnter(W(u"100%s %d %n")));
  // The file is ANSI in the layer's code page (1252): one byte for the e-acute.
  EXPECT_TRUE(TRACE_Print(W(u"caf\u00e9 %s"), W(u"x")));
  // Comparing the whole file also fixes the line ends: an exit line carries its own CR LF and then
  // the one each line gets, which leaves an empty line after it. In the last literal the space
  // ends the \xe9 escape; a hexadecimal digit there would be taken into it.
  EXPECT_EQ(ReadText(kLog), Prefix() + "IN <<DrvConvertDevMode\r\n" + Prefix() +
                                "OUT>>DrvConvertDevMode RetValue = 1\r\n\r\n" + Prefix() +
                                "IN <<100%s %d %n\r\n" + Prefix() + "caf\xe9 x\r\n");
  // The file is closed after every line.
  EXPECT_EQ(pt::LiveHandleCount(), handlesAtStart());
}

TEST_F(TraceLog, LinesOf514CharactersOrMoreAreDropped) {
  WriteDriverConfig("Log=3");
  // The longest line kept has 513 characters. With a prefix of 44 and 5 for "IN <<", 464 remain
  // for the text; one more makes 514 and the line is dropped. "OUT>>" is 5 characters as well, so
  // the same room serves the exit lines.
  const std::size_t room = 513 - Prefix().size() - 5;  // "IN <<"
  EXPECT_TRUE(TRACE_LogEnter(WText(room, u'a').c_str()));
  EXPECT_FALSE(TRACE_LogEnter(WText(room + 1, u'b').c_str()));
  // The exit text's own CR LF counts as part of its line.
  EXPECT_FALSE(TRACE_LogExit(W(u"%s"), WText(600, u'c').c_str()));
  // 44 + 5 + 462 + 2 for the exit text's CR LF is exactly 513. The next call is one character
  // longer and is dropped.
  EXPECT_TRUE(TRACE_LogExit(W(u"%s"), WText(room - 2, u'd').c_str()));
  EXPECT_FALSE(TRACE_LogExit(W(u"%s"), WText(room - 1, u'e').c_str()));
  const std::vector<std::string> lines = LogLines();
  // The kept entry line, the kept exit line and the empty line behind it. Dropped lines leave
  // nothing, not even a shortened text.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 513u);
  EXPECT_EQ(lines[1].size(), 511u);  // and its CR LF
  EXPECT_EQ(lines[2], "");
}

TEST_F(TraceLog, TheSignBitSendsLinesToTheDebuggerOnly) {
  WriteDriverConfig("Log=0x80000003");
  EXPECT_TRUE(TRACE_LogEnter(W(u"DrvConvertDevMode")));
  EXPECT_TRUE(TRACE_LogExit(W(u"DrvConvertDevMode RetValue = %d"), 0));
  const std::vector<std::u16string> lines = pt::TakeDebugOutput();
  // Each trace call arrives as one string, so the exit line's two CR LF pairs do not make a third
  // entry.
  ASSERT_EQ(lines.size(), 2u);
  const std::string narrow = Prefix();
  // Widening char by char is enough because the prefix is pure ASCII.
  const std::u16string prefix(narrow.begin(), narrow.end());
  EXPECT_EQ(lines[0], prefix + u"IN <<DrvConvertDevMode\r\n");
  EXPECT_EQ(lines[1], prefix + u"OUT>>DrvConvertDevMode RetValue = 0\r\n\r\n");
  EXPECT_FALSE(Exists(kFolder));
}

TEST_F(TraceLog, AFailedOpenStopsFileLinesForTheProcess) {
  WriteDriverConfig("Log=1");
  pt::FailNthCall("CreateFileW", 1);
  EXPECT_FALSE(TRACE_Print(W(u"first")));
  // From here on an open would succeed. The next print still fails, which shows that the failure
  // is remembered and the file is not tried again.
  pt::ClearFailures();
  EXPECT_FALSE(TRACE_Print(W(u"second")));
  EXPECT_FALSE(Exists(kLog));
  // Only a new process (here: a reset) tries again.
  TRACE_ResetProcessState();
  EXPECT_TRUE(TRACE_Print(W(u"third")));
  EXPECT_EQ(LogLines(), std::vector<std::string>{Prefix() + "third"});
}

TEST_F(TraceLog, TheSwitchIsReadAgainWhenAModelsFileIsRead) {
  WriteDriverConfig("Log=0x1");
  EXPECT_TRUE(TRACE_IsEnabled());
  const WText modelConfig = DriverFile(u"MODEL.cfg");
  // The switch was already read as 1, so changing the file has no effect by itself.
  WriteDriverConfig("Log=0x0");
  // Without the model's file the first switch stays.
  EXPECT_EQ(CFG_LoadOverrideTable(W(u"Model"), modelConfig.c_str()), nullptr);
  // Both loads return null, so the return value does not tell whether the switch was read again;
  // only TRACE_IsEnabled shows it.
  EXPECT_TRUE(TRACE_IsEnabled());
  // With it the changed kestdrv.cfg takes effect, whatever the file holds.
  WriteText(modelConfig, "[other]\r\n");
  EXPECT_EQ(CFG_LoadOverrideTable(W(u"Model"), modelConfig.c_str()), nullptr);
  EXPECT_FALSE(TRACE_IsEnabled());
}

TEST_F(TraceLog, TheGuardedReadLogsAFaultInsideTheDataManager) {
  WriteDriverConfig("Log=0x1");
  UseTableDataManager();
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The exception must end inside DMAC_GetValue and come back as an error code. 263 is the 0x0107
  // in the logged line.
  EXPECT_EQ(DMAC_GetValue(263, settings.data(), printer.data(), &type, &size, &value), DMA_ERR_FAILED);
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{Prefix() + "An exception occurred in dma_GetValue. wFuncID[0x0107]"});
}

TEST_F(TraceLog, DumpsByCategoryAndIdentifierList) {
  UseTableDataManager();
  struct Case {
    const char* what;
    const char* config;
    DWORD category;
    std::vector<std::string> lines;  // after the prefix; "" skips a check of that line
  };
  const std::string rule(69, '-');
  // The table has no rows for 1 to 25, so each reads as a 16-bit value equal to its identifier,
  // for example "[0x0019] = [25]".
  std::vector<std::string> public25;
  for (int id = 1; id <= 25; ++id) {
    char line[32];
    snprintf(line, sizeof line, "[0x%04x] = [%d]", id, id);
    public25.push_back(line);
  }
  // Takes the body by value, so public25 stays unframed and can be used for several cases.
  auto framed = [&](std::vector<std::string> body) {
    body.insert(body.begin(), rule);
    body.push_back(rule);
    return body;
  };
  // The first and fourth case differ only in bit 0x10, which asks for the range 1 to 25. In the
  // list case 0x0101 and 257 are the same identifier and print once, 999 cannot be read, "x" is no
  // number, and 0x10101 is left out instead of being cut to its low 16 bits.
  const Case cases[] = {
      {"a category among the set ones", "Log=0x10011", TRACE_CAT_ENABLE_PDEV, framed(public25)},
      {"a category outside them", "Log=0x10011", TRACE_CAT_RESET_PDEV, {}},
      {"no category bit: every dump", "Log=0x11", TRACE_CAT_START_PAGE, framed(public25)},
      {"neither range nor list", "Log=0x10001", TRACE_CAT_ENABLE_PDEV, {}},
      {"the list once, in reading order, unreadable settings left out",
       "Log=1\r\nLOGOUT.DDMID=0x0101\r\nlogout.ddmid=257\r\nLOGOUT.DDMID=999\r\nLOGOUT.DDMID=0x10101\r\n"
       "LOGOUT.DDMID=x\r\nLOGOUT.DDMID=0x102\r\n",
       TRACE_CAT_MERGE, framed({"[0x0101] = [257]", "[0x0102] = [258]"})},
      {"the list is read only when Log is a number", "Log=on\r\nLOGOUT.DDMID=257\r\n", TRACE_CAT_MERGE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRACE_ResetProcessState();
    // Each case starts without a log, so lines of the previous one cannot satisfy it.
    std::filesystem::remove_all(Linux(kFolder));
    WriteDriverConfig(std::string(c.config) + "\r\n");
    EXPECT_EQ(TRACE_DumpItems(c.category, nullptr, settings.data(), printer.data()), !c.lines.empty());
    const std::vector<std::string> lines = LogLines();
    // Stops here on a mismatch, because the loop below indexes both lists by the same position.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], Prefix() + c.lines[i]);
  }
}

TEST_F(TraceLog, EachValueTypeHasItsLineAndSecretsAreMasked) {
  UseTableDataManager();
  // Thirteen identifiers are listed but only twelve value lines are expected: the final 0 gives
  // none.
  WriteDriverConfig(
      "Log=1\r\nLOGOUT.DDMID=0x201\r\nLOGOUT.DDMID=0x202\r\nLOGOUT.DDMID=0x203\r\nLOGOUT.DDMID=0x204\r\n"
      "LOGOUT.DDMID=0x205\r\nLOGOUT.DDMID=0x206\r\nLOGOUT.DDMID=0x207\r\nLOGOUT.DDMID=0x208\r\n"
      "LOGOUT.DDMID=0x209\r\nLOGOUT.DDMID=436\r\nLOGOUT.DDMID=5159\r\nLOGOUT.DDMID=1858\r\nLOGOUT.DDMID="
      "0\r\n");
  EXPECT_TRUE(TRACE_DumpItems(TRACE_CAT_MERGE, W(u"<Items>"), settings.data(), printer.data()));
  const std::string rule(69, '-');
  const std::vector<std::string> expected = {
      "<Items>",
      rule,
      "[0x0201] = [1]",
      "[0x0202] = [-10]",
      "[0x0203] = [-2]",
      "[0x0204] = [0xab]",
      "[0x0205] = [-123]",
      "[0x0206] = [0x1234abcd]",
      "[0x0207] = [abcd]",
      "[0x0208] = [0x7f]",
      "???",
      "[0x01b4] = [***]",
      "[0x1427] = [***]",
      "[0x0742] = [***]",
      rule,
  };
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], Prefix() + expected[i]);
  // No block at all: nothing.
  EXPECT_FALSE(TRACE_DumpItems(TRACE_CAT_MERGE, nullptr, nullptr, nullptr));
}

}  // namespace trace_test
