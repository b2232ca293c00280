// Bounded ANSI text of the status library.
#include "psw_text.h"

#include <windows.h>

#include <cstring>

namespace psw_text {

std::size_t BoundedLength(const char* text, std::size_t limit) {
  if (text == nullptr) return 0;
  const void* end = std::memchr(text, '\0', limit);
  return end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - text);
}

void CopyCutBytes(char* field, std::size_t size, const char* text, std::size_t length) {
  if (field == nullptr || size == 0) return;
  if (text == nullptr) length = 0;
  if (length > size - 1) {
    // Walk the characters that fit: a lead byte whose trail byte would fall
    // outside the field is left out with it.
    std::size_t kept = 0;
    while (kept < size - 1) {
      const bool lead = IsDBCSLeadByte(static_cast<BYTE>(text[kept])) != FALSE;
      if (lead && kept + 1 >= size - 1) break;
      kept += lead ? 2 : 1;
    }
    length = kept;
  }
  if (length > 0) std::memcpy(field, text, length);
  field[length] = '\0';
}

void CopyCut(char* field, std::size_t size, const char* text) {
  if (field == nullptr || size == 0) return;
  // One byte past the field is enough to know whether the text must be cut.
  CopyCutBytes(field, size, text, BoundedLength(text, size));
}

bool StartsWith(const char* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr) return false;
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsUnderOrEqual(const char* text, const char* prefix) {
  if (!StartsWith(text, prefix)) return false;
  const char next = text[std::strlen(prefix)];
  return next == '\0' || next == '.';
}

}  // namespace psw_text
