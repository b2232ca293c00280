// The value model under libFuzzer: the input as identifier text (checked and
// unchecked), as the text of each address type, and as an index identifier for
// every value type. A property that fails aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "asn/pmc_asn_factories.h"

namespace {

using NPmcAsnValue::EAsnType;
using NPmcResult::ECode;

const EAsnType kAllTypes[] = {
    NPmcAsnValue::kInteger,      NPmcAsnValue::kOctetString,   NPmcAsnValue::kNull,
    NPmcAsnValue::kObjectId,     NPmcAsnValue::kIpAddress,     NPmcAsnValue::kCounter32,
    NPmcAsnValue::kGauge32,      NPmcAsnValue::kTimeTicks,     NPmcAsnValue::kOpaque,
    NPmcAsnValue::kCounter64,    NPmcAsnValue::kNoSuchObject,  NPmcAsnValue::kNoSuchInstance,
    NPmcAsnValue::kEndOfMibView, NPmcAsnValue::kIpPortAddress, NPmcAsnValue::kIpxAddress,
};

void Check(bool holds) {
  if (!holds) std::abort();
}

// The cached count must agree with a count made afresh from the text.
void CheckCount(IPmcAsnObjectID* id) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = id->get_bytes(&length, nullptr);
  std::uint32_t dots = 0;
  for (std::uint32_t i = 0; i < length; ++i) dots += bytes[i] == '.' ? 1 : 0;
  Check(id->get_length() == (length == 0 ? 0 : dots + 1));
}

// Identifier operations at places the input chooses.
void TakeApart(const char* text, const std::uint8_t* data, std::size_t size) {
  IPmcAsnObjectID* id = pmc_create_asn_object_id(text, nullptr);
  const bool valid = id != nullptr;
  if (!valid) {
    id = pmc_create_asn_object_id(nullptr, nullptr);
    if (id == nullptr) return;
    id->set_text(text);  // unchecked, as a decoder may hand it over
  }
  CheckCount(id);
  const std::uint32_t count = id->get_length();
  for (std::uint32_t i = 0; i <= count; ++i) {
    ECode code = NPmcResult::kError;
    id->get_element(i, &code);
    Check(i < count ? code == NPmcResult::kSuccess : code != NPmcResult::kSuccess);
  }
  const std::uint32_t first = size > 0 ? data[0] : 0;
  const std::uint32_t last = size > 0 ? data[size - 1] : 0;
  IPmcAsnObjectID* copy = id->clone_object_id(nullptr);
  id->erase_subids(first % (count + 2), last % 2 == 0 ? last % (count + 2) : 0xFFFFFFFFu - last);
  CheckCount(id);
  id->destroy();
  if (copy == nullptr) return;
  IPmcAsnObjectID* prefix = copy->take_prefix(last % (count + 2), nullptr);
  CheckCount(copy);
  if (prefix != nullptr) {
    CheckCount(prefix);
    prefix->append(copy);
    CheckCount(prefix);
    // Of a well-formed identifier, the prefix and the rest make up the whole.
    if (valid) {
      std::uint32_t length = 0;
      const std::uint8_t* whole = prefix->get_bytes(&length, nullptr);
      Check(std::string(reinterpret_cast<const char*>(whole), length) == text);
    }
    prefix->destroy();
  }
  copy->destroy();
}

// A text an address type accepts prints a text that gives the same value.
void AddressText(const char* text) {
  for (EAsnType type : {NPmcAsnValue::kIpAddress, NPmcAsnValue::kIpPortAddress, NPmcAsnValue::kIpxAddress}) {
    IPmcAsnValue* value = pmc_create_asn_value(type, nullptr);
    if (value == nullptr) continue;
    if (value->set_text(text) == NPmcResult::kSuccess) {
      IPmcTextBuffer* printed = value->get_text(nullptr);
      IPmcAsnValue* again = pmc_create_asn_value(type, nullptr);
      if (printed != nullptr && again != nullptr) {
        Check(again->set_text(printed->get_data()) == NPmcResult::kSuccess);
        Check(again->equals(value));
      }
      if (again != nullptr) again->destroy();
      if (printed != nullptr) printed->destroy();
    }
    value->destroy();
  }
}

// What set_from_index reads, append_to_index writes back the same way.
void IndexForms(const char* text) {
  IPmcAsnObjectID* source = pmc_create_asn_object_id(nullptr, nullptr);
  if (source == nullptr) return;
  source->set_text(text);
  for (EAsnType type : kAllTypes) {
    for (std::int32_t implied : {0, 1}) {
      IPmcAsnValue* value = pmc_create_asn_value(type, nullptr);
      if (value == nullptr) continue;
      if (value->set_from_index(source, implied, -1) == NPmcResult::kSuccess) {
        IPmcAsnObjectID* form = pmc_create_asn_object_id(nullptr, nullptr);
        IPmcAsnValue* back = pmc_create_asn_value(type, nullptr);
        if (form != nullptr && back != nullptr) {
          Check(value->append_to_index(form, implied) == NPmcResult::kSuccess);
          CheckCount(form);
          Check(form->get_length() == value->get_index_length(implied));
          Check(back->set_from_index(form, implied, -1) == NPmcResult::kSuccess);
          Check(back->equals(value));
        }
        if (back != nullptr) back->destroy();
        if (form != nullptr) form->destroy();
      }
      value->destroy();
    }
  }
  source->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Long inputs only repeat what short ones reach, at quadratic cost.
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TakeApart(text.c_str(), data, size);
  AddressText(text.c_str());
  IndexForms(text.c_str());
  return 0;
}
