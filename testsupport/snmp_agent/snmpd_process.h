// net-snmp's snmpd as a test's child process: its own configuration and
// persistent folder in a temporary folder, a free loopback port, started once
// the agent answers a fixed v1 Get datagram (written here, not by kestpmc),
// and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "snmp_tools.h"

namespace snmp_fake {

// A child process: args[0] is searched in PATH; env adds to the environment.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env);
// Its exit status, -1 when it did not exit normally.
int Wait(pid_t pid);

class SnmpdProcess {
 public:
  SnmpdProcess() = default;
  ~SnmpdProcess();
  SnmpdProcess(const SnmpdProcess&) = delete;
  SnmpdProcess& operator=(const SnmpdProcess&) = delete;

  // Starts snmpd with the suite's configuration lines (the listening address
  // is added here) and waits until the community's Get of sysName.0 is
  // answered; false when it never is.
  bool Start(const std::vector<std::string>& configLines, const std::string& community);
  void Stop();

  std::uint16_t Port() const { return m_port; }
  bool Running() const { return m_pid > 0; }
  // The tools' environment: no MIB files, configuration from the folder.
  const std::vector<std::string>& Environment() const { return m_env; }
  const TempFolder& Folder() const { return m_folder; }

 private:
  bool Answers(const std::string& community) const;

  TempFolder m_folder;
  std::vector<std::string> m_env;
  std::uint16_t m_port = 0;
  pid_t m_pid = -1;
};

}  // namespace snmp_fake
