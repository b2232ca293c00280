// The PJL side of a printer: it hears the lines of what it is sent, as a
// printer's job-control interpreter does, and says what such a printer says
// back. Two printers use it: the scripted printer behind the fake port, which
// reports jobs only (the START and END blocks of "@PJL JOB" and "@PJL EOJ"
// with "@PJL USTATUS JOB=ON" in force, and the answers a test scripts), and
// the network printer simulator, which also answers "@PJL INFO ID", "@PJL
// INFO STATUS" and "@PJL ECHO", reports device, timed and page status as
// "@PJL USTATUS" asked, and puts the page count into a job's END block.
//
// Plain C++ with no locks: its owner serialises the calls. Every reply is
// appended to the caller's `out` text, blocks ending in a form feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class PjlConversation {
 public:
  // What a printer in each role says unasked or answers.
  enum class Role {
    kJobReports,  // the fake port's printer
    kPrinter,     // the simulator: inquiries, device, timed and page status
  };

  // The device status as PJL reports it.
  struct Status {
    int code = 10001;
    std::string display = "READY";
    bool online = true;
    bool operator==(const Status&) const = default;
  };

  // What the conversation hands on besides its replies.
  class Listener {
   public:
    virtual ~Listener() = default;
    // The bytes that follow are page-description data (after an "@PJL ENTER
    // LANGUAGE" line, or a line that is not PJL), up to the next universal exit.
    virtual void LanguageBegins() {}
    virtual void LanguageData(const char* bytes, std::size_t count) {
      (void)bytes;
      (void)count;
    }
    virtual void LanguageEnds() {}
  };

  explicit PjlConversation(Role role = Role::kJobReports) : role_(role) {}

  // ---- script ----
  // Once a PJL line beginning with `line` is heard, `reply` is sent (empty:
  // no scripted answer for that line any more).
  void AnswerPjl(const std::string& line, const std::string& reply);
  // While held, the END blocks of "@PJL EOJ" lines wait in order; letting go
  // appends them to `out` (with the pages printed by then).
  void HoldJobEnds(bool hold, std::string* out);
  // The device identifier answered for "@PJL INFO ID".
  void SetDeviceId(const std::string& text) { deviceId_ = text; }
  const std::string& DeviceId() const { return deviceId_; }
  // A new device status; with "@PJL USTATUS DEVICE=ON" in force a change is
  // reported at once.
  void SetStatus(const Status& status, std::string* out);
  const Status& CurrentStatus() const { return status_; }
  // Appends a "@PJL USTATUS DEVICE" block with the status now, as a printer
  // that tells its status unasked does.
  void ReportStatus(std::string* out) const { StatusBlock("@PJL USTATUS DEVICE", out); }

  // ---- hearing ----
  void Hear(const char* bytes, std::size_t count, std::string* out, Listener* listener = nullptr);
  // A page of the current job came out: counted for its END block, and
  // reported when "@PJL USTATUS PAGE=ON" is in force.
  void PagePrinted(std::string* out);
  // The timed status falls due at `nowMs` (any steady clock in ms).
  void Tick(std::uint64_t nowMs, std::string* out);
  // When the next timed report is due; UINT64_MAX when none is asked for.
  std::uint64_t NextTimedReport() const;
  // A new connection: the unsolicited-status settings, the line under way and
  // the job under way are forgotten (a network printer keeps them per channel).
  void NewChannel();

  // ---- what was heard ----
  bool JobStatusOn() const { return jobStatus_; }
  bool InLanguage() const { return inLanguage_; }
  // The NAME of the last "@PJL JOB" line of this channel, else the job
  // identifier of its last JOBATTR line.
  const std::string& JobName() const { return jobName_; }
  unsigned JobPages() const { return jobPages_; }

 private:
  void HearPjlByte(char c, std::string* out, Listener* listener);
  void HearLine(const std::string& line, std::string* out, Listener* listener);
  void StatusBlock(const char* header, std::string* out) const;
  void JobEnd(const std::string& name, std::string* out) const;
  void Ustatus(const std::string& line, std::string* out);

  Role role_;
  std::map<std::string, std::string> answers_;
  bool holdJobEnds_ = false;
  std::vector<std::string> heldJobEnds_;  // the NAMEs of held END blocks
  std::string deviceId_;
  Status status_;

  std::string line_;         // the PJL line being heard
  bool inLanguage_ = false;  // page-description data until a universal exit
  std::size_t uelMatched_ = 0;
  bool jobStatus_ = false;
  bool deviceStatus_ = false;
  bool pageStatus_ = false;
  std::uint64_t timedMs_ = 0;    // 0: no timed status
  std::uint64_t nextTimed_ = 0;  // 0: due one interval after the next tick
  std::string jobName_;
  std::string jobAttrId_;  // of the channel's last JOBATTR line
  unsigned jobPages_ = 0;
};

}  // namespace testsupport
