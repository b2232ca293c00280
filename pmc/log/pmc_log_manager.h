// The process-wide log manager of kestpmc.
#pragma once

#include <vector>

#include "base/pmc_locks.h"
#include "log/pmc_log.h"
#include "log/pmc_log_output.h"
#include "log/pmc_log_session.h"

class CPmcLogManager final : public IPmcLogManager {
 public:
  explicit CPmcLogManager(CPmcCriticalSection* lock);
  ~CPmcLogManager();

  IPmcLogSession* create_session(const char* name, IPmcLogOutput* output, NPmcResult::ECode* result) override;
  IPmcLogSessionGroup* get_session_group(const char* name, NPmcResult::ECode* result) override;
  IPmcLogSession* create_session(const CPmcString& name, NPmcResult::ECode* result) override;
  IPmcLogSessionGroup* get_session_group(const CPmcString& name, NPmcResult::ECode* result) override;
  IPmcLogOutput* create_output(const char* kind, const char* target) override;
  IPmcLogOutput* get_output(const char* target, NPmcResult::ECode* result) override;
  NPmcResult::ECode register_factory(IPmcLogOutputFactory* factory) override;
  void reset() override;

  // Writes one line to the named session, made when needed. The session is found
  // and written under the manager's lock, so no reset, on any thread, frees it
  // while the line is made.
  NPmcResult::ECode write_to_session(const char* name, NPmcLogging::ELogLevel level, const char* format,
                                     va_list args) PMC_PRINTF_FORMAT(4, 0);
  NPmcResult::ECode write_message_to_session(const char* name, NPmcLogging::ELogLevel level,
                                             IPmcLogMessage* message);
  // The setters of pmc_set_log_level and pmc_set_log_header, on the same path.
  void set_session_level(const char* name, std::uint32_t mask);
  void set_session_header(const char* name, std::uint32_t flags);

 private:
  // Finds or makes the named session and runs action on it, all under the
  // manager's lock; the result of making the session or of the action.
  template <class Action>
  NPmcResult::ECode with_session(const char* name, Action action);
  // Both under the manager's lock.
  IPmcLogSession* find_session(const char* name);
  IPmcLogOutputFactory* find_factory(const char* kind);

  CPmcCriticalSection* m_lock;
  std::vector<IPmcLogSession*> m_sessions;  // owned, except the master
  std::vector<IPmcLogOutput*> m_outputs;    // owned
  std::vector<IPmcLogOutputFactory*> m_factories;
  CPmcStdoutLogOutputFactory m_stdoutFactory;
  CPmcFileLogOutputFactory m_fileFactory;
  CPmcMasterLogSession m_master;
  CPmcNullLogSession m_null;
};

namespace pmc_log {

// Makes the manager and its lock (library start-up) and destroys them again,
// the lock last (unloading). Unloading first waits (at most two seconds) for
// lines being written on other threads; a session thread that writes after
// it gets no manager, and none is made again.
void StartManager();
void StopManager();

}  // namespace pmc_log
