// Socket-level addresses: parsing and printing their texts, conversion to and
// from system socket addresses and from textual addresses.
#include "net/pmc_socket_address.h"

#include <windows.h>
#include <winsock.h>
#include <wsipx.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "net/pmc_socket_api.h"

namespace {

// Room a system socket address gets from kestpmc.
constexpr std::size_t kAddressRoom = 16;
// The address methods copy whole structures into and out of the caller's buffer, so the larger one
// sets the room needed: sockaddr_in takes 16 bytes and SOCKADDR_IPX 14 (2 family, 4 network, 6
// node, 2 socket).
static_assert(sizeof(sockaddr_in) <= kAddressRoom && sizeof(SOCKADDR_IPX) <= kAddressRoom);
// The IPX text: eight hex digits, a colon, twelve hex digits.
constexpr std::uint32_t kIpxTextLength = 21;

// Gives 0 to 15 for either letter case, so 'b' and 'B' both give 11; -1 cannot be mistaken for a
// digit's value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads count bytes as pairs of hex digits from text; false at the first
// character that is not one (the bytes read so far stay written).
bool ReadHexBytes(const char*& text, std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    // The first character is checked before the second is read, so a text that ends here stops at
    // its terminator and nothing past it is touched.
    const int high = HexDigit(text[0]);
    if (high < 0) return false;
    const int low = HexDigit(text[1]);
    if (low < 0) return false;
    // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31. Moving text on leaves the
    // caller's pointer just behind the last full pair.
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    text += 2;
  }
  return true;
}

// A new copy of an address of either form; -2 for a null out, -3 without memory.
template <class Address>
NPmcResult::ECode CloneOf(const Address& address, IPmcNetAddress** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  // The copy constructor of the concrete class carries over protocol, port and address bytes,
  // which is why this is a template and each form passes itself.
  auto* made = new (std::nothrow) Address(address);
  if (made == nullptr) return NPmcResult::kOutOfMemory;
  *out = made;
  return NPmcResult::kSuccess;
}

// Both system address forms begin with a 16-bit family, so it can be read before the form is
// known. Copying the bytes puts no alignment demand on the caller's buffer.
std::uint16_t FamilyOf(const sockaddr* address) {
  std::uint16_t family = 0;
  std::memcpy(&family, address, sizeof family);
  return family;
}

}  // namespace

// ---- Both forms -------------------------------------------------------------

CPmcNetAddress* CPmcNetAddress::create(NPmcNetAddress::EProtocol protocol) {
  // An unsupported protocol and a failed allocation both end in null. A caller that must tell them
  // apart has to check the protocol first, as from_sock_addr does.
  if (protocol == NPmcNetAddress::kIPv4) return new (std::nothrow) IPv4NetAddress;
  if (protocol == NPmcNetAddress::kIpx) return new (std::nothrow) IpxNetAddress;
  return nullptr;
}

// The family picks the form, and the virtual set_sock_addr of the new object then reads the rest.
// out must not be null, since it is cleared before anything else; it stays null on each failure.
NPmcResult::ECode CPmcNetAddress::from_sock_addr(const sockaddr* address, CPmcNetAddress** out) {
  *out = nullptr;
  NPmcNetAddress::EProtocol protocol;
  switch (FamilyOf(address)) {
    case AF_INET:
      protocol = NPmcNetAddress::kIPv4;
      break;
    case AF_IPX:
      protocol = NPmcNetAddress::kIpx;
      break;
    default:
      return NPmcResult::kInvalidArgument;
  }
  CPmcNetAddress* made = create(protocol);
  // The switch let through only protocols that create knows, so null can only mean that memory ran
  // out.
  if (made == nullptr) return NPmcResult::kOutOfMemory;
  if (!made->set_sock_addr(address)) {
    made->destroy();
    return NPmcResult::kError;
  }
  *out = made;
  return NPmcResult::kSuccess;
}

// The object must have come from new and must not be used after this call. The virtual destructor
// lets it work through a base pointer.
void CPmcNetAddress::destroy() {
  delete this;
}

NPmcResult::ECode CPmcNetAddress::copy(IPmcNetAddress** out) {
  return clone(out);
}

// The two numberings differ: IPX is 3 at socket level but 2 in textual addresses, so a plain cast
// would not do. Everything other than IPX counts as IP.
std::int32_t CPmcNetAddress::textual_protocol() const {
  return m_protocol == NPmcNetAddress::kIpx ? IPmcNetworkAddress::kIpx : IPmcNetworkAddress::kIp;
}

