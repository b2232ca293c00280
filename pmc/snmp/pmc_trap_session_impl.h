// TrapSession: the object behind IPmcSnmpTrapSession, itself the receiver
// thread; it deletes itself when its run ends.
#pragma once

#include "base/pmc_thread.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_datagram_receiver.h"
#include "snmp/pmc_trap_session.h"

class ObserverInvoker;

class TrapSession final : public CPmcThread, public IPmcSnmpTrapSession {
 public:
  // The receive period: the receiver looks at its cancel flag this often.
  static constexpr std::int32_t kReceivePeriod = 1000;

  static TrapSession* create(std::int32_t protocol, std::uint16_t port, NPmcResult::ECode* result);

  void run() override;
  NPmcResult::ECode get_local_address(IPmcNetworkAddress** out) override;
  NPmcResult::ECode attach_observer(IPmcSnmpTrapObserver* observer) override;
  NPmcResult::ECode detach_observer(IPmcSnmpTrapObserver* observer) override;

 private:
  TrapSession() = default;
  ~TrapSession() override;

  // Decodes one datagram from sender and queues it for the observers; a
  // datagram that does not decode is dropped.
  void deliver(IPmcRawPacket* raw, IPmcNetAddress* sender);

  IPmcDataGramSocket* m_socket = nullptr;  // owned
  ObserverInvoker* m_invoker = nullptr;    // owned until it ends itself
  CPmcDatagramReceiver m_receiver;
};
