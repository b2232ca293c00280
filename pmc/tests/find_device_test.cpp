// The discovery object: a broadcast answered by two fake agents on
// 127.0.0.2 and 127.0.0.3, silence, and a broadcast on simulated IPX where a
// station of another network answers too.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <winsock2.h>
#include <wsipx.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "get_data_support.h"

namespace {

using namespace pmc_get_data_test;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;

// Runs a finder's broadcast against agents inside the test process and compares the packet list it
// returns with text. The IP fixture starts two fake agents on one port and delays the second, so
// that the order of the replies is known. The IPX fixture builds a simulated network whose
// responder sends the same reply from two networks, which leaves the source address as the only
// difference. In both, a test makes a finder, calls init, adds a name, sends, and then owns the
// returned list.
constexpr char kFinderObjectId[] = "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1";

std::string FinderTable() { return std::string("1.3.6.1.2.1.1.2.0 OID ") + kFinderObjectId + "\n"; }

// Each packet as "address|first name=first value".
std::vector<std::string> PacketsOf(IPmcSnmpPacketList* list) {
  std::vector<std::string> packets;
  IPmcListIterator* it = list->create_iterator(nullptr);
  // item_at gives null once the iterator is past the last packet, which ends the loop. Packets are
  // read in list order, so the comparisons below also check that order.
  for (IPmcSnmpPacket* p; (p = list->item_at(it)) != nullptr; list->advance(it))
    packets.push_back(std::string(p->get_target()->get_address()->get_address()->get_data()) + "|" +
                      NameAt(p->get_pdu(), 0) + "=" + ValueAt(p->get_pdu(), 0));
  // The iterator came from the list and goes back to it, while the list is still alive.
  list->destroy_iterator(it);
  return packets;
}

class FindDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Translator();
    ASSERT_TRUE(second.Start()) << second.Error();
    // Made only here because it needs the port that second was given on Start: second asks for
    // port 0, and one broadcast must reach both agents on the same port.
    third = std::make_unique<FakeSnmpAgent>(
        AgentSettings{"0.0.0.0", second.Port(), true, "127.0.0.3", "harbor", FinderTable()});
    ASSERT_TRUE(third->Start()) << third->Error();
    third->SetDelay(40);
  }
  void TearDown() override {
    third->Stop();
    second.Stop();
  }

  Held<IPmcFindDeviceSnmp> Finder(const char* address = "255.255.255.255") {
    auto finder = NewFinder();
    EXPECT_EQ(finder->init(address, IPmcNetworkAddress::kIp, second.Port(), 300, 0, 0), NPmcResult::kSuccess);
    EXPECT_EQ(finder->add_oid_string("1.3.6.1.2.1.1.2"), NPmcResult::kSuccess);
    return finder;
  }

  FakeSnmpAgent second{AgentSettings{"0.0.0.0", 0, true, "127.0.0.2", "harbor", FinderTable()}};
  std::unique_ptr<FakeSnmpAgent> third;
};

TEST_F(FindDeviceTest, EveryResponderGivesOnePacketWithItsAddressAndReply) {
  auto finder = Finder();
  IPmcSnmpPacketList* raw = nullptr;
  ASSERT_EQ(finder->send_broad_cast(&raw), NPmcResult::kSuccess);
  Owned<IPmcSnmpPacketList> list(raw);
  const std::string reply = std::string("1.3.6.1.2.1.1.2.0=") + kFinderObjectId;
  EXPECT_EQ(PacketsOf(list.get()), (std::vector<std::string>{"127.0.0.2|" + reply, "127.0.0.3|" + reply}));
  // The name went out with "0" appended, in a v1 GetRequest.
  const auto sent = Received(second);
  // One datagram for the whole call: the broadcast is not repeated while replies are being
  // collected.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].pduTag, 0xA0);
  EXPECT_EQ(sent[0].version, 0);
  ASSERT_EQ(sent[0].bindings.size(), 1u);
  EXPECT_EQ(sent[0].bindings[0].name, snmp_wire::ParseOid("1.3.6.1.2.1.1.2.0"));
  // An empty arc between two dots makes the text invalid, and the finder reports it even after a
  // completed send.
  EXPECT_EQ(finder->add_oid_string("1.3..6"), NPmcResult::kInvalidArgument);
}