// Works on a copy of the other address's text, which is released on both the matching and the
// mismatched path. A protocol mismatch is refused before parsing, so this address then stays as it
// was.
NPmcResult::ECode CPmcNetAddress::assign_network_address(IPmcNetworkAddress* from) {
  if (from == nullptr) return NPmcResult::kInvalidArgument;
  IPmcTextBuffer* text = nullptr;
  IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kNone;
  std::uint16_t port = 0;
  NPmcResult::ECode result = from->get(&text, &protocol, &port);
  // A textual address that was never set answers kNotInitialized here and has handed over no text
  // to destroy.
  if (result != NPmcResult::kSuccess) return result;
  if (protocol != textual_protocol()) {
    result = NPmcResult::kInvalidArgument;
  } else {
    // A host name is not resolved here: the text must be an address.
    const NPmcNetAddress::EProtocol own = m_protocol;
    result = assign_text(text->get_data(), port);
    if (result == NPmcResult::kSuccess) m_protocol = own;
  }
  text->destroy();
  return result;
}

NPmcResult::ECode CPmcNetAddress::assign_text_buffer(IPmcTextBuffer* text, std::uint16_t port) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  return assign_text(text->get_data(), port);
}

// Prints this address to a temporary text and feeds it to a new textual address, the reverse of
// assign_network_address. *out is written only on success; on failure the half-made object is
// destroyed.
NPmcResult::ECode CPmcNetAddress::get_network_address(IPmcNetworkAddress** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  NPmcResult::ECode result = NPmcResult::kSuccess;
  IPmcNetworkAddress* made = pmc_create_network_address(&result);
  if (made == nullptr) return result;
  IPmcTextBuffer* text = nullptr;
  result = get_text_buffer(&text);
  if (result == NPmcResult::kSuccess) {
    result =
        made->set(text->get_data(), static_cast<IPmcNetworkAddress::EProtocol>(textual_protocol()), m_port);
    // set has taken its own copy of the characters, so the temporary text can go whether or not
    // set succeeded.
    text->destroy();
  }
  if (result != NPmcResult::kSuccess) {
    made->destroy();
    return result;
  }
  *out = made;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcNetAddress::get_text_buffer(IPmcTextBuffer** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  IPmcTextBuffer* text = CPmcTextBuffer::create();
  if (text == nullptr) return NPmcResult::kOutOfMemory;
  char scratch[kIpxTextLength + 1];
  NPmcResult::ECode result = get_text(scratch, sizeof scratch);
  if (result == NPmcResult::kSuccess) result = text->assign_text(scratch);
  if (result != NPmcResult::kSuccess) {
    text->destroy();
    return result;
  }
  *out = text;
  return NPmcResult::kSuccess;
}

NPmcNetAddress::EProtocol CPmcNetAddress::get_protocol() {
  return m_protocol;
}

std::uint16_t CPmcNetAddress::get_port() {
  return m_port;
}

bool CPmcNetAddress::set_port(std::uint16_t port) {
  m_port = port;
  return true;
}

bool CPmcNetAddress::clear_port() {
  m_port = 0;
  return true;
}

bool CPmcNetAddress::equals(const IPmcNetAddress* other) {
  if (other == nullptr) return false;
  // Every IPmcNetAddress comes from this library's factories.
  const auto* same = static_cast<const CPmcNetAddress*>(other);
  // This test must come before equals_value, which casts the other address to its own concrete
  // class without checking.
  if (same->m_protocol != m_protocol) return false;
  return equals_value(same);
}

// ---- IPv4 -------------------------------------------------------------------

NPmcResult::ECode IPv4NetAddress::assign_text(const char* text, std::uint16_t port) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  std::uint8_t bytes[4] = {};
  int index = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      // Kept to 8 bits: a number above 255 wraps, as callers that check the
      // text with is_valid expect.
      bytes[index] = static_cast<std::uint8_t>(bytes[index] * 10 + (*c - '0'));
    } else if (*c == '.' && index < 3) {
      // index stops at 3, so a fourth dot falls into the rejecting branch and never indexes past
      // the four bytes.
      ++index;
    } else {
      std::memset(m_address, 0, sizeof m_address);
      return NPmcResult::kInvalidArgument;
    }
  }
  std::memcpy(m_address, bytes, sizeof m_address);
  m_port = port;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode IPv4NetAddress::get_text(char* buffer, std::uint32_t size) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  in_addr address;
  std::memcpy(&address, m_address, sizeof m_address);
  const char* text = NPmcSocketAPI::api().inet_ntoa(address);
  if (text == nullptr) return NPmcResult::kError;
  const std::size_t length = std::strlen(text);
  if (length + 1 > size) return NPmcResult::kInvalidArgument;
  std::memcpy(buffer, text, length + 1);
  return NPmcResult::kSuccess;
}

// Only the address goes back to "any"; the port is kept, and clear_port resets that.
bool IPv4NetAddress::clear_address() {
  std::memset(m_address, 0, sizeof m_address);
  return true;
}

