// The fake SNMP agent's thread, table and switches.
#include "fake_snmp_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <utility>

namespace snmp_fake {

namespace {

// Answers SNMP datagrams from a text table on a thread of its own. Start fills the table, binds
// the sockets, opens a wake pipe and only then starts Serve, which passes each datagram to Handle.
// Handle records it, copies the switches under m_mutex, decodes, asks Answer for the table's
// reply, bends that reply as the switches say and sends the extras ahead of it. The table has a
// second mutex, so entries and switches can change while the thread runs. Stop joins the thread
// before it closes any descriptor.
constexpr std::uint8_t kResponseTag = 0xA2;
constexpr std::uint8_t kGetTag = 0xA0;
constexpr std::uint8_t kGetNextTag = 0xA1;
constexpr std::int64_t kTooBig = 1;
constexpr std::int64_t kNoSuchName = 2;
constexpr std::int64_t kGenErr = 5;

// The socket address of a loopback address text (dotted IPv4, or an IPv6
// address such as ::1) and a port.
struct Address {
  sockaddr_storage storage{};
  // The size of the family's own structure, not of storage; bind gets it together with the
  // address.
  socklen_t length = 0;
};

// Tries the text as IPv6 first and takes it as IPv4 when that fails. Both views write into the
// same zeroed storage, so the family set here tells later readers which one holds.
Address AddressOf(const std::string& text, std::uint16_t port) {
  Address a;
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    a.length = sizeof *v6;
    return a;
  }
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
  v4->sin_family = AF_INET;
  v4->sin_port = htons(port);
  inet_pton(AF_INET, text.c_str(), &v4->sin_addr);
  a.length = sizeof *v4;
  return a;
}

// Asks the system for the port really bound, which is how a bind to port 0 learns its number.
// Returns 0 on failure, a value no bound socket has.
std::uint16_t PortOf(int s) {
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

}  // namespace

// A shared socket never asks the system for a port with the address reused:
// Linux then may hand out a port that a shared agent of another test process
// already holds, and the two processes' agents hear each other's broadcasts
// and take each other's replies. A port no socket holds is found with an
// unshared probe first, and only that port is bound shared.
int BoundSocket(const std::string& address, std::uint16_t port, bool reuse) {
  // The inner call passes reuse as false, so it cannot come back into this branch. The probe must
  // be closed before the shared bind below, or it would itself hold the port.
  if (reuse && port == 0) {
    const int probe = BoundSocket(address, 0, false);
    if (probe < 0) return -1;
    port = PortOf(probe);
    close(probe);
    if (port == 0) return -1;
  }
  const Address in = AddressOf(address, port);
  const int s = socket(in.storage.ss_family, SOCK_DGRAM, 0);
  if (s < 0) return -1;
  const int on = 1;
  if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(s, reinterpret_cast<const sockaddr*>(&in.storage), in.length) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// ---- Extras --------------------------------------------------------------------

Extra ReplyWithIdOffset(std::int64_t offset, const std::string& from) {
  // Echoes the request under the response tag, so the bindings carry the request's own values and
  // not the table's. An offset of 1 turns request id 7 into 8; 0 keeps it.
  return Extra{[offset](const snmp_wire::Message& request) {
                 snmp_wire::Message reply = request;
                 reply.pduTag = kResponseTag;
                 reply.requestId += offset;
                 return snmp_wire::Encode(reply);
               },
               from};
}

Extra ReplyFrom(const std::string& from) {
  return ReplyWithIdOffset(0, from);
}

Extra Garbage(const std::string& from) {
  return RawBytes(snmp_wire::Hex("DE AD BE EF 30 82 FF FF 01"), from);
}

Extra ZeroLength(const std::string& from) {
  // An empty payload still goes out as a UDP datagram, which the receiver reads as length 0.
  return RawBytes(Bytes(), from);
}

Extra RawBytes(const Bytes& bytes, const std::string& from) {
  // The lambda holds its own copy of the bytes, since it runs later on the agent's thread.
  return Extra{[bytes](const snmp_wire::Message&) { return bytes; }, from};
}

Bytes WithRequestId(const std::string& hexTemplate, std::uint32_t id) {
  std::string hex = hexTemplate;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const std::size_t at = hex.find("ID");
    if (at == std::string::npos) break;
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>((id >> shift) & 0xFF));
    hex.replace(at, 2, pair);
  }
  return snmp_wire::Hex(hex);
}

