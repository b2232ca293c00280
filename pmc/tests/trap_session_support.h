// What the trap-session tests share: observers that record, block or change
// the observer list from inside on_trap, a sender socket, and sessions that
// are stopped and waited for at the end of a test.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_trap_session.h"
#include "snmp_golden_files.h"

namespace pmc_trap_test {

using namespace pmc_snmp_test;

// What an observer saw of one packet, copied during the call.
struct Heard {
  std::int32_t type = -1;
  std::int32_t version = -1;
  std::string community;
  std::string trapOid;
  std::string timeStamp;
  std::string address;
  std::uint16_t port = 0;
  std::int32_t protocol = 0;
  std::string firstValue;
};

inline Heard Describe(IPmcSnmpPacket* packet) {
  Heard heard;
  IPmcPdu* pdu = packet->get_pdu();
  heard.type = pdu->get_type();
  if (pdu->get_type() == NPmcPduType::kTrap) {
    heard.trapOid = Text(pdu->get_trap_oid());
    heard.timeStamp = Text(pdu->get_time_stamp());
  }
  IPmcVarBindList* list = pdu->get_var_bind_list();
  if (list != nullptr && list->count() > 0) heard.firstValue = Text(list->at(0)->get_value());
  IPmcSnmpTarget* target = packet->get_target();
  heard.version = target->get_version();
  void* community = nullptr;
  target->query(3, &community);
  if (community != nullptr) heard.community = static_cast<IPmcSnmpCTarget*>(community)->get_community();
  IPmcNetworkAddress* address = target->get_address();
  if (address != nullptr) {
    heard.address = address->get_address()->get_data();
    heard.port = address->get_port();
    heard.protocol = address->get_protocol();
  }
  return heard;
}

// Records every packet; tests wait for a number of calls. An optional action
// runs inside on_trap (after recording), a gate holds the call until opened.
class Recorder : public IPmcSnmpTrapObserver {
 public:
  void on_trap(IPmcSnmpPacket* packet) override {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_heard.push_back(Describe(packet));
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_open; });
    }
    if (m_action) m_action(this);
  }

  void SetAction(std::function<void(Recorder*)> action) { m_action = std::move(action); }
  void Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  // Waits until count calls came; false after the time limit (generous: only
  // a call that never comes waits it out).
  bool WaitFor(std::size_t count, int ms = 20000) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_heard.size() >= count; });
  }
  std::vector<Heard> All() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heard;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heard.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Heard> m_heard;
  bool m_open = true;
  std::function<void(Recorder*)> m_action;
};

// A session on port (0: any), with err's code checked.
inline IPmcSnmpTrapSession* NewSession(std::int32_t protocol = 1, std::uint16_t port = 0) {
  Translator();
  NPmcResult::ECode code = NPmcResult::kError;
  IPmcSnmpTrapSession* session = pms_create_snmp_trap_session(protocol, port, &code);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  return session;
}

inline std::uint16_t PortOf(IPmcSnmpTrapSession* session) {
  IPmcNetworkAddress* local = nullptr;
  EXPECT_EQ(session->get_local_address(&local), NPmcResult::kSuccess);
  if (local == nullptr) return 0;
  const std::uint16_t port = local->get_port();
  local->destroy();
  return port;
}

// A datagram socket that sends to a session on loopback.
class TrapSender {
 public:
  explicit TrapSender(std::uint16_t port, NPmcNetAddress::EProtocol protocol = NPmcNetAddress::kIPv4,
                      const char* text = "127.0.0.1") {
    EXPECT_EQ(pmc_create_data_gram_socket(protocol, &m_socket), NPmcResult::kSuccess);
    EXPECT_EQ(pmc_create_net_address(protocol, &m_to), NPmcResult::kSuccess);
    if (m_to != nullptr) {
      EXPECT_EQ(m_to->assign_text(text, port), NPmcResult::kSuccess);
    }
  }
  ~TrapSender() {
    if (m_socket != nullptr) m_socket->destroy();
    if (m_to != nullptr) m_to->destroy();
  }
  TrapSender(const TrapSender&) = delete;
  TrapSender& operator=(const TrapSender&) = delete;

  void Send(const Bytes& bytes) {
    ASSERT_EQ(m_socket->send(bytes.data(), static_cast<std::int32_t>(bytes.size()), m_to), NPmcResult::kSuccess);
  }
  std::uint16_t Port() { return m_socket->get_local_address()->get_port(); }

  // A datagram without payload, which kestpmc's sockets refuse to send:
  // through the system's own socket, to loopback.
  static void SendEmpty(std::uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::sendto(s, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ::close(s);
  }

 private:
  IPmcDataGramSocket* m_socket = nullptr;
  IPmcNetAddress* m_to = nullptr;
};

// The v1 trap golden with its time stamp (two bytes) replaced by n, so that
// the order of arrival shows.
inline Bytes NumberedTrap(std::uint16_t n) {
  Bytes bytes = ReadGolden("snmptrap_v1_enterprise")["trap"];
  // 43 02 04 D2: the time stamp 1234.
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 0x43 && bytes[i + 1] == 0x02 && bytes[i + 2] == 0x04 && bytes[i + 3] == 0xD2) {
      bytes[i + 2] = static_cast<std::uint8_t>(0x40 | (n >> 8));  // stays positive
      bytes[i + 3] = static_cast<std::uint8_t>(n & 0xFF);
      break;
    }
  }
  return bytes;
}
inline std::string StampOf(std::uint16_t n) {
  return std::to_string((0x40 | (n >> 8)) * 256 + (n & 0xFF));
}

// Stops a started session and waits until its receiver and dispatcher are
// gone: the live thread count back to before.
// Waits until the live thread count is back to threadsBefore; false after ms.
inline bool WaitForThreads(std::size_t threadsBefore, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (platform::testing::LiveThreadCount() == threadsBefore) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

inline bool StopAndWait(IPmcSnmpTrapSession* session, std::size_t threadsBefore, int ms = 20000) {
  session->stop();
  return WaitForThreads(threadsBefore, ms);
}

}  // namespace pmc_trap_test
