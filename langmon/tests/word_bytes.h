// Status values as the monitor stores them: 32-bit words in the machine's
// byte order, one after the other.
#pragma once

#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace lmtest {

inline std::vector<BYTE> Bytes(std::initializer_list<DWORD> words) {
  std::vector<BYTE> out(words.size() * 4);
  std::size_t at = 0;
  for (DWORD w : words) {
    std::memcpy(out.data() + at, &w, 4);
    at += 4;
  }
  return out;
}

}  // namespace lmtest
