// Replies made by hand from kestpmc's own objects, for the tests and the
// fuzzer of the reply handling: a PDU of bindings, a packet from a sender,
// and a packet list of them. Every object comes from kestpmc's factories and
// is owned by what it is handed to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "asn/pmc_asn_factories.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"

namespace psw_replies {

// A value of type, set from text (dotted for an identifier, decimal for a
// number) or, for octets, from the bytes of text; null when kestpmc refuses.
inline IPmcAsnValue* ValueOf(NPmcAsnValue::EAsnType type, const std::string& text) {
  if (type == NPmcAsnValue::kOctetString || type == NPmcAsnValue::kOpaque) {
    IPmcAsnValue* value = pmc_create_asn_value(type, nullptr);
    if (value != nullptr &&
        value->set_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size())) !=
            NPmcResult::kSuccess) {
      value->destroy();
      return nullptr;
    }
    return value;
  }
  if (type == NPmcAsnValue::kNull) return pmc_create_asn_value(type, nullptr);
  return pmc_create_asn_value(text.c_str(), type, nullptr);
}

// A Response PDU with the bindings (name text, value taken; a null value
// makes a NULL), or null when kestpmc refuses a name.
inline IPmcPdu* PduOf(const std::vector<std::pair<std::string, IPmcAsnValue*>>& bindings) {
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  bool whole = pdu != nullptr;
  for (const auto& [name, value] : bindings) {
    IPmcAsnObjectID* oid = whole ? pmc_create_asn_object_id(name.c_str(), nullptr) : nullptr;
    if (oid == nullptr || pdu->add_var_bind(oid, value) != NPmcResult::kSuccess) {
      if (oid != nullptr) oid->destroy();
      if (value != nullptr) value->destroy();
      whole = false;
    }
  }
  if (!whole && pdu != nullptr) {
    pdu->destroy();
    return nullptr;
  }
  pdu->set_type(NPmcPduType::kResponse);
  return pdu;
}

// A packet of pdu (taken) from sender (an address text of protocol; an empty
// text leaves the target without an address).
inline IPmcSnmpPacket* PacketOf(const std::string& sender, IPmcPdu* pdu,
                                IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kIp) {
  IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  if (packet == nullptr || target == nullptr) {
    if (packet != nullptr) packet->destroy();
    if (target != nullptr) target->destroy();
    if (pdu != nullptr) pdu->destroy();
    return nullptr;
  }
  if (!sender.empty()) {
    IPmcNetworkAddress* address = pmc_create_network_address(nullptr);
    if (address != nullptr) {
      if (address->set(sender.c_str(), protocol, 161) == NPmcResult::kSuccess) target->set_address(address);
      address->destroy();
    }
  }
  packet->set_target(target);
  if (pdu != nullptr) packet->set_pdu(pdu);
  return packet;
}

// Discovery replies: each sender answering its sysObjectID text.
inline IPmcSnmpPacketList* FinderReplies(const std::vector<std::pair<std::string, std::string>>& replies) {
  IPmcSnmpPacketList* list = pms_create_snmp_packet_list(nullptr);
  for (const auto& [sender, objectId] : replies) {
    IPmcPdu* pdu = PduOf({{"1.3.6.1.2.1.1.2.0", ValueOf(NPmcAsnValue::kObjectId, objectId)}});
    IPmcSnmpPacket* packet = PacketOf(sender, pdu);
    if (packet != nullptr && list->push_back(packet) != NPmcResult::kSuccess) packet->destroy();
  }
  return list;
}

}  // namespace psw_replies
