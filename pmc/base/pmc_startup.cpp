// Library start-up and unloading: one object whose members are made in the
// fixed order below when the library loads and go in reverse when it unloads.
#include "base/pmc_startup.h"

#include "log/pmc_log.h"
#include "log/pmc_log_manager.h"
#include "log/pmc_log_output.h"
#include "snmp/pmc_snmp_translator.h"
#include "snmp/pmc_trans_stream_factory.h"

namespace {

// Makes the log manager with its master session "All" by requesting the
// sessions of the sockets and SNMP code; unloading destroys the manager with
// every session and output, then its lock.
class LogSessions {
 public:
  LogSessions() {
    pmc_log::StartManager();
    pmc_get_log_session("socket");
    pmc_get_log_session("snmp");
  }
  ~LogSessions() { pmc_log::StopManager(); }
  LogSessions(const LogSessions&) = delete;
  LogSessions& operator=(const LogSessions&) = delete;
};

// The "TransStream" factory, registered with the translator (which is made
// here, on first use) for as long as the library is loaded.
class TransStreamRegistration {
 public:
  TransStreamRegistration() { CPmcSnmpTranslator::instance().register_factory(&m_factory); }
  ~TransStreamRegistration() { CPmcSnmpTranslator::instance().unregister_factory(&m_factory); }
  TransStreamRegistration(const TransStreamRegistration&) = delete;
  TransStreamRegistration& operator=(const TransStreamRegistration&) = delete;

 private:
  CPmcTransStreamFactory m_factory;
};

// Members are made top to bottom when the library loads and go bottom to top
// when it unloads.
struct LibraryStartup {
  CPmcCriticalSection socketsLoaderLock;
  LogSessions logSessions;
  TransStreamRegistration transStream;
  CPmcNullFileLogOutput nullFile;
  CPmcNullStdoutLogOutput nullStandard;
};

LibraryStartup g_startup;

}  // namespace

namespace pmc_startup {

CPmcCriticalSection& SocketsLoaderLock() {
  return g_startup.socketsLoaderLock;
}

}  // namespace pmc_startup

namespace pmc_log {

IPmcLogOutput* NullStandardOutput() {
  return &g_startup.nullStandard;
}
IPmcFileLogOutput* NullFileOutput() {
  return &g_startup.nullFile;
}

}  // namespace pmc_log
