// Rows per second of a table walk through the get-data reader's get_data,
// beside net-snmp GetNext requests (snmp_sess_synch_response) over the same
// rows in the same run: a 50-row, three-column table of the fake agent and
// snmpd's system group, both on loopback.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fake_snmp_agent.h>
#include <snmpd_process.h>

#include "netsnmp_peer.h"

#include "snmp/pmc_get_data.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace {

// Four benchmarks pair two walkers with two loopback agents, so each peer is walked once through
// the get-data reader and once by a hand-written GetNext loop. The agents are function-local
// statics, started on first use and then shared by the benchmarks that name them. Both walkers
// take a port and a column list whose first entry doubles as the walk's root, and both report a
// "rows" rate that can be compared directly.
constexpr char kWalkCommunity[] = "harbor";
// Order matters: element 0 is the root that decides where a walk ends, and TableAgent writes its
// rows from the same three entries.
const std::vector<std::string> kTableColumns = {"1.3.6.1.4.1.64002.40.1.1", "1.3.6.1.4.1.64002.40.1.2",
                                                "1.3.6.1.4.1.64002.40.1.3"};
// The whole group serves as one column, so each variable returned counts as a row.
const std::vector<std::string> kSystemColumns = {"1.3.6.1.2.1.1"};

snmp_fake::FakeSnmpAgent& TableAgent() {
  static snmp_fake::FakeSnmpAgent agent(snmp_fake::AgentSettings{"127.0.0.1", 0, false, "", kWalkCommunity, [] {
    std::string table;
    // Row 7, for example, gives index ".7" with INTEGER 7, STRING tray-7 and GAUGE32 700.
    for (int row = 1; row <= 50; ++row) {
      const std::string index = "." + std::to_string(row);
      table += kTableColumns[0] + index + " INTEGER " + std::to_string(row) + "\n";
      table += kTableColumns[1] + index + " STRING tray-" + std::to_string(row) + "\n";
      table += kTableColumns[2] + index + " GAUGE32 " + std::to_string(row * 100) + "\n";
    }
    return table;
  }()});
  static const bool started = agent.Start();
  (void)started;
  return agent;
}

std::uint16_t SystemSnmpdPort() {
  static snmp_fake::SnmpdProcess snmpd;
  // The community in the rocommunity line must match kWalkCommunity. The view confines answers to
  // the system group, the same subtree that kSystemColumns walks.
  static const bool started = snmpd.Start(
      {"view sys included .1.3.6.1.2.1.1", "rocommunity harbor 127.0.0.1 -V sys", "sysName harbor-printer"},
      kWalkCommunity);
  // Port 0 stands for a failed start, which GetDataRows turns into a skipped benchmark.
  return started ? snmpd.Port() : 0;
}

void GetDataRows(benchmark::State& state, std::uint16_t port, const std::vector<std::string>& columns) {
  if (port == 0) {
    state.SkipWithError("no peer");
    return;
  }
  pms_get_snmp_translator()->select_stream("TransStream");
  IPmcGetData* reader = pmc_create_get_data(nullptr);
  std::uint64_t rows = 0;
  for (auto _ : state) {
    // A fresh list for each iteration keeps count() to the rows of this walk alone.
    IPmcPduList* out = pms_create_pdu_list(nullptr);
    reader->init("127.0.0.1", IPmcNetworkAddress::kIp, port, 2000, 0, 0);
    for (const std::string& column : columns) reader->add_oid_string(column.c_str(), false);
    if (reader->get_data(out, columns[0].c_str()) != NPmcResult::kSuccess) state.SkipWithError("get_data failed");
    rows += out->count();
    out->destroy();
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  reader->release();
}

void NetSnmpRows(benchmark::State& state, std::uint16_t port, const std::vector<std::string>& columns) {
  void* session = OpenNetSnmpPeer(state, port, kWalkCommunity);
  if (session == nullptr) return;
  std::vector<std::vector<oid>> starts;
  for (const std::string& text : columns) {
    oid parsed[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    read_objid(text.c_str(), parsed, &length);
    starts.emplace_back(parsed, parsed + length);
  }
  const std::vector<oid> root = starts[0];
  std::uint64_t rows = 0;
  for (auto _ : state) {
    // Every iteration walks again from the column roots, because names is overwritten as the walk
    // advances.
    std::vector<std::vector<oid>> names = starts;
    for (;;) {
      netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
      for (const auto& name : names) snmp_add_null_var(pdu, name.data(), name.size());
      netsnmp_pdu* response = nullptr;
      // The library takes over the request pdu here, so only the response is left to free.
      if (snmp_sess_synch_response(session, pdu, &response) != STAT_SUCCESS || response == nullptr) {
        state.SkipWithError("no response");
        break;
      }
      // The same end as the reader's: an error, or a first name outside
      // the root or not after the one asked for.
      netsnmp_variable_list* first = response->variables;
      // With the table, the request after row 50 moves the first name from column 1 into column 2,
      // outside the root, so 50 rows take 51 requests. The strict comparison also stops an agent
      // that repeats a name from looping the walk forever.
      const bool inside = response->errstat == SNMP_ERR_NOERROR && first != nullptr &&
                          snmp_oidtree_compare(root.data(), root.size(), first->name, first->name_length) == 0 &&
                          snmp_oid_compare(first->name, first->name_length, names[0].data(), names[0].size()) > 0;
      if (inside) {
        std::size_t i = 0;
        // The returned names become the next request's names, copied before the response that owns
        // them is freed.
        for (netsnmp_variable_list* v = first; v != nullptr && i < names.size(); v = v->next_variable, ++i)
          names[i].assign(v->name, v->name + v->name_length);
        ++rows;
      }
      snmp_free_pdu(response);
      if (!inside) break;
    }
  }
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  snmp_sess_close(session);
}

void BM_GetDataFakeTable(benchmark::State& state) { GetDataRows(state, TableAgent().Port(), kTableColumns); }
void BM_NetSnmpFakeTable(benchmark::State& state) { NetSnmpRows(state, TableAgent().Port(), kTableColumns); }
void BM_GetDataSnmpdSystem(benchmark::State& state) { GetDataRows(state, SystemSnmpdPort(), kSystemColumns); }
void BM_NetSnmpSnmpdSystem(benchmark::State& state) { NetSnmpRows(state, SystemSnmpdPort(), kSystemColumns); }

// Wall time is the basis of the rate, since a walk spends much of its time waiting for replies,
// which CPU time would not count.
BENCHMARK(BM_GetDataFakeTable)->UseRealTime();
BENCHMARK(BM_NetSnmpFakeTable)->UseRealTime();
BENCHMARK(BM_GetDataSnmpdSystem)->UseRealTime();
BENCHMARK(BM_NetSnmpSnmpdSystem)->UseRealTime();

}  // namespace
