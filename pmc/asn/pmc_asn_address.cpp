// CPmcAsnIpAddress, CPmcAsnIpPortAddress and CPmcAsnIpxAddress.
#include "asn/pmc_asn_address.h"

#include <cstdio>
#include <cstring>

#include "asn/pmc_asn_address_text.h"
#include "asn/pmc_asn_object_id.h"

using NPmcResult::ECode;

namespace {

constexpr std::uint32_t kIpSize = 4;
constexpr std::uint32_t kIpPortSize = 6;
constexpr std::uint32_t kIpxSize = 12;
// Sizes the stack buffers of the helpers below, which don't check their size argument against it.
// A larger address type has to raise this first.
constexpr std::uint32_t kLargestSize = kIpxSize;
// The first sub-identifier of the index forms: the snmpUDPDomain and
// snmpIPXDomain transport domains.
constexpr std::uint32_t kUdpDomain = 1;
constexpr std::uint32_t kIpxDomain = 5;
// Where the port lies in the two address types that carry one.
constexpr std::uint32_t kIpPortOffset = 4;
// The last two of the 12 bytes: 4 of network and 6 of node come before the socket.
constexpr std::uint32_t kIpxSocketOffset = 10;

// A copy of the first size bytes; zeros where the storage holds fewer.
void Snapshot(const CPmcByteBuffer& from, std::uint8_t* out, std::uint32_t size) {
  // Clearing first makes short storage read as if padded: 0A 01 read as 4 bytes gives 0A 01 00 00.
  std::memset(out, 0, size);
  const std::uint32_t have = from.length() < size ? from.length() : size;
  // With nothing stored the copy is skipped, so data() isn't passed to memcpy for an empty buffer.
  if (have > 0) std::memcpy(out, from.data(), have);
}

// The writes of the three classes end here, which turns a refused set into kOutOfMemory.
ECode Store(CPmcByteBuffer& to, const std::uint8_t* bytes, std::uint32_t size) {
  return to.set(bytes, size) ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
}

// size may be at most kLargestSize, the length of the zero block it copies from.
ECode StoreZeros(CPmcByteBuffer& to, std::uint32_t size) {
  const std::uint8_t zeros[kLargestSize] = {};
  return Store(to, zeros, size);
}

// An address takes exactly its size; anything else leaves it as it was.
ECode StoreExact(CPmcByteBuffer& to, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t size) {
  // Both checks come before the storage is touched, which is what keeps the old value on a wrong
  // length.
  if (bytes == nullptr || length != size) return NPmcResult::kInvalidArgument;
  return Store(to, bytes, size);
}

// width bytes from offset on, most significant first.
std::uint32_t ReadBigEndian(const CPmcByteBuffer& from, std::uint32_t offset, std::uint32_t width) {
  std::uint8_t bytes[kLargestSize];
  // Takes the full 12 bytes whatever the type, so offset + width must not pass 12. Bytes the
  // storage lacks read as zero.
  Snapshot(from, bytes, kLargestSize);
  std::uint32_t value = 0;
  // Port bytes 00 A1 give 0, then (0 << 8) | 0xA1 = 161.
  for (std::uint32_t i = 0; i < width; ++i) value = (value << 8) | bytes[offset + i];
  return value;
}

// Changes width bytes and keeps the others by copying the value, patching the copy and storing it
// whole. offset + width must stay within size, and size within kLargestSize.
ECode WriteBigEndian(CPmcByteBuffer& to, std::uint32_t size, std::uint32_t offset, std::uint32_t width,
                     std::uint32_t value) {
  std::uint8_t bytes[kLargestSize];
  Snapshot(to, bytes, size);
  // Fills from the last byte backwards: port 161 at offset 4 puts A1 in byte 5, then 00 in byte 4.
  // Bits above width bytes are dropped.
  for (std::uint32_t i = width; i > 0; --i, value >>= 8)
    bytes[offset + i - 1] = static_cast<std::uint8_t>(value);
  return Store(to, bytes, size);
}

// length is the result of snprintf, which is negative on failure. It also exceeds the buffer when
// text was cut, so each caller's array has to hold its longest form.
ECode StoreText(IPmcTextBuffer* buffer, const char* text, int length) {
  if (length < 0) return NPmcResult::kError;
  return buffer->assign(text, static_cast<std::uint32_t>(length));
}

// Reads the four numbers of "%d.%d.%d.%d" into bytes; false when the text does
// not have them or one of them is not a byte.
bool ScanIpv4(CPmcAddressScanner& scanner, std::uint8_t* bytes) {
  std::uint32_t numbers[kIpSize];
  for (std::uint32_t i = 0; i < kIpSize; ++i) {
    // The scanner skips spaces before a number but not before a literal: "10. 1.2.3" passes, "10
    // .1.2.3" doesn't.
    if (i > 0 && !scanner.literal('.')) return false;
    if (!scanner.decimal(numbers[i])) return false;
  }
  // Ranges are checked only after all four numbers were read. On failure bytes may be partly
  // filled, so callers discard it.
  for (std::uint32_t i = 0; i < kIpSize; ++i) {
    // Taken unsigned, so a negative number fails too.
    if (numbers[i] > 0xFF) return false;
    bytes[i] = static_cast<std::uint8_t>(numbers[i]);
  }
  // The scanner now stands behind the fourth number, where the port form goes on with "/".
  return true;
}

// The index form of an address: the domain (none for 0), then unless implied
// the size, then size bytes. Fills bytes; source does not change.
ECode ReadIndexForm(IPmcAsnObjectID* source, std::int32_t implied, std::uint32_t domain, std::uint32_t size,
                    std::uint8_t* bytes) {
  std::uint32_t position = 0;
  ECode code = NPmcResult::kSuccess;
  if (domain != 0) {
    const std::uint32_t found = source->get_element(position++, &code);
    if (code != NPmcResult::kSuccess) return code;
    if (found != domain) return NPmcResult::kBadObjectId;
  }
  if (implied == 0) {
    const std::uint32_t length = source->get_element(position++, &code);
    // A length that can't be read is reported as kBadObjectId, unlike a missing domain or byte,
    // which passes on the code of get_element.
    if (code != NPmcResult::kSuccess || length != size) return NPmcResult::kBadObjectId;
  }
  for (std::uint32_t i = 0; i < size; ++i) {
    const std::uint32_t element = source->get_element(position + i, &code);
    if (code != NPmcResult::kSuccess) return code;
    // Elements are 32-bit numbers; without this check the cast would cut 256 down to 0 and accept
    // it.
    if (element > 0xFF) return NPmcResult::kBadObjectId;
    bytes[i] = static_cast<std::uint8_t>(element);
  }
  return NPmcResult::kSuccess;
}

// set_from_index of the addresses: the value is cleared, then takes the bytes of
// the index form at the start of source.
ECode SetFromIndexForm(IPmcAsnValue& value, CPmcByteBuffer& storage, IPmcAsnObjectID* source,
                       std::int32_t implied, std::uint32_t domain, std::uint32_t size) {
  if (source == nullptr) return NPmcResult::kInvalidArgument;
  // Clearing comes before reading, so a malformed index leaves the value cleared, while a null
  // source leaves it alone. storage has to be the buffer of this same value.
  value.clear();
  std::uint8_t bytes[kLargestSize];
  const ECode code = ReadIndexForm(source, implied, domain, size, bytes);
  return code != NPmcResult::kSuccess ? code : Store(storage, bytes, size);
}

// append_to_index of the addresses with a transport domain: the domain, then the
// form of the bytes as an OCTET STRING.
ECode AppendDomainForm(CPmcAsnOctetString& value, IPmcAsnObjectID* target, std::uint32_t domain,
                       std::int32_t implied) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  const ECode code = target->append_subid(domain);
  if (code != NPmcResult::kSuccess) return code;
  // The qualified name bypasses virtual dispatch. A plain call would reach the override that
  // called this function and recurse without end.
  return value.CPmcAsnOctetString::append_to_index(target, implied);
}

}  // namespace

