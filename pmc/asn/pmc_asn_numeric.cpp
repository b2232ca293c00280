// INTEGER, Gauge32, Counter32, TimeTicks and Counter64.
#include "asn/pmc_asn_numeric.h"

#include "asn/pmc_asn_number_text.h"
#include "asn/pmc_asn_object_id.h"

using NPmcResult::ECode;

namespace {

// The decimal text of value into buffer, whose assign_text answers.
ECode WriteDecimal(IPmcTextBuffer* buffer, std::uint64_t value, bool negative) {
  if (buffer == nullptr) return NPmcResult::kInvalidArgument;
  char text[NPmcNumberText::kMaxText];
  NPmcNumberText::format(value, negative, text);
  return buffer->assign_text(text);
}

// The index form of a 32-bit number is the number itself as one sub-identifier,
// with or without the implied flag.
ECode AppendNumberIndex(IPmcAsnObjectID* target, std::uint32_t bits) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  return target->append_subid(bits);
}

ECode SetNumberAsIndex(IPmcAsnObjectID* target, std::uint32_t bits) {
  if (target == nullptr) return NPmcResult::kInvalidArgument;
  return target->set_ulong(bits);
}

// Reads the first sub-identifier of source into bits (0xFFFFFFFF when it cannot
// be read) and answers the read's code.
ECode ReadNumberIndex(IPmcAsnObjectID* source, std::uint32_t& bits) {
  // bits is left untouched here, so callers must test source themselves before they store it.
  if (source == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = NPmcResult::kSuccess;
  bits = source->get_element(0, &code);
  return code;
}

}  // namespace

// ---- CPmcAsnInteger ----

ECode CPmcAsnInteger::copy_data(IPmcAsnValue* source) {
  // The value is read through the interface, not from the other object's field. A null result is
  // fine, since pmc_report accepts one.
  m_value = source->get_long(nullptr);
  return NPmcResult::kSuccess;
}

bool CPmcAsnInteger::equal_data(IPmcAsnValue* other) {
  return other->get_long(nullptr) == m_value;
}

std::int32_t CPmcAsnInteger::get_long(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return m_value;
}

ECode CPmcAsnInteger::write_text(IPmcTextBuffer* buffer) {
  const bool negative = m_value < 0;
  // The magnitude in 64 bits: the most negative value has no 32-bit negation.
  const std::int64_t wide = m_value;
  // For -2147483648 the magnitude is 2147483648, which fits in 64 bits, and the sign is passed
  // separately.
  return WriteDecimal(buffer, static_cast<std::uint64_t>(negative ? -wide : wide), negative);
}

ECode CPmcAsnInteger::set_long(std::int32_t value) {
  m_value = value;
  return NPmcResult::kSuccess;
}

ECode CPmcAsnInteger::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  // Text that does not fit wraps instead of failing: "4294967295" and "-1" both give -1, and text
  // without digits gives 0 with kSuccess.
  m_value = static_cast<std::int32_t>(NPmcNumberText::parse_wrapping(text));
  return NPmcResult::kSuccess;
}

std::uint32_t CPmcAsnInteger::get_length() {
  return 1;
}

// An identifier's take_index_into removes this many leading sub-identifiers after reading the
// value, so the answer must match what set_from_index consumes: the first one only.
std::uint32_t CPmcAsnInteger::get_index_length(std::int32_t) {
  return 1;
}

ECode CPmcAsnInteger::append_to_index(IPmcAsnObjectID* target, std::int32_t) {
  // The cast keeps the bits, so -1 is appended as 4294967295; set_from_index casts back and gets
  // -1 again.
  return AppendNumberIndex(target, static_cast<std::uint32_t>(m_value));
}

ECode CPmcAsnInteger::set_as_index(IPmcAsnObjectID* target, std::int32_t) {
  return SetNumberAsIndex(target, static_cast<std::uint32_t>(m_value));
}

ECode CPmcAsnInteger::set_from_index(IPmcAsnObjectID* source, std::int32_t, std::int32_t) {
  std::uint32_t bits = 0;
  const ECode code = ReadNumberIndex(source, bits);
  // A failed read is stored too: an identifier without a first element hands out 0xFFFFFFFF, so
  // the value becomes -1 and the code tells of the failure. Only a null source leaves the old
  // value in place.
  if (source != nullptr) m_value = static_cast<std::int32_t>(bits);
  return code;
}

// ---- CPmcAsnGauge32 ----

