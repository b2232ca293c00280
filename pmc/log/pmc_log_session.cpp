// CPmcLogSession, CPmcMasterLogSession and CPmcNullLogSession.
#include "log/pmc_log_session.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "log/pmc_log_line.h"

namespace {

// Implements log sessions: a session filters a message by its level mask, lays it out as one line
// and writes that line to each output in its list. A group session produces no lines; it keeps its
// own settings and outputs and forwards them to the sessions attached to it. A third kind answers
// with fixed results and holds no state. Settings are atomics, while the lists are changed and
// walked under m_lock. The group calls into sessions while holding its own lock, so the group's
// lock comes before a session's. Listed outputs and sessions are borrowed pointers and must stay
// alive while they are listed.
constexpr std::uint32_t kDefaultHeader = NPmcLogging::kHeaderAll;
constexpr std::uint32_t kDefaultRadix = 10;

// Compares the target text, not the pointers, so two output objects for one target count as the
// same. A null target matches nothing, not even another null.
bool SameTarget(IPmcLogOutput* a, IPmcLogOutput* b) {
  const char* x = a->get_target();
  const char* y = b->get_target();
  return x != nullptr && y != nullptr && std::strcmp(x, y) == 0;
}

}  // namespace

// ---- CPmcLogSession ----

CPmcLogSession* CPmcLogSession::create(const char* name) {
  // A null or empty name is accepted and gives a session with an empty name. Only a non-empty name
  // that ends up empty in m_name shows that the copy failed.
  CPmcLogSession* session = new (std::nothrow) CPmcLogSession(name);
  if (session != nullptr && name != nullptr && name[0] != 0 && session->m_name.empty()) {
    // The copy of the name found no memory.
    delete session;
    return nullptr;
  }
  return session;
}

CPmcLogSession::CPmcLogSession(const char* name)
    : m_name(name), m_level(0), m_indent(0), m_header(kDefaultHeader), m_radix(kDefaultRadix) {}

CPmcLogSession::~CPmcLogSession() = default;

// Each pointer is converted to its interface type before it becomes a void pointer, so the caller
// must cast the result back to exactly the type that the id stands for.
NPmcResult::ECode CPmcLogSession::query_interface(const char* id, void** out) {
  IPmcLogSession* session = this;
  return pmc_log::AnswerInterface(id, out,
                                  {{NPmcLogIds::kLogSession, session},
                                   {NPmcLogIds::kLogObject, static_cast<IPmcLogObject*>(session)},
                                   {NPmcLogIds::kLogSessionObject, this}});
}

NPmcResult::ECode CPmcLogSession::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}

NPmcResult::ECode CPmcLogSession::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}

// The object frees itself here, so it must come from new, as in create, and must not be used
// afterwards. The session does not detach itself from a group, so detach it first.
void CPmcLogSession::destroy() {
  delete this;
}

const char* CPmcLogSession::get_name() {
  return m_name.c_str();
}

