// Text helpers of the storage half of the layer: wide (UTF-16) names as the
// Win32 functions take them, UTF-8 names as Linux stores them, and the
// case-insensitive comparison that Windows applies to file, key and profile names.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::storage {

using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;

// Length of a NUL-terminated wide string (0 for null).
std::size_t WLen(const WCHAR* s);

// UTF-16 to UTF-8 and back (Linux file names), through the layer's code pages.
std::string ToUtf8(WStringView text);
WString FromUtf8(std::string_view text);

// Upper case of one code unit by the rules Windows uses for names.
WCHAR FoldUpper(WCHAR c);
// Names equal when compared without regard to case.
bool EqualNoCase(WStringView a, WStringView b);
// Three-way comparison without regard to case (the registry's enumeration
// and lookup order).
int CompareNoCase(WStringView a, WStringView b);
// The name in upper case, as a key for maps.
WString UpperKey(WStringView name);

// Plain ASCII text as a wide string (test controls and fixed names).
WString Widen(std::string_view ascii);

}  // namespace platform::storage
