// Printer text made safe to show on one line.
#include "printer_text.h"

namespace printhost {

std::string PrinterText(const std::string& text, std::size_t max) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  std::size_t shown = 0;  // characters as the user sees them
  bool space = false;     // the last character written was a space from a break
  for (const char raw : text) {
    const auto c = static_cast<unsigned char>(raw);
    if (c == '\r' || c == '\n' || c == '\t') {
      if (space || line.empty()) continue;
      if (shown + 1 > max) return line + "...";
      line += ' ';
      ++shown;
      space = true;
      continue;
    }
    space = false;
    if (c >= 0x20 && c < 0x7F) {
      if (shown + 1 > max) return line + "...";
      line += static_cast<char>(c);
      ++shown;
      continue;
    }
    if (shown + 4 > max) return line + "...";
    line += "\\x";
    line += kHex[c >> 4];
    line += kHex[c & 0xF];
    shown += 4;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace printhost
