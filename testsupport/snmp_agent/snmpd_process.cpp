// snmpd as a child process of the test.
#include "snmpd_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

// Picks a free loopback port, writes snmpd's configuration into the object's temporary folder,
// spawns snmpd there and probes it over UDP until it replies. The process id is stored only after
// a reply, so a positive m_pid means a child that has answered and has not yet been stopped. Stop
// and the destructor signal and reap that child.
extern char** environ;

namespace snmp_fake {

namespace {

constexpr int kStartAttempts = 5;
// Up to 50 waits of 100 ms give each start attempt about 5 s, so five silent attempts take about
// 25 s.
constexpr int kProbes = 50;
constexpr int kProbeWaitMs = 100;
constexpr char kSysNameOid[] = "1.3.6.1.2.1.1.5.0";

// A port the system has just handed out on loopback and taken back.
std::uint16_t FreePort() {
  // Returns 0 when no port could be had. Binding with port 0 left in the address makes the system
  // choose one, which getsockname reads back.
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return 0;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof in;
  std::uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&in), &length) == 0)
    port = ntohs(in.sin_port);
  close(s);
  return port;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // The caller's entries come before the inherited ones, because getenv usually returns the first
  // match for a repeated name.
  std::vector<std::string> environment(env);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Pointers are taken only once environment is complete, since growing the vector could move its
  // strings.
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// A signal death or a failed waitpid gives -1; a normal exit gives its code.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SnmpdProcess::~SnmpdProcess() {
  Stop();
}

bool SnmpdProcess::Start(const std::vector<std::string>& configLines, const std::string& community) {
  const std::string dir = m_folder.path().string();
  std::ofstream(m_folder.file("snmp.conf")) << "mibs :\n";
  std::filesystem::create_directory(m_folder.file("persist"));
  m_env = {"SNMPCONFPATH=" + dir, "SNMP_PERSISTENT_DIR=" + m_folder.file("persist"), "MIBS="};
  // Another try when something else takes the port first.
  for (int attempt = 0; attempt < kStartAttempts && m_pid <= 0; ++attempt) {
    m_port = FreePort();
    {
      // The block closes the stream, so the file is fully written before snmpd reads it.
      std::ofstream conf(m_folder.file("snmpd.conf"));
      conf << "agentaddress udp:127.0.0.1:" << m_port << "\n";
      for (const std::string& line : configLines) conf << line << "\n";
    }
    // -f keeps snmpd from forking, so the spawned pid is the agent itself.
    const pid_t pid = Spawn({"snmpd", "-f", "-C", "-c", m_folder.file("snmpd.conf"), "-Lf",
                             m_folder.file("snmpd.log"), "-p", m_folder.file("snmpd.pid")},
                            m_env);
    if (pid > 0 && Answers(community)) {
      m_pid = pid;
    } else if (pid > 0) {
      kill(pid, SIGTERM);
      Wait(pid);
    }
  }
  return m_pid > 0;
}

void SnmpdProcess::Stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    Wait(m_pid);
  }
  // Cleared so that a second Stop, or the destructor after it, signals nothing.
  m_pid = -1;
}

bool SnmpdProcess::Answers(const std::string& community) const {
  snmp_wire::Message probe;
  probe.community = community;
  probe.requestId = 0x7E57;
  probe.bindings.push_back({snmp_wire::ParseOid(kSysNameOid), snmp_wire::Null()});
  const Bytes request = snmp_wire::Encode(probe);
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in agent{};
  agent.sin_family = AF_INET;
  agent.sin_port = htons(m_port);
  agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool answered = false;
  std::uint8_t reply[2048];
  for (int i = 0; i < kProbes && !answered; ++i) {
    // Sent again each round, as a datagram that arrives before snmpd has bound its port is lost.
    sendto(s, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&agent), sizeof agent);
    pollfd ready{s, POLLIN, 0};
    if (poll(&ready, 1, kProbeWaitMs) <= 0) continue;
    const ssize_t n = recv(s, reply, sizeof reply, 0);
    if (n <= 0) continue;
    const auto message = snmp_wire::Decode(Bytes(reply, reply + n));
    // 0xA2 is the response PDU; the error status is not examined.
    answered = message && message->requestId == probe.requestId && message->pduTag == 0xA2;
  }
  close(s);
  return answered;
}

}  // namespace snmp_fake
