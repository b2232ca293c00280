// Writes the seed identifiers of the device-identifier fuzzer into the folder
// its argument names, each made with the tests' "STS:" builder and led by the
// byte that picks the scratch port's job state.
#include <cstdio>
#include <fstream>
#include <string>

#include "status_record.h"

namespace {

// Job state bits of the leading byte: a job running, a job end pending.
constexpr char kIdleState = 0;
constexpr char kJobEndingState = 3;

void WriteSeed(const std::string& folder, const char* name, char state, const std::string& text) {
  std::ofstream(folder + "/" + name, std::ios::binary) << state << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  testsupport::StatusRecordFields idle;
  idle.statusCode = 0x0F02;
  idle.memoryUnits = 2;
  idle.firstTray = static_cast<std::uint16_t>((1u << 14) | (1u << 12) | 2u);
  idle.secondTray = static_cast<std::uint16_t>((2u << 14) | 6u);
  idle.feeder = static_cast<std::uint16_t>(1u << 13);
  idle.optionBits = static_cast<std::uint16_t>((1u << 2) | (1u << 14));
  idle.bufferUnitKb = 2;
  idle.freeUnits = 40;
  WriteSeed(folder, "own_idle", kIdleState,
            testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C,NPDL", idle));

  testsupport::StatusRecordFields supplies;
  supplies.statusCode = 0x0806;
  supplies.toner[0] = 0x7703;
  supplies.toner[1] = 0x0442;
  supplies.toner[2] = 0x8081;
  supplies.toner[3] = 0x3000;
  supplies.units[0] = 0x7703;
  supplies.units[1] = 0x1084;
  supplies.units[2] = 0x2002;
  supplies.paperJam = 0x00010002;
  supplies.coverState = 1;
  WriteSeed(folder, "own_supplies", kJobEndingState,
            testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL", supplies));

  testsupport::StatusRecordFields jobEnd;
  jobEnd.statusCode = 0x0C03;
  jobEnd.activity = 2;
  std::string padded = testsupport::DeviceIdText("ZQ", "Lumora M5530", "NMPS-C", jobEnd);
  padded.replace(padded.find("STS:") + 4 + 80, 2, "==");
  WriteSeed(folder, "own_padded_blanks", kJobEndingState, padded + std::string(256, ' '));

  WriteSeed(folder, "other_model", kIdleState,
            "MANUFACTURER:Other Maker;MODEL:Other 1;CMD:PJL,PCLXL;STS:" +
                testsupport::StatusRecordText(idle) + ";");
  return 0;
}
