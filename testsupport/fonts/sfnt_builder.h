// A small sfnt builder for font tests and seeds: reads a TrueType file into
// its tables, changes them, and writes a file or a "ttcf" collection back.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace sfnt {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
inline std::uint16_t Be16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
inline std::uint32_t Tag(const char (&t)[5]) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint8_t(t[3]);
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A font as its version and tables, in tag order.
struct Font {
  std::uint32_t version = 0x00010000;
  std::map<std::uint32_t, Bytes> tables;
  // The checksums the file's directory holds (from Parse).
  std::map<std::uint32_t, std::uint32_t> storedChecksums;
};

// The font whose offset table starts at `at` of a file.
inline Font Parse(const Bytes& file, std::size_t at = 0) {
  Font font;
  font.version = Be32(file, at);
  const std::size_t count = Be16(file, at + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t r = at + 12 + 16 * i;
    const std::uint32_t offset = Be32(file, r + 8);
    const std::uint32_t length = Be32(file, r + 12);
    font.tables[Be32(file, r)] = Bytes(file.begin() + offset, file.begin() + offset + length);
    font.storedChecksums[Be32(file, r)] = Be32(file, r + 4);
  }
  return font;
}

namespace detail {
inline void WriteDirectory(Bytes& out, std::size_t at, const Font& font, std::size_t* dataAt) {
  const std::uint16_t n = static_cast<std::uint16_t>(font.tables.size());
  std::uint16_t power = 1, selector = 0;
  while (power * 2 <= n) {
    power = static_cast<std::uint16_t>(power * 2);
    ++selector;
  }
  Put32(out, at, font.version);
  Put16(out, at + 4, n);
  Put16(out, at + 6, static_cast<std::uint16_t>(16 * power));
  Put16(out, at + 8, selector);
  Put16(out, at + 10, static_cast<std::uint16_t>(16 * n - 16 * power));
  std::size_t r = at + 12;
  for (const auto& [tag, data] : font.tables) {
    while (out.size() % 4) out.push_back(0);
    const std::size_t offset = out.size();
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, r, tag);
    Put32(out, r + 8, static_cast<std::uint32_t>(offset));
    Put32(out, r + 12, static_cast<std::uint32_t>(data.size()));
    r += 16;
  }
  while (out.size() % 4) out.push_back(0);
  if (dataAt != nullptr) *dataAt = out.size();
}
}  // namespace detail

// A single font file.
inline Bytes Build(const Font& font) {
  Bytes out(12 + 16 * font.tables.size(), 0);
  detail::WriteDirectory(out, 0, font, nullptr);
  return out;
}

// A "ttcf" collection of the fonts in order.
inline Bytes BuildCollection(const std::vector<Font>& fonts) {
  Bytes out(12 + 4 * fonts.size(), 0);
  Put32(out, 0, 0x74746366);
  Put32(out, 4, 0x00010000);
  Put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    while (out.size() % 4) out.push_back(0);
    const std::size_t at = out.size();
    Put32(out, 12 + 4 * f, static_cast<std::uint32_t>(at));
    out.resize(at + 12 + 16 * fonts[f].tables.size(), 0);
    detail::WriteDirectory(out, at, fonts[f], nullptr);
  }
  return out;
}

// A name table with one Windows full-name record (name 4, UTF-16 big-endian).
inline Bytes FullNameTable(const std::u16string& name) {
  Bytes t(6 + 12, 0);
  Put16(t, 2, 1);
  Put16(t, 4, 18);
  Put16(t, 6, 3);
  Put16(t, 8, 1);
  Put16(t, 10, 0x409);
  Put16(t, 12, 4);
  Put16(t, 14, static_cast<std::uint16_t>(2 * name.size()));
  Put16(t, 16, 0);
  for (char16_t c : name) {
    t.push_back(static_cast<std::uint8_t>(c >> 8));
    t.push_back(static_cast<std::uint8_t>(c));
  }
  return t;
}

}  // namespace sfnt
