// What the seed writers of the GDI fuzzers share: little-endian fields, a
// BITMAPINFOHEADER after a leading mode byte, and writing one seed file.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dib_seeds {

inline void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void Put16(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}

inline std::vector<BYTE> InfoHeader(BYTE mode, LONG w, LONG h, WORD bits, DWORD compression, DWORD colours) {
  std::vector<BYTE> out{mode};
  Put32(out, 40);
  Put32(out, static_cast<DWORD>(w));
  Put32(out, static_cast<DWORD>(h));
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, compression);
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  Put32(out, colours);
  Put32(out, 0);
  return out;
}

inline bool Write(const std::string& folder, const char* name, const std::vector<BYTE>& bytes) {
  FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace dib_seeds
