// The value model of kestpmc: every value an SNMP variable binding carries is an
// IPmcAsnValue. The printer status library calls these operations across the
// library boundary, so their order never changes.
#pragma once

#include <cstdint>

#include "base/pmc_buffers.h"
#include "base/pmc_memory.h"
#include "base/pmc_result.h"

namespace NPmcAsnValue {

// The value types; where a type has a BER tag, the number is that tag.
enum EAsnType : std::uint32_t {
  kInteger = 2,
  kOctetString = 4,
  kNull = 5,
  kObjectId = 6,
  kIpAddress = 0x40,
  kCounter32 = 0x41,
  kGauge32 = 0x42,
  kTimeTicks = 0x43,
  kOpaque = 0x44,
  kCounter64 = 0x46,
  kNoSuchObject = 0x80,
  kNoSuchInstance = 0x81,
  kEndOfMibView = 0x82,
  kIpPortAddress = 0xFF02,
  kIpxAddress = 0xFF03,
};

// Whether number is one of the types above.
bool is_known_type(std::uint32_t number);

}  // namespace NPmcAsnValue

// The identifiers get_interface answers. Each hands out another view of the same
// object, never a new one.
namespace NPmcAsnInterface {
inline constexpr std::uint32_t kValue = 0xFF00;              // IPmcAsnValue
inline constexpr std::uint32_t kValueBase = 0xF000FF00;      // CPmcAsnValue
inline constexpr std::uint32_t kInteger = 0xF0000002;        // CPmcAsnInteger
inline constexpr std::uint32_t kOctetString = 0xF0000004;    // CPmcAsnOctetString
inline constexpr std::uint32_t kNull = 0xF0000005;           // CPmcAsnNull
inline constexpr std::uint32_t kObjectIdShort = 6;           // IPmcAsnObjectID
inline constexpr std::uint32_t kObjectId = 0xF0000006;       // IPmcAsnObjectID
// Inside kestpmc only: the identifier's class, for the codec's numbers.
inline constexpr std::uint32_t kObjectIdClass = 0xF0010006;  // CPmcAsnObjectID
inline constexpr std::uint32_t kIpAddress = 0xF0000040;      // CPmcAsnIpAddress
inline constexpr std::uint32_t kCounter32 = 0xF0000041;      // CPmcAsnCounter32
inline constexpr std::uint32_t kGauge32 = 0xF0000042;        // CPmcAsnGauge32
inline constexpr std::uint32_t kTimeTicks = 0xF0000043;      // CPmcAsnTimeTicks
inline constexpr std::uint32_t kOpaque = 0xF0000044;         // CPmcAsnOpaque
inline constexpr std::uint32_t kCounter64 = 0xF0000046;      // CPmcAsnCounter64
inline constexpr std::uint32_t kException = 0xF000FF01;      // CPmcAsnException
inline constexpr std::uint32_t kIpPortAddress = 0xF000FF02;  // CPmcAsnIpPortAddress
inline constexpr std::uint32_t kIpxAddress = 0xF000FF03;     // CPmcAsnIpxAddress
}  // namespace NPmcAsnInterface

class IPmcAsnObjectID;
class IPmcAsnVisitor;

