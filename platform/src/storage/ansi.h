// The A functions of the storage layer take text in the ANSI code page; these
// convert through the layer's MultiByteToWideChar / WideCharToMultiByte.
#pragma once

#include <optional>
#include <string>

#include "text.h"

namespace platform::storage {

// Null stays null (nothing); otherwise the wide text of an ANSI string.
std::optional<WString> FromAnsi(LPCSTR text);
// Bytes of ANSI text (no terminator) for wide text.
std::string ToAnsi(WStringView text);
// Wide text of ANSI bytes of the given length.
WString FromAnsiBytes(const char* bytes, std::size_t length);

// Passes an optional wide string on as LPCWSTR (null when absent).
inline LPCWSTR Ptr(const std::optional<WString>& s) {
  return s ? s->c_str() : nullptr;
}

}  // namespace platform::storage
