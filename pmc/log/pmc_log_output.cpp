// The log outputs and their factories.
#include "log/pmc_log_output.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "log/pmc_log_line.h"

namespace {

// Writes finished log lines to the console or to a size-limited file, with silent fallbacks when a
// real output cannot be made. The factories hand out outputs by kind and return a fallback rather
// than null. A file output gets its path through set_file_name, opens the file at the next write,
// and moves it to the backup when a line would pass the limit. Its path, handle and size are
// guarded by its own lock, which the methods ending in _locked expect to be held.
constexpr char kStdoutKind[] = "stdout";
constexpr char kFileKind[] = "file";
constexpr char kNullStandard[] = "null_standard";
constexpr char kNullFile[] = "null_file";

// The path in the ANSI code page as a wide string; false when it does not convert.
bool ToWide(const char* text, std::basic_string<WCHAR>* out) {
  // With length -1 the count includes the terminator: "a.log" gives 6, the string is filled with 6
  // characters and then cut to 5. An empty text converts to an empty string and still counts as
  // success.
  const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (count <= 0) return false;
  try {
    out->assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out->data(), count) != count) return false;
  out->resize(static_cast<std::size_t>(count) - 1);  // without the terminator
  return true;
}

// Whether a copy of text was made: an empty copy of a non-empty text found no memory.
bool Copied(const CPmcString& copy, const char* text) {
  return !copy.empty() || text == nullptr || text[0] == 0;
}

// The identifiers a console output answers, and those of a file output.
NPmcResult::ECode AnswerOutput(IPmcLogOutput* output, const char* id, void** out) {
  return pmc_log::AnswerInterface(
      id, out,
      {{NPmcLogIds::kLogOutput, output}, {NPmcLogIds::kLogObject, static_cast<IPmcLogObject*>(output)}});
}

NPmcResult::ECode AnswerFileOutput(IPmcFileLogOutput* file, const char* id, void** out) {
  // Each table entry is converted to its own interface type before it becomes void*, because a
  // void* cannot be adjusted to another base afterwards.
  IPmcLogOutput* output = file;
  return pmc_log::AnswerInterface(id, out,
                                  {{NPmcLogIds::kFileLogOutput, file},
                                   {NPmcLogIds::kLogOutput, output},
                                   {NPmcLogIds::kLogObject, static_cast<IPmcLogObject*>(output)}});
}

}  // namespace

// ---- console ----

CPmcStdoutLogOutput* CPmcStdoutLogOutput::create(const char* target) {
  CPmcStdoutLogOutput* output = new (std::nothrow) CPmcStdoutLogOutput(target);
  // The object may exist while the copy of its target failed; it is dropped then, since the
  // manager finds outputs by target.
  if (output != nullptr && !Copied(output->m_target, target)) {
    delete output;
    return nullptr;
  }
  return output;
}

NPmcResult::ECode CPmcStdoutLogOutput::query_interface(const char* id, void** out) {
  return AnswerOutput(this, id, out);
}

NPmcResult::ECode CPmcStdoutLogOutput::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}
NPmcResult::ECode CPmcStdoutLogOutput::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}
// The destructor is private, so this is how an owner frees the output; it must have come from
// create.
void CPmcStdoutLogOutput::destroy() {
  delete this;
}
const char* CPmcStdoutLogOutput::get_name() {
  return kStdoutKind;
}
const char* CPmcStdoutLogOutput::get_target() {
  return m_target.c_str();
}

NPmcResult::ECode CPmcStdoutLogOutput::write(const char* line) {
  if (line == nullptr) return NPmcResult::kInvalidArgument;
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  // Flushed after each line, so the text does not wait in the stdio buffer if the process ends
  // abruptly.
  std::fflush(stdout);
  return NPmcResult::kSuccess;
}

// ---- file ----

CPmcFileLogOutput* CPmcFileLogOutput::create(const char* target) {
  CPmcFileLogOutput* output = new (std::nothrow) CPmcFileLogOutput(target);
  if (output != nullptr && !Copied(output->m_target, target)) {
    delete output;
    return nullptr;
  }
  return output;
}

