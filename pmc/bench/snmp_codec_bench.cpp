// Messages per second through kestpmc's BER codec, beside net-snmp's
// snmp_build and snmp_parse of the same message in the same run: a v1
// Response of ten bindings (sysDescr.0, sysObjectID.0, sysUpTime.0, sysName.0,
// hrMemorySize.0 and five input-tray columns of row 1.1).
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <dlfcn.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Heap calls while g_countHeap is set: the layer's HeapAlloc, HeapReAlloc and
// HeapFree (kestpmc's allocator) and the C run time's malloc family (kestpmc's
// strings and byte buffers, net-snmp), the run time's calls made inside the
// layer's heap functions not counted again. The figure "heap calls/binding"
// of both decoders.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {
// Plain constants at start-up, so the malloc below can read them before any constructor has run.
// They are not atomic: a count holds only while a single thread uses the heap.
bool g_countHeap = false;
bool g_insideLayerHeap = false;
std::size_t g_heapCalls = 0;
inline void CountRuntimeCall() {
  if (g_countHeap && !g_insideLayerHeap) ++g_heapCalls;
}
template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT looks past this program's own definition to the next one in load order; a plain
  // lookup by name could find the replacement itself, which would then call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
// Runs one of the layer's heap functions as a single counted call.
template <class Call>
auto LayerHeapCall(Call call) {
  if (g_countHeap) ++g_heapCalls;
  // The old value is put back rather than false, so when one layer function calls another, the
  // flag stays up until the outermost returns. A HeapAlloc that calls malloc once thus adds 1, not
  // 2.
  const bool outer = g_insideLayerHeap;
  g_insideLayerHeap = true;
  auto result = call();
  g_insideLayerHeap = outer;
  return result;
}
}  // namespace

extern "C" void* malloc(std::size_t n) {
  CountRuntimeCall();
  // glibc's own entry point is called directly instead of through dlsym, which may itself allocate
  // and so come back here.
  return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t count, std::size_t n) {
  CountRuntimeCall();
  return __libc_calloc(count, n);
}
extern "C" void* realloc(void* block, std::size_t n) {
  CountRuntimeCall();
  return __libc_realloc(block, n);
}
extern "C" void free(void* block) {
  // Freeing null does nothing, so it is not counted as a heap call.
  if (block != nullptr) CountRuntimeCall();
  __libc_free(block);
}
extern "C" LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T n) {
  // Looked up on the first call and kept for the later ones.
  static const auto next = Next<LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>("HeapAlloc");
  return LayerHeapCall([&] { return next(heap, flags, n); });
}
extern "C" LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T n) {
  static const auto next = Next<LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T)>("HeapReAlloc");
  return LayerHeapCall([&] { return next(heap, flags, block, n); });
}
extern "C" BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  static const auto next = Next<BOOL(WINAPI*)(HANDLE, DWORD, LPVOID)>("HeapFree");
  return LayerHeapCall([&] { return next(heap, flags, block); });
}

#include "asn/pmc_asn_factories.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace {

// One binding as text. MakePdu and NetSnmpPdu both build from this table, so the two libraries
// encode the same content.
struct Column {
  const char* oid;
  NPmcAsnValue::EAsnType type;
  const char* text;
};

const Column kColumns[] = {
    {"1.3.6.1.2.1.1.1.0", NPmcAsnValue::kOctetString, "Lumora M5530 colour laser, firmware 02.17"},
    {"1.3.6.1.2.1.1.2.0", NPmcAsnValue::kObjectId, "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1"},
    {"1.3.6.1.2.1.1.3.0", NPmcAsnValue::kTimeTicks, "123456789"},
    {"1.3.6.1.2.1.1.5.0", NPmcAsnValue::kOctetString, "harbor-printer"},
    {"1.3.6.1.2.1.25.2.2.0", NPmcAsnValue::kInteger, "262144"},
    {"1.3.6.1.2.1.43.8.2.1.2.1.1", NPmcAsnValue::kInteger, "4"},
    {"1.3.6.1.2.1.43.8.2.1.9.1.1", NPmcAsnValue::kInteger, "500"},
    {"1.3.6.1.2.1.43.8.2.1.10.1.1", NPmcAsnValue::kInteger, "-3"},
    {"1.3.6.1.2.1.43.8.2.1.12.1.1", NPmcAsnValue::kOctetString, "stationery"},
    {"1.3.6.1.2.1.43.8.2.1.13.1.1", NPmcAsnValue::kOctetString, "Tray 1"},
};