NPmcResult::ECode CPmcLogSession::append_output_locked(IPmcLogOutput* output, bool* added) {
  *added = false;
  // The first output listed for a target stays. A later one with the same target is not stored,
  // yet the call reports success and leaves *added false.
  for (IPmcLogOutput* listed : m_outputs) {
    if (SameTarget(listed, output)) return NPmcResult::kSuccess;
  }
  if (!pmc_log::TryAppend(m_outputs, output)) return NPmcResult::kOutOfMemory;
  *added = true;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcLogSession::add_output(IPmcLogOutput* output) {
  if (output == nullptr) return NPmcResult::kInvalidArgument;
  // The lock keeps the list from growing while write_va walks it in another thread.
  CPmcLockGuard guard(m_lock);
  bool added = false;
  return append_output_locked(output, &added);
}

// The mask selects levels by bit: a mask of 5 lets levels 1 and 4 through and drops level 2. A
// mask of 0 silences the session.
void CPmcLogSession::set_level(std::uint32_t mask) {
  m_level = mask;
}
std::uint32_t CPmcLogSession::get_level() {
  return m_level;
}
void CPmcLogSession::set_indent(std::uint32_t count) {
  m_indent = count;
}
std::uint32_t CPmcLogSession::get_indent() {
  return m_indent;
}

NPmcResult::ECode CPmcLogSession::set_header(std::uint32_t flags) {
  m_header = flags;
  return NPmcResult::kSuccess;
}

std::uint32_t CPmcLogSession::get_header() {
  return m_header;
}

NPmcResult::ECode CPmcLogSession::set_radix(std::uint32_t radix) {
  // A refused radix, such as 8, leaves the earlier one in force.
  if (radix != 10 && radix != 16) return NPmcResult::kInvalidArgument;
  m_radix = radix;
  return NPmcResult::kSuccess;
}

std::uint32_t CPmcLogSession::get_radix() {
  return m_radix;
}

NPmcResult::ECode CPmcLogSession::write_message(NPmcLogging::ELogLevel, IPmcLogMessage*) {
  return NPmcResult::kNotSupported;
}

NPmcResult::ECode CPmcLogSession::write(NPmcLogging::ELogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The variable arguments are turned into a va_list, so filtering, locking and formatting exist
  // once, in write_va.
  const NPmcResult::ECode result = write_va(level, format, args);
  va_end(args);
  return result;
}

NPmcResult::ECode CPmcLogSession::write_va(NPmcLogging::ELogLevel level, const char* format, va_list args) {
  // The filter runs before the lock is taken and before anything is formatted, so a message that
  // is switched off costs little. It counts as success, since dropping it is what the mask asks
  // for.
  if ((static_cast<std::uint32_t>(level) & m_level) == 0) return NPmcResult::kSuccess;
  // The whole line is made and written under the lock, so lines of one session
  // never interleave.
  CPmcLockGuard guard(m_lock);
  // The buffer lives on the stack only for this call, so an output must use or copy the text
  // before its write returns.
  char line[pmc_log::kMaxLine + 1];
  // Header, radix and indent are read one after another while setters may run without the lock, so
  // a line made during a change can mix old and new settings.
  const pmc_log::LineLayout layout{m_name.c_str(), m_header, m_radix, m_indent};
  pmc_log::FormatLine(line, layout, pmc_log::StampNow(), level, format, args);
  NPmcResult::ECode result = NPmcResult::kSuccess;
  // A failing output does not keep the line from the others. The last failure wins: results of
  // success, failure, success return the failure. Outputs are called with m_lock held, so a slow
  // one delays other writers of this session.
  for (IPmcLogOutput* output : m_outputs) {
    const NPmcResult::ECode written = output->write(line);
    if (written != NPmcResult::kSuccess) result = written;
  }
  return result;
}

// With the level back at 0, nothing is written until set_level is called again. Name and outputs
// are left alone, and no lock is taken here.
void CPmcLogSession::store_defaults() {
  m_level = 0;
  m_indent = 0;
  m_header = kDefaultHeader;
  m_radix = kDefaultRadix;
}

// ---- CPmcMasterLogSession ----

CPmcMasterLogSession::CPmcMasterLogSession() : CPmcLogSession("All") {}

CPmcMasterLogSession::~CPmcMasterLogSession() = default;

// IPmcLogObject is reached by way of the session base, which fixes the address given for that id.
// The id kMasterLogSessionObject yields the group pointer, so cast it back from
// IPmcLogSessionGroup.
NPmcResult::ECode CPmcMasterLogSession::query_interface(const char* id, void** out) {
  IPmcLogSessionGroup* group = this;
  IPmcLogSession* session = this;
  return pmc_log::AnswerInterface(id, out,
                                  {{NPmcLogIds::kLogSessionGroup, group},
                                   {NPmcLogIds::kMasterLogSessionObject, group},
                                   {NPmcLogIds::kLogSession, session},
                                   {NPmcLogIds::kLogObject, static_cast<IPmcLogObject*>(session)},
                                   {NPmcLogIds::kLogSessionObject, static_cast<CPmcLogSession*>(this)}});
}

NPmcResult::ECode CPmcMasterLogSession::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}

