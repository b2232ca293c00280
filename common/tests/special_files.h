// Names that are not regular files, made on the Linux side of the drive
// mapping, for the tests of the rules that read or delete a file the settings
// name: a link to a regular file, a FIFO, a device and a folder.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace special_files {

enum class Kind { Link, Fifo, Device, Folder };

inline const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::Link:
      return "link";
    case Kind::Fifo:
      return "fifo";
    case Kind::Device:
      return "device";
    case Kind::Folder:
      return "folder";
  }
  return "?";
}

constexpr Kind kAll[] = {Kind::Link, Kind::Fifo, Kind::Device, Kind::Folder};

// Makes `path` a name of the kind. A link points at a regular file beside it
// holding `text`, so reading through the link would find text. Answers false
// with the reason when it cannot be made (a device needs the right to make
// one; tests skip that case without it).
inline bool Make(Kind kind, const std::string& path, const std::string& text, std::string* reason) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  int rc = 0;
  switch (kind) {
    case Kind::Link: {
      const std::string target = path + ".target";
      FILE* f = std::fopen(target.c_str(), "wb");
      if (f == nullptr) break;
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      rc = symlink(target.c_str(), path.c_str());
      break;
    }
    case Kind::Fifo:
      rc = mkfifo(path.c_str(), 0666);
      break;
    case Kind::Device:
      rc = mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3));  // a null device
      break;
    case Kind::Folder:
      rc = mkdir(path.c_str(), 0777);
      break;
  }
  struct stat st {};
  if (rc != 0 || lstat(path.c_str(), &st) != 0) {
    *reason = std::string("cannot make a ") + NameOf(kind) + " at " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Whether the name is still there as made (lstat, so a link counts itself).
inline bool Present(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace special_files
