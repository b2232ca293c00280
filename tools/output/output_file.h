// Where a tool's output goes, and writing it there without harming what the
// name already holds: a regular file is replaced only by a finished output
// (written beside it, then renamed), a character device or a FIFO with a
// reader is written in place and never replaced or removed, and anything
// else (a folder, a block device, a socket, one of the inputs under any
// name) is refused before the tool does its work.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tooloutput {

enum class OutputKind {
  kNewFile,  // nothing has the name yet
  kRegular,  // a regular file, replaced by rename
  kInPlace,  // a character device or a FIFO, written through
};

struct OutputTarget {
  std::filesystem::path path;  // the name given, with symbolic links followed
  OutputKind kind = OutputKind::kNewFile;
};

// True when two names are one file: the same device and inode, so a hard
// link, a symbolic link or another spelling of the path all count.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Looks at the output `name` (read) before anything is written: fills
// `target` (written) and answers "" when the output can go there, else the
// problem in a few words ("is a folder", "is the input file x", "the folder
// f does not exist", "the folder f is not writable", "cannot be written
// (the system's reason)", ...). A new or regular output is tried: a file is
// made beside it and removed, and a read-only file or a full file system is
// refused. `inputs` are the files the tool reads; the output may be none of
// them.
std::string ExamineOutput(const std::string& name, const std::vector<std::string>& inputs,
                          OutputTarget* target);

// Writes `bytes` (read) to a target examined before: a new or regular file
// through a temporary file beside it and a rename, a device or FIFO in
// place. Answers "" or the problem; a failure leaves a regular target as
// it was and never removes a device or FIFO.
std::string WriteOutput(const OutputTarget& target, const std::string& bytes);

// Moves a finished file (`finished`, in the target's folder) onto the
// target: renamed over a new or regular file, copied into a device or FIFO
// and then removed. Answers "" or the problem.
std::string PlaceOutput(const std::filesystem::path& finished, const OutputTarget& target);

// Removes a file only when it is a regular file (or a symbolic link), so a
// stale output is cleared without touching a device, FIFO or folder.
void RemoveRegularFile(const std::filesystem::path& path);

}  // namespace tooloutput
