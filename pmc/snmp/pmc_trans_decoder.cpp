// CPmcTransDecodeStream: BER to packets. Whatever arrives is read here, so
// every length is checked against the bytes that remain before it is used.
#include "snmp/pmc_trans_decoder.h"

#include <cstring>

#include "asn/pmc_asn_factories.h"
#include "asn/pmc_asn_object_id.h"
#include "base/pmc_buffers.h"
#include "log/pmc_log.h"
#include "snmp/pmc_snmp_var_bind.h"

using NPmcResult::ECode;

namespace {

// The highest error status, inconsistentName.
constexpr std::int32_t kLastErrorStatus = 18;
// Generic traps 0-5; 6 is enterpriseSpecific.
constexpr std::int32_t kEnterpriseSpecific = 6;
constexpr char kGenericTrapBase[] = "1.3.6.1.6.3.1.1.5.0";

void LogError(const char* text) {
  pmc_log_write("snmp", NPmcLogging::kLogError, "%s", text);
}

// The PDU type of a tag, -1 for a tag that is none; 0xA7, the SNMPv2-Trap,
// reads as a trap.
std::int32_t TypeOfTag(std::uint8_t tag) {
  if (tag < 0xA0 || tag > 0xA8) return NPmcPduType::kNone;
  if (tag == 0xA7) return NPmcPduType::kTrap;
  return tag - 0xA0;
}

bool IsValueTag(std::uint8_t tag) {
  switch (tag) {
    case NPmcAsnValue::kInteger:
    case NPmcAsnValue::kOctetString:
    case NPmcAsnValue::kNull:
    case NPmcAsnValue::kObjectId:
    case NPmcAsnValue::kIpAddress:
    case NPmcAsnValue::kCounter32:
    case NPmcAsnValue::kGauge32:
    case NPmcAsnValue::kTimeTicks:
    case NPmcAsnValue::kOpaque:
    case NPmcAsnValue::kCounter64:
    case NPmcAsnValue::kNoSuchObject:
    case NPmcAsnValue::kNoSuchInstance:
    case NPmcAsnValue::kEndOfMibView:
      return true;
    default:
      return false;
  }
}

// Identifiers of up to this many sub-identifiers are decoded without a heap
// block; their text without one up to kSmallOidText bytes.
constexpr std::size_t kSmallOidNumbers = 64;
constexpr std::size_t kSmallOidText = 512;
// Communities shorter than this are made text on the stack.
constexpr std::size_t kSmallCommunity = 256;

// The decimal digits of value at out (room for 10); answers their count.
std::uint32_t PutDecimal(std::uint32_t value, char* out) {
  std::uint32_t digits = 1;
  for (std::uint32_t rest = value; rest >= 10; rest /= 10) ++digits;
  for (std::uint32_t i = digits; i > 0; --i) {
    out[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return digits;
}

// Sets value to the dotted text of count sub-identifiers (read); our own
// identifiers also keep the numbers, so that nothing reads the text back.
ECode SetDecodedOid(IPmcAsnObjectID* value, const std::uint32_t* numbers, std::uint32_t count) {
  // Each sub-identifier takes at most 10 digits and a dot.
  const std::size_t room = static_cast<std::size_t>(count) * 11 + 1;
  char small[kSmallOidText];
  char* text = room <= sizeof small ? small : static_cast<char*>(pmc_memory::Allocate(room));
  if (text == nullptr) return NPmcResult::kOutOfMemory;
  std::size_t used = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) text[used++] = '.';
    used += PutDecimal(numbers[i], text + used);
  }
  void* own = nullptr;
  value->get_interface(NPmcAsnInterface::kObjectIdClass, &own);
  const ECode code =
      own != nullptr
          ? static_cast<CPmcAsnObjectID*>(own)->assign_numbers(text, static_cast<std::uint32_t>(used), numbers, count)
          : value->set_bytes(reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(used));
  if (text != small) pmc_memory::Free(text);
  return code;
}

// Gives back a slot made for a value that was never made in it.
void DecoderReleaseValueSlot(CPmcObjectSlot* slot) {
  pmc_memory::FreeObject(slot->address);
  *slot = CPmcObjectSlot{};
}

// A value's refusal of well-framed bytes (a 5-byte IpAddress) is bad input;
// running out of memory stays what it is.
ECode AsDecodeResult(ECode code) {
  return code == NPmcResult::kInvalidArgument ? NPmcResult::kDecodeError : code;
}

}  // namespace

// Every operation comes before the first one that calls it: a member of the
// stream template is specialised here before its first use.

ECode CPmcTransDecoding::read_integer(std::int32_t* value) {
  std::uint32_t length = 0;
  const ECode code = m_reader.read_header(NPmcBerTag::kInteger, &length);
  if (code != NPmcResult::kSuccess) return code;
  return m_reader.read_signed(length, value);
}

