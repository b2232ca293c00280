// A network printer on loopback for the host's tests and benchmarks: the
// printer simulator, which answers SNMP on the UDP port of the number its
// raw port has (where the host and the language monitor look for it).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "printer_sim.h"

namespace printhost_test {

// Whether this machine has the IPv6 loopback (::1) to listen on.
inline bool HasIpv6Loopback() {
  const int s = socket(AF_INET6, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool bound = bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return bound;
}

class SimulatedPrinter {
 public:
  // On 127.0.0.1 unless `address` names another loopback address (::1).
  explicit SimulatedPrinter(const std::filesystem::path& jobs, std::vector<printer_sim::Condition> conditions = {},
                            const std::string& address = "127.0.0.1")
      : SimulatedPrinter([&] {
          printer_sim::Settings settings;
          settings.address = address;
          settings.jobsFolder = jobs.string();
          settings.conditions = std::move(conditions);
          return settings;
        }()) {}
  // A printer of any settings (its jobs folder and address among them).
  explicit SimulatedPrinter(const printer_sim::Settings& settings) : address_(settings.address) {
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
