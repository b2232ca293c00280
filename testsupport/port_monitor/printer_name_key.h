// Printer and port names compare without regard to ASCII case in the fakes,
// as the spooler compares them; both fakes key their tables by this form.
#pragma once

#include <string>

namespace testsupport {

inline std::u16string PrinterNameKey(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return s;
}

}  // namespace testsupport