// Starts closed and without a path. m_size has a meaning only while the file is open, and
// open_locked sets it.
CPmcFileLogOutput::CPmcFileLogOutput(const char* target)
    : m_target(target), m_file(INVALID_HANDLE_VALUE), m_maxSize(kDefaultMaxSize), m_size(0) {}

// The lock is not taken here, so no other thread may still be using the output.
CPmcFileLogOutput::~CPmcFileLogOutput() {
  close_locked();
}

NPmcResult::ECode CPmcFileLogOutput::query_interface(const char* id, void** out) {
  return AnswerFileOutput(this, id, out);
}

NPmcResult::ECode CPmcFileLogOutput::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}
NPmcResult::ECode CPmcFileLogOutput::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}
void CPmcFileLogOutput::destroy() {
  delete this;
}
const char* CPmcFileLogOutput::get_name() {
  return kFileKind;
}
const char* CPmcFileLogOutput::get_target() {
  return m_target.c_str();
}

// Takes effect at the next write: with a limit now below the current size, the next line that fits
// the limit by itself triggers the rotation.
bool CPmcFileLogOutput::set_max_size(std::uint32_t bytes) {
  CPmcLockGuard guard(m_lock);
  m_maxSize = bytes;
  return true;
}

NPmcResult::ECode CPmcFileLogOutput::set_file_name(const char* path) {
  if (path == nullptr) return NPmcResult::kInvalidArgument;
  // Both names are built before the lock is taken and before any member changes, so a failure
  // keeps the old file in use. A path that does not convert is also reported as kOutOfMemory.
  CPmcString backup(path);
  backup.append(".bak");
  std::basic_string<WCHAR> widePath;
  std::basic_string<WCHAR> wideBackup;
  if (!Copied(backup, path) || !ToWide(path, &widePath) || !ToWide(backup.c_str(), &wideBackup)) {
    return NPmcResult::kOutOfMemory;
  }
  CPmcLockGuard guard(m_lock);
  // The next line opens the new file.
  close_locked();
  m_path.assign(path);
  m_widePath.swap(widePath);
  m_wideBackupPath.swap(wideBackup);
  return NPmcResult::kSuccess;
}