NPmcResult::ECode CPmcMasterLogSession::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}

// The manager owns the master; nobody deletes it through destroy.
void CPmcMasterLogSession::destroy() {}

const char* CPmcMasterLogSession::get_name() {
  return m_name.c_str();
}

NPmcResult::ECode CPmcMasterLogSession::attach(IPmcLogSession* session) {
  if (session == nullptr) return NPmcResult::kInvalidArgument;
  // The lock is held from the search to the append. Otherwise a setting or output changed in
  // between would reach neither the copy below nor the walk over m_attached, and the new session
  // would miss it.
  CPmcLockGuard guard(m_lock);
  if (std::find(m_attached.begin(), m_attached.end(), session) != m_attached.end()) {
    return NPmcResult::kSuccess;
  }
  session->set_level(m_level);
  session->set_header(m_header);
  session->set_radix(m_radix);
  session->set_indent(m_indent);
  NPmcResult::ECode result = NPmcResult::kSuccess;
  for (IPmcLogOutput* output : m_outputs) {
    result = session->add_output(output);
    if (result != NPmcResult::kSuccess) break;
  }
  // The session is listed last, after it has accepted every output, so a failure above leaves it
  // out of m_attached.
  if (result == NPmcResult::kSuccess && !pmc_log::TryAppend(m_attached, session)) {
    result = NPmcResult::kOutOfMemory;
  }
  return result;
}

// Returns the session when it was attached and null when it was not. The session is not deleted
// and keeps the settings and outputs it was given.
IPmcLogSession* CPmcMasterLogSession::detach(IPmcLogSession* session) {
  CPmcLockGuard guard(m_lock);
  IPmcLogSession* removed = nullptr;
  auto it = std::find(m_attached.begin(), m_attached.end(), session);
  if (it != m_attached.end()) {
    removed = *it;
    m_attached.erase(it);
  }
  return removed;
}

NPmcResult::ECode CPmcMasterLogSession::add_output(IPmcLogOutput* output) {
  if (output == nullptr) return NPmcResult::kInvalidArgument;
  CPmcLockGuard guard(m_lock);
  bool added = false;
  NPmcResult::ECode result = append_output_locked(output, &added);
  // A duplicate target was handed to the attached sessions when it was first added, so only a new
  // output is passed on. A session that fails does not stop the others; the last failure is
  // returned.
  if (added) {
    for (IPmcLogSession* session : m_attached) {
      const NPmcResult::ECode passed = session->add_output(output);
      if (passed != NPmcResult::kSuccess) result = passed;
    }
  }
  return result;
}

// Result is a template parameter because set_level and set_indent return void while set_header and
// set_radix return a code, which is dropped here. The setters are virtual, so each session runs
// its own override.
template <class Result>
void CPmcMasterLogSession::pass_on(std::atomic<std::uint32_t>& setting, std::uint32_t value,
                                   Result (IPmcLogSession::*setter)(std::uint32_t)) {
  CPmcLockGuard guard(m_lock);
  setting = value;
  for (IPmcLogSession* session : m_attached) (session->*setter)(value);
}

void CPmcMasterLogSession::set_level(std::uint32_t mask) {
  pass_on(m_level, mask, &IPmcLogSession::set_level);
}

void CPmcMasterLogSession::set_indent(std::uint32_t count) {
  pass_on(m_indent, count, &IPmcLogSession::set_indent);
}

NPmcResult::ECode CPmcMasterLogSession::set_header(std::uint32_t flags) {
  pass_on(m_header, flags, &IPmcLogSession::set_header);
  return NPmcResult::kSuccess;
}

