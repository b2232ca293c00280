// TrapSession: the receive loop, the session's ending and the exported
// factory.
#include "snmp/pmc_trap_session_impl.h"

#include <new>

#include "asn/pmc_asn_value.h"
#include "log/pmc_log.h"
#include "snmp/pmc_observer_invoker.h"
#include "snmp/pmc_snmp_codec.h"

namespace {

constexpr char kTrapLog[] = "snmp";
constexpr char kTrapRunName[] = "TrapSession::run";
// Translate kind 0: a community target, filled with version and community.
constexpr std::int32_t kTrapTranslateKind = 0;

// The low 32 bits of an address, for the log's "0x%x".
unsigned int TrapLogId(const void* address) {
  // On a 64-bit system two packets may show the same number, so it serves only for reading the
  // log.
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu);
}

}  // namespace

// Every failure after the first test falls through to the one delete at the end. The destructor
// copes with a session that is only partly built.
TrapSession* TrapSession::create(std::int32_t protocol, std::uint16_t port, NPmcResult::ECode* result) {
  TrapSession* session = new (std::nothrow) TrapSession();
  if (session == nullptr || !session->m_receiver.prepare()) {
    // Deleting null does nothing, so both failures can share this branch.
    delete session;
    *result = NPmcResult::kOutOfMemory;
    return nullptr;
  }
  NPmcNetAddress::EProtocol socketProtocol = NPmcNetAddress::kUnknown;
  if (protocol == IPmcNetworkAddress::kIp) socketProtocol = NPmcNetAddress::kIPv4;
  if (protocol == IPmcNetworkAddress::kIpx) socketProtocol = NPmcNetAddress::kIpx;
  // This code stands when the protocol is neither IP nor IPX, as no socket is then tried.
  NPmcResult::ECode code = NPmcResult::kInvalidArgument;
  if (socketProtocol != NPmcNetAddress::kUnknown) {
    code = port != 0 ? pmc_create_data_gram_server_socket(socketProtocol, port, &session->m_socket)
                     : pmc_create_data_gram_socket(socketProtocol, &session->m_socket);
  }
  if (code == NPmcResult::kSuccess) {
    session->m_invoker = ObserverInvoker::create(&code);
    // The dispatcher runs before the receiver thread is made, so it is ready for the first packet
    // posted. If _initialize then fails, the destructor finishes it.
    if (session->m_invoker != nullptr) session->m_invoker->start();
  }
  if (code == NPmcResult::kSuccess && session->_initialize(nullptr, kDestroyOnExit) != NPmcResult::kSuccess) {
    code = NPmcResult::kOutOfMemory;
  }
  *result = code;
  if (code == NPmcResult::kSuccess) return session;
  delete session;
  return nullptr;
}

// The invoker is told to finish and is not deleted here, as it ends itself. Either pointer is null
// when create failed early.
TrapSession::~TrapSession() {
  if (m_invoker != nullptr) m_invoker->finish();
  if (m_socket != nullptr) m_socket->destroy();
}

NPmcResult::ECode TrapSession::get_local_address(IPmcNetworkAddress** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  *out = nullptr;
  IPmcNetAddress* local = m_socket->get_local_address();
  if (local == nullptr) return NPmcResult::kError;
  NPmcResult::ECode code = NPmcResult::kSuccess;
  *out = pmc_textual_sender(local, &code);
  return code;
}

NPmcResult::ECode TrapSession::attach_observer(IPmcSnmpTrapObserver* observer) {
  return m_invoker->attach_observer(observer);
}

NPmcResult::ECode TrapSession::detach_observer(IPmcSnmpTrapObserver* observer) {
  return m_invoker->detach_observer(observer);
}

// The packet belongs to this method until post. Each step runs only if the one before succeeded,
// and a failure destroys the packet without telling the observers.
void TrapSession::deliver(IPmcRawPacket* raw, IPmcNetAddress* sender) {
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcSnmpPacket* packet = pms_create_snmp_packet(&code);
  if (packet == nullptr) return;
  code = pms_get_snmp_translator()->decode_packet(raw, packet, kTrapTranslateKind);
  IPmcNetworkAddress* from = nullptr;
  if (code == NPmcResult::kSuccess) from = pmc_textual_sender(sender, &code);
  if (code == NPmcResult::kSuccess) code = packet->get_target()->set_address(from);
  // The textual address is destroyed whether or not the target accepted it.
  if (from != nullptr) from->destroy();
  if (code != NPmcResult::kSuccess) {
    packet->destroy();
    return;
  }
  // Logged before post, because the packet passes to the dispatcher thread there and must not be
  // used afterwards.
  pmc_log_write(kTrapLog, NPmcLogging::kLogInfo, "[TrapSession]: receive packet(0x%x).", TrapLogId(packet));
  m_invoker->post(ObserverInvoker::kFireTrap, packet);
}

// One raw packet serves every datagram. Without it the loop is skipped and the thread ends at
// once.
void TrapSession::run() {
  pmc_log_write(kTrapLog, NPmcLogging::kLogTrace, "[%s] enter.", kTrapRunName);
  NPmcResult::ECode code = NPmcResult::kSuccess;
  IPmcRawPacket* raw = pms_create_raw_packet(&code);
  while (raw != nullptr) {
    IPmcNetAddress* sender = nullptr;
    // sender is used and destroyed only after a successful receive. A failed one, such as an
    // expired period, just leads to the cancel test.
    if (m_receiver.receive(m_socket, kReceivePeriod, raw, &sender) == NPmcResult::kSuccess) {
      deliver(raw, sender);
      sender->destroy();
    }
    // Tested after delivery, so a datagram already received is still queued when stop comes in
    // meanwhile.
    if (is_cancelation()) break;
  }
  if (raw != nullptr) raw->destroy();
  pmc_log_write(kTrapLog, NPmcLogging::kLogInfo, "[TrapSession]: canceled.");
  pmc_log_write(kTrapLog, NPmcLogging::kLogTrace, "[%s] exit.", kTrapRunName);
}

extern "C" IPmcSnmpTrapSession* pms_create_snmp_trap_session(std::int32_t protocol, std::uint16_t port,
                                                             NPmcResult::ECode* err) {
  // create writes its result unconditionally, so it gets a local code and a null err is left to
  // pmc_report.
  NPmcResult::ECode code = NPmcResult::kSuccess;
  TrapSession* session = TrapSession::create(protocol, port, &code);
  pmc_report(err, code);
  return session;
}
