// The operations every value class takes from CPmcAsnValueClass, checked on the
// classes themselves: the part each identifier hands out, and clone and equals
// called through the shared CPmcAsnValue part.
#include <gtest/gtest.h>

#include <typeinfo>

#include "asn/pmc_asn_address.h"
#include "asn/pmc_asn_exception.h"
#include "asn/pmc_asn_null.h"
#include "asn/pmc_asn_numeric.h"
#include "asn/pmc_asn_object_id.h"
#include "asn/pmc_asn_octets.h"
#include "asn_test_support.h"

namespace {

using namespace pmc_asn_test;

// The part of value that stands for identifier, found by the language rather
// than by get_interface.
void* PartOf(IPmcAsnValue* value, std::uint32_t identifier) {
  switch (identifier) {
    case NPmcAsnInterface::kInteger:
      return dynamic_cast<CPmcAsnInteger*>(value);
    case NPmcAsnInterface::kOctetString:
      return dynamic_cast<CPmcAsnOctetString*>(value);
    case NPmcAsnInterface::kNull:
      return dynamic_cast<CPmcAsnNull*>(value);
    case NPmcAsnInterface::kObjectId:
      return dynamic_cast<IPmcAsnObjectID*>(value);
    case NPmcAsnInterface::kIpAddress:
      return dynamic_cast<CPmcAsnIpAddress*>(value);
    case NPmcAsnInterface::kCounter32:
      return dynamic_cast<CPmcAsnCounter32*>(value);
    case NPmcAsnInterface::kGauge32:
      return dynamic_cast<CPmcAsnGauge32*>(value);
    case NPmcAsnInterface::kTimeTicks:
      return dynamic_cast<CPmcAsnTimeTicks*>(value);
    case NPmcAsnInterface::kOpaque:
      return dynamic_cast<CPmcAsnOpaque*>(value);
    case NPmcAsnInterface::kCounter64:
      return dynamic_cast<CPmcAsnCounter64*>(value);
    case NPmcAsnInterface::kException:
      return dynamic_cast<CPmcAsnException*>(value);
    case NPmcAsnInterface::kIpPortAddress:
      return dynamic_cast<CPmcAsnIpPortAddress*>(value);
    case NPmcAsnInterface::kIpxAddress:
      return dynamic_cast<CPmcAsnIpxAddress*>(value);
    case NPmcAsnInterface::kValueBase:
      return dynamic_cast<CPmcAsnValue*>(value);
  }
  return nullptr;
}

// Each type with the identifiers of its own class and of its parents: the
// part handed out must be that class's part of the object, since copy_from
// reads a source's data through it.
struct ClassCase {
  EAsnType type;
  std::vector<std::uint32_t> identifiers;
};

const std::vector<ClassCase>& Classes() {
  static const std::vector<ClassCase> cases = {
      {NPmcAsnValue::kInteger, {NPmcAsnInterface::kInteger}},
      {NPmcAsnValue::kOctetString, {NPmcAsnInterface::kOctetString}},
      {NPmcAsnValue::kNull, {NPmcAsnInterface::kNull}},
      {NPmcAsnValue::kObjectId, {NPmcAsnInterface::kObjectId}},
      {NPmcAsnValue::kIpAddress, {NPmcAsnInterface::kIpAddress, NPmcAsnInterface::kOctetString}},
      {NPmcAsnValue::kCounter32, {NPmcAsnInterface::kCounter32, NPmcAsnInterface::kGauge32}},
      {NPmcAsnValue::kGauge32, {NPmcAsnInterface::kGauge32}},
      {NPmcAsnValue::kTimeTicks, {NPmcAsnInterface::kTimeTicks, NPmcAsnInterface::kGauge32}},
      {NPmcAsnValue::kOpaque, {NPmcAsnInterface::kOpaque, NPmcAsnInterface::kOctetString}},
      {NPmcAsnValue::kCounter64, {NPmcAsnInterface::kCounter64}},
      {NPmcAsnValue::kNoSuchObject, {NPmcAsnInterface::kException}},
      {NPmcAsnValue::kNoSuchInstance, {NPmcAsnInterface::kException}},
      {NPmcAsnValue::kEndOfMibView, {NPmcAsnInterface::kException}},
      {NPmcAsnValue::kIpPortAddress, {NPmcAsnInterface::kIpPortAddress, NPmcAsnInterface::kOctetString}},
      {NPmcAsnValue::kIpxAddress, {NPmcAsnInterface::kIpxAddress, NPmcAsnInterface::kOctetString}},
  };
  return cases;
}

TEST(PmcAsnValueClass, EveryIdentifierHandsOutItsClassPartOfTheObject) {
  for (const ClassCase& c : Classes()) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    Value v = Make(c.type);
    std::vector<std::uint32_t> identifiers = c.identifiers;
    identifiers.push_back(NPmcAsnInterface::kValueBase);
    for (std::uint32_t id : identifiers) {
      void* out = nullptr;
      v->get_interface(id, &out);
      ASSERT_NE(PartOf(v.get(), id), nullptr) << std::hex << id;
      EXPECT_EQ(out, PartOf(v.get(), id)) << std::hex << id;
    }
  }
}

TEST(PmcAsnValueClass, CloneAndEqualsThroughTheSharedBase) {
  for (const Sample& s : AllTypes()) {
    SCOPED_TRACE(testing::Message() << std::hex << s.type);
    Value source = MakeSample(s);
    void* part = nullptr;
    source->get_interface(NPmcAsnInterface::kValueBase, &part);
    ASSERT_NE(part, nullptr);
    CPmcAsnValue* base = static_cast<CPmcAsnValue*>(part);

    ECode code = NPmcResult::kError;
    Value copy(base->clone(&code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    ASSERT_NE(copy, nullptr);
    // A new object of the very class, not of a parent that shares its data.
    const IPmcAsnValue& made = *copy;
    const IPmcAsnValue& original = *source;
    EXPECT_EQ(typeid(made), typeid(original));
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->get_type(), s.type);
    EXPECT_TRUE(base->equals(copy.get()));
    EXPECT_TRUE(copy->equals(source.get()));
    EXPECT_EQ(Text(copy.get()), Text(source.get()));

    // Clone then change: the clone holds its own data, which only copy_from
    // (through the base) brings back in line.
    if (s.text != nullptr) {
      copy->clear();
      EXPECT_FALSE(base->equals(copy.get()));
      EXPECT_FALSE(copy->equals(source.get()));
      EXPECT_EQ(Text(source.get()), Text(MakeSample(s).get()));
      void* copyPart = nullptr;
      copy->get_interface(NPmcAsnInterface::kValueBase, &copyPart);
      ASSERT_EQ(static_cast<CPmcAsnValue*>(copyPart)->copy_from(source.get()), NPmcResult::kSuccess);
      EXPECT_TRUE(copy->equals(source.get()));
    }
  }
}

}  // namespace
