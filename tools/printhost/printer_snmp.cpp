// One SNMP v2c Get of the printer's device status, panel text and life page
// count over the host's own UDP sockets (either loopback family), the
// message written and read by kestpmc's codec through the library's exports,
// as the printer status library uses it.
#include "printer_snmp.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include "asn/pmc_asn_factories.h"
#include "base/pmc_owned.h"
#include "snmp_agent/printer_mib.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace printhost {
namespace {

// The objects asked for, in the order of the request's bindings.
constexpr const char* kObjects[] = {printer_mib::kDeviceStatus, printer_mib::kPanelText, printer_mib::kLifePageCount};
constexpr std::uint32_t kObjectCount = sizeof kObjects / sizeof kObjects[0];

// The largest datagram taken: whatever a UDP datagram can carry, so that no
// reply is cut (a panel text may be far longer than the MIB's 255 bytes).
constexpr std::size_t kLargestDatagram = 65535;
// The request is about a hundred bytes: the encoder's buffer need not be more.
constexpr std::uint32_t kRequestRoom = 1400;

// The codec's stream, registered by the library when it loads.
IPmcSnmpTranslator* Codec() {
  IPmcSnmpTranslator* codec = pms_get_snmp_translator();
  return codec != nullptr && codec->select_stream("TransStream") == NPmcResult::kSuccess ? codec : nullptr;
}

// The Get request with id `id` for the objects: its bytes, empty when the
// codec cannot make it.
std::vector<std::uint8_t> Request(std::int32_t id) {
  IPmcSnmpTranslator* codec = Codec();
  CPmcOwned<IPmcSnmpCTarget> target(pms_create_snmp_c_target(nullptr));
  CPmcOwned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  CPmcOwned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  if (codec == nullptr || !target || !pdu || !raw) return {};
  target->set_version(NPmcSnmp::kVersion2c);  // a missing object is an exception, not an error
  target->set_max_size(kRequestRoom);
  if (target->set_community(printer_mib::kDefaultCommunity) != NPmcResult::kSuccess) return {};
  pdu->set_type(NPmcPduType::kGetRequest);
  pdu->set_request_id(id);
  for (const char* object : kObjects) {
    IPmcAsnObjectID* name = pmc_create_asn_object_id(object, nullptr);
    IPmcAsnValue* nothing = pmc_create_asn_value(NPmcAsnValue::kNull, nullptr);
    // The PDU takes both, or neither when it fails.
    if (name == nullptr || nothing == nullptr || pdu->add_var_bind(name, nothing) != NPmcResult::kSuccess) {
      if (name != nullptr) name->destroy();
      if (nothing != nullptr) nothing->destroy();
      return {};
    }
  }
  std::int32_t written = 0;
  if (codec->encode(pdu.get(), target.get(), raw.get(), &written) != NPmcResult::kSuccess ||
      written != static_cast<std::int32_t>(kObjectCount))
    return {};
  // The encoder writes from the buffer's end: the message starts at the cursor.
  return std::vector<std::uint8_t>(raw->get_cursor(), raw->get_cursor() + raw->remaining());
}

// The value of a binding as a count: a non-negative INTEGER, a Counter32,
// Gauge32 or Counter64; nothing for an exception or another type.
std::optional<std::uint64_t> Count(IPmcAsnValue* value) {
  if (value == nullptr) return std::nullopt;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  switch (value->get_type()) {
    case NPmcAsnValue::kInteger: {
      const std::int32_t number = value->get_long(&code);
      if (code != NPmcResult::kSuccess || number < 0) return std::nullopt;
      return static_cast<std::uint64_t>(number);
    }
    case NPmcAsnValue::kCounter32:
    case NPmcAsnValue::kGauge32: {
      const std::uint32_t number = value->get_ulong(&code);
      if (code != NPmcResult::kSuccess) return std::nullopt;
      return number;
    }
    case NPmcAsnValue::kCounter64: {
      const std::uint64_t high = value->get_high(&code);
      if (code != NPmcResult::kSuccess) return std::nullopt;
      const std::uint64_t low = value->get_low(&code);
      if (code != NPmcResult::kSuccess) return std::nullopt;
      return high << 32 | low;
    }
    default:
      return std::nullopt;
  }
}

// The value of a binding as the octets of an OCTET STRING; nothing for
// another type.
std::optional<std::string> Octets(IPmcAsnValue* value) {
  if (value == nullptr || value->get_type() != NPmcAsnValue::kOctetString) return std::nullopt;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->get_bytes(&length, &code);
  if (code != NPmcResult::kSuccess) return std::nullopt;
  if (bytes == nullptr || length == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Reads `datagram` (n bytes) as the answer to request `id`: the status filled
// in and true when it is one; false for anything else (a stranger's reply,
// another request's, garbage, an error status, other objects).
bool ReadAnswer(const std::uint8_t* datagram, std::size_t n, std::int32_t id, PrinterSnmpStatus* status) {
  IPmcSnmpTranslator* codec = Codec();
  CPmcOwned<IPmcSnmpCTarget> target(pms_create_snmp_c_target(nullptr));
  CPmcOwned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  CPmcOwned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  if (codec == nullptr || !target || !pdu || !raw || n == 0) return false;
  raw->attach(const_cast<std::uint8_t*>(datagram), static_cast<std::uint32_t>(n), NPmcRawOwnership::kNotOwned);
  const NPmcResult::ECode decoded = codec->decode(raw.get(), pdu.get(), target.get(), -1);
  if (decoded != NPmcResult::kSuccess || pdu->get_type() != NPmcPduType::kResponse || pdu->get_request_id() != id ||
      pdu->get_error_status() != 0)
    return false;
  IPmcVarBindList* bindings = pdu->get_var_bind_list();
  if (bindings == nullptr || bindings->count() != kObjectCount) return false;
  for (std::uint32_t i = 0; i < kObjectCount; ++i) {
    IPmcAsnObjectID* name = bindings->at(i)->get_oid();
    NPmcResult::ECode code = NPmcResult::kSuccess;
    if (name == nullptr || name->compare_text(kObjects[i], &code) != 0 || code != NPmcResult::kSuccess) return false;
  }
  status->answered = true;
  if (const auto device = Count(bindings->at(0)->get_value()))
    status->down = *device == static_cast<std::uint64_t>(printer_mib::kDeviceDown);
  if (const auto panel = Octets(bindings->at(1)->get_value())) status->panel = *panel;
  status->lifePages = Count(bindings->at(2)->get_value());
  return true;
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
  static std::mt19937 ids(std::random_device{}());
  const auto id = static_cast<std::int32_t>(ids() & 0x7FFFFFFF);
  const std::vector<std::uint8_t> request = Request(id);
  if (request.empty()) return status;
  const int s = Connected(host, port);
  if (s < 0) return status;
  if (send(s, request.data(), request.size(), 0) < 0) {
    close(s);
    return status;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::vector<std::uint8_t> datagram(kLargestDatagram);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd readable{s, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = recv(s, datagram.data(), datagram.size(), 0);
    if (n < 0) break;  // e.g. refused: nothing listens there
    if (ReadAnswer(datagram.data(), static_cast<std::size_t>(n), id, &status)) break;
  }
  close(s);
  return status;
}

}  // namespace printhost
