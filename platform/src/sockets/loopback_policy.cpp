// What keeps the layer's sockets on this machine: destinations outside
// 127.0.0.0/8 and the IPv6 loopback ::1 are refused (and counted), the
// limited broadcast goes to the loopback broadcast address, ports can be
// remapped both ways, and names are looked up in the layer's own table, never
// by a query on the network.
#include <unistd.h>

#include <platform/testing.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "sockets.h"

namespace platform::sockets {
namespace {

// One process-wide Policy holds the port maps, the name table, the machine's own name and address
// and the refusal total, and its mutex is taken for each read or change of them. Address checks
// and lookups read this state; the platform::testing functions at the end rewrite it, so a new
// setting counts from the next call on. Text is parsed by ParseInetAddress before the lock is
// taken, since parsing touches no shared state. The mutex is not recursive: a function that locks
// must not call another one that does.
constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kLoopbackMask = 0xFF000000;
constexpr std::uint32_t kLoopbackBroadcast = 0x7FFFFFFF;
constexpr std::uint32_t kLocalhost = 0x7F000001;

// The buffer starts zeroed and gethostname gets one byte less than its size, so the text stays
// terminated even when a long name is cut. A failure or an empty name falls back to "localhost".
std::string RealHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

struct Policy {
  std::mutex lock;
  std::map<std::uint16_t, std::uint16_t> toHost;     // product port -> host port
  std::map<std::uint16_t, std::uint16_t> toProduct;  // host port -> product port
  // Keys must go through Lower both when stored and when looked up, or a name registered in mixed
  // case would not be found.
  std::map<std::string, std::uint32_t> names;        // lower-case name -> address
  std::string hostName = RealHostName();
  // Null means the machine's own name has no address, so looking it up fails.
  std::optional<std::uint32_t> hostAddress = kLocalhost;
  std::size_t refused = 0;
};

// Allocated once and never deleted, so code that still runs while the process exits can use the
// policy.
Policy& ThePolicy() {
  static Policy* policy = new Policy;
  return *policy;
}

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsLimitedBroadcast(std::uint32_t ipv4) {
  return ipv4 == 0xFFFFFFFF;
}

std::optional<std::uint32_t> LoopbackDestination(std::uint32_t ipv4) {
  if (IsLimitedBroadcast(ipv4)) return kLoopbackBroadcast;
  if ((ipv4 & kLoopbackMask) == kLoopbackNet) return ipv4;
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  ++p.refused;
  return std::nullopt;
}

Ipv6Address Ipv6Loopback() {
  Ipv6Address address{};
  address[15] = 1;
  return address;
}

bool Ipv6LoopbackDestination(const Ipv6Address& ipv6) {
  if (ipv6 == Ipv6Loopback()) return true;
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  ++p.refused;
  return false;
}

// A port without a remap comes back unchanged.
std::uint16_t HostPort(std::uint16_t productPort) {
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  const auto it = p.toHost.find(productPort);
  return it == p.toHost.end() ? productPort : it->second;
}

std::uint16_t ProductPort(std::uint16_t hostPort) {
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  const auto it = p.toProduct.find(hostPort);
  return it == p.toProduct.end() ? hostPort : it->second;
}

std::string HostName() {
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.hostName;
}

std::optional<std::uint32_t> ParseInetAddress(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::uint32_t parts[4] = {};
  int count = 0;
  const char* c = text;
  for (;;) {
    // Also refuses an empty text, a trailing dot, leading white space and a fifth part.
    if (count == 4 || !std::isdigit(static_cast<unsigned char>(*c))) return std::nullopt;
    int base = 10;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
      base = 16;
      c += 2;
      if (!std::isxdigit(static_cast<unsigned char>(*c))) return std::nullopt;
    } else if (c[0] == '0') {
      base = 8;
    }
    std::uint64_t value = 0;
    for (;; ++c) {
      const unsigned char ch = static_cast<unsigned char>(*c);
      int digit = -1;
      if (std::isdigit(ch))
        digit = ch - '0';
      else if (base == 16 && std::isxdigit(ch))
        digit = std::tolower(ch) - 'a' + 10;
      if (digit < 0) break;
      // Catches 8 and 9 in an octal part, such as "08".
      if (digit >= base) return std::nullopt;
      value = value * base + static_cast<unsigned>(digit);
      // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
      if (value > 0xFFFFFFFF) return std::nullopt;
    }
    parts[count++] = static_cast<std::uint32_t>(value);
    if (*c == '.') {
      ++c;
      continue;
    }
    // The address ends at the text's end or at white space.
    if (*c != '\0' && !std::isspace(static_cast<unsigned char>(*c))) return std::nullopt;
    break;
  }
  // The last part fills the bytes the earlier parts leave: a.b.c.d, a.b.c
  // (16-bit c), a.b (24-bit b), a (32-bit).
  const std::uint32_t lastLimit[] = {0xFFFFFFFF, 0xFFFFFF, 0xFFFF, 0xFF};
  for (int i = 0; i + 1 < count; ++i)
    if (parts[i] > 0xFF) return std::nullopt;
  if (parts[count - 1] > lastLimit[count - 1]) return std::nullopt;
  std::uint32_t address = parts[count - 1];
  for (int i = 0; i + 1 < count; ++i) address |= parts[i] << (24 - 8 * i);
  return address;
}

// Order decides: an address in text form wins over the table, the table over the machine's own
// name, and that over "localhost". A registered "localhost" therefore replaces the built-in
// 127.0.0.1.
int ResolveHostName(const std::string& name, std::uint32_t* ipv4) {
  if (const std::optional<std::uint32_t> dotted = ParseInetAddress(name.c_str())) {
    *ipv4 = *dotted;
    return 0;
  }
  const std::string key = Lower(name);
  Policy& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  if (const auto it = p.names.find(key); it != p.names.end()) {
    *ipv4 = it->second;
    return 0;
  }
  if (key == Lower(p.hostName)) {
    if (!p.hostAddress) return kWsaHostNotFound;
    *ipv4 = *p.hostAddress;
    return 0;
  }
  if (key == "localhost") {
    *ipv4 = kLocalhost;
    return 0;
  }
  return kWsaHostNotFound;
}

}  // namespace platform::sockets

