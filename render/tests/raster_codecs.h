// The printer's side of the row methods, written from the format and kept
// apart from the renderer's code: a PackBits decoder and a delta-row decoder.
// Each reports malformed input instead of guessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace raster_test {

using Bytes = std::vector<std::uint8_t>;

// Decodes PackBits data; nullopt for a truncated run or literal and for the
// header 0x80, which the renderer never writes.
inline std::optional<Bytes> UnpackBits(std::span<const std::uint8_t> in) {
  Bytes out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto header = static_cast<std::int8_t>(in[i++]);
    if (header == -128) {
      return std::nullopt;
    }
    if (header >= 0) {
      const std::size_t n = static_cast<std::size_t>(header) + 1;
      if (in.size() - i < n) {
        return std::nullopt;
      }
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                 in.begin() + static_cast<std::ptrdiff_t>(i + n));
      i += n;
    } else {
      if (i >= in.size()) {
        return std::nullopt;
      }
      out.insert(out.end(), static_cast<std::size_t>(1 - header), in[i++]);
    }
  }
  return out;
}

// Decodes `rows` delta rows of `rowLength` bytes against `seed` (updated to
// the last row). nullopt when a row's length field passes the data, a command
// runs past the row or its data, or bytes are left over.
inline std::optional<Bytes> UndoDeltaRows(std::span<const std::uint8_t> in, std::size_t rowLength,
                                          std::size_t rows, Bytes& seed) {
  Bytes out;
  std::size_t i = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    if (in.size() - i < 2) {
      return std::nullopt;
    }
    const std::size_t length = in[i] | (static_cast<std::size_t>(in[i + 1]) << 8);
    i += 2;
    if (in.size() - i < length) {
      return std::nullopt;
    }
    const std::size_t end = i + length;
    std::size_t pos = 0;
    while (i < end) {
      const std::uint8_t command = in[i++];
      const std::size_t count = (command >> 5) + 1;
      std::size_t offset = command & 31;
      if (offset == 31) {
        std::uint8_t more = 0;
        do {
          if (i >= end) {
            return std::nullopt;
          }
          more = in[i++];
          offset += more;
        } while (more == 255);
      }
      pos += offset;
      if (pos + count > rowLength || end - i < count) {
        return std::nullopt;
      }
      std::copy(in.begin() + static_cast<std::ptrdiff_t>(i),
                in.begin() + static_cast<std::ptrdiff_t>(i + count),
                seed.begin() + static_cast<std::ptrdiff_t>(pos));
      i += count;
      pos += count;
    }
    out.insert(out.end(), seed.begin(), seed.end());
  }
  if (i != in.size()) {
    return std::nullopt;
  }
  return out;
}

// Deterministic bytes for fixtures (a small linear congruential generator).
inline Bytes NoiseBytes(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

// n bytes in which no byte equals its neighbour.
inline Bytes NoEqualNeighbours(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<std::uint8_t>(i % 251);
  }
  return out;
}

}  // namespace raster_test
