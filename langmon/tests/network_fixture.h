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
#include "network/lm_network.h"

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
// Items are written as hex with their lengths counted here, so that a fixture
// shows only its own fault.
namespace replies {

// Bytes of a hex text ("ID" counts as one).
inline std::size_t HexBytes(const std::string& hex) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (hex[i] != ' ' && (i == 0 || hex[i - 1] == ' ')) ++n;
  }
  return n;
}

// An item: its tag, the definite length of its content, the content.
inline std::string Item(const std::string& tag, const std::string& content) {
  const std::size_t n = HexBytes(content);
  char length[48];
  if (n < 0x80) {
    std::snprintf(length, sizeof length, "%02zX", n);
  } else if (n < 0x100) {
    std::snprintf(length, sizeof length, "81 %02zX", n);
  } else {
    std::snprintf(length, sizeof length, "82 %02zX %02zX", n >> 8, n & 0xFF);
  }
  return tag + " " + length + (content.empty() ? "" : " " + content);
}

inline std::string Binding(const std::string& name, const std::string& value) {
  return Item("30", name + " " + value);
}

inline std::string Response(const std::string& bindings) {
  return Item("30", "02 01 00 04 06 68 61 72 62 6F 72 " +
                        Item("A2", "02 04 ID ID ID ID 02 01 00 02 01 00 " + Item("30", bindings)));
}

inline std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

inline const std::string kConsoleOid = "1.3.6.1.2.1.43.5.1.1.10";
// The binding name 1.3.6.1.2.1.43.5.1.1.10 as an item.
inline const std::string kNameHex = "06 0A 2B 06 01 02 01 2B 05 01 01 0A";

inline const std::string kGood99 = Response(Binding(kNameHex, "02 01 63"));
inline const std::string kCounter32FiveBytes = Response(Binding(kNameHex, "41 05 00 80 00 00 00"));
inline const std::string kCounter32FourBytes = Response(Binding(kNameHex, "41 04 80 00 00 00"));
inline const std::string kHighNumberTag = Response(Binding(kNameHex, "5F 20 01 63"));
inline const std::string kTrailingByte = kGood99 + " 00";
inline const std::string kOctets = Response(Binding(kNameHex, "04 0C 4D 46 47 3A 48 61 72 77 69 63 6B 3B"));
inline const std::string kNullValue = Response(Binding(kNameHex, "05 00"));
inline const std::string kOidValue = Response(Binding(kNameHex, "06 0A 2B 06 01 04 01 83 F4 01 00 07"));
inline const std::string kComponent32Bits =
    Response(Binding("06 0F 2B 06 01 02 01 2B 05 01 01 0A 8F FF FF FF 7F", "02 01 63"));
inline const std::string kComponent33Bits =
    Response(Binding("06 0F 2B 06 01 02 01 2B 05 01 01 0A 90 80 80 80 00", "02 01 63"));
inline const std::string kTrap =
    Item("30", "02 01 00 04 06 68 61 72 62 6F 72 " +
                   Item("A4", "06 08 2B 06 01 04 01 83 F4 01 40 04 7F 00 00 01 02 01 06 02 01 11 43 02 01 02 " +
                                  Item("30", Binding(kNameHex, "02 01 63"))));

// The console value 99, then rows .0, .1, ... of INTEGER 1: `count` bindings.
inline std::string Bindings(int count) {
  std::string list = Binding(kNameHex, "02 01 63");
  char row[48];
  for (int i = 0; i + 1 < count; ++i) {
    std::snprintf(row, sizeof row, "06 0B 2B 06 01 02 01 2B 05 01 01 0A %02X", i);
    list += " " + Binding(row, "02 01 01");
  }
  return list;
}
inline const std::string kBindings30 = Response(Bindings(30));
inline const std::string kBindings31 = Response(Bindings(31));
// A binding name of 60 (or 61) components: 1.3 and then 6s.
inline const std::string kOid60 = Response(Binding("06 3B 2B" + Repeat(" 06", 58), "02 01 63"));
inline const std::string kOid61 = Response(Binding("06 3C 2B" + Repeat(" 06", 59), "02 01 63"));

}  // namespace replies

}  // namespace lmtest
