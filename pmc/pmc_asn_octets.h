// OCTET STRING and Opaque: values kept as a string of bytes. The address values
// build on the same storage.
#pragma once

#include <cstdint>

#include "pmc_asn_value.h"
#include "pmc_buffers.h"

class CPmcAsnOctetString : public CPmcAsnValue {
 public:
  CPmcAsnOctetString() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  // Empties the string; the storage is kept.
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;
  // The text form of a string is its bytes as they are.
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  // Null for a string that never held storage.
  const std::uint8_t* get_bytes(std::uint32_t* length, NPmcResult::ECode* result) override;
  // A null text empties the string.
  NPmcResult::ECode set_text(const char* text) override;
  // Null bytes empty the string whatever the length.
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  std::uint32_t get_element(std::uint32_t index, NPmcResult::ECode* result) override;
  // The byte count (unless implied), then one sub-identifier per byte.
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;

 protected:
  CPmcByteBuffer m_bytes;
};

// The same bytes under their own type; an Opaque is never equal to an OCTET
// STRING and still visits as one.
class CPmcAsnOpaque : public CPmcAsnOctetString {
 public:
  CPmcAsnOpaque() = default;

  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcAsnValue::EAsnType get_type() override;
  void get_interface(std::uint32_t id, void** out) override;
};
