// The input of the printer-option fuzzer, shared with its seed program: the
// model database's main file and its companion, each behind a little-endian
// u32 length, then a run of the printer's answers, each a target byte, a
// little-endian u16 length word and that many bytes (cut at the input's end).
//
// Target bit 7 set: the device library's answer for value name
// kNames[t % count] and index (t / count) % 4 with t = target & 0x7F; the
// length word's bit 15 makes the call fail (result 1), bits 0-12 are the
// length. Target bit 7 clear: the language monitor's answer for "LM_" and
// kNames[target % count] ("LM_InputTray" for the first name), given in turn
// when a name has several.
#pragma once

#include <cstdint>
#include <string>

namespace options_fuzz {

inline constexpr const char* kNames[] = {
    "InputTray",          "NumberOfInputTray",   "InputTrayIndex",      "InputTrayMediaDirection",
    "InputTrayMediaDimFeedDirChosen", "InputTrayMediaDimXFeedDirChosen", "InputTrayMediaType",
    "MemorySizeInMByte",  "HardDiskInstalled",   "FirmwareMajor",       "FirmwareMinor",
    "FirmwareRevision",   "DuplexUnitInstalled", "StaplerInstalled",    "SerialNumber",
    "TonerKind",          "HandlingLevel",       "InputTrayMaxCapacityInSheets",
    "_ZQZADC_CommunityName",
};
inline constexpr std::size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
inline constexpr std::size_t kIndexes = 4;

inline constexpr std::uint8_t kLibraryTarget = 0x80;
inline constexpr std::uint16_t kFailedCall = 0x8000;
inline constexpr std::uint16_t kLengthMask = 0x1FFF;

inline std::string Le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// One answer in the input's form.
inline std::string Answer(std::uint8_t target, const std::string& bytes, bool failed = false) {
  const std::uint16_t word = static_cast<std::uint16_t>((bytes.size() & kLengthMask) | (failed ? kFailedCall : 0));
  std::string out(1, static_cast<char>(target));
  out += static_cast<char>(word & 0xFF);
  out += static_cast<char>(word >> 8);
  return out + bytes;
}

// The library's answer for a name at an index.
inline std::uint8_t Library(std::size_t name, std::size_t index) {
  return static_cast<std::uint8_t>(kLibraryTarget | (index * kNameCount + name));
}

}  // namespace options_fuzz
