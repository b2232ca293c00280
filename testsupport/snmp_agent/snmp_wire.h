// The test side's own small BER code for SNMP v1/v2c messages: just enough to
// read a request and write a reply or a hand-made datagram. It shares nothing
// with kestpmc's codec, so a fault there cannot hide in both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snmp_wire {

using Bytes = std::vector<std::uint8_t>;
using Oid = std::vector<std::uint32_t>;

// "1.3.6.1" -> arcs; empty for a text that is not dotted numbers.
Oid ParseOid(const std::string& text);
std::string OidText(const Oid& oid);

// One item: tag, definite length (short or long form), content.
Bytes Tlv(std::uint8_t tag, const Bytes& content);
Bytes Integer(std::int64_t value, std::uint8_t tag = 0x02);
// Gauge32, Counter32, TimeTicks: unsigned, with a leading 0 when needed.
Bytes Unsigned(std::uint32_t value, std::uint8_t tag);
Bytes OctetString(const std::string& bytes, std::uint8_t tag = 0x04);
Bytes ObjectId(const Oid& oid);
Bytes Null(std::uint8_t tag = 0x05);

// "30 26 02" -> bytes (blanks ignored); and back as upper-case pairs.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);

// One binding of a message: the name and the value's whole item.
struct Binding {
  Oid name;
  Bytes value;
};

// A community-based message with a request-like PDU (not a v1 trap).
struct Message {
  std::int64_t version = 0;
  std::string community;
  std::uint8_t pduTag = 0xA0;
  std::int64_t requestId = 0;
  std::int64_t errorStatus = 0;
  std::int64_t errorIndex = 0;
  std::vector<Binding> bindings;
};

// The message in bytes; and read back, nothing for bytes that are not one.
Bytes Encode(const Message& message);
std::optional<Message> Decode(const Bytes& bytes);

// The value item of a table line's type and text: INTEGER, STRING, HEX (octets
// from hex), OID, IPADDRESS (dotted bytes, as many as given), COUNTER32,
// GAUGE32, TIMETICKS, NULL. Nothing for an unknown type or a bad text.
std::optional<Bytes> ValueOf(const std::string& type, const std::string& text);

}  // namespace snmp_wire
