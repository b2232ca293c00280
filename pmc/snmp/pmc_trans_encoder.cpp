// CPmcTransEncodeStream: packets to BER, written back to front into one buffer
// of the target's maximum message size.
#include "snmp/pmc_trans_encoder.h"

#include <cstring>
#include <initializer_list>

#include "asn/pmc_asn_object_id.h"
#include "asn/pmc_asn_oid_numbers.h"
#include "log/pmc_log.h"
#include "snmp/pmc_oid_text.h"

using NPmcResult::ECode;

namespace {

// PDU types a peer reads: 0-6 and 8; 7 is the SNMPv2-Trap tag, which type 4
// stands for.
bool IsEncodableType(std::int32_t type) {
  // The range test lets 7 fail together with negative types and anything above 8. process_packet
  // tests 7 before calling this, so that type gets kNotImplemented and the rest kInvalidArgument.
  return (type >= NPmcPduType::kGetRequest && type <= NPmcPduType::kInformRequest) ||
         type == NPmcPduType::kReport;
}

// The dotted text of an identifier through its IPmcAsnValue.
const char* TextOf(IPmcAsnObjectID* oid, std::uint32_t* length) {
  *length = 0;
  // The length is cleared again on null, so that text and length agree on an empty identifier
  // whatever the call left there.
  const std::uint8_t* bytes = oid->get_bytes(length, nullptr);
  if (bytes == nullptr) *length = 0;
  return bytes == nullptr ? "" : reinterpret_cast<const char*>(bytes);
}

}  // namespace

// Every operation comes before the first one that calls it: a member of the
// stream template is specialised here before its first use.

ECode CPmcTransEncoding::put_oid_numbers(const std::uint32_t* values, std::uint32_t count) {
  // A single arc has no BER form, because the first two arcs share one number and values[1] would
  // lie past the count. A count of 0 is let through and gives an identifier with empty content.
  if (count == 1) {
    pmc_log_write("snmp", NPmcLogging::kLogError, "encode error:oid size is 1.");
    return NPmcResult::kInvalidArgument;
  }
  const std::uint32_t mark = m_writer.written();
  if (count > 0) {
    for (std::uint32_t i = count; i > 2; --i) m_writer.put_subid(values[i - 1]);
    const std::uint64_t first = values[0];
    const std::uint64_t second = values[1];
    // BER carries the first two arcs as one number: 0 and 1 take at most 39
    // below them, and the sum must fit a 32-bit sub-identifier.
    const std::uint64_t combined = first * 40 + second;
    // The sum is made in 64 bits so that a large second arc cannot wrap past the test:
    // 2.4294967215 gives exactly 0xFFFFFFFF and passes, 2.4294967216 is refused. Later arcs are
    // already in the buffer by then, so a caller must give up the message on failure.
    if (first > 2 || (first < 2 && second > 39) || combined > 0xFFFFFFFFu)
      return NPmcResult::kInvalidArgument;
    m_writer.put_subid(combined);
  }
  close(NPmcBerTag::kObjectId, mark);
  return NPmcResult::kSuccess;
}

// count may be smaller than the number of arcs in the text: process_trap_v1_header passes two
// fewer to write the enterprise alone. A false fill is reported as lack of memory, while malformed
// text shows up through valid().
ECode CPmcTransEncoding::put_oid_text(const char* text, std::uint32_t length, std::uint32_t count) {
  CPmcOidNumbers numbers;
  if (!numbers.fill(text, length)) return NPmcResult::kOutOfMemory;
  if (!numbers.valid() || numbers.count() < count) return NPmcResult::kInvalidArgument;
  return put_oid_numbers(numbers.values(), count);
}

// Kind and header_only mean nothing to this direction. The raw packet must be set here before
// process_packet, which refuses to run without one.
template <>
void CPmcTransEncodeStream::prepare(IPmcRawPacket* raw, std::int32_t, bool) {
  m_raw = raw;
}

// Bindings finished by the latest process_packet, which resets the count. Since the list is
// written from its end, a count of 2 after a failure means that the last two bindings were
// encoded.
template <>
std::int32_t CPmcTransEncodeStream::get_written_count() {
  return m_written;
}