template <>
void CPmcTransDecodeStream::prepare(IPmcRawPacket* raw, std::int32_t kind, bool header_only) {
  m_raw = raw;
  m_kind = kind;
  m_headerOnly = header_only;
}

template <>
std::int32_t CPmcTransDecodeStream::get_written_count() {
  return 0;
}

template <>
ECode CPmcTransDecodeStream::visit_object_id(IPmcAsnObjectID* value) {
  value->clear();
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(NPmcBerTag::kObjectId, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length > m_reader.left()) {
    LogError("decode error. oid format is wrong.");
    return NPmcResult::kDecodeError;
  }
  if (length == 0) return NPmcResult::kSuccess;
  // The sub-identifiers are read within the item's own bytes, each at least
  // one byte, the first giving two numbers.
  const std::uint8_t* bytes = m_reader.take(length);
  CPmcBerReader content;
  content.start(bytes, bytes + length);
  const std::size_t most = static_cast<std::size_t>(length) + 1;
  std::uint32_t smallNumbers[kSmallOidNumbers];
  auto* numbers = most <= kSmallOidNumbers ? smallNumbers
                                           : static_cast<std::uint32_t*>(pmc_memory::Allocate(most * 4));
  if (numbers == nullptr) return NPmcResult::kOutOfMemory;
  std::uint32_t count = 0;
  for (bool first = true; content.left() > 0; first = false) {
    std::uint32_t arc = 0;
    code = content.read_subid(&arc);
    if (code != NPmcResult::kSuccess) break;
    if (first) {
      const std::uint32_t top = arc < 40 ? 0 : (arc < 80 ? 1 : 2);
      numbers[count++] = top;
      numbers[count++] = arc - top * 40;
    } else {
      numbers[count++] = arc;
    }
  }
  if (code != NPmcResult::kSuccess) {
    LogError("decode error. oid format is wrong.");
  } else {
    code = SetDecodedOid(value, numbers, count);
  }
  if (numbers != smallNumbers) pmc_memory::Free(numbers);
  return code;
}

template <>
ECode CPmcTransDecodeStream::visit_octet_string(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  const ECode code = m_reader.read_item(static_cast<std::uint8_t>(value->get_type()), &length);
  if (code != NPmcResult::kSuccess) return code;
  return AsDecodeResult(value->set_bytes(m_reader.take(length), length));
}

template <>
ECode CPmcTransDecodeStream::visit_integer(IPmcAsnValue* value) {
  std::int32_t number = 0;
  const ECode code = read_integer(&number);
  if (code != NPmcResult::kSuccess) return code;
  return AsDecodeResult(value->set_long(number));
}

template <>
ECode CPmcTransDecodeStream::visit_null(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  const ECode code = m_reader.read_header(static_cast<std::uint8_t>(value->get_type()), &length);
  if (code != NPmcResult::kSuccess) return code;
  return length == 0 ? NPmcResult::kSuccess : NPmcResult::kDecodeError;
}

template <>
ECode CPmcTransDecodeStream::visit_gauge32(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(static_cast<std::uint8_t>(value->get_type()), &length);
  if (code != NPmcResult::kSuccess) return code;
  std::uint32_t number = 0;
  code = m_reader.read_unsigned(length, &number);
  if (code != NPmcResult::kSuccess) return code;
  return AsDecodeResult(value->set_ulong(number));
}

template <>
ECode CPmcTransDecodeStream::visit_counter64(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(NPmcBerTag::kCounter64, &length);
  std::uint64_t number = 0;
  if (code == NPmcResult::kSuccess) code = m_reader.read_unsigned64(length, &number);
  if (code != NPmcResult::kSuccess) {
    LogError("decode error: counter64 format is wrong.");
    return code;
  }
  code = value->set_high(static_cast<std::uint32_t>(number >> 32));
  if (code == NPmcResult::kSuccess) code = value->set_low(static_cast<std::uint32_t>(number));
  return AsDecodeResult(code);
}

