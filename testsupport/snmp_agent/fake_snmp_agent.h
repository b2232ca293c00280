// A fake SNMP agent for the tests: a thread on plain BSD sockets (not the
// Win32 layer) at a 127.0.0.x address and an ephemeral port, serving an
// "OID TYPE VALUE" text table in numeric order to v1 and v2c Get and GetNext
// requests (noSuchName, noSuchObject, endOfMibView past its view), counting
// and keeping the datagrams it receives, with switches for the faults a
// client must survive: delay, dropped requests, tooBig above a binding count
// or a size, duplicates, and datagrams sent before the reply (another id,
// garbage, zero length, raw bytes), from itself or from another sender.
// Start it in SetUp and stop it in TearDown; it never leaves loopback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "snmp_wire.h"

namespace snmp_fake {

using snmp_wire::Bytes;

// A datagram the agent sends before its reply to a request: made from the
// request (decoded, or nothing when it did not decode) and sent from the
// agent's own socket, or, when from is set, from a socket bound there ("127.0.0.2"
// or "127.0.0.1" with a port of its own).
struct Extra {
  std::function<Bytes(const snmp_wire::Message& request)> make;
  std::string from;
};

// The agent's reply to request with the request id moved by offset.
Extra ReplyWithIdOffset(std::int64_t offset, const std::string& from = "");
// The agent's own reply, sent early from another sender.
Extra ReplyFrom(const std::string& from);
Extra Garbage(const std::string& from = "");
Extra ZeroLength(const std::string& from = "");
Extra RawBytes(const Bytes& bytes, const std::string& from = "");
// Raw reply bytes from a hex fixture sent as they are, except that the four
// "ID" tokens become the request's id (big-endian), so that a fixture written
// with "02 04 ID ID ID ID" matches any request and only its own fault can make
// a client drop it.
Bytes WithRequestId(const std::string& hexTemplate, std::uint32_t id);
Extra HexReply(const std::string& hexTemplate, const std::string& from = "");
// A Response with the right id in which every binding carries value (a whole
// item, e.g. a 5-byte IpAddress).
Extra ReplyWithValue(const Bytes& value, const std::string& from = "");

// A datagram socket bound to address:port, the address reused (shared) when
// asked; -1 on failure. Port 0 picks a port no other socket holds, shared or
// not.
int BoundSocket(const std::string& address, std::uint16_t port, bool reuse);

struct AgentSettings {
  // Where the agent listens: an IPv4 address, or "::1". "0.0.0.0" with a
  // fixed port and shared = true lets several agents hear one broadcast port.
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
  bool shared = false;
  // Where replies come from; empty: the listening socket. Bound to the
  // listening port with the address reused.
  std::string replyFrom;
  std::string community = "public";
  // Lines "OID TYPE VALUE" (types of snmp_wire::ValueOf), any order.
  std::string table;
};

class FakeSnmpAgent {
 public:
  explicit FakeSnmpAgent(AgentSettings settings);
  ~FakeSnmpAgent();
  FakeSnmpAgent(const FakeSnmpAgent&) = delete;
  FakeSnmpAgent& operator=(const FakeSnmpAgent&) = delete;

  // Opens the sockets and starts the thread; false (with the reason in
  // Error()) when a table line or a socket fails.
  bool Start();
  // Stops and joins the thread and closes the sockets.
  void Stop();
  std::uint16_t Port() const { return m_port; }
  const std::string& Error() const { return m_error; }

  // ---- Switches (any time) ----
  void SetDelay(int ms);
  // The next n requests get no answer (they are still counted).
  void DropNext(int n);
  // No answer at all.
  void SetSilent(bool on);
  // Answers only the next n requests, then falls silent; -1 answers all.
  void AnswerOnly(int n);
  // Answers tooBig (error status 1, the request's bindings echoed) to a
  // request of more than bindings bindings; 0 switches it off.
  void TooBigAboveBindings(std::size_t bindings);
  // Answers tooBig when the reply would exceed bytes bytes; 0 switches it off.
  void TooBigAboveBytes(std::size_t bytes);
  // Sends every reply this many times.
  void SetCopies(int copies);
  // Datagrams sent before each reply, in order.
  void SetExtras(std::vector<Extra> extras);
  // Answers with the request id moved by offset (a foreign id).
  void SetIdOffset(std::int64_t offset);
  // Sends each reply without its last bytes bytes (a datagram cut short); 0
  // switches it off.
  void CutReplies(std::size_t bytes);
  // Changes each table answer before it is sent (an agent that repeats a
  // name, goes back, never ends or drops the bindings); empty switches it off.
  using Rewrite = std::function<void(const snmp_wire::Message& request, snmp_wire::Message& reply)>;
  void SetRewrite(Rewrite rewrite);

  // Adds or replaces one table line ("OID TYPE VALUE") while the agent
  // serves, as a printer's table changes; false for a bad line.
  bool SetEntry(const std::string& line);

  // ---- What it saw ----
  std::size_t DatagramCount() const;
  std::vector<Bytes> Datagrams() const;
  void ClearDatagrams();

  // The reply the table gives to request (no switches applied).
  snmp_wire::Message Answer(const snmp_wire::Message& request) const;

 private:
  void Serve();
  void Handle(const Bytes& datagram, const void* from, unsigned fromLength);
  int SocketFrom(const std::string& address);

  AgentSettings m_settings;
  mutable std::mutex m_tableMutex;  // m_table, which SetEntry changes while the thread serves
  std::map<snmp_wire::Oid, Bytes> m_table;
  int m_listen = -1;
  int m_reply = -1;
  int m_wake[2] = {-1, -1};
  std::uint16_t m_port = 0;
  std::string m_error;
  std::thread m_thread;
  std::atomic<bool> m_running{false};

  mutable std::mutex m_mutex;
  int m_delay = 0;
  int m_drop = 0;
  bool m_silent = false;
  int m_answerBudget = -1;
  std::size_t m_tooBigBindings = 0;
  std::size_t m_tooBigBytes = 0;
  int m_copies = 1;
  std::int64_t m_idOffset = 0;
  std::size_t m_cut = 0;
  std::vector<Extra> m_extras;
  Rewrite m_rewrite;
  std::vector<Bytes> m_seen;
  std::map<std::string, int> m_others;  // sockets of other senders
};

}  // namespace snmp_fake
