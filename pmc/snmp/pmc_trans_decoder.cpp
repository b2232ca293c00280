// CPmcTransDecodeStream: BER to packets. Whatever arrives is read here, so
// every length is checked against the bytes that remain before it is used.
#include "snmp/pmc_trans_decoder.h"

#include <cstring>

#include "asn/pmc_asn_factories.h"
#include "asn/pmc_asn_number_text.h"
#include "asn/pmc_asn_object_id.h"
#include "base/pmc_buffers.h"
#include "log/pmc_log.h"
#include "snmp/pmc_snmp_pdu.h"
#include "snmp/pmc_snmp_target.h"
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

// Foreign identifiers of up to this many sub-identifiers are decoded without a
// heap block.
constexpr std::uint32_t kSmallOidNumbers = 64;
// Communities shorter than this are made text on the stack.
constexpr std::size_t kSmallCommunity = 256;

// Sets an identifier that is not the library's own to the dotted text of the
// sub-identifiers content holds (room for most numbers). Kept out of line: the
// library's own identifiers are the usual case.
[[gnu::noinline]] ECode SetForeignOid(IPmcAsnObjectID* value, std::uint32_t most, CPmcBerReader& content) {
  std::uint32_t smallNumbers[kSmallOidNumbers];
  auto* numbers = most <= kSmallOidNumbers
                      ? smallNumbers
                      : static_cast<std::uint32_t*>(pmc_memory::Allocate(static_cast<std::size_t>(most) * 4));
  if (numbers == nullptr) return NPmcResult::kOutOfMemory;
  std::uint32_t count = 0;
  ECode code = content.read_object_id(numbers, &count);
  char* text = nullptr;
  if (code == NPmcResult::kSuccess) {
    text = static_cast<char*>(pmc_memory::Allocate(NPmcNumberText::dotted_room(count) + 1));
    if (text == nullptr) code = NPmcResult::kOutOfMemory;
  }
  if (code == NPmcResult::kSuccess) {
    const std::uint32_t length = NPmcNumberText::format_dotted(numbers, count, text);
    code = value->set_bytes(reinterpret_cast<const std::uint8_t*>(text), length);
  }
  pmc_memory::Free(text);
  if (numbers != smallNumbers) pmc_memory::Free(numbers);
  return code;
}

// Gives back a slot made for a value that was never made in it.
void DecoderReleaseValueSlot(CPmcObjectSlot* slot) {
  pmc_memory::FreeObject(slot->address);
  *slot = CPmcObjectSlot{};
}

// The bindings from reader's position on (a copy: the decoder's own reader
// does not move), counted up to the first item that is no well-framed
// sequence. It only sizes what is made for them; the decode itself checks
// every item again.
std::uint32_t CountBindings(CPmcBerReader reader) {
  std::uint32_t count = 0;
  std::uint32_t length = 0;
  while (reader.left() > 0 && reader.read_item(NPmcBerTag::kSequence, &length) == NPmcResult::kSuccess) {
    reader.take(length);
    ++count;
  }
  return count;
}

// New bindings for a list, made ahead in blocks of up to CPmcVarBind::kMaxBatch
// and handed out one at a time; those never handed out go with the batch.
class CPmcBindingBatch {
 public:
  CPmcBindingBatch() = default;
  CPmcBindingBatch(const CPmcBindingBatch&) = delete;
  CPmcBindingBatch& operator=(const CPmcBindingBatch&) = delete;
  ~CPmcBindingBatch() {
    for (std::uint32_t i = m_next; i < m_count; ++i) {
      DecoderReleaseValueSlot(&m_valueSlots[i]);
      m_bindings[i]->destroy();
    }
  }

  // The next new binding and its value slot (written); when none is left, a
  // new block is made for ahead of them (at least one). Null with the
  // failure's code.
  CPmcVarBind* take(std::uint32_t ahead, CPmcObjectSlot* valueSlot, ECode* result) {
    if (m_next == m_count) {
      const std::uint32_t count = ahead == 0 ? 1 : (ahead < CPmcVarBind::kMaxBatch ? ahead : CPmcVarBind::kMaxBatch);
      m_next = m_count = 0;
      if (!CPmcVarBind::create_batch(count, m_bindings, m_valueSlots, result)) return nullptr;
      m_count = count;
    }
    *valueSlot = m_valueSlots[m_next];
    return m_bindings[m_next++];
  }

 private:
  CPmcVarBind* m_bindings[CPmcVarBind::kMaxBatch];
  CPmcObjectSlot m_valueSlots[CPmcVarBind::kMaxBatch];
  std::uint32_t m_next = 0;
  std::uint32_t m_count = 0;
};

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
  m_newList = nullptr;
}

