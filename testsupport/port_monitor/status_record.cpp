// The "STS:" record builder and its separate decoder.
#include "status_record.h"

namespace testsupport {
namespace {

// Packs status fields into 60 big-endian bytes, encodes them as Base64 and places them in a device
// identifier, then reads them back by a separate path. The builder goes through the Put helpers
// and Base64, the decoder through Sextet and the Get helpers. Each side spells out the byte
// offsets itself, so a layout change has to be made in both. Offsets 32 to 35, 38 to 47 and 59
// belong to no field: the builder leaves them zero and the decoder ignores them.
void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v >> 8);
  out[at + 1] = static_cast<char>(v);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, static_cast<std::uint16_t>(v >> 16));
  Put16(out, at + 2, static_cast<std::uint16_t>(v));
}

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Encodes whole groups of three and writes no padding, so the input length must be a multiple of
  // three; 60 bytes give 20 groups, or 80 characters.
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Going through uint8_t keeps bytes of 0x80 and above from being sign-extended into the
    // neighbouring bits.
    const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out.push_back(kAlphabet[(v >> k) & 63]);
  }
  return out;
}

// The decoder's own reading of one Base64 character; -1 outside the alphabet.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::uint16_t Get16(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t Get32(const std::uint8_t* b, std::size_t at) {
  return (static_cast<std::uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}

}  // namespace

// Defaulted, so it compares every member, arrays element by element, and a newly added field is
// included by itself.
bool StatusRecordFields::operator==(const StatusRecordFields&) const = default;

std::string StatusRecordBytes(const StatusRecordFields& f) {
  std::string out(60, '\0');
  Put32(out, 0, f.statusCode);
  Put16(out, 4, f.hardwareErrorHigh);
  Put16(out, 6, f.hardwareErrorLow);
  Put32(out, 8, f.hardwareErrorDetail);
  out[12] = static_cast<char>(f.activity);
  out[13] = static_cast<char>(f.memoryUnits);
  Put16(out, 14, f.coverState);
  for (int i = 0; i < 4; ++i) Put16(out, 16 + 2 * i, f.toner[i]);
  for (int i = 0; i < 3; ++i) Put16(out, 24 + 2 * i, f.units[i]);
  Put16(out, 30, f.firstTray);
  Put16(out, 36, f.secondTray);
  Put16(out, 48, f.feeder);
  Put16(out, 50, f.optionBits);
  Put32(out, 52, f.paperJam);
  out[56] = static_cast<char>(f.bufferUnitKb);
  out[57] = static_cast<char>(f.freeUnits);
  out[58] = static_cast<char>(f.supplyState);
  return out;
}

std::string StatusRecordText(const StatusRecordFields& fields) {
  // The two spaces bring the value to the 82 characters the decoder insists on.
  return Base64(StatusRecordBytes(fields)) + "  ";
}

std::string DeviceIdText(const std::string& maker, const std::string& model, const std::string& commands,
                         const StatusRecordFields& fields) {
  return "MFG:" + maker + ";MDL:" + model + ";CMD:" + commands + ";STS:" + StatusRecordText(fields) + ";";
}

std::optional<StatusRecordFields> DecodeStatusRecord(const std::string& deviceId) {
  // The first match anywhere in the text is used, even inside an earlier value.
  std::size_t at = deviceId.find("STS:");
  if (at == std::string::npos) return std::nullopt;
  at += 4;
  const std::size_t end = deviceId.find(';', at);
  if (end == std::string::npos || end - at != 82) return std::nullopt;
  std::uint8_t bytes[60] = {};
  std::size_t count = 0;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = at; i < at + 80; ++i) {
    const int v = Sextet(deviceId[i]);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    // Four characters yield three bytes: held goes 6, 12 to 4, 10 to 2, 8 to 0. The cast to one
    // byte drops older bits still sitting above.
    if (held >= 8) {
      held -= 8;
      bytes[count++] = static_cast<std::uint8_t>(bits >> held);
    }
  }
  // The 80 characters carry 480 bits, exactly 60 bytes. Both trailing characters must lie outside
  // the alphabet, though they need not be spaces.
  if (count != 60 || Sextet(deviceId[at + 80]) >= 0 || Sextet(deviceId[at + 81]) >= 0) return std::nullopt;
  StatusRecordFields f;
  f.statusCode = Get32(bytes, 0);
  f.hardwareErrorHigh = Get16(bytes, 4);
  f.hardwareErrorLow = Get16(bytes, 6);
  f.hardwareErrorDetail = Get32(bytes, 8);
  f.activity = bytes[12];
  f.memoryUnits = bytes[13];
  f.coverState = Get16(bytes, 14);
  for (int i = 0; i < 4; ++i) f.toner[i] = Get16(bytes, 16 + 2 * i);
  for (int i = 0; i < 3; ++i) f.units[i] = Get16(bytes, 24 + 2 * i);
  f.firstTray = Get16(bytes, 30);
  f.secondTray = Get16(bytes, 36);
  f.feeder = Get16(bytes, 48);
  f.optionBits = Get16(bytes, 50);
  f.paperJam = Get32(bytes, 52);
  f.bufferUnitKb = bytes[56];
  f.freeUnits = bytes[57];
  f.supplyState = bytes[58];
  return f;
}

}  // namespace testsupport
