// The numeric values: INTEGER, the three unsigned 32-bit types and Counter64.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_value_class.h"

// One signed 32-bit value; as a table index, its 32 bits as one sub-identifier.
class CPmcAsnInteger final
    : public CPmcAsnValueClass<CPmcAsnInteger, CPmcAsnValue, NPmcAsnValue::kInteger,
                               NPmcAsnInterface::kInteger, &IPmcAsnVisitor::visit_integer> {
 public:
  CPmcAsnInteger() = default;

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

 protected:
  friend CPmcAsnValueClass;
  // Through the source's get_long.
  NPmcResult::ECode copy_data(IPmcAsnValue* source);
  bool equal_data(IPmcAsnValue* other);
  void clear_data() { m_value = 0; }

 private:
  std::int32_t m_value = 0;
};

// One unsigned 32-bit value. Counter32 and TimeTicks hold the same and differ
// only in their type, visitor operation and interface identifier.
class CPmcAsnGauge32 : public CPmcAsnValueClass<CPmcAsnGauge32, CPmcAsnValue, NPmcAsnValue::kGauge32,
                                                NPmcAsnInterface::kGauge32, &IPmcAsnVisitor::visit_gauge32> {
 public:
  CPmcAsnGauge32() = default;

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

 protected:
  friend CPmcAsnValueClass;
  // Through the source's get_ulong; since the types must be equal, a Counter32
  // is never equal to a Gauge32 holding the same number.
  NPmcResult::ECode copy_data(IPmcAsnValue* source);
  bool equal_data(IPmcAsnValue* other);
  void clear_data() { m_value = 0; }

 private:
  std::uint32_t m_value = 0;
};

class CPmcAsnCounter32 final
    : public CPmcAsnValueClass<CPmcAsnCounter32, CPmcAsnGauge32, NPmcAsnValue::kCounter32,
                               NPmcAsnInterface::kCounter32, &IPmcAsnVisitor::visit_counter32> {
 public:
  CPmcAsnCounter32() = default;
};

class CPmcAsnTimeTicks final
    : public CPmcAsnValueClass<CPmcAsnTimeTicks, CPmcAsnGauge32, NPmcAsnValue::kTimeTicks,
                               NPmcAsnInterface::kTimeTicks, &IPmcAsnVisitor::visit_time_ticks> {
 public:
  CPmcAsnTimeTicks() = default;
};

// Two unsigned 32-bit halves; it has no index form.
class CPmcAsnCounter64 final
    : public CPmcAsnValueClass<CPmcAsnCounter64, CPmcAsnValue, NPmcAsnValue::kCounter64,
                               NPmcAsnInterface::kCounter64, &IPmcAsnVisitor::visit_counter64> {
 public:
  CPmcAsnCounter64() = default;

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

 protected:
  friend CPmcAsnValueClass;
  // Through the source's get_high and get_low.
  NPmcResult::ECode copy_data(IPmcAsnValue* source);
  bool equal_data(IPmcAsnValue* other);
  void clear_data() {
    m_high = 0;
    m_low = 0;
  }

 private:
  std::uint32_t m_high = 0;
  std::uint32_t m_low = 0;
};
