// The spool file of a job: what WritePrinter hands the spooler is appended to
// a file in the spool folder (C:\Windows\System32\spool\PRINTERS\<id>.SPL), so
// a job's bytes wait on disk rather than in memory; the ports and the test
// snapshots read them back in windows of bounded size. The file goes away
// with the last reference to it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::spooler {

class SpoolFile {
 public:
  // Makes the empty spool file of job `jobId` (the spool folder too, on first
  // need); null with the last error set when it cannot be made.
  static std::shared_ptr<SpoolFile> Create(DWORD jobId);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Appends one WritePrinter piece. On failure (last error set) the file is
  // cut back to what it held before, so nothing already spooled is lost and
  // the piece may be offered again. The caller serialises appends.
  bool Append(const BYTE* bytes, DWORD size);

  // Reads `size` bytes from `offset`, which must lie inside what was
  // appended; false with the last error set. Safe beside an append.
  bool Read(std::uint64_t offset, BYTE* out, std::size_t size) const;

  // The Linux path of the file (for tests that look at the spool folder).
  const std::string& Path() const { return path_; }

 private:
  SpoolFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  std::uint64_t size_ = 0;
};

// The most a port or a snapshot reads from a spool file at once.
inline constexpr std::size_t kSpoolReadWindow = 1 << 20;

// A job's pieces as they were written: the file and each piece's length.
struct SpooledPieces {
  std::shared_ptr<const SpoolFile> file;
  std::vector<DWORD> sizes;

  // Calls `each(bytes, size)` over every piece in order, a piece longer than
  // the read window in several calls; false (last error set) when the file
  // cannot be read or `each` answers false.
  template <typename Each>
  bool ForEachWindow(Each&& each) const;

  // The job's length: every piece together.
  std::uint64_t Size() const;
};

inline std::uint64_t SpooledPieces::Size() const {
  std::uint64_t total = 0;
  for (DWORD size : sizes) total += size;
  return total;
}

template <typename Each>
bool SpooledPieces::ForEachWindow(Each&& each) const {
  std::uint64_t offset = 0;
  std::vector<BYTE> window;
  for (DWORD size : sizes) {
    DWORD left = size;
    do {
      const std::size_t n = left < kSpoolReadWindow ? left : kSpoolReadWindow;
      window.resize(n);
      if (n > 0 && (file == nullptr || !file->Read(offset, window.data(), n))) return false;
      if (!each(window.data(), n)) return false;
      offset += n;
      left -= static_cast<DWORD>(n);
    } while (left > 0);
  }
  return true;
}

}  // namespace platform::spooler
