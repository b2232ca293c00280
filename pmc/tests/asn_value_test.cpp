// The value model through the exported factories: numbers and their text, the
// type rules every class keeps, interface identifiers and the visitor.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "asn_test_support.h"

namespace {

using namespace pmc_asn_test;

// Checks values made by the factories through the IPmcAsnValue interface, comparing the text,
// number, type and result code they give back. Many tests loop over AllTypes() and make a value
// with Make or MakeSample, so one rule is tried on type after type, and tables keyed by EAsnType
// hold what differs. Value owns the object it holds, while pointers from get_object_id or
// get_interface are only borrowed from it. Result codes come back either as the return value or
// through a pointer argument, which tests preset to a different code where the call itself must be
// seen to write it.
TEST(PmcAsnFactories, NewGaugeAndTheSignedAndUnsignedForms) {
  Value gauge = Make(NPmcAsnValue::kGauge32);
  ECode code = NPmcResult::kError;
  EXPECT_EQ(gauge->get_ulong(&code), 0u);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(gauge->get_long(&code), -1);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(Text(gauge.get()), "0");

  // The same 32 bits read two ways: as a signed Integer they print -5, as an unsigned Gauge32 they
  // print 4294967296 - 5 = 4294967291.
  Value negative(pmc_create_asn_value(std::int32_t{-5}, NPmcAsnValue::kInteger, &code));
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(negative.get()), "-5");
  Value sameBits(pmc_create_asn_value(static_cast<std::uint32_t>(-5), NPmcAsnValue::kGauge32, &code));
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(sameBits.get()), "4294967291");

  // INT32_MIN has no positive counterpart in 32 bits, so text conversion that simply negates the
  // number first would overflow here.
  Value lowest(pmc_create_asn_value(INT32_MIN, NPmcAsnValue::kInteger, nullptr));
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(Text(lowest.get()), "-2147483648");

  // The argument's type picks the overload, hence the explicit int32_t and uint32_t. Gauge32
  // refuses the signed form and Integer the unsigned one, even though 5 fits both. The code is
  // reset before each call so that the refusal must have written it.
  code = NPmcResult::kSuccess;
  EXPECT_EQ(pmc_create_asn_value(std::int32_t{5}, NPmcAsnValue::kGauge32, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  code = NPmcResult::kSuccess;
  EXPECT_EQ(pmc_create_asn_value(std::uint32_t{5}, NPmcAsnValue::kInteger, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
}

// An unknown type number is kInvalidArgument, which differs from the kNotImplemented a known type
// gives for a form it does not take. The list includes 0xFF00 and 0xF0000002, which get_interface
// accepts as identifiers but which are not types.
TEST(PmcAsnFactories, OnlyTheFifteenNumbersAreTypes) {
  for (std::uint32_t number : {0u, 1u, 3u, 7u, 0x45u, 0x47u, 0x83u, 0xFF00u, 0xFF01u, 0xFF04u, 0xF0000002u}) {
    ECode code = NPmcResult::kSuccess;
    EXPECT_EQ(pmc_create_asn_value(static_cast<EAsnType>(number), &code), nullptr) << number;
    EXPECT_EQ(code, NPmcResult::kInvalidArgument) << number;
    code = NPmcResult::kSuccess;
    // The text "1" is a readable number, so the error here comes from the type and not from
    // parsing.
    EXPECT_EQ(pmc_create_asn_value("1", static_cast<EAsnType>(number), &code), nullptr) << number;
    EXPECT_EQ(code, NPmcResult::kInvalidArgument) << number;
  }
  for (const Sample& s : AllTypes()) {
    Value v = Make(s.type);
    EXPECT_EQ(v->get_type(), s.type);
  }
  // Every result pointer may be null.
  Value quiet(pmc_create_asn_value(NPmcAsnValue::kNull, nullptr));
  EXPECT_NE(quiet, nullptr);
  // Without a result pointer the null return is the only sign that the factory failed.
  EXPECT_EQ(pmc_create_asn_value(static_cast<EAsnType>(0x45), nullptr), nullptr);
}

// Types outside the takers set must answer kNotImplemented and make no object. The number
// 0xC0A80001 has its top bit set and four different bytes, so sign trouble or swapped bytes would
// show when get_ulong reads it back.
TEST(PmcAsnFactories, TheUnsignedFormIsTakenByTheTypesWithAnUnsignedNumber) {
  const std::set<EAsnType> takers = {NPmcAsnValue::kGauge32,   NPmcAsnValue::kCounter32,
                                     NPmcAsnValue::kTimeTicks, NPmcAsnValue::kCounter64,
                                     NPmcAsnValue::kIpAddress, NPmcAsnValue::kIpPortAddress,
                                     NPmcAsnValue::kObjectId};
  for (const Sample& s : AllTypes()) {
    ECode code = NPmcResult::kError;
    Value v(pmc_create_asn_value(std::uint32_t{0xC0A80001}, s.type, &code));
    if (takers.count(s.type) != 0) {
      ASSERT_EQ(code, NPmcResult::kSuccess) << std::hex << s.type;
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->get_ulong(nullptr), 0xC0A80001u) << std::hex << s.type;
    } else {
      EXPECT_EQ(code, NPmcResult::kNotImplemented) << std::hex << s.type;
      EXPECT_EQ(v, nullptr);
    }
  }
  // A 32-bit number fills only the low half of a Counter64; the high half must be zero and not a
  // leftover.
  Value high(pmc_create_asn_value(std::uint32_t{7}, NPmcAsnValue::kCounter64, nullptr));
  EXPECT_EQ(high->get_high(nullptr), 0u);
}

// How strict the parse is depends on the type: Gauge32 reads the leading digits of "12abc" and
// succeeds with 12, while Counter64 refuses "12x". A null in the last column marks a row where no
// object may come back.
TEST(PmcAsnFactories, TextFormMustParseAndBeValid) {
  const TextCase cases[] = {
      {NPmcAsnValue::kGauge32, "12abc", NPmcResult::kSuccess, "12"},
      {NPmcAsnValue::kObjectId, "1.3.6.1", NPmcResult::kSuccess, "1.3.6.1"},
      {NPmcAsnValue::kObjectId, "1..2", NPmcResult::kInvalidArgument, nullptr},
      {NPmcAsnValue::kIpAddress, "192.168.0.256", NPmcResult::kInvalidArgument, nullptr},
      {NPmcAsnValue::kCounter64, "12x", NPmcResult::kInvalidArgument, nullptr},
      {NPmcAsnValue::kNull, "1", NPmcResult::kNotImplemented, nullptr},
      {NPmcAsnValue::kGauge32, nullptr, NPmcResult::kInvalidArgument, nullptr},
  };
  for (const auto& c : cases) {
    ECode code = NPmcResult::kError;
    Value v(pmc_create_asn_value(c.text, c.type, &code));
    EXPECT_EQ(code, c.code) << (c.text ? c.text : "(null)");
    if (c.back == nullptr) {
      // A failed parse must not hand out a half-filled value along with its error, since the
      // caller would then have to destroy it.
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(Text(v.get()), c.back);
    }
  }
}

// Leading white space and one sign are taken, then digits up to the first other character, all
// modulo 2^32. So "4294967297" gives 1, and "-4294967295" gives 4294967296 - 4294967295 = 1. Text
// with no digits in that place, such as "--1" or "- 1", is 0 and still a success.
TEST(PmcAsnNumbers, TextConversionWrapsLikeA32BitAtol) {
  const struct {
    const char* text;
    std::uint32_t gauge;
  } cases[] = {
      {"12abc", 12}, {"abc", 0}, {" -1", 4294967295u}, {"4294967296", 0}, {"4294967297", 1},   {"\t\n +7", 7},
      {"--1", 0},    {"", 0},    {"- 1", 0},           {"0012", 12},      {"-4294967295", 1u}, {"1.5", 1},
  };
  Value gauge = Make(NPmcAsnValue::kGauge32);
  Value integer = Make(NPmcAsnValue::kInteger);
  for (const auto& c : cases) {
    ASSERT_EQ(gauge->set_text(c.text), NPmcResult::kSuccess) << c.text;
    EXPECT_EQ(gauge->get_ulong(nullptr), c.gauge) << c.text;
    ASSERT_EQ(integer->set_text(c.text), NPmcResult::kSuccess) << c.text;
    // Integer must end up with the same bits as the gauge: " -1" is 4294967295 there and -1 here.
    EXPECT_EQ(integer->get_long(nullptr), static_cast<std::int32_t>(c.gauge)) << c.text;
  }
  // Null text is refused before anything is stored, so the 9 set here has to survive the call.
  gauge->set_ulong(9);
  EXPECT_EQ(gauge->set_text(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(gauge->get_ulong(nullptr), 9u);
  // Text and number agree at the edges of both ranges.
  for (const char* text : {"-2147483648", "2147483647", "-1", "0"}) {
    ASSERT_EQ(integer->set_text(text), NPmcResult::kSuccess);
    EXPECT_EQ(Text(integer.get()), text);
  }
  // 2147483648 is 2^31, the first number that would turn negative if the gauge were printed as
  // signed.
  for (const char* text : {"4294967295", "0", "2147483648"}) {
    ASSERT_EQ(gauge->set_text(text), NPmcResult::kSuccess);
    EXPECT_EQ(Text(gauge.get()), text);
  }
}

// Counter64 parses more strictly than the 32-bit types: a leading space or a sign is refused.
// Empty text is accepted as 0, and a number too large wraps modulo 2^64.
TEST(PmcAsnNumbers, Counter64TextAndHalves) {
  ECode code = NPmcResult::kError;
  // The high half comes first, so (1, 0) is 1 * 2^32 + 0 = 4294967296. get_ulong then returns the
  // low half alone, which is 0.
  Value c(pmc_create_asn_counter_64(1, 0, &code));
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(c.get()), "4294967296");
  EXPECT_EQ(c->get_ulong(nullptr), 0u);

  const struct {
    const char* text;
    ECode code;
    std::uint32_t high;
    std::uint32_t low;
  } cases[] = {
      {"18446744073709551615", NPmcResult::kSuccess, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"18446744073709551616", NPmcResult::kSuccess, 0, 0},  // wraps modulo 2^64
      {"12x", NPmcResult::kInvalidArgument, 0, 12},
      {" 1", NPmcResult::kInvalidArgument, 0, 0},
      {"-1", NPmcResult::kInvalidArgument, 0, 0},
      {"", NPmcResult::kSuccess, 0, 0},
      {"4294967296", NPmcResult::kSuccess, 1, 0},
  };
  // Both halves start at 7 so that a zero in the table proves set_text wrote it. A refused text
  // does not keep the old number: "12x" leaves 12, the digits read before the x, and "-1" leaves
  // 0.
  for (const auto& t : cases) {
    c->set_high(7);
    c->set_low(7);
    EXPECT_EQ(c->set_text(t.text), t.code) << t.text;
    EXPECT_EQ(c->get_high(nullptr), t.high) << t.text;
    EXPECT_EQ(c->get_low(nullptr), t.low) << t.text;
  }
  EXPECT_EQ(c->set_text(nullptr), NPmcResult::kInvalidArgument);
  // set_ulong must leave the high half at zero as well. With a 1 still in it, the text would be
  // 4294967301 instead of 5.
  ASSERT_EQ(c->set_ulong(5), NPmcResult::kSuccess);
  EXPECT_EQ(Text(c.get()), "5");
  // The length is 1 although both index operations are refused, so a caller can't tell from the
  // length whether a type can serve as an index.
  EXPECT_EQ(c->get_length(), 1u);
  EXPECT_EQ(c->get_index_length(0), 1u);
  Value id = Oid("1");
  EXPECT_EQ(c->append_to_index(id->get_object_id(), 0), NPmcResult::kNotImplemented);
  EXPECT_EQ(c->set_from_index(id->get_object_id(), 0, -1), NPmcResult::kNotImplemented);
}

// Takes each type through clone and then copy_from into a new value. Equality is asked from both
// sides because each object runs its own equals.
TEST(PmcAsnTypeRules, CloneCopyAndEqualsOverEveryType) {
  for (const Sample& s : AllTypes()) {
    SCOPED_TRACE(testing::Message() << std::hex << s.type);
    Value source = MakeSample(s);
    ECode code = NPmcResult::kError;
    Value copy(source->clone(&code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->get_type(), s.type);
    EXPECT_TRUE(copy->equals(source.get()));
    EXPECT_TRUE(source->equals(copy.get()));
    EXPECT_EQ(Text(copy.get()), Text(source.get()));
    // Null is an ordinary "not equal" for equals but an error for copy_from.
    EXPECT_FALSE(source->equals(nullptr));
    EXPECT_EQ(source->copy_from(nullptr), NPmcResult::kInvalidArgument);

    Value fresh = Make(s.type);
    ASSERT_EQ(fresh->copy_from(source.get()), NPmcResult::kSuccess);
    EXPECT_TRUE(fresh->equals(source.get()));
    // Samples without text are skipped, because the check after clear needs content that differs
    // from the initial one.
    if (s.text != nullptr) {
      // A cleared value is back at its initial content and no longer equal.
      fresh->clear();
      EXPECT_TRUE(fresh->equals(Make(s.type).get()));
      EXPECT_FALSE(fresh->equals(source.get()));
    }
  }
}

TEST(PmcAsnTypeRules, NoValueCopiesFromOrEqualsAnotherType) {
  // Counter32 into Gauge32, OCTET STRING against Opaque, the three exceptions
  // among themselves: every pair of different types.
  for (const Sample& to : AllTypes()) {
    // Each pair comes up in both orders, since the target does the checking and the roles are then
    // swapped.
    for (const Sample& from : AllTypes()) {
      if (to.type == from.type) continue;
      SCOPED_TRACE(testing::Message() << std::hex << to.type << " from " << from.type);
      Value target = MakeSample(to);
      Value source = MakeSample(from);
      // The text is kept from before the copy to show that a refused copy_from leaves the target
      // as it was, not partly overwritten.
      const std::string before = Text(target.get());
      EXPECT_EQ(target->copy_from(source.get()), NPmcResult::kInvalidArgument);
      EXPECT_FALSE(target->equals(source.get()));
      EXPECT_EQ(target->get_type(), to.type);
      EXPECT_EQ(Text(target.get()), before);
    }
  }
  // Both hold 5, so only the type can make them differ. Counter32 also answers Gauge32's interface
  // identifier, which means that finding the part by identifier is not enough: the type number has
  // to be compared too.
  Value counter(pmc_create_asn_value(std::uint32_t{5}, NPmcAsnValue::kCounter32, nullptr));
  Value gauge(pmc_create_asn_value(std::uint32_t{5}, NPmcAsnValue::kGauge32, nullptr));
  EXPECT_EQ(gauge->copy_from(counter.get()), NPmcResult::kInvalidArgument);
  EXPECT_FALSE(gauge->equals(counter.get()));
}

// The three exception types share one interface identifier and one visitor operation, so the type
// number is what tells them apart. equals must compare it and clone must carry it over.
TEST(PmcAsnTypeRules, ExceptionsKeepTheirNumber) {
  Value instance = Make(NPmcAsnValue::kNoSuchInstance);
  Value another = Make(NPmcAsnValue::kNoSuchInstance);
  Value object = Make(NPmcAsnValue::kNoSuchObject);
  EXPECT_EQ(instance->get_type(), NPmcAsnValue::kNoSuchInstance);
  EXPECT_TRUE(instance->equals(another.get()));
  EXPECT_FALSE(instance->equals(object.get()));
  Value copy(instance->clone(nullptr));
  EXPECT_EQ(copy->get_type(), NPmcAsnValue::kNoSuchInstance);
  // Exceptions and Null add no subidentifiers to an index, so both lengths are 0.
  EXPECT_EQ(instance->get_length(), 0u);
  EXPECT_EQ(instance->get_index_length(1), 0u);
  Value null = Make(NPmcAsnValue::kNull);
  EXPECT_EQ(null->get_length(), 0u);
  EXPECT_EQ(null->get_index_length(0), 0u);
}

TEST(PmcAsnTypeRules, ValuesWithoutTextStillHandOutTheirBuffer) {
  // The buffer comes back with kNotImplemented and must be destroyed; a leak
  // shows under LeakSanitizer.
  for (EAsnType type : {NPmcAsnValue::kNull, NPmcAsnValue::kNoSuchObject, NPmcAsnValue::kEndOfMibView}) {
    Value v = Make(type);
    // Preset to success so that kNotImplemented must have been written by get_text.
    ECode code = NPmcResult::kSuccess;
    IPmcTextBuffer* text = v->get_text(&code);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(code, NPmcResult::kNotImplemented);
    EXPECT_EQ(text->get_length(), 0u);
    // Each getter call returns a buffer of its own that the caller must destroy, whatever the code
    // says. A caller that returns early on the error would leak it.
    text->destroy();
    IPmcTextBuffer* bytes = v->get_byte_buffer(&code);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(code, NPmcResult::kNotImplemented);
    bytes->destroy();
  }
}

// The fallback answer has all bits set in the width of the result: -1, 0xFFFFFFFF, or 0xFFFF for a
// port; pointers come back null. 0xFFFFFFFF is also a legal gauge value, so callers have to look
// at the code and not at the number.
TEST(PmcAsnTypeRules, OperationsAClassDoesNotOfferAnswerTheBase) {
  Value null = Make(NPmcAsnValue::kNull);
  ECode code = NPmcResult::kSuccess;
  std::uint32_t length = 99;
  EXPECT_EQ(null->get_long(&code), -1);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(null->get_ulong(&code), 0xFFFFFFFFu);
  EXPECT_EQ(null->get_port(&code), 0xFFFF);
  EXPECT_EQ(null->get_high(&code), 0xFFFFFFFFu);
  EXPECT_EQ(null->get_low(&code), 0xFFFFFFFFu);
  EXPECT_EQ(null->get_bytes(&length, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(null->get_element(0, &code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  EXPECT_EQ(null->get_object_id(), nullptr);
  EXPECT_TRUE(null->is_valid());
  // The setters all run while the list is being built, before the loop looks at the first answer.
  for (ECode answer : {null->set_long(1), null->set_ulong(1), null->set_text("1"), null->set_port(1),
                       null->set_high(1), null->set_low(1)}) {
    EXPECT_EQ(answer, NPmcResult::kNotImplemented);
  }
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(null->set_bytes(bytes, 2), NPmcResult::kNotImplemented);
  // A null argument is reported ahead of the unsupported operation: kInvalidArgument here, where
  // set_bytes with real bytes gave kNotImplemented.
  EXPECT_EQ(null->set_text_buffer(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(null->set_byte_buffer(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(null->write_bytes(nullptr), NPmcResult::kInvalidArgument);

  // The buffer forms go through set_text and set_bytes.
  Value gauge = Make(NPmcAsnValue::kGauge32);
  Buffer text = NewBuffer();
  text->assign_text("42");
  EXPECT_EQ(gauge->set_text_buffer(text.get()), NPmcResult::kSuccess);
  EXPECT_EQ(gauge->get_ulong(nullptr), 42u);
  // Buffer takes ownership, so the buffer that comes with the refusal is destroyed at the end of
  // the test.
  Buffer none(gauge->get_byte_buffer(&code));
  EXPECT_EQ(code, NPmcResult::kNotImplemented);
  Value octets = Make(NPmcAsnValue::kOctetString);
  // The zero in the middle shows that the length travels with the bytes; handling them as a C
  // string would stop after "a".
  text->assign("a\0b", 3);
  EXPECT_EQ(octets->set_byte_buffer(text.get()), NPmcResult::kSuccess);
  Buffer back(octets->get_byte_buffer(&code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Content(back.get()), std::string("a\0b", 3));
}

// Which identifiers each type answers, beside 0xFF00 and 0xF000FF00.
TEST(PmcAsnInterfaces, EachTypeAnswersItsOwnIdentifiersAndItsParents) {
  // Written as plain numbers, so a changed identifier constant fails here instead of changing the
  // expectation with it. Counter32 and TimeTicks also answer Gauge32's 0xF0000042, and the address
  // types and Opaque answer OctetString's 0xF0000004.
  const std::map<EAsnType, std::set<std::uint32_t>> answers = {
      {NPmcAsnValue::kInteger, {0xF0000002}},
      {NPmcAsnValue::kOctetString, {0xF0000004}},
      {NPmcAsnValue::kNull, {0xF0000005}},
      {NPmcAsnValue::kObjectId, {6, 0xF0000006}},
      {NPmcAsnValue::kIpAddress, {0xF0000040, 0xF0000004}},
      {NPmcAsnValue::kCounter32, {0xF0000041, 0xF0000042}},
      {NPmcAsnValue::kGauge32, {0xF0000042}},
      {NPmcAsnValue::kTimeTicks, {0xF0000043, 0xF0000042}},
      {NPmcAsnValue::kOpaque, {0xF0000044, 0xF0000004}},
      {NPmcAsnValue::kCounter64, {0xF0000046}},
      {NPmcAsnValue::kNoSuchObject, {0xF000FF01}},
      {NPmcAsnValue::kNoSuchInstance, {0xF000FF01}},
      {NPmcAsnValue::kEndOfMibView, {0xF000FF01}},
      {NPmcAsnValue::kIpPortAddress, {0xF000FF02, 0xF0000004}},
      {NPmcAsnValue::kIpxAddress, {0xF000FF03, 0xF0000004}},
  };
  // The last three numbers stand in no type's set, so each value must refuse them.
  const std::uint32_t asked[] = {6,          0xF0000002, 0xF0000004, 0xF0000005, 0xF0000006, 0xF0000040,
                                 0xF0000041, 0xF0000042, 0xF0000043, 0xF0000044, 0xF0000046, 0xF000FF01,
                                 0xF000FF02, 0xF000FF03, 0x12345678, 0xFF02,     0};
  for (const Sample& s : AllTypes()) {
    Value v = Make(s.type);
    void* out = nullptr;
    v->get_interface(0xFF00, &out);
    // 0xFF00 must give the very pointer the caller holds. 0xF000FF00 gives another part of the
    // object, whose address may differ, so that one is only checked for being there.
    EXPECT_EQ(out, static_cast<void*>(v.get())) << std::hex << s.type;
    out = nullptr;
    v->get_interface(0xF000FF00, &out);
    EXPECT_NE(out, nullptr);
    for (std::uint32_t id : asked) {
      // Any non-null address will do. A refused identifier then passes only if get_interface
      // itself stores null in out.
      out = &out;
      v->get_interface(id, &out);
      const bool answers_id = answers.at(s.type).count(id) != 0;
      EXPECT_EQ(out != nullptr, answers_id) << std::hex << s.type << " asked " << id;
    }
    v->get_interface(0xFF00, nullptr);  // does nothing
  }
  // An object identifier has a second interface, and identifier 6 must lead to the same one as
  // get_object_id.
  Value oid = Make(NPmcAsnValue::kObjectId);
  void* view = nullptr;
  oid->get_interface(6, &view);
  EXPECT_EQ(view, static_cast<void*>(oid->get_object_id()));
  // The identifier's second interface leads back to the same value.
  void* back = nullptr;
  oid->get_object_id()->get_interface(0xFF00, &back);
  EXPECT_EQ(back, static_cast<void*>(oid.get()));
}

// Notes which operation accept called and with what pointer. Names are joined with commas, so a
// second call would read "gauge32,gauge32" and fail the comparison instead of passing unseen.
class RecordingVisitor : public IPmcAsnVisitor {
 public:
  std::string called;
  // Untyped because visit_object_id receives an IPmcAsnObjectID and the other operations an
  // IPmcAsnValue.
  void* seen = nullptr;
  // An unusual code, so that getting it back from accept shows the visitor's answer was passed on
  // and not replaced.
  ECode answer = static_cast<ECode>(-123);

  ECode visit_object_id(IPmcAsnObjectID* v) override { return Record("object_id", v); }
  ECode visit_octet_string(IPmcAsnValue* v) override { return Record("octet_string", v); }
  ECode visit_integer(IPmcAsnValue* v) override { return Record("integer", v); }
  ECode visit_null(IPmcAsnValue* v) override { return Record("null", v); }
  ECode visit_counter32(IPmcAsnValue* v) override { return Record("counter32", v); }
  ECode visit_gauge32(IPmcAsnValue* v) override { return Record("gauge32", v); }
  ECode visit_time_ticks(IPmcAsnValue* v) override { return Record("time_ticks", v); }
  ECode visit_counter64(IPmcAsnValue* v) override { return Record("counter64", v); }
  ECode visit_ip_address(IPmcAsnValue* v) override { return Record("ip_address", v); }
  ECode visit_ip_port_address(IPmcAsnValue* v) override { return Record("ip_port_address", v); }
  ECode visit_ipx_address(IPmcAsnValue* v) override { return Record("ipx_address", v); }
  ECode visit_exception(IPmcAsnValue* v) override { return Record("exception", v); }

 private:
  ECode Record(const char* name, void* v) {
    called += called.empty() ? name : std::string(",") + name;
    seen = v;
    return answer;
  }
};

// Not every type has an operation of its own: Opaque arrives as an octet string, and the three
// exceptions share visit_exception, where only get_type can separate them.
TEST(PmcAsnVisitor, AcceptCallsTheOperationOfItsType) {
  const std::map<EAsnType, std::string> expected = {
      {NPmcAsnValue::kInteger, "integer"},
      {NPmcAsnValue::kOctetString, "octet_string"},
      {NPmcAsnValue::kNull, "null"},
      {NPmcAsnValue::kObjectId, "object_id"},
      {NPmcAsnValue::kIpAddress, "ip_address"},
      {NPmcAsnValue::kCounter32, "counter32"},
      {NPmcAsnValue::kGauge32, "gauge32"},
      {NPmcAsnValue::kTimeTicks, "time_ticks"},
      {NPmcAsnValue::kOpaque, "octet_string"},
      {NPmcAsnValue::kCounter64, "counter64"},
      {NPmcAsnValue::kNoSuchObject, "exception"},
      {NPmcAsnValue::kNoSuchInstance, "exception"},
      {NPmcAsnValue::kEndOfMibView, "exception"},
      {NPmcAsnValue::kIpPortAddress, "ip_port_address"},
      {NPmcAsnValue::kIpxAddress, "ipx_address"},
  };
  for (const Sample& s : AllTypes()) {
    Value v = Make(s.type);
    RecordingVisitor visitor;
    EXPECT_EQ(v->accept(&visitor), visitor.answer) << std::hex << s.type;
    EXPECT_EQ(visitor.called, expected.at(s.type)) << std::hex << s.type;
    void* asValue = v.get();
    void* asId = v->get_object_id();
    // Addresses are compared, so for an object identifier the pointer must be the second interface
    // and not the value it belongs to.
    EXPECT_EQ(visitor.seen, s.type == NPmcAsnValue::kObjectId ? asId : asValue);
    EXPECT_EQ(v->accept(nullptr), NPmcResult::kInvalidArgument);
  }
}

// A 32-bit number takes exactly one subidentifier in an index. append_to_index adds it after what
// is there, while set_as_index replaces the whole identifier.
TEST(PmcAsnNumbers, NumbersAsOneSubidentifierIndexes) {
  // Subidentifiers are unsigned, so -1 goes in as 4294967295, and set_from_index below turns that
  // back into -1.
  Value integer(pmc_create_asn_value(std::int32_t{-1}, NPmcAsnValue::kInteger, nullptr));
  Value id = Oid("1.3");
  IPmcAsnObjectID* target = id->get_object_id();
  ASSERT_EQ(integer->append_to_index(target, 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.3.4294967295");
  EXPECT_EQ(integer->get_index_length(0), 1u);
  EXPECT_EQ(integer->get_length(), 1u);

  Value gauge(pmc_create_asn_value(std::uint32_t{7}, NPmcAsnValue::kTimeTicks, nullptr));
  // The target held 1.3.4294967295 from the append; only 7 may remain.
  ASSERT_EQ(gauge->set_as_index(target, 1), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "7");
  EXPECT_EQ(id->get_length(), 1u);

  // Reading at position 0 uses the first subidentifier and leaves the 9 after it alone.
  Value source = Oid("4294967295.9");
  ASSERT_EQ(integer->set_from_index(source->get_object_id(), 0, -1), NPmcResult::kSuccess);
  EXPECT_EQ(integer->get_long(nullptr), -1);
  EXPECT_EQ(Text(source.get()), "4294967295.9");  // the source does not change

  // A source that cannot be read leaves the number at 0xFFFFFFFF with its code.
  Value empty = Oid("");
  // The value was 7 before, so this failure does overwrite it, unlike set_text with null, which
  // keeps the old number.
  EXPECT_EQ(gauge->set_from_index(empty->get_object_id(), 0, -1), NPmcResult::kNotInitialized);
  EXPECT_EQ(gauge->get_ulong(nullptr), 0xFFFFFFFFu);
  for (IPmcAsnValue* v : {integer.get(), gauge.get()}) {
    EXPECT_EQ(v->append_to_index(nullptr, 0), NPmcResult::kInvalidArgument);
    EXPECT_EQ(v->set_as_index(nullptr, 0), NPmcResult::kInvalidArgument);
    EXPECT_EQ(v->set_from_index(nullptr, 0, -1), NPmcResult::kInvalidArgument);
  }
}

}  // namespace