template <>
ECode CPmcTransDecodeStream::process_var_bind(IPmcVarBind* binding) {
  std::uint32_t length = 0;
  ECode code = m_reader.read_item(NPmcBerTag::kSequence, &length);
  if (code != NPmcResult::kSuccess) return code;
  // Where the binding ends, as the count of bytes that remain behind it.
  const std::uint32_t behind = m_reader.left() - length;

  IPmcAsnObjectID* oid = binding->get_oid();
  if (oid == nullptr) {
    oid = pmc_create_asn_object_id(&code);
    if (oid == nullptr) return code;
    binding->set_oid(oid);
  }
  code = visit_object_id(oid);
  if (code != NPmcResult::kSuccess) return code;

  std::uint8_t tag = 0;
  if (!m_reader.peek(&tag) || !IsValueTag(tag)) {
    LogError("decode error: unknown asn type.");
    return NPmcResult::kDecodeError;
  }
  IPmcAsnValue* value = binding->get_value();
  if (value == nullptr || value->get_type() != tag) {
    const auto type = static_cast<NPmcAsnValue::EAsnType>(tag);
    if (m_valueSlot.address != nullptr) {
      value = pmc_create_asn_value_in(m_valueSlot, type, &code);
      m_valueSlot = CPmcObjectSlot{};
    } else {
      value = pmc_create_asn_value(type, &code);
    }
    if (value == nullptr) return code;
    binding->set_value(value);
  }
  code = value->accept(this);
  if (code != NPmcResult::kSuccess) return code;
  if (m_reader.left() != behind) {
    LogError("decode error: length of var bind is wrong.");
    return NPmcResult::kDecodeError;
  }
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransDecodeStream::process_var_bind_list(IPmcVarBindList* list) {
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(NPmcBerTag::kSequence, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length != m_reader.left()) {
    LogError("decode error: length of var bind list is wrong.");
    return NPmcResult::kDecodeError;
  }
  // Into the list's bindings by position; more are appended, surplus ones go.
  std::uint32_t index = 0;
  for (; m_reader.left() > 0; ++index) {
    IPmcVarBind* binding = list->at(index);
    if (binding == nullptr) {
      binding = CPmcVarBind::create_with_parts(&m_valueSlot, &code);
      if (binding == nullptr) return code;
      code = list->append(binding);
      if (code != NPmcResult::kSuccess) {
        DecoderReleaseValueSlot(&m_valueSlot);
        binding->destroy();
        return code;
      }
    }
    code = process_var_bind(binding);
    // A value slot the binding did not take goes back.
    DecoderReleaseValueSlot(&m_valueSlot);
    if (code != NPmcResult::kSuccess) return code;
  }
  while (list->count() > index) list->remove(index, nullptr);
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransDecodeStream::process_header(IPmcPdu* pdu) {
  std::int32_t requestId = 0;
  std::int32_t errorStatus = 0;
  std::int32_t errorIndex = 0;
  ECode code = read_integer(&requestId);
  if (code != NPmcResult::kSuccess) return code;
  pdu->set_request_id(requestId);
  code = read_integer(&errorStatus);
  if (code != NPmcResult::kSuccess) return code;
  // The non-repeaters of a GetBulkRequest are no error status.
  if (pdu->get_type() != NPmcPduType::kGetBulkRequest &&
      (errorStatus < 0 || errorStatus > kLastErrorStatus)) {
    LogError("decode error: error_status's value is wrong.");
    return NPmcResult::kDecodeError;
  }
  pdu->set_error_status(errorStatus);
  code = read_integer(&errorIndex);
  if (code != NPmcResult::kSuccess) return code;
  pdu->set_error_index(errorIndex);
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransDecodeStream::process_trap_v1_header(IPmcPdu* pdu) {
  ECode code = NPmcResult::kSuccess;
  IPmcAsnObjectID* trap = pdu->get_trap_oid();
  if (trap == nullptr) {
    trap = pmc_create_asn_object_id(&code);
    if (trap == nullptr) return code;
    pdu->set_trap_oid(trap);
  }
  code = visit_object_id(trap);
  if (code != NPmcResult::kSuccess) return code;
  // The agent address is read and not kept.
  std::uint32_t length = 0;
  code = m_reader.read_item(NPmcBerTag::kIpAddress, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length != 4) return NPmcResult::kDecodeError;
  m_reader.take(length);
  std::int32_t generic = 0;
  std::int32_t specific = 0;
  code = read_integer(&generic);
  if (code == NPmcResult::kSuccess) code = read_integer(&specific);
  if (code != NPmcResult::kSuccess) return code;
  if (generic == kEnterpriseSpecific) {
    // A negative specific-trap number has no sub-identifier.
    if (specific < 0) return NPmcResult::kDecodeError;
    code = trap->append_subid(0);
    if (code == NPmcResult::kSuccess) code = trap->append_subid(static_cast<std::uint32_t>(specific));
  } else if (generic >= 0 && generic < kEnterpriseSpecific) {
    code = trap->set_text(kGenericTrapBase);
    if (code == NPmcResult::kSuccess) code = trap->append_subid(static_cast<std::uint32_t>(generic) + 1);
  } else {
    LogError("decode error: generic trap No. > 6. ");
    return NPmcResult::kDecodeError;
  }
  if (code != NPmcResult::kSuccess) return code;

  IPmcAsnValue* stamp = pdu->get_time_stamp();
  if (stamp == nullptr) {
    stamp = pmc_create_asn_value(NPmcAsnValue::kTimeTicks, &code);
    if (stamp == nullptr) return code;
    pdu->set_time_stamp(stamp);
  }
  return visit_time_ticks(stamp);
}

template <>
ECode CPmcTransDecodeStream::process_trap_v2_header(IPmcPdu*) {
  return NPmcResult::kNotImplemented;
}

template <>
ECode CPmcTransDecodeStream::process_pdu(IPmcPdu* pdu) {
  std::uint8_t tag = 0;
  if (!m_reader.peek(&tag)) return NPmcResult::kDecodeError;
  const std::int32_t type = TypeOfTag(tag);
  pdu->set_type(type);
  if (type == NPmcPduType::kNone) {
    LogError("decode error: unknown pdu type.");
    return NPmcResult::kDecodeError;
  }
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(tag, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length != m_reader.left()) {
    LogError("decode error: pdu length is wrong.");
    return NPmcResult::kDecodeError;
  }
  if (type != NPmcPduType::kTrap) {
    code = process_header(pdu);
  } else if (m_version == NPmcSnmp::kVersion1) {
    code = process_trap_v1_header(pdu);
  } else {
    code = process_trap_v2_header(pdu);
  }
  if (code != NPmcResult::kSuccess || m_headerOnly) return code;

  IPmcVarBindList* list = pdu->get_var_bind_list();
  if (list == nullptr) {
    list = pms_create_var_bind_list(&code);
    if (list == nullptr) return code;
    pdu->set_var_bind_list(list);
  }
  code = process_var_bind_list(list);
  if (code != NPmcResult::kSuccess) return code;
  // A GetBulkRequest carries non-repeaters where others carry the error status.
  if (type != NPmcPduType::kTrap && type != NPmcPduType::kGetBulkRequest && pdu->get_error_status() != 0) {
    list->mark_error(pdu->get_error_status(), pdu->get_error_index());
  } else {
    list->set_all_status(0);
  }
  return NPmcResult::kSuccess;
}

template <>
ECode CPmcTransDecodeStream::visit_community_target(IPmcSnmpCTarget* target) {
  std::int32_t version = 0;
  ECode code = read_integer(&version);
  if (code != NPmcResult::kSuccess) return code;
  if (version != NPmcSnmp::kVersion1 && version != NPmcSnmp::kVersion2c) {
    LogError("decode error: unsupported snmp version.");
    return NPmcResult::kDecodeError;
  }
  m_version = version;
  target->set_version(version);
  std::uint32_t length = 0;
  code = m_reader.read_item(NPmcBerTag::kOctetString, &length);
  if (code != NPmcResult::kSuccess) return code;
  // The community is text: a terminating zero is added to its bytes, on the
  // stack for the usual short ones.
  const char* bytes = reinterpret_cast<const char*>(m_reader.take(length));
  char small[kSmallCommunity];
  if (length < sizeof small) {
    if (length > 0) std::memcpy(small, bytes, length);
    small[length] = 0;
    return target->set_community(small);
  }
  IPmcTextBuffer* text = CPmcTextBuffer::create();
  if (text == nullptr) return NPmcResult::kOutOfMemory;
  code = text->assign(bytes, length);
  if (code == NPmcResult::kSuccess) code = target->set_community(text->get_data());
  text->destroy();
  return code;
}

template <>
ECode CPmcTransDecodeStream::process_packet(IPmcSnmpPacket* packet) {
  if (packet == nullptr || m_raw == nullptr) return NPmcResult::kInvalidArgument;
  const std::uint8_t* begin = m_raw->get_cursor();
  m_reader.start(begin, begin == nullptr ? nullptr : begin + m_raw->remaining());
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(NPmcBerTag::kSequence, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length < m_reader.left()) {
    pmc_log_write("snmp", NPmcLogging::kLogInfo, "received packet is redundancy. be cut down.");
    m_reader.limit(length);
  } else if (length > m_reader.left()) {
    LogError("decode error: lack of received packet. can't go on decoding any more.");
    return NPmcResult::kDecodeError;
  }

  IPmcSnmpTarget* target = packet->get_target();
  if (target == nullptr) {
    if (m_kind == -1) {
      LogError("decode error: unknown translate type.");
      return NPmcResult::kInvalidArgument;
    }
    target = pms_create_snmp_target(m_kind, &code);
    if (target == nullptr) return code;
    packet->set_target(target);
  }
  IPmcPdu* pdu = packet->get_pdu();
  if (pdu == nullptr) {
    pdu = pms_create_pdu(&code);
    if (pdu == nullptr) return code;
    packet->set_pdu(pdu);
  }
  code = target->accept(this);
  if (code != NPmcResult::kSuccess) return code;
  return process_pdu(pdu);
}

namespace pmc_trans_stream {

IPmcSnmpStream* CreateDecoder(ECode* result) {
  IPmcSnmpStream* stream = new (std::nothrow) CPmcTransDecodeStream();
  pmc_report(result, stream == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return stream;
}

}  // namespace pmc_trans_stream
