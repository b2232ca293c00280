// Sessions and the commands that set their communities.
#include "psw_session.h"

#include <cstring>

#include "psw_device_finder.h"
#include "psw_exports.h"
#include "psw_option.h"
#include "psw_status_info.h"
#include "psw_text.h"

namespace {

// Matched whole and with regard to case by command_string.
constexpr char kCommandSetOptionCommunity[] = "CmdSetCommunityGetOption";
constexpr char kCommandSetFindCommunity[] = "CmdSetCommunityFind";

}  // namespace

CPSWSession::CPSWSession() = default;

// The option object is given up through destroy() and not delete, and needs the null check that
// delete does not.
CPSWSession::~CPSWSession() {
  if (m_pOption != nullptr) m_pOption->destroy();
  delete m_pFinder;
  delete m_pStatusInfo;
}

NPmcResult::ECode CPSWSession::create(CPSWSession** out) {
  auto* session = new (std::nothrow) CPSWSession();
  if (session == nullptr) return NPmcResult::kOutOfMemory;
  session->m_pFinder = new (std::nothrow) CPSWDeviceFinder();
  if (session->m_pFinder == nullptr) {
    // The other pointers are still null here, so the destructor copes with a half-built session.
    // The caller's pointer is written only on success.
    delete session;
    return NPmcResult::kOutOfMemory;
  }
  *out = session;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPSWSession::command_string(const char* command, const char* value) {
  char* field = nullptr;
  if (std::strcmp(command, kCommandSetOptionCommunity) == 0)
    field = m_szOptionCommunity;
  else if (std::strcmp(command, kCommandSetFindCommunity) == 0)
    field = m_szFindCommunity;
  else
    return NPmcResult::kNotImplemented;
  // A cut community would name another one: refuse it and keep the old one.
  if (psw_text::BoundedLength(value, kPswCommunityLimit + 1) > kPswCommunityLimit)
    return NPmcResult::kInvalidArgument;
  // An empty value is accepted, and bind_device then passes no community on. A printer already
  // bound is not told of the change; it takes effect at the next bind.
  psw_text::CopyCut(field, kPswCommunityLimit + 1, value);
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPSWSession::bind_device(const char* address, std::int32_t protocol, std::uint32_t timeout_ms,
                                           std::uint32_t retries) {
  // The new pointer, even a null one, replaces the destroyed one at once. The community is set
  // before Init, and the object stays held when Init fails.
  if (m_pOption != nullptr) m_pOption->destroy();
  m_pOption = new (std::nothrow) CPSWSorrelKTROption();
  if (m_pOption == nullptr) return NPmcResult::kOutOfMemory;
  if (m_szOptionCommunity[0] != '\0') m_pOption->SetCommunityStr(m_szOptionCommunity);
  // The session asks with kestpmc's largest message.
  return m_pOption->Init(static_cast<IPmcNetworkAddress::EProtocol>(protocol), address, timeout_ms, retries, 0);
}

void CPSWSession::attach_status_info(CPSWStatusInfo* status) {
  // Without this check, attaching the object already held would delete it and keep a dangling
  // pointer. Passing null gives up the held one.
  if (status == m_pStatusInfo) return;
  delete m_pStatusInfo;
  m_pStatusInfo = status;
}

extern "C" std::int32_t PSWInit(PSWHANDLE* handle) {
  if (handle == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSession* session = nullptr;
  const NPmcResult::ECode code = CPSWSession::create(&session);
  // On failure the caller's handle is left as it was.
  if (code == NPmcResult::kSuccess) *handle = session;
  return code;
}

extern "C" void PSWUnInit(PSWHANDLE handle) { delete PSW_SessionOf(handle); }

extern "C" std::int32_t PSWCommandString(PSWHANDLE handle, const char* command, const char* value) {
  CPSWSession* session = PSW_SessionOf(handle);
  if (session == nullptr || command == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  return session->command_string(command, value);
}

// The command is ignored: valid arguments get kNotImplemented, and value is not written.
extern "C" std::int32_t PSWCommandInteger(PSWHANDLE handle, const char* /*command*/, std::int32_t* value) {
  if (PSW_SessionOf(handle) == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  return NPmcResult::kNotImplemented;
}
