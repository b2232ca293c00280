// The simulated printer's SNMP face: an agent on the UDP port of the number
// its raw port has, on the same loopback address, whose table follows the
// printer: the maker's device identifier with the live "STS:" status record,
// the panel's words, the device status, the life page count and the maker's
// job table (a row per job: its identifier, printing, then printed or not).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "pjl_conversation.h"

namespace snmp_fake {
class FakeSnmpAgent;
}

namespace printer_sim {

class SnmpFace {
 public:
  // `panelText`: the panel's words while stopped in place of the stop's own
  // (empty: the stop's own).
  SnmpFace(std::string deviceId, std::string community, std::string panelText = std::string());
  ~SnmpFace();
  SnmpFace(const SnmpFace&) = delete;
  SnmpFace& operator=(const SnmpFace&) = delete;

  // Answers on address:port (127.0.0.0/8 or ::1); false with `error` set when the
  // UDP port is taken.
  bool Start(const std::string& address, std::uint16_t port, std::string* error);
  void Stop();

  // The printer's status now (READY, OFFLINE, PAPER JAM, PAPER OUT).
  void SetStatus(const testsupport::PjlConversation::Status& status);
  void PagePrinted();
  // Job `row` has begun printing / has ended, printed whole or not.
  void JobBegins(unsigned row, const std::string& name);
  void JobEnds(unsigned row, bool printed);
  std::uint64_t LifePages() const;

 private:
  void Put(const std::string& oid, const std::string& type, const std::string& value);

  std::string deviceId_;
  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;
  std::string community_;
  std::string panelText_;
  mutable std::mutex lock_;
  std::uint64_t lifePages_ = 0;
};

// The "STS:" status-record code the printer's identifier carries for a PJL
// status: idle, a user's attention (off-line), a paper jam, no paper.
std::uint32_t StatusRecordCode(int pjlCode);
// The identifier with its "STS:" record saying `recordCode`; unchanged when
// it carries no record.
std::string WithStatusRecord(const std::string& deviceId, std::uint32_t recordCode);

}  // namespace printer_sim
