// The device-identifier tests: ports on the fake port monitor whose printers
// answer identifiers made by the "STS:" builder, and readers of the port's
// "LM_" device information.
#pragma once

#include <string>
#include <vector>

#include "device/lm_device.h"
#include "status/lm_status.h"
#include "status_fixture.h"
#include "status_record.h"

namespace lmtest {

using Fields = testsupport::StatusRecordFields;

// The model name of the monitor's own printers.
inline constexpr char kOwnModel[] = "Lumora M5530";

class DeviceIdTest : public StatusTest {
 protected:
  PortRecord* OpenUsb(const SpoolerText& port = u"USB001") {
    PortRecord* record = Open(port);
    EXPECT_NE(record, nullptr);
    return record;
  }

  // Parses a whole identifier of the own model with this record.
  static void Apply(PortRecord* record, const Fields& fields, const std::string& commands = "NPDL") {
    LM_ParseDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, commands, fields).c_str(), record);
  }

  // The port's device information of that name as the reader gets it; empty
  // when it answers nothing.
  static std::vector<BYTE> Info(const PortRecord* record, const std::u16string& name) {
    DWORD size = 0;
    if (!LM_CopyDeviceInfo(record, name.c_str(), nullptr, 0, &size) || size == 0 || size > 4096) return {};
    std::vector<BYTE> out(size);
    DWORD copied = 0;
    if (!LM_CopyDeviceInfo(record, name.c_str(), out.data(), size, &copied)) return {};
    out.resize(copied);
    return out;
  }
};

}  // namespace lmtest
