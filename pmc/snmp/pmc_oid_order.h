// The numeric order of two dotted object identifier texts, sub-identifier by
// sub-identifier (1.3.6.1.9 before 1.3.6.1.10), without allocating: the
// table walk uses it to tell an agent that moves forward from one that
// repeats or goes back.
#pragma once

#include <cstdint>

// -1 when a sorts before b, 0 when they are equal, 1 when a sorts after b. A
// text that is a prefix of the other (at a dot) sorts first. Digit runs of
// any length compare by value; leading zeros do not count.
std::int32_t pmc_oid_numeric_order(const char* a, std::uint32_t a_length, const char* b,
                                   std::uint32_t b_length);
