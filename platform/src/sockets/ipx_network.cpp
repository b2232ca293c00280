// The simulated IPX network: IPX exists nowhere else in the layer. Sockets of
// the IPX family live in this process, bound to {network, node, socket
// number} of one of the machine's simulated nodes; datagrams go straight into
// the queue of the socket bound at the destination, or to a responder a test
// scripted there. Node ff:ff:ff:ff:ff:ff reaches every socket and responder
// with that socket number on the network. Each socket keeps an eventfd that is
// readable while its queue holds a datagram, so select and the blocking calls
// wait on IPX and Internet sockets alike.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <platform/testing.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "sockets.h"

namespace platform::sockets {
namespace {

using Network4 = std::array<std::uint8_t, 4>;
using Node6 = std::array<std::uint8_t, 6>;
using testing::IpxAddress;
using testing::IpxResponder;

constexpr int kNsprotoIpx = 1000;
// Largest IPX datagram: a 576-byte packet less its 30-byte header.
constexpr std::size_t kMaxDatagram = 546;
// Range from which BindLocked hands out a socket number when a bind asks for number 0; both ends
// are included, which makes 16384 numbers.
constexpr std::uint16_t kFirstDynamicSocket = 0x4000;
constexpr std::uint16_t kLastDynamicSocket = 0x7FFF;
constexpr Node6 kBroadcastNode = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Network4 kDefaultNetwork = {0, 0, 0, 1};
constexpr Node6 kDefaultNode = {0, 0, 0, 0, 0, 1};

// Full address of a socket or responder, and the ordering key of both maps. A zeroed field means
// "not given": BindLocked and Send fill it in before the key is stored or matched.
struct Key {
  Network4 network{};
  Node6 node{};
  std::uint16_t socket = 0;
  bool operator<(const Key& o) const {
    return std::tie(network, node, socket) < std::tie(o.network, o.node, o.socket);
  }
};

class IpxSocket;

// The one shared state of the simulated network. Its lock also guards the queue, the bound flag
// and the local address of every IpxSocket, because a sender reaches straight into the receiver's
// queue.
struct NetworkState {
  std::mutex lock;
  bool enabled = false;
  Network4 network = kDefaultNetwork;  // of the default node
  Node6 node = kDefaultNode;
  // Further addresses, beside the default one, that a bind may name explicitly.
  std::set<std::pair<Network4, Node6>> extraNodes;
  // Pointers that own nothing. A socket removes its own entry under the lock when destroyed, so a
  // pointer found here stays usable only while the lock is held.
  std::map<Key, IpxSocket*> bound;
  std::map<Key, IpxResponder> responders;
  // Cursor that moves on with each number tried, so a number just released is not handed out again
  // until the range has wrapped.
  std::uint16_t nextDynamic = kFirstDynamicSocket;
};

// Allocated once and never deleted, so a socket destroyed during process exit still finds a live
// mutex and map.
NetworkState& TheNetwork() {
  static NetworkState* state = new NetworkState;
  return *state;
}

Endpoint ToEndpoint(const Key& k) {
  Endpoint e;
  e.family = kAfIpx;
  e.network = k.network;
  e.node = k.node;
  e.port = k.socket;
  return e;
}

IpxAddress ToAddress(const Key& k) {
  return IpxAddress{k.network, k.node, k.socket};
}

struct Datagram {
  std::vector<std::uint8_t> bytes;
  Key from;
};

// Invariant: the eventfd's counter is 1 while queue_ holds anything and 0 while it is empty.
// DeliverLocked and Drain keep the two in step under the network's lock; changing the queue
// elsewhere would make waits hang or wake for nothing.
class IpxSocket final : public Socket {
 public:
  IpxSocket() : event_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~IpxSocket() override {
    NetworkState& n = TheNetwork();
    {
      // The entry must go before the descriptor is closed: until then a sender holding the lock
      // can still find this socket and write to event_.
      std::lock_guard<std::mutex> guard(n.lock);
      if (bound_) n.bound.erase(local_);
    }
    if (event_ >= 0) ::close(event_);
  }
  bool Valid() const { return event_ >= 0; }