Extra HexReply(const std::string& hexTemplate, const std::string& from) {
  return Extra{[hexTemplate](const snmp_wire::Message& request) {
                 return WithRequestId(hexTemplate, static_cast<std::uint32_t>(request.requestId));
               },
               from};
}

Extra ReplyWithValue(const Bytes& value, const std::string& from) {
  return Extra{[value](const snmp_wire::Message& request) {
                 snmp_wire::Message reply = request;
                 reply.pduTag = kResponseTag;
                 for (snmp_wire::Binding& b : reply.bindings) b.value = value;
                 return snmp_wire::Encode(reply);
               },
               from};
}

// ---- The agent --------------------------------------------------------------------

FakeSnmpAgent::FakeSnmpAgent(AgentSettings settings) : m_settings(std::move(settings)) {}

FakeSnmpAgent::~FakeSnmpAgent() {
  // A std::thread destroyed while still joinable ends the program, so the join in Stop must come
  // first.
  Stop();
}

bool FakeSnmpAgent::Start() {
  // The table is read before any socket opens, so a bad line leaves nothing to close.
  std::istringstream lines(m_settings.table);
  std::string line;
  while (std::getline(lines, line)) {
    if (!SetEntry(line)) {
      m_error = "bad table line: " + line;
      return false;
    }
  }
  m_listen = BoundSocket(m_settings.address, m_settings.port, m_settings.shared);
  if (m_listen < 0) {
    m_error = "cannot bind " + m_settings.address + ":" + std::to_string(m_settings.port);
    return false;
  }
  // Read back from the socket because the settings may ask for port 0.
  m_port = PortOf(m_listen);
  if (!m_settings.replyFrom.empty()) {
    // Uses the port just found, so that replies differ from the listening socket in address only.
    m_reply = BoundSocket(m_settings.replyFrom, m_port, true);
    if (m_reply < 0) {
      m_error = "cannot bind the reply address " + m_settings.replyFrom;
      Stop();
      return false;
    }
  }
  if (pipe(m_wake) != 0) {
    m_error = "no pipe";
    Stop();
    return false;
  }
  // Set before the thread exists; Serve would otherwise find it false and return at once.
  m_running = true;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

// May be called twice or after a failed Start: the thread is joined only if it runs, and closed
// descriptors become -1.
void FakeSnmpAgent::Stop() {
  if (m_thread.joinable()) {
    m_running = false;
    const char stop = 0;
    // The byte wakes poll at once, so stopping need not wait out the slice.
    if (write(m_wake[1], &stop, 1) < 0) {
      // The thread also ends at its next poll slice.
    }
    // From here on no other thread uses the descriptors or m_others, so both can be closed without
    // a lock.
    m_thread.join();
  }
  for (int* fd : {&m_listen, &m_reply, &m_wake[0], &m_wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  for (auto& [address, fd] : m_others) close(fd);
  m_others.clear();
}

void FakeSnmpAgent::SetDelay(int ms) {
  // As with the other switches, a datagram whose settings Handle has already copied keeps the old
  // value.
  std::lock_guard<std::mutex> guard(m_mutex);
  m_delay = ms;
}

void FakeSnmpAgent::DropNext(int n) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_drop = n;
}

void FakeSnmpAgent::SetSilent(bool on) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_silent = on;
}

void FakeSnmpAgent::AnswerOnly(int n) {
  // Handle counts a positive budget down to 0 and then stays silent; a negative one is never
  // counted.
  std::lock_guard<std::mutex> guard(m_mutex);
  m_answerBudget = n;
}

void FakeSnmpAgent::TooBigAboveBindings(std::size_t bindings) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_tooBigBindings = bindings;
}