// A double, so that the division in HeapCallsPerBinding keeps its fraction: 25 calls over the ten
// rows give 2.5.
constexpr double kBindings = sizeof kColumns / sizeof kColumns[0];

// Heap calls of one run of `work`, per binding of the message.
template <class Work>
double HeapCallsPerBinding(Work work) {
  // The count is cleared before the flag goes up, and the flag comes down before anything else
  // runs, so the caller's set-up and cleanup stay out of the figure.
  g_heapCalls = 0;
  g_countHeap = true;
  work();
  g_countHeap = false;
  return static_cast<double>(g_heapCalls) / kBindings;
}

IPmcPdu* MakePdu() {
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  pdu->set_type(NPmcPduType::kResponse);
  pdu->set_request_id(0x12345);
  for (const Column& c : kColumns) {
    pdu->add_var_bind(pmc_create_asn_object_id(c.oid, nullptr),
                      pmc_create_asn_value(c.text, c.type, nullptr));
  }
  return pdu;
}

IPmcSnmpCTarget* MakeTarget() {
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  target->set_version(0);
  target->set_community("harbor");
  target->set_max_size(1400);
  return target;
}

// The encoded message as plain bytes. Both decode benchmarks read it, so they parse identical
// input.
std::vector<std::uint8_t> PmcMessage() {
  IPmcPdu* pdu = MakePdu();
  IPmcSnmpCTarget* target = MakeTarget();
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  translator->select_stream("TransStream");
  translator->encode(pdu, target, raw, nullptr);
  // The message runs from the cursor for remaining() bytes. It is copied out here because the
  // packet is destroyed on the next line.
  std::vector<std::uint8_t> bytes(raw->get_cursor(), raw->get_cursor() + raw->remaining());
  raw->destroy();
  target->destroy();
  pdu->destroy();
  return bytes;
}

void BM_PmcEncode(benchmark::State& state) {
  IPmcPdu* pdu = MakePdu();
  IPmcSnmpCTarget* target = MakeTarget();
  // PDU, target and packet are made once and used again in every round, so the loop times the
  // encoding and not their construction.
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  translator->select_stream("TransStream");
  for (auto _ : state) {
    if (translator->encode(pdu, target, raw, nullptr) != NPmcResult::kSuccess) state.SkipWithError("encode");
    benchmark::DoNotOptimize(raw->get_cursor());
  }
  // One item is a whole message, not a binding: a round with ten bindings counts as 1.
  state.SetItemsProcessed(state.iterations());
  raw->destroy();
  target->destroy();
  pdu->destroy();
}
BENCHMARK(BM_PmcEncode);

void BM_PmcDecode(benchmark::State& state) {
  std::vector<std::uint8_t> bytes = PmcMessage();
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  // The packet only borrows the vector's bytes, so the vector has to outlive it. Every round
  // decodes this same packet without rewinding it, which needs each decode to begin at the same
  // first byte.
  raw->attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), NPmcRawOwnership::kNotOwned);
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  for (auto _ : state) {
    // Making and destroying the packet is part of the timed round, as the calloc and snmp_free_pdu
    // are in BM_NetSnmpParse.
    IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    if (translator->decode_packet(raw, packet, 0) != NPmcResult::kSuccess) state.SkipWithError("decode");
    packet->destroy();
  }
  state.SetItemsProcessed(state.iterations());
  // The decode alone into a fresh packet, as net-snmp's parse below.
  IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
  state.counters["heap calls/binding"] = HeapCallsPerBinding([&] { translator->decode_packet(raw, packet, 0); });
  packet->destroy();
  raw->destroy();
}
BENCHMARK(BM_PmcDecode);

