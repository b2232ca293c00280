// What the benchmarks' net-snmp sides share: a v1 session to a loopback
// peer, opened with net-snmp's library set up once without MIB files.
#pragma once

#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// A single-session handle to 127.0.0.1:port with the community, a 2-second
// time-out and no retries; null (with the state skipped) when there is no
// peer or the session does not open.
inline void* OpenNetSnmpPeer(benchmark::State& state, std::uint16_t port, const char* community) {
  if (port == 0) {
    state.SkipWithError("no peer");
    return nullptr;
  }
  static bool started = [] {
    setenv("MIBS", "", 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    init_snmp("kestbench");
    return true;
  }();
  benchmark::DoNotOptimize(started);
  netsnmp_session settings;
  snmp_sess_init(&settings);
  const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
  settings.peername = const_cast<char*>(peer.c_str());
  settings.version = SNMP_VERSION_1;
  settings.community = reinterpret_cast<u_char*>(const_cast<char*>(community));
  settings.community_len = std::char_traits<char>::length(community);
  settings.timeout = 2000000;
  settings.retries = 0;
  void* session = snmp_sess_open(&settings);
  if (session == nullptr) state.SkipWithError("snmp_sess_open failed");
  return session;
}