void FakeSnmpAgent::TooBigAboveBytes(std::size_t bytes) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_tooBigBytes = bytes;
}

void FakeSnmpAgent::SetCopies(int copies) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_copies = copies;
}

void FakeSnmpAgent::SetExtras(std::vector<Extra> extras) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_extras = std::move(extras);
}

void FakeSnmpAgent::SetIdOffset(std::int64_t offset) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_idOffset = offset;
}

void FakeSnmpAgent::CutReplies(std::size_t bytes) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_cut = bytes;
}

void FakeSnmpAgent::SetRewrite(Rewrite rewrite) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_rewrite = std::move(rewrite);
}

std::size_t FakeSnmpAgent::DatagramCount() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_seen.size();
}

std::vector<Bytes> FakeSnmpAgent::Datagrams() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Returns a copy made under the lock, so the caller can walk it while the thread adds more.
  return m_seen;
}

void FakeSnmpAgent::ClearDatagrams() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_seen.clear();
}

// Used by Start for the whole table and by tests while the agent serves. The line is parsed before
// the lock is taken, so a bad one leaves the table as it was.
bool FakeSnmpAgent::SetEntry(const std::string& line) {
  std::istringstream fields(line);
  std::string oid, type, value;
  if (!(fields >> oid)) return true;  // a blank line
  fields >> type;
  // Takes the rest of the line, so a STRING value may contain blanks. A type without a value, such
  // as NULL, leaves value empty.
  std::getline(fields >> std::ws, value);
  const snmp_wire::Oid name = snmp_wire::ParseOid(oid);
  const auto item = snmp_wire::ValueOf(type, value);
  if (name.empty() || !item) return false;
  std::lock_guard<std::mutex> guard(m_tableMutex);
  m_table[name] = *item;
  return true;
}

// Starts from a copy of the request, which keeps its version, community, id and binding order, and
// then overwrites what the table supplies.
snmp_wire::Message FakeSnmpAgent::Answer(const snmp_wire::Message& request) const {
  std::lock_guard<std::mutex> guard(m_tableMutex);
  snmp_wire::Message reply = request;
  reply.pduTag = kResponseTag;
  reply.errorStatus = 0;
  reply.errorIndex = 0;
  const bool v1 = request.version == 0;
  if (request.pduTag != kGetTag && request.pduTag != kGetNextTag) {
    reply.errorStatus = kGenErr;
    return reply;
  }
  for (std::size_t i = 0; i < request.bindings.size(); ++i) {
    snmp_wire::Binding& b = reply.bindings[i];
    auto found = m_table.end();
    if (request.pduTag == kGetTag) {
      found = m_table.find(b.name);
    } else {
      // The first name strictly after the one asked: with 1.3.1 and 1.3.5 in the table, 1.3.1
      // gives 1.3.5, and 1.3.5 gives the end.
      found = m_table.upper_bound(b.name);
    }
    if (found != m_table.end()) {
      b.name = found->first;
      b.value = found->second;
      continue;
    }
    if (v1) {
      // v1 answers the request's bindings with the first missing one named.
      reply = request;
      // The copy above also undoes values already filled in for earlier bindings. The index counts
      // from 1, so a miss at i = 1 is reported as 2.
      reply.pduTag = kResponseTag;
      reply.errorStatus = kNoSuchName;
      reply.errorIndex = static_cast<std::int64_t>(i + 1);
      return reply;
    }
    // Later versions mark the miss in the binding itself, noSuchObject for Get and endOfMibView
    // for GetNext, and the other bindings are still answered.
    b.value = snmp_wire::Null(request.pduTag == kGetTag ? 0x80 : 0x82);
  }
  return reply;
}

