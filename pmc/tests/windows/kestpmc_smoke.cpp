// kestpmc.dll as kestpsw and outside callers use it: every fixed ordinal leads
// to the function of its name, the codec writes the golden GetRequest at the
// end of its buffer, and a datagram goes to 127.0.0.1 and back through the
// sockets library the DLL loads by name.
#include <windows.h>

#include <cstring>

#include "asn/pmc_asn_factories.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"
#include "smoke_report.h"

namespace {

struct FixedOrdinal {
  WORD ordinal;
  const char* name;
};

constexpr FixedOrdinal kPmcFixedOrdinals[] = {
    {1, "pms_create_var_bind"},       {2, "pms_create_var_bind_list"},
    {3, "pms_create_pdu"},            {4, "pms_create_snmp_target"},
    {5, "pms_create_snmp_c_target"},  {6, "pms_create_snmp_packet"},
    {7, "pms_create_snmp_packet_list"}, {8, "pms_create_pdu_list"},
    {100, "pms_create_snmp_request_session"}, {101, "pms_create_snmp_trap_session"},
    {110, "pms_get_snmp_translator"}, {111, "pms_create_raw_packet"},
    {200, "pmc_get_log_manager"},     {201, "pmc_get_log_session"},
    {202, "pmc_set_log_level"},       {203, "pmc_set_log_header"},
    {206, "pmc_create_log_message"},
};

// One datagram each way between two of the library's sockets on 127.0.0.1.
void ExchangeOnLoopback() {
  using kest_smoke::Check;
  IPmcDataGramSocket* server = nullptr;
  IPmcDataGramSocket* client = nullptr;
  IPmcNetAddress* to = nullptr;
  NPmcResult::ECode rc = pmc_create_data_gram_server_socket(NPmcNetAddress::kIPv4, 0, &server);
  Check(rc == NPmcResult::kSuccess && server != nullptr, "a server socket on a free port -> %d", rc);
  const NPmcResult::ECode clientRc = pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &client);
  Check(clientRc == NPmcResult::kSuccess && client != nullptr, "a client socket -> %d", clientRc);
  const NPmcResult::ECode addressRc = pmc_create_net_address(NPmcNetAddress::kIPv4, &to);
  if (server != nullptr && client != nullptr && addressRc == NPmcResult::kSuccess) {
    const std::uint16_t port = server->get_local_address()->get_port();
    Check(port != 0, "the server socket has its port");
    Check(to->assign_text("127.0.0.1", port) == NPmcResult::kSuccess, "the address 127.0.0.1 and that port");
    Check(client->send("ping", 4, to) == NPmcResult::kSuccess, "send \"ping\" to 127.0.0.1");
    char buffer[64] = {};
    std::int32_t received = 0;
    IPmcNetAddress* from = nullptr;
    rc = server->receive(buffer, sizeof buffer, 2000, &received, &from);
    Check(rc == NPmcResult::kSuccess && received == 4 && std::memcmp(buffer, "ping", 4) == 0,
          "the server receives %d bytes -> %d", received, rc);
    if (from != nullptr) {
      Check(server->send("pong", 4, from) == NPmcResult::kSuccess, "the server answers the sender");
      from->destroy();
    }
    std::memset(buffer, 0, sizeof buffer);
    IPmcNetAddress* back = nullptr;
    rc = client->receive(buffer, sizeof buffer, 2000, &received, &back);
    Check(rc == NPmcResult::kSuccess && received == 4 && std::memcmp(buffer, "pong", 4) == 0,
          "the client receives \"%s\" -> %d", buffer, rc);
    if (back != nullptr) {
      char text[32] = {};
      back->get_text(text, sizeof text);
      Check(std::strcmp(text, "127.0.0.1") == 0 && back->get_port() == port, "from %s, the server's port", text);
      back->destroy();
    }
  }
  if (to != nullptr) to->destroy();
  if (client != nullptr) client->destroy();
  if (server != nullptr) server->destroy();
}

// GetRequest of sysObjectID.0, community "harbor", SNMPv1: the bytes net-snmp
// writes for the same request.
void GoldenGetRequest() {
  using kest_smoke::Check;
  static const BYTE kGolden[] = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x68, 0x61, 0x72, 0x62, 0x6F, 0x72, 0xA0,
                                 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                                 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  if (pdu == nullptr || target == nullptr || raw == nullptr || translator == nullptr) {
    Check(false, "the message objects and the translator");
  } else {
    pdu->set_type(NPmcPduType::kGetRequest);
    pdu->set_request_id(0);
    const NPmcResult::ECode added = pdu->add_var_bind(pmc_create_asn_object_id("1.3.6.1.2.1.1.2.0", nullptr),
                                                      pmc_create_asn_value(NPmcAsnValue::kNull, nullptr));
    target->set_version(NPmcSnmp::kVersion1);
    target->set_max_size(1400);
    target->set_community("harbor");
    translator->select_stream("TransStream");
    std::int32_t fitted = -1;
    const NPmcResult::ECode encoded = translator->encode(pdu, target, raw, &fitted);
    const std::ptrdiff_t at = raw->get_cursor() - raw->get_buffer();
    Check(added == NPmcResult::kSuccess && encoded == NPmcResult::kSuccess && fitted == 1,
          "encode the GetRequest of 1.3.6.1.2.1.1.2.0 -> %d, %d binding fitted", encoded, fitted);
    Check(raw->remaining() == sizeof kGolden && std::memcmp(raw->get_cursor(), kGolden, sizeof kGolden) == 0 &&
              at == 1360,
          "30 26 ... 05 00 (%lu bytes) at buffer + %ld", static_cast<unsigned long>(raw->remaining()),
          static_cast<long>(at));
  }
  if (raw != nullptr) raw->destroy();
  if (target != nullptr) target->destroy();
  if (pdu != nullptr) pdu->destroy();
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE pmc = LoadLibraryW(TEXT("kestpmc.dll"));
  Check(pmc != nullptr, "LoadLibraryW(kestpmc.dll)");
  if (pmc == nullptr) return Finish();
  int same = 0;
  for (const FixedOrdinal& fixed : kPmcFixedOrdinals) {
    const FARPROC byName = GetProcAddress(pmc, fixed.name);
    const FARPROC byOrdinal = GetProcAddress(pmc, MAKEINTRESOURCEA(fixed.ordinal));
    if (byName != nullptr && byName == byOrdinal) {
      ++same;
    } else {
      Check(false, "ordinal %u is not %s", fixed.ordinal, fixed.name);
    }
  }
  Check(same == static_cast<int>(sizeof kPmcFixedOrdinals / sizeof kPmcFixedOrdinals[0]),
        "%d fixed ordinals lead to the functions of their names", same);
  GoldenGetRequest();
  ExchangeOnLoopback();
  FreeLibrary(pmc);
  return Finish();
}
