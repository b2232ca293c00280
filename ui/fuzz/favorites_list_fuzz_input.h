// The input of the favourites-list fuzz target, shared with its seed writer:
// records until the end, each a kind byte, a slot byte, a length byte and
// that many bytes. The kind (modulo FAVFUZZ_KINDS) names the value written
// before the list starts up.
#pragma once

#include <cstdint>
#include <string>

enum : std::uint8_t {
  FAVFUZZ_USER_INDEX = 0,     // "UserIndex", the bytes as stored
  FAVFUZZ_SEL_POSITION = 1,   // "SelPosition"
  FAVFUZZ_DRIVER_VERSION = 2, // "DriverVersion"
  FAVFUZZ_NAME = 3,           // the slot's "Name" (REG_SZ, any bytes)
  FAVFUZZ_COMMENT = 4,        // the slot's "Comment"
  FAVFUZZ_FLAG = 5,           // the slot's "Flag" (REG_DWORD, any length)
  FAVFUZZ_WHOLE_DEVMODE = 6,  // the slot's "DEVMODE": the model's defaults, whole
  FAVFUZZ_RAW_DEVMODE = 7,    // the slot's "DEVMODE": the bytes themselves
  FAVFUZZ_KINDS = 8,
};

inline void FavFuzzAppend(std::string& input, std::uint8_t kind, std::uint8_t slot, const std::string& bytes) {
  input.push_back(static_cast<char>(kind));
  input.push_back(static_cast<char>(slot));
  input.push_back(static_cast<char>(bytes.size() > 255 ? 255 : bytes.size()));
  input.append(bytes.substr(0, 255));
}
