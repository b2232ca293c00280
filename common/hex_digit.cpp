// Hexadecimal digits of the texts the package parses: configured keys and
// numbers of configuration files.
#include "codec.h"

INT CODEC_HexDigitValue(WCHAR ch) {
  if (ch >= TEXT('0') && ch <= TEXT('9')) return ch - TEXT('0');
  if (ch >= TEXT('a') && ch <= TEXT('f')) return ch - TEXT('a') + 10;
  if (ch >= TEXT('A') && ch <= TEXT('F')) return ch - TEXT('A') + 10;
  return -1;
}
