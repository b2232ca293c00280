// RequestSession: the object behind IPmcSnmpRequestSession.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_datagram_receiver.h"
#include "snmp/pmc_snmp_session.h"

class RequestSession final : public IPmcSnmpRequestSession, public CPmcHeapObject {
 public:
  // A new session with its receive scratch; null without memory.
  static RequestSession* create();

  void destroy() override;
  NPmcResult::ECode send_sync(IPmcPdu* pdu, IPmcSnmpTarget* target) override;
  NPmcResult::ECode send_packet_sync(IPmcSnmpPacket* packet) override;
  NPmcResult::ECode send_broad_cast_packet_sync(IPmcSnmpPacket* packet, IPmcSnmpPacketList** out) override;
  NPmcResult::ECode send_broad_cast_sync(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcSnmpPacketList** out) override;
  NPmcResult::ECode reserved_operation(void* first, void* second, void* third, void* fourth) override;

  // The next value of the process-wide request counter; the first is 0.
  static std::int32_t next_request_id();

 private:
  RequestSession() = default;
  ~RequestSession() override;

  // Releases the last call's socket and opens one for the target's address;
  // *destination receives the address to send to (the caller destroys it).
  NPmcResult::ECode open_socket(IPmcSnmpTarget* target, IPmcNetAddress** destination);
  void release_socket();
  // One message with its tries; *fragments > 0 asks for fragmentation.
  NPmcResult::ECode send_and_receive(IPmcPdu* pdu, IPmcSnmpTarget* target, std::int32_t* fragments);
  NPmcResult::ECode fragment_process(IPmcPdu* pdu, IPmcSnmpTarget* target, std::int32_t fragments);
  // The broadcast's collection, apart from its enter and exit lines.
  NPmcResult::ECode broadcast(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcSnmpPacketList** out);
  // One datagram of a broadcast from sender: kept in list when its sender is
  // new (and, for an IPX broadcast, on the destination's network); errors
  // other than a failed decode end the broadcast.
  NPmcResult::ECode collect(IPmcRawPacket* raw, IPmcNetAddress* sender, IPmcSnmpTarget* target,
                            IPmcSnmpPacketList* list, bool ipx);

  IPmcDataGramSocket* m_socket = nullptr;  // owned: the last call's
  CPmcDatagramReceiver m_receiver;
};
