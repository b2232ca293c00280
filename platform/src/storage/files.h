// File objects of the layer: a Linux descriptor with the Windows access and
// share modes it was opened with. The share table (one per process) refuses an
// open or a delete that an earlier open does not share, as Windows does.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "../kernel_objects.h"
#include "text.h"

namespace platform::storage {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::string linuxPath, DWORD access, bool deleteOnClose, dev_t dev, ino_t ino);
  ~FileObject() override;
  const char* Kind() const override { return "file"; }

  int fd() const { return fd_; }
  const std::string& linuxPath() const { return linuxPath_; }
  bool CanRead() const;
  bool CanWrite() const;

 private:
  int fd_;
  std::string linuxPath_;
  DWORD access_;
  bool deleteOnClose_;
  dev_t dev_;
  ino_t ino_;
};

// Converts a Unix time in seconds and nanoseconds into a FILETIME.
FILETIME ToFileTime(std::int64_t seconds, std::int64_t nanoseconds);

// What a name in the file system is, as Windows' attributes tell it: `st` is
// the object the name leads to (the link's own data for a dangling link). A
// symbolic link carries FILE_ATTRIBUTE_REPARSE_POINT beside what its target
// is; a FIFO, socket or device carries FILE_ATTRIBUTE_DEVICE, never
// FILE_ATTRIBUTE_ARCHIVE. False, with errno, when the name does not exist.
bool StatAttributes(const std::string& linuxPath, struct stat* st, DWORD* attributes);

}  // namespace platform::storage
