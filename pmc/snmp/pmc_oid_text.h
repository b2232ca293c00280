// Reading the sub-identifiers of an identifier's dotted text in place, from
// either end, for the encoder: no copy of the numbers is made.
#pragma once

#include <cstdint>

class CPmcOidText {
 public:
  CPmcOidText(const char* text, std::uint32_t length) : m_text(text), m_length(length) {}

  // Whether the text is empty or decimal groups that each fit in 32 bits,
  // separated by single dots; count receives the number of groups.
  bool check(std::uint32_t* count) const;
  // The group that ends at *end (exclusive); *end moves to the start of its
  // dot. Only on checked text, while groups are left.
  std::uint32_t previous(std::uint32_t* end) const;
  // The group that starts at *start; *start moves past its dot.
  std::uint32_t next(std::uint32_t* start) const;

 private:
  const char* m_text;
  std::uint32_t m_length;
};
