// kestpmc.dll as kestpsw and outside callers use it: every fixed ordinal leads
// to the function of its name, and a datagram goes to 127.0.0.1 and back
// through the sockets library the DLL loads by name.
#include <windows.h>

#include <cstring>

#include "net/pmc_sockets.h"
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
  ExchangeOnLoopback();
  FreeLibrary(pmc);
  return Finish();
}
