// CPmcLogManager and the exported logging functions.
#include "log/pmc_log_manager.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>

#include "log/pmc_log_line.h"

namespace {

// Keeps the process-wide log manager and routes the exported functions to its named sessions. An
// exported call first takes a ManagerUse, which counts the call and gives the manager, or null
// once unloading began. The manager then finds or makes the session under its lock and runs the
// request there. Outputs are listed by target and shared, and factories are looked up by kind
// name. StopManager raises the stop flag, waits for the counted calls, and then frees the manager
// before its lock.
CPmcCriticalSection* g_managerLock = nullptr;
std::atomic<CPmcLogManager*> g_manager{nullptr};
// Set when the library unloads: from then on no call makes a manager again,
// though a thread of a session that was stopped but not yet ended may still
// write a line.
std::atomic<bool> g_stopped{false};
// The calls that are using the manager right now; unloading waits for them.
std::atomic<std::int32_t> g_users{0};
// How long unloading waits for a line being written on another thread.
constexpr DWORD kStopWaitMs = 2000;

// Holds the manager for one call: null once unloading began, so that a late
// line is dropped rather than written into a freed manager or a new one that
// nothing would ever free.
class ManagerUse {
 public:
  ManagerUse() {
    // Counted before the flag is read, while StopManager sets the flag before it reads the count.
    // In either interleaving one side sees the other: the call finds the flag set, or the
    // unloading finds the call counted. Swapping these two steps would open a gap between them.
    ++g_users;
    if (!g_stopped) {
      if (g_manager == nullptr) pmc_log::StartManager();
      m_manager = g_manager;
    }
  }
  ~ManagerUse() { --g_users; }
  ManagerUse(const ManagerUse&) = delete;
  ManagerUse& operator=(const ManagerUse&) = delete;

  CPmcLogManager* get() const { return m_manager; }

