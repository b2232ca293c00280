// CPmcSnmpPacket.
#include "snmp/pmc_snmp_packet.h"

using NPmcResult::ECode;

// Keeps a PDU and a target, either of which may be absent, and destroys what it still holds when
// it ends. The setters do the releasing, also for the destructor, which passes them null.
// Detaching empties a field first, so a detached part outlives the packet.
CPmcSnmpPacket::~CPmcSnmpPacket() {
  set_pdu(nullptr);
  set_target(nullptr);
}

void CPmcSnmpPacket::destroy() {
  delete this;
}

IPmcSnmpPacket* CPmcSnmpPacket::clone(ECode* result) {
  CPmcSnmpPacket* copy = new (std::nothrow) CPmcSnmpPacket();
  if (copy == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  ECode code = NPmcResult::kSuccess;
  if (m_target != nullptr) copy->m_target = m_target->clone(&code);
  // The PDU is cloned only if the target's clone succeeded, so code keeps the first failure.
  if (code == NPmcResult::kSuccess && m_pdu != nullptr) copy->m_pdu = m_pdu->clone(&code);
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) {
    // Also destroys a target that was already cloned.
    copy->destroy();
    return nullptr;
  }
  return copy;
}

bool CPmcSnmpPacket::equals(IPmcSnmpPacket* other) {
  if (other == nullptr) return false;
  IPmcPdu* pdu = other->get_pdu();
  IPmcSnmpTarget* target = other->get_target();
  // With a part missing, comparing the pointers is true only when both are null.
  const bool pdus = (m_pdu == nullptr || pdu == nullptr) ? m_pdu == pdu : m_pdu->equals(pdu);
  const bool targets =
      (m_target == nullptr || target == nullptr) ? m_target == target : m_target->equals(target);
  return pdus && targets;
}

void CPmcSnmpPacket::set_target(IPmcSnmpTarget* target) {
  // Setting the held object again must do nothing, or it would be destroyed and then kept.
  if (target == m_target) return;
  if (m_target != nullptr) m_target->destroy();
  m_target = target;
}

void CPmcSnmpPacket::set_pdu(IPmcPdu* pdu) {
  if (pdu == m_pdu) return;
  if (m_pdu != nullptr) m_pdu->destroy();
  m_pdu = pdu;
}

IPmcSnmpTarget* CPmcSnmpPacket::detach_target() {
  IPmcSnmpTarget* target = m_target;
  m_target = nullptr;
  return target;
}

IPmcPdu* CPmcSnmpPacket::detach_pdu() {
  IPmcPdu* pdu = m_pdu;
  m_pdu = nullptr;
  return pdu;
}

IPmcSnmpTarget* CPmcSnmpPacket::get_target() {
  return m_target;
}

IPmcPdu* CPmcSnmpPacket::get_pdu() {
  return m_pdu;
}
