// ObserverInvoker: the observer list, the request queue and the dispatch loop.
#include "snmp/pmc_observer_invoker.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/pmc_memory.h"
#include "log/pmc_log.h"

namespace {

// Queues traps from posting threads and delivers them to the attached observers on one dispatcher
// thread. A post links the request under the queue lock and releases the semaphore; the thread
// wakes, drains the queue and calls the observers under the separate list lock. Each request owns
// its packet until it is freed, after its round or when a full queue drops it. The kDestroy
// request ends the loop, so finish is the last call its owner makes.
constexpr char kInvokerLog[] = "snmp";
constexpr char kInvokerRunName[] = "ObserverInvoker::run";

// The low 32 bits of an address, for the log's "0x%x".
unsigned int InvokerLogId(const void* address) {
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu);
}

}  // namespace

// A queue node that owns its packet: whoever unlinks it must pass it to free_request.
struct ObserverInvoker::Request : CPmcHeapObject {
  std::int32_t kind = kDestroy;
  IPmcSnmpPacket* packet = nullptr;  // owned; none for kDestroy
  Request* next = nullptr;
};

ObserverInvoker* ObserverInvoker::create(NPmcResult::ECode* result) {
  ObserverInvoker* invoker = new (std::nothrow) ObserverInvoker();
  if (invoker == nullptr) {
    *result = NPmcResult::kOutOfMemory;
    return nullptr;
  }
  // With kDestroyOnExit the object goes away with its thread, so a started dispatcher must not be
  // deleted from outside. Here the thread has not run, and a plain delete is right.
  if (invoker->_initialize(nullptr, kDestroyOnExit) != NPmcResult::kSuccess) {
    delete invoker;
    *result = NPmcResult::kError;
    return nullptr;
  }
  *result = NPmcResult::kSuccess;
  return invoker;
}

// The count starts at 0, so the thread sleeps until the first post.
ObserverInvoker::ObserverInvoker() : m_requestCount(0, kMaximumWakeUps) {}

ObserverInvoker::~ObserverInvoker() {
  // Only a dispatcher that never ran, or one past kDestroy, gets here: nobody
  // posts any more.
  while (Request* request = take()) free_request(request);
  pmc_memory::Free(m_observers);
  pmc_memory::Free(m_round);
}

void ObserverInvoker::free_request(Request* request) {
  if (request->packet != nullptr) request->packet->destroy();
  delete request;
}

ObserverInvoker::Request* ObserverInvoker::take() {
  Request* request = m_head;
  if (request == nullptr) return nullptr;
  m_head = request->next;
  // post() reads a null m_tail as an empty queue; a stale tail would link the next request behind
  // a freed one.
  if (m_head == nullptr) m_tail = nullptr;
  // Counts only the traps still linked, which is what the cap in post() is tested against.
  if (request->kind == kFireTrap) --m_waitingTraps;
  return request;
}

bool ObserverInvoker::reserve(IPmcSnmpTrapObserver*** array, std::int32_t* capacity, std::int32_t count) {
  if (count <= *capacity) return true;
  // Doubling keeps repeated attaches cheap: the first needs 1 and gets 8 entries, the ninth needs
  // 9 and gets 18.
  const std::int32_t grown = count < 8 ? 8 : count * 2;
  auto* larger = static_cast<IPmcSnmpTrapObserver**>(
      pmc_memory::Allocate(static_cast<std::size_t>(grown) * sizeof(IPmcSnmpTrapObserver*)));
  // The old array and its capacity stay as they were, so a failed attach loses no observer.
  if (larger == nullptr) return false;
  if (*array != nullptr) {
    std::memcpy(larger, *array, static_cast<std::size_t>(*capacity) * sizeof(IPmcSnmpTrapObserver*));
    pmc_memory::Free(*array);
  }
  *array = larger;
  *capacity = grown;
  return true;
}

NPmcResult::ECode ObserverInvoker::attach_observer(IPmcSnmpTrapObserver* observer) {
  if (observer == nullptr) return NPmcResult::kInvalidArgument;
  CPmcLockGuard guard(m_lock);
  if (!reserve(&m_observers, &m_observerCapacity, m_observerCount + 1)) return NPmcResult::kOutOfMemory;
  // Duplicates are not refused: an observer attached twice is called twice for each trap.
  m_observers[m_observerCount++] = observer;
  pmc_log_write(kInvokerLog, NPmcLogging::kLogDebug, "[ObserverInvoker]: attach observer(0x%x).",
                InvokerLogId(observer));
  return NPmcResult::kSuccess;
}

NPmcResult::ECode ObserverInvoker::detach_observer(IPmcSnmpTrapObserver* observer) {
  if (observer == nullptr) return NPmcResult::kInvalidArgument;
  CPmcLockGuard guard(m_lock);
  std::int32_t kept = 0;
  // Closes the gaps in place, keeping attach order and removing every entry of this observer. One
  // that was never attached changes nothing and still gives success.
  for (std::int32_t i = 0; i < m_observerCount; ++i) {
    if (m_observers[i] != observer) m_observers[kept++] = m_observers[i];
  }
  m_observerCount = kept;
  pmc_log_write(kInvokerLog, NPmcLogging::kLogDebug, "[ObserverInvoker]: detach observer(0x%x).",
                InvokerLogId(observer));
  return NPmcResult::kSuccess;
}

