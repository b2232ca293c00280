// kestpmc.dll as kestpsw and outside callers use it: every fixed ordinal leads
// to the function of its name, the codec writes the golden GetRequest at the
// end of its buffer and decodes the messages net-snmp's tools made, a line of
// the "snmp" log session reaches its file with one CR LF, a datagram goes to
// 127.0.0.1 and back through the sockets library the DLL loads by name, and
// the request session, the reader and the trap session meet net-snmp's snmpd
// on 127.0.0.1:161 and snmptrap's traps on port 162
// (testsupport/windows/smoke_snmpd.conf).
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "asn/pmc_asn_factories.h"
#include "log/pmc_log.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"
#include "snmp/pmc_get_data.h"
#include "snmp/pmc_snmp_session.h"
#include "snmp/pmc_snmp_target.h"
#include "snmp/pmc_trap_session.h"
#include "smoke_report.h"

namespace {

// One export, known both by number and by name; main looks it up both ways and compares the
// addresses.
struct FixedOrdinal {
  WORD ordinal;
  const char* name;
};

// Callers that import by number depend on these pairs. Renumbering an export breaks them even
// though its name still resolves, so a new export needs a number not used here.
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
  // All three start as null, so the cleanup at the end works whichever of the creations failed.
  IPmcDataGramSocket* server = nullptr;
  IPmcDataGramSocket* client = nullptr;
  IPmcNetAddress* to = nullptr;
  // Port 0 leaves the choice to the system, so the test can't collide with a port in use. The
  // chosen port is read back below, because the client needs it as its destination.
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
    // On success the sender's address comes back as an object that this function has to destroy.
    // It is the only way the server learns where to send its answer, as the client's port is never
    // asked for.
    rc = server->receive(buffer, sizeof buffer, 2000, &received, &from);
    Check(rc == NPmcResult::kSuccess && received == 4 && std::memcmp(buffer, "ping", 4) == 0,
          "the server receives %d bytes -> %d", received, rc);
    if (from != nullptr) {
      Check(server->send("pong", 4, from) == NPmcResult::kSuccess, "the server answers the sender");
      from->destroy();
    }
    // Cleared so that the "ping" left from the first receive can't show up in the result. The
    // zeros also end the four received bytes, which the report prints as a string.
    std::memset(buffer, 0, sizeof buffer);
    IPmcNetAddress* back = nullptr;
    rc = client->receive(buffer, sizeof buffer, 2000, &received, &back);
    Check(rc == NPmcResult::kSuccess && received == 4 && std::memcmp(buffer, "pong", 4) == 0,
          "the client receives \"%s\" -> %d", buffer, rc);
    if (back != nullptr) {
      char text[32] = {};
      back->get_text(text, sizeof text);
      // The answer must carry the server's own port, which shows that it left through the bound
      // socket and not through another one.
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
  // The comparison is byte for byte, so the request id, version, community and binding set below
  // must stay as they are, or these 40 bytes no longer match.
  static const BYTE kGolden[] = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x68, 0x61, 0x72, 0x62, 0x6F, 0x72, 0xA0,
                                 0x19, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                                 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  // Unlike the other three objects, the translator is fetched and not created, so it isn't
  // destroyed at the end.
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  if (pdu == nullptr || target == nullptr || raw == nullptr || translator == nullptr) {
    Check(false, "the message objects and the translator");
  } else {
    pdu->set_type(NPmcPduType::kGetRequest);
    pdu->set_request_id(0);
    // The name and the value are created in place and no pointer to them is kept here; this
    // function destroys only the PDU.
    const NPmcResult::ECode added = pdu->add_var_bind(pmc_create_asn_object_id("1.3.6.1.2.1.1.2.0", nullptr),
                                                      pmc_create_asn_value(NPmcAsnValue::kNull, nullptr));
    target->set_version(NPmcSnmp::kVersion1);
    // This size also fixes where the message starts, since encoding fills the buffer from its end:
    // 1400 - 40 = 1360, the offset checked below.
    target->set_max_size(1400);
    target->set_community("harbor");
    translator->select_stream("TransStream");
    // Starts at -1, a value no count can have, so an encode that never writes it can't pass for
    // one that fitted nothing.
    std::int32_t fitted = -1;
    const NPmcResult::ECode encoded = translator->encode(pdu, target, raw, &fitted);
    const std::ptrdiff_t at = raw->get_cursor() - raw->get_buffer();
    Check(added == NPmcResult::kSuccess && encoded == NPmcResult::kSuccess && fitted == 1,
          "encode the GetRequest of 1.3.6.1.2.1.1.2.0 -> %d, %d binding fitted", encoded, fitted);
    // What remains after the cursor must be exactly the message: 40 bytes, with nothing behind
    // them. Checking the offset as well shows that the message lies at the end of the buffer and
    // not at its start.
    Check(raw->remaining() == sizeof kGolden && std::memcmp(raw->get_cursor(), kGolden, sizeof kGolden) == 0 &&
              at == 1360,
          "30 26 ... 05 00 (%u bytes) at buffer + %" PRId64, static_cast<unsigned>(raw->remaining()),
          static_cast<std::int64_t>(at));
  }
  if (raw != nullptr) raw->destroy();
  if (target != nullptr) target->destroy();
  if (pdu != nullptr) pdu->destroy();
}


// The text form of a value, or its bytes in hex where it has no text.
std::string PmcSmokeValueText(IPmcAsnValue* value) {
  // A missing value gets a visible mark, so callers can pass a getter's result without testing it
  // for null.
  if (value == nullptr) return "<none>";
  // Octet strings may hold unprintable bytes or zeros, so they are always shown as hex in
  // brackets, even when they contain plain text.
  if (value->get_type() == NPmcAsnValue::kOctetString) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->get_bytes(&length, nullptr);
    std::string text(1, '[');
    text += kest_smoke::Hex(bytes, length);
    text += ']';
    return text;
  }
  // The text buffer belongs to the caller: its content is copied into the string before it is
  // destroyed.
  IPmcTextBuffer* buffer = value->get_text(nullptr);
  if (buffer == nullptr) return "<no text>";
  // With length 0 the data pointer is not used at all, so an empty text gives an empty string
  // whatever that pointer is.
  std::string text = buffer->get_length() == 0 ? std::string() : std::string(buffer->get_data(), buffer->get_length());
  buffer->destroy();
  return text;
}

