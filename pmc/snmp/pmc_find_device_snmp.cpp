// The discovery object: one GetRequest broadcast (or sent to one address),
// one packet per responding device.
#include "base/pmc_memory.h"
#include "snmp/pmc_get_data.h"
#include "snmp/pmc_snmp_reader.h"
#include "snmp/pmc_snmp_session.h"

namespace {

// Sends one GetRequest through a session that lives only for the call and collects the answering
// packets for the caller. The base object holds the PDU and the target, so init and the
// identifiers come before the send.
class CPmcFindDeviceSnmp final : public CPmcSnmpReaderObject<IPmcFindDeviceSnmp> {
 public:
  NPmcResult::ECode add_oid_string(const char* oid) override { return add_oid(oid, true); }
  NPmcResult::ECode send_broad_cast(IPmcSnmpPacketList** out) override;
};

NPmcResult::ECode CPmcFindDeviceSnmp::send_broad_cast(IPmcSnmpPacketList** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  // The PDU is missing until init has made it.
  if (pdu() == nullptr) return NPmcResult::kNotInitialized;
  pdu()->set_type(NPmcPduType::kGetRequest);
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(&code);
  if (session == nullptr) return code;
  code = session->send_broad_cast_sync(pdu(), target(), out);
  // Destroyed whether or not the broadcast succeeded; its code is already saved.
  session->destroy();
  return code;
}

}  // namespace

IPmcFindDeviceSnmp* pmc_create_find_device_snmp(NPmcResult::ECode* err) {
  return pmc_make_snmp_reader<CPmcFindDeviceSnmp, IPmcFindDeviceSnmp>(err);
}
