// The SNMP client's own BER: an encoder that writes a request back to front
// with a sticky overflow, and a decoder that takes a GetResponse or a Trap
// only when it fills the datagram exactly, every length checked against the
// bytes left before it is trusted.
#include <cstring>

#include "network/lm_network.h"

namespace {

// The largest length the two-byte length form carries.
constexpr DWORD kMaxLength = 0xFFFF;

// Writes BER from the end of a buffer towards its start. Once a byte does not
// fit, every later write is refused and Length() answers 0.
class SnmpBerWriter {
 public:
  // Writing starts at the end, so the finished bytes are those from cursor_ up to end_.
  SnmpBerWriter(BYTE* out, DWORD size) : start_(out), end_(out + size), cursor_(out + size) {}

  // The number of bytes written so far, counted from the end. A mark taken before some content
  // therefore stays valid as the buffer fills downwards, and Wrap subtracts it to get the
  // content's length.
  DWORD Mark() const { return static_cast<DWORD>(end_ - cursor_); }
  BOOL Failed() const { return failed_; }
  void Fail() { failed_ = TRUE; }
  const BYTE* Data() const { return cursor_; }

  void Byte(DWORD b) {
    // Testing before the decrement keeps cursor_ from passing start_; a buffer of size 0 fails on
    // its first byte.
    if (failed_ || cursor_ == start_) {
      failed_ = TRUE;
      return;
    }
    *--cursor_ = static_cast<BYTE>(b);
  }

  void Bytes(const BYTE* bytes, DWORD count) {
    // Last byte first, so that the run reads forwards in the buffer.
    for (DWORD i = count; i > 0 && !failed_; --i) Byte(bytes[i - 1]);
  }

  // The tag and length in front of what was written since `mark`.
  void Wrap(DWORD tag, DWORD mark) {
    if (failed_) return;
    const DWORD content = Mark() - mark;
    if (content > kMaxLength) {
      failed_ = TRUE;
      return;
    }
    // Length bytes also go in back to front, the form byte last. A content of 300 (0x012C) is
    // written 2C, 01, 82 and reads 82 01 2C; one of 200 reads 81 C8.
    if (content < 0x80) {
      Byte(content);
    } else if (content < 0x100) {
      Byte(content);
      Byte(0x81);
    } else {
      Byte(content & 0xFF);
      Byte(content >> 8);
      Byte(0x82);
    }
    Byte(tag);
  }

  // The fewest two's-complement bytes (1 to 4) of a 32-bit integer.
  void Integer(DWORD tag, INT value) {
    const DWORD mark = Mark();
    const DWORD bits = static_cast<DWORD>(value);
    DWORD count = 4;
    // A leading byte is dropped only while the next byte's top bit still gives the same sign. 128
    // keeps two bytes, 00 80, since 80 alone would read as -128; -1 shrinks to the single byte FF.
    while (count > 1) {
      const DWORD top = (bits >> (8 * (count - 1))) & 0xFF;
      const DWORD nextHigh = (bits >> (8 * (count - 2))) & 0x80;
      if ((top == 0x00 && nextHigh == 0) || (top == 0xFF && nextHigh != 0)) {
        --count;
      } else {
        break;
      }
    }
    for (DWORD i = 0; i < count; ++i) Byte((bits >> (8 * i)) & 0xFF);
    Wrap(tag, mark);
  }

  // One sub-identifier in base 128, most significant group first.
  void SubIdentifier(DWORD value) {
    // The last group carries no continuation bit and is written first; the groups before it get
    // 0x80. 64001 is written 01, F4, 83 and reads 83 F4 01. Zero still takes one byte.
    Byte(value & 0x7F);
    for (value >>= 7; value != 0; value >>= 7) Byte(0x80 | (value & 0x7F));
  }

  // The first two components share the first sub-identifier.
  void ObjectId(const DWORD* components, DWORD count) {
    // Computed in 64 bits so that a large component can't wrap round before the range check. For
    // 1.3 the sum is 43.
    const unsigned long long first = 40ull * components[0] + (count > 1 ? components[1] : 0);
    if (count < 2 || count > LM_SNMP_MAX_COMPONENTS || first > 0xFFFFFFFFull) {
      failed_ = TRUE;
      return;
    }
    const DWORD mark = Mark();
    for (DWORD i = count; i > 2; --i) SubIdentifier(components[i - 1]);
    SubIdentifier(static_cast<DWORD>(first));
    Wrap(LM_BER_OID, mark);
  }

