// The exported factories of values and object identifiers. Every ECode
// out-parameter may be null; a value made here is released with its destroy.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_object_id.h"
#include "asn/pmc_asn_value.h"

// A new value of type with its initial content (numbers 0, strings empty,
// addresses all zero); null for a number that is not a type.
IPmcAsnValue* pmc_create_asn_value(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result);
// The same made in slot (pmc_memory::AllocateObjects), which is used up
// whatever the answer; the slot needs pmc_asn_value_room() bytes.
IPmcAsnValue* pmc_create_asn_value_in(const CPmcObjectSlot& slot, NPmcAsnValue::EAsnType type,
                                      NPmcResult::ECode* result);
// The size of the largest value class: room for a value of any type.
std::size_t pmc_asn_value_room();
// A new value of type set with set_long: only an INTEGER takes it.
IPmcAsnValue* pmc_create_asn_value(std::int32_t value, NPmcAsnValue::EAsnType type,
                                   NPmcResult::ECode* result);
// A new value of type set with set_ulong.
IPmcAsnValue* pmc_create_asn_value(std::uint32_t value, NPmcAsnValue::EAsnType type,
                                   NPmcResult::ECode* result);
// A new value of type set from its text form, which must make a valid value.
IPmcAsnValue* pmc_create_asn_value(const char* text, NPmcAsnValue::EAsnType type, NPmcResult::ECode* result);
IPmcAsnValue* pmc_create_asn_counter_64(std::uint32_t high, std::uint32_t low, NPmcResult::ECode* result);

// A new empty identifier.
IPmcAsnObjectID* pmc_create_asn_object_id(NPmcResult::ECode* result);
// A new identifier holding text, which must be dotted decimal; null or empty
// text gives the empty identifier.
IPmcAsnObjectID* pmc_create_asn_object_id(const char* text, NPmcResult::ECode* result);

// Inside the library: a new value of type handed to fill (a callable taking the
// IPmcAsnValue* and answering an ECode); when fill fails, the value is destroyed
// and null returned with fill's code.
template <typename Fill>
IPmcAsnValue* pmc_create_filled_asn_value(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result, Fill fill) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcAsnValue* value = pmc_create_asn_value(type, &code);
  if (value != nullptr) {
    code = fill(value);
    if (code != NPmcResult::kSuccess) {
      value->destroy();
      value = nullptr;
    }
  }
  pmc_report(result, code);
  return value;
}
