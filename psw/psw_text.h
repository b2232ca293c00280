// Bounded ANSI text of the status library: every text it keeps lives in a
// fixed field, and every text from a caller or a printer is measured before
// it is copied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psw_text {

// The length of text (read) when it is below limit, else limit: never reads
// more than limit bytes.
std::size_t BoundedLength(const char* text, std::size_t limit);

// Copies text (read; null gives empty) into field (written) of size bytes,
// cut to size - 1 bytes without splitting a double-byte character of the
// ANSI code page, and always terminated.
void CopyCut(char* field, std::size_t size, const char* text);
// The same for length bytes of text, which need not be terminated.
void CopyCutBytes(char* field, std::size_t size, const char* text, std::size_t length);

// Whether text (read) begins with prefix (read), compared over the prefix's
// length.
bool StartsWith(const char* text, const char* prefix);

// Whether text begins with prefix and either ends there or continues with ".":
// the prefix names the identifier itself or one of its ancestors.
bool IsUnderOrEqual(const char* text, const char* prefix);

}  // namespace psw_text
