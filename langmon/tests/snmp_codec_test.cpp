// The SNMP client's BER: the exact bytes of its requests (and tshark's reading
// of them), the decoder's exact fit over a table of replies, each from a block
// of exactly its own size, and the limits of an OID text.
#include <gtest/gtest.h>
#include <snmp_tools.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "network/lm_network.h"

namespace {

using snmp_fake::WithRequestId;
using snmp_wire::Bytes;
using snmp_wire::Hex;
using snmp_wire::ToHex;

// Four different bytes, so a wrong byte order would show. The top bit is clear, so the id is a
// positive INTEGER in exactly the four bytes that the "ID" places in the reply texts reserve.
constexpr std::uint32_t kCodecId = 0x0ABBCCDD;

// The lengths nest: the outer 29 (41 bytes) covers 3 for the version, 8 for the community and 30
// for the PDU with its header. A change to the name or the community alters every length that
// encloses it.
const std::string kConsoleGetGolden =
    "30 29 02 01 00 04 06 68 61 72 62 6F 72 A0 1C 02 01 05 02 01 00 02 01 00 30 11 30 0F 06 0A 2B 06 01 02 01 2B "
    "05 01 01 0A 02 01 00";

// A request as the client builds it: one binding of the OID and an empty value.
std::unique_ptr<SnmpMessage> CodecRequest(DWORD id, BYTE kind, const char* oid, BYTE type, WORD length) {
  auto m = std::make_unique<SnmpMessage>();
  // Fields not set below, the value among them, must be zero, since the expected bytes contain a
  // zero value and zero error fields.
  std::memset(m.get(), 0, sizeof *m);
  std::strcpy(m->community, "harbor");
  m->pduKind = kind;
  m->requestId = id;
  m->bindingCount = 1;
  DWORD count = 0;
  EXPECT_TRUE(LM_SnmpParseOid(oid, m->bindings[0].oid, &count));
  // Lengths of names are kept in bytes, four to a component: the 11 components of the console OID
  // give 44.
  m->bindings[0].oidLength = static_cast<WORD>(count * 4);
  m->bindings[0].valueType = type;
  // For an INTEGER this is the size in memory, not on the wire: 4 here is still encoded as a
  // single zero byte. For octets it is the number of zero bytes written.
  m->bindings[0].valueLength = length;
  return m;
}

// Encodes into a buffer of the full size and cuts it to the length returned. A refusal returns 0
// and so becomes an empty vector, which the refusal test relies on.
Bytes Encoded(const SnmpMessage& m) {
  Bytes out(LM_SNMP_BUFFER);
  const DWORD n = LM_SnmpEncode(&m, out.data(), static_cast<DWORD>(out.size()));
  out.resize(n);
  return out;
}

TEST(SnmpEncoder, ConsoleLocalizationGetIsTheGoldenBytes) {
  auto m = CodecRequest(5, LM_PDU_GET, "1.3.6.1.2.1.43.5.1.1.10", LM_BER_INTEGER, 4);
  // The expected text goes through Hex and ToHex, so both sides are formatted alike and a mismatch
  // prints as readable bytes.
  EXPECT_EQ(ToHex(Encoded(*m)), ToHex(Hex(kConsoleGetGolden)));
}

TEST(SnmpEncoder, DeviceIdGetCarriesLongComponentsAndOneZeroBytePerCharacter) {
  const char* oid = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";
  auto m = CodecRequest(5, LM_PDU_GET, oid, LM_BER_OCTETS, static_cast<WORD>(std::strlen(oid)));
  const std::string hex = ToHex(Encoded(*m));
  // Components above 127 take several bytes of seven bits each, with the high bit set on all but
  // the last. 64001 is 3 x 16384 + 116 x 128 + 1, hence 83 F4 01. The name occupies 19 bytes (13)
  // and the placeholder after it 41 (29).
  EXPECT_NE(hex.find("06 13 2B 06 01 04 01 83 F4 01 08 40 04 02 01 07 02 8D B3 DA 7A 04 29 00"), std::string::npos)
      << hex;
  EXPECT_EQ(std::strlen(oid), 41u);
  // 41 bytes print as 41 x 3 - 1 = 122 characters, as the last has no space after it, and the
  // substring starts that far from the end.
  EXPECT_EQ(hex.substr(hex.size() - 3 * 41 + 1), ToHex(Bytes(41, 0)));
}

// Compares the encoder with an independent reader, which would expose a mistake shared by the
// golden bytes and the code.
TEST(SnmpEncoder, TsharkReadsVersionCommunityIdAndName) {
  snmp_fake::TempFolder folder;
  const char* device = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";
  auto console = CodecRequest(5, LM_PDU_GET, "1.3.6.1.2.1.43.5.1.1.10", LM_BER_INTEGER, 4);
  auto deviceId = CodecRequest(6, LM_PDU_GET, device, LM_BER_OCTETS, 41);
  // The id 0x3FFFFFFF is 1073741823 in decimal, the form in which the expected fields below give
  // it. The 30 is the length of the OID's text, as 41 is for the device id.
  auto next = CodecRequest(0x3FFFFFFF, LM_PDU_GETNEXT, "1.3.6.1.4.1.64001.8.59.6.1.1.3", LM_BER_OCTETS, 30);
  // Expected fields are matched to datagrams by position, so the two lists must stay in the same
  // order.
  snmp_fake::ExpectDissections(
      folder, {Encoded(*console), Encoded(*deviceId), Encoded(*next)},
      {{{"snmp.version", "0"}, {"snmp.community", "harbor"}, {"snmp.request_id", "5"},
        {"snmp.name", "1.3.6.1.2.1.43.5.1.1.10"}},
       {{"snmp.version", "0"}, {"snmp.community", "harbor"}, {"snmp.request_id", "6"}, {"snmp.name", device}},
       {{"snmp.version", "0"}, {"snmp.community", "harbor"}, {"snmp.request_id", "1073741823"},
        {"snmp.name", "1.3.6.1.4.1.64001.8.59.6.1.1.3"}}});
}

TEST(SnmpEncoder, RefusesWhatItCannotWrite) {
  auto m = CodecRequest(5, LM_PDU_GET, "1.3.6.1.2.1.43.5.1.1.10", LM_BER_INTEGER, 4);
  BYTE small[20];
  // The complete request needs 43 bytes, two of header and 41 of content, so 20 cannot hold it.
  // The encoder has to report 0 instead of a partial length.
  EXPECT_EQ(LM_SnmpEncode(m.get(), small, sizeof small), 0u) << "a buffer too small";
  // The message is otherwise the one that encodes correctly in the golden test, so the refusal can
  // come only from the PDU kind.
  m->pduKind = LM_PDU_RESPONSE;
  EXPECT_EQ(Encoded(*m).size(), 0u) << "only Get, GetNext and Set are requests";
}

// ---- Decoder ------------------------------------------------------------------

struct DecodeCase {
  // Becomes part of the gtest test name, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  std::string hex;  // "ID" for the request id's bytes
  bool decodes;
};

// Adds no state; it ties the cases to the parameterised test below, so each one runs and is
// reported separately.
class SnmpDecoderTable : public ::testing::TestWithParam<DecodeCase> {};

// Checks acceptance alone. The contents of a decoded message are compared in
// ReadsTheFieldsOfAReply.
TEST_P(SnmpDecoderTable, ExactFitOrNothing) {
  const DecodeCase& c = GetParam();
  const Bytes datagram = WithRequestId(c.hex, kCodecId);
  // A block of exactly the datagram's size: a read past it is caught.
  auto block = std::make_unique<BYTE[]>(datagram.size());
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!datagram.empty()) std::memcpy(block.get(), datagram.data(), datagram.size());
  auto message = std::make_unique<SnmpMessage>();
  EXPECT_EQ(LM_SnmpDecode(block.get(), static_cast<DWORD>(datagram.size()), message.get()) != FALSE, c.decodes)
      << c.name;
}