template <>
std::int32_t CPmcTransDecodeStream::get_written_count() {
  return 0;
}

template <>
ECode CPmcTransDecodeStream::visit_object_id(IPmcAsnObjectID* value) {
  void* own = nullptr;
  value->get_interface(NPmcAsnInterface::kObjectIdClass, &own);
  auto* mine = static_cast<CPmcAsnObjectID*>(own);
  if (mine != nullptr) {
    mine->clear();
  } else {
    value->clear();
  }
  std::uint32_t length = 0;
  ECode code = m_reader.read_header(NPmcBerTag::kObjectId, &length);
  if (code != NPmcResult::kSuccess) return code;
  if (length > m_reader.left()) {
    LogError("decode error. oid format is wrong.");
    return NPmcResult::kDecodeError;
  }
  if (length == 0) return NPmcResult::kSuccess;
  // The sub-identifiers are read within the item's own bytes, each at least
  // one byte, the first giving two; our own identifiers take them as numbers.
  const std::uint8_t* bytes = m_reader.take(length);
  CPmcBerReader content;
  content.start(bytes, bytes + length);
  const auto read = [&content](std::uint32_t* room, std::uint32_t* count) {
    return content.read_object_id(room, count);
  };
  code = mine != nullptr ? mine->fill_numbers(length + 1, read) : SetForeignOid(value, length + 1, content);
  if (code == NPmcResult::kDecodeError) LogError("decode error. oid format is wrong.");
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
template <class Binding>
ECode CPmcTransDecodeStream::decode_var_bind(Binding* binding) {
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
ECode CPmcTransDecodeStream::process_var_bind(IPmcVarBind* binding) {
  return decode_var_bind(binding);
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
  const std::uint32_t total = CountBindings(m_reader);
  // A list made for this message starts empty and gets its array once.
  const bool fresh = list == m_newList && m_newList != nullptr;
  if (fresh) {
    code = m_newList->reserve(total);
    if (code != NPmcResult::kSuccess) return code;
  }
  // Into the list's bindings by position; more are appended, surplus ones go.
  CPmcBindingBatch batch;
  std::uint32_t index = 0;
  for (; m_reader.left() > 0; ++index) {
    IPmcVarBind* binding = fresh ? nullptr : list->at(index);
    if (binding == nullptr) {
      CPmcVarBind* made = batch.take(total > index ? total - index : 1, &m_valueSlot, &code);
      if (made == nullptr) return code;
      code = fresh ? m_newList->append(made) : list->append(made);
      if (code != NPmcResult::kSuccess) {
        DecoderReleaseValueSlot(&m_valueSlot);
        made->destroy();
        return code;
      }
      code = decode_var_bind(made);
    } else {
      code = decode_var_bind(binding);
    }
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
    m_newList = new (std::nothrow) CPmcVarBindList();
    if (m_newList == nullptr) return NPmcResult::kOutOfMemory;
    list = m_newList;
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
  IPmcPdu* pdu = packet->get_pdu();
  m_newList = nullptr;
  if (target == nullptr && pdu == nullptr && m_kind == NPmcTargetKind::kCommunityBased) {
    // A new packet's target, PDU and binding list are made in one block.
    const std::size_t sizes[] = {sizeof(CPmcSnmpCTarget), sizeof(CPmcPdu), sizeof(CPmcVarBindList)};
    CPmcObjectSlot slots[3];
    const std::uint32_t parts = m_headerOnly ? 2 : 3;
    if (!pmc_memory::AllocateObjects(sizes, parts, slots)) return NPmcResult::kOutOfMemory;
    // Default-initialised: no field is left without its initial value.
    target = new (slots[0]) CPmcSnmpCTarget;
    pdu = new (slots[1]) CPmcPdu;
    if (!m_headerOnly) {
      m_newList = new (slots[2]) CPmcVarBindList;
      pdu->set_var_bind_list(m_newList);
    }
    packet->set_target(target);
    packet->set_pdu(pdu);
  }
  if (target == nullptr) {
    if (m_kind == -1) {
      LogError("decode error: unknown translate type.");
      return NPmcResult::kInvalidArgument;
    }
    target = pms_create_snmp_target(m_kind, &code);
    if (target == nullptr) return code;
    packet->set_target(target);
  }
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

ECode RunDecoder(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind, bool header_only) {
  CPmcTransDecodeStream stream;
  stream.prepare(raw, kind, header_only);
  return stream.process_packet(packet);
}

}  // namespace pmc_trans_stream
