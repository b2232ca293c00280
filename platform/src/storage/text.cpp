// UTF conversions and case folding for names.
#include "text.h"

#include "../kernel/text.h"

namespace platform::storage {

// Converts names between UTF-16 and UTF-8 and compares them without regard to case. FoldUpper is
// the single folding rule: CompareNoCase, EqualNoCase and UpperKey all go through it, so map keys
// and direct comparisons agree.
std::size_t WLen(const WCHAR* s) {
  if (s == nullptr) return 0;
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

std::string ToUtf8(WStringView text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  // The first call only measures and the second fills the buffer. Passing the length explicitly
  // converts embedded NULs too and adds no terminator to the count.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

WString FromUtf8(std::string_view text) {
  if (text.empty()) return WString();
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  // A failed conversion gives the same empty result as empty input.
  if (n <= 0) return WString();
  WString out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
  return out;
}

WCHAR FoldUpper(WCHAR c) {
  return platform::ToUpperUnit(c);
}

int CompareNoCase(WStringView a, WStringView b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const WCHAR x = FoldUpper(a[i]);
    const WCHAR y = FoldUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When the common part matches, the shorter name sorts first: "AB" against "abc" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(WStringView a, WStringView b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

WString UpperKey(WStringView name) {
  WString out(name);
  for (WCHAR& c : out) c = FoldUpper(c);
  return out;
}

WString Widen(std::string_view ascii) {
  WString out;
  out.reserve(ascii.size());
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
  // signed: 0xE9 stays 0x00E9 instead of 0xFFE9.
  for (char c : ascii) out.push_back(static_cast<WCHAR>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform::storage
