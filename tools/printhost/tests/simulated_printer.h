// A network printer on loopback for the host's tests and benchmarks: the
// printer simulator, and an SNMP agent on the UDP port of the same number
// answering the language monitor's identifier query with the simulator's
// identifier (the host looks for the printer's SNMP there).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_snmp_agent.h"
#include "printer_sim.h"

namespace printhost_test {

// The object the language monitor reads a network printer's identifier from.
inline constexpr char kDeviceIdOid[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";

class SimulatedPrinter {
 public:
  // Started on a port whose number is free for both; ok() says whether one was found.
  explicit SimulatedPrinter(const std::filesystem::path& jobs, std::vector<printer_sim::Condition> conditions = {}) {
    for (int attempt = 0; attempt < 20 && agent_ == nullptr; ++attempt) {
      printer_sim::Settings settings;
      settings.jobsFolder = jobs.string();
      settings.conditions = conditions;
      auto printer = std::make_unique<printer_sim::Printer>(settings);
      if (!printer->Start()) continue;
      snmp_fake::AgentSettings agent;
      agent.port = printer->Port();
      agent.community = "harbor";
      agent.table = std::string(kDeviceIdOid) + " STRING " + printer_sim::DefaultDeviceId() + "\n";
      auto face = std::make_unique<snmp_fake::FakeSnmpAgent>(agent);
      if (!face->Start()) continue;  // the UDP port of that number is taken: another port
      printer_ = std::move(printer);
      agent_ = std::move(face);
    }
  }
  bool ok() const { return agent_ != nullptr; }
  printer_sim::Printer& sim() { return *printer_; }
  std::string Uri() const { return "socket://127.0.0.1:" + std::to_string(printer_->Port()); }

 private:
  std::unique_ptr<printer_sim::Printer> printer_;
  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;
};

}  // namespace printhost_test
