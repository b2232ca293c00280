// What init leaves in the reader's target (the size limits per protocol, v1,
// the time-out, retries, default community and a copy of the address), and
// the numeric order of identifier texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "snmp/pmc_oid_order.h"
#include "snmp/pmc_snmp_reader.h"

namespace {

// Starts readers with init_objects and inspects the target each one builds. An asked size is cut
// to the protocol's limit, 1400 for IP and 546 for IPX, and 0 asks for that limit. The community
// is fixed when init runs: the reader's own text if one was set, otherwise the registry value,
// otherwise the built-in one. The last test stands apart and checks how pmc_oid_numeric_order
// ranks dotted texts.
TEST(ReaderInit, TheTargetHoldsV1TheLimitsAndACopyOfTheAddress) {
  const struct {
    const char* address;
    IPmcNetworkAddress::EProtocol protocol;
    std::uint32_t asked;
    std::uint32_t kept;
  } rows[] = {
      {"127.0.0.1", IPmcNetworkAddress::kIp, 0, 1400},
      {"127.0.0.1", IPmcNetworkAddress::kIp, 9000, 1400},
      {"127.0.0.1", IPmcNetworkAddress::kIp, 500, 500},
      {"00000001:ffffffffffff", IPmcNetworkAddress::kIpx, 0, 546},
      {"00000001:ffffffffffff", IPmcNetworkAddress::kIpx, 600, 546},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.asked);
    CPmcSnmpReader reader;
    ASSERT_EQ(reader.init_objects(row.address, row.protocol, 161, 1234, 3, row.asked), NPmcResult::kSuccess);
    IPmcSnmpCTarget* target = reader.target();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->get_max_size(), row.kept);
    EXPECT_EQ(target->get_version(), 0);
    EXPECT_EQ(target->get_timeout(), 1234);
    EXPECT_EQ(target->get_retries(), 3);
    EXPECT_STREQ(target->get_community(), "harbor");
    ASSERT_NE(target->get_address(), nullptr);
    EXPECT_STREQ(target->get_address()->get_address()->get_data(), row.address);
    EXPECT_EQ(target->get_address()->get_protocol(), row.protocol);
    EXPECT_EQ(target->get_address()->get_port(), 161);
    EXPECT_NE(reader.pdu(), nullptr);
  }
}

TEST(ReaderInit, ASecondInitUsesItsOwnAddressAndCommunity) {
  CPmcSnmpReader reader;
  ASSERT_EQ(reader.init_objects("127.0.0.1", IPmcNetworkAddress::kIp, 161, 100, 0, 0), NPmcResult::kSuccess);
  // Set after init, the text leaves the existing target alone; the next init picks it up.
  reader.set_community_text("other");
  EXPECT_STREQ(reader.target()->get_community(), "harbor");
  ASSERT_EQ(reader.init_objects("127.0.0.9", IPmcNetworkAddress::kIp, 162, 100, 0, 0), NPmcResult::kSuccess);
  EXPECT_STREQ(reader.target()->get_address()->get_address()->get_data(), "127.0.0.9");
  EXPECT_STREQ(reader.target()->get_community(), "other");
}

// The default community comes from the library's setting when one is there;
// an empty or non-text value falls back to the built-in default.
TEST(ReaderInit, TheDefaultCommunityIsTheLibrarysSetting) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Corvane\\kestpmc"), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const struct {
    DWORD type;
    std::basic_string<WCHAR> text;
    const char* community;
  } rows[] = {
      {REG_SZ, TEXT("site-secret"), "site-secret"},
      {REG_SZ, TEXT(""), "harbor"},
      {REG_DWORD, TEXT("ab"), "harbor"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.community);
    // The size counts bytes with the terminator: site-secret takes (11 + 1) * 2 = 24. The
    // REG_DWORD row passes 4 bytes, which are the letters ab without a terminator, so a reader
    // that ignored the type would find text there.
    const DWORD bytes = static_cast<DWORD>((row.text.size() + 1) * sizeof(WCHAR));
    ASSERT_EQ(RegSetValueExW(key, TEXT("DefaultCommunity"), 0, row.type,
                             reinterpret_cast<const BYTE*>(row.text.c_str()), row.type == REG_DWORD ? 4 : bytes),
              ERROR_SUCCESS);
    CPmcSnmpReader reader;
    ASSERT_EQ(reader.init_objects("127.0.0.1", IPmcNetworkAddress::kIp, 161, 100, 0, 0), NPmcResult::kSuccess);
    EXPECT_STREQ(reader.target()->get_community(), row.community);
  }
  // The value goes away before the last reader starts, so that reader has to fall back to the
  // built-in default.
  RegDeleteValueW(key, TEXT("DefaultCommunity"));
  RegCloseKey(key);
  CPmcSnmpReader reader;
  ASSERT_EQ(reader.init_objects("127.0.0.1", IPmcNetworkAddress::kIp, 161, 100, 0, 0), NPmcResult::kSuccess);
  EXPECT_STREQ(reader.target()->get_community(), "harbor");
}

TEST(OidNumericOrder, ArcsCompareAsNumbers) {
  // Arcs are compared by value, not as text: 9 comes before 10, and 007 equals 7. An identifier
  // that is the start of a longer one comes first. The twenty-digit arcs do not fit in 64 bits, so
  // converting them to such a number could not tell them apart.
  const struct {
    const char* a;
    const char* b;
    int order;
  } rows[] = {
      {"1.3.6.1.9", "1.3.6.1.10", -1},
      {"1.3.6.1.10", "1.3.6.1.9", 1},
      {"1.3.6.1", "1.3.6.1", 0},
      {"1.3.6", "1.3.6.1", -1},
      {"1.3.6.1", "1.3.6", 1},
      {"1.3.6.1", "1.3.61", -1},
      {"1.3.007", "1.3.7", 0},
      {"1.3.0", "1.3.00", 0},
      {"1.3.99999999999999999999", "1.3.99999999999999999998", 1},
      {"", "1", -1},
      {"", "", 0},
  };
  for (const auto& row : rows) {
    const auto la = static_cast<std::uint32_t>(std::strlen(row.a));
    const auto lb = static_cast<std::uint32_t>(std::strlen(row.b));
    EXPECT_EQ(pmc_oid_numeric_order(row.a, la, row.b, lb), row.order) << row.a << " ? " << row.b;
  }
}

}  // namespace