bool ObserverInvoker::attached(IPmcSnmpTrapObserver* observer) const {
  for (std::int32_t i = 0; i < m_observerCount; ++i) {
    if (m_observers[i] == observer) return true;
  }
  return false;
}

// The packet belongs to the queue from the call on, even on failure, so the caller must not touch
// it afterwards.
NPmcResult::ECode ObserverInvoker::post(ERequestKind kind, IPmcSnmpPacket* packet) {
  Request* request = new (std::nothrow) Request();
  if (request == nullptr) {
    if (packet != nullptr) packet->destroy();
    return NPmcResult::kOutOfMemory;
  }
  request->kind = kind;
  request->packet = packet;
  {
    CPmcLockGuard guard(m_queueLock);
    if (kind == kFireTrap && m_waitingTraps >= kMaximumWaitingTraps) {
      // A flood behind a slow observer: the oldest waiting trap makes room.
      Request** link = &m_head;
      Request* previous = nullptr;
      // Skips requests of other kinds, so a waiting kDestroy is never dropped. The search always
      // finds a trap, because m_waitingTraps is at its cap of 256 here.
      while (*link != nullptr && (*link)->kind != kFireTrap) {
        previous = *link;
        link = &(*link)->next;
      }
      Request* oldest = *link;
      *link = oldest->next;
      // When the dropped trap was last, the request before it becomes the tail, or null if it was
      // alone.
      if (m_tail == oldest) m_tail = previous;
      --m_waitingTraps;
      free_request(oldest);
      pmc_log_write(kInvokerLog, NPmcLogging::kLogError,
                    "[ObserverInvoker]: queue full, the oldest waiting trap dropped.");
    }
    if (m_tail == nullptr) {
      m_head = request;
    } else {
      m_tail->next = request;
    }
    m_tail = request;
    if (kind == kFireTrap) ++m_waitingTraps;
  }
  // Refused at the cap: the dispatcher drains the whole queue on each wake-up.
  m_requestCount.release(1);
  return NPmcResult::kSuccess;
}

void ObserverInvoker::fire(IPmcSnmpPacket* packet) {
  const std::int32_t count = m_observerCount;
  if (count == 0) return;
  // A separate array is needed because on_trap may attach or detach, which can move or shrink
  // m_observers. An observer attached during the round is first called for the next trap.
  if (!reserve(&m_round, &m_roundCapacity, count)) {
    pmc_log_write(kInvokerLog, NPmcLogging::kLogError, "[ObserverInvoker]: no memory to notify observers.");
    return;
  }
  std::memcpy(m_round, m_observers, static_cast<std::size_t>(count) * sizeof(IPmcSnmpTrapObserver*));
  for (std::int32_t i = 0; i < count; ++i) {
    // One detached during the round is not called again.
    if (attached(m_round[i])) m_round[i]->on_trap(packet);
  }
}

void ObserverInvoker::run() {
  pmc_log_write(kInvokerLog, NPmcLogging::kLogTrace, "[%s] enter.", kInvokerRunName);
  // The flag is read only between drains, so requests already queued are still handled before a
  // cancelled loop ends.
  while (!is_cancelation()) {
    // Wake-ups and requests need not match: 12 posts before the thread first runs leave the count
    // at 10, the first wake-up takes all 12, and the other 9 find an empty queue.
    if (m_requestCount.get(INFINITE) == CPmcSemaphore::kFailed) break;
    // Requests posted past the semaphore's cap were not counted: each wake-up
    // takes everything queued, and a wake-up that finds nothing waits again.
    for (;;) {
      Request* request = nullptr;
      {
        // Held only to unlink the request, so post() can go on while observers run.
        CPmcLockGuard queueGuard(m_queueLock);
        request = take();
      }
      if (request == nullptr) break;
      if (request->kind == kDestroy) {
        pmc_log_write(kInvokerLog, NPmcLogging::kLogDebug, "[ObserverInvoker]: accept kDestroy.");
        free_request(request);
        pmc_log_write(kInvokerLog, NPmcLogging::kLogTrace, "[%s] exit.", kInvokerRunName);
        // Requests queued behind kDestroy are not delivered; the destructor frees them with their
        // packets.
        return;
      }
      if (request->kind != kFireTrap) {
        pmc_log_write(kInvokerLog, NPmcLogging::kLogDebug, "[ObserverInvoker]: unknown request.");
        std::abort();
      }
      pmc_log_write(kInvokerLog, NPmcLogging::kLogDebug, "[ObserverInvoker]: accept kFireTrap.");
      {
        CPmcLockGuard guard(m_lock);
        fire(request->packet);
      }
      // Destroys the packet once the round is over, after the last observer has returned.
      free_request(request);
    }
  }
  pmc_log_write(kInvokerLog, NPmcLogging::kLogInfo, "[ObserverInvoker]: canceled.");
  pmc_log_write(kInvokerLog, NPmcLogging::kLogTrace, "[%s] exit.", kInvokerRunName);
}

// The caller must not use the pointer after this call, since the object may already be deleted.
void ObserverInvoker::finish() {
  // A thread still in kReady never runs the loop, so a posted kDestroy would never be taken.
  if (get_status() == kReady) {
    destroy();
    return;
  }
  if (post(kDestroy, nullptr) != NPmcResult::kSuccess) {
    // Without memory for the request the flag ends it at its next wake-up.
    stop();
    m_requestCount.release(1);
  }
}
