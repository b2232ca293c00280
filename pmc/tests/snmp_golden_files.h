// Reading the golden messages of net-snmp's tools, kept as hex text headed by
// the command that made them; KEST_SNMP_GOLDENS names their folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "snmp_test_support.h"

namespace pmc_snmp_test {

// The messages of a golden file: section name ("request", "response",
// "trap") to bytes.
inline std::map<std::string, Bytes> ReadGolden(const std::string& name) {
  std::map<std::string, Bytes> sections;
  std::ifstream in(std::string(KEST_SNMP_GOLDENS) + "/" + name + ".hex");
  EXPECT_TRUE(in.good()) << name;
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      section = line.substr(2);
    } else if (!line.empty() && !section.empty()) {
      sections[section] = Hex(line);
    }
  }
  return sections;
}

}  // namespace pmc_snmp_test