// The bytes of one section ("request", "response", "trap") of a golden file:
// hex text headed by "# <section>".
std::vector<BYTE> PmcSmokeGoldenSection(const char* file, const char* section) {
  // Stays empty when the file can't be opened or has no such section. DecodeGoldens reports an
  // empty result as a failed check.
  std::vector<BYTE> bytes;
  const std::string path = std::string(KEST_SMOKE_SNMP_GOLDENS) + "/" + file + ".hex";
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return bytes;
  char line[2048];
  bool inSection = false;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    if (line[0] == '#') {
      // Skips the "# " before the name, then strips the line end, with or without a CR: "#
      // trap\r\n" becomes "trap".
      std::string name(line + 2);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      // Set anew at each header, so reading stops at the next section and bytes of two sections
      // never mix. Lines before the first header are skipped.
      inSection = name == section;
    } else if (inSection) {
      unsigned byte = 0;
      int used = 0;
      // %2x takes up to two hex digits and %n stores how many characters were consumed without
      // counting in the result, hence the comparison with 1. For "30 26" the first pass gives 0x30
      // with used = 2, the inner loop raises used to 3, and the next pass starts at "26". At the
      // line end sscanf finds no digit and the loop stops.
      for (const char* p = line; std::sscanf(p, "%2x%n", &byte, &used) == 1; p += used) {
        bytes.push_back(static_cast<BYTE>(byte));
        while (p[used] == ' ') ++used;
      }
    }
  }
  std::fclose(in);
  return bytes;
}

