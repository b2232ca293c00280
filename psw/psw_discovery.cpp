// The discovery exports: a search with the session's finder, its filters and
// the results one by one.
#include "psw_address.h"
#include "psw_device_finder.h"
#include "psw_exports.h"
#include "psw_session.h"
#include "psw_text.h"

namespace {

// A null address asks the local network.
constexpr char kDiscoveryBroadcast[] = "255.255.255.255";

}  // namespace

extern "C" std::int32_t PSWFindDeviceSNMP(PSWHANDLE handle, const char* address, std::int32_t protocol,
                                          std::uint32_t timeout_ms, std::uint32_t retries, std::int32_t* count) {
  CPSWSession* session = PSW_SessionOf(handle);
  if (session == nullptr || count == nullptr) return NPmcResult::kInvalidArgument;
  if (address == nullptr) {
    address = kDiscoveryBroadcast;
    protocol = kPswProtocolIp;
  }
  if (protocol != kPswProtocolIp && protocol != kPswProtocolIpx) return NPmcResult::kNotImplemented;
  const NPmcResult::ECode checked = PSW_CheckAddress(address, protocol);
  if (checked != NPmcResult::kSuccess) return checked;

  CPSWDeviceFinder* finder = session->finder();
  // An empty setting leaves the finder with the community it was last given.
  if (session->find_community()[0] != '\0') finder->set_community(session->find_community());
  const NPmcResult::ECode started = finder->start(protocol, address, timeout_ms, retries, 0);
  if (started != NPmcResult::kSuccess) return started;
  return finder->search(kPswModelTable, count);
}

extern "C" std::int32_t PSWFindAddFilter(PSWHANDLE handle, const char* object_id_prefix) {
  CPSWSession* session = PSW_SessionOf(handle);
  if (session == nullptr || object_id_prefix == nullptr) return NPmcResult::kInvalidArgument;
  // A cut filter would match more printers than the caller asked for.
  if (psw_text::BoundedLength(object_id_prefix, kPswFilterLimit + 1) > kPswFilterLimit)
    return NPmcResult::kInvalidArgument;
  session->finder()->add_filter(object_id_prefix);
  return NPmcResult::kSuccess;
}

extern "C" void PSWFindClearFilter(PSWHANDLE handle) {
  if (CPSWSession* session = PSW_SessionOf(handle)) session->finder()->clear_filters();
}

extern "C" void PSWFindResetPosition(PSWHANDLE handle) {
  if (CPSWSession* session = PSW_SessionOf(handle)) session->finder()->reset_position();
}

extern "C" std::int16_t PSWGetDeviceNext(PSWHANDLE handle, char* address, char* model, char* reserved,
                                         char* object_id) {
  CPSWSession* session = PSW_SessionOf(handle);
  if (session == nullptr || address == nullptr || model == nullptr || reserved == nullptr || object_id == nullptr)
    return 0;
  return session->finder()->next(address, model, reserved, object_id) ? 1 : 0;
}
