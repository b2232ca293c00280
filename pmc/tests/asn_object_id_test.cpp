// Object identifiers: parsing, text order, building up and taking apart, and
// the index forms of every value type.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "asn_test_support.h"

namespace {

using namespace pmc_asn_test;

// Identifiers are ended through destroy(), so the smart pointer calls that in place of delete.
struct DestroyId {
  void operator()(IPmcAsnObjectID* id) const { id->destroy(); }
};
using Id = std::unique_ptr<IPmcAsnObjectID, DestroyId>;

// For text the factory accepts, the empty string included. The code starts as kError so that a
// factory which forgets to write it fails the check.
Id NewId(const char* text) {
  ECode code = NPmcResult::kError;
  Id id(pmc_create_asn_object_id(text, &code));
  EXPECT_EQ(code, NPmcResult::kSuccess) << text;
  EXPECT_NE(id, nullptr) << text;
  return id;
}

// The factory checks the grammar of the text and not the size of its numbers: 4294967296 does not
// fit 32 bits and is still accepted.
TEST(PmcAsnObjectId, FactoryTakesOnlyDottedDecimal) {
  Id id = NewId("1.3.6.1");
  EXPECT_EQ(id->get_length(), 4u);
  EXPECT_EQ(Text(id.get()), "1.3.6.1");
  for (const char* good : {"0", "1.0.2", "4294967296.1", "0.0.0"}) {
    ECode code = NPmcResult::kError;
    Id ok(pmc_create_asn_object_id(good, &code));
    EXPECT_EQ(code, NPmcResult::kSuccess) << good;
    EXPECT_NE(ok, nullptr) << good;
  }
  // Empty sub-identifiers, leading zeros, blanks, signs and letters are refused. The code starts
  // as kSuccess here, so a refusal must really write it.
  for (const char* bad : {"1.3..6", "01.3", ".1", "1.", "1.a", " 1", "1 ", "-1", "1.3.06", "00", "."}) {
    ECode code = NPmcResult::kSuccess;
    EXPECT_EQ(pmc_create_asn_object_id(bad, &code), nullptr) << bad;
    EXPECT_EQ(code, NPmcResult::kInvalidArgument) << bad;
  }
  // Null and empty text are no error: both give an identifier of length 0.
  for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
    ECode code = NPmcResult::kError;
    Id none(pmc_create_asn_object_id(empty, &code));
    EXPECT_EQ(code, NPmcResult::kSuccess);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_length(), 0u);
    EXPECT_EQ(Text(none.get()), "");
  }
  ECode code = NPmcResult::kError;
  Id plain(pmc_create_asn_object_id(&code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(plain->get_length(), 0u);
  // Text set on an existing identifier is not checked; is_valid tells.
  ASSERT_EQ(plain->set_text("1..2"), NPmcResult::kSuccess);
  EXPECT_FALSE(plain->is_valid());
  // The empty sub-identifier between the two dots counts, so "1..2" has length 3 although it is
  // not valid.
  EXPECT_EQ(plain->get_length(), 3u);
}

// The result describes the other identifier: 0 is equal, 1 means it lies below this one, 2 that it
// is a parent of this one, 3 that it sorts after, 4 that it sorts before, and -1 is a failure. A
// parent must end where a dot follows, which is why "1.3.6.1.2.10" gives 3 and not 1 against
// "1.3.6.1.2.1".
TEST(PmcAsnObjectId, CompareOrdersByText) {
  Id id = NewId("1.3.6.1.2.1");
  const struct {
    const char* other;
    std::int32_t order;
  } cases[] = {
      {"1.3.6.1.2.1", 0},    {"1.3.6.1.2.1.1.5.0", 1},
      {"1.3.6.1.2", 2},      {"1.3.6.1.2.2", 3},
      {"1.3.6.1.2.0", 4},    {"1.3.6.1.2.10", 3},
      {"1.3.6.1.2.10.1", 3}, {"1.3.6.1.2.1x", 3},
      {"1.3.6.1.2.", 4},     {"", 4},
      {"1.3.6.1.2.\xC3", 4},  // characters compare as signed bytes
  };
  for (const auto& c : cases) {
    ECode code = NPmcResult::kError;
    EXPECT_EQ(id->compare_text(c.other, &code), c.order) << c.other;
    EXPECT_EQ(code, NPmcResult::kSuccess);
    // The same text goes through compare as an object, malformed cases included, and both ways
    // must agree.
    Value other = Oid(c.other);
    EXPECT_EQ(id->compare(other->get_object_id(), nullptr), c.order) << c.other;
  }
  // Text order, not number order.
  EXPECT_EQ(NewId("1.3.6.1.2.1.2")->compare_text("1.3.6.1.2.1.10", nullptr), 4);
  // The text of this one is the beginning of the other, but a digit follows where a dot would have
  // to, so the other merely sorts after.
  EXPECT_EQ(NewId("1.3.6.1.2.1.1")->compare_text("1.3.6.1.2.1.10", nullptr), 3);
  Id empty = NewId("");
  // With an empty identifier the first character of the other decides: ".1" starts with a dot and
  // counts as lying below, "1" does not and sorts after.
  EXPECT_EQ(empty->compare_text("", nullptr), 0);
  EXPECT_EQ(empty->compare_text(".1", nullptr), 1);
  EXPECT_EQ(empty->compare_text("1", nullptr), 3);
  ECode code = NPmcResult::kSuccess;
  // -1 is none of the order values, so a failure can be told even without the code.
  EXPECT_EQ(id->compare_text(nullptr, &code), -1);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
  code = NPmcResult::kSuccess;
  EXPECT_EQ(id->compare(nullptr, &code), -1);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
}

// start counts from 0, and a count reaching past the end erases up to the end: from 1.3.6.1.2,
// start 1 and count 2 leave 1.1.2. The huge counts make start + count wrap in 32 bits, as 2 +
// 0xFFFFFFFE gives 0, and must still erase to the end. A start of 5 is past the last
// sub-identifier and is refused, whereas a count of 0 at a valid start succeeds and changes
// nothing.
TEST(PmcAsnObjectId, EraseSubids) {
  const struct {
    std::uint32_t start;
    std::uint32_t count;
    ECode code;
    const char* left;
  } cases[] = {
      {1, 2, NPmcResult::kSuccess, "1.1.2"},           {0, 2, NPmcResult::kSuccess, "6.1.2"},
      {3, 0xFFFFFFFFu, NPmcResult::kSuccess, "1.3.6"}, {5, 1, NPmcResult::kInvalidArgument, "1.3.6.1.2"},
      {0, 0xFFFFFFFEu, NPmcResult::kSuccess, ""},      {1, 0xFFFFFFFEu, NPmcResult::kSuccess, "1"},
      {2, 0xFFFFFFFEu, NPmcResult::kSuccess, "1.3"},   {4, 1, NPmcResult::kSuccess, "1.3.6.1"},
      {4, 0, NPmcResult::kSuccess, "1.3.6.1.2"},       {0, 0, NPmcResult::kSuccess, "1.3.6.1.2"},
      {0, 1, NPmcResult::kSuccess, "3.6.1.2"},         {0, 5, NPmcResult::kSuccess, ""},
      {2, 2, NPmcResult::kSuccess, "1.3.2"},           {0, 4, NPmcResult::kSuccess, "2"},
  };
  for (const auto& c : cases) {
    Id id = NewId("1.3.6.1.2");
    EXPECT_EQ(id->erase_subids(c.start, c.count), c.code) << c.start << "," << c.count;
    EXPECT_EQ(Text(id.get()), c.left) << c.start << "," << c.count;
    // The length must match a recount of what is left after failed calls as well as successful
    // ones.
    EXPECT_EQ(id->get_length(), Recount(id.get())) << c.start << "," << c.count;
  }
  // An empty identifier has no valid start, so even erasing nothing from it is refused.
  EXPECT_EQ(NewId("")->erase_subids(0, 0), NPmcResult::kInvalidArgument);
  // Unchecked text with an empty sub-identifier at an end: what is left may print
  // as nothing, and then counts as nothing.
  const struct {
    const char* text;
    std::uint32_t start;
    std::uint32_t count;
    const char* left;
  } unchecked[] = {{".6", 1, 0xFFFFFFFFu, ""}, {"5.", 0, 1, ""}, {"..6", 1, 4, ""}, {"5..", 1, 1, "5."}};
  // Erasing from 1 in ".6" leaves one empty sub-identifier, which prints as "" and so has length
  // 0. In "5.." one of the two empty ones goes and "5." remains. Oid is used in place of NewId
  // because the factory would refuse these texts.
  for (const auto& c : unchecked) {
    Value id = Oid(c.text);
    ASSERT_EQ(id->get_object_id()->erase_subids(c.start, c.count), NPmcResult::kSuccess) << c.text;
    EXPECT_EQ(Text(id.get()), c.left) << c.text;
    EXPECT_EQ(id->get_length(), Recount(id.get())) << c.text;
  }
}

// Taking a prefix returns the first sub-identifiers and removes them from the source. A count
// beyond the length takes everything, as 7 does with three, and 0 gives an empty prefix and leaves
// the source alone.
TEST(PmcAsnObjectId, TakingFromTheFront) {
  const struct {
    std::uint32_t count;
    const char* taken;
    const char* left;
  } cases[] = {{2, "1.3", "6"}, {3, "1.3.6", ""}, {0, "", "1.3.6"}, {7, "1.3.6", ""}, {1, "1", "3.6"}};
  for (const auto& c : cases) {
    Id id = NewId("1.3.6");
    ECode code = NPmcResult::kError;
    Id prefix(id->take_prefix(c.count, &code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(Text(prefix.get()), c.taken) << c.count;
    EXPECT_EQ(Text(id.get()), c.left) << c.count;
    EXPECT_EQ(prefix->get_length(), Recount(prefix.get()));
    EXPECT_EQ(id->get_length(), Recount(id.get()));

    // The text form must split at the same place as the object form, so it runs on a fresh copy of
    // the same identifier.
    Id again = NewId("1.3.6");
    Buffer text(again->take_prefix_text(c.count, &code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    EXPECT_EQ(Content(text.get()), c.taken) << c.count;
    EXPECT_EQ(Text(again.get()), c.left) << c.count;
  }
  Id id = NewId("1.3.6");
  // A null destination is refused before anything is removed, so the source still reads 1.3.6
  // afterwards.
  EXPECT_EQ(id->take_prefix_into(nullptr, 1), NPmcResult::kInvalidArgument);
  EXPECT_EQ(id->take_prefix_text_into(nullptr, 1), NPmcResult::kInvalidArgument);
  EXPECT_EQ(Text(id.get()), "1.3.6");

  Id seven = NewId("7");
  ECode code = NPmcResult::kError;
  EXPECT_EQ(seven->take_first_subid(&code), 7u);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(seven.get()), "");
  EXPECT_EQ(seven->get_length(), 0u);
  // 0xFFFFFFFF is also a legal sub-identifier, so only the code tells that there was nothing to
  // take.
  EXPECT_EQ(seven->take_first_subid(&code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNotInitialized);
}

// Strips a leading identifier only if it matches whole sub-identifiers, through the text form and
// the object form alike.
TEST(PmcAsnObjectId, StripPrefix) {
  const char* full = "1.3.6.1.2.1.25.3.2.1.3.1";
  Id id = NewId(full);
  ASSERT_EQ(id->strip_prefix_text("1.3.6.1.2.1.25.3.2.1.3"), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1");
  EXPECT_EQ(id->get_length(), 1u);

  // A sibling branch, a last number that merely starts with the same digit (31 against 3), a
  // prefix longer than the identifier and an empty prefix are all refused. The identifier must
  // stay whole after each refusal, which lets the second call use the same object.
  for (const char* outside : {"1.3.6.1.4", "1.3.6.1.2.1.25.3.2.1.31", "1.3.6.1.2.1.25.3.2.1.3.1.1", ""}) {
    Id other = NewId(full);
    EXPECT_EQ(other->strip_prefix_text(outside), NPmcResult::kInvalidArgument) << outside;
    EXPECT_EQ(Text(other.get()), full);
    Value prefix = Oid(outside);
    EXPECT_EQ(other->strip_prefix(prefix->get_object_id()), NPmcResult::kInvalidArgument) << outside;
    EXPECT_EQ(Text(other.get()), full);
  }
  // Here the prefix is the very object being shortened, so its text must not be lost while it is
  // still being compared. The result is empty.
  Id self = NewId(full);
  ASSERT_EQ(self->strip_prefix(self.get()), NPmcResult::kSuccess);
  EXPECT_EQ(Text(self.get()), "");
  EXPECT_EQ(self->get_length(), 0u);
  Id object = NewId(full);
  Id prefix = NewId("1.3.6.1");
  ASSERT_EQ(object->strip_prefix(prefix.get()), NPmcResult::kSuccess);
  EXPECT_EQ(Text(object.get()), "2.1.25.3.2.1.3.1");
  EXPECT_EQ(object->strip_prefix_text(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(object->strip_prefix(nullptr), NPmcResult::kInvalidArgument);
}

// Elements count from 0. An index past the end gives kNoResult, while an empty identifier gives
// kNotInitialized, both with 0xFFFFFFFF as the value.
TEST(PmcAsnObjectId, ElementsAndNumbers) {
  Id id = NewId("1.3.6.1");
  ECode code = NPmcResult::kSuccess;
  EXPECT_EQ(id->get_element(4, &code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNoResult);
  EXPECT_EQ(id->get_element(2, &code), 6u);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(NewId("")->get_element(0, &code), 0xFFFFFFFFu);
  EXPECT_EQ(code, NPmcResult::kNotInitialized);

  Id large = NewId("1.4294967295.4294967296");
  // A legal element may equal the failure value, so a caller that must tell them apart needs the
  // code.
  EXPECT_EQ(large->get_element(1, nullptr), 4294967295u);
  EXPECT_EQ(large->get_element(2, nullptr), 0u);  // modulo 2^32
  Id built = NewId("");
  ASSERT_EQ(built->append_subid(4294967295u), NPmcResult::kSuccess);
  EXPECT_EQ(Text(built.get()), "4294967295");
  EXPECT_EQ(built->get_element(0, nullptr), 4294967295u);

  // set_ulong replaces the whole identifier by one number, and get_ulong reads the first one. On
  // an empty identifier get_ulong gives 0 with success, unlike get_element.
  ASSERT_EQ(id->set_ulong(42), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "42");
  EXPECT_EQ(id->get_length(), 1u);
  EXPECT_EQ(NewId("1.3.6")->get_ulong(&code), 1u);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(NewId("")->get_ulong(&code), 0u);
  EXPECT_EQ(code, NPmcResult::kSuccess);

  std::uint32_t length = 0;
  Id bytes = NewId("1.3");
  // The bytes of an identifier are its dotted text and not its BER form. The encoder relies on
  // this when it meets an identifier of another class.
  const std::uint8_t* text = bytes->get_bytes(&length, &code);
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), "1.3");
  // Without a place for the length the bytes would be of no use, so null is returned with an
  // error.
  EXPECT_EQ(bytes->get_bytes(nullptr, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
  const std::uint8_t raw[] = {'2', '.', '5'};
  // The bytes are again dotted text, and the length has to follow the new content: 2.5 counts two.
  ASSERT_EQ(bytes->set_bytes(raw, 3), NPmcResult::kSuccess);
  EXPECT_EQ(Text(bytes.get()), "2.5");
  EXPECT_EQ(bytes->get_length(), 2u);
  EXPECT_EQ(bytes->set_bytes(nullptr, 3), NPmcResult::kInvalidArgument);
}

// A dot is put in only between two parts that are both there: 1 appended to an empty identifier
// gives "1" and not ".1". Empty or null text adds nothing and succeeds, but a null identifier is
// an error.
TEST(PmcAsnObjectId, Appending) {
  Id id = NewId("");
  ASSERT_EQ(id->append_subid(1), NPmcResult::kSuccess);
  ASSERT_EQ(id->append_text("3.6"), NPmcResult::kSuccess);
  ASSERT_EQ(id->append_text(""), NPmcResult::kSuccess);
  ASSERT_EQ(id->append_text(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.3.6");
  EXPECT_EQ(id->get_length(), 3u);
  Id empty = NewId("");
  ASSERT_EQ(id->append(empty.get()), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.3.6");
  EXPECT_EQ(id->append(nullptr), NPmcResult::kInvalidArgument);
  // An identifier appended to itself doubles.
  ASSERT_EQ(id->append(id.get()), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.3.6.1.3.6");
  EXPECT_EQ(id->get_length(), 6u);

  // An OCTET STRING index is its length followed by one sub-identifier per byte, so "ABC" becomes
  // 3.65.66.67.
  ASSERT_EQ(empty->append_index_text("ABC", NPmcAsnValue::kOctetString, 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(empty.get()), "3.65.66.67");
  EXPECT_EQ(empty->append_index_text(nullptr, NPmcAsnValue::kOctetString, 0), NPmcResult::kInvalidArgument);
  // A type the library does not know is an invalid argument, while Counter64 is known but has no
  // index form and gives kNotImplemented.
  EXPECT_EQ(empty->append_index_text("1", static_cast<EAsnType>(0x45), 0), NPmcResult::kInvalidArgument);
  EXPECT_EQ(empty->append_index_text("1", NPmcAsnValue::kCounter64, 0), NPmcResult::kNotImplemented);
  EXPECT_EQ(empty->append_index(nullptr, 0), NPmcResult::kInvalidArgument);
  // None of the refused calls may have left a partial index behind.
  EXPECT_EQ(Text(empty.get()), "3.65.66.67");

  Id copy(id->clone_object_id(nullptr));
  ASSERT_NE(copy, nullptr);
  // A clone has equal content but is an object of its own, which the caller destroys separately.
  EXPECT_TRUE(copy->equals(id.get()));
  EXPECT_NE(copy.get(), id.get());
}

TEST(PmcAsnObjectId, TheCountStaysRightThroughEveryOperation) {
  Value octets = Make(NPmcAsnValue::kOctetString);
  octets->set_text("AB");
  Value port = Make(NPmcAsnValue::kIpPortAddress);
  port->set_text("10.0.0.1/161");
  Id other = NewId("7.8");
  Id id = NewId("1.3.6.1");
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"append_subid", [&] { id->append_subid(5); }},
      {"append_text", [&] { id->append_text("9.10"); }},
      {"get_length", [&] { id->get_length(); }},
      {"append", [&] { id->append(other.get()); }},
      {"append_index", [&] { id->append_index(octets.get(), 0); }},
      {"append_index implied", [&] { id->append_index(port.get(), 1); }},
      {"append_index_text", [&] { id->append_index_text("12", NPmcAsnValue::kGauge32, 0); }},
      {"erase_subids", [&] { id->erase_subids(2, 3); }},
      {"erase_subids to the end", [&] { id->erase_subids(9, 0xFFFFFFFFu); }},
      {"take_first_subid", [&] { id->take_first_subid(nullptr); }},
      {"take_prefix", [&] { Id(id->take_prefix(2, nullptr)); }},
      {"take_prefix_text", [&] { Buffer(id->take_prefix_text(1, nullptr)); }},
      {"strip_prefix_text", [&] { id->strip_prefix_text("1"); }},
      {"set_text", [&] { id->set_text("3.65.66.67.1.2"); }},
      {"take_index", [&] { Value(id->take_index(NPmcAsnValue::kOctetString, nullptr, 0, -1)); }},
      {"get_index", [&] { Value(id->get_index(NPmcAsnValue::kGauge32, nullptr, 0)); }},
      {"assign_index", [&] { id->assign_index(octets.get(), 0); }},
      {"append(self)", [&] { id->append(id.get()); }},
      {"set_from_index", [&] { id->set_from_index(other.get(), 1, -1); }},
      {"copy_from", [&] { id->copy_from(other.get()); }},
      {"set_ulong", [&] { id->set_ulong(5); }},
      {"set_as_index", [&] { other->set_as_index(id.get(), 0); }},
      {"clear", [&] { id->clear(); }},
      {"append to empty", [&] { id->append_subid(0); }},
  };
  for (const auto& step : steps) {
    step.second();
    // The results of the steps are ignored on purpose: whether or not a step succeeds, the length
    // must agree with the text.
    EXPECT_EQ(id->get_length(), Recount(id.get())) << step.first << ": " << Text(id.get());
    // The index form that is not implied puts the count in front, hence one more than the length.
    EXPECT_EQ(id->get_index_length(0), id->get_length() + 1);
  }
}

// With implied 0 the byte count stands in front of the bytes, and with implied 1 it is left out,
// so the reader has to learn the length in some other way.
TEST(PmcAsnIndex, OctetStringForms) {
  Value abc = Make(NPmcAsnValue::kOctetString);
  abc->set_text("ABC");
  Id id = NewId("1.3");
  ASSERT_EQ(id->append_index(abc.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.3.3.65.66.67");
  EXPECT_EQ(id->get_length(), 6u);
  Id implied = NewId("1.3");
  ASSERT_EQ(implied->append_index(abc.get(), 1), NPmcResult::kSuccess);
  EXPECT_EQ(Text(implied.get()), "1.3.65.66.67");
  EXPECT_EQ(implied->get_length(), 5u);

  ECode code = NPmcResult::kError;
  Value read(NewId("3.65.66.67")->get_index(NPmcAsnValue::kOctetString, &code, 0));
  ASSERT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(Text(read.get()), "ABC");
  // The leading 4 announces one byte more than follows, so no value is made.
  EXPECT_EQ(NewId("4.65.66.67")->get_index(NPmcAsnValue::kOctetString, &code, 0), nullptr);
  EXPECT_EQ(code, NPmcResult::kBadObjectId);

  // For an implied form the count says how many bytes to read: -1 reads to the end and 9 takes the
  // three there are. In "2.65.256" the second number does not fit a byte, so the read fails but
  // leaves the "A" already taken. Empty input is an error only when a length is expected in front.
  const IndexCase cases[] = {
      {"65.66.67", 1, 2, NPmcResult::kSuccess, "AB"},
      {"65.66.67", 1, -1, NPmcResult::kSuccess, "ABC"},
      {"65.66.67", 1, 9, NPmcResult::kSuccess, "ABC"},
      {"65.66.67", 1, 0, NPmcResult::kSuccess, ""},
      {"0", 0, -1, NPmcResult::kSuccess, ""},
      {"4294967295.65", 0, -1, NPmcResult::kBadObjectId, ""},  // and no 4 GiB reserve
      {"4294967294.65", 0, -1, NPmcResult::kBadObjectId, ""},
      {"2.65.256", 0, -1, NPmcResult::kBadObjectId, "A"},
      {"", 0, -1, NPmcResult::kNotInitialized, ""},
      {"", 1, -1, NPmcResult::kSuccess, ""},
  };
  for (const auto& c : cases) {
    Value v = Make(NPmcAsnValue::kOctetString);
    // The old content shows that the value is replaced or emptied even when reading fails.
    v->set_text("old");
    Value source = Oid(c.source);
    EXPECT_EQ(v->set_from_index(source->get_object_id(), c.implied, c.count), c.code) << c.source;
    EXPECT_EQ(Text(v.get()), c.text) << c.source;
    // set_from_index only reads its source. take_index is the operation that removes what it read.
    EXPECT_EQ(Text(source.get()), c.source);
  }

  // An empty string adds nothing in the implied form, but its length 0 otherwise, so the target
  // grows from 1 to 1.0.
  Value empty = Make(NPmcAsnValue::kOctetString);
  Id target = NewId("1");
  EXPECT_EQ(empty->append_to_index(target.get(), 1), NPmcResult::kSuccess);
  EXPECT_EQ(Text(target.get()), "1");
  EXPECT_EQ(empty->append_to_index(target.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(target.get()), "1.0");
  // assign_index replaces the target where append_index would extend it.
  ASSERT_EQ(target->assign_index(abc.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(target.get()), "3.65.66.67");
  EXPECT_EQ(target->assign_index(nullptr, 0), NPmcResult::kInvalidArgument);
  EXPECT_EQ(target->get_index_into(nullptr, 0), NPmcResult::kInvalidArgument);
  EXPECT_EQ(target->take_index_into(nullptr, 0, -1), NPmcResult::kInvalidArgument);
}

// An identifier used as an index follows the same rule as a string: 1.3.6 behind 9 gives
// 9.3.1.3.6, with the count 3 in front unless implied.
TEST(PmcAsnIndex, ObjectIdentifierForms) {
  Id value = NewId("1.3.6");
  Id target = NewId("9");
  ASSERT_EQ(value->append_to_index(target.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(target.get()), "9.3.1.3.6");
  ASSERT_EQ(value->set_as_index(target.get(), 1), NPmcResult::kSuccess);
  EXPECT_EQ(Text(target.get()), "1.3.6");
  EXPECT_EQ(value->get_index_length(0), 4u);
  EXPECT_EQ(value->get_index_length(1), 3u);

  const IndexCase cases[] = {
      {"2.5.6.7", 0, -1, NPmcResult::kSuccess, "5.6"},
      {"3.5.6", 0, -1, NPmcResult::kBadObjectId, ""},
      {"4294967295.1", 0, -1, NPmcResult::kBadObjectId, ""},
      {"5.6.7", 1, 2, NPmcResult::kSuccess, "5.6"},
      {"5.6.7", 1, -1, NPmcResult::kSuccess, "5.6.7"},
      {"5.6.7", 1, 4, NPmcResult::kNoResult, "5.6.7"},
      {"0.9", 0, -1, NPmcResult::kSuccess, ""},
  };
  for (const auto& c : cases) {
    // Starting from 8.8 shows that the earlier content is gone even after a failed read.
    Id id = NewId("8.8");
    Value source = Oid(c.source);
    EXPECT_EQ(id->set_from_index(source->get_object_id(), c.implied, c.count), c.code) << c.source;
    EXPECT_EQ(Text(id.get()), c.text) << c.source;
    EXPECT_EQ(id->get_length(), Recount(id.get()));
  }
}

TEST(PmcAsnIndex, AddressForms) {
  Value port = Make(NPmcAsnValue::kIpPortAddress);
  ASSERT_EQ(port->set_text("10.0.0.1/161"), NPmcResult::kSuccess);
  Id id = NewId("");
  ASSERT_EQ(id->append_index(port.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(Text(id.get()), "1.6.10.0.0.1.0.161");
  EXPECT_EQ(id->get_length(), port->get_index_length(0));
  Value back = Make(NPmcAsnValue::kIpPortAddress);
  ASSERT_EQ(back->set_from_index(id.get(), 0, -1), NPmcResult::kSuccess);
  EXPECT_TRUE(back->equals(port.get()));
  EXPECT_EQ(Text(back.get()), "10.0.0.1/161");

  // The implied form drops only the byte count, and the leading kind stays: 1 for IP with port, 5
  // for IPX. A plain IpAddress has no kind, just the count 4. The 12 bytes of an IPX address are
  // four for the network, six for the node and two for the socket, so 171.205 reads as abcd and
  // 144.15 as 900f.
  const struct {
    EAsnType type;
    const char* source;
    std::int32_t implied;
    ECode code;
    const char* text;
  } cases[] = {
      {NPmcAsnValue::kIpPortAddress, "2.6.10.0.0.1.0.161", 0, NPmcResult::kBadObjectId, "0.0.0.0/0"},
      {NPmcAsnValue::kIpPortAddress, "1.7.10.0.0.1.0.161", 0, NPmcResult::kBadObjectId, "0.0.0.0/0"},
      {NPmcAsnValue::kIpPortAddress, "1.10.0.0.1.0.161", 1, NPmcResult::kSuccess, "10.0.0.1/161"},
      {NPmcAsnValue::kIpPortAddress, "1.6.10.0.0.1.0", 0, NPmcResult::kNoResult, "0.0.0.0/0"},
      {NPmcAsnValue::kIpPortAddress, "", 0, NPmcResult::kNotInitialized, "0.0.0.0/0"},
      {NPmcAsnValue::kIpAddress, "5.10.0.0.1", 0, NPmcResult::kBadObjectId, "0.0.0.0"},
      {NPmcAsnValue::kIpAddress, "10.0.0.1", 1, NPmcResult::kSuccess, "10.0.0.1"},
      {NPmcAsnValue::kIpAddress, "4.10.0.0.1", 0, NPmcResult::kSuccess, "10.0.0.1"},
      {NPmcAsnValue::kIpAddress, "", 0, NPmcResult::kBadObjectId, "0.0.0.0"},
      {NPmcAsnValue::kIpAddress, "10.0.256.1", 1, NPmcResult::kBadObjectId, "0.0.0.0"},
      {NPmcAsnValue::kIpxAddress, "5.12.0.0.171.205.0.192.170.187.204.221.144.15", 0, NPmcResult::kSuccess,
       "0000abcd:00c0aabbccdd/900f"},
      {NPmcAsnValue::kIpxAddress, "1.12.0.0.171.205.0.192.170.187.204.221.144.15", 0,
       NPmcResult::kBadObjectId, "00000000:000000000000/0"},
  };
  for (const auto& c : cases) {
    Value v = Make(c.type);
    Value source = Oid(c.source);
    EXPECT_EQ(v->set_from_index(source->get_object_id(), c.implied, -1), c.code) << c.source;
    EXPECT_EQ(Text(v.get()), c.text) << c.source;
  }
}

// The index form that append_to_index writes is the one set_from_index reads:
// for every type that has one, with both flags, behind a prefix and before a
// trailing sub-identifier.
TEST(PmcAsnIndex, EveryIndexFormReadsBackEqual) {
  for (const Sample& s : AllTypes()) {
    Value value = MakeSample(s);
    // Counter64 is excluded by its type, and the other types without an index form are known by
    // their index length of 0. For all of these append_index must refuse.
    const bool hasIndex = value->get_type() != NPmcAsnValue::kCounter64 && value->get_index_length(0) > 0;
    for (std::int32_t implied : {0, 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << s.type << " implied " << implied);
      Id id = NewId("1.3");
      const ECode appended = id->append_index(value.get(), implied);
      if (!hasIndex) {
        EXPECT_EQ(appended, NPmcResult::kNotImplemented);
        continue;
      }
      ASSERT_EQ(appended, NPmcResult::kSuccess);
      // The 2 stands for the sub-identifiers of the prefix 1.3.
      EXPECT_EQ(id->get_length(), 2 + value->get_index_length(implied));
      // The extra 99 shows that reading stops at the end of the index. It has to be the only thing
      // left once take_index is done.
      ASSERT_EQ(id->append_subid(99), NPmcResult::kSuccess);
      ASSERT_EQ(id->strip_prefix_text("1.3"), NPmcResult::kSuccess);

      // An implied form runs to the end unless its count is given.
      const std::int32_t count = implied != 0 ? static_cast<std::int32_t>(value->get_index_length(1)) : -1;
      ECode code = NPmcResult::kError;
      Value back(id->take_index(s.type, &code, implied, count));
      ASSERT_EQ(code, NPmcResult::kSuccess);
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(back->equals(value.get())) << Text(back.get()) << " vs " << Text(value.get());
      EXPECT_EQ(Text(id.get()), "99");
      EXPECT_EQ(id->get_length(), 1u);
    }
  }
}

// Zero bytes are a valid implied string, so an empty identifier yields an empty value here,
// whereas the form with a length in front fails on the same input.
TEST(PmcAsnIndex, TakingAnEmptyImpliedIndexFromAnEmptyIdentifier) {
  Id id = NewId("");
  ECode code = NPmcResult::kError;
  Value v(id->take_index(NPmcAsnValue::kOctetString, &code, 1, -1));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->get_length(), 0u);
  // A form that does not fit takes nothing away.
  Id kept = NewId("4.65.66.67");
  // The length 4 is not met by the three numbers that follow. The identifier must be left whole,
  // the length included, so that a caller can try another form.
  EXPECT_EQ(kept->take_index(NPmcAsnValue::kOctetString, &code, 0, -1), nullptr);
  EXPECT_EQ(code, NPmcResult::kBadObjectId);
  EXPECT_EQ(Text(kept.get()), "4.65.66.67");
}

}  // namespace