template <>
ECode CPmcTransEncodeStream::visit_object_id(IPmcAsnObjectID* value) {
  // Our own identifiers keep their numbers; any other is read from its text.
  void* own = nullptr;
  // The result code is not looked at: a non-null own alone selects the path that skips parsing the
  // text.
  value->get_interface(NPmcAsnInterface::kObjectIdClass, &own);
  if (own != nullptr) {
    const CPmcOidNumbers* numbers = static_cast<CPmcAsnObjectID*>(own)->numbers();
    if (numbers == nullptr) return NPmcResult::kOutOfMemory;
    if (!numbers->valid()) return NPmcResult::kInvalidArgument;
    return put_oid_numbers(numbers->values(), numbers->count());
  }
  std::uint32_t length = 0;
  const char* text = TextOf(value, &length);
  std::uint32_t count = 0;
  // The text is checked and its arcs counted here because put_oid_text expects both to be done.
  if (!CPmcOidText(text, length).check(&count)) return NPmcResult::kInvalidArgument;
  return put_oid_text(text, length, count);
}

// The tag comes from the value, since visit_ip_address forwards here as well and must keep its
// own. Null bytes give a value of length zero.
template <>
ECode CPmcTransEncodeStream::visit_octet_string(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->get_bytes(&length, nullptr);
  const std::uint32_t mark = m_writer.written();
  if (bytes != nullptr) m_writer.put_bytes(bytes, length);
  close(static_cast<std::uint8_t>(value->get_type()), mark);
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransEncodeStream::visit_integer(IPmcAsnValue* value) {
  const std::uint32_t mark = m_writer.written();
  m_writer.put_signed(value->get_long(nullptr));
  close(NPmcBerTag::kInteger, mark);
  return NPmcResult::kSuccess;
}

// Only a tag and a zero length are written. The tag is the value's own because visit_exception
// also ends here.
template <>
ECode CPmcTransEncodeStream::visit_null(IPmcAsnValue* value) {
  m_writer.put_header(static_cast<std::uint8_t>(value->get_type()), 0);
  return NPmcResult::kSuccess;
}

// Counter32 and TimeTicks come through here too, hence the tag from the value. The number is
// written as unsigned: 4294967295 must not go out as a negative INTEGER.
template <>
ECode CPmcTransEncodeStream::visit_gauge32(IPmcAsnValue* value) {
  const std::uint32_t mark = m_writer.written();
  m_writer.put_unsigned(value->get_ulong(nullptr));
  close(static_cast<std::uint8_t>(value->get_type()), mark);
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransEncodeStream::visit_counter64(IPmcAsnValue* value) {
  // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  const std::uint64_t number =
      (static_cast<std::uint64_t>(value->get_high(nullptr)) << 32) | value->get_low(nullptr);
  const std::uint32_t mark = m_writer.written();
  m_writer.put_unsigned(number);
  close(static_cast<std::uint8_t>(value->get_type()), mark);
  return NPmcResult::kSuccess;
}

// The value is written before the identifier so that the identifier stands first on the wire.
// accept leads back into the visit operation for the value's type, which writes through the same
// m_writer.
template <>
ECode CPmcTransEncodeStream::process_var_bind(IPmcVarBind* binding) {
  if (binding == nullptr || binding->get_oid() == nullptr || binding->get_value() == nullptr) {
    return NPmcResult::kInvalidArgument;
  }
  const std::uint32_t mark = m_writer.written();
  ECode code = binding->get_value()->accept(this);
  if (code == NPmcResult::kSuccess) code = visit_object_id(binding->get_oid());
  if (code != NPmcResult::kSuccess) return code;
  close(NPmcBerTag::kSequence, mark);
  // Testing for overflow after each binding ends an oversized list early instead of encoding the
  // rest of it.
  return m_writer.overflow() ? NPmcResult::kMessageTooBig : NPmcResult::kSuccess;
}

template <>
ECode CPmcTransEncodeStream::process_var_bind_list(IPmcVarBindList* list) {
  const std::uint32_t mark = m_writer.written();
  // Running i from count down to 1 keeps the unsigned index from wrapping below zero. An empty
  // list skips the loop and still gives an empty SEQUENCE.
  for (std::uint32_t i = list->count(); i > 0; --i) {
    const ECode code = process_var_bind(list->at(i - 1));
    if (code != NPmcResult::kSuccess) return code;
    ++m_written;
  }
  close(NPmcBerTag::kSequence, mark);
  return m_writer.overflow() ? NPmcResult::kMessageTooBig : NPmcResult::kSuccess;
}

template <>
ECode CPmcTransEncodeStream::process_header(IPmcPdu* pdu) {
  // Reverse of the wire order, which is request id, error status, error index. Overflow is left to
  // the final test in process_packet.
  for (std::int32_t field : {pdu->get_error_index(), pdu->get_error_status(), pdu->get_request_id()}) {
    const std::uint32_t mark = m_writer.written();
    m_writer.put_signed(field);
    close(NPmcBerTag::kInteger, mark);
  }
  return NPmcResult::kSuccess;
}

// Splits a trap identifier of the form enterprise.0.last into the v1 fields: 1.2.3.0.5 becomes
// enterprise 1.2.3, generic trap 6 and specific trap 5. The fields are written from the time stamp
// back to the enterprise, and everything taken from the trap identifier's end is checked before
// the first write.
template <>
ECode CPmcTransEncodeStream::process_trap_v1_header(IPmcPdu* pdu) {
  IPmcAsnValue* stamp = pdu->get_time_stamp();
  IPmcAsnObjectID* trap = pdu->get_trap_oid();
  if (stamp == nullptr || trap == nullptr) return NPmcResult::kInvalidArgument;
  std::uint32_t length = 0;
  const char* text = TextOf(trap, &length);
  const CPmcOidText arcs(text, length);
  std::uint32_t count = 0;
  // Fewer than two arcs would make count - 2 wrap, as it is unsigned.
  if (!arcs.check(&count) || count < 2) return NPmcResult::kInvalidArgument;
  std::uint32_t end = length;
  // end moves back over each arc taken, so the next call reads the arc before the last, which has
  // to be 0.
  const std::uint32_t last = arcs.previous(&end);
  if (arcs.previous(&end) != 0) return NPmcResult::kInvalidArgument;
  const std::uint32_t enterpriseArcs = count - 2;

  // The enterprise is the generic-trap prefix exactly when its arcs are.
  const CPmcOidText prefix(NPmcSnmp::kGenericTrapPrefix, sizeof NPmcSnmp::kGenericTrapPrefix - 1);
  std::uint32_t prefixArcs = 0;
  prefix.check(&prefixArcs);
  // Equal counts are required first, so an enterprise that merely begins with the prefix is not
  // taken for it. The loop then compares arc by arc and stops at the first difference.
  bool generic = enterpriseArcs == prefixArcs;
  for (std::uint32_t i = 0, mine = 0, theirs = 0; generic && i < prefixArcs; ++i) {
    generic = arcs.next(&mine) == prefix.next(&theirs);
  }
  // 6 is enterpriseSpecific in SNMPv1, which sends the reader to the specific-trap field. For a
  // generic trap that field stays 0: a last arc of 3 gives generic trap 2.
  std::int32_t genericTrap = 6;
  std::int32_t specificTrap = 0;
  if (generic) {
    // Generic traps 0-5 are held as 1-6; nothing else has a v1 form.
    if (last < 1 || last > 6) return NPmcResult::kInvalidArgument;
    genericTrap = static_cast<std::int32_t>(last) - 1;
  } else {
    // The specific-trap field is an INTEGER: a larger arc would turn negative.
    if (last > 0x7FFFFFFF) return NPmcResult::kInvalidArgument;
    specificTrap = static_cast<std::int32_t>(last);
  }

  ECode code = stamp->accept(this);
  if (code != NPmcResult::kSuccess) return code;
  for (std::int32_t field : {specificTrap, genericTrap}) {
    const std::uint32_t mark = m_writer.written();
    m_writer.put_signed(field);
    close(NPmcBerTag::kInteger, mark);
  }
  // The agent address is always 0.0.0.0.
  static const std::uint8_t kNoAgent[4] = {0, 0, 0, 0};
  const std::uint32_t mark = m_writer.written();
  m_writer.put_bytes(kNoAgent, sizeof kNoAgent);
  close(NPmcBerTag::kIpAddress, mark);
  return put_oid_text(text, length, enterpriseArcs);
}

// Trap PDUs for v2c end here. The bindings are already in the buffer, but process_packet returns
// before it moves the raw packet's cursor.
template <>
ECode CPmcTransEncodeStream::process_trap_v2_header(IPmcPdu*) {
  return NPmcResult::kNotImplemented;
}

// Writes the bindings, then the header fields, then the tag that encloses both. m_version must
// already hold the target's version, because it picks the trap header.
template <>
ECode CPmcTransEncodeStream::process_pdu(IPmcPdu* pdu) {
  const std::uint32_t mark = m_writer.written();
  IPmcVarBindList* list = pdu->get_var_bind_list();
  if (list == nullptr) {
    ECode made = NPmcResult::kSuccess;
    list = pms_create_var_bind_list(&made);
    if (list == nullptr) return made;
    // Encoding changes the PDU here: one without a list is given a new empty list, so that the
    // binding sequence is still written.
    pdu->set_var_bind_list(list);
  }
  ECode code = process_var_bind_list(list);
  if (code != NPmcResult::kSuccess) return code;
  const std::int32_t type = pdu->get_type();
  if (type != NPmcPduType::kTrap) {
    code = process_header(pdu);
  } else if (m_version == NPmcSnmp::kVersion1) {
    code = process_trap_v1_header(pdu);
  } else {
    code = process_trap_v2_header(pdu);
  }
  if (code != NPmcResult::kSuccess) return code;
  // A type of 2 gives the tag 0xA2 and a type of 8 gives 0xA8.
  close(static_cast<std::uint8_t>(NPmcBerTag::kPdu + type), mark);
  return NPmcResult::kSuccess;
}

// Called through target->accept once the PDU is written. The community goes in before the version
// because the version comes first on the wire. A null community becomes an empty OCTET STRING.
template <>
ECode CPmcTransEncodeStream::visit_community_target(IPmcSnmpCTarget* target) {
  const char* community = target->get_community();
  std::uint32_t mark = m_writer.written();
  if (community != nullptr) {
    m_writer.put_bytes(reinterpret_cast<const std::uint8_t*>(community),
                       static_cast<std::uint32_t>(std::strlen(community)));
  }
  close(NPmcBerTag::kOctetString, mark);
  mark = m_writer.written();
  m_writer.put_signed(target->get_version());
  close(NPmcBerTag::kInteger, mark);
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransEncodeStream::process_packet(IPmcSnmpPacket* packet) {
  m_written = 0;
  if (packet == nullptr || m_raw == nullptr) return NPmcResult::kInvalidArgument;
  IPmcSnmpTarget* target = packet->get_target();
  IPmcPdu* pdu = packet->get_pdu();
  if (target == nullptr || pdu == nullptr) return NPmcResult::kInvalidArgument;
  // What a peer would misread is refused: a version that is neither v1 nor v2c
  // (a fresh target's -1), a PDU type without a tag of its own.
  m_version = target->get_version();
  if (m_version != NPmcSnmp::kVersion1 && m_version != NPmcSnmp::kVersion2c) {
    return NPmcResult::kInvalidArgument;
  }
  const std::int32_t type = pdu->get_type();
  if (type == 7) return NPmcResult::kNotImplemented;
  if (!IsEncodableType(type)) return NPmcResult::kInvalidArgument;

  const std::uint32_t size = target->get_max_size();
  // The buffer is taken only after all checks on version and type, so a refused packet leaves the
  // raw packet as it was.
  if (!m_raw->allocate(size)) return NPmcResult::kOutOfMemory;
  m_writer.start(m_raw->get_buffer(), size);

  ECode code = process_pdu(pdu);
  if (code != NPmcResult::kSuccess) return code;
  // Mark 0 makes the outer SEQUENCE cover everything written since start.
  const std::uint32_t mark = 0;
  code = target->accept(this);
  if (code != NPmcResult::kSuccess) return code;
  close(NPmcBerTag::kSequence, mark);
  if (m_writer.overflow()) return NPmcResult::kMessageTooBig;
  // The message ends at the buffer's end and begins wherever the writing stopped, so the cursor is
  // moved to its first byte. With a size of 1500 and 40 bytes written that is offset 1460.
  m_raw->seek(m_writer.offset());
  return NPmcResult::kSuccess;
}

namespace pmc_trans_stream {

// The caller ends the stream with destroy, and must call prepare before process_packet.
IPmcSnmpStream* CreateEncoder(ECode* result) {
  IPmcSnmpStream* stream = new (std::nothrow) CPmcTransEncodeStream();
  pmc_report(result, stream == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return stream;
}

}  // namespace pmc_trans_stream
