// What the value tests share: owning pointers for values and buffers, the text
// of a value, and one sample of every type.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asn/pmc_asn_factories.h"

namespace pmc_asn_test {

using NPmcAsnValue::EAsnType;
using NPmcResult::ECode;

struct DestroyValue {
  void operator()(IPmcAsnValue* v) const { v->destroy(); }
};
using Value = std::unique_ptr<IPmcAsnValue, DestroyValue>;

struct DestroyBuffer {
  void operator()(IPmcTextBuffer* b) const { b->destroy(); }
};
using Buffer = std::unique_ptr<IPmcTextBuffer, DestroyBuffer>;

inline Value Make(EAsnType type) {
  ECode code = NPmcResult::kError;
  Value v(pmc_create_asn_value(type, &code));
  EXPECT_EQ(code, NPmcResult::kSuccess) << std::hex << type;
  EXPECT_NE(v, nullptr) << std::hex << type;
  return v;
}

// An identifier as its IPmcAsnValue, from unchecked text.
inline Value Oid(const char* text) {
  Value v = Make(NPmcAsnValue::kObjectId);
  EXPECT_EQ(v->set_text(text), NPmcResult::kSuccess);
  return v;
}

inline std::string Content(IPmcTextBuffer* b) {
  return b->get_length() == 0 ? std::string() : std::string(b->get_data(), b->get_length());
}

// An empty caller-owned buffer, had the way callers have one: from a value.
inline Buffer NewBuffer() {
  Value empty = Make(NPmcAsnValue::kOctetString);
  return Buffer(empty->get_text(nullptr));
}

// The value's text form; code receives get_text's code.
inline std::string Text(IPmcAsnValue* v, ECode* code = nullptr) {
  ECode result = NPmcResult::kError;
  Buffer b(v->get_text(&result));
  if (code != nullptr) *code = result;
  return b == nullptr ? std::string("<no buffer>") : Content(b.get());
}

// The number of sub-identifiers counted afresh from the identifier's text.
inline std::uint32_t Recount(IPmcAsnValue* id) {
  Value copy = Make(NPmcAsnValue::kObjectId);
  copy->set_text(Text(id).c_str());
  return copy->get_length();
}

// A row of a text table: text given to a value of type, the code it gives and
// the value's text after it (null where no value is left).
struct TextCase {
  EAsnType type;
  const char* text;
  ECode code;
  const char* back;
};

// A row of an index table: the identifier read, the flag and count, the code
// and the value's text after it.
struct IndexCase {
  const char* source;
  std::int32_t implied;
  std::int32_t count;
  ECode code;
  const char* text;
};

struct Sample {
  EAsnType type;
  // Text that gives the value content other than its initial one; null for the
  // types without data.
  const char* text;
};

// Every type, each with a non-initial content where it has one.
inline const std::vector<Sample>& AllTypes() {
  static const std::vector<Sample> samples = {
      {NPmcAsnValue::kInteger, "-7"},
      {NPmcAsnValue::kOctetString, "abc"},
      {NPmcAsnValue::kNull, nullptr},
      {NPmcAsnValue::kObjectId, "1.3.6"},
      {NPmcAsnValue::kIpAddress, "10.0.0.1"},
      {NPmcAsnValue::kCounter32, "5"},
      {NPmcAsnValue::kGauge32, "5"},
      {NPmcAsnValue::kTimeTicks, "5"},
      {NPmcAsnValue::kOpaque, "abc"},
      {NPmcAsnValue::kCounter64, "4294967296"},
      {NPmcAsnValue::kNoSuchObject, nullptr},
      {NPmcAsnValue::kNoSuchInstance, nullptr},
      {NPmcAsnValue::kEndOfMibView, nullptr},
      {NPmcAsnValue::kIpPortAddress, "10.0.0.1/161"},
      {NPmcAsnValue::kIpxAddress, "0000abcd:00c0aabbccdd/900f"},
  };
  return samples;
}

inline Value MakeSample(const Sample& s) {
  Value v = Make(s.type);
  if (s.text != nullptr) {
    EXPECT_EQ(v->set_text(s.text), NPmcResult::kSuccess) << s.text;
  }
  return v;
}

}  // namespace pmc_asn_test
