// ObserverInvoker: the trap session's dispatcher thread. It keeps the
// observer list and a queue of requests; each posted request wakes it once
// through a semaphore, and it calls the observers one notification at a time.
// A queue of at most kMaximumWaitingTraps traps keeps a flood from a printer
// (or anyone) bounded behind a slow observer.
#pragma once

#include <cstdint>

#include "base/pmc_locks.h"
#include "base/pmc_thread.h"
#include "snmp/pmc_trap_session.h"

class ObserverInvoker final : public CPmcThread {
 public:
  enum ERequestKind : std::int32_t {
    kDestroy = 0,
    kFireTrap = 1,
  };
  // The most kFireTrap requests that wait: the next one drops the oldest.
  static constexpr std::int32_t kMaximumWaitingTraps = 256;
  // The semaphore's cap; requests posted past it wait uncounted in the queue.
  static constexpr std::int32_t kMaximumWakeUps = 10;

  // A new dispatcher with its thread made, suspended; null with -3 without
  // memory or -1 when the thread cannot be made.
  static ObserverInvoker* create(NPmcResult::ECode* result);

  void run() override;

  NPmcResult::ECode attach_observer(IPmcSnmpTrapObserver* observer);
  NPmcResult::ECode detach_observer(IPmcSnmpTrapObserver* observer);

  // Queues a request; a kFireTrap request takes over packet. -3 without
  // memory (the packet is destroyed then).
  NPmcResult::ECode post(ERequestKind kind, IPmcSnmpPacket* packet);

  // Ends the dispatcher: a started one takes kDestroy after what is queued and
  // deletes itself, one never started is deleted here.
  void finish();

 private:
  struct Request;

  ObserverInvoker();
  ~ObserverInvoker() override;

  // Takes the first request off the queue; null when it is empty. Under
  // m_queueLock.
  Request* take();
  // Calls every attached observer with packet. Under m_lock.
  void fire(IPmcSnmpPacket* packet);
  // Whether observer is in the live list. Under m_lock.
  bool attached(IPmcSnmpTrapObserver* observer) const;
  // Makes room for count entries in an observer array; false without memory.
  static bool reserve(IPmcSnmpTrapObserver*** array, std::int32_t* capacity, std::int32_t count);
  static void free_request(Request* request);

  // Guards the observer list and is held through every notification, so a
  // detach returns only once no call to that observer is running.
  CPmcCriticalSection m_lock;
  IPmcSnmpTrapObserver** m_observers = nullptr;  // kestpmc's heap, in attach order
  std::int32_t m_observerCount = 0;
  std::int32_t m_observerCapacity = 0;
  // The round's copy of the list, so that changes made inside on_trap never
  // disturb the walk.
  IPmcSnmpTrapObserver** m_round = nullptr;
  std::int32_t m_roundCapacity = 0;
  // Guards the request queue alone: the receiver posts while an observer
  // runs, so a slow observer never holds up the socket.
  CPmcCriticalSection m_queueLock;
  Request* m_head = nullptr;
  Request* m_tail = nullptr;
  std::int32_t m_waitingTraps = 0;
  CPmcSemaphore m_requestCount;
};
