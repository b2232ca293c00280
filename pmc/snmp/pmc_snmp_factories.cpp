// The exported factories of the SNMP message objects.
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_lists.h"
#include "snmp/pmc_snmp_packet.h"
#include "snmp/pmc_snmp_pdu.h"
#include "snmp/pmc_snmp_target.h"
#include "snmp/pmc_snmp_var_bind.h"

namespace {

// A new object of class Made answered as Answer: null and -3 without memory.
template <class Made, class Answer = Made>
Answer* Create(NPmcResult::ECode* result) {
  // The code reported below is derived from this pointer alone, so a null answer and -3 come
  // together.
  Made* made = new (std::nothrow) Made();
  pmc_report(result, made == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  // The conversion to Answer may move the address, as IPmcSnmpTarget is a virtual base of
  // IPmcSnmpCTarget; null stays null.
  return made;
}

}  // namespace

extern "C" {

IPmcVarBind* pms_create_var_bind(NPmcResult::ECode* result) {
  return Create<CPmcVarBind, IPmcVarBind>(result);
}

IPmcVarBindList* pms_create_var_bind_list(NPmcResult::ECode* result) {
  return Create<CPmcVarBindList, IPmcVarBindList>(result);
}

IPmcPdu* pms_create_pdu(NPmcResult::ECode* result) {
  return Create<CPmcPdu, IPmcPdu>(result);
}

IPmcSnmpTarget* pms_create_snmp_target(std::int32_t kind, NPmcResult::ECode* result) {
  // The kind is checked before anything is allocated, so a refused kind such as 1 costs no memory
  // and stores -2, not -3.
  if (kind != NPmcTargetKind::kCommunityBased) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  // Makes the same class as pms_create_snmp_c_target; the two differ only in the interface they
  // answer.
  return Create<CPmcSnmpCTarget, IPmcSnmpTarget>(result);
}

IPmcSnmpCTarget* pms_create_snmp_c_target(NPmcResult::ECode* result) {
  return Create<CPmcSnmpCTarget, IPmcSnmpCTarget>(result);
}

IPmcSnmpPacket* pms_create_snmp_packet(NPmcResult::ECode* result) {
  return Create<CPmcSnmpPacket, IPmcSnmpPacket>(result);
}

IPmcSnmpPacketList* pms_create_snmp_packet_list(NPmcResult::ECode* result) {
  return Create<CPmcSnmpPacketList, IPmcSnmpPacketList>(result);
}

IPmcPduList* pms_create_pdu_list(NPmcResult::ECode* result) {
  return Create<CPmcPduList, IPmcPduList>(result);
}

}  // extern "C"
