// The layout of a log line and the interface answers shared by all log objects.
#include "log/pmc_log_line.h"

#include <cstdio>
#include <cstring>

namespace pmc_log {
namespace {

// Builds the text of one log line and answers interface queries from a table. FormatLine lays out
// fixed-width columns through Put and PutId, which share one write position, then appends the
// indent and the message. A column that is switched off is filled with blanks, so the messages of
// all sessions start at the same place.
constexpr char kNullMessage[] = "(client was about to output null message...)";

// Each word is seven characters wide, so the level column keeps its width; a value outside the
// enum adds nothing.
const char* LevelWord(NPmcLogging::ELogLevel level) {
  switch (level) {
    case NPmcLogging::kLogError:
      return "Error, ";
    case NPmcLogging::kLogWarn:
      return "Warn , ";
    case NPmcLogging::kLogInfo:
      return "Info , ";
    case NPmcLogging::kLogDebug:
      return "Debug, ";
    case NPmcLogging::kLogTrace:
      return "Trace, ";
    case NPmcLogging::kLogAll:
      return "All  , ";
  }
  return "";
}

// Appends printf output at *pos, never past kMaxLine characters.
void Put(char* line, std::size_t* pos, const char* format, ...) PMC_PRINTF_FORMAT(3, 4);
void Put(char* line, std::size_t* pos, const char* format, ...) {
  if (*pos >= kMaxLine) return;
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(line + *pos, kMaxLine + 1 - *pos, format, args);
  va_end(args);
  if (written <= 0) return;
  // vsnprintf returns the length it wanted, not what it stored. At position 1020 a ten-character
  // text returns 10, but room is 4, so the position stops at 1024, on the zero byte.
  const std::size_t room = kMaxLine - *pos;
  *pos += static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room;
}

// All three forms take ten characters. Id 4660 gives "00001234, " in radix 16 and "    4660, " in
// any other radix.
void PutId(char* line, std::size_t* pos, bool wanted, std::uint32_t radix, DWORD id) {
  if (!wanted) {
    Put(line, pos, "%8s, ", "");
  } else if (radix == 16) {
    Put(line, pos, "%08X, ", static_cast<unsigned>(id));
  } else {
    Put(line, pos, "%8d, ", static_cast<int>(id));
  }
}

}  // namespace

LineStamp StampNow() {
  LineStamp stamp;
  GetLocalTime(&stamp.time);
  stamp.processId = GetCurrentProcessId();
  stamp.threadId = GetCurrentThreadId();
  return stamp;
}

void FormatLine(char* line, const LineLayout& layout, const LineStamp& stamp, NPmcLogging::ELogLevel level,
                const char* format, va_list args) {
  std::size_t pos = 0;
  line[0] = 0;
  if ((layout.header & NPmcLogging::kHeaderTime) != 0) {
    const SYSTEMTIME& t = stamp.time;
    Put(line, &pos, "%04d/%02d/%02d %02d:%02d:%02d:%03d, ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
        t.wSecond, t.wMilliseconds);
  } else {
    Put(line, &pos, "%23s, ", "");
  }
  PutId(line, &pos, (layout.header & NPmcLogging::kHeaderProcess) != 0, layout.radix, stamp.processId);
  PutId(line, &pos, (layout.header & NPmcLogging::kHeaderThread) != 0, layout.radix, stamp.threadId);
  Put(line, &pos, "%-16.16s, %s", layout.sessionName != nullptr ? layout.sessionName : "", LevelWord(level));

  // Four spaces per indent step, as many as fit.
  const std::uint64_t room = kMaxLine - pos;
  // Multiplied in 64 bits, because an indent of 0x40000000 times 4 would wrap to 0 in 32 bits.
  const std::uint64_t wanted = static_cast<std::uint64_t>(layout.indent) * 4;
  const std::size_t spaces = static_cast<std::size_t>(wanted < room ? wanted : room);
  std::memset(line + pos, ' ', spaces);
  pos += spaces;
  line[pos] = 0;

  // A huge indent can fill the line. After the usual 70 header characters 954 remain, so indent
  // 300 (1200 spaces) leaves no place for a message.
  if (pos >= kMaxLine) return;
  if (format != nullptr) {
    std::vsnprintf(line + pos, kMaxLine + 1 - pos, format, args);
  } else {
    Put(line, &pos, "%s", kNullMessage);
  }
}

NPmcResult::ECode AnswerInterface(const char* id, void** out, std::initializer_list<InterfaceEntry> answers) {
  if (id == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  for (const InterfaceEntry& answer : answers) {
    if (std::strcmp(id, answer.id) == 0) {
      *out = answer.object;
      return NPmcResult::kSuccess;
    }
  }
  *out = nullptr;
  return NPmcResult::kNoInterface;
}

}  // namespace pmc_log
