// The SNMP trap session: a receiver thread listens on a datagram socket,
// decodes every SNMP message that arrives and queues it; a dispatcher thread
// hands each packet to the attached observers, so a slow observer never
// blocks the socket. Callers outside the package use it to take traps from
// any printer on the network; no code of the package creates one.
//
// Calling order: create, attach_observer for each observer, start, receive
// notifications, stop. After stop the session ends itself within one receive
// period (1,000 ms) and must not be used again; a session never started is
// ended with destroy. Traps queued before stop are still delivered until the
// dispatcher ends, so a caller that must hear nothing more detaches its
// observers first, then stops: detach_observer waits for a running
// notification and no call follows its return.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "base/pmc_thread.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"

// The caller's observer. The packet is lent for the duration of the call; an
// observer that keeps data copies it. Calls come on the dispatcher thread,
// one at a time; an observer may attach or detach observers from inside.
class IPmcSnmpTrapObserver {
 public:
  virtual void on_trap(IPmcSnmpPacket* packet) = 0;

 protected:
  ~IPmcSnmpTrapObserver() = default;
};

class IPmcSnmpTrapSession : public virtual IPmcThread {
 public:
  // The listening socket's local address as a network address (*out, the
  // caller's); -2 for null out.
  virtual NPmcResult::ECode get_local_address(IPmcNetworkAddress** out) = 0;
  // Appends the observer (one may be attached more than once); -2 for null.
  virtual NPmcResult::ECode attach_observer(IPmcSnmpTrapObserver* observer) = 0;
  // Removes every entry of the observer; -2 for null.
  virtual NPmcResult::ECode detach_observer(IPmcSnmpTrapObserver* observer) = 0;

 protected:
  ~IPmcSnmpTrapSession() = default;
};

extern "C" {
// A new session listening on port (0: a port the system chooses) for protocol
// 1 (IP) or 2 (IPX), its dispatcher running and its receiver suspended; null
// with the code through err (which may be null): -2 for another protocol, the
// socket's code (-202 for a port in use), -1 when the dispatcher's thread
// cannot be made, -3 without memory or the receiver's thread.
IPmcSnmpTrapSession* pms_create_snmp_trap_session(std::int32_t protocol, std::uint16_t port,
                                                  NPmcResult::ECode* err);
}
