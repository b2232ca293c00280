// Log sessions: an ordinary named session, the master session "All" that hands
// its settings and outputs to every session, and the null session that stands in
// when a session cannot be made.
#pragma once

#include <atomic>
#include <vector>

#include "base/pmc_locks.h"
#include "log/pmc_log.h"

class CPmcLogSession : public IPmcLogSession {
 public:
  // A new session with default settings, or null when there is no memory.
  static CPmcLogSession* create(const char* name);

  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;

  NPmcResult::ECode add_output(IPmcLogOutput* output) override;
  void set_level(std::uint32_t mask) override;
  std::uint32_t get_level() override;
  void set_indent(std::uint32_t count) override;
  std::uint32_t get_indent() override;
  NPmcResult::ECode set_header(std::uint32_t flags) override;
  std::uint32_t get_header() override;
  NPmcResult::ECode set_radix(std::uint32_t radix) override;
  std::uint32_t get_radix() override;
  NPmcResult::ECode write_message(NPmcLogging::ELogLevel level, IPmcLogMessage* message) override;
  NPmcResult::ECode write(NPmcLogging::ELogLevel level, const char* format, ...) override
      PMC_PRINTF_FORMAT(3, 4);
  NPmcResult::ECode write_va(NPmcLogging::ELogLevel level, const char* format, va_list args) override
      PMC_PRINTF_FORMAT(3, 0);

 protected:
  explicit CPmcLogSession(const char* name);
  virtual ~CPmcLogSession();

  // Under m_lock: appends output unless one with the same target is listed.
  // *added tells which happened; -3 without memory.
  NPmcResult::ECode append_output_locked(IPmcLogOutput* output, bool* added);
  void store_defaults();

  std::vector<IPmcLogOutput*> m_outputs;  // not owned
  CPmcString m_name;
  // The setters take no lock while a writer reads them under the lock.
  std::atomic<std::uint32_t> m_level;
  std::atomic<std::uint32_t> m_indent;
  std::atomic<std::uint32_t> m_header;
  std::atomic<std::uint32_t> m_radix;
  CPmcCriticalSection m_lock;
};

// "All": writes nothing itself; every session attached to it takes its
// settings and outputs, at attaching and at every later change.
class CPmcMasterLogSession final : public IPmcLogSessionGroup, public CPmcLogSession {
 public:
  CPmcMasterLogSession();
  ~CPmcMasterLogSession() override;

  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;

  NPmcResult::ECode attach(IPmcLogSession* session) override;
  IPmcLogSession* detach(IPmcLogSession* session) override;

  NPmcResult::ECode add_output(IPmcLogOutput* output) override;
  void set_level(std::uint32_t mask) override;
  void set_indent(std::uint32_t count) override;
  NPmcResult::ECode set_header(std::uint32_t flags) override;
  NPmcResult::ECode set_radix(std::uint32_t radix) override;
  NPmcResult::ECode write_message(NPmcLogging::ELogLevel level, IPmcLogMessage* message) override;
  NPmcResult::ECode write(NPmcLogging::ELogLevel level, const char* format, ...) override
      PMC_PRINTF_FORMAT(3, 4);
  NPmcResult::ECode write_va(NPmcLogging::ELogLevel level, const char* format, va_list args) override
      PMC_PRINTF_FORMAT(3, 0);

  // Forgets the attached sessions and the outputs and takes the default settings.
  void restore_defaults();

 private:
  // Stores a setting and hands it to every attached session, under the lock.
  template <class Result>
  void pass_on(std::atomic<std::uint32_t>& setting, std::uint32_t value,
               Result (IPmcLogSession::*setter)(std::uint32_t));

  std::vector<IPmcLogSession*> m_attached;  // not owned
};

// "null_session": accepts every call and does nothing.
class CPmcNullLogSession final : public IPmcLogSession, public IPmcLogSessionGroup {
 public:
  NPmcResult::ECode query_interface(const char* id, void** out) override;
  NPmcResult::ECode get_interface(const char* id, void** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second) override;
  void destroy() override;
  const char* get_name() override;

  NPmcResult::ECode add_output(IPmcLogOutput* output) override;
  void set_level(std::uint32_t mask) override;
  std::uint32_t get_level() override;
  void set_indent(std::uint32_t count) override;
  std::uint32_t get_indent() override;
  NPmcResult::ECode set_header(std::uint32_t flags) override;
  std::uint32_t get_header() override;
  NPmcResult::ECode set_radix(std::uint32_t radix) override;
  std::uint32_t get_radix() override;
  NPmcResult::ECode write_message(NPmcLogging::ELogLevel level, IPmcLogMessage* message) override;
  NPmcResult::ECode write(NPmcLogging::ELogLevel level, const char* format, ...) override;
  NPmcResult::ECode write_va(NPmcLogging::ELogLevel level, const char* format, va_list args) override;

  NPmcResult::ECode attach(IPmcLogSession* session) override;
  IPmcLogSession* detach(IPmcLogSession* session) override;
};
