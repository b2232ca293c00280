// The scripted printer behind a fake port.
#include "scripted_printer.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

// Plays the device end of a port: StartDoc opens a document, Write appends the accepted bytes to
// it and lets the PJL conversation hear them, Read drains the reply text, and EndDoc closes the
// document. Replies come from the test or from the conversation, and both append to the same
// string. Scripted failures are checked before any data moves. Every member function here takes
// the same non-recursive mutex, so none of them may call another while holding it.
std::u16string TextOf(LPCWSTR s) {
  return s == nullptr ? std::u16string() : std::u16string(s);
}

}  // namespace

void ScriptedPrinter::TakeUpTo(DWORD bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  takeUpTo_ = bytes;
}

void ScriptedPrinter::TakePlan(const std::vector<DWORD>& perWrite) {
  std::lock_guard<std::mutex> guard(lock_);
  // Replaces what is left of an earlier plan rather than adding to it.
  takePlan_.assign(perWrite.begin(), perWrite.end());
}

void ScriptedPrinter::FailWrites(DWORD error, unsigned count) {
  std::lock_guard<std::mutex> guard(lock_);
  writeError_ = error;
  writeFailures_ = count;
  // FailWrites(5) fails every write with error 5, FailWrites(5, 2) only the next two, and
  // FailWrites(0) ends the failures.
  writesFailForever_ = count == 0 && error != 0;
}

void ScriptedPrinter::FailStartDocs(DWORD error, unsigned count) {
  std::lock_guard<std::mutex> guard(lock_);
  startError_ = error;
  // Unlike for writes and reads, a count of 0 here means no failures.
  startFailures_ = count;
}

void ScriptedPrinter::QueueReply(const std::string& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  replies_ += bytes;
}

void ScriptedPrinter::ReadPlan(const std::vector<DWORD>& perRead) {
  std::lock_guard<std::mutex> guard(lock_);
  readPlan_.assign(perRead.begin(), perRead.end());
}

void ScriptedPrinter::HoldJobEnds(bool hold) {
  std::lock_guard<std::mutex> guard(lock_);
  // The reply string is passed along so that END blocks being let go can join it under this same
  // lock.
  conversation_.HoldJobEnds(hold, &replies_);
}

void ScriptedPrinter::HoldReplies(bool hold) {
  std::lock_guard<std::mutex> guard(lock_);
  repliesHeld_ = hold;
}

void ScriptedPrinter::FailReads(DWORD error, unsigned count) {
  std::lock_guard<std::mutex> guard(lock_);
  readError_ = error;
  readFailures_ = count;
  readsFailForever_ = count == 0 && error != 0;
}

void ScriptedPrinter::SetDeviceId(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  deviceId_ = text;
}

std::string ScriptedPrinter::DeviceId() const {
  std::lock_guard<std::mutex> guard(lock_);
  return deviceId_;
}

void ScriptedPrinter::SetControlAnswer(DWORD code, const std::vector<BYTE>& answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[code] = answer;
}

void ScriptedPrinter::Forget() {
  std::lock_guard<std::mutex> guard(lock_);
  // An open document keeps its printer, job and names but loses its bytes, so later writes still
  // land in it. Counters, logged control codes and pending replies are untouched.
  if (open_ && !documents_.empty()) {
    PortDocument current = documents_.back();
    current.bytes.clear();
    documents_.assign(1, std::move(current));
  } else {
    documents_.clear();
  }
}

std::vector<PortDocument> ScriptedPrinter::Documents() const {
  std::lock_guard<std::mutex> guard(lock_);
  return documents_;
}

std::vector<BYTE> ScriptedPrinter::AllBytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<BYTE> all;
  for (const PortDocument& d : documents_) all.insert(all.end(), d.bytes.begin(), d.bytes.end());
  return all;
}

std::vector<COMMTIMEOUTS> ScriptedPrinter::TimeoutsSet() const {
  std::lock_guard<std::mutex> guard(lock_);
  return timeouts_;
}

std::vector<DWORD> ScriptedPrinter::ControlCodes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return codes_;
}

std::vector<DWORD> ScriptedPrinter::ControlTicks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return codeTicks_;
}

std::vector<std::vector<BYTE>> ScriptedPrinter::ControlInputs() const {
  std::lock_guard<std::mutex> guard(lock_);
  return inputs_;
}

unsigned ScriptedPrinter::WriteCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return writeCalls_;
}

std::vector<DWORD> ScriptedPrinter::WriteSizes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return writeSizes_;
}

void ScriptedPrinter::ScribbleOnWrites(bool scribble) {
  std::lock_guard<std::mutex> guard(lock_);
  scribble_ = scribble;
}

bool ScriptedPrinter::ScribblesOnWrites() const {
  std::lock_guard<std::mutex> guard(lock_);
  return scribble_;
}

std::uint64_t ScriptedPrinter::BytesTaken() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bytesTaken_;
}

unsigned ScriptedPrinter::ReadCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return readCalls_;
}

bool ScriptedPrinter::DocumentOpen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return open_;
}

std::string ScriptedPrinter::PendingReplies() const {
  std::lock_guard<std::mutex> guard(lock_);
  return replies_;
}

