// CPmcOidNumbers.
#include "asn/pmc_asn_oid_numbers.h"

#include "base/pmc_memory.h"
#include "snmp/pmc_oid_text.h"

// Turns dotted identifier text into 32-bit numbers in one reusable array, which starts inline and
// moves to a pmc_memory block once more room is needed.
CPmcOidNumbers::~CPmcOidNumbers() {
  if (m_values != m_inline) pmc_memory::Free(m_values);
}

bool CPmcOidNumbers::reserve(std::uint32_t count) {
  if (count <= m_capacity) return true;
  // 0x3FFFFFFF * 4 is 0xFFFFFFFC, the largest such byte count that fits a 32-bit size_t.
  if (count > 0x3FFFFFFFu) return false;
  auto* block = static_cast<std::uint32_t*>(pmc_memory::Allocate(static_cast<std::size_t>(count) * 4));
  if (block == nullptr) return false;
  // The old numbers are not carried over, so they must be written again after growth.
  if (m_values != m_inline) pmc_memory::Free(m_values);
  m_values = block;
  m_capacity = count;
  return true;
}

bool CPmcOidNumbers::fill(const char* text, std::uint32_t length) {
  m_state = kUnknown;
  const CPmcOidText arcs(text, length);
  std::uint32_t count = 0;
  if (!arcs.check(&count)) {
    m_count = 0;
    // Refused text also returns true, so a caller has to ask valid() too.
    m_state = kRefused;
    return true;
  }
  if (!reserve(count)) return false;
  std::uint32_t position = 0;
  for (std::uint32_t i = 0; i < count; ++i) m_values[i] = arcs.next(&position);
  m_count = count;
  m_state = kValid;
  return true;
}

std::uint32_t* CPmcOidNumbers::room(std::uint32_t most) {
  m_state = kUnknown;
  return reserve(most) ? m_values : nullptr;
}
