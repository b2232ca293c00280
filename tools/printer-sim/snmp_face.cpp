// The simulated printer's SNMP agent table, kept in step with the printer.
#include "snmp_face.h"

#include "fake_snmp_agent.h"
#include "printer_mib.h"
#include "snmp_wire.h"
#include "status_record.h"

namespace printer_sim {
namespace {

// The job table's state of a job that ended without printing whole (the
// monitor reads only printing and printed).
constexpr int kJobStopped = 15;

// Joins a column's identifier and a row number with a dot, so row 1 of a column ends in ".1".
std::string Row(const char* column, unsigned row) {
  return std::string(column) + "." + std::to_string(row);
}

}  // namespace

// Codes without a case of their own, 10001 (ready) among them, come out as idle.
std::uint32_t StatusRecordCode(int pjlCode) {
  switch (pjlCode) {
    case 10002:
      return 0x0100;  // the printer needs the user: off-line
    case 42202:
      return 0x0402;  // paper jam
    case 41100:
      return 0x0B00;  // no paper in the tray
    default:
      return 0x0F02;  // idle
  }
}

// Decodes the record, changes its status code alone and encodes it again, so the other decoded
// fields carry over.
std::string WithStatusRecord(const std::string& deviceId, std::uint32_t recordCode) {
  const std::optional<testsupport::StatusRecordFields> fields = testsupport::DecodeStatusRecord(deviceId);
  if (!fields) return deviceId;
  testsupport::StatusRecordFields now = *fields;
  now.statusCode = recordCode;
  const std::size_t at = deviceId.find("STS:") + 4;
  const std::size_t end = deviceId.find(';', at);
  std::string text = deviceId;
  // Replaces only the text between the tag and the next semicolon, which stays; a record that no
  // semicolon closes runs to the end of the identifier.
  text.replace(at, end == std::string::npos ? std::string::npos : end - at,
               testsupport::StatusRecordText(now));
  return text;
}

SnmpFace::SnmpFace(std::string deviceId, std::string community, std::string panelText)
    : deviceId_(std::move(deviceId)), community_(std::move(community)), panelText_(std::move(panelText)) {}

SnmpFace::~SnmpFace() {
  Stop();
}

bool SnmpFace::Start(const std::string& address, std::uint16_t port, std::string* error) {
  snmp_fake::AgentSettings settings;
  settings.address = address;
  settings.port = port;
  settings.community = community_;
  settings.table = std::string(printer_mib::kLifePageCount) + " COUNTER32 0\n";
  agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
  if (!agent_->Start()) {
    *error = "cannot answer SNMP on " + address + " UDP port " + std::to_string(port) + ": " + agent_->Error();
    // The error text has to be read before this, since the reset destroys the agent that holds it.
    // With no agent left, Put does nothing.
    agent_.reset();
    return false;
  }
  // Fills in the identifier, panel and device status, which the initial table lacks. A status set
  // before Start is not remembered, so it must be set again afterwards.
  SetStatus(testsupport::PjlConversation::Status{});
  return true;
}

// May be called repeatedly, or without a successful Start; the destructor relies on that.
void SnmpFace::Stop() {
  if (agent_) agent_->Stop();
  agent_.reset();
}

// Without an agent the entry is dropped, not queued.
void SnmpFace::Put(const std::string& oid, const std::string& type, const std::string& value) {
  if (agent_) agent_->SetEntry(oid + " " + type + " " + value);
}

void SnmpFace::SetStatus(const testsupport::PjlConversation::Status& status) {
  Put(printer_mib::kDeviceId, "STRING", WithStatusRecord(deviceId_, StatusRecordCode(status.code)));
  // As octets: a panel text may hold any bytes, leading blanks and line
  // breaks included.
  const std::string& panel = !status.online && !panelText_.empty() ? panelText_ : status.display;
  Put(printer_mib::kPanelText, "HEX",
      snmp_wire::ToHex(snmp_wire::Bytes(panel.begin(), panel.end())));
  Put(printer_mib::kDeviceStatus, "INTEGER",
      std::to_string(status.online ? printer_mib::kDeviceRunning : printer_mib::kDeviceDown));
}

// The lock spans both the increment and the Put, so two threads cannot publish their counts out of
// order.
void SnmpFace::PagePrinted() {
  std::lock_guard<std::mutex> guard(lock_);
  ++lifePages_;
  // The table's counter has 32 bits: after 4294967295 it shows 0, while LifePages goes on to
  // 4294967296.
  Put(printer_mib::kLifePageCount, "COUNTER32", std::to_string(lifePages_ & 0xFFFFFFFFu));
}

void SnmpFace::JobBegins(unsigned row, const std::string& name) {
  // The name goes in before the state, so a new row that reads as printing already has its name.
  Put(Row(printer_mib::kJobNameColumn, row), "STRING", name);
  Put(Row(printer_mib::kJobStateColumn, row), "INTEGER", std::to_string(printer_mib::kJobPrinting));
}

// Rewrites the state alone; the row keeps the name JobBegins gave it.
void SnmpFace::JobEnds(unsigned row, bool printed) {
  Put(Row(printer_mib::kJobStateColumn, row), "INTEGER",
      std::to_string(printed ? printer_mib::kJobPrinted : kJobStopped));
}

std::uint64_t SnmpFace::LifePages() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lifePages_;
}

}  // namespace printer_sim
