// A network printer on loopback for the host's tests and benchmarks: the
// printer simulator, which answers SNMP on the UDP port of the number its
// raw port has (where the host and the language monitor look for it).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "printer_sim.h"

namespace printhost_test {

class SimulatedPrinter {
 public:
  // On 127.0.0.1 unless `address` names another loopback address (::1).
  explicit SimulatedPrinter(const std::filesystem::path& jobs, std::vector<printer_sim::Condition> conditions = {},
                            const std::string& address = "127.0.0.1") {
    printer_sim::Settings settings;
    settings.address = address;
    address_ = address;
    settings.jobsFolder = jobs.string();
    settings.conditions = std::move(conditions);
    printer_ = std::make_unique<printer_sim::Printer>(settings);
    started_ = printer_->Start();
  }
  bool ok() const { return started_; }
  printer_sim::Printer& sim() { return *printer_; }
  const std::string& Address() const { return address_; }
  std::string Uri() const {
    const bool v6 = address_.find(':') != std::string::npos;
    return "socket://" + (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(printer_->Port());
  }

 private:
  std::unique_ptr<printer_sim::Printer> printer_;
  bool started_ = false;
  std::string address_;
};

}  // namespace printhost_test
