// Files with Windows access, share and creation semantics over Linux
// descriptors; directories, attributes, moves and copies; the free-space cap.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <platform/testing.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "../failure_injection.h"
#include "paths.h"

namespace platform::storage {
namespace {

// The many Windows access bits are reduced to these three before the share rules are applied; 0
// stands for an open that touches attributes alone.
constexpr DWORD kRead = 1;
constexpr DWORD kWrite = 2;
constexpr DWORD kDelete = 4;

struct OpenRecord {
  // Serves as an identity for ~FileObject to find its record by; it is not dereferenced and owns
  // nothing.
  const FileObject* owner;
  DWORD access;  // kRead | kWrite | kDelete
  DWORD share;   // FILE_SHARE_*
};

// Open state of one file, kept from its first open until the last FileObject on it is gone.
struct ShareEntry {
  std::vector<OpenRecord> opens;
  // Set when a delete-on-close handle goes away; the unlink waits until no opens remain.
  bool deletePending = false;
  // The name used by the latest CreateFileW, which is the one removed on a pending delete.
  std::string path;
};

struct FileTable {
  std::mutex lock;  // also makes "look, then open" one step for CreateFileW
  // Keyed by device and inode, so hard links and symbolic links to one file meet in the same
  // entry.
  std::map<std::pair<dev_t, ino_t>, ShareEntry> shares;
  bool capped = false;
  // Bytes by which files may still grow, shared by all writes through this layer; it has meaning
  // only while capped is true.
  std::uint64_t capLeft = 0;
};

FileTable& Table() {
  // Not freed, so a FileObject destroyed late in process exit still finds the table and its lock.
  static FileTable* table = new FileTable;
  return *table;
}

// Folds generic and specific rights into the three bits: GENERIC_READ | DELETE gives 1 | 4 = 5,
// GENERIC_ALL gives 7, and attribute rights alone give 0.
DWORD NormalizeAccess(DWORD access) {
  DWORD out = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) out |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) out |= kWrite;
  if (access & (GENERIC_ALL | DELETE)) out |= kDelete;
  return out;
}