TEST_F(FindDeviceTest, SilenceGivesAnEmptyListAndANullOutIsRefused) {
  second.SetSilent(true);
  third->SetSilent(true);
  auto finder = Finder();
  IPmcSnmpPacketList* raw = nullptr;
  // No reply within the timeout still counts as success; the caller learns it from a list that
  // exists and has count 0.
  ASSERT_EQ(finder->send_broad_cast(&raw), NPmcResult::kSuccess);
  Owned<IPmcSnmpPacketList> list(raw);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0u);
  EXPECT_EQ(finder->send_broad_cast(nullptr), NPmcResult::kInvalidArgument);
  auto bare = NewFinder();
  // This finder never had init called, so the send is refused before any list is made.
  EXPECT_EQ(bare->send_broad_cast(&raw), NPmcResult::kNotInitialized);
}

// A printer on network 00000001 answers the broadcast; a station on network
// 00000002 answers the same asker unasked and must be left out.
class FindDeviceIpxTest : public ::testing::Test {
 protected:
  static constexpr std::array<std::uint8_t, 4> kFinderHome{0, 0, 0, 1};
  static constexpr std::array<std::uint8_t, 4> kFinderAway{0, 0, 0, 2};
  static constexpr std::array<std::uint8_t, 6> kFinderPrinter{0, 0, 0xC0, 0xFF, 0xEE, 7};
  static constexpr std::array<std::uint8_t, 6> kFinderStation{0, 0, 0xC0, 0xFF, 0xEE, 8};
  // Kept in host byte order, as init and the responder take it; only the SOCKADDR_IPX fields need
  // htons.
  static constexpr std::uint16_t kFinderSnmpSocket = 36879;

  void SetUp() override {
    Translator();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    platform::testing::UseSimulatedIpx(true);
    // The station's node has to exist locally before the bind below can name it as its own
    // address.
    platform::testing::AddIpxLocalNode(kFinderAway, kFinderStation);
    station = socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
    ASSERT_NE(station, INVALID_SOCKET);
    SOCKADDR_IPX at{};
    at.sa_family = AF_IPX;
    std::memcpy(at.sa_netnum, kFinderAway.data(), 4);
    std::memcpy(at.sa_nodenum, kFinderStation.data(), 6);
    at.sa_socket = htons(0x5002);
    ASSERT_EQ(bind(station, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The lambda captures this for the station socket, so it may run only while the fixture is
    // alive and the socket is open.
    platform::testing::AddIpxResponder(
        {kFinderHome, kFinderPrinter, kFinderSnmpSocket},
        [this](const std::vector<std::uint8_t>& datagram, const platform::testing::IpxAddress& from) {
          auto request = snmp_wire::Decode(datagram);
          if (!request) return std::vector<std::vector<std::uint8_t>>();
          // Copying the request keeps its request id and names, so the finder can match the reply;
          // only the tag (0xA2, GetResponse) and the values change.
          snmp_wire::Message reply = *request;
          reply.pduTag = 0xA2;
          for (snmp_wire::Binding& b : reply.bindings) b.value = snmp_wire::OctetString("printer");
          const Bytes bytes = snmp_wire::Encode(reply);
          SOCKADDR_IPX asker{};
          asker.sa_family = AF_IPX;
          std::memcpy(asker.sa_netnum, from.network.data(), 4);
          std::memcpy(asker.sa_nodenum, from.node.data(), 6);
          asker.sa_socket = htons(from.socket);
          // Goes out from network 00000002 before the printer's own reply is returned, so the
          // finder meets the foreign packet while it is still listening.
          sendto(station, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                 reinterpret_cast<sockaddr*>(&asker), sizeof asker);
          return std::vector<std::vector<std::uint8_t>>{bytes};
        });
  }
  void TearDown() override {
    closesocket(station);
    platform::testing::ResetIpxNetwork();
    WSACleanup();
  }

  SOCKET station = INVALID_SOCKET;
};

TEST_F(FindDeviceIpxTest, OnlyTheDestinationNetworksPrinterIsKept) {
  auto finder = NewFinder();
  // The address is network, colon, node in hex: the network is kFinderHome and the node of all
  // ones is the broadcast.
  ASSERT_EQ(finder->init("00000001:ffffffffffff", IPmcNetworkAddress::kIpx, kFinderSnmpSocket, 300, 0, 0),
            NPmcResult::kSuccess);
  ASSERT_EQ(finder->add_oid_string("1.3.6.1.2.1.1.2"), NPmcResult::kSuccess);
  IPmcSnmpPacketList* raw = nullptr;
  ASSERT_EQ(finder->send_broad_cast(&raw), NPmcResult::kSuccess);
  Owned<IPmcSnmpPacketList> list(raw);
  // Had the station been kept, a second entry starting with 00000002:0000c0ffee08 would appear
  // here.
  EXPECT_EQ(PacketsOf(list.get()), (std::vector<std::string>{"00000001:0000c0ffee07|1.3.6.1.2.1.1.2.0=printer"}));
}

}  // namespace
