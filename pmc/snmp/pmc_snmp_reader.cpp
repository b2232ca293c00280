// The shared state of the get-data reader and the discovery object.
#include "snmp/pmc_snmp_reader.h"

#include <windows.h>

#include <cstring>

#include "asn/pmc_asn_factories.h"

namespace {

constexpr std::uint32_t kReaderIpMaxSize = 1400;
constexpr std::uint32_t kReaderOtherMaxSize = 546;

// The community a reader starts with is a setting of the library, not a text
// of the code: the printers' community is a shared secret a site may change.
constexpr WCHAR kCommunitySettingKey[] = TEXT("SOFTWARE\\Corvane\\kestpmc");
constexpr WCHAR kCommunitySettingValue[] = TEXT("DefaultCommunity");

// The configured default community in the ANSI code page, or false when the
// setting is absent, empty, not a text or does not convert.
bool ReadCommunitySetting(char* out, std::uint32_t size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCommunitySettingKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  WCHAR text[CPmcSnmpReader::kCommunitySize] = {};
  DWORD type = 0;
  DWORD bytes = sizeof text - sizeof(WCHAR);  // room for a terminator the value may lack
  const LONG rc = RegQueryValueExW(key, kCommunitySettingValue, nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || bytes < sizeof(WCHAR) || text[0] == 0) return false;
  const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, out, static_cast<int>(size), nullptr, nullptr);
  if (written <= 1) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t pmc_clamp_max_size(IPmcNetworkAddress::EProtocol protocol, std::uint32_t max_size) {
  const std::uint32_t largest = protocol == IPmcNetworkAddress::kIp ? kReaderIpMaxSize : kReaderOtherMaxSize;
  return max_size == 0 || max_size > largest ? largest : max_size;
}

CPmcSnmpReader::CPmcSnmpReader() {
  char configured[kCommunitySize] = {};
  set_community_text(ReadCommunitySetting(configured, kCommunitySize) ? configured : kPmcDefaultCommunity);
}

CPmcSnmpReader::~CPmcSnmpReader() { release_objects(); }

void CPmcSnmpReader::set_community_text(const char* text) {
  if (text == nullptr) return;
  std::uint32_t length = 0;
  while (length < kCommunitySize - 1 && text[length] != '\0') ++length;
  std::memcpy(m_community, text, length);
  m_community[length] = '\0';
}

void CPmcSnmpReader::release_objects() {
  if (m_address != nullptr) m_address->destroy();
  if (m_pdu != nullptr) m_pdu->destroy();
  if (m_target != nullptr) m_target->destroy();
  m_address = nullptr;
  m_pdu = nullptr;
  m_target = nullptr;
}

NPmcResult::ECode CPmcSnmpReader::init_objects(const char* address, IPmcNetworkAddress::EProtocol protocol,
                                               std::uint16_t port, std::uint32_t timeout_ms,
                                               std::uint32_t retries, std::uint32_t max_size) {
  release_objects();
  NPmcResult::ECode code = NPmcResult::kSuccess;
  m_address = pmc_create_network_address(&code);
  if (m_address == nullptr) return code;
  code = m_address->set(address, protocol, port);
  if (code != NPmcResult::kSuccess) return code;

  m_target = pms_create_snmp_c_target(&code);
  if (m_target == nullptr) return code;
  // The target's fields are signed; time-outs and retries above their range
  // saturate instead of turning negative.
  m_target->set_timeout(timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(timeout_ms));
  m_target->set_retries(retries > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(retries));
  m_target->set_version(NPmcSnmp::kVersion1);
  code = m_target->set_community(m_community);
  if (code != NPmcResult::kSuccess) return code;
  code = m_target->set_address(m_address);
  if (code != NPmcResult::kSuccess) return code;
  m_target->set_max_size(pmc_clamp_max_size(protocol, max_size));

  m_pdu = pms_create_pdu(&code);
  return code;
}

NPmcResult::ECode CPmcSnmpReader::add_oid(const char* oid, bool append_zero) {
  if (m_pdu == nullptr) return NPmcResult::kNotInitialized;
  // The factory makes an empty identifier of null or empty text; as a name to
  // ask for that is no identifier at all.
  if (oid == nullptr || oid[0] == '\0') return NPmcResult::kInvalidArgument;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcAsnObjectID* id = pmc_create_asn_object_id(oid, &code);
  if (id == nullptr) return code == NPmcResult::kSuccess ? NPmcResult::kInvalidArgument : code;
  if (append_zero) {
    code = id->append_text("0");
    if (code != NPmcResult::kSuccess) {
      id->destroy();
      return code;
    }
  }
  code = m_pdu->add_var_bind(id, nullptr);
  if (code != NPmcResult::kSuccess) id->destroy();
  return code;
}
