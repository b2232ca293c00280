// What a network printer's SNMP agent says of it while a job prints, as a
// print command's network back end reads it: whether the device runs or is
// down, the panel's words, and its life page count (the pages a job printed
// are the count after it less the count before). The agent is looked for on
// the UDP port of the number the printer's raw port has, as the language
// monitor's SNMP is (a port below 1024 needs root).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printhost {

struct PrinterSnmpStatus {
  bool answered = false;
  bool down = false;                      // the device is down: a jam, no paper, off-line
  std::string panel;                      // the printer's words ("PAPER JAM")
  std::optional<std::uint64_t> lifePages;  // absent when the agent does not count
};

// One request for the three objects; waits at most `waitMs` for the answer.
PrinterSnmpStatus ReadPrinterSnmp(const std::string& host, std::uint16_t port, int waitMs);

}  // namespace printhost
