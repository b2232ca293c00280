// Round trips per second of a ten-binding v1 GET through the request
// session's send_sync, beside net-snmp's snmp_sess_synch_response to the same
// peer in the same run: the fake agent and a private snmpd, both on loopback.
// Also a 60-binding GET that the fake agent answers tooBig above 20 bindings,
// so that every round splits it twice: 60, then 30 and 30, then four of 15
// (seven messages).
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fake_snmp_agent.h>
#include <snmpd_process.h>

#include "netsnmp_peer.h"

#include "asn/pmc_asn_factories.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"
#include "snmp/pmc_snmp_session.h"

namespace {

// Times whole request and reply exchanges, one per benchmark iteration, against a peer on
// 127.0.0.1. Each benchmark picks a peer's port and passes it to PmcRoundTrips or
// NetSnmpRoundTrips, which opens one session, keeps it for the whole loop and builds a new request
// in every round. Both loops draw their names from kNames and use the community below, which the
// two peers are started with as well. A port of 0 stands for a missing peer and ends the benchmark
// as skipped. The peers are function-local statics shared between benchmarks, so a setting changed
// on one stays until it is put back.
constexpr char kCommunity[] = "harbor";
// sysDescr.0 .. sysName.0, twice: objects every snmpd serves.
const char* const kNames[] = {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.4.0",
                              "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0",
                              "1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.5.0"};

// The peers live until the program ends; their destructors stop the agent's
// thread and snmpd.
snmp_fake::FakeSnmpAgent& FakeAgent() {
  static snmp_fake::FakeSnmpAgent agent(snmp_fake::AgentSettings{
        "127.0.0.1", 0, false, "", kCommunity,
        "1.3.6.1.2.1.1.1.0 STRING Lumora M5530 colour laser, firmware 02.17\n"
        "1.3.6.1.2.1.1.2.0 OID 1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1\n"
        "1.3.6.1.2.1.1.3.0 TIMETICKS 123456789\n"
        "1.3.6.1.2.1.1.4.0 STRING facilities\n"
        "1.3.6.1.2.1.1.5.0 STRING harbor-printer\n"});
  // The library may call a benchmark function several times while it settles the iteration count;
  // as a static, the start still happens once.
  static const bool started = agent.Start();
  (void)started;
  return agent;
}

std::uint16_t SnmpdPort() {
  static snmp_fake::SnmpdProcess snmpd;
  static const bool started =
      snmpd.Start({"rocommunity harbor 127.0.0.1", "sysName harbor-printer", "sysContact facilities"}, kCommunity);
  // 0 is the value both loops test for, so a failed start skips the snmpd benchmarks instead of
  // timing time-outs.
  return started ? snmpd.Port() : 0;
}

IPmcPdu* Request(int count) {
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  pdu->set_type(NPmcPduType::kGetRequest);
  // The names repeat after ten: a count of 60 sends the list six times over. A GET carries no
  // values, hence the null second argument.
  for (int i = 0; i < count; ++i) pdu->add_var_bind(pmc_create_asn_object_id(kNames[i % 10], nullptr), nullptr);
  return pdu;
}

IPmcSnmpCTarget* Target(std::uint16_t port) {
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  target->set_version(0);
  target->set_community(kCommunity);
  target->set_max_size(1400);
  target->set_timeout(2000);
  // No retries, as in OpenNetSnmpPeer, so neither side can hide a lost reply behind a second send.
  target->set_retries(0);
  IPmcNetworkAddress* address = pmc_create_network_address(nullptr);
  address->set("127.0.0.1", IPmcNetworkAddress::kIp, port);
  target->set_address(address);
  address->destroy();
  return target;
}

void PmcRoundTrips(benchmark::State& state, std::uint16_t port, int bindings) {
  if (port == 0) {
    state.SkipWithError("no peer");
    return;
  }
  pms_get_snmp_translator()->select_stream("TransStream");
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(nullptr);
  IPmcSnmpCTarget* target = Target(port);
  for (auto _ : state) {
    IPmcPdu* pdu = Request(bindings);
    // A target's address becomes the replying agent's: the same here.
    if (session->send_sync(pdu, target) != NPmcResult::kSuccess) state.SkipWithError("send_sync failed");
    benchmark::DoNotOptimize(pdu->get_var_bind_list()->count());
    pdu->destroy();
  }
  // A rate counter is divided by the elapsed time. One iteration is one send_sync, however many
  // messages it takes: a round split into seven messages still counts as 1.
  state.counters["round_trips"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  target->destroy();
  session->destroy();
}

void NetSnmpRoundTrips(benchmark::State& state, std::uint16_t port) {
  void* session = OpenNetSnmpPeer(state, port, kCommunity);
  if (session == nullptr) return;
  // Parsed before the loop, so the timed rounds use ready numeric names; Request, in contrast,
  // makes its object ids from text in each round.
  std::vector<std::vector<oid>> names;
  for (const char* text : kNames) {
    oid parsed[MAX_OID_LEN];
    // In and out: read_objid takes the room in the array and leaves the number of parts it parsed,
    // 9 for 1.3.6.1.2.1.1.1.0. It therefore has to be set afresh for each name.
    size_t length = MAX_OID_LEN;
    read_objid(text, parsed, &length);
    names.emplace_back(parsed, parsed + length);
  }
  for (auto _ : state) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (const auto& name : names) snmp_add_null_var(pdu, name.data(), name.size());
    netsnmp_pdu* response = nullptr;
    // The call takes over the request and frees it, on failure too; only the response is left to
    // free here, and it stays null after a time-out.
    if (snmp_sess_synch_response(session, pdu, &response) != STAT_SUCCESS) state.SkipWithError("no response");
    if (response != nullptr) snmp_free_pdu(response);
  }
  state.counters["round_trips"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  snmp_sess_close(session);
}

void BM_SendSyncFakeAgent(benchmark::State& state) {
  PmcRoundTrips(state, FakeAgent().Port(), 10);
}
void BM_NetSnmpFakeAgent(benchmark::State& state) {
  NetSnmpRoundTrips(state, FakeAgent().Port());
}
void BM_SendSyncSnmpd(benchmark::State& state) {
  PmcRoundTrips(state, SnmpdPort(), 10);
}
void BM_NetSnmpSnmpd(benchmark::State& state) {
  NetSnmpRoundTrips(state, SnmpdPort());
}
void BM_SendSyncSplitByTooBig(benchmark::State& state) {
  // The limit belongs to the shared agent, so it is set outside the timed loop and put back to 0
  // afterwards, also when the run was skipped.
  FakeAgent().TooBigAboveBindings(20);
  PmcRoundTrips(state, FakeAgent().Port(), 60);
  FakeAgent().TooBigAboveBindings(0);
}

// Wall-clock time, because a round trip is mostly waiting for the peer, which the CPU time of the
// calling thread would leave out.
BENCHMARK(BM_SendSyncFakeAgent)->UseRealTime();
BENCHMARK(BM_NetSnmpFakeAgent)->UseRealTime();
BENCHMARK(BM_SendSyncSnmpd)->UseRealTime();
BENCHMARK(BM_NetSnmpSnmpd)->UseRealTime();
BENCHMARK(BM_SendSyncSplitByTooBig)->UseRealTime();

}  // namespace
