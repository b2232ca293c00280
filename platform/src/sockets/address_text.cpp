// The strict address texts of inet_pton and inet_ntop: dotted quads and the
// IPv6 forms of RFC 4291 (groups, one "::", an IPv4 tail), and the shortest
// IPv6 text of RFC 5952 on the way back.
#include <cctype>
#include <cstdio>

#include "sockets.h"

namespace platform::sockets {
namespace {

// Reads one dotted quad from text up to end; null unless it fills it exactly.
std::optional<std::uint32_t> DottedQuad(const char* text, const char* end) {
  std::uint32_t address = 0;
  const char* c = text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (c == end || *c != '.') return std::nullopt;
      ++c;
    }
    const char* first = c;
    unsigned value = 0;
    while (c != end && std::isdigit(static_cast<unsigned char>(*c)) && c - first < 3) {
      value = value * 10 + static_cast<unsigned>(*c - '0');
      ++c;
    }
    // No leading zero may make a part look octal; no part above 255.
    if (c == first || value > 255 || (c - first > 1 && *first == '0')) return std::nullopt;
    address = (address << 8) | value;
  }
  if (c != end) return std::nullopt;
  return address;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint32_t> ParseDottedQuad(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text;
  while (*end != '\0') ++end;
  return DottedQuad(text, end);
}

std::optional<Ipv6Address> ParseIpv6Address(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::uint16_t groups[8] = {};
  int count = 0;
  int gap = -1;  // the group index where "::" stands
  const char* c = text;
  if (c[0] == ':') {
    if (c[1] != ':') return std::nullopt;
    gap = 0;
    c += 2;
  }
  while (*c != '\0') {
    if (count == 8) return std::nullopt;
    // A dotted tail takes the last two groups.
    const char* stop = c;
    while (*stop != '\0' && *stop != ':') ++stop;
    bool dotted = false;
    for (const char* d = c; d != stop; ++d) dotted = dotted || *d == '.';
    if (dotted) {
      if (*stop != '\0' || count > 6) return std::nullopt;
      const std::optional<std::uint32_t> tail = DottedQuad(c, stop);
      if (!tail) return std::nullopt;
      groups[count++] = static_cast<std::uint16_t>(*tail >> 16);
      groups[count++] = static_cast<std::uint16_t>(*tail & 0xFFFF);
      c = stop;
      break;
    }
    unsigned value = 0;
    int digits = 0;
    for (; c != stop; ++c) {
      const int d = HexDigit(*c);
      if (d < 0 || ++digits > 4) return std::nullopt;
      value = (value << 4) | static_cast<unsigned>(d);
    }
    if (digits == 0) return std::nullopt;
    groups[count++] = static_cast<std::uint16_t>(value);
    if (*c == '\0') break;
    ++c;  // the colon
    if (*c == ':') {
      if (gap >= 0) return std::nullopt;
      gap = count;
      ++c;
    } else if (*c == '\0') {
      return std::nullopt;  // a trailing single colon
    }
  }
  if (gap < 0 ? count != 8 : count > 7) return std::nullopt;
  Ipv6Address out{};
  const int zeros = 8 - count;
  for (int i = 0, g = 0; i < 8; ++i) {
    std::uint16_t value = 0;
    if (gap >= 0 && i >= gap && i < gap + zeros)
      value = 0;
    else
      value = groups[g++];
    out[2 * i] = static_cast<std::uint8_t>(value >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }
  return out;
}

std::string FormatIpv6Address(const Ipv6Address& address) {
  std::uint16_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<std::uint16_t>((address[2 * i] << 8) | address[2 * i + 1]);
  // The first longest run of two or more zero groups becomes "::".
  int bestAt = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLength) {
      bestAt = i;
      bestLength = j - i;
    }
    i = j;
  }
  const bool mapped = bestAt == 0 && bestLength == 5 && groups[5] == 0xFFFF;
  std::string text;
  char part[24];
  for (int i = 0; i < (mapped ? 6 : 8); ++i) {
    if (i == bestAt) {
      text += "::";
      i += bestLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    std::snprintf(part, sizeof part, "%x", groups[i]);
    text += part;
  }
  if (mapped) {
    std::snprintf(part, sizeof part, ":%u.%u.%u.%u", address[12], address[13], address[14], address[15]);
    text += part;
  }
  return text;
}

}  // namespace platform::sockets