// Limits come in pairs, the last value accepted and the first refused: 30 and 31 bindings, 60 and
// 61 components, 32 and 33 bits. substr(5) removes the two header bytes "30 2C" so that the same
// 44 bytes can follow another length form, and cutting three characters from the end removes one
// byte with its space. In binding_longer_than_content the binding claims 16 bytes (10), but its
// name takes 12 and its value 3, which makes 15. In pdu_shorter_than_content the PDU claims 30
// (1E) where its contents take 31.
INSTANTIATE_TEST_SUITE_P(
    Replies, SnmpDecoderTable,
    ::testing::Values(
        DecodeCase{"good", lmtest::replies::kGood99, true},
        DecodeCase{"counter32_4_bytes", lmtest::replies::kCounter32FourBytes, true},
        DecodeCase{"counter32_5_bytes", lmtest::replies::kCounter32FiveBytes, false},
        DecodeCase{"high_number_tag", lmtest::replies::kHighNumberTag, false},
        DecodeCase{"trailing_byte", lmtest::replies::kTrailingByte, false},
        DecodeCase{"one_byte_short", lmtest::replies::kGood99.substr(0, lmtest::replies::kGood99.size() - 3), false},
        DecodeCase{"bindings_30", lmtest::replies::kBindings30, true},
        DecodeCase{"bindings_31", lmtest::replies::kBindings31, false},
        DecodeCase{"oid_60_components", lmtest::replies::kOid60, true},
        DecodeCase{"oid_61_components", lmtest::replies::kOid61, false},
        DecodeCase{"component_32_bits", lmtest::replies::kComponent32Bits, true},
        DecodeCase{"component_33_bits", lmtest::replies::kComponent33Bits, false},
        DecodeCase{"octets", lmtest::replies::kOctets, true},
        DecodeCase{"null", lmtest::replies::kNullValue, true},
        DecodeCase{"oid_value", lmtest::replies::kOidValue, true},
        DecodeCase{"v1_trap", lmtest::replies::kTrap, true},
        // Length forms: one length byte after 0x81, two after 0x82; 0x80 and 0x83 refused.
        DecodeCase{"long_form_81", "30 81 2C" + lmtest::replies::kGood99.substr(5), true},
        DecodeCase{"long_form_82", "30 82 00 2C" + lmtest::replies::kGood99.substr(5), true},
        DecodeCase{"indefinite", "30 80" + lmtest::replies::kGood99.substr(5) + " 00 00", false},
        DecodeCase{"three_length_bytes", "30 83 00 00 2C" + lmtest::replies::kGood99.substr(5), false},
        // Nested lengths must equal what their contents use.
        DecodeCase{"binding_longer_than_content",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 10 " +
                       lmtest::replies::kNameHex + " 02 01 63",
                   false},
        DecodeCase{"pdu_shorter_than_content",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1E 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " +
                       lmtest::replies::kNameHex + " 02 01 63",
                   false},
        DecodeCase{"integer_5_bytes_version",
                   "30 30 02 05 00 00 00 00 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 "
                   "11 30 0F " + lmtest::replies::kNameHex + " 02 01 63",
                   false},
        DecodeCase{"empty_integer",
                   "30 2B 02 01 00 04 06 68 61 72 62 6F 72 A2 1E 02 04 ID ID ID ID 02 01 00 02 01 00 30 10 30 0E " +
                       lmtest::replies::kNameHex + " 02 00",
                   false},
        DecodeCase{"null_with_content",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " +
                       lmtest::replies::kNameHex + " 05 01 00",
                   false},
        DecodeCase{"counter64_value",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " +
                       lmtest::replies::kNameHex + " 46 01 63",
                   false},
        DecodeCase{"oid_unfinished_component",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F "
                   "06 0A 2B 06 01 02 01 2B 05 01 01 8A 02 01 63",
                   false},
        DecodeCase{"get_request_pdu",
                   "30 2C 02 01 00 04 06 68 61 72 62 6F 72 A0 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " +
                       lmtest::replies::kNameHex + " 02 01 63",
                   false},
        DecodeCase{"community_33_bytes",
                   "30 47 02 01 00 04 21" + lmtest::replies::Repeat(" 61", 33) +
                       " A2 1F 02 04 ID ID ID ID 02 01 00 02 01 00 30 11 30 0F " + lmtest::replies::kNameHex +
                       " 02 01 63",
                   false},
        DecodeCase{"trap_agent_5_bytes",
                   "30 3B 02 01 00 04 06 68 61 72 62 6F 72 A4 2E 06 08 2B 06 01 04 01 83 F4 01 40 05 7F 00 00 01 00 "
                   "02 01 06 02 01 11 43 02 01 02 30 11 30 0F " + lmtest::replies::kNameHex + " 02 01 63",
                   false},
        DecodeCase{"empty", "", false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(SnmpDecoder, ReadsTheFieldsOfAReply) {
  const Bytes good = WithRequestId(lmtest::replies::kCounter32FourBytes, kCodecId);
  auto m = std::make_unique<SnmpMessage>();
  ASSERT_TRUE(LM_SnmpDecode(good.data(), static_cast<DWORD>(good.size()), m.get()));
  EXPECT_EQ(m->pduKind, LM_PDU_RESPONSE);
  EXPECT_EQ(m->requestId, kCodecId);
  EXPECT_STREQ(m->community, "harbor");
  // Fatal, since everything below reads the first binding.
  ASSERT_EQ(m->bindingCount, 1);
  EXPECT_EQ(m->bindings[0].valueType, LM_BER_COUNTER);
  // The top bit of the four bytes is set, so this Counter32 appears as the negative number
  // -2147483648 in the signed field.
  EXPECT_EQ(m->bindings[0].value.integer, INT(0x80000000u)) << "four bytes are sign-extended";
  char name[64];
  // The stored length is in bytes while the formatter takes a count of components, hence the
  // division by 4: 44 bytes are 11 components.
  ASSERT_TRUE(LM_SnmpFormatOid(m->bindings[0].oid, m->bindings[0].oidLength / 4, name, sizeof name));
  EXPECT_STREQ(name, "1.3.6.1.2.1.43.5.1.1.10");

  const Bytes oidValue = WithRequestId(lmtest::replies::kOidValue, kCodecId);
  // Decodes into the message used above, so the second reply must replace what the first one left
  // there.
  ASSERT_TRUE(LM_SnmpDecode(oidValue.data(), static_cast<DWORD>(oidValue.size()), m.get()));
  // A value that is itself an OID is kept as components too, with its length in bytes: nine
  // components here, 36 bytes.
  ASSERT_TRUE(LM_SnmpFormatOid(m->bindings[0].value.components, m->bindings[0].valueLength / 4, name, sizeof name));
  EXPECT_STREQ(name, "1.3.6.1.4.1.64001.0.7");
}

// ---- OID texts ------------------------------------------------------------------

TEST(SnmpOidText, SeparatorsAndLimits) {
  struct Case {
    std::string text;
    bool parses;
    // Compared only for texts that parse; the zeros in the refused cases are fillers.
    DWORD count;
  };
  // Two components in "1.3" and 58 more give exactly 60, and the case that appends ".6" goes one
  // over.
  const std::string sixty = "1.3" + lmtest::replies::Repeat(".6", 58);
  // Dots, commas, spaces and tabs all separate, and a separator at either end adds no component. A
  // lone component is refused. A long run of zeros is one component of value 0, so "1.3." with 251
  // zeros counts 3 and the 255-character limit is tested without exceeding 32 bits.
  const Case cases[] = {
      {"1.3.6.1.2.1.43.5.1.1.10", true, 11},
      {"1,3 6\t1", true, 4},
      {".1.3.6.1.", true, 4},
      {"1.3.4294967295", true, 3},
      {"1.3.4294967296", false, 0},
      {sixty, true, 60},
      {sixty + ".6", false, 0},
      {"1.3.6.x", false, 0},
      {"1", false, 0},
      {"", false, 0},
      {std::string(255, '1'), false, 0},            // one component beyond 32 bits
      {"1.3." + std::string(251, '0'), true, 3},     // 255 characters
      {"1.3." + std::string(252, '0'), false, 0},    // 256 characters
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a count left by an earlier text cannot satisfy the comparison.
    DWORD components[LM_SNMP_MAX_COMPONENTS] = {};
    DWORD count = 0;
    EXPECT_EQ(LM_SnmpParseOid(c.text.c_str(), components, &count) != FALSE, c.parses) << c.text;
    if (c.parses) {
      EXPECT_EQ(count, c.count) << c.text;
    }
  }
}

TEST(SnmpOidText, FormattingStopsAtTheField) {
  const DWORD components[] = {1, 3, 4294967295u};
  char out[32];
  // The text has 14 characters and needs 15 with its terminator. The size passed in is the limit
  // under test, although the array itself is larger.
  ASSERT_TRUE(LM_SnmpFormatOid(components, 3, out, 15));
  EXPECT_STREQ(out, "1.3.4294967295");
  EXPECT_FALSE(LM_SnmpFormatOid(components, 3, out, 14)) << "no room for the terminator";
}

}  // namespace
