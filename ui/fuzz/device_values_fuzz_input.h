// The input of the device-value fuzzer, shared with its seed program: a run
// of answers, each a target byte, a little-endian u16 length word and that
// many bytes (cut at the input's end).
//
// Target bit 7 clear: an answer of the language monitor for the printer-data
// name kMonitorNames[target % count]; several answers of one name are given in
// turn, so a size query and the read after it may disagree.
// Target bit 7 set: the device library's answer for value name
// kLibraryNames[t % count] and index (t / count) % 3 with t = target & 0x7F;
// the length word's bit 15 makes the call fail (result 1), bits 0-12 are the
// length.
#pragma once

#include <cstdint>
#include <string>

namespace device_fuzz {

inline constexpr const char16_t* kMonitorNames[] = {
    u"LM_InputTray",         u"LM_SysName",  u"LM_MemorySizeInMByte", u"LM_MemorySizeInKByte",
    u"LM_HardDisk",          u"LM_RamDisk",  u"LM_DuplexModule",      u"LM_NumberOfInputTray",
    u"LM_InputTrayMediaType", u"LM_EMU_InTrayEx1",
};
inline constexpr std::size_t kMonitorNameCount = sizeof(kMonitorNames) / sizeof(kMonitorNames[0]);

inline constexpr const char* kLibraryNames[] = {
    "NumberOfInputTray",      "InputTrayMaxCapacityInSheets", "InputTrayModelName", "_ZQZADC_NetworkAddress",
    "_ZQZADC_CommunityName",  "MemorySizeInMByte",            "SysName",            "DuplexModule",
};
inline constexpr std::size_t kLibraryNameCount = sizeof(kLibraryNames) / sizeof(kLibraryNames[0]);

inline constexpr std::uint8_t kLibraryTarget = 0x80;
inline constexpr std::uint16_t kFailedCall = 0x8000;
inline constexpr std::uint16_t kLengthMask = 0x1FFF;

// One answer in the input's form.
inline std::string Answer(std::uint8_t target, const std::string& bytes, bool failed = false) {
  const std::uint16_t word = static_cast<std::uint16_t>((bytes.size() & kLengthMask) | (failed ? kFailedCall : 0));
  std::string out(1, static_cast<char>(target));
  out += static_cast<char>(word & 0xFF);
  out += static_cast<char>(word >> 8);
  return out + bytes;
}

}  // namespace device_fuzz
