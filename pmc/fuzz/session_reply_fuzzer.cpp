// The request session's reply handling under libFuzzer, apart from the
// sockets: the input is a sequence of datagrams, each framed as one flag byte
// (bit 0: sent by a stranger, not the agent asked), a 16-bit little-endian
// length and the bytes. They answer a request of four bindings (id 1); a
// tooBig answer splits it and the following datagrams answer the fragments
// (ids 2, 3, ...), whose replies merge back. Properties: a split keeps every
// binding; a stranger's datagram never ends a wait; a merge holds exactly the
// fragments' bindings. A property that fails aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "asn/pmc_asn_factories.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_reply_check.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace {

using NPmcResult::ECode;

constexpr std::int32_t kFirstId = 1;
constexpr std::size_t kFrameHeader = 3;

void Check(bool holds) {
  if (!holds) std::abort();
}

IPmcNetAddress* Ipv4(const char* text, std::uint16_t port) {
  IPmcNetAddress* address = nullptr;
  Check(pmc_create_net_address(NPmcNetAddress::kIPv4, &address) == NPmcResult::kSuccess);
  Check(address->assign_text(text, port) == NPmcResult::kSuccess);
  return address;
}

// The datagrams of the input, one at a time.
class Datagrams {
 public:
  Datagrams(const std::uint8_t* data, std::size_t size) : m_at(data), m_end(data + size) {}

  // The next datagram as a raw packet over a copy of exactly its bytes, and
  // whether a stranger sent it; null at the end of the input.
  IPmcRawPacket* next(bool* stranger) {
    if (static_cast<std::size_t>(m_end - m_at) < kFrameHeader) return nullptr;
    *stranger = (m_at[0] & 1) != 0;
    std::size_t length = m_at[1] | (static_cast<std::size_t>(m_at[2]) << 8);
    m_at += kFrameHeader;
    if (length > static_cast<std::size_t>(m_end - m_at)) length = static_cast<std::size_t>(m_end - m_at);
    auto* copy = static_cast<std::uint8_t*>(std::malloc(length == 0 ? 1 : length));
    if (length != 0) std::memcpy(copy, m_at, length);
    m_at += length;
    IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
    raw->attach(copy, static_cast<std::uint32_t>(length), NPmcRawOwnership::kRuntimeHeap);
    return raw;
  }

 private:
  const std::uint8_t* m_at;
  const std::uint8_t* m_end;
};

struct Peers {
  IPmcNetAddress* agent = Ipv4("127.0.0.1", 161);
  IPmcNetAddress* stranger = Ipv4("127.0.0.2", 161);
};

// Feeds datagrams to the request pdu until one ends the wait; the verdict, or
// a time-out when the input runs out.
pmc_reply::Verdict Await(Datagrams& input, const Peers& peers, IPmcPdu* pdu, IPmcSnmpTarget* target) {
  bool stranger = false;
  while (IPmcRawPacket* raw = input.next(&stranger)) {
    const pmc_reply::Verdict verdict =
        pmc_reply::CheckReceived(raw, stranger ? peers.stranger : peers.agent, peers.agent, pdu, target);
    raw->destroy();
    Check(!(stranger && verdict.ends));
    if (verdict.ends) return verdict;
  }
  return pmc_reply::Verdict{NPmcResult::kReceiveTimeout, true, 0};
}

// The request and its fragments, as send_sync runs them; ids count up.
ECode Exchange(Datagrams& input, const Peers& peers, IPmcPdu* pdu, IPmcSnmpTarget* target, std::int32_t* nextId,
               int depth) {
  pdu->set_request_id((*nextId)++);
  const pmc_reply::Verdict verdict = Await(input, peers, pdu, target);
  if (verdict.fragments == 0 || depth > 8) return verdict.code;
  const std::uint32_t before = pdu->get_var_bind_list() == nullptr ? 0 : pdu->get_var_bind_list()->count();
  IPmcPduList* fragments = nullptr;
  const ECode split = pmc_reply::SplitPdu(pdu, verdict.fragments, &fragments);
  if (split != NPmcResult::kSuccess) {
    Check(split == NPmcResult::kCannotFragment);
    Check(pdu->get_var_bind_list() == nullptr || pdu->get_var_bind_list()->count() == before);
    return split;
  }
  std::uint32_t parts = 0;
  IPmcListIterator* it = fragments->create_iterator(nullptr);
  for (IPmcPdu* fragment; (fragment = fragments->item_at(it)) != nullptr; fragments->advance(it))
    parts += fragment->get_var_bind_list()->count();
  Check(parts == before);
  Check(pdu->get_var_bind_list()->count() == 0);
  ECode code = NPmcResult::kSuccess;
  std::uint32_t answered = 0;
  fragments->reset_iterator(it);
  for (IPmcPdu* fragment; code == NPmcResult::kSuccess && (fragment = fragments->item_at(it)) != nullptr;
       fragments->advance(it)) {
    code = Exchange(input, peers, fragment, target, nextId, depth + 1);
    if (fragment->get_var_bind_list() != nullptr) answered += fragment->get_var_bind_list()->count();
  }
  fragments->destroy_iterator(it);
  if (code == NPmcResult::kSuccess) {
    Check(pmc_reply::MergeFragments(pdu, fragments) == NPmcResult::kSuccess);
    Check(pdu->get_var_bind_list()->count() == answered);
  }
  fragments->destroy();
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(pms_get_snmp_translator()->select_stream("TransStream") == NPmcResult::kSuccess);
  static const Peers peers;
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  pdu->set_type(NPmcPduType::kGetRequest);
  for (const char* oid : {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0"})
    pdu->add_var_bind(pmc_create_asn_object_id(oid, nullptr), nullptr);
  IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
  target->set_version(0);
  target->set_community("public");
  Datagrams input(data, size);
  std::int32_t nextId = kFirstId;
  Exchange(input, peers, pdu, target, &nextId, 0);
  target->destroy();
  pdu->destroy();
  return 0;
}
