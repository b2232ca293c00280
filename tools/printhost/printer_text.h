// Text that comes from a printer (its identifier, its panel's words, its PJL
// answers) shown to the user: one line of printable characters, whatever the
// printer sent.
#pragma once

#include <cstddef>
#include <string>

namespace printhost {

// The longest printer text shown, in characters before the cut mark.
inline constexpr std::size_t kPrinterTextMax = 160;

// `text` as one line: line breaks and tabs become single spaces, every other
// control byte (NUL, ESC, DEL, the C1 range) and every byte outside printable
// ASCII is written as \xNN, and a text longer than `max` is cut there with
// "..." after it. Nothing the printer sends can move the cursor, change the
// terminal's state or end the line.
std::string PrinterText(const std::string& text, std::size_t max = kPrinterTextMax);

}  // namespace printhost