// Each message net-snmp's tools made, decoded: its header fields and every
// binding's name, type and value.
void DecodeGoldens() {
  using kest_smoke::Check;
  using kest_smoke::Line;
  // Each row names a golden file without its .hex ending and the section to read from it. A file
  // with both directions appears twice.
  const struct {
    const char* file;
    const char* section;
  } messages[] = {
      {"snmpget_v1", "request"},
      {"snmpget_v1", "response"},
      {"snmpget_v1_nosuchname", "response"},
      {"snmpget_v2c_nosuchobject", "response"},
      {"snmpgetnext_v2c_endofmibview", "response"},
      {"snmpbulkget_v2c", "request"},
      {"snmpbulkget_v2c", "response"},
      {"snmptrap_v1_enterprise", "trap"},
      {"snmptrap_v1_generic", "trap"},
      {"snmptrap_v2c", "trap"},
  };
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  // Selected once before the loop, as every message goes through the same translator.
  translator->select_stream("TransStream");
  for (const auto& message : messages) {
    std::vector<BYTE> bytes = PmcSmokeGoldenSection(message.file, message.section);
    IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
    if (bytes.empty() || packet == nullptr || raw == nullptr) {
      Check(false, "%s %s: the message and the objects to decode it", message.file, message.section);
    } else {
      // The raw packet doesn't own these bytes; they stay the vector's. The vector must therefore
      // outlive it, which holds because raw is destroyed at the bottom of the loop body, before
      // the vector goes out of scope.
      raw->attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), NPmcRawOwnership::kNotOwned);
      const NPmcResult::ECode decoded = translator->decode_packet(raw, packet, 0);
      if (decoded != NPmcResult::kSuccess) {
        // Only the v2c trap may fail to decode, and only with kNotImplemented. Any other code, or
        // the same code for another message, is a failed check.
        Check(decoded == NPmcResult::kNotImplemented && message.file == std::string("snmptrap_v2c"),
              "%s %s: %u bytes -> %d", message.file, message.section, static_cast<unsigned>(bytes.size()),
              decoded);
      } else {
        IPmcPdu* pdu = packet->get_pdu();
        void* part = nullptr;
        // The community is not part of the general target interface, so the target is asked for
        // its community part. If the pointer stays null, the community is printed as empty.
        packet->get_target()->query(NPmcTargetKind::kCommunity, &part);
        const char* community = part != nullptr ? static_cast<IPmcSnmpCTarget*>(part)->get_community() : "";
        IPmcVarBindList* list = pdu->get_var_bind_list();
        // Success was settled by the branch above, so this check only adds the line to the report.
        // The header fields and bindings are printed for reading, not compared with expected
        // values.
        Check(true, "%s %s: %u bytes -> 0: version %" PRId32 ", community \"%s\", PDU 0x%02" PRIX32
              ", %u bindings", message.file, message.section, static_cast<unsigned>(bytes.size()),
              packet->get_target()->get_version(), community, static_cast<std::uint32_t>(pdu->get_type()),
              static_cast<unsigned>(list->count()));
        // An SNMPv1 trap has no request id or error fields; it carries its trap identity and time
        // stamp instead, so the two kinds of PDU need different lines.
        if (pdu->get_type() == NPmcPduType::kTrap) {
          Line("     trap %s, time stamp %s", PmcSmokeValueText(pdu->get_trap_oid()).c_str(),
               PmcSmokeValueText(pdu->get_time_stamp()).c_str());
        } else {
          Line("     request id %" PRId32 ", error status %" PRId32 ", error index %" PRId32, pdu->get_request_id(),
               pdu->get_error_status(), pdu->get_error_index());
        }
        for (std::uint32_t i = 0; i < list->count(); ++i) {
          IPmcVarBind* binding = list->at(i);
          IPmcAsnValue* value = binding->get_value();
          const std::string text = PmcSmokeValueText(value);
          Line("     %s = 0x%02X%s%s", PmcSmokeValueText(binding->get_oid()).c_str(),
               value != nullptr ? static_cast<unsigned>(value->get_type()) : 0u, text.empty() ? "" : " ",
               text.c_str());
        }
      }
    }
    if (raw != nullptr) raw->destroy();
    if (packet != nullptr) packet->destroy();
  }
}

