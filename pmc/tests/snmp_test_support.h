// What the SNMP tests share: owning pointers for the message objects, hex text
// of byte strings and BER items (the fake agent's), a small builder of
// hand-made messages, and encoding and decoding through the translator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <snmp_wire.h>

#include "asn/pmc_asn_factories.h"
#include "base/pmc_owned.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace pmc_snmp_test {

using NPmcResult::ECode;
using Bytes = snmp_wire::Bytes;

template <class T>
using Owned = CPmcOwned<T>;

using snmp_wire::Hex;
using snmp_wire::ToHex;
using snmp_wire::Tlv;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A message: version, community, and a PDU of tag pduTag around body.
inline Bytes Message(std::uint8_t version, const std::string& community, std::uint8_t pduTag,
                     const Bytes& body) {
  return Tlv(0x30, Cat({Tlv(0x02, {version}), Tlv(0x04, Bytes(community.begin(), community.end())),
                        Tlv(pduTag, body)}));
}

// A PDU body: request id, error status and index as one-byte INTEGERs, then
// the given binding items.
inline Bytes Body(std::uint8_t id, std::uint8_t status, std::uint8_t index, const Bytes& bindings) {
  return Cat({Tlv(0x02, {id}), Tlv(0x02, {status}), Tlv(0x02, {index}), Tlv(0x30, bindings)});
}

// One binding of 1.3.6.1.2.1.1.5.0 to the raw value item.
inline Bytes Binding(const Bytes& value) {
  return Tlv(0x30, Cat({Hex("06 08 2B 06 01 02 01 01 05 00"), value}));
}

inline Owned<IPmcAsnObjectID> Oid(const char* text) {
  return Owned<IPmcAsnObjectID>(pmc_create_asn_object_id(text, nullptr));
}

inline IPmcAsnValue* Value(NPmcAsnValue::EAsnType type, const char* text) {
  IPmcAsnValue* value =
      text == nullptr ? pmc_create_asn_value(type, nullptr) : pmc_create_asn_value(text, type, nullptr);
  EXPECT_NE(value, nullptr) << std::hex << type << " " << (text == nullptr ? "" : text);
  return value;
}

inline Owned<IPmcSnmpCTarget> Target(std::int32_t version, const char* community,
                                     std::uint32_t maxSize = 1400) {
  Owned<IPmcSnmpCTarget> target(pms_create_snmp_c_target(nullptr));
  target->set_version(version);
  target->set_max_size(maxSize);
  if (community != nullptr) target->set_community(community);
  return target;
}

struct Bind {
  const char* oid;
  NPmcAsnValue::EAsnType type;
  const char* value;  // text form; null for the types without data
};

inline Owned<IPmcPdu> Pdu(std::int32_t type, std::int32_t id, std::initializer_list<Bind> binds) {
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(type);
  pdu->set_request_id(id);
  for (const Bind& b : binds) {
    EXPECT_EQ(pdu->add_var_bind(Oid(b.oid).release(), Value(b.type, b.value)), NPmcResult::kSuccess) << b.oid;
  }
  return pdu;
}

inline IPmcSnmpTranslator* Translator() {
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  translator->select_stream("TransStream");
  return translator;
}

// The message bytes from the raw packet's cursor to its end.
inline Bytes Message(IPmcRawPacket* raw) {
  return Bytes(raw->get_cursor(), raw->get_cursor() + raw->remaining());
}

// Encodes pdu for target; the bytes, or empty with the code in *code.
inline Bytes Encode(IPmcPdu* pdu, IPmcSnmpTarget* target, ECode* code = nullptr,
                    std::int32_t* fitted = nullptr) {
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  const ECode result = Translator()->encode(pdu, target, raw.get(), fitted);
  if (code != nullptr) *code = result;
  return result == NPmcResult::kSuccess ? Message(raw.get()) : Bytes();
}

// Decodes bytes from a buffer of exactly their size (so any read past the end
// shows under AddressSanitizer) into packet.
inline ECode Decode(const Bytes& bytes, IPmcSnmpPacket* packet, std::int32_t kind = 0) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() == 0 ? 1 : bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  raw->attach(bytes.empty() ? nullptr : exact.get(), static_cast<std::uint32_t>(bytes.size()),
              NPmcRawOwnership::kNotOwned);
  return Translator()->decode_packet(raw.get(), packet, kind);
}

// The text form of a value ("" when there is none).
inline std::string Text(IPmcAsnValue* value) {
  if (value == nullptr) return "<none>";
  IPmcTextBuffer* buffer = value->get_text(nullptr);
  if (buffer == nullptr) return "<no text>";
  std::string text =
      buffer->get_length() == 0 ? std::string() : std::string(buffer->get_data(), buffer->get_length());
  buffer->destroy();
  return text;
}

}  // namespace pmc_snmp_test
