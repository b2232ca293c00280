// The SNMP request session: one request to one agent and its matching reply,
// on the caller's thread, with a time-out per try and retries from the
// target; a request too big for the agent or the message size is split into
// fragments whose replies merge back. The broadcast form collects one reply
// per answering device. The printer status library calls these operations
// across the library boundary, so their order never changes.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "snmp/pmc_snmp.h"

class IPmcSnmpRequestSession {
 public:
  // Releases the socket of the last call and the session.
  virtual void destroy() = 0;
  // Sends pdu to the target's address and waits for its reply, which replaces
  // the PDU's content; on success the target's address becomes the reply's
  // sender. -2 for null arguments or a target without a usable address; -203
  // when no reply came in any try; -212 when a request cannot be split any
  // further (the PDU keeps its bindings).
  virtual NPmcResult::ECode send_sync(IPmcPdu* pdu, IPmcSnmpTarget* target) = 0;
  // send_sync on the packet's PDU and target, which stay in the packet; -2 for
  // null.
  virtual NPmcResult::ECode send_packet_sync(IPmcSnmpPacket* packet) = 0;
  // send_broad_cast_sync on the packet's PDU and target; -2 for null.
  virtual NPmcResult::ECode send_broad_cast_packet_sync(IPmcSnmpPacket* packet, IPmcSnmpPacketList** out) = 0;
  // Broadcasts pdu and collects the first reply of every sender into a new
  // packet list (*out, the caller's), in the order of first replies; 0 with an
  // empty list when nobody answered.
  virtual NPmcResult::ECode send_broad_cast_sync(IPmcPdu* pdu, IPmcSnmpTarget* target,
                                                 IPmcSnmpPacketList** out) = 0;
  // Answers -5.
  virtual NPmcResult::ECode reserved_operation(void* first, void* second, void* third, void* fourth) = 0;

 protected:
  virtual ~IPmcSnmpRequestSession() = default;
};

extern "C" {
// A new session, or null with -3 through result (which may be null).
IPmcSnmpRequestSession* pms_create_snmp_request_session(NPmcResult::ECode* result);
}
