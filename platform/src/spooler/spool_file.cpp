// A job's spool file in the spool folder.
#include "spool_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "../failure_injection.h"
#include "../storage/paths.h"

namespace platform::spooler {
namespace {

DWORD SpoolErrorOfErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_WRITE_FAULT;
  }
}

bool FailSpoolIo(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

std::shared_ptr<SpoolFile> SpoolFile::Create(DWORD jobId) {
  const storage::WString folder = storage::SystemDirectory() + u"\\spool\\PRINTERS";
  DWORD error = ERROR_PATH_NOT_FOUND;
  const std::optional<std::string> linuxFolder = storage::MapPath(folder.c_str(), &error);
  if (!linuxFolder) {
    SetLastError(error);
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(*linuxFolder, ec);
  char name[16];
  std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(jobId));
  std::string path = *linuxFolder + "/" + name;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(SpoolErrorOfErrno(errno));
    return nullptr;
  }
  return std::shared_ptr<SpoolFile>(new SpoolFile(fd, std::move(path)));
}

SpoolFile::~SpoolFile() {
  close(fd_);
  unlink(path_.c_str());
}

bool SpoolFile::Append(const BYTE* bytes, DWORD size) {
  // The spooler's own writes answer to their own failure plan, so a test can
  // fill the spool folder without touching the driver's file writes.
  if (platform::ShouldFail("SpoolFileWrite")) return FailSpoolIo(ERROR_DISK_FULL);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const DWORD error = n < 0 ? SpoolErrorOfErrno(errno) : ERROR_DISK_FULL;
      // Whatever part of the piece went in is taken out again. Should even
      // that fail, the bytes past size_ are never read, and the next append
      // writes over them.
      const int cut = ftruncate(fd_, static_cast<off_t>(size_));
      static_cast<void>(cut);
      return FailSpoolIo(error);
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += size;
  return true;
}

bool SpoolFile::Read(std::uint64_t offset, BYTE* out, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailSpoolIo(ERROR_READ_FAULT);
    if (n == 0) return FailSpoolIo(ERROR_HANDLE_EOF);
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform::spooler
