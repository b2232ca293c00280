// What the monitor's network-client tests share: the monitor attached with
// its registry callbacks, a clock sped up so that the clients' waits are
// short, the loopback guard's count checked unchanged, the stored
// communities of the status-monitor application, and the SNMP reply
// fixtures (hex with "ID" where the request's id goes).
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_snmp_agent.h"
#include "lm_fixture.h"

namespace lmtest {

using snmp_wire::Bytes;

class NetworkTest : public MonitorTest {
 protected:
  // Each wait of the clients lasts 1/speed of its time.
  explicit NetworkTest(double speed = 5) : speed_(speed) {}

  void SetUp() override {
    MonitorTest::SetUp();
    platform::testing::SetClockSpeed(speed_);
    refused_ = platform::testing::RefusedDestinationCount();
  }

  void TearDown() override {
    platform::testing::ClearPortRemaps();
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), refused_) << "a packet left loopback";
    MonitorTest::TearDown();
  }

  // The status-monitor application's key with "SelectCN" and the stored
  // communities (empty: not stored), scrambled with key.
  static void StoreCommunities(bool select, const std::string& defaultCn, const std::string& changeCn,
                               const std::vector<BYTE>& key) {
    std::string text = "[HKLM\\SOFTWARE\\Harwick\\Status Monitor]\n";
    if (select) text += "\"SelectCN\"=sz:ChangeCN\n";
    if (!defaultCn.empty()) text += "\"DefaultCN\"=" + Scrambled(defaultCn, key) + "\n";
    if (!changeCn.empty()) text += "\"ChangeCN00\"=" + Scrambled(changeCn, key) + "\n";
    ASSERT_TRUE(platform::testing::SeedRegistry(text)) << text;
  }

  // Removes the stored communities and the monitor's community settings.
  void ClearNetworkSettings() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Harwick\\Status Monitor"));
    RegDeleteValueW(root_, TEXT("CommunityKey"));
    RegDeleteValueW(root_, TEXT("DefaultCommunity"));
  }

  // The monitor's "CommunityKey" setting under its registry root.
  static void SetCommunityKey(const std::vector<BYTE>& key) {
    ASSERT_TRUE(platform::testing::SeedRegistry(
        "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Kest Monitor]\n\"CommunityKey\"=" +
        HexValue(key) + "\n"));
  }

  static std::string HexValue(const std::vector<BYTE>& bytes) {
    std::string text = "hex:";
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ",%02x", bytes[i]);
      text += pair;
    }
    return text;
  }

  // A community as stored: byte i plus byte i of the key.
  static std::string Scrambled(const std::string& community, const std::vector<BYTE>& key) {
    std::vector<BYTE> stored;
    for (std::size_t i = 0; i < community.size(); ++i)
      stored.push_back(static_cast<BYTE>(static_cast<BYTE>(community[i]) + key[i]));
    return HexValue(stored);
  }

  static std::vector<BYTE> TestKey() {
    std::vector<BYTE> key;
    for (int i = 0; i < 32; ++i) key.push_back(static_cast<BYTE>(0xA0 + 7 * i));
    return key;
  }

  static std::vector<BYTE> BuiltinKey() {
    return std::vector<BYTE>(LM_SNMP_BUILTIN_KEY, LM_SNMP_BUILTIN_KEY + LM_SNMP_KEY_BYTES);
  }

 private:
  double speed_;
  std::size_t refused_ = 0;
};

