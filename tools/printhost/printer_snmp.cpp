// One SNMP v2c Get of the printer's device status, panel text and life page
// count over the host's own UDP sockets, with testsupport's BER code.
#include "printer_snmp.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "printer_mib.h"
#include "snmp_wire.h"

namespace printhost {
namespace {

constexpr std::uint8_t kResponse = 0xA2;

// The value of a binding read as an integer of any of the integer types.
std::optional<std::uint64_t> Unsigned(const snmp_wire::Bytes& item) {
  if (item.size() < 3 || item.size() > 11) return std::nullopt;
  const std::uint8_t tag = item[0];
  if (tag != 0x02 && tag != 0x41 && tag != 0x42 && tag != 0x43 && tag != 0x46) return std::nullopt;
  if (item[1] != item.size() - 2) return std::nullopt;
  if (tag == 0x02 && (item[2] & 0x80)) return std::nullopt;  // negative
  std::uint64_t value = 0;
  for (std::size_t i = 2; i < item.size(); ++i) value = (value << 8) | item[i];
  return value;
}

std::optional<std::string> Text(const snmp_wire::Bytes& item) {
  if (item.size() < 2 || item[0] != 0x04 || item[1] >= 0x80 || item[1] != item.size() - 2) return std::nullopt;
  return std::string(item.begin() + 2, item.end());
}

// A socket with the printer as its peer; -1 when the host does not resolve.
int Connected(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) return -1;
  const int s = socket(found->ai_family, SOCK_DGRAM, 0);
  if (s >= 0 && connect(s, found->ai_addr, found->ai_addrlen) != 0) {
    close(s);
    freeaddrinfo(found);
    return -1;
  }
  freeaddrinfo(found);
  return s;
}

}  // namespace

PrinterSnmpStatus ReadPrinterSnmp(const std::string& host, std::uint16_t port, int waitMs) {
  PrinterSnmpStatus status;
  const int s = Connected(host, port);
  if (s < 0) return status;
  static std::mt19937 ids(std::random_device{}());
  snmp_wire::Message request;
  request.version = 1;  // v2c: a missing object is an exception, not an error
  request.community = printer_mib::kDefaultCommunity;
  request.pduTag = 0xA0;
  request.requestId = static_cast<std::int64_t>(ids() & 0x7FFFFFFF);
  for (const char* oid : {printer_mib::kDeviceStatus, printer_mib::kPanelText, printer_mib::kLifePageCount})
    request.bindings.push_back({snmp_wire::ParseOid(oid), snmp_wire::Null()});
  const snmp_wire::Bytes bytes = snmp_wire::Encode(request);
  if (send(s, bytes.data(), bytes.size(), 0) < 0) {
    close(s);
    return status;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  snmp_wire::Bytes datagram(4096);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd readable{s, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = recv(s, datagram.data(), datagram.size(), 0);
    if (n <= 0) break;  // e.g. refused: nothing listens there
    const auto reply = snmp_wire::Decode(snmp_wire::Bytes(datagram.begin(), datagram.begin() + n));
    if (!reply || reply->pduTag != kResponse || reply->requestId != request.requestId || reply->errorStatus != 0 ||
        reply->bindings.size() != request.bindings.size())
      continue;
    status.answered = true;
    if (const auto device = Unsigned(reply->bindings[0].value))
      status.down = *device == static_cast<std::uint64_t>(printer_mib::kDeviceDown);
    if (const auto panel = Text(reply->bindings[1].value)) status.panel = *panel;
    status.lifePages = Unsigned(reply->bindings[2].value);
    break;
  }
  close(s);
  return status;
}

}  // namespace printhost
