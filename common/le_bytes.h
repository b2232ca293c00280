// Little-endian reads and writes of the fixed-layout blocks. Settings sit at any
// byte offset, so they are never read by casting a block pointer.
#pragma once

#include <windows.h>

inline WORD LE_ReadWord(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}

inline DWORD LE_ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

inline ULONGLONG LE_ReadQword(const BYTE* p) {
  return static_cast<ULONGLONG>(LE_ReadDword(p)) | (static_cast<ULONGLONG>(LE_ReadDword(p + 4)) << 32);
}

inline void LE_WriteWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

inline void LE_WriteDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Reads or writes the low `width` bytes (1 to 8) of a value.
inline ULONGLONG LE_ReadBytes(const BYTE* p, DWORD width) {
  ULONGLONG v = 0;
  for (DWORD i = 0; i < width && i < 8; ++i) v |= static_cast<ULONGLONG>(p[i]) << (8 * i);
  return v;
}

inline void LE_WriteBytes(BYTE* p, ULONGLONG v, DWORD width) {
  for (DWORD i = 0; i < width && i < 8; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