BOOL ScriptedPrinter::StartDoc(LPCWSTR printer, DWORD jobId, DWORD level, const BYTE* docInfo) {
  std::lock_guard<std::mutex> guard(lock_);
  // A scripted failure records no document and leaves the open state as it was.
  if (startFailures_ > 0) {
    --startFailures_;
    SetLastError(startError_);
    return FALSE;
  }
  PortDocument d;
  d.printer = TextOf(printer);
  d.jobId = jobId;
  d.level = level;
  if (docInfo != nullptr) {
    // Levels 1 to 3 all begin with the document name, output file and data type.
    DOC_INFO_1W info;
    // Copying the common prefix needs no alignment of docInfo. The strings it points to are copied
    // right after, so the caller's memory is not needed later.
    std::memcpy(&info, docInfo, sizeof(info));
    d.name = TextOf(info.pDocName);
    d.datatype = TextOf(info.pDatatype);
  }
  // If a document is still open, it stays in the list with ended false and later bytes go to the
  // new one.
  documents_.push_back(std::move(d));
  open_ = true;
  return TRUE;
}

BOOL ScriptedPrinter::Write(const BYTE* bytes, DWORD count, DWORD* written) {
  std::lock_guard<std::mutex> guard(lock_);
  // Counted before the failure check, so failed writes appear in WriteCalls and WriteSizes too.
  ++writeCalls_;
  writeSizes_.push_back(count);
  *written = 0;
  if (writesFailForever_ || writeFailures_ > 0) {
    if (writeFailures_ > 0) --writeFailures_;
    SetLastError(writeError_);
    return FALSE;
  }
  DWORD limit = takeUpTo_;
  // A plan entry replaces the general limit for one write. With plan {10, 0} and a limit of 100,
  // three writes of 50 bytes take 10, 0 and 50.
  if (!takePlan_.empty()) {
    limit = takePlan_.front();
    takePlan_.pop_front();
  }
  const DWORD taken = std::min(count, limit);
  bytesTaken_ += taken;
  if (taken > 0) {
    // open_ stays false here, so each accepted write outside a document gets an unnamed entry of
    // its own.
    if (documents_.empty() || !open_) documents_.push_back(PortDocument{});  // bytes outside a document
    documents_.back().bytes.insert(documents_.back().bytes.end(), bytes, bytes + taken);
    // Only the accepted part is heard; the caller is expected to offer the rest again, and hearing
    // it all now would double it.
    conversation_.Hear(reinterpret_cast<const char*>(bytes), taken, &replies_);
  }
  *written = taken;
  return TRUE;
}

void ScriptedPrinter::AnswerPjl(const std::string& line, const std::string& reply) {
  std::lock_guard<std::mutex> guard(lock_);
  conversation_.AnswerPjl(line, reply);
}

BOOL ScriptedPrinter::Read(BYTE* buffer, DWORD size, DWORD* read) {
  std::lock_guard<std::mutex> guard(lock_);
  ++readCalls_;
  *read = 0;
  if (readsFailForever_ || readFailures_ > 0) {
    if (readFailures_ > 0) --readFailures_;
    SetLastError(readError_);
    return FALSE;
  }
  // Success with zero bytes, and since this comes before the plan, held reads use up no plan
  // entry.
  if (repliesHeld_) return TRUE;
  DWORD limit = size;
  if (!readPlan_.empty()) {
    // An entry is spent even when no reply is waiting. With 7 bytes queued, plan {3} and a 5-byte
    // buffer, two reads return 3 and 4 bytes.
    limit = std::min(limit, readPlan_.front());
    readPlan_.pop_front();
  }
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(limit, replies_.size()));
  if (n > 0) std::memcpy(buffer, replies_.data(), n);
  replies_.erase(0, n);
  *read = n;
  return TRUE;
}

BOOL ScriptedPrinter::EndDoc() {
  std::lock_guard<std::mutex> guard(lock_);
  // Without an open document this changes no record and still succeeds.
  if (!documents_.empty() && open_) documents_.back().ended = true;
  open_ = false;
  return TRUE;
}

BOOL ScriptedPrinter::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize,
                              DWORD* returned) {
  std::lock_guard<std::mutex> guard(lock_);
  // Code, tick and input are logged together before any answer is chosen, so the three lists share
  // an index and include calls that fail.
  codes_.push_back(code);
  codeTicks_.push_back(GetTickCount());
  inputs_.emplace_back(in == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(in, in + inSize));
  std::vector<BYTE> answer;
  if (code == 0x16000C) {
    answer.assign(deviceId_.begin(), deviceId_.end());
  } else if (code == 0x220414) {
    // The length counts the text alone, not its own two bytes: 300 characters give 0x01, 0x2C.
    answer.push_back(static_cast<BYTE>(deviceId_.size() >> 8));
    answer.push_back(static_cast<BYTE>(deviceId_.size()));
    answer.insert(answer.end(), deviceId_.begin(), deviceId_.end());
  } else {
    auto it = answers_.find(code);
    if (it == answers_.end()) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    answer = it->second;
  }
  // Set before the size check, so a caller with too small a buffer learns the size it needs.
  if (returned != nullptr) *returned = static_cast<DWORD>(answer.size());
  if (answer.size() > outSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!answer.empty()) std::memcpy(out, answer.data(), answer.size());
  return TRUE;
}

void ScriptedPrinter::SetTimeouts(const COMMTIMEOUTS& timeouts) {
  std::lock_guard<std::mutex> guard(lock_);
  // Timeouts are only logged; reads and writes here never wait on them.
  timeouts_.push_back(timeouts);
}

}  // namespace testsupport
