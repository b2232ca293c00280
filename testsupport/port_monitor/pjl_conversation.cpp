// The printer's PJL interpreter: lines heard, answers and status sent.
#include "pjl_conversation.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace testsupport {
namespace {

constexpr char kUel[] = "\x1B%-12345X";
constexpr std::size_t kUelLength = sizeof kUel - 1;
constexpr std::size_t kLongestLine = 4096;

bool Begins(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The value of NAME="..." in a PJL line, or empty.
std::string NameOf(const std::string& line) {
  const std::size_t at = line.find("NAME=\"");
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + 6;
  const std::size_t end = line.find('"', start);
  return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

// The value of "KEY=" in a USTATUS line, upper-case as printers take it.
std::string ValueOf(const std::string& line, const char* key) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return std::string();
  std::size_t end = at + std::strlen(key);
  while (end < line.size() && line[end] != ' ' && line[end] != '\r') ++end;
  std::string value = line.substr(at + std::strlen(key), end - at - std::strlen(key));
  for (char& c : value) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return value;
}

// Whether a line's first bytes, past whole universal exits, are still open
// (nothing, or part of a universal exit), and if not, whether they begin a
// PJL line. Blank and zero bytes between lines count as PJL.
enum class LineStart { kOpen, kPjl, kData };
LineStart StartOf(const std::string& line) {
  std::size_t at = 0;
  while (line.compare(at, kUelLength, kUel) == 0) at += kUelLength;
  if (at == line.size()) return LineStart::kOpen;
  const std::size_t rest = line.size() - at;
  if (rest < kUelLength && line.compare(at, rest, kUel, rest) == 0) return LineStart::kOpen;
  const char c = line[at];
  return c == '@' || c == '\r' || c == ' ' || c == '\t' || c == '\f' || c == '\0' ? LineStart::kPjl
                                                                                  : LineStart::kData;
}

}  // namespace

void PjlConversation::AnswerPjl(const std::string& line, const std::string& reply) {
  if (reply.empty()) {
    answers_.erase(line);
  } else {
    answers_[line] = reply;
  }
}

void PjlConversation::HoldJobEnds(bool hold, std::string* out) {
  holdJobEnds_ = hold;
  if (!hold) {
    for (const std::string& name : heldJobEnds_) JobEnd(name, out);
    heldJobEnds_.clear();
  }
}

void PjlConversation::SetStatus(const Status& status, std::string* out) {
  if (status == status_) return;
  status_ = status;
  if (role_ == Role::kPrinter && deviceStatus_) StatusBlock("@PJL USTATUS DEVICE", out);
}

// The END block of a job; the simulator's names the pages printed by the
// time it is sent.
void PjlConversation::JobEnd(const std::string& name, std::string* out) const {
  *out += "@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + name + "\"\r\n";
  if (role_ == Role::kPrinter) *out += "PAGES=" + std::to_string(jobPages_) + "\r\n";
  *out += "\f";
}

void PjlConversation::StatusBlock(const char* header, std::string* out) const {
  *out += std::string(header) + "\r\nCODE=" + std::to_string(status_.code) + "\r\nDISPLAY=\"" +
          status_.display + "\"\r\nONLINE=" + (status_.online ? "TRUE" : "FALSE") + "\r\n\f";
}

void PjlConversation::PagePrinted(std::string* out) {
  ++jobPages_;
  if (role_ == Role::kPrinter && pageStatus_)
    *out += "@PJL USTATUS PAGE\r\n" + std::to_string(jobPages_) + "\r\n\f";
}

void PjlConversation::Tick(std::uint64_t nowMs, std::string* out) {
  if (timedMs_ == 0) return;
  if (nextTimed_ == 0) {
    nextTimed_ = nowMs + timedMs_;  // the interval counts from when it was asked for
    return;
  }
  if (nowMs < nextTimed_) return;
  StatusBlock("@PJL USTATUS TIMED", out);
  nextTimed_ = nowMs + timedMs_;
}

std::uint64_t PjlConversation::NextTimedReport() const {
  return timedMs_ == 0 ? std::numeric_limits<std::uint64_t>::max() : nextTimed_;
}

void PjlConversation::NewChannel() {
  line_.clear();
  inLanguage_ = false;
  uelMatched_ = 0;
  jobStatus_ = deviceStatus_ = pageStatus_ = false;
  timedMs_ = nextTimed_ = 0;
  jobName_.clear();
  jobAttrId_.clear();
  jobPages_ = 0;
  heldJobEnds_.clear();
}

void PjlConversation::Hear(const char* bytes, std::size_t count, std::string* out, Listener* listener) {
  std::size_t i = 0;
  while (i < count) {
    if (!inLanguage_) {
      HearPjlByte(bytes[i], out, listener);
      ++i;
      continue;
    }
    // Page-description data runs to the end of a universal exit; its bytes go
    // along with the run (a decoder of the data stops at its escape byte).
    std::size_t j = i;
    bool ended = false;
    while (j < count && !ended) {
      // Outside a partial match only an escape byte can begin one.
      if (uelMatched_ == 0) {
        const void* escape = std::memchr(bytes + j, kUel[0], count - j);
        if (escape == nullptr) {
          j = count;
          break;
        }
        j = static_cast<std::size_t>(static_cast<const char*>(escape) - bytes);
      }
      const char c = bytes[j++];
      uelMatched_ = c == kUel[uelMatched_] ? uelMatched_ + 1 : (c == kUel[0] ? 1 : 0);
      ended = uelMatched_ == kUelLength;
    }
    if (listener != nullptr) listener->LanguageData(bytes + i, j - i);
    i = j;
    if (ended) {
      inLanguage_ = false;
      uelMatched_ = 0;
      line_.assign(kUel);
      if (listener != nullptr) listener->LanguageEnds();
    }
  }
}

void PjlConversation::HearPjlByte(char c, std::string* out, Listener* listener) {
  if (c == '\n') {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    const std::string line = line_;
    line_.clear();
    HearLine(line, out, listener);
    return;
  }
  if (c == '\x1B') {
    // A universal exit ends whatever came before it: the PJL after a long
    // binary stream is heard however long that stream was.
    line_.assign(1, c);
  } else if (line_.size() < kLongestLine) {
    line_.push_back(c);
  }
  // The simulator takes a line that is not PJL as page-description data that
  // begins there (a printer switching languages by what it is sent).
  if (role_ != Role::kPrinter || line_.size() > kUelLength + 1 || StartOf(line_) != LineStart::kData) return;
  const std::string data = line_.compare(0, kUelLength, kUel) == 0 ? line_.substr(kUelLength) : line_;
  line_.clear();
  inLanguage_ = true;
  uelMatched_ = 0;
  for (const char d : data) uelMatched_ = d == kUel[uelMatched_] ? uelMatched_ + 1 : (d == kUel[0] ? 1 : 0);
  if (listener != nullptr) {
    listener->LanguageBegins();
    listener->LanguageData(data.data(), data.size());
  }
}

void PjlConversation::Ustatus(const std::string& line, std::string* out) {
  (void)out;
  if (Begins(line, "@PJL USTATUSOFF")) {
    jobStatus_ = deviceStatus_ = pageStatus_ = false;
    timedMs_ = nextTimed_ = 0;
    return;
  }
  const std::string job = ValueOf(line, "JOB=");
  if (!job.empty()) jobStatus_ = job == "ON";
  const std::string device = ValueOf(line, "DEVICE=");
  if (!device.empty()) deviceStatus_ = device == "ON" || device == "VERBOSE";
  const std::string page = ValueOf(line, "PAGE=");
  if (!page.empty()) pageStatus_ = page == "ON";
  const std::string timed = ValueOf(line, "TIMED=");
  if (!timed.empty()) {
    const long seconds = std::strtol(timed.c_str(), nullptr, 10);
    timedMs_ = seconds > 0 && seconds <= 300 ? static_cast<std::uint64_t>(seconds) * 1000u : 0;
    nextTimed_ = 0;
  }
}

void PjlConversation::HearLine(const std::string& raw, std::string* out, Listener* listener) {
  // A line may follow the universal exit language on the same line. The
  // package's short end-of-job line "@EOJO" ends a job as "@PJL EOJ" does.
  const std::size_t shortEnd = raw.find("@EOJO");
  const std::size_t at = raw.find("@PJL");
  if (at == std::string::npos && shortEnd == std::string::npos) return;
  const std::string line = at == std::string::npos ? std::string("@PJL EOJ") : raw.substr(at);
  if (Begins(line, "@PJL USTATUS")) {
    Ustatus(line, out);
  } else if (Begins(line, "@PJL JOB")) {
    // The job line's NAME names the job; a job line without one (the
    // language monitor's "@PJL JOB MODE=PRINTER") leaves the JOBATTR
    // identifier heard before it as the job's name.
    const std::string name = NameOf(line);
    jobName_ = name.empty() ? jobAttrId_ : name;
    jobPages_ = 0;
    if (jobStatus_) *out += "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"" + name + "\"\r\n\f";
  } else if (Begins(line, "@PJL EOJ")) {
    if (jobStatus_) {
      if (holdJobEnds_) {
        heldJobEnds_.push_back(NameOf(line));
      } else {
        JobEnd(NameOf(line), out);
      }
    }
  } else if (Begins(line, "@PJL SET JOBATTR=\"@JCID=")) {
    const std::size_t start = std::strlen("@PJL SET JOBATTR=\"@JCID=");
    const std::size_t end = line.find('"', start);
    if (end != std::string::npos) {
      jobAttrId_ = line.substr(start, end - start);
      if (jobName_.empty()) jobName_ = jobAttrId_;
    }
  } else if (Begins(line, "@PJL ENTER LANGUAGE")) {
    inLanguage_ = true;
    uelMatched_ = 0;
    if (listener != nullptr) listener->LanguageBegins();
  } else if (role_ == Role::kPrinter) {
    if (Begins(line, "@PJL INFO ID")) {
      *out += "@PJL INFO ID\r\n\"" + deviceId_ + "\"\r\n\f";
    } else if (Begins(line, "@PJL INFO STATUS")) {
      StatusBlock("@PJL INFO STATUS", out);
    } else if (Begins(line, "@PJL ECHO")) {
      *out += line + "\r\n\f";
    }
  }
  for (const auto& [heard, reply] : answers_) {
    if (Begins(line, heard.c_str())) *out += reply;
  }
}

}  // namespace testsupport