bool CPmcFileLogOutput::open_locked(bool empty) {
  // True until set_file_name has succeeded, so earlier writes end in kLogFileError.
  if (m_widePath.empty()) return false;
  // CREATE_ALWAYS cuts an existing file to zero length, OPEN_ALWAYS keeps its content. Other
  // processes may read or write the file meanwhile, but without delete sharing it cannot be
  // renamed while this handle is open.
  m_file = CreateFileW(m_widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       empty ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  // A fresh handle points at offset 0, so without the move to the end new lines would overwrite
  // the oldest ones.
  if (!GetFileSizeEx(m_file, &size) || !SetFilePointerEx(m_file, zero, nullptr, FILE_END)) {
    close_locked();
    return false;
  }
  m_size = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

void CPmcFileLogOutput::close_locked() {
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  // The invalid handle makes a second close harmless and tells the next write to open the file
  // again.
  m_file = INVALID_HANDLE_VALUE;
}

NPmcResult::ECode CPmcFileLogOutput::rotate_locked() {
  // Our own handle would block the rename below, so it is closed first.
  close_locked();
  bool moved = true;
  // If the live file is gone there is nothing to move, and moved stays true so that a new file is
  // started.
  if (GetFileAttributesW(m_widePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // MoveFileW does not replace an existing target, so the previous backup has to go first.
    if (GetFileAttributesW(m_wideBackupPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileW(m_wideBackupPath.c_str());
    }
    moved = MoveFileW(m_widePath.c_str(), m_wideBackupPath.c_str()) != FALSE;
  }
  // Only a file that was moved aside starts empty; otherwise the lines keep
  // going to the live file and the next line over the limit tries again.
  return open_locked(moved) ? NPmcResult::kSuccess : NPmcResult::kLogFileError;
}

bool CPmcFileLogOutput::write_bytes_locked(const char* bytes, DWORD count) {
  DWORD written = 0;
  // A short write counts as a failure too.
  return WriteFile(m_file, bytes, count, &written, nullptr) && written == count;
}

NPmcResult::ECode CPmcFileLogOutput::write(const char* line) {
  if (line == nullptr) return NPmcResult::kInvalidArgument;
  CPmcLockGuard guard(m_lock);
  NPmcResult::ECode result = NPmcResult::kSuccess;
  // The line end takes two bytes in the file.
  const std::uint64_t needed = static_cast<std::uint64_t>(std::strlen(line)) + 2;
  // The size checks below need the m_size that opening sets. With the default limit of 4194304 and
  // 4194300 bytes in the file, a line of 10 characters needs 12 bytes, would reach 4194312, and
  // rotates first. A line too long for even an empty file is refused without rotating.
  if (m_file == INVALID_HANDLE_VALUE && !open_locked(false)) {
    result = NPmcResult::kLogFileError;
  } else if (needed > m_maxSize) {
    result = NPmcResult::kNoResult;
  } else if (m_size + needed > m_maxSize) {
    result = rotate_locked();
  }
  if (result == NPmcResult::kSuccess) {
    // The cast loses nothing: needed is at most m_maxSize here, which has 32 bits.
    if (write_bytes_locked(line, static_cast<DWORD>(needed - 2)) && write_bytes_locked("\r\n", 2)) {
      m_size += needed;
    } else {
      // Part of the line may be in the file already, so m_size can no longer be trusted; reopening
      // at the next write reads the real size.
      close_locked();
      result = NPmcResult::kLogFileError;
    }
  }
  return result;
}

// ---- fallbacks ----

NPmcResult::ECode CPmcNullStdoutLogOutput::query_interface(const char* id, void** out) {
  return AnswerOutput(this, id, out);
}

NPmcResult::ECode CPmcNullStdoutLogOutput::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}
NPmcResult::ECode CPmcNullStdoutLogOutput::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}
// Does nothing because the fallback is one shared object. The manager may list it like any other
// output and calls destroy on it at reset.
void CPmcNullStdoutLogOutput::destroy() {}
const char* CPmcNullStdoutLogOutput::get_name() {
  return kNullStandard;
}
const char* CPmcNullStdoutLogOutput::get_target() {
  return kNullStandard;
}
// Reports success so that a session with this output does not see an error for each dropped line.
NPmcResult::ECode CPmcNullStdoutLogOutput::write(const char*) {
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcNullFileLogOutput::query_interface(const char* id, void** out) {
  return AnswerFileOutput(this, id, out);
}

NPmcResult::ECode CPmcNullFileLogOutput::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}
NPmcResult::ECode CPmcNullFileLogOutput::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}
// Shared like the console fallback, so it must survive destroy as well.
void CPmcNullFileLogOutput::destroy() {}
const char* CPmcNullFileLogOutput::get_name() {
  return kNullFile;
}
const char* CPmcNullFileLogOutput::get_target() {
  return kNullFile;
}
NPmcResult::ECode CPmcNullFileLogOutput::write(const char*) {
  return NPmcResult::kSuccess;
}
bool CPmcNullFileLogOutput::set_max_size(std::uint32_t) {
  return true;
}
// Accepts any path, even null, so a caller can set up the fallback just like a real file output.
NPmcResult::ECode CPmcNullFileLogOutput::set_file_name(const char*) {
  return NPmcResult::kSuccess;
}

// ---- factories ----

IPmcLogOutput* CPmcStdoutLogOutputFactory::create(const char* target, void*) {
  // A null target is the manager's way of asking for the fallback; running out of memory leads to
  // the same result.
  IPmcLogOutput* output = target != nullptr ? CPmcStdoutLogOutput::create(target) : nullptr;
  return output != nullptr ? output : pmc_log::NullStandardOutput();
}

// Must equal the get_name of the outputs made here, because create_output compares an output's
// name with the requested kind before it shares it.
const char* CPmcStdoutLogOutputFactory::get_name() {
  return kStdoutKind;
}

IPmcLogOutput* CPmcFileLogOutputFactory::create(const char* target, void*) {
  // The target is only the key by which the manager finds the output, not a path; the file still
  // has to be named with set_file_name.
  IPmcLogOutput* output = target != nullptr ? CPmcFileLogOutput::create(target) : nullptr;
  return output != nullptr ? output : pmc_log::NullFileOutput();
}

const char* CPmcFileLogOutputFactory::get_name() {
  return kFileKind;
}
