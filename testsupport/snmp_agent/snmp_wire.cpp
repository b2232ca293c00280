// The test side's BER code.
#include "snmp_wire.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace snmp_wire {

namespace {

// A cursor over bytes that never reads past its end.
struct Reader {
  // The next unread byte. Both pointers look into the caller's buffer, which must outlive every
  // Reader made from it.
  const std::uint8_t* at;
  const std::uint8_t* end;

  // The next item's content when its tag is tag.
  std::optional<Reader> Item(std::uint8_t tag) {
    // An empty rest or another tag consumes nothing. Later failures may leave the cursor inside
    // the item, so callers give up or work on a copy.
    if (at == end || *at != tag) return std::nullopt;
    ++at;
    if (at == end) return std::nullopt;
    std::size_t length = *at++;
    // With the high bit set, the low seven bits count the length bytes that follow: 82 01 2C is
    // length 300. A count of 0, the indefinite form, is refused, as is one above 4.
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      if (count == 0 || count > 4 || static_cast<std::size_t>(end - at) < count) return std::nullopt;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | *at++;
    }
    // Compares against the bytes left instead of adding to the pointer, so a huge length cannot
    // carry it past the end.
    if (static_cast<std::size_t>(end - at) < length) return std::nullopt;
    // Bounded by this item, so reading nested items cannot run into what follows it.
    Reader content{at, at + length};
    at += length;
    return content;
  }
  // Any next item, whole (tag, length and content).
  std::optional<Bytes> Whole() {
    if (at == end) return std::nullopt;
    const std::uint8_t* start = at;
    // Reads through a copy, so a malformed item leaves this cursor where it was. Passing the
    // item's own first byte as the tag accepts every type.
    Reader copy = *this;
    if (!copy.Item(*at)) return std::nullopt;
    at = copy.at;
    return Bytes(start, at);
  }
  std::optional<std::int64_t> Int() {
    auto content = Item(0x02);
    // Five bytes are enough for an unsigned 32-bit value, which needs a leading zero byte once its
    // top bit is set.
    if (!content || content->at == content->end || content->end - content->at > 5) return std::nullopt;
    // Starting from -1 extends the sign: the single byte 80 gives -1 * 256 + 128 = -128.
    std::int64_t value = (*content->at & 0x80) ? -1 : 0;
    for (const std::uint8_t* p = content->at; p != content->end; ++p) value = value * 256 + *p;
    return value;
  }
};

std::optional<Oid> ReadOid(Reader content) {
  Oid oid;
  std::uint32_t arc = 0;
  bool first = true;
  for (const std::uint8_t* p = content.at; p != content.end; ++p) {
    // Each byte adds seven bits, and a set high bit means that more follow: 84 01 gives 4 * 128 +
    // 1 = 513.
    arc = (arc << 7) | (*p & 0x7F);
    if (*p & 0x80) continue;
    if (first) {
      // The first number packs two arcs as 40 * top + second: 43 gives 1.3. Top is at most 2, so
      // everything from 80 up belongs to it.
      const std::uint32_t top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
      oid.push_back(top);
      oid.push_back(arc - top * 40);
      first = false;
    } else {
      oid.push_back(arc);
    }
    arc = 0;
  }
  // A last byte with the high bit set promises another one, so the identifier is incomplete.
  if (content.at != content.end && (content.end[-1] & 0x80)) return std::nullopt;
  return oid;
}

}  // namespace

// An empty result is the failure sign, given for empty text, an empty part as in "1..3" or a
// character that is no digit; SetEntry and ValueOf test for it.
Oid ParseOid(const std::string& text) {
  Oid oid;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, '.')) {
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return Oid();
    oid.push_back(static_cast<std::uint32_t>(std::strtoul(part.c_str(), nullptr, 10)));
  }
  return oid;
}

std::string OidText(const Oid& oid) {
  std::string text;
  for (std::size_t i = 0; i < oid.size(); ++i) text += (i == 0 ? "" : ".") + std::to_string(oid[i]);
  return text;
}

Bytes Tlv(std::uint8_t tag, const Bytes& content) {
  Bytes item{tag};
  const std::size_t n = content.size();
  // Lengths up to 127 fit in one byte. Longer ones get a count byte and then the length, highest
  // byte first: 300 becomes 82 01 2C.
  if (n < 0x80) {
    item.push_back(static_cast<std::uint8_t>(n));
  } else {
    Bytes length;
    for (std::size_t rest = n; rest != 0; rest >>= 8) length.insert(length.begin(), static_cast<std::uint8_t>(rest));
    item.push_back(static_cast<std::uint8_t>(0x80 + length.size()));
    item.insert(item.end(), length.begin(), length.end());
  }
  item.insert(item.end(), content.begin(), content.end());
  return item;
}

Bytes Integer(std::int64_t value, std::uint8_t tag) {
  Bytes content;
  do {
    content.insert(content.begin(), static_cast<std::uint8_t>(value & 0xFF));
    // Stops once the rest is pure sign and the front byte's top bit agrees with it, which gives
    // the shortest form: 127 is 7F, 128 is 00 80 and -1 is FF. The body runs at least once, so 0
    // still gets a byte.
    value >>= 8;
  } while (!((value == 0 && !(content.front() & 0x80)) || (value == -1 && (content.front() & 0x80))));
  return Tlv(tag, content);
}

Bytes Unsigned(std::uint32_t value, std::uint8_t tag) {
  // Widened to 64 bits first, so 0xFFFFFFFF is written as 00 FF FF FF FF and not as -1.
  return Integer(static_cast<std::int64_t>(value), tag);
}

Bytes OctetString(const std::string& bytes, std::uint8_t tag) {
  return Tlv(tag, Bytes(bytes.begin(), bytes.end()));
}

