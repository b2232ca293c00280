// What the reply-parser and job-record tests share: the status world with
// the fake kestsm, job identifiers as the monitor writes them, reply blocks
// fed as the reply reader feeds them, and readers of job-record values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "status/lm_status.h"
#include "status_fixture.h"

namespace lmtest {

// Job-control identifiers of 24 characters, as the monitor puts them into jobs.
inline const std::string kFirstId = "030000000000C6A000000001";
inline const std::string kSecondId = "030000000000C6A000000002";
inline const std::string kThirdId = "030000000000C6A000000003";
inline const std::string kFourthId = "030000000000C6A000000004";

// A USTATUS JOB block with the given lines (CR LF after each) and its form feed.
inline std::string JobBlock(std::initializer_list<std::string> lines) {
  std::string block = "@PJL USTATUS JOB\r\n";
  for (const std::string& line : lines) block += line + "\r\n";
  return block + "\f";
}

inline std::string NameLine(const std::string& id) {
  return "NAME=\"" + id + "\"";
}

// The job number and pages of a PrintingJobInfo2 value (320 bytes).
struct JobFields {
  DWORD job;
  DWORD pages;
  bool operator==(const JobFields&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const JobFields& f) {
  return out << "{job " << f.job << ", " << f.pages << " pages}";
}

inline JobFields FieldsOf(const std::vector<BYTE>& value) {
  JobFields f{0xFFFFFFFFu, 0xFFFFFFFFu};
  if (value.size() != LM_JOB_RECORD_BYTES) return f;
  std::memcpy(&f.job, value.data() + LM_JOB_NUMBER_AT, 4);
  std::memcpy(&f.pages, value.data() + LM_JOB_PAGES_AT, 4);
  return f;
}

class ReplyTest : public StatusTest {
 protected:
  void TearDown() override {
    for (PortRecord* record : scratch_) {
      LM_DropJobQueue(record, FALSE);
      LM_DestroyPortRecord(record);
    }
    StatusTest::TearDown();
  }

  // A port record of the monitor's own model made without opening a port,
  // destroyed with its queue at the end of the test.
  PortRecord* ScratchPort(const SpoolerText& name) {
    PortRecord* record = LM_CreatePortRecord(name.c_str(), u"P1");
    if (record == nullptr) return nullptr;
    LM_SetModelMask(&record->modelMaskLow, &record->modelMaskHigh, 0, OwnModelHigh());
    scratch_.push_back(record);
    return record;
  }

  // A queued job whose first text (start) and second text (end) are `id`.
  JobEntry* QueueNamed(PortRecord* record, DWORD jobId, PrinterNode* node, const std::string& id) {
    JobEntry* job = nullptr;
    if (std::find(scratch_.begin(), scratch_.end(), record) != scratch_.end()) {
      // Scratch ports free their own queue.
      record->currentNode = node;
      LM_AppendJobEntry(record, jobId);
      job = record->queueTail;
    } else {
      job = Queue(record, jobId, node);
    }
    std::strcpy(job->firstId, id.c_str());
    std::strcpy(job->secondId, id.c_str());
    return job;
  }

  // Every value of the port by variable name.
  static std::map<std::string, std::vector<BYTE>> Values(PortRecord* record) {
    std::map<std::string, std::vector<BYTE>> out;
    for (const StatusVariable* row = record->statusValues; row->name != nullptr; ++row) {
      if (row->data != nullptr && LM_VariableSize(row) > 0)
        out[row->name] = std::vector<BYTE>(row->data, row->data + LM_VariableSize(row));
    }
    return out;
  }

  // The values that differ from `before`, or are new.
  static std::map<std::string, std::vector<BYTE>> Changed(PortRecord* record,
                                                           const std::map<std::string, std::vector<BYTE>>& before) {
    std::map<std::string, std::vector<BYTE>> out;
    for (const auto& [name, value] : Values(record)) {
      auto it = before.find(name);
      if (it == before.end() || it->second != value) out[name] = value;
    }
    return out;
  }

  static JobFields Printing(PortRecord* record) { return FieldsOf(Value(record, "PrintingJobInfo2")); }

  static std::vector<JobFields> PushedRecords(std::size_t from, const std::u16string& printer = u"") {
    std::vector<JobFields> out;
    for (const StatusUpdate& u : UpdatesSince(from, "PrintingJobInfo2")) {
      if (printer.empty() || u.printer == printer) out.push_back(FieldsOf(u.data));
    }
    return out;
  }

  // The spooler jobs marked last page ejected since `from` SetJobW calls.
  static std::vector<DWORD> Ejected(std::size_t from = 0) {
    std::vector<DWORD> out;
    const auto calls = JobCommands(JOB_CONTROL_LAST_PAGE_EJECTED);
    for (std::size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].jobId);
    return out;
  }

 private:
  std::vector<PortRecord*> scratch_;
};

}  // namespace lmtest
