// Socket-level and textual addresses: parsing, printing, comparing, and the
// conversions between them.
#include <gtest/gtest.h>

#include <string>

#include "net/pmc_sockets.h"

namespace {

// Checks two kinds of address side by side: IPmcNetAddress, which parses a text into an IPv4 or
// IPX address and prints it back in a fixed form, and IPmcNetworkAddress, which keeps the text
// itself with a protocol and a port. The helpers create an object or read its text; the tests feed
// in good and bad texts, compare objects with equals and copy them. The last test converts between
// the two kinds in both directions. Objects come back as raw pointers, so the tests end them with
// destroy.
IPmcNetAddress* NewAddress(NPmcNetAddress::EProtocol protocol) {
  IPmcNetAddress* address = nullptr;
  EXPECT_EQ(pmc_create_net_address(protocol, &address), NPmcResult::kSuccess);
  return address;
}

// A null text skips set altogether, which is how a test gets an address that was never set;
// protocol and port are then not used. An empty string does go through set, so the two cases
// differ.
IPmcNetworkAddress* NewText(const char* text, IPmcNetworkAddress::EProtocol protocol, std::uint16_t port) {
  IPmcNetworkAddress* address = pmc_create_network_address(nullptr);
  if (text != nullptr) {
    EXPECT_EQ(address->set(text, protocol, port), NPmcResult::kSuccess);
  }
  return address;
}

// 32 bytes are enough for both forms: IPv4 needs at most 15 characters and IPX needs 8 + 1 + 12 =
// 21, each plus the terminator.
std::string TextOf(IPmcNetAddress* address) {
  char text[32] = "";
  EXPECT_EQ(address->get_text(text, sizeof text), NPmcResult::kSuccess);
  return text;
}

// get_address lends the buffer the address itself holds, so it is not destroyed here. A missing
// buffer and an empty one both read as "".
std::string HeldText(IPmcNetworkAddress* address) {
  IPmcTextBuffer* held = address->get_address();
  return held != nullptr && held->get_data() != nullptr ? held->get_data() : "";
}

TEST(PmcNetAddress, Ipv4TextsAreReadDigitByDigit) {
  struct Case {
    const char* text;
    NPmcResult::ECode result;
    const char* stored;
    std::uint16_t port;  // after assigning with port 161
  };
  const Case cases[] = {
      {"192.168.001.010", NPmcResult::kSuccess, "192.168.1.10", 161},
      {"10.1", NPmcResult::kSuccess, "10.1.0.0", 161},
      {"", NPmcResult::kSuccess, "0.0.0.0", 161},
      {"300.1.1.1", NPmcResult::kSuccess, "44.1.1.1", 161},  // wraps; callers check is_valid
      {"1.2.3.4.5", NPmcResult::kInvalidArgument, "0.0.0.0", 9},
      {"1.2.3.x", NPmcResult::kInvalidArgument, "0.0.0.0", 9},
      {"printer", NPmcResult::kInvalidArgument, "0.0.0.0", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IPmcNetAddress* address = NewAddress(NPmcNetAddress::kIPv4);
    address->assign_text("9.9.9.9", 9);
    EXPECT_EQ(address->assign_text(c.text, 161), c.result);
    EXPECT_EQ(TextOf(address), c.stored);
    EXPECT_EQ(address->get_port(), c.port);
    address->destroy();
  }
  IPmcNetAddress* address = NewAddress(NPmcNetAddress::kIPv4);
  EXPECT_EQ(address->assign_text(nullptr, 1), NPmcResult::kInvalidArgument);
  EXPECT_EQ(address->assign_text_buffer(nullptr, 1), NPmcResult::kInvalidArgument);
  ASSERT_EQ(address->assign_text("192.168.100.200", 1), NPmcResult::kSuccess);
  char small[15];
  EXPECT_EQ(address->get_text(small, sizeof small), NPmcResult::kInvalidArgument);
  char exact[16];
  EXPECT_EQ(address->get_text(exact, sizeof exact), NPmcResult::kSuccess);
  address->destroy();
}

// The form is eight hex digits, a colon and twelve hex digits. Capital digits are accepted but
// printed small, and text after the twelfth node digit is ignored.
TEST(PmcNetAddress, IpxTextsHoldNetworkAndNodeInSmallHexDigits) {
  IPmcNetAddress* address = NewAddress(NPmcNetAddress::kIpx);
  EXPECT_EQ(TextOf(address), "00000000:000000000000");
  ASSERT_EQ(address->assign_text("00000001:0000C0FFEE01 and more", 0x4000), NPmcResult::kSuccess);
  EXPECT_EQ(TextOf(address), "00000001:0000c0ffee01");
  EXPECT_EQ(address->get_port(), 0x4000);
  char tooSmall[21];
  EXPECT_EQ(address->get_text(tooSmall, sizeof tooSmall), NPmcResult::kInvalidArgument);
  IPmcTextBuffer* text = nullptr;
  ASSERT_EQ(address->get_text_buffer(&text), NPmcResult::kSuccess);
  EXPECT_STREQ(text->get_data(), "00000001:0000c0ffee01");
  text->destroy();

  // In turn: seven network digits, a dash for the colon, eleven node digits, and a letter that is
  // no hex digit. A refused call leaves the port at 0x4000 although it was given 1.
  for (const char* bad :
       {"0000001:0000c0ffee01", "00000001-0000c0ffee01", "00000001:0000c0ffee0", "g0000001:0"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(address->assign_text(bad, 1), NPmcResult::kInvalidArgument);
    EXPECT_EQ(address->get_port(), 0x4000);
  }
  address->destroy();
}

TEST(PmcNetAddress, EqualityIgnoresIpxSocketNumbersButNotIpv4Ports) {
  IPmcNetAddress* a = NewAddress(NPmcNetAddress::kIpx);
  IPmcNetAddress* b = NewAddress(NPmcNetAddress::kIpx);
  a->assign_text("00000001:0000c0ffee01", 0x4000);
  b->assign_text("00000001:0000C0FFEE01", 0x4001);
  EXPECT_TRUE(a->equals(b));
  b->assign_text("00000001:0000c0ffee02", 0x4000);
  EXPECT_FALSE(a->equals(b));

  IPmcNetAddress* c = NewAddress(NPmcNetAddress::kIPv4);
  IPmcNetAddress* d = NewAddress(NPmcNetAddress::kIPv4);
  c->assign_text("127.0.0.1", 161);
  d->assign_text("127.0.0.1", 162);
  EXPECT_FALSE(c->equals(d));
  d->set_port(161);
  EXPECT_TRUE(c->equals(d));
  EXPECT_FALSE(c->equals(a));
  EXPECT_FALSE(c->equals(nullptr));

  IPmcNetAddress* copy = nullptr;
  ASSERT_EQ(c->copy(&copy), NPmcResult::kSuccess);
  EXPECT_TRUE(copy->equals(c));
  // Clearing the copy must leave c as it was, which shows that copy makes an independent object.
  EXPECT_TRUE(copy->clear_port() && copy->clear_address());
  EXPECT_EQ(TextOf(copy), "0.0.0.0");
  EXPECT_EQ(copy->get_port(), 0);
  EXPECT_EQ(TextOf(c), "127.0.0.1");
  for (IPmcNetAddress* x : {a, b, c, d, copy}) x->destroy();
}

TEST(PmcNetworkAddress, TextsKeepSmallHexLettersAndCompareWithoutCase) {
  IPmcNetworkAddress* ipx = NewText("00000001:0000C0FFEE01", IPmcNetworkAddress::kIpx, 0);
  EXPECT_EQ(HeldText(ipx), "00000001:0000c0ffee01");
  // Only the letters A to F are made small, as if they were hex digits, and that goes for host
  // names too: E, A, B and C change, while P, R, I, N and T stay.
  IPmcNetworkAddress* named = NewText("PRINTER-ABC", IPmcNetworkAddress::kIp, 161);
  EXPECT_EQ(HeldText(named), "PRINTeR-abc");

  // Port 0 and protocol 0 keep what was there.
  ASSERT_EQ(named->set("Printer-ABC", IPmcNetworkAddress::kNone, 0), NPmcResult::kSuccess);
  EXPECT_EQ(named->get_protocol(), IPmcNetworkAddress::kIp);
  EXPECT_EQ(named->get_port(), 161);
  EXPECT_EQ(named->set(nullptr, IPmcNetworkAddress::kIp, 1), NPmcResult::kInvalidArgument);

  // equals is not symmetric: it skips the port when the argument's port is 0, not when its own is.
  // Here named has 161 and other has 0, so named accepts other, but other refuses named until its
  // own port is set.
  IPmcNetworkAddress* other = NewText("printer-abc", IPmcNetworkAddress::kIp, 0);
  EXPECT_TRUE(named->equals(other)) << "a port of 0 matches any";
  EXPECT_FALSE(other->equals(named)) << "the other's port is compared when it is not 0";
  other->set_port(161);
  EXPECT_TRUE(other->equals(named));
  other->set_protocol(IPmcNetworkAddress::kIpx);
  EXPECT_FALSE(other->equals(named));
  // An empty text equals nothing, not even the same object.
  IPmcNetworkAddress* empty = NewText("", IPmcNetworkAddress::kIp, 0);
  EXPECT_FALSE(empty->equals(empty));
  EXPECT_FALSE(named->equals(nullptr));

  IPmcTextBuffer* text = nullptr;
  IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kNone;
  std::uint16_t port = 0;
  ASSERT_EQ(named->get(&text, &protocol, &port), NPmcResult::kSuccess);
  EXPECT_STREQ(text->get_data(), "Printer-abc");
  EXPECT_NE(text, named->get_address()) << "get hands out a copy";
  EXPECT_EQ(protocol, IPmcNetworkAddress::kIp);
  EXPECT_EQ(port, 161);
  text->destroy();
  IPmcNetworkAddress* clone = nullptr;
  ASSERT_EQ(named->clone(&clone), NPmcResult::kSuccess);
  EXPECT_TRUE(clone->equals(named));
  for (IPmcNetworkAddress* x : {ipx, named, other, empty, clone}) x->destroy();
}

TEST(PmcNetworkAddress, AnAddressNeverSetHasNothingToGive) {
  IPmcNetworkAddress* unset = NewText(nullptr, IPmcNetworkAddress::kNone, 0);
  IPmcTextBuffer* text = nullptr;
  IPmcNetworkAddress* clone = nullptr;
  EXPECT_EQ(unset->get_address(), nullptr);
  // The missing text is reported although the protocol and port pointers are null, whereas the
  // call below without any pointer is an invalid argument even on an unset address.
  EXPECT_EQ(unset->get(&text, nullptr, nullptr), NPmcResult::kNotInitialized);
  EXPECT_EQ(unset->clone(&clone), NPmcResult::kNotInitialized);
  EXPECT_EQ(clone, nullptr);
  EXPECT_FALSE(unset->is_valid());
  EXPECT_EQ(unset->normalize(), NPmcResult::kNoResult);
  EXPECT_EQ(unset->get(nullptr, nullptr, nullptr), NPmcResult::kInvalidArgument);
  IPmcNetAddress* address = nullptr;
  // The protocol is checked before the text: with none set the argument is invalid, and once it is
  // kIp the lack of a text shows as kNotInitialized.
  EXPECT_EQ(pmc_create_net_address_from_ipmc_network_address(unset, &address), NPmcResult::kInvalidArgument);
  unset->set_protocol(IPmcNetworkAddress::kIp);
  EXPECT_EQ(pmc_create_net_address_from_ipmc_network_address(unset, &address), NPmcResult::kNotInitialized);
  EXPECT_EQ(address, nullptr);
  unset->destroy();
}

// is_valid is stricter than the socket-level parser: it wants four groups of at most 255 and
// nothing after them, so 1.2.3 fails here although assign_text fills up short texts with 0.
// normalize rewrites a valid text; otherwise it returns kNoResult and keeps the text.
TEST(PmcNetworkAddress, ValidityAndNormalForm) {
  struct Case {
    const char* text;
    IPmcNetworkAddress::EProtocol protocol;
    bool valid;
    NPmcResult::ECode normalized;
    const char* after;
  };
  const Case cases[] = {
      {"010.000.000.001", IPmcNetworkAddress::kIp, true, NPmcResult::kSuccess, "10.0.0.1"},
      {"192.168.1.10", IPmcNetworkAddress::kIp, true, NPmcResult::kSuccess, "192.168.1.10"},
      {"1.2.3", IPmcNetworkAddress::kIp, false, NPmcResult::kNoResult, "1.2.3"},
      {"1.2.3.4.", IPmcNetworkAddress::kIp, false, NPmcResult::kNoResult, "1.2.3.4."},
      {"256.1.1.1", IPmcNetworkAddress::kIp, false, NPmcResult::kNoResult, "256.1.1.1"},
      {"1..2.3", IPmcNetworkAddress::kIp, false, NPmcResult::kNoResult, "1..2.3"},
      {"1.2.3.4x", IPmcNetworkAddress::kIp, false, NPmcResult::kNoResult, "1.2.3.4x"},
      {"00000001:0000C0FFEE01", IPmcNetworkAddress::kIpx, true, NPmcResult::kSuccess,
       "00000001:0000c0ffee01"},
      {"00000001:0000c0ffee0", IPmcNetworkAddress::kIpx, false, NPmcResult::kNoResult,
       "00000001:0000c0ffee0"},
      {"00000001-0000c0ffee01", IPmcNetworkAddress::kIpx, false, NPmcResult::kNoResult,
       "00000001-0000c0ffee01"},
      {"1.2.3.4", IPmcNetworkAddress::kNone, false, NPmcResult::kNoResult, "1.2.3.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IPmcNetworkAddress* address = NewText(c.text, c.protocol, 161);
    EXPECT_EQ(address->is_valid(), c.valid);
    EXPECT_EQ(address->normalize(), c.normalized);
    EXPECT_EQ(HeldText(address), c.after);
    EXPECT_EQ(address->get_port(), 161);
    address->destroy();
  }
}

TEST(PmcNetAddress, ConversionsWithTextualAddressesKeepTextProtocolAndPort) {
  IPmcNetworkAddress* text = NewText("192.168.001.010", IPmcNetworkAddress::kIp, 161);
  IPmcNetAddress* address = nullptr;
  ASSERT_EQ(pmc_create_net_address_from_ipmc_network_address(text, &address), NPmcResult::kSuccess);
  EXPECT_EQ(address->get_protocol(), NPmcNetAddress::kIPv4);
  EXPECT_EQ(TextOf(address), "192.168.1.10");
  EXPECT_EQ(address->get_port(), 161);

  IPmcNetworkAddress* back = nullptr;
  ASSERT_EQ(address->get_network_address(&back), NPmcResult::kSuccess);
  EXPECT_EQ(HeldText(back), "192.168.1.10");
  EXPECT_EQ(back->get_protocol(), IPmcNetworkAddress::kIp);
  EXPECT_EQ(back->get_port(), 161);

  // The protocols must match; a host name is not resolved.
  IPmcNetAddress* ipx = NewAddress(NPmcNetAddress::kIpx);
  EXPECT_EQ(ipx->assign_network_address(text), NPmcResult::kInvalidArgument);
  EXPECT_EQ(ipx->assign_network_address(nullptr), NPmcResult::kInvalidArgument);
  IPmcNetworkAddress* named = NewText("localhost", IPmcNetworkAddress::kIp, 161);
  IPmcNetAddress* none = nullptr;
  EXPECT_EQ(pmc_create_net_address_from_ipmc_network_address(named, &none), NPmcResult::kInvalidArgument);
  EXPECT_EQ(none, nullptr);

  IPmcNetworkAddress* station = NewText("00000001:0000C0FFEE01", IPmcNetworkAddress::kIpx, 0x4000);
  ASSERT_EQ(ipx->assign_network_address(station), NPmcResult::kSuccess);
  EXPECT_EQ(TextOf(ipx), "00000001:0000c0ffee01");
  EXPECT_EQ(ipx->get_port(), 0x4000);
  EXPECT_EQ(ipx->get_protocol(), NPmcNetAddress::kIpx);
  IPmcNetworkAddress* stationBack = nullptr;
  ASSERT_EQ(ipx->get_network_address(&stationBack), NPmcResult::kSuccess);
  EXPECT_TRUE(stationBack->equals(station));
  EXPECT_EQ(stationBack->get_protocol(), IPmcNetworkAddress::kIpx);

  // A non-null start value, never dereferenced, shows that a failed creation writes null to the
  // out pointer instead of leaving it alone.
  IPmcNetAddress* wrong = reinterpret_cast<IPmcNetAddress*>(0x1);
  EXPECT_EQ(pmc_create_net_address(static_cast<NPmcNetAddress::EProtocol>(2), &wrong),
            NPmcResult::kInvalidArgument);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(pmc_create_net_address_from_ipmc_network_address(nullptr, &wrong), NPmcResult::kInvalidArgument);
  for (IPmcNetworkAddress* x : {text, back, named, station, stationBack}) x->destroy();
  for (IPmcNetAddress* x : {address, ipx}) x->destroy();
}

}  // namespace
