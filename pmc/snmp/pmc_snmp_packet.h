// CPmcSnmpPacket: one PDU with its target, both owned.
#pragma once

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

// Pairs an optional PDU with an optional target: setters take ownership, getters lend, detach
// calls hand ownership back, and whatever is still held is destroyed with the packet.
class CPmcSnmpPacket final : public IPmcSnmpPacket, public CPmcHeapObject {
 public:
  CPmcSnmpPacket() = default;

  void destroy() override;
  IPmcSnmpPacket* clone(NPmcResult::ECode* result) override;
  bool equals(IPmcSnmpPacket* other) override;
  void set_target(IPmcSnmpTarget* target) override;
  void set_pdu(IPmcPdu* pdu) override;
  IPmcSnmpTarget* detach_target() override;
  IPmcPdu* detach_pdu() override;
  IPmcSnmpTarget* get_target() override;
  IPmcPdu* get_pdu() override;

 private:
  // Private, so outside code can end a packet only through destroy.
  ~CPmcSnmpPacket() override;

  IPmcPdu* m_pdu = nullptr;
  IPmcSnmpTarget* m_target = nullptr;
};