ECode CPmcAsnGauge32::copy_data(IPmcAsnValue* source) {
  // Counter32 and TimeTicks inherit this, so it must go through get_ulong, which they share, and
  // not assume a Gauge32 source.
  m_value = source->get_ulong(nullptr);
  return NPmcResult::kSuccess;
}

bool CPmcAsnGauge32::equal_data(IPmcAsnValue* other) {
  return other->get_ulong(nullptr) == m_value;
}

std::uint32_t CPmcAsnGauge32::get_ulong(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return m_value;
}

ECode CPmcAsnGauge32::write_text(IPmcTextBuffer* buffer) {
  return WriteDecimal(buffer, m_value, false);
}

ECode CPmcAsnGauge32::set_ulong(std::uint32_t value) {
  m_value = value;
  return NPmcResult::kSuccess;
}

ECode CPmcAsnGauge32::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  // A minus sign is accepted and wraps: "-1" is stored as 4294967295.
  m_value = NPmcNumberText::parse_wrapping(text);
  return NPmcResult::kSuccess;
}

std::uint32_t CPmcAsnGauge32::get_length() {
  return 1;
}

std::uint32_t CPmcAsnGauge32::get_index_length(std::int32_t) {
  return 1;
}

ECode CPmcAsnGauge32::append_to_index(IPmcAsnObjectID* target, std::int32_t) {
  return AppendNumberIndex(target, m_value);
}

ECode CPmcAsnGauge32::set_as_index(IPmcAsnObjectID* target, std::int32_t) {
  return SetNumberAsIndex(target, m_value);
}

ECode CPmcAsnGauge32::set_from_index(IPmcAsnObjectID* source, std::int32_t, std::int32_t) {
  std::uint32_t bits = 0;
  const ECode code = ReadNumberIndex(source, bits);
  // As with INTEGER, a failed read overwrites the value, here with 4294967295; callers must look
  // at the code before they use the number.
  if (source != nullptr) m_value = bits;
  return code;
}

// ---- CPmcAsnCounter64 ----

ECode CPmcAsnCounter64::copy_data(IPmcAsnValue* source) {
  m_high = source->get_high(nullptr);
  m_low = source->get_low(nullptr);
  return NPmcResult::kSuccess;
}

bool CPmcAsnCounter64::equal_data(IPmcAsnValue* other) {
  return other->get_high(nullptr) == m_high && other->get_low(nullptr) == m_low;
}

std::uint32_t CPmcAsnCounter64::get_ulong(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return m_low;
}

std::uint32_t CPmcAsnCounter64::get_high(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return m_high;
}

std::uint32_t CPmcAsnCounter64::get_low(ECode* result) {
  pmc_report(result, NPmcResult::kSuccess);
  return m_low;
}

ECode CPmcAsnCounter64::write_text(IPmcTextBuffer* buffer) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 print as 4294967296.
  return WriteDecimal(buffer, (static_cast<std::uint64_t>(m_high) << 32) | m_low, false);
}

ECode CPmcAsnCounter64::set_ulong(std::uint32_t value) {
  m_high = 0;
  m_low = value;
  return NPmcResult::kSuccess;
}

ECode CPmcAsnCounter64::set_text(const char* text) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  std::uint64_t value = 0;
  ECode code = NPmcResult::kSuccess;
  for (const char* p = text; *p != 0; ++p) {
    // Stricter than the 32-bit types: white space and signs are refused as well, so "-5" stops at
    // once and stores 0. Empty text never enters the loop and gives 0 with kSuccess.
    if (*p < '0' || *p > '9') {
      code = NPmcResult::kInvalidArgument;
      break;
    }
    value = value * 10u + static_cast<std::uint64_t>(*p - '0');
  }
  // Both halves are written after a stop as well: "12x" leaves 12 behind together with
  // kInvalidArgument. 4294967298 splits into high 1 and low 2.
  m_high = static_cast<std::uint32_t>(value >> 32);
  m_low = static_cast<std::uint32_t>(value);
  return code;
}

ECode CPmcAsnCounter64::set_high(std::uint32_t value) {
  // The low half stays as it was, unlike set_ulong, which replaces both; a full value therefore
  // needs set_high and set_low, in either order.
  m_high = value;
  return NPmcResult::kSuccess;
}

ECode CPmcAsnCounter64::set_low(std::uint32_t value) {
  m_low = value;
  return NPmcResult::kSuccess;
}

std::uint32_t CPmcAsnCounter64::get_length() {
  return 1;
}