// ---- CPmcAsnIpAddress ----

ECode CPmcAsnIpAddress::initialize() {
  return StoreZeros(m_bytes, kIpSize);
}

void CPmcAsnIpAddress::clear_data() {
  // Stores zeros instead of emptying the buffer, so that the stored size keeps matching
  // get_length.
  StoreZeros(m_bytes, kIpSize);
}

std::uint32_t CPmcAsnIpAddress::get_ulong(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return ReadBigEndian(m_bytes, 0, kIpSize);
}

ECode CPmcAsnIpAddress::write_text(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  std::uint8_t b[kIpSize];
  Snapshot(m_bytes, b, kIpSize);
  char text[32];
  return StoreText(buffer, text, std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]));
}

ECode CPmcAsnIpAddress::set_ulong(std::uint32_t value) {
  // get_length is virtual: on a CPmcAsnIpPortAddress it gives 6, so the port bytes are copied
  // along and survive. A fixed 4 here would cut them off.
  return WriteBigEndian(m_bytes, get_length(), 0, kIpSize, value);
}

ECode CPmcAsnIpAddress::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  // From here on a refused text leaves the value cleared; only a null text keeps the old one.
  clear();
  CPmcAddressScanner scanner(text);
  std::uint8_t bytes[kIpSize];
  if (!ScanIpv4(scanner, bytes)) return NPmcResult::kInvalidArgument;
  return Store(m_bytes, bytes, kIpSize);
}

