// Log outputs: the console, a size-limited file with one ".bak" generation, the
// fallback outputs "null_standard" and "null_file", and the factories that the
// manager asks for each kind.
#pragma once

#include <windows.h>

#include <string>

#include "base/pmc_locks.h"
#include "log/pmc_log.h"

class CPmcStdoutLogOutput final : public IPmcLogOutput {
 public:
  // A console output for target, or null when there is no memory.
  static CPmcStdoutLogOutput* create(const char* target);

  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;
  const char* get_target() override;
  NPmcResult::ECode write(const char* line) override;

 private:
  explicit CPmcStdoutLogOutput(const char* target) : m_target(target) {}
  ~CPmcStdoutLogOutput() = default;

  CPmcString m_target;
};

class CPmcFileLogOutput final : public IPmcFileLogOutput {
 public:
  static constexpr std::uint32_t kDefaultMaxSize = 4194304;

  // A file output for target without a file name yet, or null when there is no memory.
  static CPmcFileLogOutput* create(const char* target);

  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;
  const char* get_target() override;
  // Appends the line and CR LF; a line that cannot fit under the maximum size
  // even in an empty file gives -7, a file that cannot be opened -10.
  NPmcResult::ECode write(const char* line) override;
  bool set_max_size(std::uint32_t bytes) override;
  NPmcResult::ECode set_file_name(const char* path) override;

 private:
  explicit CPmcFileLogOutput(const char* target);
  ~CPmcFileLogOutput();

  // Under m_lock. Opens the file for appending (or empty) and takes its size.
  bool open_locked(bool empty);
  void close_locked();
  // Under m_lock. Moves the full file to "<path>.bak" and starts it afresh; when
  // the move fails the file stays open for appending and nothing is lost.
  NPmcResult::ECode rotate_locked();
  bool write_bytes_locked(const char* bytes, DWORD count);

  CPmcString m_target;
  CPmcString m_path;
  std::basic_string<WCHAR> m_widePath;
  std::basic_string<WCHAR> m_wideBackupPath;
  HANDLE m_file;
  std::uint32_t m_maxSize;
  std::uint64_t m_size;
  CPmcCriticalSection m_lock;
};

// "null_standard": a console output that writes nothing.
class CPmcNullStdoutLogOutput final : public IPmcLogOutput {
 public:
  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;
  const char* get_target() override;
  NPmcResult::ECode write(const char* line) override;
};

// "null_file": a file output that writes nothing.
class CPmcNullFileLogOutput final : public IPmcFileLogOutput {
 public:
  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;
  const char* get_target() override;
  NPmcResult::ECode write(const char* line) override;
  bool set_max_size(std::uint32_t bytes) override;
  NPmcResult::ECode set_file_name(const char* path) override;
};

class CPmcStdoutLogOutputFactory final : public IPmcLogOutputFactory {
 public:
  IPmcLogOutput* create(const char* target, void* properties) override;
  const char* get_name() override;
};

class CPmcFileLogOutputFactory final : public IPmcLogOutputFactory {
 public:
  IPmcLogOutput* create(const char* target, void* properties) override;
  const char* get_name() override;
};

namespace pmc_log {

// The two fallback outputs, which live from library start-up to unloading.
IPmcLogOutput* NullStandardOutput();
IPmcFileLogOutput* NullFileOutput();

}  // namespace pmc_log
