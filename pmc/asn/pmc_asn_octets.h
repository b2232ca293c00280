// OCTET STRING and Opaque: values kept as a string of bytes. The address values
// build on the same storage.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_value_class.h"
#include "base/pmc_buffers.h"

class CPmcAsnOctetString
    : public CPmcAsnValueClass<CPmcAsnOctetString, CPmcAsnValue, NPmcAsnValue::kOctetString,
                               NPmcAsnInterface::kOctetString, &IPmcAsnVisitor::visit_octet_string> {
 public:
  CPmcAsnOctetString() = default;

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
  friend CPmcAsnValueClass;
  // The source's bytes (through its OCTET STRING part) replace these;
  // kOutOfMemory, keeping the old bytes, when the storage cannot grow.
  NPmcResult::ECode copy_data(IPmcAsnValue* source);
  // Same length and the same bytes.
  bool equal_data(IPmcAsnValue* other);
  // Empties the string; the storage is kept.
  void clear_data() { m_bytes.clear(); }

  CPmcByteBuffer m_bytes;
};

// The same bytes under their own type; an Opaque is never equal to an OCTET
// STRING and still visits as one.
class CPmcAsnOpaque final
    : public CPmcAsnValueClass<CPmcAsnOpaque, CPmcAsnOctetString, NPmcAsnValue::kOpaque,
                               NPmcAsnInterface::kOpaque, &IPmcAsnVisitor::visit_octet_string> {
 public:
  CPmcAsnOpaque() = default;
};
