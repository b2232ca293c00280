// The BER codec through the translator: byte vectors both ways, the golden
// GetRequest, the decoder's refusals with their log lines, the encoder's
// limits and refusals, and v1 traps.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <functional>
#include <string>
#include <vector>

#include "log/pmc_log.h"
#include "log_capture.h"
#include "snmp_test_support.h"

namespace {

using namespace pmc_snmp_test;
using NPmcAsnValue::EAsnType;

// Captures what the "snmp" session writes, at every level.
class SnmpLog : public ::testing::Test {
 protected:
  // Each test gets a session that writes every level into capture, so a log line can be looked for
  // right after the call that should cause it.
  void SetUp() override {
    IPmcLogSession* session = pmc_get_log_manager()->create_session("snmp", nullptr, nullptr);
    session->set_level(NPmcLogging::kLogAll);
    ASSERT_EQ(session->add_output(&capture), NPmcResult::kSuccess);
    Translator();
  }
  // Runs before the fixture's members are destroyed, so the log manager is reset while capture
  // still exists.
  void TearDown() override { pmc_get_log_manager()->reset(); }

  // Whether a line carries both the level name and the text.
  bool Logged(const char* level, const std::string& text) {
    for (const std::string& line : capture.Lines()) {
      if (line.find(level) != std::string::npos && line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  CaptureOutput capture{"capture"};
};

// A v2c Response with one binding of 1.3.6.1 to value; the encoded value is the
// message's last item.
Bytes EncodeValue(IPmcAsnValue* value) {
  // The identifier and the value are handed to the PDU, so the caller must not use value after
  // this call: pdu goes out of scope on return.
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmcPduType::kResponse);
  EXPECT_EQ(pdu->add_var_bind(Oid("1.3.6.1").release(), value), NPmcResult::kSuccess);
  // Version 2c, because Counter64 and exception values such as noSuchObject belong to SNMPv2 and
  // have no place in a v1 message.
  auto target = Target(NPmcSnmp::kVersion2c, "harbor");
  ECode code = NPmcResult::kError;
  Bytes bytes = Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  return bytes;
}

// The length test comes first: without it the iterator arithmetic would start before the beginning
// of a short message.
bool EndsWith(const Bytes& bytes, const Bytes& tail) {
  return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
}

// Decodes a v2c Response whose one binding holds the value item; the decoded
// value's text, or the code.
std::string DecodeValue(const Bytes& item, ECode* code) {
  // The value stays part of the packet, so its text is copied into the result before the packet
  // goes. The type comes first as two hex digits and a colon, so INTEGER 5 reads 02:5 and a value
  // of the wrong type cannot pass for the right one.
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  *code = Decode(Message(1, "harbor", 0xA2, Body(1, 0, 0, Binding(item))), packet.get());
  if (*code != NPmcResult::kSuccess) return "";
  IPmcAsnValue* value = packet->get_pdu()->get_var_bind_list()->at(0)->get_value();
  char type[8];
  std::snprintf(type, sizeof type, "%02X:", value->get_type());
  return type + Text(value);
}

// One value in both forms. high and low are used for Counter64 alone, and for the long strings
// bytes holds just the tag and length, as the test adds the content.
struct ValueVector {
  EAsnType type;
  const char* text;  // null for a Counter64 given by its halves
  std::uint32_t high, low;
  const char* bytes;
};

TEST_F(SnmpLog, ValuesEncodeAndDecodeAsTheirBytes) {
  // Contents above 127 bytes need the long form of the length: 200 fits in one more byte (81 C8),
  // while 300 needs two (82 01 2C, where 0x012C is 300).
  const std::string long200(200, 'x');
  const std::string long300(300, 'y');
  // Numbers are two's complement in as few bytes as keep the sign: 128 is 00 80, since 80 alone
  // would read as -128, and unsigned types get a leading 00 likewise. In identifiers the first two
  // arcs share one sub-identifier, 40 * first + second, and sub-identifiers are split into
  // seven-bit groups with the top bit set on all but the last. So 2.999 is 1079 = 8 * 128 + 55, or
  // 88 37, and 64002 is 3 * 16384 + 116 * 128 + 2, or 83 F4 02.
  const ValueVector vectors[] = {
      {NPmcAsnValue::kInteger, "127", 0, 0, "02 01 7F"},
      {NPmcAsnValue::kInteger, "128", 0, 0, "02 02 00 80"},
      {NPmcAsnValue::kInteger, "-1", 0, 0, "02 01 FF"},
      {NPmcAsnValue::kInteger, "-129", 0, 0, "02 02 FF 7F"},
      {NPmcAsnValue::kInteger, "0", 0, 0, "02 01 00"},
      {NPmcAsnValue::kInteger, "-2147483648", 0, 0, "02 04 80 00 00 00"},
      {NPmcAsnValue::kGauge32, "4294967295", 0, 0, "42 05 00 FF FF FF FF"},
      {NPmcAsnValue::kCounter32, "128", 0, 0, "41 02 00 80"},
      {NPmcAsnValue::kTimeTicks, "1234", 0, 0, "43 02 04 D2"},
      {NPmcAsnValue::kCounter64, nullptr, 1, 0, "46 05 01 00 00 00 00"},
      {NPmcAsnValue::kCounter64, nullptr, 0x80000000u, 0, "46 09 00 80 00 00 00 00 00 00 00"},
      {NPmcAsnValue::kCounter64, nullptr, 0, 7, "46 01 07"},
      {NPmcAsnValue::kObjectId, "1.3.6.1", 0, 0, "06 03 2B 06 01"},
      {NPmcAsnValue::kObjectId, "1.3.6.1.4.1.64002", 0, 0, "06 08 2B 06 01 04 01 83 F4 02"},
      {NPmcAsnValue::kObjectId, "2.999", 0, 0, "06 02 88 37"},
      {NPmcAsnValue::kIpAddress, "127.0.0.1", 0, 0, "40 04 7F 00 00 01"},
      {NPmcAsnValue::kOctetString, "harbor", 0, 0, "04 06 68 61 72 62 6F 72"},
      {NPmcAsnValue::kOpaque, "ab", 0, 0, "44 02 61 62"},
      {NPmcAsnValue::kNull, nullptr, 0, 0, "05 00"},
      {NPmcAsnValue::kNoSuchObject, nullptr, 0, 0, "80 00"},
      {NPmcAsnValue::kNoSuchInstance, nullptr, 0, 0, "81 00"},
      {NPmcAsnValue::kEndOfMibView, nullptr, 0, 0, "82 00"},
      {NPmcAsnValue::kOctetString, long200.c_str(), 0, 0, "04 81 C8"},
      {NPmcAsnValue::kOctetString, long300.c_str(), 0, 0, "04 82 01 2C"},
  };
  for (const ValueVector& v : vectors) {
    SCOPED_TRACE(v.bytes);
    IPmcAsnValue* value = v.type == NPmcAsnValue::kCounter64
                              ? pmc_create_asn_counter_64(v.high, v.low, nullptr)
                              : Value(v.type, v.text);
    // Read before EncodeValue, which gives the value away.
    const std::string expectedText = Text(value);
    Bytes item = Hex(v.bytes);
    // Rows with long strings list the header only; their content is appended from the text, so the
    // comparison still covers the whole item.
    const bool prefixOnly = v.text != nullptr && std::string(v.text).size() >= 200;
    if (prefixOnly) item.insert(item.end(), v.text, v.text + std::string(v.text).size());
    const Bytes encoded = EncodeValue(value);
    // The value is the last item of the message, so its bytes are compared at the end, and the
    // headers before it, whose lengths vary with the value, play no part.
    EXPECT_TRUE(EndsWith(encoded, item)) << ToHex(encoded);
    ECode code = NPmcResult::kError;
    char type[8];
    std::snprintf(type, sizeof type, "%02X:", v.type);
    EXPECT_EQ(DecodeValue(item, &code), type + expectedText);
    EXPECT_EQ(code, NPmcResult::kSuccess);
  }
}

// The decoder takes longer and shorter numbers than the encoder writes. Leading zeros drop out,
// and a short number is extended from its top bit, so the single byte FF as Counter32 becomes
// FFFFFFFF, or 4294967295. In the ten-byte Counter64 the last eight bytes count: the halves 1 and
// 2 give 2^32 + 2 = 4294967298.
TEST_F(SnmpLog, DecodedNumbersAndIdentifiersFollowTheirContent) {
  const struct {
    const char* item;
    const char* value;
  } rows[] = {
      {"06 01 58", "06:2.8"},                     // 88 splits into 2 and 8
      {"06 01 27", "06:0.39"},                    // below 40: arc 0
      {"06 00", "06:"},                           // no sub-identifiers at all
      {"42 05 00 FF FF FF FF", "42:4294967295"},  // a leading 0 before the top bit
      {"02 05 00 7F FF FF FF", "02:2147483647"},  // the same for INTEGER
      {"02 06 00 00 00 00 00 05", "02:5"},        // leading zeros only push out zeros
      {"46 0A 00 00 00 00 00 01 00 00 00 02", "46:4294967298"},
      {"43 00", "43:0"},              // an empty number is 0
      {"41 01 FF", "41:4294967295"},  // a short number extends its sign
  };
  for (const auto& row : rows) {
    ECode code = NPmcResult::kError;
    EXPECT_EQ(DecodeValue(Hex(row.item), &code), row.value) << row.item;
    EXPECT_EQ(code, NPmcResult::kSuccess) << row.item;
  }
}

TEST_F(SnmpLog, TheGoldenGetRequestIsWrittenAtTheEndOfTheBuffer) {
  auto pdu = Pdu(NPmcPduType::kGetRequest, 0, {{"1.3.6.1.2.1.1.2.0", NPmcAsnValue::kNull, nullptr}});
  auto target = Target(NPmcSnmp::kVersion1, "harbor", 1400);
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  std::int32_t fitted = -1;
  // The buffer is as long as the target's maximum size and the message is written against its end,
  // with the cursor on its first byte. The message has 2 + 0x26 = 40 bytes, so the cursor stands
  // at 1400 - 40 = 1360; get_length gives the buffer's size, not the message's.
  ASSERT_EQ(Translator()->encode(pdu.get(), target.get(), raw.get(), &fitted), NPmcResult::kSuccess);
  EXPECT_EQ(
      ToHex(Message(raw.get())),
      "30 26 02 01 00 04 06 68 61 72 62 6F 72 A0 19 02 01 00 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 "
      "01 01 02 00 05 00");
  EXPECT_EQ(raw->get_length(), 1400u);
  EXPECT_EQ(raw->get_cursor() - raw->get_buffer(), 1360);
  EXPECT_EQ(fitted, 1);
  // The caller's objects come back untouched.
  EXPECT_EQ(pdu->get_var_bind_list()->count(), 1u);
  EXPECT_STREQ(target->get_community(), "harbor");
}

struct DecodeRow {
  const char* name;
  Bytes bytes;
  ECode code;
  const char* level;  // null: no log line expected
  const char* log;
};

// A complete v1 GetRequest with one NULL binding, 40 bytes long. Tests cut or extend it, so that
// the rest of the message stays well formed.
Bytes Golden() {
  return Hex(
      "30 26 02 01 00 04 06 68 61 72 62 6F 72 A0 19 02 01 00 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 "
      "01 01 "
      "02 00 05 00");
}

TEST_F(SnmpLog, TheDecoderRefusesMalformedMessages) {
  const Bytes golden = Golden();
  // The outer length still promises 38 bytes while 37 are left.
  const Bytes cut(golden.begin(), golden.end() - 1);
  const Bytes nullValue = Hex("05 00");
  // Several rows sit just past a limit. 30 85 01 00 00 00 03 has a five-byte length whose low 32
  // bits are 3, exactly the bytes that follow, so cutting the length to 32 bits would accept it.
  // The request id 00 80 00 00 00 is 2147483648, one above INTEGER. The sub-identifier 90 80 80 80
  // 00 is 16 * 128^4 = 2^32, and a Counter64 of 01 and eight zero bytes is 2^64. The binding with
  // surplus bytes fails by its own length, although its name and value are readable.
  const std::vector<DecodeRow> rows = {
      {"surplus bytes are cut", Cat({golden, Hex("00 FF 30")}), NPmcResult::kSuccess, "Info",
       "received packet is redundancy. be cut down."},
      {"a cut message", cut, NPmcResult::kDecodeError, "Error",
       "decode error: lack of received packet. can't go on decoding any more."},
      {"a length of 4 GiB", Cat({Hex("30 84 FF FF FF FF"), Bytes(golden.begin() + 2, golden.end())}),
       NPmcResult::kDecodeError, "Error", "lack of received packet"},
      {"a length that would wrap", Hex("30 85 01 00 00 00 03 02 01 00"), NPmcResult::kDecodeError, nullptr,
       nullptr},
      {"indefinite length", Cat({Hex("30 80"), Bytes(golden.begin() + 2, golden.end()), Hex("00 00")}),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"5-byte request id led by 01",
       Message(0, "harbor", 0xA2,
               Cat({Hex("02 05 01 00 00 00 00"), Tlv(2, {0}), Tlv(2, {0}), Tlv(0x30, Binding(nullValue))})),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"5-byte request id above the INTEGER range",
       Message(0, "harbor", 0xA2,
               Cat({Hex("02 05 00 80 00 00 00"), Tlv(2, {0}), Tlv(2, {0}), Tlv(0x30, Binding(nullValue))})),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"error status 19", Message(0, "harbor", 0xA2, Body(1, 19, 1, Binding(nullValue))),
       NPmcResult::kDecodeError, "Error", "decode error: error_status's value is wrong."},
      {"generic trap 7",
       Message(0, "harbor", 0xA4,
               Cat({Hex("06 03 2B 06 01 40 04 00 00 00 00 02 01 07 02 01 00 43 01 05"), Tlv(0x30, {})})),
       NPmcResult::kDecodeError, "Error", "decode error: generic trap No. > 6. "},
      {"tag A9", Message(1, "harbor", 0xA9, Body(1, 0, 0, Binding(nullValue))), NPmcResult::kDecodeError,
       "Error", "decode error: unknown pdu type."},
      {"version 2", Message(2, "harbor", 0xA2, Body(1, 0, 0, Binding(nullValue))), NPmcResult::kDecodeError,
       "Error", "decode error: unsupported snmp version."},
      {"a 5-byte IpAddress", Message(0, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("40 05 7F 00 00 01 02")))),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"an unknown value type", Message(0, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("47 00")))),
       NPmcResult::kDecodeError, "Error", "decode error: unknown asn type."},
      {"a sub-identifier above 32 bits",
       Message(0, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("06 06 2B 90 80 80 80 00")))),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"an identifier cut inside a sub-identifier",
       Message(0, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("06 02 2B 86")))), NPmcResult::kDecodeError,
       "Error", "decode error. oid format is wrong."},
      {"a Counter64 of 9 bytes led by 01",
       Message(1, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("46 09 01 00 00 00 00 00 00 00 00")))),
       NPmcResult::kDecodeError, "Error", "decode error: counter64 format is wrong."},
      {"a NULL with content", Message(0, "harbor", 0xA2, Body(1, 0, 0, Binding(Hex("05 01 00")))),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"a binding longer than its items",
       Message(
           0, "harbor", 0xA2,
           Body(1, 0, 0, Tlv(0x30, Cat({Hex("06 08 2B 06 01 02 01 01 05 00"), nullValue, Hex("05 00")})))),
       NPmcResult::kDecodeError, "Error", "decode error: length of var bind is wrong."},
      {"a PDU shorter than the message", Hex("30 10 02 01 00 04 01 61 A2 06 02 01 01 02 01 00 02 01 00"),
       NPmcResult::kDecodeError, nullptr, nullptr},
      {"an SNMPv2-Trap", Message(1, "harbor", 0xA7, Body(1, 0, 0, Binding(nullValue))),
       NPmcResult::kNotImplemented, nullptr, nullptr},
      {"nothing at all", Bytes(), NPmcResult::kDecodeError, nullptr, nullptr},
  };
  for (const DecodeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A log of its own for each row, so that a line from an earlier row cannot satisfy a later
    // one.
    pmc_get_log_manager()->reset();
    IPmcLogSession* session = pmc_get_log_manager()->create_session("snmp", nullptr, nullptr);
    session->set_level(NPmcLogging::kLogAll);
    CaptureOutput lines("row");
    session->add_output(&lines);
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    EXPECT_EQ(Decode(row.bytes, packet.get()), row.code);
    if (row.log != nullptr) {
      bool found = false;
      for (const std::string& line : lines.Lines()) {
        found =
            found || (line.find(row.level) != std::string::npos && line.find(row.log) != std::string::npos);
      }
      EXPECT_TRUE(found) << row.log;
    }
    // Resets while lines is still alive, since the session was given its address.
    pmc_get_log_manager()->reset();
  }
}

