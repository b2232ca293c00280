// What tshark would show of kestpmc's decoded messages, for comparing the two.
#pragma once

#include <snmp_tools.h>

#include "snmp_test_support.h"

namespace pmc_snmp_test {

using snmp_fake::Dissect;
using snmp_fake::ExpectDissections;
using snmp_fake::Fields;
using snmp_fake::Join;
using snmp_fake::Run;
using snmp_fake::TempFolder;

// Two lower-case hex digits per byte with nothing between them, so the bytes 0x0a 0xff give "0aff"
// and a zero length gives an empty string.
inline std::string HexOf(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->get_bytes(&length, nullptr);
  std::string text;
  // Room for two digits and the terminating zero that snprintf writes.
  char part[3];
  for (std::uint32_t i = 0; i < length; ++i) {
    std::snprintf(part, sizeof part, "%02x", bytes[i]);
    text += part;
  }
  return text;
}

// What tshark would show of a decoded packet, in its field names.
inline Fields FieldsOf(IPmcSnmpPacket* packet) {
  Fields fields;
  IPmcPdu* pdu = packet->get_pdu();
  void* part = nullptr;
  packet->get_target()->query(3, &part);
  fields["snmp.version"] = std::to_string(packet->get_target()->get_version());
  // The cast from void* adjusts nothing, so query must have stored a pointer to exactly this
  // interface.
  fields["snmp.community"] = static_cast<IPmcSnmpCTarget*>(part)->get_community();
  fields["snmp.data"] = std::to_string(pdu->get_type());
  // A v1 trap has no request id or error fields, so each message fills either the trap fields or
  // the request fields.
  if (pdu->get_type() == NPmcPduType::kTrap) {
    std::string trap = Text(pdu->get_trap_oid());
    // enterprise.0.specific, or the generic prefix .0.(generic + 1).
    const std::size_t last = trap.rfind('.');
    const std::string c = trap.substr(last + 1);
    // Searching from before the last dot drops the last two numbers: "1.3.6.1.4.1.9.0.5" gives
    // enterprise "1.3.6.1.4.1.9" and c "5".
    const std::string enterprise = trap.substr(0, trap.rfind('.', last - 1));
    if (enterprise == NPmcSnmp::kGenericTrapPrefix) {
      // The prefix followed by .0.4 gives generic trap 3; enterprise and specific trap stay unset
      // here.
      fields["snmp.generic_trap"] = std::to_string(std::stoi(c) - 1);
    } else {
      fields["snmp.enterprise"] = enterprise;
      // In SNMPv1 generic trap 6 means enterpriseSpecific, where the specific number tells the
      // trap.
      fields["snmp.generic_trap"] = "6";
      fields["snmp.specific_trap"] = c;
    }
    fields["snmp.time_stamp"] = Text(pdu->get_time_stamp());
  } else {
    fields["snmp.request_id"] = std::to_string(pdu->get_request_id());
    // GetBulk carries its two counts in the places where other requests have error status and
    // index, so the same getters read them.
    if (pdu->get_type() == NPmcPduType::kGetBulkRequest) {
      fields["snmp.non_repeaters"] = std::to_string(pdu->get_error_status());
      fields["snmp.max_repetitions"] = std::to_string(pdu->get_error_index());
    } else {
      fields["snmp.error_status"] = std::to_string(pdu->get_error_status());
      fields["snmp.error_index"] = std::to_string(pdu->get_error_index());
    }
  }
  IPmcVarBindList* list = pdu->get_var_bind_list();
  for (std::uint32_t i = 0; i < list->count(); ++i) {
    IPmcVarBind* binding = list->at(i);
    Join(fields, "snmp.name", Text(binding->get_oid()));
    IPmcAsnValue* value = binding->get_value();
    switch (value->get_type()) {
      case NPmcAsnValue::kInteger:
        Join(fields, "snmp.value.int", Text(value));
        break;
      case NPmcAsnValue::kOctetString:
        Join(fields, "snmp.value.octets", HexOf(value));
        break;
      case NPmcAsnValue::kObjectId:
        Join(fields, "snmp.value.oid", Text(value));
        break;
      case NPmcAsnValue::kTimeTicks:
        Join(fields, "snmp.value.timeticks", Text(value));
        break;
      case NPmcAsnValue::kNull:
        // A null has no content to show, so "1" only marks its presence, as for the exceptions
        // below.
        Join(fields, "snmp.value.null", "1");
        break;
      case NPmcAsnValue::kNoSuchObject:
        Join(fields, "snmp.noSuchObject", "1");
        break;
      case NPmcAsnValue::kEndOfMibView:
        Join(fields, "snmp.endOfMibView", "1");
        break;
      default:
        // This fails the test but does not stop it: the binding's name is already joined, its
        // value is left out and the loop goes on.
        ADD_FAILURE() << "no field for type " << value->get_type();
    }
  }
  return fields;
}

}  // namespace pmc_snmp_test
