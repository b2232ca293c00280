// The printer's "STS:" status record as tests make and read it: a builder of
// the 60-byte big-endian record, its 82-character Base64 form and a whole
// device identifier; and a decoder written apart from the builder, so that a
// fault in one does not hide in the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct StatusRecordFields {
  std::uint32_t statusCode = 0;
  std::uint16_t hardwareErrorHigh = 0;
  std::uint16_t hardwareErrorLow = 0;
  std::uint32_t hardwareErrorDetail = 0;
  std::uint8_t activity = 0;
  std::uint8_t memoryUnits = 0;  // units of 32 MB
  std::uint16_t coverState = 0;
  std::uint16_t toner[4] = {};
  std::uint16_t units[3] = {};  // periodic-replacement units A, B, C
  std::uint16_t firstTray = 0;
  std::uint16_t secondTray = 0;
  std::uint16_t feeder = 0;
  std::uint16_t optionBits = 0;
  std::uint32_t paperJam = 0;
  std::uint8_t bufferUnitKb = 0;
  std::uint8_t freeUnits = 0;
  std::uint8_t supplyState = 0;
  bool operator==(const StatusRecordFields&) const;
};

// The 60 record bytes, big-endian.
std::string StatusRecordBytes(const StatusRecordFields& fields);
// The "STS:" value: 80 Base64 characters and two characters outside the alphabet.
std::string StatusRecordText(const StatusRecordFields& fields);
// A device identifier: "MFG:...;MDL:...;CMD:...;STS:...;".
std::string DeviceIdText(const std::string& maker, const std::string& model, const std::string& commands,
                         const StatusRecordFields& fields);

// Reads the fields back from a device identifier's "STS:" value; nothing
// when the key is missing or the value is not 80 Base64 characters and two
// others before its ";".
std::optional<StatusRecordFields> DecodeStatusRecord(const std::string& deviceId);

}  // namespace testsupport