TEST_F(SnmpLog, SurplusBytesDecodeAsIfTheyWereAbsent) {
  Owned<IPmcSnmpPacket> plain(pms_create_snmp_packet(nullptr));
  Owned<IPmcSnmpPacket> padded(pms_create_snmp_packet(nullptr));
  ASSERT_EQ(Decode(Golden(), plain.get()), NPmcResult::kSuccess);
  // The three extra bytes look like the start of further items. The outer length decides where the
  // message ends, so they are dropped and both packets compare equal.
  ASSERT_EQ(Decode(Cat({Golden(), Hex("30 00 A0")}), padded.get()), NPmcResult::kSuccess);
  EXPECT_TRUE(plain->equals(padded.get()));
  EXPECT_EQ(Text(padded->get_pdu()->get_var_bind_list()->at(0)->get_oid()), "1.3.6.1.2.1.1.2.0");
  EXPECT_TRUE(Logged("Info", "received packet is redundancy. be cut down."));
}

TEST_F(SnmpLog, RepliesReplaceTheBindingsOfTheRequest) {
  const Bytes two =
      Message(0, "harbor", 0xA2, Body(9, 0, 0, Cat({Binding(Hex("02 01 05")), Binding(Hex("04 02 68 69"))})));
  const Bytes four = Message(0, "harbor", 0xA2,
                             Body(9, 2, 3,
                                  Cat({Binding(Hex("02 01 05")), Binding(Hex("05 00")), Binding(Hex("05 00")),
                                       Binding(Hex("43 01 07"))})));
  // The request has three bindings, so a reply with two makes the list shrink and one with four
  // makes it grow.
  for (const auto& [reply, count] : {std::pair{two, 2u}, std::pair{four, 4u}}) {
    auto request = Pdu(NPmcPduType::kGetRequest, 9,
                       {{"1.3.6.1.2.1.1.1.0", NPmcAsnValue::kNull, nullptr},
                        {"1.3.6.1.2.1.1.2.0", NPmcAsnValue::kNull, nullptr},
                        {"1.3.6.1.2.1.1.3.0", NPmcAsnValue::kNull, nullptr}});
    IPmcVarBind* first = request->get_var_bind_list()->at(0);
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    // The packet already holds the request when the reply is decoded into it; first was fetched
    // beforehand, to see whether the binding object is kept.
    packet->set_pdu(request.release());
    ASSERT_EQ(Decode(reply, packet.get()), NPmcResult::kSuccess);
    IPmcVarBindList* list = packet->get_pdu()->get_var_bind_list();
    ASSERT_EQ(list->count(), count);
    // The request's own binding object carries the reply.
    EXPECT_EQ(list->at(0), first);
    EXPECT_EQ(Text(first->get_value()), "5");
    EXPECT_EQ(Text(list->at(1)->get_oid()), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(packet->get_pdu()->get_type(), NPmcPduType::kResponse);
    // The error index counts from 1, so index 3 marks at(2) with the reply's status. The other
    // bindings of a failed reply get 100, which tells them from the 0 of a reply without error.
    if (count == 4) {
      // Error status 2 at index 3.
      EXPECT_EQ(list->at(0)->get_status(), 100);
      EXPECT_EQ(list->at(1)->get_status(), 100);
      EXPECT_EQ(list->at(2)->get_status(), 2);
      EXPECT_EQ(list->at(3)->get_status(), 100);
    } else {
      EXPECT_EQ(list->at(1)->get_status(), 0);
    }
  }
}

TEST_F(SnmpLog, DecodingNeedsATargetKindAndAFactory) {
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  // With no target in the packet, the kind argument has to say which target to make; -1 and 1 are
  // both refused.
  EXPECT_EQ(Decode(Golden(), packet.get(), -1), NPmcResult::kInvalidArgument);
  EXPECT_TRUE(Logged("Error", "decode error: unknown translate type."));
  EXPECT_EQ(Decode(Golden(), packet.get(), 1), NPmcResult::kInvalidArgument);
  // A packet that has a target needs no kind.
  packet->set_target(Target(0, nullptr).release());
  EXPECT_EQ(Decode(Golden(), packet.get(), -1), NPmcResult::kSuccess);
  // The decoder wrote the message's community and version into the target that was already there,
  // whose community was null. query fills a void pointer, so it is checked before the cast.
  void* community = nullptr;
  packet->get_target()->query(3, &community);
  ASSERT_NE(community, nullptr);
  EXPECT_STREQ(static_cast<IPmcSnmpCTarget*>(community)->get_community(), "harbor");
  EXPECT_EQ(packet->get_target()->get_version(), 0);

  IPmcSnmpTranslator* translator = Translator();
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  EXPECT_EQ(translator->decode_packet(nullptr, packet.get(), 0), NPmcResult::kInvalidArgument);
  EXPECT_EQ(translator->decode_packet(raw.get(), nullptr, 0), NPmcResult::kInvalidArgument);
  // Stream names are matched with case, and a name that is not found leaves the current stream
  // selected. Null deselects it, after which the decode and encode calls report kNotInitialized.
  // The last line selects the stream again, so the translator is left ready for use.
  EXPECT_EQ(translator->select_stream("transstream"), NPmcResult::kInvalidArgument);
  EXPECT_STREQ(translator->current_name(), "TransStream");
  EXPECT_EQ(translator->select_stream(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(translator->current_name(), nullptr);
  EXPECT_EQ(translator->decode_packet(raw.get(), packet.get(), 0), NPmcResult::kNotInitialized);
  std::int32_t status = 0, id = 0;
  EXPECT_EQ(translator->decode_header(raw.get(), &status, &id, 0), NPmcResult::kNotInitialized);
  auto pdu = Pdu(NPmcPduType::kGetRequest, 1, {{"1.3.6.1", NPmcAsnValue::kNull, nullptr}});
  auto target = Target(0, "x");
  EXPECT_EQ(translator->encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcResult::kNotInitialized);
  EXPECT_EQ(translator->select_stream("TransStream"), NPmcResult::kSuccess);
}

TEST_F(SnmpLog, DecodeHeaderFillsOnlyTheRequestIdAndStatus) {
  // A reply with id 0x4D, error status 2 and error index 1. Success in spite of its binding list
  // shows that decode_header does not go as far as the bindings.
  const Bytes reply = Message(1, "harbor", 0xA2,
                              Cat({Tlv(2, {0x4D}), Tlv(2, {2}), Tlv(2, {1}),
                                   // Bindings that would not decode.
                                   Tlv(0x30, Hex("FF FF"))}));
  // A heap copy of exactly the message's size lets a memory checker such as ASan catch a read past
  // the end. It is declared before raw and attached as not owned, so it outlives the packet and is
  // freed once.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[reply.size()]);
  std::copy(reply.begin(), reply.end(), exact.get());
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  raw->attach(exact.get(), static_cast<std::uint32_t>(reply.size()), NPmcRawOwnership::kNotOwned);
  std::int32_t status = -7, id = -7;
  EXPECT_EQ(Translator()->decode_header(raw.get(), &status, &id, 0), NPmcResult::kSuccess);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(id, 0x4D);
  EXPECT_EQ(Translator()->decode_header(raw.get(), nullptr, &id, 0), NPmcResult::kInvalidArgument);
  EXPECT_EQ(Translator()->decode_header(raw.get(), &status, &id, -1), NPmcResult::kInvalidArgument);
}

// Five bindings of 100-byte strings: any one of them is larger than all the
// headers around them.
Owned<IPmcPdu> FiveLargeBindings() {
  const std::string filler(100, 'z');
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmcPduType::kSetRequest);
  for (int i = 1; i <= 5; ++i) {
    const std::string oid = "1.3.6.1.4.1.64002." + std::to_string(i);
    pdu->add_var_bind(Oid(oid.c_str()).release(), Value(NPmcAsnValue::kOctetString, filler.c_str()));
  }
  return pdu;
}

TEST_F(SnmpLog, TheEncoderStopsAtTheMaximumMessageSize) {
  auto pdu = FiveLargeBindings();
  auto target = Target(NPmcSnmp::kVersion1, "harbor", 65535);
  ECode code = NPmcResult::kError;
  std::int32_t fitted = -1;
  const Bytes whole = Encode(pdu.get(), target.get(), &code, &fitted);
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(fitted, 5);
  // The exact size fits.
  target->set_max_size(static_cast<std::uint32_t>(whole.size()));
  EXPECT_EQ(Encode(pdu.get(), target.get(), &code, &fitted), whole);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(fitted, 5);
  target->set_max_size(static_cast<std::uint32_t>(whole.size()) - 1);
  Encode(pdu.get(), target.get(), &code, &fitted);
  EXPECT_EQ(code, NPmcResult::kMessageTooBig);
  // Room for the message of the last three only.
  Owned<IPmcPdu> three(pdu->clone(nullptr));
  // split_front takes the first two bindings off and returns them as a list of their own, which is
  // destroyed here; the clone keeps bindings 3 to 5, and pdu still has all five.
  three->get_var_bind_list()->split_front(2, nullptr)->destroy();
  target->set_max_size(65535);
  const Bytes lastThree = Encode(three.get(), target.get(), &code);
  target->set_max_size(static_cast<std::uint32_t>(lastThree.size()));
  Encode(pdu.get(), target.get(), &code, &fitted);
  EXPECT_EQ(code, NPmcResult::kMessageTooBig);
  // Bindings are written from the last to the first, so the count is of those that fitted from the
  // end. The limit is the size of a message with three; the space its headers need is too small
  // for a fourth binding of over 100 bytes.
  EXPECT_EQ(fitted, 3);
  // 0 is a limit like any other, not a sign for no limit.
  target->set_max_size(0);
  Encode(pdu.get(), target.get(), &code, &fitted);
  EXPECT_EQ(code, NPmcResult::kMessageTooBig);
  EXPECT_EQ(fitted, 0);
}

TEST_F(SnmpLog, TheEncoderRefusesWhatPeersWouldMisread) {
  struct Row {
    const char* name;
    std::int32_t version;
    std::int32_t type;
    const char* oid;
    EAsnType valueType;
    const char* value;
    ECode code;
  };
  // The first two arcs go out as one number, 40 * first + second. With 1.40 that would be 80,
  // which reads back as 2.0, and 3.1 would give 121, or 2.41, so both are refused. Under 2 the
  // second arc may go up to 4294967215, as 80 + 4294967215 = 4294967295 is the largest 32-bit
  // value. The version and type rows separate values that are unknown (kInvalidArgument) from
  // known ones that are not encoded (kNotImplemented).
  const Row rows[] = {
      {"a fresh target's version", -1, 0, "1.3.6.1", NPmcAsnValue::kNull, nullptr,
       NPmcResult::kInvalidArgument},
      {"version 2", 2, 0, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"no PDU type", 0, -1, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"PDU type 9", 0, 9, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"PDU type 7", 1, 7, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kNotImplemented},
      {"a v2c trap", 1, 4, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kNotImplemented},
      {"one arc", 0, 0, "1", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"first arc 3", 0, 0, "3.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"second arc 40 under 1", 0, 0, "1.40", NPmcAsnValue::kNull, nullptr, NPmcResult::kInvalidArgument},
      {"first two arcs above 32 bits", 0, 0, "2.4294967216", NPmcAsnValue::kNull, nullptr,
       NPmcResult::kInvalidArgument},
      {"the largest first two arcs", 0, 0, "2.4294967215", NPmcAsnValue::kNull, nullptr,
       NPmcResult::kSuccess},
      {"second arc 39 under 0", 0, 0, "0.39", NPmcAsnValue::kNull, nullptr, NPmcResult::kSuccess},
      {"an IPv4 address with port", 0, 0, "1.3.6.1", NPmcAsnValue::kIpPortAddress, "10.0.0.1/161",
       NPmcResult::kNotImplemented},
      {"an IPX address", 0, 0, "1.3.6.1", NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbccdd/900f",
       NPmcResult::kNotImplemented},
      {"GetBulk", 1, 5, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kSuccess},
      {"Report", 1, 8, "1.3.6.1", NPmcAsnValue::kNull, nullptr, NPmcResult::kSuccess},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(row.type);
    Owned<IPmcAsnObjectID> oid(pmc_create_asn_object_id(nullptr));
    oid->set_text(row.oid);
    pdu->add_var_bind(oid.release(), Value(row.valueType, row.value));
    auto target = Target(row.version, "harbor");
    ECode code = NPmcResult::kError;
    Encode(pdu.get(), target.get(), &code);
    EXPECT_EQ(code, row.code);
  }
  // The log is not reset between rows here, so the line from the row with one arc is still there.
  EXPECT_TRUE(Logged("Error", "encode error:oid size is 1."));
}

TEST_F(SnmpLog, BindingsNeedANameAndAValue) {
  auto target = Target(0, "harbor");
  // The first pass makes a binding with a value and no name, the second one with a name and no
  // value; the refusal is expected from the encoder.
  for (bool withOid : {false, true}) {
    Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmcPduType::kGetRequest);
    IPmcVarBind* binding = pms_create_var_bind(nullptr);
    if (withOid) {
      binding->set_oid(Oid("1.3.6.1").release());
    } else {
      binding->set_value(Value(NPmcAsnValue::kNull, nullptr));
    }
    pdu->append_var_bind(binding);
    ECode code = NPmcResult::kError;
    Encode(pdu.get(), target.get(), &code);
    EXPECT_EQ(code, NPmcResult::kInvalidArgument) << withOid;
  }
  // A PDU without bindings gets an empty list; a target without community an
  // empty string.
  Owned<IPmcPdu> empty(pms_create_pdu(nullptr));
  empty->set_type(NPmcPduType::kGetRequest);
  auto anonymous = Target(0, nullptr);
  EXPECT_EQ(ToHex(Encode(empty.get(), anonymous.get())),
            "30 12 02 01 00 04 00 A0 0B 02 01 00 02 01 00 02 01 00 30 00");
  // The encoder put the empty list into the caller's PDU, so encoding does change a PDU that had
  // none.
  EXPECT_NE(empty->get_var_bind_list(), nullptr);
  EXPECT_EQ(Translator()->encode_packet(nullptr, nullptr, nullptr), NPmcResult::kInvalidArgument);
}

Bytes TrapMessage(std::uint8_t generic, std::uint8_t specific) {
  return Message(0, "harbor", 0xA4,
                 Cat({Hex("06 08 2B 06 01 04 01 83 F4 02"), Hex("40 04 7F 00 00 01"), Tlv(2, {generic}),
                      Tlv(2, {specific}), Hex("43 02 04 D2"), Tlv(0x30, Binding(Hex("02 01 2A")))}));
}

TEST_F(SnmpLog, TrapsTravelAsTheirV1FieldsAndComeBackAsTrapOids) {
  // A generic trap becomes 1.3.6.1.6.3.1.1.5.0 followed by its number plus 1, so 1 gives a last
  // arc of 2; generic 6 becomes the enterprise, a 0 and the specific number. That does not keep
  // the whole v1 message: a generic trap loses its own enterprise and specific number, and the
  // agent address is encoded again as 0.0.0.0.
  const struct {
    std::uint8_t generic, specific;
    const char* trapOid;
    const char* enterprise;  // as encoded again
  } rows[] = {
      {1, 0, "1.3.6.1.6.3.1.1.5.0.2", "06 08 2B 06 01 06 03 01 01 05"},
      {0, 9, "1.3.6.1.6.3.1.1.5.0.1", "06 08 2B 06 01 06 03 01 01 05"},
      {6, 17, "1.3.6.1.4.1.64002.0.17", "06 08 2B 06 01 04 01 83 F4 02"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.trapOid);
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(Decode(TrapMessage(row.generic, row.specific), packet.get()), NPmcResult::kSuccess);
    IPmcPdu* pdu = packet->get_pdu();
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kTrap);
    EXPECT_EQ(Text(pdu->get_trap_oid()), row.trapOid);
    EXPECT_EQ(Text(pdu->get_time_stamp()), "1234");
    EXPECT_EQ(pdu->get_var_bind_list()->at(0)->get_status(), 0);
    ECode code = NPmcResult::kError;
    // Needed before encoding, since nothing in a received v1 message says how large the next one
    // may be.
    packet->get_target()->set_max_size(484);
    const Bytes again = Encode(pdu, packet->get_target(), &code);
    ASSERT_EQ(code, NPmcResult::kSuccess);
    // The second row arrives with specific number 9, which goes out as 0 because a generic trap's
    // OID has no place for it.
    const std::uint8_t specific = row.generic == 6 ? row.specific : 0;
    EXPECT_EQ(
        ToHex(again),
        ToHex(Message(0, "harbor", 0xA4,
                      Cat({Hex(row.enterprise), Hex("40 04 00 00 00 00"), Tlv(2, {row.generic}),
                           Tlv(2, {specific}), Hex("43 02 04 D2"), Tlv(0x30, Binding(Hex("02 01 2A")))}))));
  }
}

TEST_F(SnmpLog, TrapOidsWithoutAV1FormAreRefused) {
  // Under the generic prefix the last arc less 1 is the generic number, which may be 0 to 5, so a
  // last arc of 7 would mean 6, the number kept for enterprise traps. Other OIDs need 0 as their
  // second-last arc, with the enterprise before it and the specific number after it.
  const struct {
    const char* trapOid;
    ECode code;
  } rows[] = {
      {"1.3.6.1.6.3.1.1.5.0.0", NPmcResult::kInvalidArgument},  // generic -1
      {"1.3.6.1.6.3.1.1.5.0.7", NPmcResult::kInvalidArgument},  // generic 6 is no generic trap
      {"1.3.6.1.6.3.1.1.5.0.6", NPmcResult::kSuccess},
      {"1.3.6.1.4.1.64002.1.17", NPmcResult::kInvalidArgument},  // no 0 before the last arc
      {"5", NPmcResult::kInvalidArgument},
      {"1.3.6.1.4.1.64002.0.2147483648", NPmcResult::kInvalidArgument},  // specific-trap is an INTEGER
      {"1.3.6.1.4.1.64002.0.2147483647", NPmcResult::kSuccess},
  };
  auto target = Target(0, "harbor");
  for (const auto& row : rows) {
    Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmcPduType::kTrap);
    // With a time stamp in place, the trap OID alone decides the result.
    ASSERT_EQ(pdu->set_time_stamp(Value(NPmcAsnValue::kTimeTicks, "5")), NPmcResult::kSuccess);
    Owned<IPmcAsnObjectID> trap(pmc_create_asn_object_id(nullptr));
    trap->set_text(row.trapOid);
    ASSERT_EQ(pdu->set_trap_oid(trap.release()), NPmcResult::kSuccess);
    ECode code = NPmcResult::kError;
    Encode(pdu.get(), target.get(), &code);
    EXPECT_EQ(code, row.code) << row.trapOid;
  }
  // Without a time stamp or trap OID there is no trap.
  Owned<IPmcPdu> bare(pms_create_pdu(nullptr));
  bare->set_type(NPmcPduType::kTrap);
  ECode code = NPmcResult::kError;
  Encode(bare.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
}

TEST_F(SnmpLog, RawPacketsKeepTheirBytesByOwnership) {
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  EXPECT_EQ(raw->get_buffer(), nullptr);
  // allocate gives the packet a buffer with the cursor at its start; seek takes an offset from
  // that start, and remaining counts from the cursor to the end, so 16 - 10 = 6.
  ASSERT_TRUE(raw->allocate(16));
  EXPECT_EQ(raw->get_length(), 16u);
  EXPECT_EQ(raw->get_cursor(), raw->get_buffer());
  EXPECT_EQ(raw->seek(10), raw->get_buffer() + 10);
  EXPECT_EQ(raw->remaining(), 6u);
  // Past the end the cursor stops at the buffer's end.
  EXPECT_EQ(raw->seek(17), raw->get_buffer() + 16);
  EXPECT_EQ(raw->remaining(), 0u);
  // A run-time block is freed with free, and ASan would tell a wrong one.
  auto* block = static_cast<std::uint8_t*>(std::malloc(8));
  raw->attach(block, 8, NPmcRawOwnership::kRuntimeHeap);
  EXPECT_EQ(raw->get_buffer(), block);
  std::uint32_t length = 0;
  // detach empties the packet and hands block and length to the caller, who then has to free it.
  // Attaching the same block again as kRuntimeHeap passes that duty back, and release carries it
  // out.
  std::uint8_t* detached = raw->detach(&length);
  EXPECT_EQ(detached, block);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(raw->get_buffer(), nullptr);
  raw->attach(detached, 8, NPmcRawOwnership::kRuntimeHeap);
  raw->release();
  EXPECT_EQ(raw->get_length(), 0u);
  // A stack array must not be freed: attached as kNotOwned, it is left alone when raw ends.
  std::uint8_t stack[4] = {1, 2, 3, 4};
  raw->attach(stack, 4, NPmcRawOwnership::kNotOwned);
}

// An identifier's numbers are read from its text once and kept for the
// encoder; after any change of the text the encoder must write the new text.
// Each row encodes the identifier (so the numbers are known), changes it,
// and expects the bytes of a fresh identifier with the resulting text.
TEST_F(SnmpLog, IdentifiersEncodeTheirTextAfterEveryChange) {
  struct Row {
    const char* name;
    const char* start;
    std::function<void(IPmcAsnObjectID*)> change;
    const char* text;  // the text after the change
  };
  // erase_subids takes a start and a count, and a count past the end means up to the end.
  // set_bytes gets the characters of the dotted text, not BER bytes, hence 7 for 1.3.9.9.
  // append_index with a string writes its length and then one arc per byte, so ab becomes 2.97.98.
  const Row rows[] = {
      {"new text", "1.3.6.1", [](IPmcAsnObjectID* o) { o->set_text("1.3.6.1.2.1.1.5.0"); }, "1.3.6.1.2.1.1.5.0"},
      {"new bytes", "1.3.6.1",
       [](IPmcAsnObjectID* o) { o->set_bytes(reinterpret_cast<const std::uint8_t*>("1.3.9.9"), 7); }, "1.3.9.9"},
      {"one more sub-identifier", "1.3.6.1", [](IPmcAsnObjectID* o) { o->append_subid(300); }, "1.3.6.1.300"},
      {"more text", "1.3.6.1", [](IPmcAsnObjectID* o) { o->append_text("2.1"); }, "1.3.6.1.2.1"},
      {"another identifier appended", "1.3", [](IPmcAsnObjectID* o) { o->append(Oid("6.1.4").get()); },
       "1.3.6.1.4"},
      {"a prefix stripped", "1.3.6.1.2.1.1", [](IPmcAsnObjectID* o) { o->strip_prefix_text("1.3.6"); }, "1.2.1.1"},
      {"the front erased", "1.3.6.1.2", [](IPmcAsnObjectID* o) { o->erase_subids(0, 2); }, "6.1.2"},
      {"the middle erased", "1.3.6.1.2", [](IPmcAsnObjectID* o) { o->erase_subids(2, 2); }, "1.3.2"},
      {"the tail erased", "1.3.6.1.2", [](IPmcAsnObjectID* o) { o->erase_subids(3, 0xFFFFFFFFu); }, "1.3.6"},
      {"copied from another", "1.3.6.1", [](IPmcAsnObjectID* o) { o->copy_from(Oid("2.5.4.3").get()); },
       "2.5.4.3"},
      {"cleared and refilled", "1.3.6.1",
       [](IPmcAsnObjectID* o) {
         o->clear();
         o->append_subid(1);
         o->append_subid(2);
       },
       "1.2"},
      {"an index appended", "1.3.6.1",
       [](IPmcAsnObjectID* o) {
         // append_index does not take over the index, so it is destroyed here.
         IPmcAsnValue* index = Value(NPmcAsnValue::kOctetString, "ab");
         o->append_index(index, 0);
         index->destroy();
       },
       "1.3.6.1.2.97.98"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Owned<IPmcAsnObjectID> oid = Oid(row.start);
    EncodeValue(oid->clone(nullptr));  // a copy reads its own numbers
    Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmcPduType::kResponse);
    pdu->add_var_bind(oid.release(), Value(NPmcAsnValue::kNull, nullptr));
    auto target = Target(NPmcSnmp::kVersion2c, "harbor");
    // The row depends on this first encode: without it the identifier would have no kept numbers
    // that the change could leave stale.
    const Bytes before = Encode(pdu.get(), target.get());
    ASSERT_FALSE(before.empty());
    row.change(pdu->get_var_bind_list()->at(0)->get_oid());
    EXPECT_EQ(Text(pdu->get_var_bind_list()->at(0)->get_oid()), row.text);
    const Bytes after = Encode(pdu.get(), target.get());
    const Owned<IPmcPdu> fresh = Pdu(NPmcPduType::kResponse, 0, {{row.text, NPmcAsnValue::kNull, nullptr}});
    EXPECT_EQ(after, Encode(fresh.get(), target.get()));
  }
}

// A decoded identifier carries the numbers it was read from: it encodes to
// the same bytes, and again after a change.
TEST_F(SnmpLog, DecodedIdentifiersEncodeAsTheyCameAndAsChanged) {
  const Bytes message = Message(1, "harbor", 0xA2, Body(7, 0, 0, Binding(Hex("05 00"))));
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  ASSERT_EQ(Decode(message, packet.get()), NPmcResult::kSuccess);
  packet->get_target()->set_max_size(1400);  // a decoded target has no size of its own
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  ASSERT_EQ(Translator()->encode_packet(packet.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(Message(raw.get()), message);
  IPmcAsnObjectID* oid = packet->get_pdu()->get_var_bind_list()->at(0)->get_oid();
  // 1.3.6.1.2.1.1.5.0 becomes 1.3.6.1.2.1.1.5.0.4; if the numbers from decoding were still used
  // after that, the second decode would show the old name.
  ASSERT_EQ(oid->append_subid(4), NPmcResult::kSuccess);
  ASSERT_EQ(Translator()->encode_packet(packet.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  const Bytes changed = Message(raw.get());
  Owned<IPmcSnmpPacket> again(pms_create_snmp_packet(nullptr));
  ASSERT_EQ(Decode(changed, again.get()), NPmcResult::kSuccess);
  EXPECT_EQ(Text(again->get_pdu()->get_var_bind_list()->at(0)->get_oid()), "1.3.6.1.2.1.1.5.0.4");
}

// An encode fills a library block of the right size again, and never a
// buffer the packet does not own.
TEST_F(SnmpLog, EncodesReuseOnlyTheirOwnBlockOfTheSameSize) {
  const Owned<IPmcPdu> pdu = Pdu(NPmcPduType::kGetRequest, 5, {{"1.3.6.1.2.1.1.5.0", NPmcAsnValue::kNull, nullptr}});
  auto target = Target(NPmcSnmp::kVersion1, "harbor", 600);
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  ASSERT_EQ(Translator()->encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  // Kept for the address comparison: a second encode with the same limit of 600 must write into
  // this very block, not a new one.
  const std::uint8_t* first = raw->get_buffer();
  const Bytes bytes = Message(raw.get());
  ASSERT_EQ(Translator()->encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(raw->get_buffer(), first);
  EXPECT_EQ(Message(raw.get()), bytes);

  // The block has the length of the limit, so a change from 600 to 700 calls for another one. The
  // message itself stays the same and only moves to the new end.
  target->set_max_size(700);
  ASSERT_EQ(Translator()->encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(raw->get_length(), 700u);
  EXPECT_EQ(Message(raw.get()), bytes);

  // The vector has 700 bytes, the very size the encoder would use again, so ownership alone has to
  // keep it out. The 0xEE filling would show a write.
  std::vector<std::uint8_t> mine(700, 0xEE);
  raw->attach(mine.data(), 700, NPmcRawOwnership::kNotOwned);
  ASSERT_EQ(Translator()->encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcResult::kSuccess);
  EXPECT_NE(raw->get_buffer(), mine.data());
  EXPECT_EQ(mine, std::vector<std::uint8_t>(700, 0xEE));
  EXPECT_EQ(Message(raw.get()), bytes);
}

// A decoded binding, its identifier and its value share one heap block; each
// part still leaves (take) and dies on its own, in any order, and the block
// goes with the last of them. Bindings cut short by bad input leave nothing.
TEST_F(SnmpLog, DecodedBindingPartsLiveAndDieOnTheirOwn) {
  const std::string longText(60, 'L');  // past the strings' inline bytes
  Bytes longItem = Hex("04 3C");
  longItem.insert(longItem.end(), longText.begin(), longText.end());
  const Bytes message = Message(
      0, "harbor", 0xA2,
      Body(5, 0, 0, Cat({Binding(Hex("02 01 05")), Binding(longItem), Binding(Hex("06 03 2B 06 01")),
                         Binding(Hex("43 01 07"))})));
  // Taken once the message is built; the inner scope below ends what it creates, so the same count
  // afterwards means that the blocks were given back.
  const std::size_t blocksBefore = platform::testing::LiveHeapBlockCount();
  {
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(Decode(message, packet.get()), NPmcResult::kSuccess);
    IPmcVarBindList* list = packet->get_pdu()->get_var_bind_list();
    ASSERT_EQ(list->count(), 4u);
    // Both parts of the first binding, only the value of the second and only
    // the identifier of the third leave before the packet goes.
    IPmcAsnObjectID* firstOid = nullptr;
    IPmcAsnValue* firstValue = nullptr;
    // take moves a part out to the caller, who then has to destroy it; a null pointer leaves that
    // part in the binding.
    list->at(0)->take(&firstOid, &firstValue);
    IPmcAsnValue* secondValue = nullptr;
    list->at(1)->take(nullptr, &secondValue);
    IPmcAsnObjectID* thirdOid = nullptr;
    list->at(2)->take(&thirdOid, nullptr);
    // A value replaced by one of another type gives its share back at once.
    list->at(3)->set_value(pmc_create_asn_value(NPmcAsnValue::kNull, nullptr));
    packet.reset();
    EXPECT_EQ(Text(firstOid), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(Text(firstValue), "5");
    EXPECT_EQ(Text(secondValue), longText);
    EXPECT_EQ(Text(thirdOid), "1.3.6.1.2.1.1.5.0");
    // The first value goes before its identifier, and the third identifier after its value went
    // with the packet; neither order may matter.
    firstValue->destroy();
    firstOid->destroy();
    thirdOid->destroy();
    // The taken value keeps its block, and can be cloned and grown after its binding went.
    ECode code = NPmcResult::kError;
    Owned<IPmcAsnValue> copy(secondValue->clone(&code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    ASSERT_EQ(secondValue->set_text((longText + longText).c_str()), NPmcResult::kSuccess);
    secondValue->destroy();
    EXPECT_EQ(Text(copy.get()), longText);
  }
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocksBefore);
  // A message that breaks off inside a binding's value, and one with a value
  // of an unknown type: the half-made binding's block goes with the packet.
  for (const Bytes& broken : {Message(0, "harbor", 0xA2, Body(5, 0, 0, Binding(Hex("04 05 68 69")))),
                              Message(0, "harbor", 0xA2, Body(5, 0, 0, Binding(Hex("99 01 00"))))}) {
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    // One item promises five bytes and has two, the other has the tag 99. The exact code is of no
    // interest here, only that the decode fails part way.
    EXPECT_NE(Decode(broken, packet.get()), NPmcResult::kSuccess);
    // The packet must be gone before counting, since it may still hold what was decoded before the
    // failure.
    packet.reset();
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocksBefore);
  }
}

}  // namespace
