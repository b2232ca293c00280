// The tests' wide strings: char16_t literals read as the layer's WCHAR text.
#pragma once

#include <windows.h>

#include <string>

namespace wide_text {

using WText = std::basic_string<WCHAR>;

inline WText W(const char16_t* text) {
  return WText(reinterpret_cast<const WCHAR*>(text));
}

}  // namespace wide_text
