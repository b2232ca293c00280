// CPmcOidText.
#include "snmp/pmc_oid_text.h"

namespace {

// Checks dotted decimal text and reads its groups in place from either end. next and previous do
// no validation of their own: they stop at a dot or at the text's edge and convert whatever lies
// between, so check has to accept the text first.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool CPmcOidText::check(std::uint32_t* count) const {
  *count = 0;
  if (m_length == 0) return true;
  std::uint64_t group = 0;
  bool digits = false;
  for (std::uint32_t i = 0; i < m_length; ++i) {
    const char c = m_text[i];
    if (c == '.') {
      if (!digits) return false;
      ++*count;
      group = 0;
      digits = false;
    } else if (IsDigit(c)) {
      group = group * 10 + static_cast<std::uint32_t>(c - '0');
      // Testing after each digit keeps the 64-bit sum from wrapping: at most 4294967295 * 10 + 9
      // is formed before it is refused.
      if (group > 0xFFFFFFFFu) return false;
      digits = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  ++*count;
  return true;
}

std::uint32_t CPmcOidText::previous(std::uint32_t* end) const {
  std::uint32_t begin = *end;
  while (begin > 0 && m_text[begin - 1] != '.') --begin;
  std::uint32_t start = begin;
  // next moves only the local copy. For "1.3.6" with *end at 5, begin stops at 4, the value is 6
  // and *end becomes 3.
  const std::uint32_t value = next(&start);
  *end = begin == 0 ? 0 : begin - 1;
  return value;
}

std::uint32_t CPmcOidText::next(std::uint32_t* start) const {
  std::uint32_t value = 0;
  std::uint32_t i = *start;
  for (; i < m_length && m_text[i] != '.'; ++i)
    value = value * 10 + static_cast<std::uint32_t>(m_text[i] - '0');
  *start = i < m_length ? i + 1 : i;
  return value;
}