namespace platform::testing {

using platform::sockets::ThePolicy;

void RemapPort(std::uint16_t productPort, std::uint16_t hostPort) {
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  // Drops the reverse entry of the previous remap. After 80 to 8080 and then 80 to 9090, host port
  // 8080 would otherwise still read back as 80.
  if (const auto old = p.toHost.find(productPort); old != p.toHost.end()) p.toProduct.erase(old->second);
  p.toHost[productPort] = hostPort;
  p.toProduct[hostPort] = productPort;
}

void ClearPortRemaps() {
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  p.toHost.clear();
  p.toProduct.clear();
}

void SetHostName(const std::string& name) {
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  p.hostName = name;
}

// An empty text takes the address away; a malformed one answers false and leaves the old address
// in place.
bool SetHostAddress(const std::string& dotted) {
  std::optional<std::uint32_t> address;
  if (!dotted.empty()) {
    address = platform::sockets::ParseInetAddress(dotted.c_str());
    if (!address) return false;
  }
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  p.hostAddress = address;
  return true;
}

bool RegisterHostName(const std::string& name, const std::string& dotted) {
  const std::optional<std::uint32_t> address = platform::sockets::ParseInetAddress(dotted.c_str());
  if (!address || name.empty()) return false;
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  p.names[platform::sockets::Lower(name)] = *address;
  return true;
}

std::size_t RefusedDestinationCount() {
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.refused;
}

void ResetSocketPolicy() {
  auto& p = ThePolicy();
  std::lock_guard<std::mutex> guard(p.lock);
  p.toHost.clear();
  p.toProduct.clear();
  p.names.clear();
  p.hostName = platform::sockets::RealHostName();
  p.hostAddress = platform::sockets::kLocalhost;
}

}  // namespace platform::testing