  int Type() const override { return kSockDgram; }
  int Family() const override { return kAfIpx; }

  int Bind(const Endpoint& local) override {
    if (local.family != kAfIpx) return kWsaEAfNoSupport;
    NetworkState& n = TheNetwork();
    std::lock_guard<std::mutex> guard(n.lock);
    return BindLocked(n, local);
  }

  int Listen(int) override { return kWsaEOpNotSupp; }
  int Accept(std::shared_ptr<Socket>*, Endpoint*) override { return kWsaEOpNotSupp; }
  int Connect(const Endpoint&) override { return kWsaEOpNotSupp; }
  int Shutdown(int) override { return kWsaEOpNotSupp; }

  // Works in two phases: under the lock it binds if needed, queues to matching sockets and copies
  // the matching responders; then it runs those responders unlocked. A datagram that matches
  // nobody still counts as sent, as on a real datagram network.
  int Send(const void* data, std::size_t size, const Endpoint* to, std::size_t* sent) override {
    if (to == nullptr) return kWsaENotConn;
    if (to->family != kAfIpx) return kWsaEAfNoSupport;
    if (size > kMaxDatagram) return kWsaEMsgSize;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    const std::vector<std::uint8_t> payload(bytes, bytes + size);
    NetworkState& n = TheNetwork();
    std::vector<std::pair<Key, IpxResponder>> asked;
    Key from;
    {
      std::lock_guard<std::mutex> guard(n.lock);
      // A first send binds implicitly to the default node with a dynamic number, so that replies
      // have an address to come back to. The binding stays even if the broadcast check below then
      // refuses the send.
      if (!bound_) {
        if (const int e = BindLocked(n, Endpoint{kAfIpx, 0, 0, {}, {}})) return e;
      }
      from = local_;
      Key dest{to->network, to->node, to->port};
      // Network zero means the sender's own network, known only once the socket is bound. From a
      // socket on 00000001, a destination on 00000000 is matched as 00000001.
      if (dest.network == Network4{}) dest.network = local_.network;
      const bool broadcast = dest.node == kBroadcastNode;
      if (broadcast && !broadcast_) return kWsaEAcces;
      for (auto& [key, socket] : n.bound) {
        // The sender is skipped, so it hears neither its own broadcast nor a datagram addressed to
        // itself.
        if (socket == this || key.socket != dest.socket || key.network != dest.network) continue;
        if (broadcast || key.node == dest.node) socket->DeliverLocked(payload, from);
      }
      for (auto& [key, responder] : n.responders) {
        if (key.socket != dest.socket || key.network != dest.network) continue;
        if (broadcast || key.node == dest.node) asked.emplace_back(key, responder);
      }
    }
    // Responders run outside the network's lock; their answers come back to
    // the sender from the responder's address.
    for (auto& [key, responder] : asked) {
      // The mutex is not recursive, so a responder that opens a socket or registers another
      // responder would deadlock if called under it. Replies are queued before Send returns, so a
      // receive straight afterwards finds them.
      const std::vector<std::vector<std::uint8_t>> replies = responder(payload, ToAddress(from));
      std::lock_guard<std::mutex> guard(n.lock);
      for (const auto& reply : replies) DeliverLocked(reply, key);
    }
    *sent = size;
    return 0;
  }

  // Checks the queue under the lock but waits without it, since a sender needs the lock to
  // deliver. After a wake-up it looks again, because another thread may have taken the datagram
  // first.
  int Receive(void* buffer, std::size_t size, bool peek, std::size_t* received, Endpoint* from) override {
    NetworkState& n = TheNetwork();
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(n.lock);
        if (!queue_.empty()) {
          const Datagram d = queue_.front();
          if (!peek) {
            queue_.pop_front();
            // Only taking the last datagram clears the event; a peek leaves both queue and event
            // as they were.
            if (queue_.empty()) Drain();
          }
          if (from != nullptr) *from = ToEndpoint(d.from);
          const std::size_t count = std::min(size, d.bytes.size());
          // memcpy must not be given null pointers even for zero bytes, and an empty vector's data
          // may be null.
          if (count != 0) std::memcpy(buffer, d.bytes.data(), count);
          *received = count;
          // A datagram is never split over two receives. With 100 bytes queued and a 60-byte
          // buffer, 60 are copied and kWsaEMsgSize is returned; the other 40 are lost unless this
          // was a peek.
          return d.bytes.size() > size ? kWsaEMsgSize : 0;
        }
        // Windows refuses to receive on a socket that was never bound.
        if (!bound_) return kWsaEInval;
      }
      if (nonBlocking) return kWsaEWouldBlock;
      const std::uint32_t limit = receiveTimeoutMs;
      WaitItem item{event_, POLLIN, 0};
      const int r = WaitDescriptors(&item, 1, limit == 0 ? kInfinite : limit, &closing);
      if (r < 0) return kWsaEIntr;
      if (r == 0) return kWsaETimedOut;
    }
  }

