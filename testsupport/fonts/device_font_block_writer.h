// Lays out a device-font attribute block from named fields: the fixed part,
// then the names, the metrics block, the direct width table, the kerning
// table, the font identifier text and the extended width tables, with every
// offset computed (from block byte 6). The model database compiler writes the
// `font` records of its sources with it; tests and fuzz seeds start from it
// and then bend single bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace font_block {

struct KernPair {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  std::int16_t amount = 0;
};

struct WidthRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::uint16_t width = 0;
};

struct WidthArray {
  std::uint16_t first = 0;
  std::vector<std::uint16_t> widths;  // for first, first + 1, ...
};

struct WidthPair {
  std::uint16_t code = 0;
  std::uint16_t width = 0;
};

struct Spec {
  std::uint16_t aspectX = 600;
  std::uint16_t aspectY = 600;
  std::int16_t ascender = 750;
  std::int16_t descenderBase = 0;
  std::int16_t lineGapBase = 0;
  std::uint8_t italic = 0;
  std::uint8_t underscored = 0;
  std::uint8_t struckOut = 0;
  std::uint16_t weight = 400;
  std::uint8_t charset = 0;
  std::uint8_t pitchFamily = 0x21;  // family nibble, then 0 fixed / else variable
  std::uint16_t averageWidth = 0;
  std::uint16_t maximumWidth = 600;
  std::uint8_t firstCode = 32;
  std::uint8_t lastCode = 126;
  std::uint8_t defaultChar = 0;  // relative to firstCode
  std::uint8_t breakChar = 0;
  std::string faceName = "F1";     // ANSI bytes
  std::string familyName = "F1";
  std::map<std::uint32_t, std::int16_t> metrics;  // offset in the 52-byte block -> value
  std::vector<std::uint16_t> directWidths;        // empty: no direct table
  std::vector<KernPair> kerning;                  // empty: no kerning table
  std::string fontId;                             // empty: no identifier
  bool extended = false;                          // write the extended tables
  std::vector<WidthRange> ranges;
  std::vector<WidthArray> arrays;
  std::vector<WidthPair> pairs;
};

// Offsets of the parts as written, from block byte 6.
struct Layout {
  std::uint32_t names = 0;
  std::uint32_t metrics = 0;
  std::uint32_t direct = 0;
  std::uint32_t kerning = 0;
  std::uint32_t fontId = 0;
  std::uint32_t extended = 0;
};

inline void Put16(std::vector<std::uint8_t>* b, std::size_t at, std::uint32_t v) {
  (*b)[at] = static_cast<std::uint8_t>(v);
  (*b)[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>* b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

inline void Append16(std::vector<std::uint8_t>* b, std::uint32_t v) {
  b->push_back(static_cast<std::uint8_t>(v));
  b->push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::vector<std::uint8_t> Write(const Spec& s, Layout* layout = nullptr) {
  constexpr std::size_t kBase = 6;
  std::vector<std::uint8_t> b(85, 0);
  Put16(&b, 10, s.aspectY);
  Put16(&b, 12, s.aspectX);
  Put16(&b, 14, static_cast<std::uint16_t>(s.ascender));
  Put16(&b, 16, static_cast<std::uint16_t>(s.descenderBase));
  Put16(&b, 18, static_cast<std::uint16_t>(s.lineGapBase));
  b[20] = s.italic;
  b[21] = s.underscored;
  b[22] = s.struckOut;
  Put16(&b, 23, s.weight);
  b[25] = s.charset;
  b[30] = s.pitchFamily;
  Put16(&b, 31, s.averageWidth);
  Put16(&b, 33, s.maximumWidth);
  b[35] = s.firstCode;
  b[36] = s.lastCode;
  b[37] = s.defaultChar;
  b[38] = s.breakChar;
  Layout l;
  auto here = [&] { return static_cast<std::uint32_t>(b.size() - kBase); };

  l.names = here();
  b.insert(b.end(), s.faceName.begin(), s.faceName.end());
  b.push_back(0);
  b.insert(b.end(), s.familyName.begin(), s.familyName.end());
  b.push_back(0);
  Put32(&b, 45, l.names);

  l.metrics = here();
  const std::size_t metricsAt = b.size();
  b.resize(b.size() + 52, 0);
  for (const auto& [offset, value] : s.metrics) {
    if (offset + 2 <= 52) Put16(&b, metricsAt + offset, static_cast<std::uint16_t>(value));
  }
  Put32(&b, 59, l.metrics);

  if (!s.directWidths.empty()) {
    l.direct = here();
    for (std::uint16_t w : s.directWidths) Append16(&b, w);
    Put32(&b, 63, l.direct);
  }
  if (!s.kerning.empty()) {
    l.kerning = here();
    Append16(&b, static_cast<std::uint32_t>(s.kerning.size()));
    for (const KernPair& k : s.kerning) {
      b.push_back(k.first);
      b.push_back(k.second);
      Append16(&b, static_cast<std::uint16_t>(k.amount));
    }
    Put32(&b, 71, l.kerning);
  }
  if (!s.fontId.empty()) {
    l.fontId = here();
    b.insert(b.end(), s.fontId.begin(), s.fontId.end());
    b.push_back(0);
    Put32(&b, 79, l.fontId);
  }
  if (s.extended) {
    l.extended = here();
    const std::size_t header = b.size();
    b.resize(b.size() + 16, 0);
    if (!s.ranges.empty()) {
      Put16(&b, header + 6, here());
      Append16(&b, static_cast<std::uint32_t>(s.ranges.size()));
      for (const WidthRange& r : s.ranges) {
        Append16(&b, r.first);
        Append16(&b, r.last);
        Append16(&b, r.width);
      }
    }
    if (!s.arrays.empty()) {
      const std::uint32_t table = here();
      Put16(&b, header + 10, table);
      b.resize(b.size() + 4, 0);
      Append16(&b, static_cast<std::uint32_t>(s.arrays.size()));
      const std::size_t entries = b.size();
      b.resize(b.size() + 8 * s.arrays.size(), 0);
      for (std::size_t i = 0; i < s.arrays.size(); ++i) {
        const WidthArray& a = s.arrays[i];
        const std::size_t last = a.first + (a.widths.empty() ? 0 : a.widths.size() - 1);
        Put16(&b, entries + 8 * i, a.first);
        Put16(&b, entries + 8 * i + 2, static_cast<std::uint32_t>(last));
        Put32(&b, entries + 8 * i + 4, here());
        for (std::uint16_t w : a.widths) Append16(&b, w);
      }
    }
    if (!s.pairs.empty()) {
      Put16(&b, header + 14, here());
      Append16(&b, static_cast<std::uint32_t>(s.pairs.size()));
      for (const WidthPair& p : s.pairs) {
        Append16(&b, p.code);
        Append16(&b, p.width);
      }
    }
    Put16(&b, 83, l.extended);
  }
  if (layout != nullptr) *layout = l;
  return b;
}

}  // namespace font_block