// Tests both directions: the new access must be allowed by the share mode of earlier opens, and
// their access by the new share mode. If a reader shared FILE_SHARE_READ, a new writer fails on
// the earlier open's mode, while a new reader with share 0 fails on its own.
bool Conflicts(const ShareEntry& entry, DWORD access, DWORD share) {
  if (access == 0) return false;  // an attributes-only open shares with anything
  for (const OpenRecord& e : entry.opens) {
    if (e.access == 0) continue;
    if ((access & kRead) && !(e.share & FILE_SHARE_READ)) return true;
    if ((access & kWrite) && !(e.share & FILE_SHARE_WRITE)) return true;
    if ((access & kDelete) && !(e.share & FILE_SHARE_DELETE)) return true;
    if ((e.access & kRead) && !(share & FILE_SHARE_READ)) return true;
    if ((e.access & kWrite) && !(share & FILE_SHARE_WRITE)) return true;
    if ((e.access & kDelete) && !(share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

// True when an open with `access` and `share` of the file at `linuxPath` would
// clash with an open handle. Call with the table locked.
bool SharingViolation(FileTable& t, const std::string& linuxPath, DWORD access, DWORD share) {
  struct stat st {};
  // A file that cannot be found has no open handle to clash with; the caller reports the missing
  // name itself.
  if (stat(linuxPath.c_str(), &st) != 0) return false;
  auto it = t.shares.find({st.st_dev, st.st_ino});
  return it != t.shares.end() && Conflicts(it->second, access, share);
}

// ENOENT becomes ERROR_FILE_NOT_FOUND without a look at the folder; callers that must tell a
// missing folder apart use MissingError or their own test. Codes not listed end up as access
// denied.
DWORD ErrnoToError(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// Lets a function set the error and leave in one statement; the false turns into FALSE where a
// BOOL is returned.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// For "/a/b.txt" this tests "/a". A name with no slash, or one directly under the root, counts as
// having a parent.
bool ParentExists(const std::string& linuxPath) {
  const std::size_t cut = linuxPath.rfind('/');
  if (cut == std::string::npos || cut == 0) return true;
  struct stat st {};
  return stat(linuxPath.substr(0, cut).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a name that does not exist: its folder missing or just the name.
DWORD MissingError(const std::string& linuxPath) {
  return ParentExists(linuxPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Derives Windows attributes from the mode and the name: a regular file ".cfg" with mode 0444 gets
// ARCHIVE, READONLY and HIDDEN. READONLY follows the owner's write bit, the same bit
// SetFileAttributesW changes.
DWORD AttributesOf(const struct stat& st, const std::string& name) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) {
    a |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISREG(st.st_mode)) {
    a |= FILE_ATTRIBUTE_ARCHIVE;
  } else {
    a |= FILE_ATTRIBUTE_DEVICE;
  }
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// A path ending in a slash gives an empty name, which AttributesOf accepts and does not treat as
// hidden.
std::string BaseName(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Writes `n` bytes, growing the file no further than the free-space cap
// allows; answers the bytes written and whether the cap cut the write short.
bool CappedWrite(int fd, const BYTE* data, DWORD n, DWORD* written) {
  FileTable& t = Table();
  // Under a cap the lock stays held across the write, so that growth by another write here is not
  // charged to this one. Callers must therefore not hold the table lock, as std::mutex is not
  // recursive.
  std::unique_lock<std::mutex> guard(t.lock);
  DWORD allowed = n;
  std::uint64_t growthBefore = 0;
  struct stat st {};
  const off_t pos = lseek(fd, 0, SEEK_CUR);
  if (t.capped && pos >= 0 && fstat(fd, &st) == 0) {
    const std::uint64_t end = static_cast<std::uint64_t>(pos) + n;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Overwriting bytes inside the file costs nothing; a gap left by seeking past the end counts
    // as growth.
    const std::uint64_t growth = end > size ? end - size : 0;
    if (growth > t.capLeft) {
      const std::uint64_t over = growth - t.capLeft;
      // With size 100, position 90, n 50 and 25 bytes left, growth is 40, over is 15 and 35 bytes
      // are allowed, ending at 125. When over reaches n nothing may be written, and the test keeps
      // the subtraction from wrapping.
      allowed = over >= n ? 0 : static_cast<DWORD>(n - over);
    }
    // Holds the file size before the write; the growth is worked out from it afterwards.
    growthBefore = size;
  } else {
    guard.unlock();  // no cap: writes need no serialising
  }
  DWORD done = 0;
  // write may take fewer bytes than asked, so it is repeated for the rest, and a call interrupted
  // by a signal is tried again.
  while (done < allowed) {
    const ssize_t r = write(fd, data + done, allowed - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      *written = done;
      return Fail(ErrnoToError(errno));
    }
    done += static_cast<DWORD>(r);
  }
  if (t.capped && guard.owns_lock() && fstat(fd, &st) == 0) {
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Charges what the file really grew by rather than the estimate made above.
    const std::uint64_t grown = size > growthBefore ? size - growthBefore : 0;
    t.capLeft = grown > t.capLeft ? 0 : t.capLeft - grown;
  }
  *written = done;
  // A write cut short by the cap fails, though the bytes that fitted are in the file and counted
  // in the result.
  if (done < n) return Fail(ERROR_DISK_FULL);
  return true;
}

// Maps the two names of a move or copy; false (last error set) when either fails.
bool MapBoth(LPCWSTR fromName, LPCWSTR toName, std::optional<std::string>& from,
             std::optional<std::string>& to) {
  DWORD error = 0;
  from = MapPath(fromName, &error);
  // The second name is mapped only if the first succeeded, so the error reported belongs to the
  // first name that failed.
  if (from) to = MapPath(toName, &error);
  if (!from || !to) return Fail(error);
  return true;
}

// The returned pointer keeps the descriptor open for the length of the call, even if another
// thread closes the handle meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto file = LookupHandleAs<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// Call without the table lock, because CappedWrite takes it for each block.
bool CopyContents(const std::string& from, const std::string& to, bool failIfExists) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrnoToError(errno));
  struct stat st {};
  fstat(in, &st);
  // O_EXCL makes the existence test and the creation one step, so failIfExists holds even against
  // other processes. A new file takes the source's permission bits, less the umask.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                       st.st_mode & 0777);
  if (out < 0) {
    // Saved first because close may change errno.
    const int err = errno;
    close(in);
    // The shared table would turn EEXIST into ERROR_ALREADY_EXISTS; a copy reports
    // ERROR_FILE_EXISTS.
    return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrnoToError(err));
  }
  std::vector<BYTE> buf(65536);
  bool ok = true;
  for (;;) {
    const ssize_t r = read(in, buf.data(), buf.size());
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = Fail(ErrnoToError(errno));
      break;
    }
    DWORD written = 0;
    // Goes through CappedWrite so that copies use up the free-space cap like ordinary writes.
    if (!CappedWrite(out, buf.data(), static_cast<DWORD>(r), &written)) {
      ok = false;
      break;
    }
  }
  close(in);
  close(out);
  return ok;
}

}  // namespace

// Shifts the Unix epoch to 1601 and splits the count into halves: zero seconds gives
// 116444736000000000 ticks, and 150 ns adds 1, since the remainder below 100 ns is dropped.
FILETIME ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // 100-ns intervals since 1601-01-01.
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL +
                              static_cast<std::uint64_t>(nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A symbolic link is described by its target's size, times and mode plus the REPARSE_POINT flag.
// If the target is missing, the link's own data is kept and the call still succeeds. Hidden is
// judged by the link's name.
bool StatAttributes(const std::string& linuxPath, struct stat* st, DWORD* attributes) {
  if (lstat(linuxPath.c_str(), st) != 0) return false;
  const bool link = S_ISLNK(st->st_mode);
  if (link) {
    struct stat target {};
    if (stat(linuxPath.c_str(), &target) == 0) *st = target;
  }
  *attributes = AttributesOf(*st, BaseName(linuxPath)) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  return true;
}

// Takes over the descriptor, which the destructor closes. The share record is not made here:
// CreateFileW adds it while it still holds the table lock.
FileObject::FileObject(int fd, std::string linuxPath, DWORD access, bool deleteOnClose, dev_t dev, ino_t ino)
    : fd_(fd),
      linuxPath_(std::move(linuxPath)),
      access_(access),
      deleteOnClose_(deleteOnClose),
      dev_(dev),
      ino_(ino) {}

// Runs when the last owner lets go, be it a handle, a call in progress or a mapped view. It takes
// the table lock, so the last reference must not be dropped while that lock is held.
FileObject::~FileObject() {
  FileTable& t = Table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.shares.find({dev_, ino_});
    if (it != t.shares.end()) {
      ShareEntry& e = it->second;
      for (auto o = e.opens.begin(); o != e.opens.end(); ++o) {
        // One file may have several records; the owner pointer picks out the one made for this
        // object.
        if (o->owner == this) {
          e.opens.erase(o);
          break;
        }
      }
      // The wish to delete is stored in the entry, so it survives when other opens outlast this
      // handle and the last of them carries it out.
      if (deleteOnClose_) e.deletePending = true;
      if (e.opens.empty()) {
        struct stat st {};
        // The name is removed only if it still leads to this same file, which spares another file
        // put there since.
        if (e.deletePending && stat(e.path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
          unlink(e.path.c_str());
        }
        t.shares.erase(it);
      }
    }
  }
  // Closed last: while the descriptor is open the inode number cannot be reused, so no new file
  // can match the old table entry.
  close(fd_);
}

// access_ holds the Windows mask as requested, so it is reduced here. The descriptor can have
// wider rights than the handle, which makes this test the one that counts for ReadFile.
bool FileObject::CanRead() const {
  return (NormalizeAccess(access_) & kRead) != 0;
}
bool FileObject::CanWrite() const {
  return (NormalizeAccess(access_) & kWrite) != 0;
}

}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

// Checks the name, the disposition, the read-only bit and the share rules in that order, then
// opens the descriptor and records the open. A failure returns INVALID_HANDLE_VALUE, not null.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  if (platform::ShouldFail("CreateFileW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The range test relies on the five dispositions being consecutive, from CREATE_NEW = 1 to
  // TRUNCATE_EXISTING = 5.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpFileName, &error);
  if (!path) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD access = NormalizeAccess(dwDesiredAccess);
  FileTable& t = Table();
  // Held until the new open is recorded; otherwise two threads could both pass the share test and
  // then both open the file.
  std::lock_guard<std::mutex> guard(t.lock);

  struct stat st {};
  const bool exists = stat(path->c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Tested ahead of the disposition, so a missing folder gives ERROR_PATH_NOT_FOUND whatever the
  // caller asked for.
  if (!exists && !ParentExists(*path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
      }
      // Truncating changes the contents, so the caller must have asked for write access.
      if (dwCreationDisposition == TRUNCATE_EXISTING && !(access & kWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      break;
    default:
      break;
  }
  const bool deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Delete-on-close counts as delete access in the share rules: earlier opens must have allowed
  // FILE_SHARE_DELETE, and so must later ones.
  const DWORD recorded = access | (deleteOnClose ? kDelete : 0);
  if (exists) {
    // Checked by hand because Linux would not refuse in every case: root ignores the mode on open,
    // and unlink looks at the folder's permissions rather than the file's.
    if (!(st.st_mode & S_IWUSR) && (recorded & (kWrite | kDelete))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    auto it = t.shares.find({st.st_dev, st.st_ino});
    if (it != t.shares.end() && Conflicts(it->second, recorded, dwShareMode)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  int flags = O_CLOEXEC;
  if ((access & kRead) && (access & kWrite)) {
    flags |= O_RDWR;
  } else if (access & kWrite) {
    flags |= O_WRONLY;
  } else {
    // An open without data access also lands here, since Linux needs some mode; CanRead still
    // refuses reads on it.
    flags |= O_RDONLY;
  }
  // O_EXCL makes the open fail if another process creates the name after the stat above.
  if (!exists) flags |= O_CREAT | O_EXCL;
  const bool truncate =
      exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
  if (truncate) {
    // CREATE_ALWAYS may come with read access alone, and O_TRUNC together with O_RDONLY is
    // unspecified. The descriptor is widened to read and write, while CanWrite goes on refusing
    // WriteFile.
    if (!(flags & (O_WRONLY | O_RDWR))) flags = (flags & ~O_RDONLY) | O_RDWR;
    flags |= O_TRUNC;
  }
  // Matters only for a file created here. Mode 0444 does not limit this descriptor, so the creator
  // can still fill its new read-only file.
  const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Opening a FIFO waits for its other end; Windows' CreateFileW never
  // waits, so the name is opened without waiting and its reads and writes
  // then wait as usual.
  const int fd = open(path->c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    SetLastError(ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read again from the descriptor: a new file had no stat result, and the table key must name the
  // file really opened.
  fstat(fd, &st);
  auto file = std::make_shared<FileObject>(fd, *path, dwDesiredAccess | (deleteOnClose ? DELETE : 0),
                                           deleteOnClose, st.st_dev, st.st_ino);
  // Creates the entry on the first open of this file and finds the existing one on later opens.
  ShareEntry& entry = t.shares[{st.st_dev, st.st_ino}];
  entry.path = *path;
  entry.opens.push_back({file.get(), recorded, dwShareMode});
  HANDLE h = platform::InsertHandle(file);
  const bool reportExisting =
      exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  // Success also sets the error: CREATE_ALWAYS and OPEN_ALWAYS report through ERROR_ALREADY_EXISTS
  // that the file was there before.
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

// Reads until the buffer is full or the file ends. Reaching the end is success with a short count:
// asking for 100 bytes with 30 left gives TRUE and 30, and the next call gives TRUE and 0.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // Cleared before the checks, so a refused call leaves no old count behind.
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  if (platform::ShouldFail("ReadFile")) return Fail(ERROR_ACCESS_DENIED);
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (lpOverlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->CanRead()) return Fail(ERROR_ACCESS_DENIED);
  if (lpBuffer == nullptr && nNumberOfBytesToRead > 0) return Fail(ERROR_NOACCESS);
  DWORD done = 0;
  auto* out = static_cast<BYTE*>(lpBuffer);
  while (done < nNumberOfBytesToRead) {
    const ssize_t r = read(file->fd(), out + done, nNumberOfBytesToRead - done);
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error are already in the buffer, so they are reported along with the
      // failure.
      if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
      return Fail(ErrnoToError(errno));
    }
    done += static_cast<DWORD>(r);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

// Writes at the descriptor's current position through CappedWrite, which applies the free-space
// cap.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  if (platform::ShouldFail("WriteFile")) return Fail(ERROR_DISK_FULL);
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (lpOverlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  if (lpBuffer == nullptr && nNumberOfBytesToWrite > 0) return Fail(ERROR_NOACCESS);
  DWORD written = 0;
  const BOOL ok =
      CappedWrite(file->fd(), static_cast<const BYTE*>(lpBuffer), nNumberOfBytesToWrite, &written);
  // Set on failure too, because a full disk can leave part of the data written.
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = written;
  return ok;
}

// Works out the absolute target before moving, so a negative result is refused with the position
// unchanged. In a 100-byte file, FILE_END with -10 goes to 90, and with -101 fails as -1. A target
// past the end is allowed and does not grow the file by itself.
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  int whence = SEEK_SET;
  if (dwMoveMethod == FILE_CURRENT) {
    whence = SEEK_CUR;
  } else if (dwMoveMethod == FILE_END) {
    whence = SEEK_END;
  } else if (dwMoveMethod != FILE_BEGIN) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const off_t base = whence == SEEK_SET ? 0 : lseek(file->fd(), 0, whence);
  const std::int64_t target = static_cast<std::int64_t>(base) + liDistanceToMove.QuadPart;
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
  if (lseek(file->fd(), static_cast<off_t>(target), SEEK_SET) < 0) return Fail(ErrnoToError(errno));
  if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = target;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
  if (platform::ShouldFail("SetFilePointer")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_SET_FILE_POINTER;
  }
  LARGE_INTEGER distance;
  if (lpDistanceToMoveHigh != nullptr) {
    // The low half must be taken as unsigned here: high 0 with low -1 means 4294967295, whereas
    // without a high pointer the same -1 means one byte back.
    distance.QuadPart =
        static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<ULONG>(*lpDistanceToMoveHigh)) << 32) |
                              static_cast<ULONG>(lDistanceToMove));
  } else {
    distance.QuadPart = lDistanceToMove;  // sign-extended, as Windows takes it
  }
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(hFile, distance, &now, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh != nullptr) {
    *lpDistanceToMoveHigh = now.HighPart;
  } else if (now.HighPart != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // A valid low half can equal INVALID_SET_FILE_POINTER, so callers rely on a cleared last error
  // to tell success from failure.
  SetLastError(NO_ERROR);
  return now.LowPart;
}

// Cuts or extends the file to the current position. With size 100 and position 150, the 50 new
// bytes are charged to the cap; shrinking gives nothing back to it.
BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  const off_t pos = lseek(file->fd(), 0, SEEK_CUR);
  struct stat st {};
  if (pos < 0 || fstat(file->fd(), &st) != 0) return Fail(ErrnoToError(errno));
  if (pos > st.st_size) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    const std::uint64_t growth = static_cast<std::uint64_t>(pos - st.st_size);
    if (t.capped) {
      if (growth > t.capLeft) return Fail(ERROR_DISK_FULL);
      t.capLeft -= growth;
    }
  }
  if (ftruncate(file->fd(), pos) != 0) return Fail(ErrnoToError(errno));
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (lpFileSize == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st {};
  if (fstat(file->fd(), &st) != 0) return Fail(ErrnoToError(errno));
  lpFileSize->QuadPart = st.st_size;
  return TRUE;
}

// FILE_TYPE_UNKNOWN is both an answer and a failure value, so the last error is cleared once fstat
// has succeeded.
DWORD WINAPI GetFileType(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FILE_TYPE_UNKNOWN;
  struct stat st {};
  if (fstat(file->fd(), &st) != 0) {
    SetLastError(ErrnoToError(errno));
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
  // A low half of 0xFFFFFFFF is a possible size and equals INVALID_FILE_SIZE; the cleared error
  // marks it as valid.
  SetLastError(NO_ERROR);
  return size.LowPart;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  struct stat st {};
  if (fstat(file->fd(), &st) != 0) return Fail(ErrnoToError(errno));
  // The creation time reported is st_ctim, which Linux updates on each inode change, so a chmod
  // moves it too.
  if (lpCreationTime != nullptr) *lpCreationTime = ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  if (lpLastAccessTime != nullptr) *lpLastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (lpLastWriteTime != nullptr) *lpLastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  // Like other calls that concern written data, a flush needs a handle with write access.
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;  // every WriteFile already reached the descriptor
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (platform::ShouldFail("DeleteFileW")) return Fail(ERROR_ACCESS_DENIED);
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpFileName, &error);
  if (!path) return Fail(error);
  FileTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat st {};
  if (stat(path->c_str(), &st) != 0) return Fail(MissingError(*path));
  // unlink asks for write permission on the folder alone, so the file's read-only state has to be
  // enforced here.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  // Offering every share flag leaves one thing to clash: an open handle that did not allow
  // FILE_SHARE_DELETE.
  if (SharingViolation(t, *path, kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  if (unlink(path->c_str()) != 0) return Fail(ErrnoToError(errno));
  return TRUE;
}

// Tries a rename first and falls back to copy and delete between file systems. The lock covers the
// checks and the rename, so CreateFileW cannot open either name in between.
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (platform::ShouldFail("MoveFileExW")) return Fail(ERROR_ACCESS_DENIED);
  std::optional<std::string> from, to;
  if (!MapBoth(lpExistingFileName, lpNewFileName, from, to)) return FALSE;
  FileTable& t = Table();
  std::unique_lock<std::mutex> guard(t.lock);
  struct stat st {};
  if (stat(from->c_str(), &st) != 0) return Fail(MissingError(*from));
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Moving takes the old name away, so it is held to the same share rule as deleting.
  if (SharingViolation(t, *from, kDelete, all)) return Fail(ERROR_SHARING_VIOLATION);
  struct stat target {};
  // A target that is the same file as the source, by device and inode, does not count as being in
  // the way.
  if (stat(to->c_str(), &target) == 0 && !(st.st_dev == target.st_dev && st.st_ino == target.st_ino)) {
    // A folder is not replaced, even with MOVEFILE_REPLACE_EXISTING.
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode)) return Fail(ERROR_ALREADY_EXISTS);
    if (SharingViolation(t, *to, kDelete, all)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (!ParentExists(*to)) return Fail(ERROR_PATH_NOT_FOUND);
  if (rename(from->c_str(), to->c_str()) == 0) return TRUE;
  if (errno != EXDEV) return Fail(ErrnoToError(errno));
  // The fallback copies a single file's contents, so a folder cannot be moved to another file
  // system.
  if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
  guard.unlock();  // the copy takes the lock for the free-space cap
  if (!CopyContents(*from, *to, false)) return FALSE;
  // Reached only after a complete copy, so a failed one leaves the source in place.
  unlink(from->c_str());
  return TRUE;
}

// Without MOVEFILE_REPLACE_EXISTING, a different file already at the new name makes the move fail.
BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (platform::ShouldFail("CopyFileW")) return Fail(ERROR_ACCESS_DENIED);
  std::optional<std::string> from, to;
  if (!MapBoth(lpExistingFileName, lpNewFileName, from, to)) return FALSE;
  FileTable& t = Table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    struct stat st {};
    if (stat(from->c_str(), &st) != 0) return Fail(MissingError(*from));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // FILE_SHARE_DELETE is left out, so a source held open with delete access clashes, while
    // readers and writers that share reading do not.
    if (SharingViolation(t, *from, kRead, FILE_SHARE_READ | FILE_SHARE_WRITE))
      return Fail(ERROR_SHARING_VIOLATION);
    // Share 0 means that any open handle with read, write or delete access to the target blocks
    // the copy. A target that does not exist passes.
    if (SharingViolation(t, *to, kWrite, 0)) return Fail(ERROR_SHARING_VIOLATION);
    if (!ParentExists(*to)) return Fail(ERROR_PATH_NOT_FOUND);
  }
  // bFailIfExists is left to O_EXCL inside CopyContents instead of being tested under the lock.
  return CopyContents(*from, *to, bFailIfExists != FALSE);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (platform::ShouldFail("CreateDirectoryW")) return Fail(ERROR_ACCESS_DENIED);
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpPathName, &error);
  if (!path) return Fail(error);
  if (mkdir(path->c_str(), 0777) == 0) return TRUE;
  // For mkdir ENOENT means a missing parent, so the general table's ERROR_FILE_NOT_FOUND would
  // mislead.
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(ErrnoToError(errno));
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  if (platform::ShouldFail("RemoveDirectoryW")) return Fail(ERROR_ACCESS_DENIED);
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpPathName, &error);
  if (!path) return Fail(error);
  struct stat st {};
  if (stat(path->c_str(), &st) != 0) return Fail(MissingError(*path));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // POSIX lets rmdir report a non-empty folder as EEXIST or ENOTEMPTY; both must come out as
  // ERROR_DIR_NOT_EMPTY.
  if (rmdir(path->c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToError(errno));
  return TRUE;
}

// A link whose target is gone still has attributes, since StatAttributes falls back to the link
// itself.
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpFileName, &error);
  if (!path) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st {};
  DWORD attributes = 0;
  if (!StatAttributes(*path, &st, &attributes)) {
    SetLastError(MissingError(*path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

// Makes no short names: once the path is known to exist, the text passed in is given back as its
// own short form.
DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  if (lpszLongPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpszLongPath, &error);
  if (!path) {
    SetLastError(error);
    return 0;
  }
  struct stat st {};
  if (stat(path->c_str(), &st) != 0) {
    SetLastError(MissingError(*path));
    return 0;
  }
  // Copied first: the two buffers may be one.
  const WString longPath(lpszLongPath);
  // A null buffer is passed on with size 0, whatever cchBuffer says.
  return CopyOutPath(longPath, lpszShortPath, lpszShortPath == nullptr ? 0 : cchBuffer);
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || lpFileInformation == nullptr)
    return Fail(ERROR_INVALID_PARAMETER);
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpFileName, &error);
  if (!path) return Fail(error);
  struct stat st {};
  DWORD attributes = 0;
  if (!StatAttributes(*path, &st, &attributes)) return Fail(MissingError(*path));
  auto* info = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  info->dwFileAttributes = attributes;
  info->ftCreationTime = ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  info->ftLastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  info->ftLastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  // A folder reports size 0 rather than the st_size Linux gives it. The size is then split: 5 GiB,
  // 0x140000000, becomes high 1 and low 0x40000000.
  const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

// Of the attributes only READONLY has an effect; the others are accepted and ignored.
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  DWORD error = 0;
  std::optional<std::string> path = MapPath(lpFileName, &error);
  if (!path) return Fail(error);
  struct stat st {};
  if (stat(path->c_str(), &st) != 0) return Fail(MissingError(*path));
  mode_t mode = st.st_mode & 07777;
  if (dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(0222);
  } else {
    // Gives back the owner's write bit alone: 0666 made read-only is 0444, and clearing the flag
    // yields 0644.
    mode |= S_IWUSR;
  }
  if (chmod(path->c_str(), mode) != 0) return Fail(ErrnoToError(errno));
  return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  if (platform::ShouldFail("GetDiskFreeSpaceExW")) return Fail(ERROR_NOT_READY);
  DWORD error = 0;
  // A null name asks about the disk of the current directory.
  const WString dir = lpDirectoryName != nullptr ? WString(lpDirectoryName) : CurrentDirectory();
  std::optional<std::string> path = MapPath(dir.c_str(), &error);
  if (!path) return Fail(error);
  struct statvfs vfs {};
  if (statvfs(path->c_str(), &vfs) != 0) return Fail(MissingError(*path));
  // Block counts are in units of f_frsize; f_bavail leaves out blocks reserved for privileged
  // users.
  std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  std::uint64_t avail = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  {
    FileTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The cap can lower the free space but not raise it: with 1000 bytes left under the cap, 1000
    // is reported however empty the disk is. The total stays as it is.
    if (t.capped && t.capLeft < avail) avail = t.capLeft;
  }
  if (lpFreeBytesAvailableToCaller != nullptr) lpFreeBytesAvailableToCaller->QuadPart = avail;
  if (lpTotalNumberOfBytes != nullptr) lpTotalNumberOfBytes->QuadPart = total;
  if (lpTotalNumberOfFreeBytes != nullptr) lpTotalNumberOfFreeBytes->QuadPart = avail;
  return TRUE;
}

}  // extern "C"

namespace platform::testing {

// Counts growth from now on, so data already on disk uses none of it. A second call replaces what
// was left, and a cap of 0 still allows overwriting in place.
void SetFreeSpaceCap(std::uint64_t bytes) {
  auto& t = platform::storage::Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.capped = true;
  t.capLeft = bytes;
}

// After this, writes run without holding the table lock and GetDiskFreeSpaceExW shows the real
// free space.
void ClearFreeSpaceCap() {
  auto& t = platform::storage::Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.capped = false;
  t.capLeft = 0;
}

}  // namespace platform::testing