  int LocalName(Endpoint* local) override {
    NetworkState& n = TheNetwork();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!bound_) return kWsaEInval;
    *local = ToEndpoint(local_);
    return 0;
  }

  int PeerName(Endpoint*) override { return kWsaENotConn; }

  int SetIntOption(int level, int name, int value) override {
    if (level != kSolSocket) return kWsaENoProtoOpt;
    switch (name) {
      case kSoBroadcast:
        broadcast_ = value != 0;
        return 0;
      case kSoReuseAddr:
      case kSoSndBuf:
      case kSoRcvBuf:
        // Kept only for GetIntOption to read back: the queue has no size limit here, and
        // BindLocked refuses a taken address whatever kSoReuseAddr says.
        options_[name] = value;
        return 0;
      default:
        return kWsaENoProtoOpt;
    }
  }

  int GetIntOption(int level, int name, int* value) override {
    if (level != kSolSocket) return kWsaENoProtoOpt;
    switch (name) {
      case kSoBroadcast:
        *value = broadcast_ ? 1 : 0;
        return 0;
      case kSoType:
        *value = kSockDgram;
        return 0;
      case kSoError:
        *value = 0;
        return 0;
      case kSoReuseAddr:
      case kSoSndBuf:
      case kSoRcvBuf:
        *value = options_.count(name) ? options_[name] : (name == kSoReuseAddr ? 0 : 8192);
        return 0;
      default:
        return kWsaENoProtoOpt;
    }
  }

  int SetLinger(bool, int) override { return kWsaENoProtoOpt; }
  int GetLinger(bool*, int*) override { return kWsaENoProtoOpt; }

  // Gives the size of the next datagram, not the total: with 100 and 50 bytes queued the answer is
  // 100.
  int BytesReadable(std::uint32_t* count) override {
    NetworkState& n = TheNetwork();
    std::lock_guard<std::mutex> guard(n.lock);
    *count = queue_.empty() ? 0 : static_cast<std::uint32_t>(queue_.front().bytes.size());
    return 0;
  }

  // Datagrams only: nothing is acknowledged.
  int Progress(StreamProgress* progress) override {
    *progress = StreamProgress{};
    return 0;
  }
  int Info(StreamInfo*) override { return kWsaEOpNotSupp; }

  int PollDescriptor() const override { return event_; }
  short PollEvents(unsigned wanted) const override {
    short events = 0;
    if (wanted & kReadable) events |= POLLIN;
    // An eventfd polls writable while its counter is below its maximum, and this one never passes
    // 1, so the socket always reads as writable. That fits Send, which never waits for room.
    if (wanted & kWritable) events |= POLLOUT;
    return events;
  }
  unsigned Evaluate(short revents) override {
    unsigned ready = 0;
    if (revents & POLLIN) ready |= kReadable;
    if (revents & POLLOUT) ready |= kWritable;
    return ready;
  }

 private:
  // The caller holds the network's lock. A socket binds once, and a failed attempt leaves it
  // unbound, with nothing changed except perhaps the dynamic cursor.
  int BindLocked(NetworkState& n, const Endpoint& local) {
    if (bound_) return kWsaEInval;
    Key key{local.network, local.node, local.port};
    // Only when network and node are both zero does the default address apply; a half-given
    // address is looked up as it stands.
    if (key.network == Network4{} && key.node == Node6{}) {
      key.network = n.network;
      key.node = n.node;
    } else if (!(key.network == n.network && key.node == n.node) &&
               !n.extraNodes.count({key.network, key.node})) {
      return kWsaEAddrNotAvail;
    }
    if (key.socket == 0) {
      // Tries each dynamic number at most once: 0x7FFF - 0x4000 with "<=" gives 16384 tries.
      // Numbers are taken per node, so two nodes can both use 0x4000.
      for (unsigned tries = 0; key.socket == 0 && tries <= kLastDynamicSocket - kFirstDynamicSocket;
           ++tries) {
        const std::uint16_t candidate = n.nextDynamic;
        n.nextDynamic = candidate == kLastDynamicSocket ? kFirstDynamicSocket : candidate + 1;
        Key probe = key;
        probe.socket = candidate;
        if (!n.bound.count(probe)) key.socket = candidate;
      }
      if (key.socket == 0) return kWsaENoBufs;
    } else if (n.bound.count(key)) {
      return kWsaEAddrInUse;
    }
    n.bound[key] = this;
    local_ = key;
    bound_ = true;
    return 0;
  }

  void DeliverLocked(const std::vector<std::uint8_t>& bytes, const Key& from) {
    queue_.push_back(Datagram{bytes, from});
    // Signals only when the queue goes from empty to one entry; later datagrams find the event
    // already set.
    if (queue_.size() == 1) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t w = ::write(event_, &one, sizeof one);
    }
  }

  void Drain() {
    std::uint64_t value = 0;
    // One read returns the whole counter and resets it to zero. The descriptor is non-blocking, so
    // this cannot stall while the lock is held.
    [[maybe_unused]] const ssize_t r = ::read(event_, &value, sizeof value);
  }

  const int event_;
  bool bound_ = false;
  bool broadcast_ = false;
  Key local_;
  std::deque<Datagram> queue_;  // under the network's lock
  std::map<int, int> options_;
};

}  // namespace