Bytes ObjectId(const Oid& oid) {
  Bytes content;
  // With two or more arcs the loop starts at 1, where the first two are merged: 1.3 becomes 43. A
  // single arc is written as it is.
  for (std::size_t i = oid.size() >= 2 ? 1 : 0; i < oid.size(); ++i) {
    std::uint32_t arc = i == 1 ? oid[0] * 40 + oid[1] : oid[i];
    // The last group goes in first, without the high bit, and higher groups are put before it with
    // the bit set: 513 becomes 84 01.
    Bytes groups{static_cast<std::uint8_t>(arc & 0x7F)};
    for (arc >>= 7; arc != 0; arc >>= 7) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (arc & 0x7F)));
    content.insert(content.end(), groups.begin(), groups.end());
  }
  return Tlv(0x06, content);
}

Bytes Null(std::uint8_t tag) {
  return Tlv(tag, Bytes());
}

Bytes Hex(const std::string& text) {
  Bytes bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\n') digits += c;
  }
  // Takes digits in pairs after blanks and newlines are gone; an odd last digit is left out.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  return bytes;
}

std::string ToHex(const Bytes& bytes) {
  std::string text;
  // Room for a blank, two digits and the terminating zero.
  char part[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(part, sizeof part, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += part;
  }
  return text;
}

Bytes Encode(const Message& message) {
  // Built from the inside out, because each item's length must be known before its header can be
  // written.
  Bytes list;
  for (const Binding& b : message.bindings) {
    Bytes pair = ObjectId(b.name);
    // The value is already a whole item with tag and length, so it is appended without another
    // wrapping.
    pair.insert(pair.end(), b.value.begin(), b.value.end());
    const Bytes item = Tlv(0x30, pair);
    list.insert(list.end(), item.begin(), item.end());
  }
  Bytes pdu = Integer(message.requestId);
  // The order id, status, index, list is the one Decode reads back.
  for (const Bytes& part : {Integer(message.errorStatus), Integer(message.errorIndex), Tlv(0x30, list)})
    pdu.insert(pdu.end(), part.begin(), part.end());
  Bytes whole = Integer(message.version);
  for (const Bytes& part : {OctetString(message.community), Tlv(message.pduTag, pdu)})
    whole.insert(whole.end(), part.begin(), part.end());
  return Tlv(0x30, whole);
}

std::optional<Message> Decode(const Bytes& bytes) {
  Reader all{bytes.data(), bytes.data() + bytes.size()};
  // A message that lost its last byte already fails here, as the outer length no longer fits.
  auto outer = all.Item(0x30);
  if (!outer) return std::nullopt;
  Message message;
  auto version = outer->Int();
  auto community = outer->Item(0x04);
  // The test for remaining bytes guards the read of the PDU tag below.
  if (!version || !community || outer->at == outer->end) return std::nullopt;
  message.version = *version;
  message.community.assign(community->at, community->end);
  message.pduTag = *outer->at;
  // A4 is the v1 trap, whose body has other fields than the id, status and index read next.
  if (message.pduTag < 0xA0 || message.pduTag > 0xA8 || message.pduTag == 0xA4) return std::nullopt;
  auto pdu = outer->Item(message.pduTag);
  if (!pdu) return std::nullopt;
  // Each call moves the cursor, so these four must stay in this order.
  auto id = pdu->Int();
  auto status = pdu->Int();
  auto index = pdu->Int();
  auto list = pdu->Item(0x30);
  if (!id || !status || !index || !list) return std::nullopt;
  message.requestId = *id;
  message.errorStatus = *status;
  message.errorIndex = *index;
  while (list->at != list->end) {
    auto pair = list->Item(0x30);
    if (!pair) return std::nullopt;
    auto name = pair->Item(0x06);
    if (!name) return std::nullopt;
    auto oid = ReadOid(*name);
    // Kept encoded, so values of any type, exceptions included, pass through Encode unchanged.
    auto value = pair->Whole();
    if (!oid || !value) return std::nullopt;
    message.bindings.push_back(Binding{*oid, *value});
  }
  return message;
}

// Returns a whole encoded item, ready to be a binding's value, or nothing for an unknown type or a
// malformed number.
std::optional<Bytes> ValueOf(const std::string& type, const std::string& text) {
  char* end = nullptr;
  if (type == "INTEGER") {
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The number must fill the text: empty text stops at the start, and "12x" stops at the x.
    if (end == text.c_str() || *end != 0) return std::nullopt;
    return Integer(value);
  }
  if (type == "COUNTER32" || type == "GAUGE32" || type == "TIMETICKS") {
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Checked while still 64 bits wide; after the cast below, a larger number would have wrapped
    // unnoticed.
    if (end == text.c_str() || *end != 0 || value > 0xFFFFFFFFull) return std::nullopt;
    const std::uint8_t tag = type == "COUNTER32" ? 0x41 : type == "GAUGE32" ? 0x42 : 0x43;
    return Unsigned(static_cast<std::uint32_t>(value), tag);
  }
  if (type == "STRING") return OctetString(text);
  if (type == "HEX") {
    const Bytes bytes = Hex(text);
    return Tlv(0x04, bytes);
  }
  if (type == "OID") {
    const Oid oid = ParseOid(text);
    if (oid.empty()) return std::nullopt;
    return ObjectId(oid);
  }
  if (type == "IPADDRESS") {
    const Oid parts = ParseOid(text);
    Bytes bytes;
    for (std::uint32_t p : parts) bytes.push_back(static_cast<std::uint8_t>(p));
    return Tlv(0x40, bytes);
  }
  if (type == "NULL") return Null();
  return std::nullopt;
}

}  // namespace snmp_wire
