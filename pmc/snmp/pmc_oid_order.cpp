// The numeric order of dotted identifier texts.
#include "snmp/pmc_oid_order.h"

namespace {

// The digits of the sub-identifier that starts at *pos, leading zeros
// skipped: *first and *count describe them; *pos moves past the dot.
void oid_order_next_arc(const char* text, std::uint32_t length, std::uint32_t* pos, std::uint32_t* first,
                        std::uint32_t* count) {
  std::uint32_t p = *pos;
  while (p < length && text[p] == '0' && p + 1 < length && text[p + 1] != '.') ++p;
  *first = p;
  while (p < length && text[p] != '.') ++p;
  *count = p - *first;
  *pos = p < length ? p + 1 : p;
}

}  // namespace

std::int32_t pmc_oid_numeric_order(const char* a, std::uint32_t a_length, const char* b,
                                   std::uint32_t b_length) {
  std::uint32_t a_pos = 0;
  std::uint32_t b_pos = 0;
  for (;;) {
    const bool a_done = a_pos >= a_length;
    const bool b_done = b_pos >= b_length;
    if (a_done || b_done) return a_done == b_done ? 0 : (a_done ? -1 : 1);
    std::uint32_t a_first = 0, a_count = 0, b_first = 0, b_count = 0;
    oid_order_next_arc(a, a_length, &a_pos, &a_first, &a_count);
    oid_order_next_arc(b, b_length, &b_pos, &b_first, &b_count);
    // A longer run of significant digits is the larger number.
    if (a_count != b_count) return a_count < b_count ? -1 : 1;
    for (std::uint32_t i = 0; i < a_count; ++i) {
      if (a[a_first + i] != b[b_first + i]) return a[a_first + i] < b[b_first + i] ? -1 : 1;
    }
  }
}