// net-snmp's library, without reading any configuration.
void StartNetSnmp(netsnmp_session* session) {
  // The library is set up once per process, while the session settings below are filled in for
  // each caller.
  static bool started = false;
  if (!started) {
    // No MIB files: names are numeric here.
    setenv("MIBS", "", 1);
    // Has to come before init_snmp, which is where the configuration files would be read.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    init_snmp("kestbench");
    started = true;
  }
  // Resets the whole structure, so the fields are set after it, not before.
  snmp_sess_init(session);
  session->version = SNMP_VERSION_1;
  session->community = reinterpret_cast<u_char*>(const_cast<char*>("harbor"));
  // The length of "harbor" without its terminating zero; it has to change together with the text.
  session->community_len = 6;
}

netsnmp_pdu* NetSnmpPdu() {
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
  // The same request id as in MakePdu, 74565 in decimal, so both encoders write the same number.
  pdu->reqid = 0x12345;
  pdu->version = SNMP_VERSION_1;
  for (const Column& c : kColumns) {
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    read_objid(c.oid, name, &length);
    // The letters are snmp_add_var's type codes, which tell it how to read the text: "262144"
    // under 'i' becomes an integer. Octet strings take the default 's', and so would any type
    // added to kColumns without a case here.
    char type = 's';
    switch (c.type) {
      case NPmcAsnValue::kObjectId:
        type = 'o';
        break;
      case NPmcAsnValue::kTimeTicks:
        type = 't';
        break;
      case NPmcAsnValue::kInteger:
        type = 'i';
        break;
      default:
        break;
    }
    snmp_add_var(pdu, name, length, type, c.text);
  }
  return pdu;
}

void BM_NetSnmpBuild(benchmark::State& state) {
  netsnmp_session session;
  StartNetSnmp(&session);
  netsnmp_pdu* pdu = NetSnmpPdu();
  size_t size = 1400;
  // From malloc because snmp_build may reallocate the buffer, changing both pointer and size; the
  // pointer freed at the end is therefore whatever the last build left.
  auto* buffer = static_cast<u_char*>(std::malloc(size));
  for (auto _ : state) {
    // In and out as well: it starts at 0 in each round so that every message is built in the same
    // room instead of adding to the last one.
    size_t offset = 0;
    if (snmp_build(&buffer, &size, &offset, &session, pdu) != 0) {
      state.SkipWithError(snmp_api_errstring(snmp_errno));
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
  std::free(buffer);
  snmp_free_pdu(pdu);
}
BENCHMARK(BM_NetSnmpBuild);

void BM_NetSnmpParse(benchmark::State& state) {
  netsnmp_session session;
  StartNetSnmp(&session);
  std::vector<std::uint8_t> bytes = PmcMessage();
  for (auto _ : state) {
    // Zeroed, because snmp_free_pdu follows the structure's pointers even after a failed parse,
    // and from the C heap, because it ends by freeing the structure itself.
    netsnmp_pdu* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    if (snmp_parse(nullptr, &session, pdu, bytes.data(), bytes.size()) != 0)
      state.SkipWithError("snmp_parse");
    snmp_free_pdu(pdu);
  }
  state.SetItemsProcessed(state.iterations());
  // Allocated before counting starts and freed after it ends, like the packet in BM_PmcDecode, so
  // both figures cover the parsing alone.
  netsnmp_pdu* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
  state.counters["heap calls/binding"] =
      HeapCallsPerBinding([&] { snmp_parse(nullptr, &session, pdu, bytes.data(), bytes.size()); });
  snmp_free_pdu(pdu);
}
BENCHMARK(BM_NetSnmpParse);

}  // namespace
