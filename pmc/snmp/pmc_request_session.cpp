// RequestSession: requests with tries and fragmentation, broadcasts, and the
// exported factory.
#include "snmp/pmc_request_session.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "asn/pmc_asn_value.h"
#include "log/pmc_log.h"
#include "snmp/pmc_reply_check.h"

using NPmcResult::ECode;

namespace {

// Sends a request and waits for its answer, or broadcasts one and gathers a packet per answering
// address. send_sync runs send_and_receive, which encodes once, sends, and passes received
// datagrams to pmc_reply::CheckReceived; if fragments are asked for, fragment_process splits the
// PDU, puts the parts through send_sync again and merges the replies. A broadcast hands its
// datagrams to collect until its tries run out. Calls on one session share m_socket, which
// open_socket replaces each time, and m_receiver, with no lock around them, so they must not
// overlap.
constexpr char kSessionLog[] = "snmp";
constexpr char kBroadcastName[] = "RequestSession::send_broad_cast_sync";
// Characters of an IPX address text that name its network.
constexpr std::size_t kIpxNetworkDigits = 8;
constexpr char kAnyIpxNetwork[] = "00000000";

// The process-wide request counter: incremented before every send, so the
// first request id is 0.
LONG volatile g_requestCounter = -1;

// Destroys a kestpmc object when it goes out of scope.
template <class T>
class Held {
 public:
  explicit Held(T* object = nullptr) : m_object(object) {}
  ~Held() {
    if (m_object != nullptr) m_object->destroy();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  T* get() const { return m_object; }
  // The callee overwrites the pointer without destroying an object already held, so this is for an
  // empty Held.
  T** out() { return &m_object; }
  // Gives up ownership: the destructor then finds null and destroys nothing.
  T* release() {
    T* object = m_object;
    m_object = nullptr;
    return object;
  }

 private:
  T* m_object;
};

// Milliseconds left of timeout since start. The tick difference is taken as
// unsigned 32 bits, so a wait across the tick count's wrap ends on time.
std::int64_t Remaining(DWORD start, std::int32_t timeout) {
  // With start 0xFFFFFFF0 and a tick count of 0x10 now, elapsed is 0x20, or 32 ms; of a timeout of
  // 1000, 968 are left.
  const DWORD elapsed = GetTickCount() - start;
  // The signed 64-bit result goes negative once the time is overrun, where an unsigned one would
  // turn into a huge wait.
  return static_cast<std::int64_t>(timeout) - static_cast<std::int64_t>(elapsed);
}

// The text of a textual address, "" when it has none.
const char* AddressText(IPmcNetworkAddress* address) {
  IPmcTextBuffer* text = address == nullptr ? nullptr : address->get_address();
  const char* data = text == nullptr ? nullptr : text->get_data();
  return data == nullptr ? "" : data;
}

// Whether an IPX broadcast to destination takes a reply from sender: the
// "any" network takes every reply, another only its own network's.
bool OnBroadcastNetwork(const char* destination, IPmcNetworkAddress* sender) {
  if (std::strncmp(destination, kAnyIpxNetwork, kIpxNetworkDigits) == 0) return true;
  const char* from = AddressText(sender);
  // Without the length test two equal short texts, such as two empty ones, would count as the same
  // network.
  return std::strlen(destination) >= kIpxNetworkDigits && std::strncmp(destination, from, kIpxNetworkDigits) == 0;
}

}  // namespace

// ---- Creation --------------------------------------------------------------------

RequestSession* RequestSession::create() {
  RequestSession* session = new (std::nothrow) RequestSession();
  if (session == nullptr) return nullptr;
  // A receiver that cannot prepare makes the whole creation fail, so a session that is handed out
  // can receive.
  if (!session->m_receiver.prepare()) {
    session->destroy();
    return nullptr;
  }
  return session;
}

RequestSession::~RequestSession() {
  release_socket();
}

void RequestSession::destroy() {
  delete this;
}

std::int32_t RequestSession::next_request_id() {
  // The interlocked increment returns the new value, so sessions on different threads get
  // different ids until the 32-bit counter wraps.
  return InterlockedIncrement(&g_requestCounter);
}

ECode RequestSession::reserved_operation(void*, void*, void*, void*) {
  return NPmcResult::kNotImplemented;
}

void RequestSession::release_socket() {
  if (m_socket != nullptr) m_socket->destroy();
  // Cleared so that the destructor or the next open_socket does not destroy the same socket twice.
  m_socket = nullptr;
}

ECode RequestSession::open_socket(IPmcSnmpTarget* target, IPmcNetAddress** destination) {
  *destination = nullptr;
  // Done before the address is looked at, so the last call's socket is gone even when this call
  // fails on its arguments.
  release_socket();
  IPmcNetworkAddress* address = target->get_address();
  if (address == nullptr) return NPmcResult::kInvalidArgument;
  NPmcNetAddress::EProtocol protocol = NPmcNetAddress::kUnknown;
  if (address->get_protocol() == IPmcNetworkAddress::kIp) protocol = NPmcNetAddress::kIPv4;
  if (address->get_protocol() == IPmcNetworkAddress::kIpx) protocol = NPmcNetAddress::kIpx;
  if (protocol == NPmcNetAddress::kUnknown) return NPmcResult::kInvalidArgument;
  const ECode code = pmc_create_data_gram_socket(protocol, &m_socket);
  if (code != NPmcResult::kSuccess) return code;
  return pmc_create_net_address_from_ipmc_network_address(address, destination);
}

// ---- One request -------------------------------------------------------------------

ECode RequestSession::send_sync(IPmcPdu* pdu, IPmcSnmpTarget* target) {
  if (pdu == nullptr || target == nullptr) return NPmcResult::kInvalidArgument;
  std::int32_t fragments = 0;
  const ECode code = send_and_receive(pdu, target, &fragments);
  // A non-zero count comes either from an encoding that exceeded the message size or from an
  // agent's tooBig answer; both are handled by splitting.
  if (fragments == 0) return code;
  return fragment_process(pdu, target, fragments);
}

ECode RequestSession::send_and_receive(IPmcPdu* pdu, IPmcSnmpTarget* target, std::int32_t* fragments) {
  *fragments = 0;
  Held<IPmcNetAddress> destination;
  ECode code = open_socket(target, destination.out());
  if (code != NPmcResult::kSuccess) return code;
  Held<IPmcRawPacket> request(pms_create_raw_packet(&code));
  if (request.get() == nullptr) return code;
  Held<IPmcRawPacket> reply(pms_create_raw_packet(&code));
  if (reply.get() == nullptr) return code;

  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  // Set before encoding and kept for all tries, so a late answer to an earlier try still matches.
  pdu->set_request_id(next_request_id());
  std::int32_t fitted = 0;
  code = translator->encode(pdu, target, request.get(), &fitted);
  if (code == NPmcResult::kMessageTooBig) {
    IPmcVarBindList* list = pdu->get_var_bind_list();
    *fragments = pmc_reply::FragmentsForFit(list == nullptr ? 0 : list->count(), fitted);
    // The count goes back to send_sync, which does the splitting. With 5 bindings of which 2
    // fitted it is (5 + 2 - 1) / 2 = 3, giving parts of 2, 2 and 1 bindings.
    if (*fragments != 0) return code;
    // Not one binding fits: no split can help.
    pmc_log_write(kSessionLog, NPmcLogging::kLogError,
                  "[RequestSession::fragment_pdu] can't fragment the packet[%d] any more.", pdu->get_request_id());
    return NPmcResult::kCannotFragment;
  }
  if (code != NPmcResult::kSuccess) return code;

  const std::int32_t timeout = target->get_timeout();
  const std::int32_t retries = target->get_retries();
  const char* destinationText = AddressText(target->get_address());
  pmc_log_write(kSessionLog, NPmcLogging::kLogInfo, "_send_and_receive(): timeout= %d, retries=%d", timeout,
                retries);
  // A call that took no reply ends as a time-out.
  ECode result = NPmcResult::kReceiveTimeout;
  // retries counts the sends after the first: 2 means up to three sends. A negative value sends
  // nothing and ends as a time-out.
  for (std::int32_t attempt = 0; attempt <= retries; ++attempt) {
    pmc_log_write(kSessionLog, NPmcLogging::kLogDebug, "_send_and_receive(): try %d, destination=%s", attempt,
                  destinationText);
    // The message runs from the packet's cursor to the end of its block. Nothing in the loop moves
    // that cursor, so each try sends the same bytes.
    code = m_socket->send(request.get()->get_cursor(), static_cast<std::int32_t>(request.get()->remaining()),
                          destination.get());
    if (code != NPmcResult::kSuccess) return code;
    const DWORD start = GetTickCount();
    // The time left is worked out again after a dropped datagram, so strays cannot lengthen a try:
    // with a timeout of 1000, one dropped at 300 ms leaves 700. A timeout below 1 sends without
    // listening.
    for (std::int64_t left = Remaining(start, timeout); left >= 1; left = Remaining(start, timeout)) {
      Held<IPmcNetAddress> sender;
      code = m_receiver.receive(m_socket, static_cast<std::int32_t>(left), reply.get(), sender.out());
      // Silence ends only this try; the break leads to the next send.
      if (code == NPmcResult::kReceiveTimeout) {
        pmc_log_write(kSessionLog, NPmcLogging::kLogError, "_send_and_receive(): receive timeout.");
        result = code;
        break;
      }
      // Any other receive error ends the call at once, with no further tries.
      if (code != NPmcResult::kSuccess) {
        pmc_log_write(kSessionLog, NPmcLogging::kLogError, "_send_and_receive(): error=%d.", code);
        return code;
      }
      pmc_log_write(kSessionLog, NPmcLogging::kLogDebug, "_send_and_receive(): receive from %s",
                    destinationText);
      const pmc_reply::Verdict verdict =
          pmc_reply::CheckReceived(reply.get(), sender.get(), destination.get(), pdu, target);
      if (!verdict.ends) {
        // The reason for the drop is kept as the result in case the time runs out before another
        // receive. A time-out reported by receive, or a later drop, replaces it.
        result = verdict.code;
        continue;
      }
      *fragments = verdict.fragments;
      // For tooBig this returns with *fragments already set, which is what makes send_sync split
      // the request.
      if (verdict.code != NPmcResult::kSuccess) return verdict.code;
      // The answering agent becomes the target's address.
      Held<IPmcNetworkAddress> answered(pmc_textual_sender(sender.get(), &code));
      // The PDU has already taken the reply by now, so an error from here on comes back with the
      // decoded bindings in place.
      if (answered.get() == nullptr) return code;
      return target->set_address(answered.get());
    }
  }
  return result;
}

ECode RequestSession::fragment_process(IPmcPdu* pdu, IPmcSnmpTarget* target, std::int32_t fragments) {
  Held<IPmcPduList> parts;
  ECode code = pmc_reply::SplitPdu(pdu, fragments, parts.out());
  // On failure SplitPdu has left the request unsplit and made no parts, so there is nothing to
  // undo.
  if (code != NPmcResult::kSuccess) return code;
  pmc_log_write(kSessionLog, NPmcLogging::kLogInfo, "[RequestSession::fragment_process] packet[%d] is fragmented to %d.",
                pdu->get_request_id(), fragments);
  IPmcListIterator* it = parts.get()->create_iterator(&code);
  if (it == nullptr) return code;
  for (IPmcPdu* fragment; (fragment = parts.get()->item_at(it)) != nullptr; parts.get()->advance(it)) {
    // Parts go out one after another because each send replaces the session's socket. Each gets
    // its own request id and may be split again; this ends at a single binding, where SplitPdu
    // works out 1 / 2 = 0 bindings per part and refuses.
    code = send_sync(fragment, target);
    if (code != NPmcResult::kSuccess) break;
  }
  parts.get()->destroy_iterator(it);
  if (code != NPmcResult::kSuccess) return code;
  // Reached only when all parts were answered. An error at index 1 of the second part, after 2
  // bindings in the first, becomes index 3 of the whole request.
  return pmc_reply::MergeFragments(pdu, parts.get());
}

ECode RequestSession::send_packet_sync(IPmcSnmpPacket* packet) {
  if (packet == nullptr) return NPmcResult::kInvalidArgument;
  // The packet gives up both objects for the call and gets them back whatever the result, so its
  // owner still finds them after an error. A missing one is null here and is refused by send_sync.
  IPmcPdu* pdu = packet->detach_pdu();
  IPmcSnmpTarget* target = packet->detach_target();
  const ECode code = send_sync(pdu, target);
  packet->set_pdu(pdu);
  packet->set_target(target);
  return code;
}

// ---- Broadcast -----------------------------------------------------------------------

ECode RequestSession::send_broad_cast_packet_sync(IPmcSnmpPacket* packet, IPmcSnmpPacketList** out) {
  if (packet == nullptr) return NPmcResult::kInvalidArgument;
  IPmcPdu* pdu = packet->detach_pdu();
  IPmcSnmpTarget* target = packet->detach_target();
  // broadcast refuses a null PDU or target, so neither needs a test before the packet gets them
  // back.
  const ECode code = send_broad_cast_sync(pdu, target, out);
  packet->set_pdu(pdu);
  packet->set_target(target);
  return code;
}

ECode RequestSession::send_broad_cast_sync(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcSnmpPacketList** out) {
  pmc_log_write(kSessionLog, NPmcLogging::kLogTrace, "[%s] enter.", kBroadcastName);
  // broadcast has many early returns; calling it from here gives each of them its exit line.
  const ECode code = broadcast(pdu, target, out);
  pmc_log_write(kSessionLog, NPmcLogging::kLogTrace, "[%s] exit.", kBroadcastName);
  return code;
}

ECode RequestSession::broadcast(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcSnmpPacketList** out) {
  if (pdu == nullptr || target == nullptr || out == nullptr || target->get_address() == nullptr)
    return NPmcResult::kInvalidArgument;
  Held<IPmcNetAddress> destination;
  ECode code = open_socket(target, destination.out());
  if (code != NPmcResult::kSuccess) return code;
  // Needed on each call, since open_socket has just made a new socket, and before the send,
  // because sockets refuse broadcast addresses without this option.
  code = m_socket->set_broadcast(true);
  if (code != NPmcResult::kSuccess) return code;
  Held<IPmcRawPacket> request(pms_create_raw_packet(&code));
  if (request.get() == nullptr) return code;
  Held<IPmcRawPacket> reply(pms_create_raw_packet(&code));
  if (reply.get() == nullptr) return code;
  pdu->set_request_id(next_request_id());
  // No fitted count is asked for: a broadcast is not split, and a request that is too big ends it
  // with the encoder's error.
  code = pms_get_snmp_translator()->encode(pdu, target, request.get(), nullptr);
  if (code != NPmcResult::kSuccess) return code;
  Held<IPmcSnmpPacketList> list(pms_create_snmp_packet_list(&code));
  if (list.get() == nullptr) return code;

  const std::int32_t timeout = target->get_timeout();
  const std::int32_t retries = target->get_retries();
  const char* destinationText = AddressText(target->get_address());
  const bool ipx = target->get_address()->get_protocol() == IPmcNetworkAddress::kIpx;
  pmc_log_write(kSessionLog, NPmcLogging::kLogInfo, "broad cast: timeout= %d, retries=%d, destination=%s",
                timeout, retries, destinationText);
  // Replies do not end the tries as they do in send_and_receive. The repeated sends give agents
  // that missed one another chance, and collect ignores those that answer again.
  for (std::int32_t attempt = 0; attempt <= retries && code == NPmcResult::kSuccess; ++attempt) {
    pmc_log_write(kSessionLog, NPmcLogging::kLogDebug, "broad cast: try %d.", attempt);
    code = m_socket->send(request.get()->get_cursor(), static_cast<std::int32_t>(request.get()->remaining()),
                          destination.get());
    const DWORD start = GetTickCount();
    // Each try listens for its full timeout however many replies come in: 1000 ms with 2 retries
    // takes about three seconds.
    for (std::int64_t left = Remaining(start, timeout); code == NPmcResult::kSuccess && left >= 1;
         left = Remaining(start, timeout)) {
      Held<IPmcNetAddress> sender;
      code = m_receiver.receive(m_socket, static_cast<std::int32_t>(left), reply.get(), sender.out());
      if (code == NPmcResult::kReceiveTimeout) {
        // Silence is the normal end of a try, so it must not stop the outer loop. With no answers
        // at all the call succeeds with an empty list.
        code = NPmcResult::kSuccess;
        break;
      }
      if (code == NPmcResult::kSuccess) code = collect(reply.get(), sender.get(), target, list.get(), ipx);
    }
  }
  // The packets gathered so far are destroyed with list, and *out is not written.
  if (code != NPmcResult::kSuccess) {
    pmc_log_write(kSessionLog, NPmcLogging::kLogError, "broad cast: error=%d.", code);
    return code;
  }
  *out = list.release();
  return NPmcResult::kSuccess;
}

ECode RequestSession::collect(IPmcRawPacket* raw, IPmcNetAddress* sender, IPmcSnmpTarget* target,
                              IPmcSnmpPacketList* list, bool ipx) {
  ECode code = NPmcResult::kSuccess;
  Held<IPmcNetworkAddress> from(pmc_textual_sender(sender, &code));
  if (from.get() == nullptr) return code;
  // Success here means only that the datagram is passed over; an error code would end the whole
  // broadcast.
  if (ipx && !OnBroadcastNetwork(AddressText(target->get_address()), from.get())) return NPmcResult::kSuccess;

  // search_new_packet: a sender already collected adds nothing.
  IPmcListIterator* it = list->create_iterator(&code);
  if (it == nullptr) {
    pmc_log_write(kSessionLog, NPmcLogging::kLogError, "[%s] fail search_new_packet().", kBroadcastName);
    return code;
  }
  bool known = false;
  for (IPmcSnmpPacket* packet; !known && (packet = list->item_at(it)) != nullptr; list->advance(it)) {
    IPmcNetworkAddress* seen = packet->get_target() == nullptr ? nullptr : packet->get_target()->get_address();
    // Senders are told apart by address alone, and before decoding, so a repeated answer costs no
    // new objects.
    known = seen != nullptr && seen->equals(from.get());
  }
  // Destroyed before the return for a known sender and before push_back changes the list.
  list->destroy_iterator(it);
  if (known) return NPmcResult::kSuccess;

  pmc_log_write(kSessionLog, NPmcLogging::kLogDebug, "broad cast: receive from new address:%s", AddressText(from.get()));
  Held<IPmcPdu> pdu(pms_create_pdu(&code));
  if (pdu.get() == nullptr) return code;
  // Each answer is decoded into a target of its own, of the same type as the request's, so the
  // caller's target stays as it is for the remaining tries.
  Held<IPmcSnmpTarget> answered(pms_create_snmp_target(target->get_type(), &code));
  if (answered.get() == nullptr) return code;
  // A reply that does not decode is dropped.
  if (pms_get_snmp_translator()->decode(raw, pdu.get(), answered.get(), -1) != NPmcResult::kSuccess)
    return NPmcResult::kSuccess;
  // This stored address is what later datagrams are compared with; without it the same agent would
  // be collected again.
  code = answered.get()->set_address(from.get());
  if (code != NPmcResult::kSuccess) return code;
  Held<IPmcSnmpPacket> packet(pms_create_snmp_packet(&code));
  if (packet.get() == nullptr) return code;
  // release() passes the PDU to the packet, so it is not also destroyed when this method returns;
  // the target follows in the same way.
  packet.get()->set_pdu(pdu.release());
  packet.get()->set_target(answered.release());
  code = list->push_back(packet.get());
  // The list owns the packet only once push_back has succeeded; after a failure Held still
  // destroys it.
  if (code == NPmcResult::kSuccess) packet.release();
  return code;
}

extern "C" IPmcSnmpRequestSession* pms_create_snmp_request_session(ECode* result) {
  RequestSession* session = RequestSession::create();
  // A null session is reported as out of memory, whether the object itself or its receiver's
  // preparation failed.
  pmc_report(result, session == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return session;
}
