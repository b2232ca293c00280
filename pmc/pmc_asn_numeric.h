// The numeric values: INTEGER, the three unsigned 32-bit types and Counter64.
#pragma once

#include <cstdint>

#include "pmc_asn_value.h"

// One signed 32-bit value; as a table index, its 32 bits as one sub-identifier.
class CPmcAsnInteger : public CPmcAsnValue {
 public:
  CPmcAsnInteger() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;
  std::int32_t get_long(NPmcResult::ECode* result) override;
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  NPmcResult::ECode set_long(std::int32_t value) override;
  NPmcResult::ECode set_text(const char* text) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;

 private:
  std::int32_t m_value = 0;
};

// One unsigned 32-bit value. Counter32 and TimeTicks hold the same and differ
// only in their type, visitor operation and interface identifier.
class CPmcAsnGauge32 : public CPmcAsnValue {
 public:
  CPmcAsnGauge32() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;
  std::uint32_t get_ulong(NPmcResult::ECode* result) override;
  // TimeTicks print as the plain count of hundredths of a second.
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  NPmcResult::ECode set_ulong(std::uint32_t value) override;
  NPmcResult::ECode set_text(const char* text) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;

 private:
  std::uint32_t m_value = 0;
};

class CPmcAsnCounter32 : public CPmcAsnGauge32 {
 public:
  CPmcAsnCounter32() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcAsnValue::EAsnType get_type() override;
  void get_interface(std::uint32_t id, void** out) override;
};

class CPmcAsnTimeTicks : public CPmcAsnGauge32 {
 public:
  CPmcAsnTimeTicks() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcAsnValue::EAsnType get_type() override;
  void get_interface(std::uint32_t id, void** out) override;
};

// Two unsigned 32-bit halves; it has no index form.
class CPmcAsnCounter64 : public CPmcAsnValue {
 public:
  CPmcAsnCounter64() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;
  // The low half; the high half is not looked at.
  std::uint32_t get_ulong(NPmcResult::ECode* result) override;
  std::uint32_t get_high(NPmcResult::ECode* result) override;
  std::uint32_t get_low(NPmcResult::ECode* result) override;
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  // Low half = value, high half 0.
  NPmcResult::ECode set_ulong(std::uint32_t value) override;
  // Only decimal digits: the first other character stops with kInvalidArgument
  // and keeps what the digits before it gave.
  NPmcResult::ECode set_text(const char* text) override;
  NPmcResult::ECode set_high(std::uint32_t value) override;
  NPmcResult::ECode set_low(std::uint32_t value) override;
  std::uint32_t get_length() override;

 private:
  std::uint32_t m_high = 0;
  std::uint32_t m_low = 0;
};