// Runs only on the agent's thread, so m_others needs no lock. Another sender's socket is opened on
// first use and kept until Stop, so its port stays the same; a failed bind is kept as -1.
int FakeSnmpAgent::SocketFrom(const std::string& address) {
  if (address.empty()) return m_reply >= 0 ? m_reply : m_listen;
  auto found = m_others.find(address);
  if (found != m_others.end()) return found->second;
  const int s = BoundSocket(address, 0, false);
  m_others[address] = s;
  return s;
}

void FakeSnmpAgent::Serve() {
  // Larger than the largest UDP payload, so no datagram is cut on receipt.
  std::vector<std::uint8_t> buffer(65536);
  while (m_running) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // A time-out or an error goes back to the loop test, so a cleared m_running is noticed within
    // about 200 ms even without the wake byte.
    if (poll(fds, 2, 200) <= 0) continue;
    // Tested before the datagram, so a stop wins over requests still waiting.
    if (fds[1].revents != 0) break;
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        recvfrom(m_listen, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) continue;
    Handle(Bytes(buffer.begin(), buffer.begin() + n), &from, length);
  }
}

void FakeSnmpAgent::Handle(const Bytes& datagram, const void* fromAddress, unsigned fromLength) {
  int delay = 0, copies = 1;
  std::size_t tooBigBindings = 0, tooBigBytes = 0;
  std::int64_t idOffset = 0;
  std::size_t cut = 0;
  std::vector<Extra> extras;
  Rewrite rewrite;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Recorded before any switch can return, so dropped, ignored and undecodable datagrams count
    // too.
    m_seen.push_back(datagram);
    if (m_silent) return;
    // A dropped datagram does not use up the answer budget, and a silent agent uses up neither.
    if (m_drop > 0) {
      --m_drop;
      return;
    }
    if (m_answerBudget == 0) return;
    if (m_answerBudget > 0) --m_answerBudget;
    // Work goes on with copies so that the lock is free during the delay, the rewrite and the
    // extras; tests can change switches meanwhile.
    delay = m_delay;
    copies = m_copies;
    tooBigBindings = m_tooBigBindings;
    tooBigBytes = m_tooBigBytes;
    idOffset = m_idOffset;
    cut = m_cut;
    extras = m_extras;
    rewrite = m_rewrite;
  }
  const auto request = snmp_wire::Decode(datagram);
  // Like a real agent: what does not parse or names another community goes
  // unanswered.
  if (!request || request->community != m_settings.community) return;
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

  snmp_wire::Message reply = Answer(*request);
  if (rewrite) rewrite(*request, reply);
  Bytes bytes = snmp_wire::Encode(reply);
  // The size is that of the rewritten reply before any id offset or cut. Limits are exclusive:
  // with 2 bindings allowed, 2 are answered and 3 get tooBig.
  if ((tooBigBindings != 0 && request->bindings.size() > tooBigBindings) ||
      (tooBigBytes != 0 && bytes.size() > tooBigBytes)) {
    reply = *request;
    reply.pduTag = kResponseTag;
    reply.errorStatus = kTooBig;
    reply.errorIndex = 0;
  }
  // Comes after the tooBig choice, so the offset and the cut apply to that reply as well.
  reply.requestId += idOffset;
  bytes = snmp_wire::Encode(reply);
  // A cut of 1 sends 39 of 40 bytes; a cut as long as the reply or longer sends an empty datagram.
  bytes.resize(cut < bytes.size() ? bytes.size() - cut : 0);
  const auto* to = static_cast<const sockaddr*>(fromAddress);
  // Sent once per request, however many copies of the reply follow.
  for (const Extra& extra : extras) {
    const Bytes early = extra.make(*request);
    const int s = SocketFrom(extra.from);
    if (s >= 0) sendto(s, early.data(), early.size(), 0, to, fromLength);
  }
  const int s = SocketFrom("");
  for (int i = 0; i < copies; ++i) sendto(s, bytes.data(), bytes.size(), 0, to, fromLength);
}

}  // namespace snmp_fake
