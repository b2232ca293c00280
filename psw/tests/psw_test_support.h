// What the status library's tests share: sessions owned by the test, the
// "PSW" log written to a file output, fake agents reached through the
// remapped SNMP port, and the status table checked in as text.
#pragma once

#include <fake_snmp_agent.h>
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "log/pmc_log.h"
#include "psw_exports.h"

namespace psw_test {

// The wait for a read that the agent answers. Generous on purpose: with no
// retry, a reader thread starved for a few hundred milliseconds on a loaded
// machine would otherwise fail a test that is not about time-outs.
constexpr std::int32_t kAnsweredReadTimeoutMs = 2000;

// A session that ends with the test.
struct SessionEnd {
  void operator()(void* handle) const { PSWUnInit(handle); }
};
using Session = std::unique_ptr<void, SessionEnd>;

inline Session NewSession() {
  PSWHANDLE handle = nullptr;
  EXPECT_EQ(PSWInit(&handle), 0);
  return Session(handle);
}

// The log session "PSW" written to a file output at the level mask; the
// manager is reset when it goes.
class PswFileLog {
 public:
  static constexpr char kPath[] = "C:\\Windows\\Temp\\psw.log";

  explicit PswFileLog(std::uint32_t mask) {
    IPmcLogOutput* output = pmc_get_log_manager()->create_output("file", "psw-test");
    void* file = nullptr;
    EXPECT_EQ(output->query_interface(NPmcLogIds::kFileLogOutput, &file), NPmcResult::kSuccess);
    if (file != nullptr) static_cast<IPmcFileLogOutput*>(file)->set_file_name(kPath);
    IPmcLogSession* session = pmc_get_log_session("PSW");
    session->set_level(mask);
    EXPECT_EQ(session->add_output(output), NPmcResult::kSuccess);
  }
  ~PswFileLog() {
    pmc_get_log_manager()->reset();
    std::remove(platform::testing::LinuxPathOf(u"C:\\Windows\\Temp\\psw.log").c_str());
  }
  PswFileLog(const PswFileLog&) = delete;
  PswFileLog& operator=(const PswFileLog&) = delete;

  // The lines written so far, without their stamps: the text after the
  // first "Error, " of each line (every line of the library is an error).
  std::vector<std::string> Texts() const {
    std::ifstream in(platform::testing::LinuxPathOf(u"C:\\Windows\\Temp\\psw.log"), std::ios::binary);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t at = line.find("Error, ");
      texts.push_back(at == std::string::npos ? line : line.substr(at + 7));
    }
    return texts;
  }
};

// "OID TYPE VALUE" lines of a checked-in table, without its comment lines.
inline std::string TableFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string table;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') table += line + "\n";
  return table;
}

// The requests an agent received, as the names each asked for.
inline std::vector<std::string> RequestedNames(const snmp_fake::FakeSnmpAgent& agent) {
  std::vector<std::string> names;
  for (const snmp_wire::Bytes& datagram : agent.Datagrams()) {
    const auto message = snmp_wire::Decode(datagram);
    if (!message) continue;
    for (const snmp_wire::Binding& b : message->bindings) names.push_back(snmp_wire::OidText(b.name));
  }
  return names;
}

// SNMP port 161 leads to port for the test's lifetime.
class SnmpPortRemap {
 public:
  explicit SnmpPortRemap(std::uint16_t port) { platform::testing::RemapPort(161, port); }
  ~SnmpPortRemap() { platform::testing::ClearPortRemaps(); }
  SnmpPortRemap(const SnmpPortRemap&) = delete;
  SnmpPortRemap& operator=(const SnmpPortRemap&) = delete;
};

}  // namespace psw_test