// A line of the "snmp" session written through a file output: the file holds
// the line and one CR LF, whatever the C library does with line ends.
void SnmpSessionFileLine() {
  using kest_smoke::Check;
  // The path is kept in both widths: the log output and CreateFileA take the narrow one,
  // DeleteFileW the wide one.
  WCHAR folder[MAX_PATH] = {};
  WCHAR widePath[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  // With 0 as its number, GetTempFileNameW picks an unused name and also creates the empty file,
  // so the file exists before the log opens it and has to be deleted afterwards.
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, TEXT("pmc"), 0, widePath) == 0 ||
      WideCharToMultiByte(CP_ACP, 0, widePath, -1, path, MAX_PATH, nullptr, nullptr) <= 0) {
    Check(false, "a temporary file for the log");
    return;
  }
  IPmcLogManager* manager = pmc_get_log_manager();
  IPmcLogOutput* output = manager->create_output("file", "kestpmc smoke");
  void* fileOutput = nullptr;
  // Setting the file name is not part of the general output interface, so the output is first
  // asked for its file interface. If that fails, the naming step is skipped and reports kError.
  const NPmcResult::ECode asFile =
      output != nullptr ? output->query_interface(NPmcLogIds::kFileLogOutput, &fileOutput) : NPmcResult::kError;
  const NPmcResult::ECode named = fileOutput != nullptr
                                      ? static_cast<IPmcFileLogOutput*>(fileOutput)->set_file_name(path)
                                      : NPmcResult::kError;
  // The library may have made the session already: the output is added to it.
  NPmcResult::ECode made = NPmcResult::kError;
  IPmcLogSession* session = manager->create_session("snmp", nullptr, &made);
  const NPmcResult::ECode added = output != nullptr ? session->add_output(output) : NPmcResult::kError;
  Check(asFile == NPmcResult::kSuccess && named == NPmcResult::kSuccess && made == NPmcResult::kSuccess &&
            added == NPmcResult::kSuccess,
        "the \"snmp\" session with a file output -> %d, %d, %d, %d", asFile, named, made, added);
  // Opened to all levels before the write, so that the Info line is not filtered out.
  session->set_level(NPmcLogging::kLogAll);
  session->set_header(0);
  const NPmcResult::ECode wrote = session->write(NPmcLogging::kLogInfo, "reply %d of %s", 1, "127.0.0.1");
  manager->reset();  // closes the file

  std::string content;
  // Read through the Win32 calls, which return the bytes as stored. A C stream in text mode would
  // turn CR LF into LF and hide the very thing being checked.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
  }
  DeleteFileW(widePath);
  const std::size_t firstEnd = content.find("\r\n");
  Check(wrote == NPmcResult::kSuccess && firstEnd != std::string::npos && firstEnd + 2 == content.size() &&
            content.find('\r') == firstEnd && content.find('\n') == firstEnd + 1,
        "write -> %d: the file holds %u bytes ending in one CR LF", wrote, static_cast<unsigned>(content.size()));
  if (firstEnd != std::string::npos) kest_smoke::Line("     \"%s\"", content.substr(0, firstEnd).c_str());
}

// Each binding of a PDU as "name = type value", one line each.
void PmcSmokeBindings(IPmcPdu* pdu) {
  IPmcVarBindList* list = pdu->get_var_bind_list();
  // The list is tested in the loop condition, so a PDU without one prints nothing.
  for (std::uint32_t i = 0; list != nullptr && i < list->count(); ++i) {
    IPmcVarBind* binding = list->at(i);
    IPmcAsnValue* value = binding->get_value();
    const std::string text = PmcSmokeValueText(value);
    kest_smoke::Line("     %s = 0x%02X%s%s", PmcSmokeValueText(binding->get_oid()).c_str(),
                     value != nullptr ? static_cast<unsigned>(value->get_type()) : 0u, text.empty() ? "" : " ",
                     text.c_str());
  }
}

// A GetRequest of sysObjectID.0 and sysName.0 through the request session.
void RequestSessionAgainstSnmpd() {
  using kest_smoke::Check;
  // Starts as an error, so the report below can't show success for a factory that never set it.
  NPmcResult::ECode made = NPmcResult::kError;
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(&made);
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  IPmcNetworkAddress* agent = pmc_create_network_address(nullptr);
  if (session == nullptr || pdu == nullptr || target == nullptr || agent == nullptr) {
    Check(false, "the request session and its message objects -> %d", made);
  } else {
    pdu->set_type(NPmcPduType::kGetRequest);
    // No value is given with either name: a GetRequest only asks, and the values printed later
    // come from the reply.
    pdu->add_var_bind(pmc_create_asn_object_id("1.3.6.1.2.1.1.2.0", nullptr), nullptr);
    pdu->add_var_bind(pmc_create_asn_object_id("1.3.6.1.2.1.1.5.0", nullptr), nullptr);
    target->set_version(NPmcSnmp::kVersion1);
    target->set_community("harbor");
    target->set_max_size(1400);
    target->set_timeout(2000);
    target->set_retries(1);
    agent->set("127.0.0.1", IPmcNetworkAddress::kIp, 161);
    // The address is destroyed only after send_sync has returned, so it exists for the whole
    // exchange.
    target->set_address(agent);
    // The reply replaces the request in the same PDU. Testing the type for kResponse therefore
    // shows that an answer was stored, and the bindings printed next are the agent's.
    const NPmcResult::ECode sent = session->send_sync(pdu, target);
    Check(sent == NPmcResult::kSuccess && pdu->get_type() == NPmcPduType::kResponse && pdu->get_error_status() == 0,
          "send_sync(GetRequest to snmpd on 127.0.0.1:161) -> %d: PDU 0x%02" PRIX32 ", error status %" PRId32, sent,
          static_cast<std::uint32_t>(pdu->get_type()), pdu->get_error_status());
    PmcSmokeBindings(pdu);
  }
  if (agent != nullptr) agent->destroy();
  if (target != nullptr) target->destroy();
  if (pdu != nullptr) pdu->destroy();
  if (session != nullptr) session->destroy();
}