ECode CPmcAsnIpAddress::set_bytes(const std::uint8_t* bytes, std::uint32_t length) {
  return StoreExact(m_bytes, bytes, length, kIpSize);
}

std::uint32_t CPmcAsnIpAddress::get_length() {
  return kIpSize;
}

ECode CPmcAsnIpAddress::set_from_index(IPmcAsnObjectID* source, std::int32_t implied, std::int32_t) {
  return SetFromIndexForm(*this, m_bytes, source, implied, 0, kIpSize);
}

// ---- CPmcAsnIpPortAddress ----

ECode CPmcAsnIpPortAddress::initialize() {
  return StoreZeros(m_bytes, kIpPortSize);
}

void CPmcAsnIpPortAddress::clear_data() {
  StoreZeros(m_bytes, kIpPortSize);
}

ECode CPmcAsnIpPortAddress::write_text(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  std::uint8_t b[kIpPortSize];
  Snapshot(m_bytes, b, kIpPortSize);
  const int port = (b[4] << 8) | b[5];
  // At most 15 + 1 + 5 = 21 characters, plus the terminator.
  char text[32];
  return StoreText(buffer, text,
                   std::snprintf(text, sizeof text, "%d.%d.%d.%d/%d", b[0], b[1], b[2], b[3], port));
}

std::uint16_t CPmcAsnIpPortAddress::get_port(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return static_cast<std::uint16_t>(ReadBigEndian(m_bytes, kIpPortOffset, 2));
}

ECode CPmcAsnIpPortAddress::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  clear();
  CPmcAddressScanner scanner(text);
  // ScanIpv4 fills the first four bytes only; the zeros stand for the port until set_port writes
  // it.
  std::uint8_t bytes[kIpPortSize] = {};
  std::uint32_t port = 0;
  if (!ScanIpv4(scanner, bytes) || !scanner.literal('/') || !scanner.decimal(port)) {
    return NPmcResult::kInvalidArgument;
  }
  // The address is stored before the port is checked, and stays when the port
  // is refused.
  const ECode code = Store(m_bytes, bytes, kIpPortSize);
  if (code != NPmcResult::kSuccess) return code;
  // A negative port fails here too, since the scanner returns -1 as 0xFFFFFFFF.
  if (port >= 0x10000) return NPmcResult::kInvalidArgument;
  return set_port(static_cast<std::uint16_t>(port));
}

ECode CPmcAsnIpPortAddress::set_bytes(const std::uint8_t* bytes, std::uint32_t length) {
  return StoreExact(m_bytes, bytes, length, kIpPortSize);
}

ECode CPmcAsnIpPortAddress::set_port(std::uint16_t port) {
  return WriteBigEndian(m_bytes, kIpPortSize, kIpPortOffset, 2, port);
}

std::uint32_t CPmcAsnIpPortAddress::get_length() {
  return kIpPortSize;
}

std::uint32_t CPmcAsnIpPortAddress::get_index_length(std::int32_t implied) {
  // One element per byte plus the domain, and one more for the length unless implied: 7 or 8. This
  // has to agree with what append_to_index writes.
  return implied != 0 ? kIpPortSize + 1 : kIpPortSize + 2;
}

