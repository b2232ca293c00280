// Where the stored page-description body of a saved job lies: behind the
// header's language line, up to the last universal exit of the file's tail.
#include <cstring>

#include "saved_job/saved_job.h"

namespace {

constexpr char kPlLine[] = "@PL>";
constexpr char kLanguageLine[] = "@PJL ENTER LANGUAGE=";
constexpr char kJobInfoEnd[] = "@PJL COMMENT ZQJOBINFO END";
constexpr char kExitTail[] = "%-12345X";  // behind ESC
constexpr BYTE kEsc = 0x1B;
constexpr DWORD kHeadBytes = sizeof kLanguageLine - 1;

// Reads the file forward in small blocks, one byte at a time to the caller.
class ForwardReader {
 public:
  explicit ForwardReader(HANDLE hFile) : file_(hFile) {}
  // False at the end of the file or when a read fails.
  bool Next(BYTE* pb) {
    if (at_ == have_) {
      DWORD read = 0;
      if (!ReadFile(file_, buffer_, sizeof buffer_, &read, nullptr) || read == 0) return false;
      have_ = read;
      at_ = 0;
    }
    *pb = buffer_[at_++];
    ++position_;
    return true;
  }
  DWORD Position() const { return position_; }

 private:
  HANDLE file_;
  BYTE buffer_[512] = {};
  DWORD have_ = 0;
  DWORD at_ = 0;
  DWORD position_ = 0;
};

bool StartsWith(const BYTE* pBytes, DWORD cb, const char* pszPrefix) {
  const size_t length = std::strlen(pszPrefix);
  return cb >= length && std::memcmp(pBytes, pszPrefix, length) == 0;
}

// The kind of the first header-end line and the offset behind it; 0 when the
// file ends first or a line runs over the bound without a line end.
DWORD FindHeaderEnd(HANDLE hFile, DWORD* pdwBodyStart) {
  ForwardReader reader(hFile);
  for (;;) {
    BYTE head[kHeadBytes];
    DWORD length = 0;
    bool ended = false;
    BYTE b = 0;
    while (length < DOCEV_SAVED_LINE_MAX) {
      if (!reader.Next(&b)) return 0;
      if (b == '\n') {
        ended = true;
        break;
      }
      if (length < kHeadBytes) head[length] = b;
      ++length;
    }
    // A line of the whole bound must end right there, with LF or CR LF.
    if (!ended) {
      if (!reader.Next(&b)) return 0;
      if (b == '\r' && !reader.Next(&b)) return 0;
      if (b != '\n') return 0;
    }
    const DWORD seen = length < kHeadBytes ? length : kHeadBytes;
    DWORD kind = 0;
    if (StartsWith(head, seen, kPlLine)) kind = DOCEV_SAVED_KIND_PL;
    else if (StartsWith(head, seen, kLanguageLine)) kind = DOCEV_SAVED_KIND_LANGUAGE;
    if (kind != 0) {
      *pdwBodyStart = reader.Position();
      return kind;
    }
  }
}

}  // namespace

INT DOCEV_FindSavedJobBody(HANDLE hFile, DWORD* pcbFile, DWORD* pdwBodyStart, DWORD* pdwBodyEnd, DWORD* pdwKind) {
  if (pcbFile == nullptr || pdwBodyStart == nullptr || pdwBodyEnd == nullptr || pdwKind == nullptr) return 0;
  *pcbFile = *pdwBodyStart = *pdwBodyEnd = *pdwKind = 0;
  if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) return 0;
  if (SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
  DWORD bodyStart = 0;
  DWORD kind = FindHeaderEnd(hFile, &bodyStart);
  if (kind == 0) return 0;

  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(hFile, &sizeHigh);
  if (size == INVALID_FILE_SIZE || sizeHigh != 0) return 0;
  // The tail: the last bytes of the file, searched from its end.
  const DWORD tailSize = size < DOCEV_SAVED_TAIL_MAX ? size : DOCEV_SAVED_TAIL_MAX;
  const DWORD tailStart = size - tailSize;
  BYTE tail[DOCEV_SAVED_TAIL_MAX];
  DWORD read = 0;
  if (SetFilePointer(hFile, static_cast<LONG>(tailStart), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(hFile, tail, tailSize, &read, nullptr) || read != tailSize)
    return 0;
  bool jobInfo = false;
  for (DWORD i = tailSize; i-- > 0;) {
    const BYTE b = tail[i];
    if (b == 0) return 0;
    if (b == '\n' && StartsWith(tail + i + 1, tailSize - i - 1, kJobInfoEnd)) jobInfo = true;
    if (b != kEsc || !StartsWith(tail + i + 1, tailSize - i - 1, kExitTail)) continue;
    // The last exit must close a body: one before the body start (the
    // header's own exit) leaves no body to copy.
    const DWORD bodyEnd = tailStart + i;
    if (bodyEnd <= bodyStart) return 0;
    *pcbFile = size;
    *pdwBodyStart = bodyStart;
    *pdwBodyEnd = bodyEnd;
    *pdwKind = jobInfo ? DOCEV_SAVED_KIND_JOB_INFO : kind;
    return 1;
  }
  return 0;
}
