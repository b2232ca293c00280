// Random files through the search for a saved job's body: short files, files
// without a line feed, over-long lines, zero bytes and universal exits
// anywhere. The search must answer 1 or 0, read nothing outside the file (the
// layer's file reads are bounded by the file, ASan watches the buffers), and
// whenever it answers 1 give a body that starts behind a header line and ends
// behind its start at an exit inside the file.
#include <windows.h>

#include <platform/testing.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "saved_job/saved_job.h"

namespace {

namespace pt = platform::testing;

constexpr WCHAR kPath[] = TEXT("C:\\saved.prn");

void Prepare() {
  static const bool ready = [] {
    pt::ResetFileSystem();
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000) return 0;
  Prepare();
  HANDLE out = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  if (size > 0 && (!WriteFile(out, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
    std::abort();
  CloseHandle(out);

  HANDLE file = CreateFileW(kPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD cbFile = 7, start = 7, end = 7, kind = 7;
  const INT found = DOCEV_FindSavedJobBody(file, &cbFile, &start, &end, &kind);
  CloseHandle(file);
  if (found == 0) {
    if (cbFile != 0 || start != 0 || end != 0 || kind != 0) std::abort();
    return 0;
  }
  if (found != 1) std::abort();
  // The body lies behind a header line (which ends with a line feed) and
  // ends at an exit in the file's tail.
  if (cbFile != size || start == 0 || start > end || end == start || end + 9 > size) std::abort();
  if (data[start - 1] != '\n' || data[end] != 0x1B || std::memcmp(data + end + 1, "%-12345X", 8) != 0) std::abort();
  if (size - end > DOCEV_SAVED_TAIL_MAX) std::abort();
  if (kind < DOCEV_SAVED_KIND_PL || kind > DOCEV_SAVED_KIND_JOB_INFO) std::abort();
  return 0;
}