bool SimulatedIpxEnabled() {
  NetworkState& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  return n.enabled;
}

// The packet type within the protocol number is checked but not kept, and out is written only on
// success.
int CreateIpxSocket(int type, int protocol, std::shared_ptr<Socket>* out) {
  if (!SimulatedIpxEnabled()) return kWsaEAfNoSupport;
  if (type != kSockDgram) return kWsaESocktNoSupport;
  // NSPROTO_IPX plus the packet type 0 to 255.
  if (protocol < kNsprotoIpx || protocol > kNsprotoIpx + 255) return kWsaEProtoNoSupport;
  auto s = std::make_shared<IpxSocket>();
  if (!s->Valid()) return kWsaEMFile;
  *out = std::move(s);
  return 0;
}

}  // namespace platform::sockets

namespace platform::testing {

using platform::sockets::TheNetwork;

// Switching off only stops new sockets from being created; existing ones go on sending and
// receiving.
void UseSimulatedIpx(bool on) {
  auto& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  n.enabled = on;
}

// Affects later binds only; sockets already bound keep the address they have.
void SetIpxLocalNode(const std::array<std::uint8_t, 4>& network, const std::array<std::uint8_t, 6>& node) {
  auto& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  n.network = network;
  n.node = node;
}

void AddIpxLocalNode(const std::array<std::uint8_t, 4>& network, const std::array<std::uint8_t, 6>& node) {
  auto& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  n.extraNodes.insert({network, node});
}

// A second responder at the same address replaces the first. The address need not be a local node,
// so a responder can play a remote machine.
void AddIpxResponder(const IpxAddress& at, IpxResponder responder) {
  auto& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  n.responders[platform::sockets::Key{at.network, at.node, at.socket}] = std::move(responder);
}

// Bound sockets are left in place, since each removes its own entry when destroyed; the dynamic
// cursor also carries on from where it was.
void ResetIpxNetwork() {
  auto& n = TheNetwork();
  std::lock_guard<std::mutex> guard(n.lock);
  n.enabled = false;
  n.network = platform::sockets::kDefaultNetwork;
  n.node = platform::sockets::kDefaultNode;
  n.extraNodes.clear();
  n.responders.clear();
}

}  // namespace platform::testing