 private:
  CPmcLogManager* m_manager = nullptr;
};

void SetResult(NPmcResult::ECode* result, NPmcResult::ECode value) {
  if (result != nullptr) *result = value;
}

// Null matches nothing, not even another null, so the look-ups below find no entry for a null
// name.
bool SameText(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

// register_factory enters the lock, so the lock must exist before the manager does. The master
// goes into the list first and is therefore found first by its name.
CPmcLogManager::CPmcLogManager(CPmcCriticalSection* lock) : m_lock(lock) {
  register_factory(&m_stdoutFactory);
  register_factory(&m_fileFactory);
  pmc_log::TryAppend<IPmcLogSession>(m_sessions, &m_master);
}

// reset still enters the lock here, so the lock has to outlive the manager.
CPmcLogManager::~CPmcLogManager() {
  reset();
}

IPmcLogSession* CPmcLogManager::find_session(const char* name) {
  for (IPmcLogSession* session : m_sessions) {
    if (SameText(session->get_name(), name)) return session;
  }
  return nullptr;
}

IPmcLogOutputFactory* CPmcLogManager::find_factory(const char* kind) {
  for (IPmcLogOutputFactory* factory : m_factories) {
    if (SameText(factory->get_name(), kind)) return factory;
  }
  return nullptr;
}

// Does not return null: on failure the caller gets the null session and the reason in result. For
// a name that already exists the existing session comes back as it is, and the output argument is
// not added to it.
IPmcLogSession* CPmcLogManager::create_session(const char* name, IPmcLogOutput* output,
                                               NPmcResult::ECode* result) {
  if (name == nullptr) {
    SetResult(result, NPmcResult::kInvalidArgument);
    return &m_null;
  }
  // with_session calls this with the lock already held, so the lock must let the same thread enter
  // it again.
  CPmcLockGuard guard(*m_lock);
  IPmcLogSession* session = find_session(name);
  if (session != nullptr) {
    SetResult(result, NPmcResult::kSuccess);
    return session;
  }
  CPmcLogSession* created = CPmcLogSession::create(name);
  if (created == nullptr) {
    SetResult(result, NPmcResult::kOutOfMemory);
    return &m_null;
  }
  // Listing the session is the last step, so a failure at any point leaves nothing in m_sessions
  // to take out, and only the attachment to the master has to be undone.
  NPmcResult::ECode code = m_master.attach(created);
  if (code == NPmcResult::kSuccess && output != nullptr) code = created->add_output(output);
  if (code == NPmcResult::kSuccess && !pmc_log::TryAppend<IPmcLogSession>(m_sessions, created)) {
    code = NPmcResult::kOutOfMemory;
  }
  if (code != NPmcResult::kSuccess) {
    // "All" must not keep a pointer to a session that is about to go.
    m_master.detach(created);
    created->destroy();
    SetResult(result, code);
    return &m_null;
  }
  SetResult(result, NPmcResult::kSuccess);
  return created;
}

// Looks up without making a session. A null name gives the null session and kInvalidArgument, an
// unknown name gives a null pointer and kNotSupported, and a session that does not answer the
// group interface gives a null pointer and kError.
IPmcLogSessionGroup* CPmcLogManager::get_session_group(const char* name, NPmcResult::ECode* result) {
  if (name == nullptr) {
    SetResult(result, NPmcResult::kInvalidArgument);
    return &m_null;
  }
  void* group = nullptr;
  NPmcResult::ECode code = NPmcResult::kNotSupported;
  {
    CPmcLockGuard guard(*m_lock);
    IPmcLogSession* session = find_session(name);
    if (session != nullptr) {
      code = session->query_interface(NPmcLogIds::kLogSessionGroup, &group) == NPmcResult::kSuccess
                 ? NPmcResult::kSuccess
                 : NPmcResult::kError;
    }
  }
  SetResult(result, code);
  // The cast from void* holds only if query_interface stored exactly an IPmcLogSessionGroup
  // pointer for this identifier.
  return code == NPmcResult::kSuccess ? static_cast<IPmcLogSessionGroup*>(group) : nullptr;
}

IPmcLogSession* CPmcLogManager::create_session(const CPmcString& name, NPmcResult::ECode* result) {
  return create_session(name.c_str(), nullptr, result);
}

IPmcLogSessionGroup* CPmcLogManager::get_session_group(const CPmcString& name, NPmcResult::ECode* result) {
  return get_session_group(name.c_str(), result);
}

// Without a target the factory gives its fallback, which is not listed; without a kind the
// "stdout" factory is used. Otherwise an output already listed for the target is shared, or a new
// one is made and listed. An unknown kind gives null unless the target is already listed under
// that very kind name.
IPmcLogOutput* CPmcLogManager::create_output(const char* kind, const char* target) {
  if (kind == nullptr || target == nullptr) {
    IPmcLogOutputFactory* factory = nullptr;
    {
      CPmcLockGuard guard(*m_lock);
      factory = find_factory(kind != nullptr ? kind : "stdout");
    }
    return factory != nullptr ? factory->create(nullptr, nullptr) : nullptr;
  }
  CPmcLockGuard guard(*m_lock);
  IPmcLogOutputFactory* factory = find_factory(kind);
  IPmcLogOutput* output = nullptr;
  for (IPmcLogOutput* listed : m_outputs) {
    // The target alone is the key. If "a" is listed as a "file" output, asking for "stdout" with
    // target "a" gives "null_standard", not a second output for "a".
    if (SameText(listed->get_target(), target)) {
      // One target, one output: a request for another kind gets that kind's fallback.
      output = SameText(listed->get_name(), kind) ? listed
               : factory != nullptr               ? factory->create(nullptr, nullptr)
                                                  : nullptr;
      return output;
    }
  }
  if (factory != nullptr) {
    output = factory->create(target, nullptr);
    // An output that could not be listed would have no owner to destroy it at reset, so it is
    // given up for the fallback.
    if (output != nullptr && !pmc_log::TryAppend(m_outputs, output)) {
      output->destroy();
      output = factory->create(nullptr, nullptr);
    }
  }
  return output;
}

// A target that is not listed gives the null output together with kSuccess, so the result alone
// does not tell whether the target was found.
IPmcLogOutput* CPmcLogManager::get_output(const char* target, NPmcResult::ECode* result) {
  if (target == nullptr) {
    SetResult(result, NPmcResult::kInvalidArgument);
    return pmc_log::NullStandardOutput();
  }
  IPmcLogOutput* output = pmc_log::NullStandardOutput();
  {
    CPmcLockGuard guard(*m_lock);
    for (IPmcLogOutput* listed : m_outputs) {
      if (SameText(listed->get_target(), target)) {
        output = listed;
        break;
      }
    }
  }
  SetResult(result, NPmcResult::kSuccess);
  return output;
}

// The factory is not owned and stays listed through reset, so it must live as long as the manager.
// Names are not checked for duplicates: find_factory takes the earliest, so a later "file" factory
// would not replace the built-in one.
NPmcResult::ECode CPmcLogManager::register_factory(IPmcLogOutputFactory* factory) {
  if (factory == nullptr) return NPmcResult::kInvalidArgument;
  CPmcLockGuard guard(*m_lock);
  const bool added = pmc_log::TryAppend(m_factories, factory);
  return added ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
}

// Output pointers handed out earlier must not be used after this, since console and file outputs
// delete themselves in destroy. Factories stay registered.
void CPmcLogManager::reset() {
  CPmcLockGuard guard(*m_lock);
  for (IPmcLogOutput* output : m_outputs) output->destroy();
  m_outputs.clear();
  // The master's destroy does nothing: it lives as long as the manager.
  for (IPmcLogSession* session : m_sessions) session->destroy();
  m_sessions.clear();
  m_master.restore_defaults();
  pmc_log::TryAppend<IPmcLogSession>(m_sessions, &m_master);
}

// The action runs only when the session was found or made. Otherwise the error of create_session
// is returned, so a null name ends in kInvalidArgument without touching the null session.
template <class Action>
NPmcResult::ECode CPmcLogManager::with_session(const char* name, Action action) {
  CPmcLockGuard guard(*m_lock);
  NPmcResult::ECode result = NPmcResult::kSuccess;
  IPmcLogSession* session = create_session(name, nullptr, &result);
  if (result == NPmcResult::kSuccess) result = action(session);
  return result;
}

NPmcResult::ECode CPmcLogManager::write_to_session(const char* name, NPmcLogging::ELogLevel level,
                                                   const char* format, va_list args) {
  return with_session(name, [&](IPmcLogSession* session) { return session->write_va(level, format, args); });
}

NPmcResult::ECode CPmcLogManager::write_message_to_session(const char* name, NPmcLogging::ELogLevel level,
                                                           IPmcLogMessage* message) {
  return with_session(name, [&](IPmcLogSession* session) { return session->write_message(level, message); });
}

// Setting the level of an unknown session makes it, so a level can be chosen before the first line
// is written. A failure to make the session is not reported.
void CPmcLogManager::set_session_level(const char* name, std::uint32_t mask) {
  with_session(name, [&](IPmcLogSession* session) {
    session->set_level(mask);
    return NPmcResult::kSuccess;
  });
}

void CPmcLogManager::set_session_header(const char* name, std::uint32_t flags) {
  with_session(name, [&](IPmcLogSession* session) { return session->set_header(flags); });
}

namespace pmc_log {

void StartManager() {
  if (g_manager != nullptr || g_stopped) return;
  // The lock comes first because the manager's constructor already enters it. If memory runs out,
  // g_manager stays null and a later ManagerUse tries again.
  g_managerLock = new (std::nothrow) CPmcCriticalSection();
  if (g_managerLock == nullptr) return;
  g_manager = new (std::nothrow) CPmcLogManager(g_managerLock);
}

void StopManager() {
  // The flag must be up before the count is read, or new calls could keep arriving. The elapsed
  // time is an unsigned difference and so survives the tick counter's wrap: from 0xFFFFFFF0 to
  // 0x10 is 32 ms.
  g_stopped = true;
  // A line that another thread began before the flag was seen ends first.
  const DWORD start = GetTickCount();
  while (g_users > 0 && GetTickCount() - start < kStopWaitMs) Sleep(1);
  // The global is cleared before the destructor runs, and the lock goes afterwards because the
  // destructor's reset uses it.
  delete g_manager.exchange(nullptr);
  delete g_managerLock;
  g_managerLock = nullptr;
}

}  // namespace pmc_log

IPmcLogManager* pmc_get_log_manager() {
  // Made during library start-up; later calls return the same manager, and
  // null once the library unloads.
  return ManagerUse().get();
}

// Null means there is no manager; a session that could not be made shows up as the null session
// instead.
IPmcLogSession* pmc_get_log_session(const char* name) {
  ManagerUse manager;
  return manager.get() != nullptr ? manager.get()->create_session(name, nullptr, nullptr) : nullptr;
}

void pmc_set_log_level(const char* name, std::uint32_t mask) {
  ManagerUse manager;
  if (manager.get() != nullptr) manager.get()->set_session_level(name, mask);
}

void pmc_set_log_header(const char* name, std::uint32_t flags) {
  ManagerUse manager;
  if (manager.get() != nullptr) manager.get()->set_session_header(name, flags);
}

IPmcLogMessage* pmc_create_log_message() {
  return nullptr;
}

NPmcResult::ECode pmc_log_write(const char* name, NPmcLogging::ELogLevel level, const char* format, ...) {
  ManagerUse manager;
  // The same code stands for a manager that could not be made and for a library that is unloading.
  if (manager.get() == nullptr) return NPmcResult::kOutOfMemory;
  va_list args;
  va_start(args, format);
  const NPmcResult::ECode result = manager.get()->write_to_session(name, level, format, args);
  va_end(args);
  return result;
}

NPmcResult::ECode pmc_log_write(const char* name, NPmcLogging::ELogLevel level, IPmcLogMessage* message) {
  ManagerUse manager;
  if (manager.get() == nullptr) return NPmcResult::kOutOfMemory;
  return manager.get()->write_message_to_session(name, level, message);
}
