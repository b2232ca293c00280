// OCTET STRING, Opaque and the three address values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "asn_test_support.h"

namespace {

using namespace pmc_asn_test;

// Checks how values made of raw bytes store, print and refuse input, by setting them through text,
// bytes or numbers and reading the result back. Octet strings and Opaque take their length from
// their content, while the three address types hold 4, 6 or 12 bytes and keep that size when input
// is refused. Each value is made inside its test and destroyed by its smart pointer, so tests
// share no state, but the steps within one test build on each other.
TEST(PmcAsnOctets, BytesAndText) {
  Value v = Make(NPmcAsnValue::kOctetString);
  // Both outputs start at values the call must overwrite, so the checks below show that get_bytes
  // writes length and code even when it returns null.
  std::uint32_t length = 99;
  ECode code = NPmcResult::kError;
  EXPECT_EQ(v->get_bytes(&length, &code), nullptr);  // never held storage
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  ASSERT_EQ(v->set_text("ABC"), NPmcResult::kSuccess);
  EXPECT_EQ(v->get_length(), 3u);
  EXPECT_EQ(Text(v.get()), "ABC");
  // Index 1 is 'B', 66. Index 3 is one past the end and gives 0xFFFFFFFF, which no byte can equal.
  EXPECT_EQ(v->get_element(1, &code), 66u);
  EXPECT_EQ(v->get_element(3, &code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
  // A non-zero argument counts the three bytes alone; zero counts one more, as an SNMP index does
  // when the length goes in front.
  EXPECT_EQ(v->get_index_length(1), 3u);
  EXPECT_EQ(v->get_index_length(0), 4u);
  // The length pointer is required, because the bytes carry no terminator to go by. The code
  // pointer may be null, as later calls show.
  EXPECT_EQ(v->get_bytes(nullptr, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);

  const std::uint8_t withZero[] = {'a', 0, 'b', 0};
  ASSERT_EQ(v->set_bytes(withZero, 4), NPmcResult::kSuccess);
  // The count is given to std::string because the literal alone would end at its first zero byte.
  // Zeros inside and at the end are content.
  EXPECT_EQ(Text(v.get()), std::string("a\0b\0", 4));
  const std::uint8_t* stored = v->get_bytes(&length, &code);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), length), std::string("a\0b\0", 4));
  // Bytes that point into the value itself.
  ASSERT_EQ(v->set_bytes(stored + 2, 2), NPmcResult::kSuccess);
  // The source lies in the storage being replaced, so set_bytes must not free or overwrite it
  // before the two bytes are taken.
  EXPECT_EQ(Text(v.get()), std::string("b\0", 2));

  // Null text empties an octet string and succeeds, whereas an address refuses it and keeps its
  // content.
  ASSERT_EQ(v->set_text(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(v->get_length(), 0u);
  v->set_text("xyz");
  // A null pointer means empty whatever the length says, so the 8 is not used to read anything.
  ASSERT_EQ(v->set_bytes(nullptr, 8), NPmcResult::kSuccess);
  EXPECT_EQ(v->get_length(), 0u);
  v->set_text("xyz");
  v->clear();
  EXPECT_EQ(v->get_length(), 0u);
  EXPECT_EQ(v->write_text(nullptr), NPmcResult::kInvalidArgument);
  // Numbers are not offered.
  EXPECT_EQ(v->get_ulong(&code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(v->set_ulong(1), NPmcResult::kNotImplemented);
}

// Type counts as much as content: equal bytes under another type are neither equal nor copyable.
TEST(PmcAsnOctets, OpaqueIsItsOwnType) {
  Value octets = Make(NPmcAsnValue::kOctetString);
  Value opaque = Make(NPmcAsnValue::kOpaque);
  octets->set_text("same");
  opaque->set_text("same");
  Value twin = Make(NPmcAsnValue::kOctetString);
  twin->set_text("same");
  EXPECT_TRUE(octets->equals(twin.get()));
  EXPECT_FALSE(octets->equals(opaque.get()));
  EXPECT_FALSE(opaque->equals(octets.get()));
  EXPECT_EQ(opaque->copy_from(octets.get()), NPmcResult::kInvalidArgument);
  // First a difference in the last byte at equal length, then a plain prefix, so both bytes and
  // length must be compared.
  twin->set_text("samf");
  EXPECT_FALSE(octets->equals(twin.get()));
  twin->set_text("sam");
  EXPECT_FALSE(octets->equals(twin.get()));
}

TEST(PmcAsnAddresses, NewAddressesAreZeroAndNumbersAreBigEndian) {
  Value ip = Make(NPmcAsnValue::kIpAddress);
  EXPECT_EQ(Text(ip.get()), "0.0.0.0");
  EXPECT_EQ(ip->get_length(), 4u);
  EXPECT_EQ(Text(Make(NPmcAsnValue::kIpPortAddress).get()), "0.0.0.0/0");
  EXPECT_EQ(Text(Make(NPmcAsnValue::kIpxAddress).get()), "00000000:000000000000/0");

  ECode code = NPmcResult::kError;
  // The highest byte comes first: 0xC0, 0xA8, 0x00, 0x01 print as 192.168.0.1.
  Value made(pmc_create_asn_value(std::uint32_t{0xC0A80001}, NPmcAsnValue::kIpAddress, &code));
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(made.get()), "192.168.0.1");
  EXPECT_EQ(made->get_ulong(nullptr), 0xC0A80001u);
  std::uint32_t length = 0;
  const std::uint8_t* bytes = made->get_bytes(&length, nullptr);
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(bytes[0], 192);
  EXPECT_EQ(bytes[3], 1);

  Value port = Make(NPmcAsnValue::kIpPortAddress);
  ASSERT_EQ(port->set_text("10.0.0.1/8080"), NPmcResult::kSuccess);
  // set_ulong replaces only the four address bytes; 0x7F000001 becomes 127.0.0.1.
  ASSERT_EQ(port->set_ulong(0x7F000001), NPmcResult::kSuccess);
  EXPECT_EQ(Text(port.get()), "127.0.0.1/8080");  // the port stays
  // The port follows the address at offsets 4 and 5, high byte first whatever the host's byte
  // order.
  ASSERT_EQ(port->set_port(0x1234), NPmcResult::kSuccess);
  EXPECT_EQ(port->get_port(&code), 0x1234);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  bytes = port->get_bytes(&length, nullptr);
  ASSERT_EQ(length, 6u);
  EXPECT_EQ(bytes[4], 0x12);
  EXPECT_EQ(bytes[5], 0x34);

  Value ipx = Make(NPmcAsnValue::kIpxAddress);
  ASSERT_EQ(ipx->set_port(0x900F), NPmcResult::kSuccess);
  // An IPX port prints in hexadecimal without a prefix, an IP port in decimal.
  EXPECT_EQ(Text(ipx.get()), "00000000:000000000000/900f");
  EXPECT_EQ(ipx->get_ulong(&code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(ip->get_port(&code), 0xFFFF);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(ip->set_port(1), NPmcResult::kNotImplemented);

  // clear keeps the size.
  port->clear();
  EXPECT_EQ(Text(port.get()), "0.0.0.0/0");
  EXPECT_EQ(port->get_length(), 6u);
  port->get_bytes(&length, nullptr);
  EXPECT_EQ(length, 6u);
}

TEST(PmcAsnAddresses, IpAddressText) {
  // back is the text expected afterwards, for refused input too.
  const struct {
    const char* text;
    ECode code;
    const char* back;
  } cases[] = {
      {"192.168.0.1", NPmcResult::kSuccess, "192.168.0.1"},
      {"255.255.255.255", NPmcResult::kSuccess, "255.255.255.255"},
      {" 10. 1.+2.3", NPmcResult::kSuccess, "10.1.2.3"},  // the reader skips space before a number
      {"1.2.3.4/5 and more", NPmcResult::kSuccess, "1.2.3.4"},
      {"192.168.0.256", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"192.168.0", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"-1.2.3.4", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"99999999999.0.0.1", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"4294967297.0.0.1", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"1 .2.3.4", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"a.b.c.d", NPmcResult::kInvalidArgument, "0.0.0.0"},
      {"", NPmcResult::kInvalidArgument, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    Value v = Make(NPmcAsnValue::kIpAddress);
    // Starting from a non-zero address shows that refused text resets the value to zeros instead
    // of leaving the old content. 4294967297 is 2^32 + 1 and would pass as 1 if the reader let it
    // wrap.
    v->set_text("9.9.9.9");
    EXPECT_EQ(v->set_text(c.text), c.code) << c.text;
    EXPECT_EQ(Text(v.get()), c.back) << c.text;
    EXPECT_EQ(v->get_length(), 4u);
  }
  Value v = Make(NPmcAsnValue::kIpAddress);
  v->set_text("9.9.9.9");
  // Null is the exception: it is refused with the old address left in place.
  EXPECT_EQ(v->set_text(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(Text(v.get()), "9.9.9.9");
}

TEST(PmcAsnAddresses, IpPortAndIpxText) {
  const TextCase cases[] = {
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/161", NPmcResult::kSuccess, "10.0.0.1/161"},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/65535", NPmcResult::kSuccess, "10.0.0.1/65535"},
      // The address is stored before the port is refused.
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/65536", NPmcResult::kInvalidArgument, "10.0.0.1/0"},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/-1", NPmcResult::kInvalidArgument, "10.0.0.1/0"},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/4294967457", NPmcResult::kInvalidArgument, "0.0.0.0/0"},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1", NPmcResult::kInvalidArgument, "0.0.0.0/0"},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.300/1", NPmcResult::kInvalidArgument, "0.0.0.0/0"},
      {NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbccdd/900f", NPmcResult::kSuccess,
       "0000abcd:00c0aabbccdd/900f"},
      {NPmcAsnValue::kIpxAddress, "0000ABCD:00C0AABBCCDD/0x900F", NPmcResult::kSuccess,
       "0000abcd:00c0aabbccdd/900f"},
      {NPmcAsnValue::kIpxAddress, "00000001:000000000001/1", NPmcResult::kSuccess, "00000001:000000000001/1"},
      {NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbccdd/10000", NPmcResult::kInvalidArgument,
       "0000abcd:00c0aabbccdd/0"},
      {NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbccdd/100000000", NPmcResult::kInvalidArgument,
       "00000000:000000000000/0"},
      {NPmcAsnValue::kIpxAddress, "0000abcd00c0aabbccdd/1", NPmcResult::kInvalidArgument,
       "00000000:000000000000/0"},
      {NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbcc/1", NPmcResult::kInvalidArgument,
       "00000000:000000000000/0"},
      {NPmcAsnValue::kIpxAddress, "-1000abc:00c0aabbccdd/1", NPmcResult::kInvalidArgument,
       "00000000:000000000000/0"},
      {NPmcAsnValue::kIpxAddress, "", NPmcResult::kInvalidArgument, "00000000:000000000000/0"},
  };
  for (const auto& c : cases) {
    Value v = Make(c.type);
    EXPECT_EQ(v->set_text(c.text), c.code) << c.text;
    EXPECT_EQ(Text(v.get()), c.back) << c.text;
  }
  Value port = Make(NPmcAsnValue::kIpPortAddress);
  ASSERT_EQ(port->set_text("10.0.0.1/161"), NPmcResult::kSuccess);
  EXPECT_EQ(port->get_port(nullptr), 161);
  Value ipx = Make(NPmcAsnValue::kIpxAddress);
  ASSERT_EQ(ipx->set_text("0000abcd:00c0aabbccdd/900f"), NPmcResult::kSuccess);
  EXPECT_EQ(ipx->get_port(nullptr), 0x900F);
}

TEST(PmcAsnAddresses, SetBytesTakesExactlyTheSize) {
  const struct {
    EAsnType type;
    std::uint32_t size;
  } types[] = {
      {NPmcAsnValue::kIpAddress, 4}, {NPmcAsnValue::kIpPortAddress, 6}, {NPmcAsnValue::kIpxAddress, 12}};
  // Thirteen bytes, one more than the largest address, so that size + 1 still lies within the
  // array.
  const std::uint8_t bytes[13] = {10, 0, 0, 1, 0, 161, 0xAB, 0xCD, 0, 0, 0, 1, 9};
  for (const auto& t : types) {
    Value v = Make(t.type);
    ASSERT_EQ(v->set_bytes(bytes, t.size), NPmcResult::kSuccess);
    // Kept to prove that, unlike refused text, refused bytes change nothing.
    const std::string stored = Text(v.get());
    // For an IP address these are 0, 1, 3 and 5; neither short input is padded nor long input cut.
    for (std::uint32_t wrong : {0u, 1u, t.size - 1, t.size + 1}) {
      EXPECT_EQ(v->set_bytes(bytes, wrong), NPmcResult::kInvalidArgument) << t.size << " " << wrong;
    }
    // A null pointer with the right size would leave nothing stored.
    EXPECT_EQ(v->set_bytes(nullptr, t.size), NPmcResult::kInvalidArgument);
    EXPECT_EQ(v->set_text_buffer(nullptr), NPmcResult::kInvalidArgument);
    EXPECT_EQ(Text(v.get()), stored);
    std::uint32_t length = 0;
    v->get_bytes(&length, nullptr);
    EXPECT_EQ(length, t.size);
    EXPECT_EQ(v->get_index_length(1) + 1, v->get_index_length(0));
  }
  Value ip = Make(NPmcAsnValue::kIpAddress);
  ip->set_bytes(bytes, 4);
  EXPECT_EQ(Text(ip.get()), "10.0.0.1");
  EXPECT_EQ(ip->get_index_length(1), 4u);
  // The index length is not always the byte count: 6 bytes give 7 here, and 12 bytes give 13, or
  // 14 with the argument zero.
  EXPECT_EQ(Make(NPmcAsnValue::kIpPortAddress)->get_index_length(1), 7u);
  EXPECT_EQ(Make(NPmcAsnValue::kIpxAddress)->get_index_length(0), 14u);
}

}  // namespace
