// What every log object shares: the layout of one log line and the answer to
// query_interface.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

#include "log/pmc_log.h"

namespace pmc_log {

// Longest line in characters; the line buffer holds one more for the zero byte.
constexpr std::size_t kMaxLine = 1024;

// Where and when a line is written; taken once per line.
struct LineStamp {
  SYSTEMTIME time;
  DWORD processId;
  DWORD threadId;
};

LineStamp StampNow();

// The settings of the session that writes the line.
struct LineLayout {
  const char* sessionName;
  std::uint32_t header;
  std::uint32_t radix;
  std::uint32_t indent;
};

// Builds one line into line[kMaxLine + 1]: the header stamps selected by the
// flags, the session name, the level word, the indent and the formatted message
// (or a note when there is no format), cut at kMaxLine characters.
void FormatLine(char* line, const LineLayout& layout, const LineStamp& stamp, NPmcLogging::ELogLevel level,
                const char* format, va_list args) PMC_PRINTF_FORMAT(5, 0);

// One identifier a log object answers and the pointer it gives for it.
struct InterfaceEntry {
  const char* id;
  void* object;
};

// query_interface over a table of answers.
NPmcResult::ECode AnswerInterface(const char* id, void** out, std::initializer_list<InterfaceEntry> answers);

// Appends without throwing: false when there is no memory.
template <class T>
bool TryAppend(std::vector<T*>& items, T* item) {
  try {
    items.push_back(item);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace pmc_log