// The reader's single reads and a walk of the input-tray table by two columns.
void ReaderAgainstSnmpd() {
  using kest_smoke::Check;
  // Both columns belong to the same table entry and differ only in their last number, so the walk
  // can return them side by side, one PDU for each row.
  constexpr char kTrayType[] = "1.3.6.1.2.1.43.8.2.1.2";
  constexpr char kTrayCapacity[] = "1.3.6.1.2.1.43.8.2.1.9";
  NPmcResult::ECode made = NPmcResult::kError;
  IPmcGetData* reader = pmc_create_get_data(&made);
  if (reader == nullptr) {
    Check(false, "pmc_create_get_data -> %d", made);
    return;
  }
  const NPmcResult::ECode ready = reader->init("127.0.0.1", IPmcNetworkAddress::kIp, 161, 3000, 1, 0);
  Check(ready == NPmcResult::kSuccess, "the reader bound to 127.0.0.1:161 -> %d", ready);
  char name[256] = {};
  // True goes with the scalars, whose OIDs are written here without their final .0; the table
  // columns below are added with false.
  reader->add_oid_string("1.3.6.1.2.1.1.5", true);
  const NPmcResult::ECode named = reader->get_string(name);
  Check(named == NPmcResult::kSuccess && std::strcmp(name, "harbor-printer") == 0, "get_string(sysName.0) -> %d: \"%s\"",
        named, name);
  int memory = 0;
  reader->add_oid_string("1.3.6.1.2.1.25.2.2", true);
  const NPmcResult::ECode sized = reader->get_integer(&memory);
  // This value, the printer name above and the three tray rows below must match what the snmpd
  // under test is set up to answer.
  Check(sized == NPmcResult::kSuccess && memory == 262144, "get_integer(hrMemorySize.0) -> %d: %d", sized, memory);

  IPmcPduList* rows = pms_create_pdu_list(nullptr);
  reader->add_oid_string(kTrayType, false);
  reader->add_oid_string(kTrayCapacity, false);
  // Both columns have to be added before the walk starts. Without a list to fill, the walk is
  // skipped and counts as failed.
  const NPmcResult::ECode walked = rows != nullptr ? reader->get_data(rows, kTrayType) : NPmcResult::kError;
  int count = 0;
  if (rows != nullptr) {
    IPmcListIterator* it = rows->create_iterator(nullptr);
    // The end of the list shows as a null item, not as a count. If no iterator could be made, the
    // count stays 0 and the check below fails.
    for (IPmcPdu* row; it != nullptr && (row = rows->item_at(it)) != nullptr; rows->advance(it)) ++count;
    if (it != nullptr) rows->destroy_iterator(it);
  }
  Check(walked == NPmcResult::kSuccess && count == 3, "get_data(the input-tray table by type and capacity) -> %d: %d rows",
        walked, count);
  if (rows != nullptr) {
    // A second pass with a new iterator, since the first one has reached the end. Counting first
    // lets the result line appear in the report before the rows it speaks of.
    IPmcListIterator* it = rows->create_iterator(nullptr);
    for (IPmcPdu* row; it != nullptr && (row = rows->item_at(it)) != nullptr; rows->advance(it)) PmcSmokeBindings(row);
    if (it != nullptr) rows->destroy_iterator(it);
    // Comes after both iterators have been given back, as they were made by this list.
    rows->destroy();
  }
  reader->release();
}

