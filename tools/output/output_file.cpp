// Examining and writing a tool's output; see output_file.h.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tooloutput {
namespace fs = std::filesystem;
namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

// Opens a device or FIFO for writing without creating or truncating it; a
// FIFO nobody reads is refused rather than waited on forever.
int OpenInPlace(const fs::path& path, std::string* problem) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *problem = errno == ENXIO ? "is a FIFO no program reads" : "cannot be written (" + ErrnoText() + ")";
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    *problem = "cannot be written (" + ErrnoText() + ")";
    close(fd);
    return -1;
  }
  return fd;
}

// Writes all of `size` bytes (read) at `data` to `fd`.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

fs::path TemporaryBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".partial-" + std::to_string(getpid()));
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ExamineOutput(const std::string& name, const std::vector<std::string>& inputs,
                          OutputTarget* target) {
  *target = OutputTarget{};
  std::error_code error;
  if (name.empty()) return "names no file";
  fs::path path = fs::absolute(name, error);
  if (error || !path.has_filename() || path.filename() == "." || path.filename() == "..")
    return "names no file";
  // A symbolic link is followed: what it points at is the output.
  if (fs::is_symlink(fs::symlink_status(path, error))) {
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (!error) path = resolved;
  }
  for (const std::string& input : inputs)
    if (!input.empty() && SameFile(path, input)) return "is the input file " + input;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    target->path = path;
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      if (access(path.c_str(), W_OK) != 0) return "cannot be written (" + ErrnoText() + ")";
      target->kind = OutputKind::kInPlace;
      return std::string();
    }
    if (!S_ISREG(st.st_mode)) return "is not a regular file, a character device or a FIFO";
    // A file its owner made read-only is not replaced behind their back.
    if (access(path.c_str(), W_OK) != 0) return "cannot be written (" + ErrnoText() + ")";
    target->kind = OutputKind::kRegular;
  } else if (errno != ENOENT) {
    return "cannot be examined (" + ErrnoText() + ")";
  }
  target->path = path;
  const fs::path folder = path.parent_path();
  if (!fs::is_directory(folder, error)) return "the folder " + folder.string() + " does not exist";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + folder.string() + " is not writable (" + ErrnoText() + ")";
  // The permission bits do not tell everything (a read-only or full file
  // system, a folder of /proc, a quota): a file is made beside the output
  // and removed again, so the output's own failure is known before the work.
  const fs::path probe = TemporaryBeside(path);
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot be written (" + ErrnoText() + ")";
  close(fd);
  unlink(probe.c_str());
  // A file system with no block left takes no output (one that counts no
  // blocks at all says nothing).
  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) == 0 && space.f_blocks > 0 &&
      (geteuid() == 0 ? space.f_bfree : space.f_bavail) == 0) {
    errno = ENOSPC;
    return "cannot be written (" + ErrnoText() + ")";
  }
  return std::string();
}

std::string WriteOutput(const OutputTarget& target, const std::string& bytes) {
  if (target.kind == OutputKind::kInPlace) {
    std::string problem;
    const int fd = OpenInPlace(target.path, &problem);
    if (fd < 0) return problem;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const int saved = errno;
    if (close(fd) != 0 || !written) {
      errno = written ? errno : saved;
      return "cannot be written (" + ErrnoText() + ")";
    }
    return std::string();
  }
  const fs::path temporary = TemporaryBeside(target.path);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot be written (" + ErrnoText() + ")";
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  const int saved = errno;
  if (close(fd) != 0 || !written) {
    errno = written ? errno : saved;
    const std::string problem = "cannot be written (" + ErrnoText() + ")";
    RemoveRegularFile(temporary);
    return problem;
  }
  return PlaceOutput(temporary, target);
}

std::string PlaceOutput(const fs::path& finished, const OutputTarget& target) {
  std::error_code error;
  if (target.kind != OutputKind::kInPlace) {
    fs::rename(finished, target.path, error);
    if (error) {
      RemoveRegularFile(finished);
      return "cannot be written (" + error.message() + ")";
    }
    return std::string();
  }
  std::string problem;
  const int in = open(finished.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    problem = "cannot be written (" + ErrnoText() + ")";
  } else {
    const int out = OpenInPlace(target.path, &problem);
    if (out >= 0) {
      char buffer[1 << 16];
      for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<std::size_t>(n)))) {
          problem = "cannot be written (" + ErrnoText() + ")";
          break;
        }
        if (n == 0) break;
      }
      if (close(out) != 0 && problem.empty()) problem = "cannot be written (" + ErrnoText() + ")";
    }
    close(in);
  }
  RemoveRegularFile(finished);
  return problem;
}

void RemoveRegularFile(const fs::path& path) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) unlink(path.c_str());
}

}  // namespace tooloutput