// ---- Reply fixtures: "harbor", GetResponse, the id as a 4-byte INTEGER ----
// Each carries INTEGER 99 where a client that took it would read a value.
namespace replies {

inline const std::string kConsoleOid = "1.3.6.1.2.1.43.5.1.1.10";
// The binding name 1.3.6.1.2.1.43.5.1.1.10 as an item.
inline const std::string kNameHex = "06 0A 2B 06 01 02 01 2B 05 01 01 0A";

inline const std::string kGood99 =
    "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " + kNameHex +
    " 02 01 63";
inline const std::string kCounter32FiveBytes =
    "30 30 02 01 00 04 06 68 61 72 62 6F 72 A2 23 02 04 ID ID ID ID 02 01 00 02 01 00 30 15 30 13 " + kNameHex +
    " 41 05 00 80 00 00 00";
inline const std::string kCounter32FourBytes =
    "30 2F 02 01 00 04 06 68 61 72 62 6F 72 A2 22 02 04 ID ID ID ID 02 01 00 02 01 00 30 14 30 12 " + kNameHex +
    " 41 04 80 00 00 00";
inline const std::string kHighNumberTag =
    "30 2D 02 01 00 04 06 68 61 72 62 6F 72 A2 20 02 04 ID ID ID ID 02 01 00 02 01 00 30 12 30 10 " + kNameHex +
    " 5F 20 01 63";
inline const std::string kTrailingByte = kGood99 + " 00";
inline const std::string kOctets =
    "30 37 02 01 00 04 06 68 61 72 62 6F 72 A2 2A 02 04 ID ID ID ID 02 01 00 02 01 00 30 1C 30 1A " + kNameHex +
    " 04 0C 4D 46 47 3A 48 61 72 77 69 63 6B 3B";
inline const std::string kNullValue =
    "30 2B 02 01 00 04 06 68 61 72 62 6F 72 A2 1E 02 04 ID ID ID ID 02 01 00 02 01 00 30 10 30 0E " + kNameHex +
    " 05 00";
inline const std::string kOidValue =
    "30 35 02 01 00 04 06 68 61 72 62 6F 72 A2 28 02 04 ID ID ID ID 02 01 00 02 01 00 30 1A 30 18 " + kNameHex +
    " 06 0A 2B 06 01 04 01 83 F4 01 00 07";
inline const std::string kComponent32Bits =
    "30 31 02 01 00 04 06 68 61 72 62 6F 72 A2 24 02 04 ID ID ID ID 02 01 00 02 01 00 30 16 30 14 "
    "06 0F 2B 06 01 02 01 2B 05 01 01 0A 8F FF FF FF 7F 02 01 63";
inline const std::string kComponent33Bits =
    "30 31 02 01 00 04 06 68 61 72 62 6F 72 A2 24 02 04 ID ID ID ID 02 01 00 02 01 00 30 16 30 14 "
    "06 0F 2B 06 01 02 01 2B 05 01 01 0A 90 80 80 80 00 02 01 63";
inline const std::string kTrap =
    "30 3A 02 01 00 04 06 68 61 72 62 6F 72 A4 2D 06 08 2B 06 01 04 01 83 F4 01 40 04 7F 00 00 01 02 01 06 "
    "02 01 11 43 02 01 02 30 11 30 0F " + kNameHex + " 02 01 63";

inline std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A binding list of 30 (or 31) bindings: the console value 99, then rows .0 to .28 (.29) of INTEGER 1.
inline std::string Bindings(int count) {
  std::string list = "30 0F " + kNameHex + " 02 01 63";
  char row[80];
  for (int i = 0; i + 1 < count; ++i) {
    std::snprintf(row, sizeof row, " 30 10 06 0B 2B 06 01 02 01 2B 05 01 01 0A %02X 02 01 01", i);
    list += row;
  }
  return list;
}
inline const std::string kBindings30 =
    "30 82 02 3A 02 01 00 04 06 68 61 72 62 6F 72 A2 82 02 2B 02 04 ID ID ID ID 02 01 00 02 01 00 30 82 02 1B " +
    Bindings(30);
inline const std::string kBindings31 =
    "30 82 02 4C 02 01 00 04 06 68 61 72 62 6F 72 A2 82 02 3D 02 04 ID ID ID ID 02 01 00 02 01 00 30 82 02 2D " +
    Bindings(31);
// A binding name of 60 (or 61) components: 1.3 and then 6s.
inline const std::string kOid60 = "30 5D 02 01 00 04 06 68 61 72 62 6F 72 A2 50 02 04 ID ID ID ID 02 01 00 "
                                  "02 01 00 30 42 30 40 06 3B 2B" +
                                  Repeat(" 06", 58) + " 02 01 63";
inline const std::string kOid61 = "30 5E 02 01 00 04 06 68 61 72 62 6F 72 A2 51 02 04 ID ID ID ID 02 01 00 "
                                  "02 01 00 30 43 30 41 06 3C 2B" +
                                  Repeat(" 06", 59) + " 02 01 63";

}  // namespace replies

}  // namespace lmtest