// The first trap the session hands its observer, kept as text.
class PmcSmokeTrapObserver : public IPmcSnmpTrapObserver {
 public:
  // A manual-reset event, not set at first. Once set it stays set, so it can wake the waiting
  // thread and also tell later calls that a trap has already been kept.
  PmcSmokeTrapObserver() : m_heard(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~PmcSmokeTrapObserver() {
    if (m_heard != nullptr) CloseHandle(m_heard);
  }
  // Called by the session on another thread while the main thread sits in WaitForTrap. Everything
  // needed from the packet is copied out before returning, so no pointer to it is kept.
  void on_trap(IPmcSnmpPacket* packet) override {
    // A wait of 0 only looks at the event. Later traps are ignored, so the kept text doesn't
    // change while the main thread reads it.
    if (WaitForSingleObject(m_heard, 0) == WAIT_OBJECT_0) return;
    IPmcPdu* pdu = packet->get_pdu();
    void* part = nullptr;
    packet->get_target()->query(NPmcTargetKind::kCommunity, &part);
    char text[512];
    // A description longer than 511 characters is cut short, never written past the buffer.
    std::snprintf(text, sizeof text, "version %" PRId32 ", community \"%s\", PDU 0x%02" PRIX32 ", trap %s, time stamp %s",
                  packet->get_target()->get_version(),
                  part != nullptr ? static_cast<IPmcSnmpCTarget*>(part)->get_community() : "",
                  static_cast<std::uint32_t>(pdu->get_type()), PmcSmokeValueText(pdu->get_trap_oid()).c_str(),
                  PmcSmokeValueText(pdu->get_time_stamp()).c_str());
    m_text = text;
    IPmcVarBindList* list = pdu->get_var_bind_list();
    m_bindings = list != nullptr ? list->count() : 0;
    // Must stay last: the waiting thread reads the text and the binding count as soon as the event
    // is set, so both have to be complete by then.
    SetEvent(m_heard);
  }
  // False on a timeout and also when the event could not be created.
  bool WaitForTrap(DWORD ms) const { return m_heard != nullptr && WaitForSingleObject(m_heard, ms) == WAIT_OBJECT_0; }
  // Has no lock of its own: read it after WaitForTrap has returned true or after the observer has
  // been detached.
  const std::string& Text() const { return m_text; }
  std::uint32_t Bindings() const { return m_bindings; }

 private:
  HANDLE m_heard;
  std::string m_text;
  std::uint32_t m_bindings = 0;
};

// A trap session on port 162 takes one of snmptrap's traps.
void TrapSessionFromSnmptrap() {
  using kest_smoke::Check;
  PmcSmokeTrapObserver observer;
  NPmcResult::ECode made = NPmcResult::kError;
  IPmcSnmpTrapSession* session = pms_create_snmp_trap_session(1, 162, &made);
  Check(session != nullptr && made == NPmcResult::kSuccess, "a trap session on port 162 -> %d", made);
  if (session == nullptr) return;
  // Attached before the start, so a trap that arrives right away already has someone to hear it.
  session->attach_observer(&observer);
  session->start();
  // The trap comes from a separate program, so up to ten seconds are allowed for it. The result is
  // kept, and the check waits until the session is stopped.
  const bool heard = observer.WaitForTrap(10000);
  // Detached first: no call reaches the observer once it is gone.
  session->detach_observer(&observer);
  // Ends the started session, and the pointer is not used again. In the trap tests too, a started
  // session ends with stop(), while one that never started ends with destroy().
  session->stop();
  Check(heard, "snmptrap's trap heard: %s, %u bindings", observer.Text().c_str(),
        static_cast<unsigned>(observer.Bindings()));
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE pmc = LoadLibraryW(TEXT("kestpmc.dll"));
  Check(pmc != nullptr, "LoadLibraryW(kestpmc.dll)");
  // Without the module there are no ordinals to look up, so the run ends here with the failed
  // check in its report.
  if (pmc == nullptr) return Finish();
  int same = 0;
  for (const FixedOrdinal& fixed : kPmcFixedOrdinals) {
    const FARPROC byName = GetProcAddress(pmc, fixed.name);
    const FARPROC byOrdinal = GetProcAddress(pmc, MAKEINTRESOURCEA(fixed.ordinal));
    // The null test matters: if both lookups failed, the two null results would compare equal and
    // count as a match.
    if (byName != nullptr && byName == byOrdinal) {
      ++same;
    } else {
      Check(false, "ordinal %u is not %s", fixed.ordinal, fixed.name);
    }
  }
  // The expected number comes from the table itself, 17 entries now, so a new row is covered
  // without a change here.
  Check(same == static_cast<int>(sizeof kPmcFixedOrdinals / sizeof kPmcFixedOrdinals[0]),
        "%d fixed ordinals lead to the functions of their names", same);
  // The checks that need nothing but the library run first; the last three calls depend on snmpd
  // or snmptrap running beside this program.
  GoldenGetRequest();
  DecodeGoldens();
  SnmpSessionFileLine();
  ExchangeOnLoopback();
  RequestSessionAgainstSnmpd();
  ReaderAgainstSnmpd();
  TrapSessionFromSnmptrap();
  // Gives back the reference taken by LoadLibraryW above, once nothing more is called in the
  // library.
  FreeLibrary(pmc);
  return Finish();
}
