// The factories of values and object identifiers.
#include "asn/pmc_asn_factories.h"

#include <new>

#include "asn/pmc_asn_address.h"
#include "asn/pmc_asn_exception.h"
#include "asn/pmc_asn_null.h"
#include "asn/pmc_asn_numeric.h"
#include "asn/pmc_asn_octets.h"

using NPmcResult::ECode;

namespace {

// The object of type's class made through place (std::nothrow or a slot), or
// null without memory or for a number that is not a type. Default-initialised:
// every field has its initial value, and inline buffers past what is held are
// never read, so they are not cleared first.
template <class Place>
CPmcAsnValue* Allocate(NPmcAsnValue::EAsnType type, const Place& place) {
  switch (type) {
    case NPmcAsnValue::kInteger:
      return new (place) CPmcAsnInteger;
    case NPmcAsnValue::kOctetString:
      return new (place) CPmcAsnOctetString;
    case NPmcAsnValue::kNull:
      return new (place) CPmcAsnNull;
    case NPmcAsnValue::kObjectId:
      return new (place) CPmcAsnObjectID;
    case NPmcAsnValue::kIpAddress:
      return new (place) CPmcAsnIpAddress;
    case NPmcAsnValue::kCounter32:
      return new (place) CPmcAsnCounter32;
    case NPmcAsnValue::kGauge32:
      return new (place) CPmcAsnGauge32;
    case NPmcAsnValue::kTimeTicks:
      return new (place) CPmcAsnTimeTicks;
    case NPmcAsnValue::kOpaque:
      return new (place) CPmcAsnOpaque;
    case NPmcAsnValue::kCounter64:
      return new (place) CPmcAsnCounter64;
    case NPmcAsnValue::kNoSuchObject:
    case NPmcAsnValue::kNoSuchInstance:
    case NPmcAsnValue::kEndOfMibView:
      // The three exception types share one class, so the number is handed to the constructor; the
      // other classes have their type fixed as a template argument.
      return new (place) CPmcAsnException(type);
    case NPmcAsnValue::kIpPortAddress:
      return new (place) CPmcAsnIpPortAddress;
    case NPmcAsnValue::kIpxAddress:
      return new (place) CPmcAsnIpxAddress;
  }
  // CreateValue turns away unknown numbers before calling, so it can take a null from here to mean
  // that memory ran out.
  return nullptr;
}

template <class... Classes>
constexpr std::size_t LargestValueClass() {
  // The fold goes through the sizes from left to right and keeps the larger one: sizes 24, 40 and
  // 32 would give 40.
  std::size_t largest = 0;
  ((largest = sizeof(Classes) > largest ? sizeof(Classes) : largest), ...);
  return largest;
}

// The list must name each class that Allocate can make. A larger class left out would pass the
// room check in pmc_create_asn_value_in and then be built past the end of its slot.
constexpr std::size_t kAsnValueRoom =
    LargestValueClass<CPmcAsnInteger, CPmcAsnOctetString, CPmcAsnNull, CPmcAsnObjectID, CPmcAsnIpAddress, CPmcAsnCounter32,
              CPmcAsnGauge32, CPmcAsnTimeTicks, CPmcAsnOpaque, CPmcAsnCounter64, CPmcAsnException,
              CPmcAsnIpPortAddress, CPmcAsnIpxAddress>();

// The made object's initialize; on failure the object is destroyed.
template <class Place>
IPmcAsnValue* CreateValue(NPmcAsnValue::EAsnType type, const Place& place, ECode* result) {
  if (!NPmcAsnValue::is_known_type(type)) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  CPmcAsnValue* value = Allocate(type, place);
  if (value == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  // The code is kept in a local because result may be null, so the decision to destroy the object
  // cannot rest on it.
  const ECode code = value->initialize();
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) {
    value->destroy();
    return nullptr;
  }
  return value;
}

// set_text, and then the value must be valid.
ECode SetValidText(IPmcAsnValue* value, const char* text) {
  const ECode code = value->set_text(text);
  if (code != NPmcResult::kSuccess) return code;
  // A successful set_text is not enough: an object identifier stores its text unchecked. "1..3" is
  // stored, then is_valid finds a dot where a digit must start the second group, and the answer is
  // kInvalidArgument.
  return value->is_valid() ? NPmcResult::kSuccess : NPmcResult::kInvalidArgument;
}

}  // namespace

IPmcAsnValue* pmc_create_asn_value(NPmcAsnValue::EAsnType type, ECode* result) {
  return CreateValue(type, std::nothrow, result);
}

IPmcAsnValue* pmc_create_asn_value_in(const CPmcObjectSlot& slot, NPmcAsnValue::EAsnType type, ECode* result) {
  // A slot that cannot take the value goes back unused.
  if (slot.size < kAsnValueRoom || !NPmcAsnValue::is_known_type(type)) {
    pmc_memory::FreeObject(slot.address);
    // When the slot is too small and the type is unknown as well, the size decides and
    // kOutOfMemory is reported.
    pmc_report(result, slot.size < kAsnValueRoom ? NPmcResult::kOutOfMemory : NPmcResult::kInvalidArgument);
    return nullptr;
  }
  return CreateValue(type, slot, result);
}

std::size_t pmc_asn_value_room() {
  return kAsnValueRoom;
}

IPmcAsnValue* pmc_create_asn_value(std::int32_t number, NPmcAsnValue::EAsnType type, ECode* result) {
  return pmc_create_filled_asn_value(type, result,
                                     [number](IPmcAsnValue* value) { return value->set_long(number); });
}

IPmcAsnValue* pmc_create_asn_value(std::uint32_t number, NPmcAsnValue::EAsnType type, ECode* result) {
  return pmc_create_filled_asn_value(type, result,
                                     [number](IPmcAsnValue* value) { return value->set_ulong(number); });
}

IPmcAsnValue* pmc_create_asn_value(const char* text, NPmcAsnValue::EAsnType type, ECode* result) {
  // Null is refused before an object is made, for identifiers too, although their own set_text
  // would take it as the empty text.
  if (text == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  return pmc_create_filled_asn_value(type, result,
                                     [text](IPmcAsnValue* value) { return SetValidText(value, text); });
}

IPmcAsnValue* pmc_create_asn_counter_64(std::uint32_t high, std::uint32_t low, ECode* result) {
  return pmc_create_filled_asn_value(NPmcAsnValue::kCounter64, result, [high, low](IPmcAsnValue* value) {
    // The halves are set one by one because set_ulong would clear the high half. High 1 and low 5
    // make 4294967301.
    value->set_high(high);
    return value->set_low(low);
  });
}

IPmcAsnObjectID* pmc_create_asn_object_id(ECode* result) {
  CPmcAsnObjectID* id = new (std::nothrow) CPmcAsnObjectID();
  pmc_report(result, id == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return id;
}

IPmcAsnObjectID* pmc_create_asn_object_id(const char* text, ECode* result) {
  // Null text is passed on deliberately unchecked: the identifier's set_text stores it as empty,
  // and is_valid accepts an empty text because its loop never runs.
  IPmcAsnValue* value = pmc_create_filled_asn_value(
      NPmcAsnValue::kObjectId, result, [text](IPmcAsnValue* made) { return SetValidText(made, text); });
  // get_object_id answers the same object seen as an identifier, not a second one, so one destroy
  // through the returned pointer releases it.
  return value == nullptr ? nullptr : value->get_object_id();
}
