// Conversion records as the colour tests hold them: zeroed before use, and,
// where a test loads tables into one, released when it goes out of scope.
#pragma once

#include <cstring>

#include "color/icc_conversion.h"

namespace icc_test {

struct ZeroedConversion : ColorConversion {
  ZeroedConversion() { std::memset(static_cast<ColorConversion*>(this), 0, sizeof(ColorConversion)); }
};

struct OwnedConversion : ZeroedConversion {
  OwnedConversion() = default;
  OwnedConversion(const OwnedConversion&) = delete;
  OwnedConversion& operator=(const OwnedConversion&) = delete;
  ~OwnedConversion() { ICC_ReleaseConversion(this); }
};

}  // namespace icc_test