// After a call with 8, the group's get_radix gives 8 while an attached CPmcLogSession keeps its
// earlier radix, and the call still returns success.
NPmcResult::ECode CPmcMasterLogSession::set_radix(std::uint32_t radix) {
  // The master keeps any value; each session decides whether it takes it.
  pass_on(m_radix, radix, &IPmcLogSession::set_radix);
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcMasterLogSession::write_message(NPmcLogging::ELogLevel, IPmcLogMessage*) {
  return NPmcResult::kNotSupported;
}

NPmcResult::ECode CPmcMasterLogSession::write(NPmcLogging::ELogLevel, const char*, ...) {
  return NPmcResult::kNotSupported;
}

NPmcResult::ECode CPmcMasterLogSession::write_va(NPmcLogging::ELogLevel, const char*, va_list) {
  return NPmcResult::kNotSupported;
}

// Only the group itself is reset. Sessions that were attached are not told and keep their last
// settings and outputs. One lock covers all the steps, so a concurrent attach sees either the full
// old state or the cleared one.
void CPmcMasterLogSession::restore_defaults() {
  CPmcLockGuard guard(m_lock);
  m_attached.clear();
  m_outputs.clear();
  store_defaults();
}

// ---- CPmcNullLogSession ----

NPmcResult::ECode CPmcNullLogSession::query_interface(const char* id, void** out) {
  IPmcLogSession* session = this;
  IPmcLogSessionGroup* group = this;
  return pmc_log::AnswerInterface(id, out,
                                  {{NPmcLogIds::kLogSession, session},
                                   {NPmcLogIds::kLogSessionGroup, group},
                                   {NPmcLogIds::kLogObject, static_cast<IPmcLogObject*>(session)}});
}

NPmcResult::ECode CPmcNullLogSession::get_interface(const char* id, void** out) {
  return query_interface(id, out);
}
NPmcResult::ECode CPmcNullLogSession::reserved_operation(void*, void*) {
  return NPmcResult::kNotImplemented;
}
// There is nothing to free, so a caller may destroy this session like an ordinary one and the
// object stays usable.
void CPmcNullLogSession::destroy() {}
const char* CPmcNullLogSession::get_name() {
  return "null_session";
}
NPmcResult::ECode CPmcNullLogSession::add_output(IPmcLogOutput*) {
  return NPmcResult::kSuccess;
}
void CPmcNullLogSession::set_level(std::uint32_t) {}
std::uint32_t CPmcNullLogSession::get_level() {
  return 0;
}
void CPmcNullLogSession::set_indent(std::uint32_t) {}
std::uint32_t CPmcNullLogSession::get_indent() {
  return 0;
}
NPmcResult::ECode CPmcNullLogSession::set_header(std::uint32_t) {
  return NPmcResult::kSuccess;
}
std::uint32_t CPmcNullLogSession::get_header() {
  return 0;
}
NPmcResult::ECode CPmcNullLogSession::set_radix(std::uint32_t) {
  return NPmcResult::kSuccess;
}
// Gives 10 rather than 0, so the caller gets a value that an ordinary session's set_radix would
// accept.
std::uint32_t CPmcNullLogSession::get_radix() {
  return kDefaultRadix;
}
NPmcResult::ECode CPmcNullLogSession::write_message(NPmcLogging::ELogLevel, IPmcLogMessage*) {
  return NPmcResult::kSuccess;
}
NPmcResult::ECode CPmcNullLogSession::write(NPmcLogging::ELogLevel, const char*, ...) {
  return NPmcResult::kSuccess;
}
NPmcResult::ECode CPmcNullLogSession::write_va(NPmcLogging::ELogLevel, const char*, va_list) {
  return NPmcResult::kSuccess;
}
// Reports success without recording the session, which is why detach has nothing to give back and
// returns null.
NPmcResult::ECode CPmcNullLogSession::attach(IPmcLogSession*) {
  return NPmcResult::kSuccess;
}
IPmcLogSession* CPmcNullLogSession::detach(IPmcLogSession*) {
  return nullptr;
}