ECode CPmcAsnIpPortAddress::append_to_index(IPmcAsnObjectID* target, std::int32_t implied) {
  return AppendDomainForm(*this, target, kUdpDomain, implied);
}

ECode CPmcAsnIpPortAddress::set_from_index(IPmcAsnObjectID* source, std::int32_t implied, std::int32_t) {
  // Has to name the same domain as append_to_index, or an index written there would be refused
  // here.
  return SetFromIndexForm(*this, m_bytes, source, implied, kUdpDomain, kIpPortSize);
}

// ---- CPmcAsnIpxAddress ----

ECode CPmcAsnIpxAddress::initialize() {
  return StoreZeros(m_bytes, kIpxSize);
}

void CPmcAsnIpxAddress::clear_data() {
  StoreZeros(m_bytes, kIpxSize);
}

ECode CPmcAsnIpxAddress::write_text(IPmcTextBuffer* buffer) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  std::uint8_t b[kIpxSize];
  Snapshot(m_bytes, b, kIpxSize);
  const unsigned socket = (static_cast<unsigned>(b[10]) << 8) | b[11];
  // At most 8 + 1 + 12 + 1 + 4 = 26 characters. The socket is printed without leading zeros, so
  // 0x0001 appears as "1".
  char text[48];
  return StoreText(buffer, text,
                   std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x/%x", b[0],
                                 b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], socket));
}

std::uint16_t CPmcAsnIpxAddress::get_port(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return static_cast<std::uint16_t>(ReadBigEndian(m_bytes, kIpxSocketOffset, 2));
}

ECode CPmcAsnIpxAddress::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  clear();
  // Network as eight digits, ":", node as twelve, "/", socket: two digits at
  // most per byte.
  CPmcAddressScanner scanner(text);
  std::uint32_t numbers[kIpxSocketOffset];
  for (std::uint32_t i = 0; i < kIpxSocketOffset; ++i) {
    if (i == 4 && !scanner.literal(':')) return NPmcResult::kInvalidArgument;
    // The width of 2 splits the unbroken digits: "0000abcd" becomes 00, 00, ab, cd.
    if (!scanner.hex(2, numbers[i])) return NPmcResult::kInvalidArgument;
  }
  std::uint32_t socket = 0;
  // Width 0 takes as many digits as follow and allows a 0x prefix, so the socket needs its own
  // range check below.
  if (!scanner.literal('/') || !scanner.hex(0, socket)) return NPmcResult::kInvalidArgument;
  std::uint8_t bytes[kIpxSize] = {};
  for (std::uint32_t i = 0; i < kIpxSocketOffset; ++i) {
    // Two digits always fit; a minus sign in front of them does not.
    if (numbers[i] > 0xFF) return NPmcResult::kInvalidArgument;
    bytes[i] = static_cast<std::uint8_t>(numbers[i]);
  }
  // As with the IPv4 port, network and node are stored first and remain when the socket is too
  // large.
  const ECode code = Store(m_bytes, bytes, kIpxSize);
  if (code != NPmcResult::kSuccess) return code;
  if (socket >= 0x10000) return NPmcResult::kInvalidArgument;
  return set_port(static_cast<std::uint16_t>(socket));
}

ECode CPmcAsnIpxAddress::set_bytes(const std::uint8_t* bytes, std::uint32_t length) {
  return StoreExact(m_bytes, bytes, length, kIpxSize);
}

ECode CPmcAsnIpxAddress::set_port(std::uint16_t port) {
  return WriteBigEndian(m_bytes, kIpxSize, kIpxSocketOffset, 2, port);
}

std::uint32_t CPmcAsnIpxAddress::get_length() {
  return kIpxSize;
}

std::uint32_t CPmcAsnIpxAddress::get_index_length(std::int32_t implied) {
  // Domain and 12 bytes make 13 elements, 14 with the length.
  return implied != 0 ? kIpxSize + 1 : kIpxSize + 2;
}

ECode CPmcAsnIpxAddress::append_to_index(IPmcAsnObjectID* target, std::int32_t implied) {
  return AppendDomainForm(*this, target, kIpxDomain, implied);
}

ECode CPmcAsnIpxAddress::set_from_index(IPmcAsnObjectID* source, std::int32_t implied, std::int32_t) {
  return SetFromIndexForm(*this, m_bytes, source, implied, kIpxDomain, kIpxSize);
}