// One value. Every ECode out-parameter may be null. Values are released only
// through destroy: the library has its own heap.
class IPmcAsnValue {
 public:
  virtual NPmcResult::ECode accept(IPmcAsnVisitor* visitor) = 0;
  virtual void destroy() = 0;
  virtual IPmcAsnValue* clone(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode copy_from(IPmcAsnValue* source) = 0;
  virtual void clear() = 0;
  virtual NPmcAsnValue::EAsnType get_type() = 0;
  virtual bool equals(IPmcAsnValue* other) = 0;
  virtual IPmcAsnObjectID* get_object_id() = 0;
  virtual void get_interface(std::uint32_t id, void** out) = 0;
  virtual bool is_valid() = 0;
  virtual std::int32_t get_long(NPmcResult::ECode* result) = 0;
  virtual std::uint32_t get_ulong(NPmcResult::ECode* result) = 0;
  // A new buffer owned by the caller, also when the code is not kSuccess.
  virtual IPmcTextBuffer* get_text(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode write_text(IPmcTextBuffer* buffer) = 0;
  // Points into the value until its next change.
  virtual const std::uint8_t* get_bytes(std::uint32_t* length, NPmcResult::ECode* result) = 0;
  virtual IPmcTextBuffer* get_byte_buffer(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode write_bytes(IPmcTextBuffer* buffer) = 0;
  virtual std::uint16_t get_port(NPmcResult::ECode* result) = 0;
  virtual std::uint32_t get_high(NPmcResult::ECode* result) = 0;
  virtual std::uint32_t get_low(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode set_long(std::int32_t value) = 0;
  virtual NPmcResult::ECode set_ulong(std::uint32_t value) = 0;
  virtual NPmcResult::ECode set_text(const char* text) = 0;
  virtual NPmcResult::ECode set_text_buffer(IPmcTextBuffer* buffer) = 0;
  virtual NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) = 0;
  virtual NPmcResult::ECode set_byte_buffer(IPmcTextBuffer* buffer) = 0;
  virtual NPmcResult::ECode set_port(std::uint16_t port) = 0;
  virtual NPmcResult::ECode set_high(std::uint32_t value) = 0;
  virtual NPmcResult::ECode set_low(std::uint32_t value) = 0;
  // Elements: 1 for a number, the bytes of a string, the sub-identifiers of an
  // object identifier.
  virtual std::uint32_t get_length() = 0;
  // Sub-identifiers the value takes as a table index; implied 1 leaves out the
  // leading length.
  virtual std::uint32_t get_index_length(std::int32_t implied) = 0;
  virtual std::uint32_t get_element(std::uint32_t index, NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) = 0;
  virtual NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) = 0;
  // Reads the index form from the start of source, which does not change; count
  // -1 takes every element there is.
  virtual NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                           std::int32_t count) = 0;

 protected:
  ~IPmcAsnValue() = default;
};

// What accept calls: one operation per kind of value. An Opaque value goes to
// visit_octet_string; a visitor that must tell them apart asks get_type.
class IPmcAsnVisitor {
 public:
  virtual NPmcResult::ECode visit_object_id(IPmcAsnObjectID* value) = 0;
  virtual NPmcResult::ECode visit_octet_string(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_integer(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_null(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_counter32(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_gauge32(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_time_ticks(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_counter64(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_ip_address(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_ip_port_address(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_ipx_address(IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode visit_exception(IPmcAsnValue* value) = 0;

 protected:
  ~IPmcAsnVisitor() = default;
};

// The base of every value class: the answers of a class that does not offer an
// operation (kNotImplemented with -1, 0xFFFFFFFF, 0xFFFF or null), and the text
// and byte-buffer operations built on write_text, get_bytes, set_text and
// set_bytes. Values live on kestpmc's heap, alone or beside the other parts
// of a variable binding.
class CPmcAsnValue : public virtual IPmcAsnValue, public CPmcHeapObject {
 public:
  virtual ~CPmcAsnValue() = default;
  // Sets up the content of a new object; run by the factories and clone.
  virtual NPmcResult::ECode initialize();

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  void destroy() override;
  IPmcAsnObjectID* get_object_id() override;
  void get_interface(std::uint32_t id, void** out) override;
  bool is_valid() override;
  std::int32_t get_long(NPmcResult::ECode* result) override;
  std::uint32_t get_ulong(NPmcResult::ECode* result) override;
  IPmcTextBuffer* get_text(NPmcResult::ECode* result) override;
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  const std::uint8_t* get_bytes(std::uint32_t* length, NPmcResult::ECode* result) override;
  IPmcTextBuffer* get_byte_buffer(NPmcResult::ECode* result) override;
  NPmcResult::ECode write_bytes(IPmcTextBuffer* buffer) override;
  std::uint16_t get_port(NPmcResult::ECode* result) override;
  std::uint32_t get_high(NPmcResult::ECode* result) override;
  std::uint32_t get_low(NPmcResult::ECode* result) override;
  NPmcResult::ECode set_long(std::int32_t value) override;
  NPmcResult::ECode set_ulong(std::uint32_t value) override;
  NPmcResult::ECode set_text(const char* text) override;
  NPmcResult::ECode set_text_buffer(IPmcTextBuffer* buffer) override;
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  NPmcResult::ECode set_byte_buffer(IPmcTextBuffer* buffer) override;
  NPmcResult::ECode set_port(std::uint16_t port) override;
  NPmcResult::ECode set_high(std::uint32_t value) override;
  NPmcResult::ECode set_low(std::uint32_t value) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  std::uint32_t get_element(std::uint32_t index, NPmcResult::ECode* result) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;

 protected:
  CPmcAsnValue() = default;

  // Finishes a clone: runs the fresh object's initialize, then copies this value
  // into it. A fresh null means the allocation failed. On failure the fresh
  // object is destroyed and null returned.
  IPmcAsnValue* finish_clone(CPmcAsnValue* fresh, NPmcResult::ECode* result);
  // Whether other is non-null and of this value's type: the first check of
  // copy_from and equals.
  bool same_type(IPmcAsnValue* other);
  // set_as_index of the values whose index form has several sub-identifiers:
  // the target is emptied, then the form appended.
  NPmcResult::ECode replace_with_index(IPmcAsnObjectID* target, std::int32_t implied);

  // The data operations of a class without data (CPmcAsnValueClass calls
  // them): nothing to copy, compare or clear.
  NPmcResult::ECode copy_data(IPmcAsnValue*) { return NPmcResult::kSuccess; }
  bool equal_data(IPmcAsnValue*) { return true; }
  void clear_data() {}
};

// Reports code through an out-parameter that may be null.
inline void pmc_report(NPmcResult::ECode* result, NPmcResult::ECode code) {
  if (result != nullptr) *result = code;
}
