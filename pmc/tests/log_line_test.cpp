// The layout of one log line, with the clock and the ids fixed.
#include <gtest/gtest.h>

#include <string>

#include "log/pmc_log_line.h"

namespace {

// Checks the text that FormatLine builds from a layout (name, header bits, radix, indent), a
// stamp, a level and a printf-style message. FixedStamp supplies constant time and ids, and Line
// turns its variable arguments into the va_list FormatLine takes, so whole lines can be compared.
// Header fields that are switched off are filled with blanks, which keeps the message at column 70
// for a level with a word and no indent.
pmc_log::LineStamp FixedStamp() {
  pmc_log::LineStamp stamp{};
  stamp.time.wYear = 2024;
  stamp.time.wMonth = 3;
  stamp.time.wDay = 5;
  stamp.time.wHour = 7;
  stamp.time.wMinute = 8;
  stamp.time.wSecond = 9;
  stamp.time.wMilliseconds = 10;
  stamp.processId = 1234;
  stamp.threadId = 42;
  return stamp;
}

std::string Line(const pmc_log::LineLayout& layout, NPmcLogging::ELogLevel level, const char* format, ...) {
  // One char beyond kMaxLine holds the terminating zero.
  char line[pmc_log::kMaxLine + 1];
  va_list args;
  va_start(args, format);
  pmc_log::FormatLine(line, layout, FixedStamp(), level, format, args);
  va_end(args);
  return line;
}

TEST(PmcLogLine, WholeLines) {
  // Header bits: 1 prints the time, 2 the process id, 4 the thread id. Radix 16 turns 1234 into
  // 000004D2. Names are padded or cut to 16 characters, and an indent of 2 puts 8 blanks before
  // the message.
  const struct {
    pmc_log::LineLayout layout;
    NPmcLogging::ELogLevel level;
    const char* expected;
  } cases[] = {
      {{"socket", 7, 10, 0},
       NPmcLogging::kLogDebug,
       "2024/03/05 07:08:09:010,     1234,       42, socket          , Debug, text 5"},
      {{"socket", 7, 16, 0},
       NPmcLogging::kLogError,
       "2024/03/05 07:08:09:010, 000004D2, 0000002A, socket          , Error, text 5"},
      {{"snmp", 0, 10, 0},
       NPmcLogging::kLogWarn,
       "                       ,         ,         , snmp            , Warn , text 5"},
      {{"PSW", 2, 16, 0},
       NPmcLogging::kLogInfo,
       "                       , 000004D2,         , PSW             , Info , text 5"},
      {{"a-name-longer-than-sixteen", 4, 10, 0},
       NPmcLogging::kLogTrace,
       "                       ,         ,       42, a-name-longer-th, Trace, text 5"},
      {{"x", 1, 10, 2},
       NPmcLogging::kLogAll,
       "2024/03/05 07:08:09:010,         ,         , x               , All  ,         text 5"},
      // A level that is not one bit has no level word.
      {{"x", 0, 10, 0},
       static_cast<NPmcLogging::ELogLevel>(3),
       "                       ,         ,         , x               , text 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.layout, c.level, "text %d", 5), c.expected);
}

TEST(PmcLogLine, WithoutAFormatANoteIsWritten) {
  EXPECT_EQ(Line({"x", 0, 10, 0}, NPmcLogging::kLogError, nullptr),
            "                       ,         ,         , x               , Error, "
            "(client was about to output null message...)");
}

TEST(PmcLogLine, LongLinesAreCutAt1024Characters) {
  const std::string message(2000, 'm');
  const std::string line = Line({"x", 7, 10, 0}, NPmcLogging::kLogDebug, "%s", message.c_str());
  // The columns before the message take 70 characters, so 954 of the 2000 m's remain.
  ASSERT_EQ(line.size(), 1024u);
  EXPECT_EQ(line.substr(0, 71), "2024/03/05 07:08:09:010,     1234,       42, x               , Debug, m");
  EXPECT_EQ(line.back(), 'm');
  // An indent that alone fills the line leaves no room for the message.
  const std::string indented = Line({"x", 7, 10, 0xFFFFFFFFu}, NPmcLogging::kLogDebug, "%s", "never");
  ASSERT_EQ(indented.size(), 1024u);
  EXPECT_EQ(indented.find("never"), std::string::npos);
  EXPECT_EQ(indented.back(), ' ');
  // 238 * 4 = 952 blanks after the first 70 characters leave two for the note.
  const std::string note = Line({"x", 7, 10, 238}, NPmcLogging::kLogDebug, nullptr);
  EXPECT_EQ(note.size(), 1024u);
  EXPECT_EQ(note.substr(1024 - 2), "(c");
}

}  // namespace
