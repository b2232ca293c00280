// Storing a floating-point 3 x 3 matrix as the converter's 16.16 coefficients.
#pragma once

#include <cstdint>

// Writes value x 65536, truncated toward zero, of each of the nine entries
// (read) into out (written). Returns false, leaving out unspecified, when an
// entry is not finite or does not fit a signed 32-bit coefficient.
bool IccStoreFixedMatrix(const double in[9], std::int32_t out[9]);