std::int32_t IPv4NetAddress::get_max_data_size() {
  return 1400;
}

// Reads a full sockaddr_in, so the caller must supply that many bytes of the right family. The
// address bytes stay in network order, while the port is turned into host order.
bool IPv4NetAddress::set_sock_addr(const sockaddr* address) {
  sockaddr_in in;
  std::memcpy(&in, address, sizeof in);
  std::memcpy(m_address, &in.sin_addr, sizeof m_address);
  m_port = NPmcSocketAPI::api().ntohs(in.sin_port);
  return true;
}

bool IPv4NetAddress::equals_value(const CPmcNetAddress* other) const {
  const auto* o = static_cast<const IPv4NetAddress*>(other);
  return std::memcmp(m_address, o->m_address, sizeof m_address) == 0 && m_port == o->m_port;
}

NPmcResult::ECode IPv4NetAddress::clone(IPmcNetAddress** out) {
  return CloneOf(*this, out);
}

bool IPv4NetAddress::get_sock_addr(sockaddr* address) {
  sockaddr_in in;
  // Zeroing first leaves the padding of sockaddr_in as zeros instead of stack contents.
  std::memset(&in, 0, sizeof in);
  in.sin_family = AF_INET;
  in.sin_port = NPmcSocketAPI::api().htons(m_port);
  std::memcpy(&in.sin_addr, m_address, sizeof m_address);
  std::memcpy(address, &in, sizeof in);
  return true;
}

void IPv4NetAddress::set_address_bytes(const std::uint8_t bytes[4]) {
  std::memcpy(m_address, bytes, sizeof m_address);
}

// ---- IPX --------------------------------------------------------------------

NPmcResult::ECode IpxNetAddress::assign_text(const char* text, std::uint16_t port) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  const char* c = text;
  if (!ReadHexBytes(c, m_network, sizeof m_network)) return NPmcResult::kInvalidArgument;
  // ReadHexBytes left c on the ninth character. For "0000000a:00a0c9112233" the network is 00 00
  // 00 0a, and stepping over the colon puts c on the first node digit.
  if (*c++ != ':') return NPmcResult::kInvalidArgument;
  if (!ReadHexBytes(c, m_node, sizeof m_node)) return NPmcResult::kInvalidArgument;
  // Anything after the node number is ignored.
  m_port = port;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode IpxNetAddress::get_text(char* buffer, std::uint32_t size) {
  // The text has a fixed length, so the size can be checked before printing: 22 bytes or more.
  // Each byte prints as two small hex digits, the form CPmcNetworkAddress::set also stores.
  if (buffer == nullptr || size < kIpxTextLength + 1) return NPmcResult::kInvalidArgument;
  std::snprintf(buffer, size, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", m_network[0], m_network[1],
                m_network[2], m_network[3], m_node[0], m_node[1], m_node[2], m_node[3], m_node[4], m_node[5]);
  return NPmcResult::kSuccess;
}

bool IpxNetAddress::clear_address() {
  std::memset(m_network, 0, sizeof m_network);
  std::memset(m_node, 0, sizeof m_node);
  return true;
}

std::int32_t IpxNetAddress::get_max_data_size() {
  return 546;
}

bool IpxNetAddress::set_sock_addr(const sockaddr* address) {
  SOCKADDR_IPX ipx;
  std::memcpy(&ipx, address, sizeof ipx);
  std::memcpy(m_network, ipx.sa_netnum, sizeof m_network);
  std::memcpy(m_node, ipx.sa_nodenum, sizeof m_node);
  // Network and node numbers are plain byte strings and are copied unchanged; only the socket
  // number depends on byte order.
  m_port = NPmcSocketAPI::api().ntohs(ipx.sa_socket);
  return true;
}

bool IpxNetAddress::equals_value(const CPmcNetAddress* other) const {
  // Stations are the same whatever socket number they used.
  const auto* o = static_cast<const IpxNetAddress*>(other);
  return std::memcmp(m_network, o->m_network, sizeof m_network) == 0 &&
         std::memcmp(m_node, o->m_node, sizeof m_node) == 0;
}

NPmcResult::ECode IpxNetAddress::clone(IPmcNetAddress** out) {
  return CloneOf(*this, out);
}

bool IpxNetAddress::get_sock_addr(sockaddr* address) {
  SOCKADDR_IPX ipx;
  std::memset(&ipx, 0, sizeof ipx);
  ipx.sa_family = AF_IPX;
  std::memcpy(ipx.sa_netnum, m_network, sizeof m_network);
  std::memcpy(ipx.sa_nodenum, m_node, sizeof m_node);
  ipx.sa_socket = NPmcSocketAPI::api().htons(m_port);
  std::memcpy(address, &ipx, sizeof ipx);
  return true;
}