 private:
  BYTE* start_;
  BYTE* end_;
  BYTE* cursor_;
  BOOL failed_ = FALSE;
};

// Writes one value by its type. For an OID, valueLength counts the bytes of the component array,
// four per component, not the encoded bytes; for the integer types it is not used, as Integer
// finds the size itself.
void WriteValue(SnmpBerWriter& out, const SnmpBinding& binding) {
  const DWORD type = binding.valueType;
  switch (type) {
    case LM_BER_INTEGER:
    case LM_BER_COUNTER:
    case LM_BER_GAUGE:
    case LM_BER_TIMETICKS:
      out.Integer(type, binding.value.integer);
      return;
    case LM_BER_OCTETS:
    case LM_BER_IPADDRESS:
    case LM_BER_OPAQUE: {
      // Checked before Bytes reads from the value; Fail makes the whole encoding come out as 0.
      if (binding.valueLength > LM_SNMP_MAX_VALUE) {
        out.Fail();
        return;
      }
      const DWORD mark = out.Mark();
      out.Bytes(binding.value.bytes, binding.valueLength);
      out.Wrap(type, mark);
      return;
    }
    case LM_BER_OID:
      out.ObjectId(binding.value.components, binding.valueLength / 4);
      return;
    default:
      // Other types, NULL among them, go out with an empty value: the zero length first, then the
      // tag in front of it.
      out.Byte(0);
      out.Byte(type);
      return;
  }
}

// ---- Reading --------------------------------------------------------------------

// The bytes of one element still to read.
struct BerCursor {
  // Each advance of p is preceded by a check against Left(). That keeps p from passing end, where
  // the subtraction would turn into a huge count.
  const BYTE* p;
  const BYTE* end;
  DWORD Left() const { return static_cast<DWORD>(end - p); }
  BOOL AtEnd() const { return p == end; }
};

// One element of the given tag: its content becomes `inner`, and `c` moves
// past it. High-number tags, the indefinite form and lengths of more than two
// bytes are refused, as is a length beyond the bytes left.
BOOL TakeElement(BerCursor& c, DWORD* tag, BerCursor* inner) {
  if (c.Left() < 2) return FALSE;
  const DWORD t = c.p[0];
  const DWORD first = c.p[1];
  // The cursor moves even when the element is refused further down, so after a FALSE it must not
  // be used again; the callers give up the whole message.
  c.p += 2;
  if ((t & 0x1F) == 0x1F) return FALSE;
  DWORD length = first;
  if (first == 0x81) {
    if (c.Left() < 1) return FALSE;
    length = c.p[0];
    c.p += 1;
  } else if (first == 0x82) {
    if (c.Left() < 2) return FALSE;
    // High byte first: 82 01 2C gives 300. A long form is also taken for a length that would have
    // fitted a shorter one.
    length = (static_cast<DWORD>(c.p[0]) << 8) | c.p[1];
    c.p += 2;
  } else if (first >= 0x80) {
    return FALSE;
  }
  // Compared once the length bytes are consumed, so only the content counts. This check keeps
  // `inner` within its enclosing element.
  if (length > c.Left()) return FALSE;
  *tag = t;
  // `inner` points into the caller's datagram; nothing is copied, so the buffer must outlive the
  // cursor.
  inner->p = c.p;
  inner->end = c.p + length;
  c.p += length;
  return TRUE;
}

// A wrong tag is noticed only after `c` has passed the element, so this can't be used to probe for
// an optional one.
BOOL TakeTagged(BerCursor& c, DWORD expected, BerCursor* inner) {
  DWORD tag = 0;
  return TakeElement(c, &tag, inner) && tag == expected;
}

// 1 to 4 content bytes, sign-extended.
BOOL IntegerContent(const BerCursor& content, INT* value) {
  const DWORD n = content.Left();
  if (n == 0 || n > 4) return FALSE;
  // The starting bits are the sign: the single byte 80 becomes 0xFFFFFF80, or -128, while 00 80
  // becomes 128.
  DWORD bits = (content.p[0] & 0x80) ? 0xFFFFFFFFu : 0u;
  for (DWORD i = 0; i < n; ++i) bits = (bits << 8) | content.p[i];
  *value = static_cast<INT>(bits);
  return TRUE;
}

BOOL TakeInteger(BerCursor& c, DWORD tag, INT* value) {
  BerCursor content{};
  return TakeTagged(c, tag, &content) && IntegerContent(content, value);
}

// At most 60 components of 32 bits; the last byte ends its sub-identifier. The
// first sub-identifier holds two components: below 80 as 40 x first + second,
// from 80 on the first is 2.
BOOL OidContent(const BerCursor& content, DWORD* components, DWORD* count) {
  const DWORD n = content.Left();
  if (n == 0 || (content.p[n - 1] & 0x80) != 0) return FALSE;
  DWORD found = 0;
  DWORD value = 0;
  for (DWORD i = 0; i < n; ++i) {
    // Tested before the shift, which would otherwise push set bits out of the 32 and yield a
    // different component.
    if (value > (0xFFFFFFFFu >> 7)) return FALSE;
    value = (value << 7) | (content.p[i] & 0x7F);
    if (content.p[i] & 0x80) continue;
    if (found == 0) {
      // 43 gives 1 and 3; 120 gives 2 and 40. A successful decode therefore has at least two
      // components.
      components[0] = value < 80 ? value / 40 : 2;
      components[1] = value < 80 ? value % 40 : value - 80;
      found = 2;
    } else {
      if (found == LM_SNMP_MAX_COMPONENTS) return FALSE;
      components[found++] = value;
    }
    value = 0;
  }
  *count = found;
  return TRUE;
}

BOOL ReadValue(BerCursor& c, SnmpBinding* binding) {
  DWORD tag = 0;
  BerCursor content{};
  if (!TakeElement(c, &tag, &content)) return FALSE;
  // Stored before the content is checked, so a refused value leaves the binding half filled.
  binding->valueType = static_cast<BYTE>(tag);
  switch (tag) {
    case LM_BER_INTEGER:
    case LM_BER_COUNTER:
    case LM_BER_GAUGE:
    case LM_BER_TIMETICKS:
      // The size of the decoded integer, not of its bytes in the datagram.
      binding->valueLength = sizeof(INT);
      return IntegerContent(content, &binding->value.integer);
    case LM_BER_OCTETS:
    case LM_BER_IPADDRESS:
    case LM_BER_OPAQUE:
      if (content.Left() > LM_SNMP_MAX_VALUE) return FALSE;
      binding->valueLength = static_cast<WORD>(content.Left());
      std::memcpy(binding->value.bytes, content.p, content.Left());
      return TRUE;
    case LM_BER_NULL:
    case LM_BER_NO_SUCH_OBJECT:
    case LM_BER_NO_SUCH_INSTANCE:
    case LM_BER_END_OF_MIB_VIEW:
      // An empty value, or the agent's word that the object has none.
      binding->valueLength = 0;
      return content.AtEnd();
    case LM_BER_OID: {
      DWORD count = 0;
      if (!OidContent(content, binding->value.components, &count)) return FALSE;
      binding->valueLength = static_cast<WORD>(count * 4);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL ReadBindings(BerCursor& c, SnmpMessage* message) {
  BerCursor list{};
  if (!TakeTagged(c, LM_BER_SEQUENCE, &list)) return FALSE;
  message->bindingCount = 0;
  while (!list.AtEnd()) {
    // One binding too many refuses the message instead of cutting the list short.
    if (message->bindingCount == LM_SNMP_MAX_BINDINGS) return FALSE;
    SnmpBinding* binding = &message->bindings[message->bindingCount];
    BerCursor item{}, name{};
    DWORD count = 0;
    if (!TakeTagged(list, LM_BER_SEQUENCE, &item) || !TakeTagged(item, LM_BER_OID, &name) ||
        !OidContent(name, binding->oid, &count) || !ReadValue(item, binding) || !item.AtEnd())
      return FALSE;
    binding->oidLength = static_cast<WORD>(count * 4);
    // Counted only once name and value are both read and the item is used up, so the bindings
    // below bindingCount are complete. An empty list is accepted with a count of 0, which callers
    // must allow for.
    ++message->bindingCount;
  }
  return TRUE;
}

BOOL ReadResponse(BerCursor& pdu, SnmpMessage* message) {
  INT id = 0, status = 0, index = 0;
  if (!TakeInteger(pdu, LM_BER_INTEGER, &id) || !TakeInteger(pdu, LM_BER_INTEGER, &status) ||
      !TakeInteger(pdu, LM_BER_INTEGER, &index))
    return FALSE;
  // The encoder casts the id to a signed integer; casting back restores the same 32 bits, so an id
  // above 0x7FFFFFFF still compares equal.
  message->requestId = static_cast<DWORD>(id);
  message->errorStatus = static_cast<DWORD>(status);
  message->errorIndex = static_cast<DWORD>(index);
  return ReadBindings(pdu, message);
}

// A version 1 trap: enterprise, agent address of exactly 4 bytes, generic and
// specific trap and time stamp; only its bindings are kept.
BOOL ReadTrap(BerCursor& pdu, SnmpMessage* message) {
  BerCursor enterprise{}, agent{};
  // Decoded only to check that the enterprise is well formed, then dropped.
  DWORD components[LM_SNMP_MAX_COMPONENTS];
  DWORD count = 0;
  INT generic = 0, specific = 0, stamp = 0;
  if (!TakeTagged(pdu, LM_BER_OID, &enterprise) || !OidContent(enterprise, components, &count) ||
      !TakeTagged(pdu, LM_BER_IPADDRESS, &agent) || agent.Left() != 4 ||
      !TakeInteger(pdu, LM_BER_INTEGER, &generic) || !TakeInteger(pdu, LM_BER_INTEGER, &specific) ||
      !TakeInteger(pdu, LM_BER_TIMETICKS, &stamp))
    return FALSE;
  message->requestId = 0;
  message->errorStatus = 0;
  message->errorIndex = 0;
  return ReadBindings(pdu, message);
}

}  // namespace

DWORD LM_SnmpEncode(const SnmpMessage* message, BYTE* out, DWORD size) {
  if (message == nullptr || out == nullptr) return 0;
  if (message->pduKind != LM_PDU_GET && message->pduKind != LM_PDU_GETNEXT && message->pduKind != LM_PDU_SET)
    return 0;
  if (message->bindingCount > LM_SNMP_MAX_BINDINGS) return 0;
  const SIZE_T communityLength = strnlen(message->community, LM_SNMP_MAX_COMMUNITY);
  SnmpBerWriter w(out, size);
  // This mark serves three Wrap calls: the binding list, the PDU and the outer sequence all end at
  // the last byte of the datagram. Only their starts differ.
  const DWORD list = w.Mark();
  for (DWORD i = message->bindingCount; i > 0; --i) {
    const SnmpBinding& b = message->bindings[i - 1];
    const DWORD item = w.Mark();
    // Everything goes in reverse: last binding first, value before name, and below, error index
    // before status before request id.
    WriteValue(w, b);
    w.ObjectId(b.oid, b.oidLength / 4);
    w.Wrap(LM_BER_SEQUENCE, item);
  }
  w.Wrap(LM_BER_SEQUENCE, list);
  w.Integer(LM_BER_INTEGER, static_cast<INT>(message->errorIndex));
  w.Integer(LM_BER_INTEGER, static_cast<INT>(message->errorStatus));
  w.Integer(LM_BER_INTEGER, static_cast<INT>(message->requestId));
  w.Wrap(message->pduKind, list);
  // The community needs its own mark because it ends where the PDU begins.
  const DWORD community = w.Mark();
  w.Bytes(reinterpret_cast<const BYTE*>(message->community), static_cast<DWORD>(communityLength));
  w.Wrap(LM_BER_OCTETS, community);
  w.Integer(LM_BER_INTEGER, static_cast<INT>(message->version));
  w.Wrap(LM_BER_SEQUENCE, list);
  // One test is enough, as a failure anywhere above sticks.
  if (w.Failed()) return 0;
  const DWORD length = w.Mark();
  // The bytes sit at the end of `out` and may overlap their destination, hence memmove: 60 bytes
  // in a buffer of 100 move from offset 40 to 0.
  std::memmove(out, w.Data(), length);
  return length;
}

// On FALSE the message may already be partly overwritten and must not be read.
BOOL LM_SnmpDecode(const BYTE* bytes, DWORD length, SnmpMessage* message) {
  if (bytes == nullptr || message == nullptr) return FALSE;
  BerCursor datagram{bytes, bytes + length};
  BerCursor body{}, community{}, pdu{};
  INT version = 0;
  DWORD kind = 0;
  if (!TakeTagged(datagram, LM_BER_SEQUENCE, &body) || !datagram.AtEnd()) return FALSE;
  if (!TakeInteger(body, LM_BER_INTEGER, &version) || !TakeTagged(body, LM_BER_OCTETS, &community) ||
      community.Left() > LM_SNMP_MAX_COMMUNITY || !TakeElement(body, &kind, &pdu) || !body.AtEnd())
    return FALSE;
  message->version = static_cast<DWORD>(version);
  // Clears what an earlier message left behind a shorter community.
  std::memset(message->community, 0, sizeof message->community);
  std::memcpy(message->community, community.p, community.Left());
  message->pduKind = static_cast<BYTE>(kind);
  BOOL read = FALSE;
  // Any other PDU kind leaves `read` FALSE and is refused.
  if (kind == LM_PDU_RESPONSE) {
    read = ReadResponse(pdu, message);
  } else if (kind == LM_PDU_TRAP) {
    read = ReadTrap(pdu, message);
  }
  return read && pdu.AtEnd();
}

BOOL LM_SnmpParseOid(LPCSTR text, DWORD* components, DWORD* count) {
  if (text == nullptr || components == nullptr || count == nullptr) return FALSE;
  if (strnlen(text, LM_SNMP_OID_CHARS + 1) > LM_SNMP_OID_CHARS) return FALSE;
  DWORD found = 0;
  for (LPCSTR c = text; *c != '\0';) {
    // Runs of separators count as one and may also lead or trail: ".1.3..6" gives 1, 3, 6.
    if (*c == '.' || *c == ',' || *c == ' ' || *c == '\t') {
      ++c;
      continue;
    }
    if (found == LM_SNMP_MAX_COMPONENTS) return FALSE;
    unsigned long long value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
      value = value * 10 + static_cast<unsigned>(*c - '0');
      // Tested after each digit, so the 64-bit value can't wrap however long the number:
      // 4294967295 passes, 4294967296 does not.
      if (value > 0xFFFFFFFFull) return FALSE;
    }
    // Also catches a character that is no digit at the start of a component, where the digit loop
    // takes nothing; without it a 0 would be stored and the outer loop would not advance.
    if (*c != '\0' && *c != '.' && *c != ',' && *c != ' ' && *c != '\t') return FALSE;
    components[found++] = static_cast<DWORD>(value);
  }
  // The encoder folds the first two components into one, so fewer can't be sent.
  if (found < 2) return FALSE;
  *count = found;
  return TRUE;
}

BOOL LM_SnmpFormatOid(const DWORD* components, DWORD count, char* out, DWORD capacity) {
  if (out == nullptr || capacity == 0) return FALSE;
  DWORD used = 0;
  for (DWORD i = 0; i < count; ++i) {
    char digits[11];
    DWORD n = 0;
    DWORD value = components[i];
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    const DWORD needed = n + (i > 0 ? 1 : 0);
    // Equality fails too, leaving room for the terminator: "1.3" needs a capacity of 4. On failure
    // the text is emptied, not cut to a shorter, different OID.
    if (used + needed >= capacity) {
      out[0] = '\0';
      return FALSE;
    }
    if (i > 0) out[used++] = '.';
    while (n > 0) out[used++] = digits[--n];
  }
  // A count of 0 ends here with an empty text and TRUE.
  out[used] = '\0';
  return TRUE;
}
